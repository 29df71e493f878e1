// The turning-point and stop-and-reverse functions through formula texts:
// the hand cases of their definitions, and references written out in the
// test from the definitions' steps (decisions in single precision as the
// engine takes them, segment values and turnover rates in double) over
// random walks on the cent grid.
#include "formula/LibTurning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LibFixture.h"
#include "LibraryFixture.h"

namespace {

// Handed to SameSeries for zig-zag values and for the peak and trough prices taken from them,
// since the reference computes segments in double. The comparisons of bar counts pass no tolerance
// of this kind.
constexpr double kRelative = 1e-4;

// The zig-zag of the definition over prices p: percent (ZIG) or absolute
// (ZIGA) moves of fMove.
std::vector<float> ReferenceZig(const std::vector<float>& p, float fMove, bool bAbsolute) {
    int n = static_cast<int>(p.size());
    std::vector<double> z(p.size(), 0.0);
    // The line is built in double and narrowed once here, so rounding does not build up within a
    // segment. Bars that no segment covers keep the 0 they start with.
    auto out = [&] {
        std::vector<float> f;
        for (double d : z)
            f.push_back(static_cast<float>(d));
        return f;
    };
    if (fMove < kEps) return out();
    int a = FirstValidBar(p);
    if (a >= n) return out();
    // Draws a rising segment anchored at its left end. The first step is twice as long as the
    // others, because d + 1 is divided by the number of bars and not of steps. From 10 to 13 over
    // three bars: 10, then 10 + 2 * 3 / 3 = 12, then 10 + 3 * 3 / 3 = 13, so both ends are met
    // exactly.
    auto rising = [&](int l, int r) {
        for (int d = 0; d <= r - l; ++d)
            z[l + d] = d == 0 ? p[l] : p[l] + (d + 1.0) * (double{p[r]} - p[l]) / (r - l + 1);
    };
    // The mirror case, anchored at the right end, so the double step lies at the bottom of the
    // fall. From 11 at bar 1 to 9.8 at bar 4: bar 3 is 9.8 + 2 * 1.2 / 4 = 10.4, bar 2 is 9.8 + 3
    // * 1.2 / 4 = 10.7, and bar 1 is 11.
    auto falling = [&](int l, int r) {
        for (int d = 0; d <= r - l; ++d)
            z[r - d] = d == 0 ? p[r] : p[r] + (d + 1.0) * (double{p[l]} - p[r]) / (r - l + 1);
    };
    // last is the newest settled turn and cand the one still open: positive for a peak, negative
    // for a trough. The sign is unambiguous once a move has been found, as such a bar is at least
    // 1. With from at n, a series without a big enough move skips the second loop altogether.
    int last = a, cand = a, from = n;
    for (int i = a + 1; i <= n - 2; ++i) {
        float d = std::fabs(p[i] - p[a]);
        if (bAbsolute ? d >= fMove : d * 100 >= fMove * p[a]) {
            cand = p[i] > p[a] ? i : -i;
            from = i + 1;
            break;
        }
    }
    for (int i = from; i <= n - 2; ++i) {
        // Neighbours within the tolerance count as not higher, so a bar on a plateau passes as a
        // local peak. Because this test comes first, such a bar is not looked at as a trough.
        if (p[i] + kEps > p[i - 1] && p[i] + kEps > p[i + 1]) {
            if (cand < 0) {
                int t = -cand;
                bool bBig = bAbsolute ? fMove < p[i] - p[t] + kEps
                                      : fMove * p[t] < (p[i] - p[t]) * 100 + kEps;
                // An opposite turn settles the open candidate only if the move between them is big
                // enough. For 10, 11, 10.4 with 5 percent, the peak at 11 needs 5 * 11 = 55 and
                // gets 0.6 * 100 = 60, so it is settled. The following rise to 10.6 gives only 20
                // against 52, and the trough stays open.
                if (bBig) {
                    falling(last, t);
                    last = t;
                    cand = i;
                }
            } else if (p[i] - kEps >= p[cand]) {
                cand = i;
            }
        } else if (p[i - 1] > p[i] - kEps && p[i + 1] > p[i] - kEps) {
            if (cand > 0) {
                bool bBig = bAbsolute ? fMove < p[cand] - p[i] + kEps
                                      : fMove * p[cand] < (p[cand] - p[i]) * 100 + kEps;
                if (bBig) {
                    rising(last, cand);
                    last = cand;
                    cand = -i;
                }
            } else if (p[-cand] >= p[i] + kEps) {
                cand = -i;
            }
        }
    }
    int f = std::abs(cand);
    // The loops end at bar n - 2, as a local extreme needs a right neighbour. The newest bar can
    // therefore take over only here, when the candidate is next to it and the price went on in the
    // same direction or stayed level.
    if (f >= n - 2) {
        if (cand > 0 && p[n - 1] + kEps > p[f]) cand = n - 1;
        if (cand <= 0 && p[f] > p[n - 1] - kEps) cand = -(n - 1);
    }
    f = std::abs(cand);
    if (cand > 0) {
        rising(last, f);
    } else {
        falling(last, f);
    }
    // The stretch after the open candidate is drawn straight to the newest price. It writes bar f
    // again with the same price, since both segment forms meet their ends exactly.
    if (f < n - 1) {
        if (p[n - 1] + kEps > p[f]) {
            rising(f, n - 1);
        } else {
            falling(f, n - 1);
        }
    }
    return out();
}

// PEAK, PEAKBARS (bPeak) or TROUGH, TROUGHBARS of a zig-zag line.
std::vector<float> ReferenceTurns(const std::vector<float>& z, int m, bool bPeak, bool bBars) {
    int n = static_cast<int>(z.size());
    std::vector<float> out(z.size(), Invalid());
    if (m <= 0) return out;
    // The three comparisons are written for peaks and mirrored for troughs, so the search below
    // serves both. A change smaller than the tolerance is neither up nor down, but does satisfy
    // notDown.
    auto up = [&](float a, float b) { return bPeak ? a <= b - kEps : a >= b + kEps; };
    auto notDown = [&](float a, float b) { return bPeak ? a < b + kEps : a > b - kEps; };
    auto down = [&](float a, float b) { return bPeak ? b <= a - kEps : b >= a + kEps; };
    // Finds the first turn: skip the opening fall, then climb to the top of the first rise. A flat
    // start gives the bar before the flat step. A line that falls to its end leaves the newest
    // bar.
    int first = n - 1;
    for (int j = FirstValidBar(z) + 1; j < n; ++j) {
        if (!notDown(z[j - 1], z[j])) continue;
        first = j - 1;
        if (up(z[j - 1], z[j])) {
            first = j;
            while (first + 1 < n && up(z[first], z[first + 1]))
                ++first;
        }
        break;
    }
    // Holds the last m turns, newest first, so the m-th latest is list[m - 1]. The 0 that fills
    // unused slots means "no turn yet", which is why a turn on bar 0 writes nothing either.
    std::vector<int> list(static_cast<size_t>(m), 0);
    list[0] = first;
    auto write = [&](int k) {
        int a = list[m - 1];
        if (a != 0) out[k] = bBars ? static_cast<float>(k - a) : z[a];
    };
    for (int k = first; k <= n - 2; ++k) {
        // first is already in the list, and testing for it also keeps z[k - 1] from being read at
        // bar 0. A new turn is entered before the write, so its own bar already shows it, with a
        // bar count of 0 for m = 1.
        if (k != first && notDown(z[k - 1], z[k]) && down(z[k], z[k + 1])) {
            list.insert(list.begin(), k);
            list.pop_back();
        }
        write(k);
    }
    // The newest bar has no right neighbour to be tested against, so it just repeats the turns
    // known so far.
    write(n - 1);
    return out;
}

struct Sar {
    std::vector<float> sar, turn;
};

// SAR(n, s, m) and SARTURN of the definition.
Sar ReferenceSar(const std::vector<tag_BarRecord>& bars, int n, float s, float m) {
    int count = static_cast<int>(bars.size());
    Sar r{std::vector<float>(bars.size(), Invalid()), std::vector<float>(bars.size(), Invalid())};
    // Bar n - 1 carries the first value and needs at least one bar after it. With 200 bars, n =
    // 200 leaves both lines invalid.
    if (n < 1 || n >= count) return r;
    float step = s / 100, limit = m / 100;
    float hi = bars[0].fHigh, lo = bars[0].fLow;
    for (int i = 1; i < n; ++i) {
        if (bars[i].fHigh - kEps >= hi) hi = bars[i].fHigh;
        if (bars[i].fLow + kEps <= lo) lo = bars[i].fLow;
    }
    std::vector<float>& y = r.sar;
    // The line starts as a rising one, with the lowest low of the first n bars as its stop and
    // their highest high as the extreme point. Bars before n - 1 stay invalid.
    y[n - 1] = lo;
    bool bUp = true;
    float ep = hi, af = step;
    for (int i = n; i < count; ++i) {
        float prev = y[i - 1], h = bars[i].fHigh, l = bars[i].fLow;
        float h1 = bars[i - 1].fHigh, l1 = bars[i - 1].fLow;
        // Reversal is tested against the stop of the bar before. The new stop is computed from the
        // old extreme point, so ep may be replaced only afterwards. With ep 12, a low of 10 and af
        // 0.02 it is 12 - 0.04 = 11.96, unless one of the last two highs lies above that.
        if (bUp && prev >= l + kEps) {
            bUp = false;
            af = step;
            y[i] = std::max({h, h1, ep + af * (l - ep)});
            ep = l;
        } else if (bUp) {
            // A new high raises the factor and the extreme point before the stop moves, so the
            // step on this bar already uses both. The stop is then held at or below the lows of
            // this bar and the one before.
            if (h - kEps >= ep) {
                af = std::min(af + step, limit);
                ep = h;
            }
            y[i] = std::min({l, l1, prev + af * (ep - prev)});
        } else if (h - kEps >= prev) {
            bUp = true;
            af = step;
            y[i] = std::min({l, l1, prev + af * (h - ep)});
            ep = h;
        } else {
            if (ep >= l + kEps) {
                af = std::min(af + step, limit);
                ep = l;
            }
            y[i] = std::max({h, h1, prev + af * (ep - prev)});
        }
    }
    r.turn[n - 1] = 0;
    bool bDown = y[n - 1] - kEps >= bars[n - 1].fClose;
    for (int i = n; i < count; ++i) {
        bool isDown = y[i] - kEps >= bars[i].fClose, isUp = y[i] + kEps <= bars[i].fClose;
        // A close within the tolerance of the stop is neither up nor down: it gives 0 and also
        // clears bDown. Closes below, at and above the stop thus give no 1 at all, while below, at
        // and below give a -1 on the third bar.
        r.turn[i] = isUp && bDown ? 1.0f : (!isUp && isDown && !bDown ? -1.0f : 0.0f);
        bDown = isDown;
    }
    return r;
}

std::vector<float> ReferenceNewSar(const std::vector<tag_BarRecord>& bars, int n, float s) {
    int count = static_cast<int>(bars.size());
    std::vector<float> y(bars.size(), Invalid());
    // The starting direction compares the closes of bars n - 2 and n - 1, so n must be at least 2.
    // Unlike SAR, a series of exactly n bars still gets its one value.
    if (n < 2 || count < n) return y;
    auto extremes = [&](int from, int to, bool bHigh) {
        float hi = bars[from].fHigh, lo = bars[from].fLow;
        for (int i = from + 1; i < to; ++i) {
            if (bars[i].fHigh - kEps >= hi) hi = bars[i].fHigh;
            if (bars[i].fLow + kEps <= lo) lo = bars[i].fLow;
        }
        return bHigh ? hi : lo;
    };
    float step0 = s / 1000;
    bool bDown = bars[n - 2].fClose >= bars[n - 1].fClose + kEps;
    y[n - 1] = extremes(0, n, bDown);
    float af = step0;
    // Tells whether the current direction has already held for a bar since the start or the last
    // reversal. The factor grows only then, so the first bar after a turn moves by step0. No upper
    // limit is applied to af here.
    bool bOn = false;
    for (int j = n; j < count; ++j) {
        float prev = y[j - 1];
        if (bDown) {
            if (bOn && bars[j - 1].fLow >= bars[j].fLow + kEps) af += s / 1000;
            y[j] = prev + af * (bars[j].fLow - prev);
            // The stop is moved first and the close is then tested against the moved value. On a
            // reversal that value is dropped for the extreme of the n bars before j, bar j itself
            // left out.
            if (bars[j].fClose - kEps < y[j]) {
                bOn = true;
            } else {
                bDown = false;
                y[j] = extremes(j - n, j, false);
                af = step0;
                bOn = false;
            }
        } else {
            if (bOn && bars[j].fHigh - kEps >= bars[j - 1].fHigh) af += s / 1000;
            y[j] = prev + af * (bars[j].fHigh - prev);
            if (y[j] >= bars[j].fClose + kEps) {
                bDown = true;
                y[j] = extremes(j - n, j, true);
                af = step0;
                bOn = false;
            } else {
                bOn = true;
            }
        }
    }
    return y;
}

class TurningTest : public LibFixture {
protected:
    // Runs one formula and returns its first output. A failed run is reported and gives an invalid
    // series of full length, so that callers can still index the result by bar.
    std::vector<float> Run(const std::string& strText, const std::vector<tag_BarRecord>& bars,
                           const char* pszCode = "600000") {
        CalcRun run = RunText(strText, bars, 4, pszCode, 1);
        EXPECT_EQ(run.nResult, 0) << strText;
        return run.nResult == 0 ? run.Values(0) : InvalidSeries(bars.size());
    }
    StubHost m_host;
};

TEST_F(TurningTest, ZigHandCases) {
    struct Case {
        const char* pszText;
        std::vector<float> closes;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"ZIG(3,5)", {10, 11, 10.4f, 10.6f, 9.8f, 10.0f}, {10, 11, 10.7f, 10.4f, 9.8f, 10.0f}},
        {"ZIG(3,5)", {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},
        {"ZIG(3,5)", {7}, {7}},
        {"ZIGA(3,0.5)", {10, 11, 10.4f, 10.6f, 9.8f, 10.0f}, {10, 11, 10.7f, 10.4f, 9.8f, 10}},
        // A move below the tolerance: every bar 0.
        {"ZIG(3,0)", {10, 11, 12}, {0, 0, 0}},
        {"ZIG(3,-5)", {10, 11, 12}, {0, 0, 0}},
        // A rising segment over two bars from 10 to 13.
        {"ZIG(3,5)", {10, 11, 13, 10}, {10, 12, 13, 10}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameSeries(Eval(c.pszText, c.closes), c.want, 1e-6)) << c.pszText;
    // Bars before the first valid price stay 0.
    std::vector<float> got =
        Eval("ZIG(IF(CURRBARSCOUNT>4,DRAWNULL,C),5)", {10, 11, 10.4f, 10.6f, 9.8f, 10.0f});
    // CURRBARSCOUNT counts down to 1 at the newest bar. Over six bars it is 6 and 5 at bars 0 and
    // 1, which become DRAWNULL, and 4 at bar 2, where the line starts at the price itself.
    EXPECT_EQ(got[0], 0.0f);
    EXPECT_EQ(got[1], 0.0f);
    EXPECT_EQ(got[2], 10.4f);
}

TEST_F(TurningTest, ZigFamilyFollowsTheDefinitionOverRandomWalks) {
    for (uint32_t nSeed : {3u, 8u}) {
        std::vector<tag_BarRecord> bars = RandomWalk(3000, nSeed);
        struct Case {
            std::string strText;
            std::vector<float> prices;
            float fMove;
            bool bAbsolute;
        };
        // The first argument picks the price: 0 open, 1 high, 2 low, 3 close, with 3.9 read as 3.
        // C+0 passes a computed series instead.
        const Case cases[] = {
            {"ZIG(3,5)", Closes(bars), 5, false},   {"ZIG(1,3)", Highs(bars), 3, false},
            {"ZIG(2,8)", Lows(bars), 8, false},     {"ZIG(0,2.5)", Opens(bars), 2.5f, false},
            {"ZIG(C+0,4)", Closes(bars), 4, false}, {"ZIGA(3,0.8)", Closes(bars), 0.8f, true},
            {"ZIG(3.9,6)", Closes(bars), 6, false},
        };
        for (const Case& c : cases) {
            std::vector<float> z = ReferenceZig(c.prices, c.fMove, c.bAbsolute);
            EXPECT_TRUE(SameSeries(Run("X:" + c.strText + ";", bars), z, kRelative))
                << c.strText << " seed " << nSeed;
            if (c.bAbsolute) continue;
            // Cuts "ZIG(" and the closing bracket, so "ZIG(3,5)" leaves "3,5" to be joined with m.
            // The absolute cases were skipped above because the turn functions are checked against
            // percent moves only.
            std::string strArgs = c.strText.substr(4, c.strText.size() - 5);
            for (int m : {1, 2, 3}) {
                std::string strM = "," + std::to_string(m) + ");";
                EXPECT_TRUE(SameSeries(Run("X:PEAK(" + strArgs + strM, bars),
                                       ReferenceTurns(z, m, true, false), kRelative))
                    << "PEAK " << strArgs << " " << m;
                EXPECT_TRUE(SameSeries(Run("X:PEAKBARS(" + strArgs + strM, bars),
                                       ReferenceTurns(z, m, true, true)))
                    << "PEAKBARS " << strArgs << " " << m;
                EXPECT_TRUE(SameSeries(Run("X:TROUGH(" + strArgs + strM, bars),
                                       ReferenceTurns(z, m, false, false), kRelative))
                    << "TROUGH " << strArgs << " " << m;
                EXPECT_TRUE(SameSeries(Run("X:TROUGHBARS(" + strArgs + strM, bars),
                                       ReferenceTurns(z, m, false, true)))
                    << "TROUGHBARS " << strArgs << " " << m;
            }
        }
    }
}

TEST_F(TurningTest, PeakWaitsForItsMthPeak) {
    // Peaks of ZIG(3,5) at bars 2 and 6.
    std::vector<float> closes = {10, 11, 12, 10, 9, 11, 13, 10, 9};
    // With m = 2 the list holds bar 2 and an empty slot until bar 6 is entered. From there on the
    // second latest peak is bar 2 with its price of 12, and the peak of 13 does not show.
    std::vector<float> want(closes.size(), Invalid());
    for (size_t i = 6; i < closes.size(); ++i)
        want[i] = 12;
    EXPECT_TRUE(SameSeries(Eval("PEAK(3,5,2)", closes), want, 1e-6));
}

TEST_F(TurningTest, WritesNothingWhereTheDefinitionCannotStart) {
    std::vector<tag_BarRecord> bars = RandomWalk(200, 5);
    // The cases cover counts below 1, a fraction that cuts to 0, counts beyond the 200 bars, moves
    // that leave a zig-zag of zeros without turns, and a price that is missing throughout.
    for (const char* pszText :
         {"X:SAR(0,2,20);", "X:SAR(-3,2,20);", "X:SAR(0.5,2,20);", "X:SAR(200,2,20);",
          "X:SAR(1000000000,2,20);", "X:SARTURN(0,2,20);", "X:NEWSAR(1,20);", "X:NEWSAR(0,20);",
          "X:NEWSAR(-1000000000,20);", "X:NEWSAR(201,20);", "X:PEAK(3,0,1);", "X:PEAK(3,5,0);",
          "X:PEAK(3,5,-1);", "X:TROUGHBARS(3,-5,1);", "X:PEAKBARS(3,5,1000000000);",
          "X:TROUGH(DRAWNULL,5,1);", "X:PEAK(3,5,201);"}) {
        EXPECT_TRUE(AllInvalid(Run(pszText, bars))) << pszText;
    }
    // SAR with one start bar and NEWSAR with two do run.
    EXPECT_EQ(FirstValidBar(Run("X:SAR(1,2,20);", bars)), 0);
    EXPECT_EQ(FirstValidBar(Run("X:NEWSAR(2,20);", bars)), 1);
}

TEST_F(TurningTest, StopAndReverseFollowTheDefinitionOverRandomWalks) {
    std::vector<tag_BarRecord> bars = RandomWalk(3000, 19);
    struct Case {
        int n;
        float s, m;
    };
    for (const Case& c : {Case{10, 2, 20}, Case{4, 1, 10}, Case{1, 3, 30}, Case{30, 2, 2}}) {
        std::string strArgs =
            std::to_string(c.n) + "," + std::to_string(c.s) + "," + std::to_string(c.m) + ");";
        Sar want = ReferenceSar(bars, c.n, c.s, c.m);
        EXPECT_TRUE(SameSeries(Run("X:SAR(" + strArgs, bars), want.sar)) << strArgs;
        EXPECT_TRUE(SameSeries(Run("X:SARTURN(" + strArgs, bars), want.turn)) << strArgs;
    }
    // SAR(10, ...): bars 0 to 8 invalid, bar 9 the lowest low of bars 0 to 9.
    std::vector<float> sar = Run("X:SAR(10,2,20);", bars);
    EXPECT_EQ(FirstValidBar(sar), 9);
    std::vector<float> lows = Lows(bars);
    EXPECT_EQ(sar[9], *std::min_element(lows.begin(), lows.begin() + 10));
    for (int n : {2, 5, 20}) {
        for (float s : {2.0f, 20.0f}) {
            std::string strText = "X:NEWSAR(" + std::to_string(n) + "," + std::to_string(s) + ");";
            EXPECT_TRUE(SameSeries(Run(strText, bars), ReferenceNewSar(bars, n, s))) << strText;
        }
    }
    // NEWSAR takes N at the first bar.
    EXPECT_TRUE(SameSeries(Run("X:NEWSAR(IF(CURRBARSCOUNT=1,50,5),20);", bars),
                           ReferenceNewSar(bars, 5, 20)));
}

TEST_F(TurningTest, SarTurnCountsACloseAtTheStopAsNeither) {
    // Bar 2's close lies on the stop of bar 2.
    std::vector<tag_BarRecord> bars = RandomWalk(40, 2);
    Sar want = ReferenceSar(bars, 2, 2, 20);
    // The stops depend on highs and lows only, so changing this close leaves them as they were and
    // puts it exactly on the stop of bar 10. The reference is then run again for its turn line.
    bars[10].fClose = want.sar[10];
    want = ReferenceSar(bars, 2, 2, 20);
    std::vector<float> got = Run("X:SARTURN(2,2,20);", bars);
    EXPECT_TRUE(SameSeries(got, want.turn));
    EXPECT_EQ(got[10], 0.0f);
}

TEST_F(TurningTest, LockingFactorFollowsTheDefinition) {
    std::vector<tag_BarRecord> bars = RandomWalk(2000, 71);
    std::vector<float> capital(bars.size(), 5e6f);
    for (size_t i = 0; i < 6; ++i)
        capital[i] = i == 0 ? 0.5f : 0.0f;  // present, but too small: leading missing bars
    capital[100] = 0.0f;                    // carried over from bar 99
    capital[101] = kNaN;
    capital[500] = 2e6f;
    StubSecurity& security = m_host.Security("600000", 1);
    for (size_t i = 0; i < bars.size(); ++i)
        security.capital[BarDateOf(bars[i])] = {1e7f, capital[i]};
    std::vector<float> want(bars.size(), Invalid());
    float c = 0, a = 0, b = 0;
    bool bStarted = false;
    for (size_t i = 0; i < bars.size(); ++i) {
        // NaN fails this comparison just as a value below 1 does, so both fall back on the last
        // usable capital. Until there is one, c is still 0 and the bar stays invalid, which makes
        // bar 6 the first value.
        if (capital[i] >= 1 + kEps) {
            c = capital[i];
        } else if (c < 1 + kEps) {
            continue;
        }
        float t = bars[i].fVolume / c;
        if (!bStarted) {
            a = b = t;
            bStarted = true;
        } else {
            // Both averages start from the same turnover rate, hence 0 on the first bar, and b
            // fades more slowly than a. Two bars with t = 0.1 give a = 0.172 and b of about
            // 0.1831, so the result is about 6.05.
            a = static_cast<float>(t + a * (1.0 - t) * 4 / 5);
            b = static_cast<float>(t + b * (1.0 - t) * 12 / 13);
        }
        want[i] = static_cast<float>((1 - double{a} / b) * 100);
    }
    std::vector<float> got = Run("X:LFS;", bars);
    EXPECT_EQ(FirstValidBar(got), 6);
    EXPECT_EQ(got[6], 0.0f);
    // Values near 0 are compared in absolute terms.
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(FmlIsValid(got[i]), FmlIsValid(want[i])) << i;
        if (FmlIsValid(want[i])) {
            EXPECT_NEAR(got[i], want[i], 1e-3) << i;
        }
    }
}

}  // namespace
