// The trend-stop and signal natives against references written out in
// double precision from their definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "NativeFixture.h"

namespace {

using Bars = std::vector<tag_BarRecord>;

// The stop-and-reverse recursion from bar nFrom, pStop[nFrom - 1] given.
void RefRecursion(const Bars& bars, DSeries& stop, size_t nFrom, double a0, double fStep,
                  double fLimit) {
    // Starts rising because both callers seed stop[nFrom - 1] with a lowest low. The extreme e
    // begins at bar 0's high alone, not at the highest high of the bars before nFrom.
    bool bRising = true;
    double a = a0, e = bars[0].fHigh;
    for (size_t i = nFrom; i < bars.size(); ++i) {
        double h = bars[i].fHigh, l = bars[i].fLow, hp = bars[i - 1].fHigh, lp = bars[i - 1].fLow;
        double s = stop[i - 1], fNew;
        if (bRising) {
            // The test reads the stop of the bar before, so no bar turns on a stop computed from
            // itself. With s = 10, e = 12, a0 = 0.02, h = 10.5, hp = 11 and l = 9.5 the new stop
            // is max(10.5, 11, 11.95) = 11.95.
            if (s >= l + kTol) {
                a = a0;
                fNew = std::max({h, hp, e + a0 * (l - e)});
                // Replaced only after fNew has used the old high; from here e tracks the lowest
                // low of the falling run.
                e = l;
                bRising = false;
            } else {
                if (h - kTol >= e) {
                    // The factor grows only on a new extreme. With a0 and fStep at 0.02 and a
                    // limit of 0.2 it reaches the limit at the ninth new high and stays there
                    // until a turn resets it.
                    a = std::min(a + fStep, fLimit);
                    e = h;
                }
                // The two latest lows cap a rising stop: s = 10, a = 0.04 and e = 12 give 10.08,
                // but a low of 10.05 holds it at 10.05.
                fNew = std::min({l, lp, s + a * (e - s)});
            }
        } else if (h - kTol >= s) {
            a = a0;
            fNew = std::min({l, lp, s + a0 * (h - e)});
            e = h;
            bRising = true;
        } else {
            if (e >= l + kTol) {
                a = std::min(a + fStep, fLimit);
                e = l;
            }
            fNew = std::max({h, hp, s + a * (e - s)});
        }
        stop[i] = fNew;
    }
}

DSeries RefSar(const Bars& bars, int nN, double p2, double p3, double p4) {
    DSeries out(bars.size(), kNone);
    // nN < 1 is tested first, so a negative nN never reaches the cast, where it would become a
    // huge size.
    if (nN < 1 || bars.size() < static_cast<size_t>(nN)) return out;
    double h;
    RefWindow(bars, nN - 1, nN, &h, &out[nN - 1]);
    // The parameters are percentages: 2, 2, 20 become 0.02, 0.02, 0.2. With exactly nN bars the
    // window low is the only value.
    if (bars.size() > static_cast<size_t>(nN))
        RefRecursion(bars, out, nN, p2 / 100, p3 / 100, p4 / 100);
    return out;
}

DSeries RefZxnh(const Bars& bars, bool bAverage) {
    size_t n = bars.size();
    DSeries out(n, kNone);
    if (n < 4) return out;
    DSeries t(n), s(n, kNone);
    for (size_t i = 0; i < n; ++i) {
        const tag_BarRecord& b = bars[i];
        // A bar without volume falls back to the mean of close, high and low, which avoids
        // dividing by zero.
        t[i] = bAverage && b.fVolume > 0 ? static_cast<double>(b.fAmount) / b.fVolume
                                         : (static_cast<double>(b.fClose) + b.fHigh + b.fLow) / 3;
    }
    double h;
    RefWindow(bars, 3, 4, &h, &s[3]);
    RefRecursion(bars, s, 4, 0.02, 0.02, 0.19999999);
    // From four bars on, every bar holds 0 or 1; only a shorter series stays NaN.
    std::fill(out.begin(), out.end(), 0.0);
    out[0] = out[n - 1] = 1;
    // Each pass takes one run of closes on the same side of the stop and picks its lowest t below
    // the stop or its highest t above. With t at 9.8, 9.5, 9.7 in a run below, the second bar is
    // marked. k starts at l + 1, so each pass advances and the loop ends.
    for (size_t l = 4; l < n;) {
        bool bBelow = bars[l].fClose < s[l] + kTol;
        size_t best = l, k = l + 1;
        for (; k < n; ++k) {
            double c = bars[k].fClose;
            // A close within kTol of the stop satisfies both sides and so continues whichever run
            // is open; at the start of a run it counts as below.
            if (bBelow ? !(c < s[k] + kTol) : !(s[k] - kTol < c)) break;
            if (bBelow ? t[k] + kTol <= t[best] : t[k] >= t[best] + kTol) best = k;
        }
        // A best at bar 4, the first bar examined, gets no mark of its own.
        if (best > 4) out[best] = 1;
        l = k;
    }
    return out;
}

DSeries RefVty(const Bars& bars, int p1, double p2) {
    size_t n = bars.size();
    DSeries r(n), out(n, kNone);
    r[0] = static_cast<double>(bars[0].fHigh) - bars[0].fLow;
    for (size_t i = 1; i < n; ++i) {
        double h = bars[i].fHigh, l = bars[i].fLow, cp = bars[i - 1].fClose;
        r[i] = std::max({h - l, h - cp, cp - l});
    }
    // RefExpSmooth returns without change when p1 exceeds the number of bars, so a short series
    // works with its raw ranges.
    RefExpSmooth(r, p1);
    for (double& v : r)
        v *= p2 / 100;
    if (n < 2) return out;
    double c = bars[0].fClose - r[0], x = bars[0].fClose;
    bool bRising = true;
    for (size_t i = 1; i < n; ++i) {
        // Written before this bar's close moves c, so the line at bar i depends only on bars up to
        // i - 1. That is why bar 0 has no value.
        out[i] = c;
        double d = bars[i].fClose;
        if (bRising) {
            if (c >= d + kTol) {
                bRising = false;
                c = d + r[i];
                x = d;
            } else {
                x = std::max(d, x);
                // The stop hangs from the highest close since the turn and is not held at its
                // earlier level: with x = 12, a range growing from 0.5 to 0.8 lowers it from 11.5
                // to 11.2.
                c = x - r[i];
            }
        } else if (d - kTol >= c) {
            bRising = true;
            c = d - r[i];
            x = d;
        } else {
            x = std::min(d, x);
            c = x + r[i];
        }
    }
    return out;
}

DSeries RefSc(const Bars& bars) {
    size_t n = bars.size();
    DSeries out(n, 0.0), t(n), c = CloseSeries(bars), v(n);
    for (size_t i = 0; i < n; ++i) {
        t[i] = (2.0 * bars[i].fClose + bars[i].fHigh + bars[i].fLow) * 0.25;
        v[i] = bars[i].fVolume;
    }
    auto score = [&](size_t i, double fSign) {
        const double w[] = {10, 9, 8, 6, 3};
        // Scores add up where crossings lie less than five bars apart, and the weights that would
        // pass the last bar are dropped.
        for (size_t k = 0; k < 5 && i + k < n; ++k)
            out[i + k] += fSign * w[k];
    };
    auto above = [](const DSeries& a, const DSeries& b, size_t i) {
        // Both bars must differ by at least kTol, so a pair that is equal on one bar between the
        // two sides gives no crossing. Reads i - 1, hence i must be at least 1.
        return b[i - 1] >= a[i - 1] + kTol && a[i] - kTol >= b[i];
    };
    auto below = [](const DSeries& a, const DSeries& b, size_t i) {
        return a[i - 1] - kTol >= b[i - 1] && b[i] >= a[i] + kTol;
    };
    DSeries dif = t, slow = t;
    RefSeededExp(dif, 12);
    RefSeededExp(slow, 26);
    for (size_t i = 0; i < n; ++i)
        dif[i] -= slow[i];
    DSeries dea = dif;
    RefSeededExp(dea, 9);
    // dif and dea have values before bar 34, but their crossings there are not scored.
    for (size_t i = 34; i < n; ++i) {
        if (above(dif, dea, i)) score(i, 1);
        if (below(dif, dea, i)) score(i, -1);
    }
    // Volumes compare in single precision, where the tolerance vanishes
    // beside thousands.
    auto vAbove = [](const DSeries& a, const DSeries& b, size_t i) {
        // Near 1000 neighbouring floats lie about 0.00006 apart, so adding 0.00001 changes nothing
        // and the test becomes a plain >=. Equal averages then pass, which above() would refuse.
        return float(b[i - 1]) >= float(a[i - 1]) + 0.00001f &&
               float(a[i]) - 0.00001f >= float(b[i]);
    };
    auto vBelow = [](const DSeries& a, const DSeries& b, size_t i) {
        return float(a[i - 1]) - 0.00001f >= float(b[i - 1]) &&
               float(b[i]) >= float(a[i]) + 0.00001f;
    };
    DSeries p5 = c, p10 = c, v5 = v, v10 = v;
    RefSmooth(p5, 5);
    RefSmooth(p10, 10);
    RefSmooth(v5, 5);
    RefSmooth(v10, 10);
    for (size_t i = 11; i < n; ++i) {
        if (above(p5, p10, i)) score(i, 1);
        if (below(p5, p10, i)) score(i, -1);
        if (vBelow(v5, v10, i)) score(i, -1);
        if (vAbove(v5, v10, i)) score(i, -1);
    }
    return out;
}

class NativeTrendTest : public NativeTest {};

TEST_F(NativeTrendTest, LinesFollowTheirDefinitionsOverRandomWalks) {
    for (unsigned nSeed : {4u, 21u}) {
        Bars bars = WalkDays(nSeed == 4 ? 2000 : 3000, nSeed);
        std::string strSeed = " seed " + std::to_string(nSeed);
        CalcRun run = RunNative("SAR", 1, {4, 2, 2, 20}, bars);
        ASSERT_EQ(run.nResult, 0);
        ExpectLine(run, 0, RefSar(bars, 4, 2, 2, 20), 1e-4, "SAR" + strSeed);
        run = RunNative("SAR", 1, {10, 3, 1, 15}, bars);
        ExpectLine(run, 0, RefSar(bars, 10, 3, 1, 15), 1e-4, "SAR 10" + strSeed);
        run = RunNative("VTY", 1, {4, 20}, bars);
        ExpectLine(run, 0, RefVty(bars, 4, 20), 1e-4, "VTY" + strSeed);
        run = RunNative("SC", 1, {}, bars);
        // A tolerance of 0 makes ExpectLine compare for exact equality, which suits sums of whole
        // weights; the stops above are allowed 1e-4 relative error.
        ExpectLine(run, 0, RefSc(bars), 0, "SC" + strSeed);
        // A share and an index, and a security of another market.
        struct Security {
            const char* pszCode;
            int nMarket;
            bool bAverage;
        };
        for (Security s : {Security{"600000", 1, true}, Security{"000001", 1, false},
                           Security{"399001", 0, false}, Security{"000002", 0, true},
                           Security{"00700", 31, false}}) {
            // The bars are the same for each security, so only the code and market can make the
            // native choose between amount over volume and the mean price.
            run = RunNative("ZXNH", 1, {}, bars, s.pszCode, s.nMarket);
            ExpectLine(run, 0, RefZxnh(bars, s.bAverage), 0, std::string("ZXNH ") + s.pszCode);
        }
    }
}

TEST_F(NativeTrendTest, ThresholdsAndEdgeCases) {
    Bars walk = WalkDays(40, 8);
    // SAR with N = 4 starts at bar 3 with the lowest low of bars 0 to 3.
    CalcRun run = RunNative("SAR", 1, {4, 2, 2, 20}, walk);
    // Kept as a copy, because run is replaced below and the turn check still needs the full line.
    std::vector<float> sar = run.Values(0);
    EXPECT_FALSE(FmlIsValid(sar[2]));
    float fLow = std::min({walk[0].fLow, walk[1].fLow, walk[2].fLow, walk[3].fLow});
    EXPECT_EQ(sar[3], fLow);
    for (size_t i = 4; i < sar.size(); ++i)
        EXPECT_TRUE(FmlIsValid(sar[i]));
    run = RunNative("SAR", 1, {4, 2, 2, 20}, Bars(walk.begin(), walk.begin() + 4));
    EXPECT_EQ(run.Values(0)[3], fLow);
    run = RunNative("SAR", 1, {4, 2, 2, 20}, Bars(walk.begin(), walk.begin() + 3));
    EXPECT_TRUE(AllInvalid(run.Values(0)));
    // A turn places the stop beyond the two latest extremes.
    for (size_t i = 5; i < sar.size(); ++i) {
        // The tolerance is needed because the recursion can place a rising stop exactly on the
        // low. Only turns from below to above the prices are checked here.
        bool bWasBelow = sar[i - 1] < walk[i - 1].fLow + 0.00001f;
        bool bIsBelow = sar[i] <= walk[i].fLow;
        if (bWasBelow && !bIsBelow) {
            EXPECT_GE(sar[i], std::max(float{walk[i].fHigh}, float{walk[i - 1].fHigh}));
        }
    }
    // ZXNH: 1, 0, 0, 1 over 4 bars, nothing below.
    run = RunNative("ZXNH", 1, {}, Bars(walk.begin(), walk.begin() + 4));
    EXPECT_EQ(run.Values(0), (std::vector<float>{1, 0, 0, 1}));
    run = RunNative("ZXNH", 1, {}, Bars(walk.begin(), walk.begin() + 3));
    EXPECT_TRUE(AllInvalid(run.Values(0)));
    // VTY leaves bar 0 and writes the rest.
    run = RunNative("VTY", 1, {4, 20}, Bars(walk.begin(), walk.begin() + 2));
    EXPECT_FALSE(FmlIsValid(run.Values(0)[0]));
    EXPECT_TRUE(FmlIsValid(run.Values(0)[1]));
    // SC without crossings is 0 everywhere; one upward crossing of the price
    // averages at bar 20 scores 10, 9, 8, 6, 3.
    std::vector<float> closes(40, 10.0f);
    run = RunNative("SC", 1, {}, DayBars(closes));
    EXPECT_EQ(run.Values(0), std::vector<float>(40, 0.0f));
    for (size_t i = 0; i < 20; ++i)
        closes[i] = 10.0f + 0.01f * static_cast<float>(20 - i);  // falling: P5 under P10
    // At bar 19 the averages are about 10.05 and 10.09; the jump to 12 lifts them to about 10.44
    // and 10.28, so P5 crosses P10 at bar 20.
    for (size_t i = 20; i < 40; ++i)
        closes[i] = 12.0f;
    Bars cross = DayBars(closes);
    run = RunNative("SC", 1, {}, cross);
    std::vector<float> sc = run.Values(0);
    DSeries expected = RefSc(cross);
    ExpectLine(run, 0, expected, 0, "SC crossing");
    // The literal weights check the native without relying on RefSc.
    EXPECT_EQ((std::vector<float>(sc.begin() + 20, sc.begin() + 25)),
              (std::vector<float>{10, 9, 8, 6, 3}));
}

TEST_F(NativeTrendTest, SarBelowOneBarWritesNothing) {
    Bars walk = WalkDays(30, 6);
    // A fraction below 1 and NaN must count as no window, like zero and negatives.
    for (float fDays : {0.0f, -3.0f, 0.5f, kNaN, -1e30f}) {
        CalcRun run = RunNative("SAR", 1, {fDays, 2, 2, 20}, walk);
        EXPECT_EQ(run.nResult, 0);
        EXPECT_TRUE(AllInvalid(run.Values(0))) << fDays;
    }
    // Beyond the bars: nothing either.
    CalcRun run = RunNative("SAR", 1, {1e30f, 2, 2, 20}, walk);
    EXPECT_TRUE(AllInvalid(run.Values(0)));
}

TEST_F(NativeTrendTest, HostileArgumentsAndPricesRunCleanly) {
    Bars bars = WalkDays(80, 12);
    bars[30].fHigh = kNaN;
    bars[31].fLow = INFINITY;
    bars[32].fClose = -1e30f;
    bars[33].fVolume = 0.0f;
    // The zero volume set above matters to ZXNH, since the default security 600000 is priced by
    // amount over volume.
    const float afHostile[] = {kNaN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -5.0f, 1.0f};
    for (const char* pszCode : {"SAR", "ZXNH", "VTY", "SC"}) {
        for (float f : afHostile) {
            CalcRun run = RunNative(pszCode, 1, {f, f, f, f}, bars);
            // Only the result code is checked; the values under such input are left open.
            EXPECT_EQ(run.nResult, 0) << pszCode << " " << f;
        }
    }
}

}  // namespace
