// The natives over the bar records against references written out in
// double precision from their definitions, over seeded random walks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "NativeFixture.h"

namespace {

using Bars = std::vector<tag_BarRecord>;

// A random walk whose amounts are its closes times its volumes.
Bars Walk(size_t n, unsigned nSeed) {
    Bars bars = WalkDays(n, nSeed);
    // This makes fAmount - fClose * fVolume on the first bar cancel in RefMcst up to rounding, so
    // the MCST reference starts at the first close.
    for (tag_BarRecord& bar : bars)
        bar.fAmount = bar.fClose * bar.fVolume;
    return bars;
}

// The closes smoothed with 20 serve as the middle line m. Bar i takes its deviation d from the 20
// bars before it and leaves itself out, so bar 39 reads m from bar 19 to bar 38, and bars below 39
// stay kNone.
DSeries RefBand(const Bars& bars, bool bWidth) {
    size_t n = bars.size();
    DSeries m = CloseSeries(bars), out(n, kNone);
    RefSmooth(m, 20);
    for (size_t i = 39; i < n; ++i) {
        double fSum = 0;
        for (size_t j = i - 20; j < i; ++j)
            fSum += (bars[j].fClose - m[j]) * (bars[j].fClose - m[j]);
        double d = std::sqrt(fSum / 20);
        // With m = 10 and d = 0.5 the width is 0.5 * 4 / 10 = 0.2. A close of 10.5 has the
        // position (0.5 + 0.5) * 100 / 0.5 * 0.25 = 50, a close on the average gives 25, and one d
        // below it gives 0.
        out[i] = bWidth ? d * 4 / m[i - 1] : (bars[i].fClose - m[i - 1] + d) * 100 / d * 0.25;
    }
    return out;
}

DSeries RefMsi(const Bars& bars, int p1, int p2) {
    size_t n = bars.size();
    DSeries x(n, 0.0), out(n);
    // The two counts lie in the bytes of abExtra, one at offset 0 and one at offset 2. Copying
    // them out avoids reading a uint16_t through a pointer of the wrong type or alignment.
    auto count = [&](size_t i, int nOffset) {
        uint16_t v;
        std::memcpy(&v, bars[i].abExtra + nOffset, 2);
        return static_cast<double>(v);
    };
    // x is the bar's change in the difference of the two counts. Going from 400 and 350 to 500 and
    // 300 gives 100 - (-50) = 150. Bar 0 has no predecessor and keeps 0.
    for (size_t i = 1; i < n; ++i)
        x[i] = (count(i, 0) - count(i - 1, 0)) - (count(i, 2) - count(i - 1, 2));
    DSeries y = x;
    RefExpSmooth(x, p1);
    RefExpSmooth(y, p2);
    // The -1000 enters once and shifts the whole line, because each later bar adds its step to the
    // one before. A step equals 31 * x + 29 * y.
    out[0] = (x[0] + y[0]) * 30 + (x[0] - y[0]) - 1000;
    for (size_t i = 1; i < n; ++i)
        out[i] = out[i - 1] + (x[i] + y[i]) * 30 + (x[i] - y[i]);
    return out;
}

// A running sum of one increment per bar, each built from this bar and the one before. Bar 0 has
// nothing to compare with and is fixed at 0.
DSeries RefAsi(const Bars& bars, double p1) {
    size_t n = bars.size();
    DSeries out(n);
    out[0] = 0;
    double r = 0;
    for (size_t i = 1; i < n; ++i) {
        const tag_BarRecord &b = bars[i], &q = bars[i - 1];
        double a = std::fabs(b.fHigh - q.fClose), bb = std::fabs(b.fLow - q.fClose);
        double c = std::fabs(b.fHigh - q.fLow), d = std::fabs(q.fClose - q.fOpen);
        double k = std::max(a, bb), mx = std::max(k, c);
        // The largest of a, bb and c picks the formula for r. For finite prices one branch
        // matches, since mx is one of the three, and on a tie the earlier branch wins.
        if (std::fabs(a - mx) < kTol) {
            r = a + bb / 2 + d / 4;
        } else if (std::fabs(bb - mx) < kTol) {
            r = bb + a / 2 + d / 4;
        } else if (std::fabs(c - mx) < kTol) {
            r = c + d / 4;
        }
        double inc = 0;
        // When r is within the tolerance of zero there is no movement to divide by, and the bar
        // repeats the previous sum.
        if (!(std::fabs(r) < kTol)) {
            // Take a previous bar with open 10, close 10.2 and low 9.9, then one with open 10.3,
            // high 10.6, low 10.1 and close 10.5. That gives k = 0.4 and r = 0.7 + 0.2 / 4 = 0.75.
            // The moves sum to 0.3 + 0.1 + 0.2 = 0.6, so with p1 = 6 the increment is 0.6 * 50 /
            // 0.75 * 0.4 / 6, about 2.67.
            inc = ((b.fClose - q.fClose) + (b.fClose - b.fOpen) / 2 + (q.fClose - q.fOpen)) * 50 /
                  r * k / p1;
        }
        out[i] = out[i - 1] + inc;
    }
    return out;
}

// The index starts at 100 and follows the close on days whose volume moved the chosen way; on
// other days it repeats. If volume drops from 5000 to 4000 while the close goes from 10 to 10.5,
// the falling index goes from 100 to 105 and the rising one stays.
DSeries RefVolumeIndex(const Bars& bars, bool bFalling) {
    DSeries out(bars.size());
    double v = 100;
    out[0] = v;
    for (size_t i = 1; i < bars.size(); ++i) {
        // The tolerance is added in single precision, where it vanishes
        // beside volumes in the thousands.
        float vol = bars[i].fVolume, prev = bars[i - 1].fVolume;
        // Both comparisons accept equality, so two equal volumes in the thousands count as a move
        // in either mode.
        bool bMoved = bFalling ? prev >= vol + 0.00001f : vol - 0.00001f >= prev;
        // A previous close of about zero cannot be divided by, so the index holds its value.
        if (bMoved && !(std::fabs(bars[i - 1].fClose) < kTol))
            v *= static_cast<double>(bars[i].fClose) / bars[i - 1].fClose;
        out[i] = v;
    }
    return out;
}

DSeries RefNdb(const Bars& bars, bool bSt) {
    DSeries out(bars.size(), kNone);
    for (size_t i = 1; i < bars.size(); ++i) {
        double c = bars[i].fClose, cp = bars[i - 1].fClose;
        // Sums in single precision, compared in double.
        double fUpper = bars[i].fClose + 0.00001f, fLower = bars[i].fClose - 0.00001f;
        // The tolerance lets a rise of exactly 10% count: from 10 to 11, fUpper is just above 11
        // and passes the strict comparison. The 5% rule applies to ST codes alone.
        bool bUp = fUpper > 1.1 * cp || (bSt && fLower >= 1.05 * cp);
        bool bDown = !bUp && (0.9 * cp > fLower || (bSt && 0.95 * cp >= fUpper));
        // An ordinary day adds the distance of the close from the low and from the high. On an up
        // day the full change from the previous close replaces the low term, and on a down day it
        // replaces the high term.
        double a = bUp ? c - cp : c - bars[i].fLow;
        double b = bDown ? c - cp : c - bars[i].fHigh;
        out[i] = i == 1 ? a + b : out[i - 1] + b + a;
    }
    return out;
}

// c is the total cost of f shares and out is the cost per share. Each bar swaps fVolume shares at
// the old cost for the amount paid. With f = 200000, a cost of 10, and 20000 shares traded for
// 240000, c goes from 2000000 to 2040000 and the cost to 10.2.
DSeries RefMcst(const Bars& bars, double f) {
    size_t n = bars.size();
    DSeries out(n);
    double c = f * bars[0].fClose + bars[0].fAmount - bars[0].fClose * bars[0].fVolume;
    out[0] = f > 0 ? c / f : 0;
    for (size_t i = 1; i < n; ++i) {
        // With f or the volume at about 1 or less, the bar repeats the previous cost and leaves c
        // as it was, so the next traded bar continues from the same total.
        if (f + kTol <= 1 || bars[i].fVolume + kTol <= 1) {
            out[i] = out[i - 1];
            continue;
        }
        c = c + bars[i].fAmount - bars[i].fVolume * out[i - 1];
        out[i] = c / f;
    }
    return out;
}

std::vector<DSeries> RefKdj(const Bars& bars, int nN, int nM) {
    long long n = static_cast<long long>(bars.size());
    std::vector<DSeries> out(3, DSeries(bars.size(), kNone));
    // This also guarantees that the starting bar nN - 2 exists, since n must be at least nN - 1.
    // The count is signed so that it compares directly with nN.
    if (nN < 2 || nM <= 0 || n + 1 < nN) return out;
    DSeries rsv(bars.size());
    for (long long i = 0; i < n; ++i) {
        double h, l;
        RefWindow(bars, i, nN, &h, &l);
        // A window whose high equals its low has no position to measure and counts as the middle,
        // 50.
        rsv[i] = std::fabs(h - l) < kTol ? 50 : (bars[i].fClose - l) / std::max(h - l, kTol) * 100;
    }
    for (DSeries& line : out)
        line[nN - 2] = 50;
    // All three lines start at 50 on bar nN - 2, and the second line needs the first line's new
    // value, so the order matters. With nM = 3 and rsv = 80 the first step gives 60, then (100 +
    // 60) / 3 = 53.33, then 180 - 106.67 = 73.33.
    for (long long i = nN - 1; i < n; ++i) {
        out[0][i] = (out[0][i - 1] * (nM - 1) + rsv[i]) / nM;
        out[1][i] = (out[1][i - 1] * (nM - 1) + out[0][i]) / nM;
        out[2][i] = out[0][i] * nM - out[1][i] * (nM - 1);
    }
    return out;
}

std::vector<DSeries> RefBoll(const Bars& bars, int nN) {
    size_t n = bars.size();
    std::vector<DSeries> out(3, DSeries(n, kNone));
    out[0] = CloseSeries(bars);
    RefSmooth(out[0], nN);
    if (2 * static_cast<size_t>(nN) > n) return out;
    // Unlike RefBand, this pairs each close with the average one bar later. For nN = 20, bar 39
    // sets closes 19 to 38 against averages 20 to 39, so the last term uses the average of bar i
    // itself.
    for (size_t i = 2 * nN - 1; i < n; ++i) {
        double fSum = 0;
        for (size_t j = i - nN; j < i; ++j)
            fSum += (bars[j].fClose - out[0][j + 1]) * (bars[j].fClose - out[0][j + 1]);
        double d = std::sqrt(fSum / nN);
        out[1][i] = out[0][i] + 2 * d;
        out[2][i] = out[0][i] - 2 * d;
    }
    return out;
}

// Line 0 and its copy smoothed with the parameter count.
std::vector<DSeries> WithAverage(const DSeries& line, int nN) {
    DSeries average = line;
    RefSmooth(average, nN);
    return {line, average};
}

class NativeBarsTest : public NativeTest {};

TEST_F(NativeBarsTest, LinesFollowTheirDefinitionsOverRandomWalks) {
    for (unsigned nSeed : {3u, 17u}) {
        Bars bars = Walk(nSeed == 3 ? 2000 : 3000, nSeed);
        std::mt19937 rng(nSeed);
        // MSI reads its counts from these four bytes, so they are filled with reproducible values
        // below 900.
        for (tag_BarRecord& bar : bars) {
            uint16_t adv = static_cast<uint16_t>(rng() % 900),
                     dec = static_cast<uint16_t>(rng() % 900);
            std::memcpy(bar.abExtra, &adv, 2);
            std::memcpy(bar.abExtra + 2, &dec, 2);
        }
        // The second number, 2e5, is the share count that RefMcst is given below.
        SetCapital(bars, 5e5f, 2e5f);
        // fAbs: BB's band position divides the close's distance from its
        // average, which cancels in single precision; MSI sums steps of
        // thousands.
        DSeries msi = RefMsi(bars, 12, 26);
        struct Case {
            const char* pszCode;
            std::vector<float> params;
            std::vector<DSeries> lines;
            double fAbs;
        };
        const Case cases[] = {
            {"BB", {6}, WithAverage(RefBand(bars, false), 6), 5e-3},
            {"WIDTH", {9}, WithAverage(RefBand(bars, true), 9), 0},
            {"MSI", {12, 26, 9}, WithAverage(msi, 9), 1e-5 * Largest(msi)},
            {"NVI", {72}, WithAverage(RefVolumeIndex(bars, true), 72), 0},
            {"PVI", {30}, WithAverage(RefVolumeIndex(bars, false), 30), 0},
            {"MCST", {}, {RefMcst(bars, 2e5)}, 0},
            {"KDJ-QIM", {9, 3}, RefKdj(bars, 9, 3), 0},
            {"KDJ-QIM", {30, 7}, RefKdj(bars, 30, 7), 0},
            {"BOLL-M", {20}, RefBoll(bars, 20), 0},
        };
        for (const Case& c : cases) {
            CalcRun run = RunNative(c.pszCode, static_cast<int>(c.lines.size()), c.params, bars);
            ASSERT_EQ(run.nResult, 0) << c.pszCode;
            for (size_t j = 0; j < c.lines.size(); ++j)
                ExpectLine(run, j, c.lines[j], 1e-4,
                           std::string(c.pszCode) + " seed " + std::to_string(nSeed), c.fAbs);
        }
        // ASI smooths its copy from bar 1 on; NDB from its first valid bar.
        CalcRun run = RunNative("ASI", 2, {6}, bars);
        // Bar 0 of ASI is the fixed 0. Smoothing a tail without it keeps that 0 out of the
        // averages, and average[0] itself stays 0.
        DSeries asi = RefAsi(bars, 6), average = asi;
        DSeries tail(average.begin() + 1, average.end());
        RefSmooth(tail, 6);
        std::copy(tail.begin(), tail.end(), average.begin() + 1);
        ExpectLine(run, 0, asi, 1e-4, "ASI");
        ExpectLine(run, 1, average, 1e-4, "ASI");
        run = RunNative("NDB", 3, {5, 10}, bars);
        DSeries ndb = RefNdb(bars, false), ma1 = ndb, ma2 = ndb;
        RefSmooth(ma1, 5);
        RefSmooth(ma2, 10);
        ExpectLine(run, 0, ndb, 1e-4, "NDB");
        ExpectLine(run, 1, ma1, 1e-4, "NDB");
        ExpectLine(run, 2, ma2, 1e-4, "NDB");
    }
}

TEST_F(NativeBarsTest, NdbKnowsLimitDaysAndStCodes) {
    // Closes with a 10% rise, a 5% rise, a 10% fall and a 5% fall.
    Bars bars = DayBars({10.0f, 11.0f, 11.56f, 10.4f, 9.87f, 9.9f});
    // The fixed distances make an ordinary day add 0.3 - 0.2 = 0.1, so a limit day stands out in
    // the steps checked at the end.
    for (tag_BarRecord& bar : bars) {
        bar.fHigh = bar.fClose + 0.2f;
        bar.fLow = bar.fClose - 0.3f;
    }
    for (const char* pszCode : {"600000", "ST0001"}) {
        bool bSt = pszCode[0] == 'S';
        CalcRun run = RunNative("NDB", 1, {5, 10}, bars, pszCode);
        ASSERT_EQ(run.nResult, 0);
        ExpectLine(run, 0, RefNdb(bars, bSt), 1e-5, pszCode);
    }
    // The ST rule changes the 5% days.
    DSeries st = RefNdb(bars, true), plain = RefNdb(bars, false);
    // From 11 to 11.56 is above 1.05 * 11 = 11.55 but below 1.1 * 11 = 12.1. The ST line therefore
    // takes the whole change of 0.56 in place of the 0.3 above the low.
    EXPECT_NEAR(st[2] - st[1], (11.56 - 11.0) - 0.2, 1e-5);
    EXPECT_NEAR(plain[2] - plain[1], 0.3 - 0.2, 1e-5);
    // 9.87 lies under 0.95 * 10.4 = 9.88 but above 0.9 * 10.4 = 9.36, so only the ST line treats
    // the day as a fall.
    EXPECT_NEAR(st[4] - st[3], (9.87 - 10.4) + 0.3, 1e-5);
    EXPECT_NEAR(plain[4] - plain[3], 0.3 - 0.2, 1e-5);
}

TEST_F(NativeBarsTest, ThresholdsAndEdgeCases) {
    Bars walk = WalkDays(60, 5);
    // BB over 39 bars has nothing; over 40 bar 39 is its first value.
    CalcRun run = RunNative("BB", 2, {6}, Bars(walk.begin(), walk.begin() + 39));
    EXPECT_TRUE(AllInvalid(run.Values(0)));
    EXPECT_TRUE(AllInvalid(run.Values(1)));
    run = RunNative("BB", 2, {6}, Bars(walk.begin(), walk.begin() + 40));
    EXPECT_FALSE(FmlIsValid(run.Values(0)[38]));
    EXPECT_TRUE(FmlIsValid(run.Values(0)[39]));
    // NVI over constant volume stays 100.
    run = RunNative("NVI", 2, {72}, DayBars({1, 2, 3, 2, 5, 4}));
    EXPECT_EQ(run.Values(0), std::vector<float>(6, 100.0f));
    // KDJ-QIM with N = 9 starts at 50 on bar 7.
    run = RunNative("KDJ-QIM", 3, {9, 3}, walk);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(run.Values(j)[7], 50.0f);
        EXPECT_FALSE(FmlIsValid(run.Values(j)[6]));
    }
    // KDJ-QIM over N - 1 bars has only its start; BOLL-M below 2N bars only
    // the middle line.
    run = RunNative("KDJ-QIM", 3, {9, 3}, Bars(walk.begin(), walk.begin() + 8));
    EXPECT_EQ(run.Values(0)[7], 50.0f);
    run = RunNative("BOLL-M", 3, {20}, Bars(walk.begin(), walk.begin() + 39));
    EXPECT_TRUE(FmlIsValid(run.Values(0)[38]));
    EXPECT_TRUE(AllInvalid(run.Values(1)));
}

TEST_F(NativeBarsTest, McstCountsBeyondSixteenBits) {
    // 40000 is beyond 32767, the largest signed 16-bit number. Each cost builds on the previous
    // one, so a miscounted bar would also show in the bars after it.
    Bars bars = Walk(40000, 11);
    SetCapital(bars, 9e5f, 1e5f);
    CalcRun run = RunNative("MCST", 1, {}, bars);
    ASSERT_EQ(run.nResult, 0);
    ExpectLine(run, 0, RefMcst(bars, 1e5), 1e-4, "MCST");
}

TEST_F(NativeBarsTest, McstNeedsTheCapitalAnswer) {
    Bars bars = WalkDays(50, 2);
    // No answer, and an answer whose first record is zero.
    CalcRun run = RunNative("MCST", 1, {}, bars);
    EXPECT_TRUE(AllInvalid(run.Values(0)));
    SetCapital(bars, 9e6f, 4e6f);
    // The later dates keep their nonzero capital, so an empty line shows that the first bar's
    // record decides.
    m_host.Security("600000", 1).capital[BarDateOf(bars[0])] = {0.0f, 0.0f};
    run = RunNative("MCST", 1, {}, bars);
    EXPECT_TRUE(AllInvalid(run.Values(0)));
    // A host that writes the capital but answers 0 still gives it.
    m_host.Security("600000", 1).capital[BarDateOf(bars[0])] = {9e6f, 4e6f};
    m_host.Security("600000", 1).forced[kFmlHostCapital] = 0;
    run = RunNative("MCST", 1, {}, bars);
    ExpectLine(run, 0, RefMcst(bars, 4e6), 1e-4, "MCST answered 0");
}

TEST_F(NativeBarsTest, HostileParametersWriteCleanly) {
    Bars bars = WalkDays(120, 9);
    SetCapital(bars, kNaN, kNaN);
    // NaN, the infinities and 1e30 do not fit an int, and converting them with a plain cast is
    // undefined. The test asks for a result of 0 and does not judge the values.
    const float afHostile[] = {kNaN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -5.0f, 1.0f, 2.0f};
    for (const char* pszCode :
         {"MSI", "BB", "WIDTH", "ASI", "NVI", "PVI", "NDB", "MCST", "KDJ-QIM", "BOLL-M"}) {
        for (float f : afHostile) {
            CalcRun run = RunNative(pszCode, 3, {f, f, f}, bars);
            EXPECT_EQ(run.nResult, 0) << pszCode << " " << f;
        }
    }
    // A period below 1 writes no bands.
    CalcRun run = RunNative("BOLL-M", 3, {0}, bars);
    EXPECT_TRUE(AllInvalid(run.Values(1)));
}

}  // namespace
