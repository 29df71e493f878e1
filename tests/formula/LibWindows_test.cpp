/*
 * Runs the window functions (extremes, ranks, sums, products, searches) as formula texts and
 * compares each output line with an expected one. Short series are worked out by hand; random
 * walks are compared with slow references that rebuild each window from the raw values. The
 * extremes are checked a second time by a literal scan, because their tolerance makes the result
 * depend on the order of the values. The references share one reading of the window length and
 * tell the invalid marker, a very low number, from NaN, as the functions treat the two
 * differently.
 */
#include "formula/LibWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "LibFixture.h"

namespace {

class WindowsTest : public LibFixture {};

// The closes become the C of the expression. Invalid entries are part of both series, as where a
// function starts and restarts is checked along with its values.
struct TextCase {
    const char* pszExpression;
    std::vector<float> closes;
    std::vector<float> expected;
};

TEST_F(WindowsTest, HandSeries) {
    const std::vector<float> kWalk = {3, 5, 4, 5, 2, 6, 1};
    // A length of 0 or below means the whole history, and a window not yet full still gives a
    // value in HHV and LLV. SUMBARS(C,5) gives 0 where the bar alone reaches 5, otherwise the
    // number of bars needed: at the last bar 1 + 2 + 3 = 6, so 3. FINDHIGH(C,0,3,2) at bar 0 has a
    // single value and lowers T to 1.
    const TextCase cases[] = {
        {"HHV(C,0)", kWalk, {3, 5, 5, 5, 5, 6, 6}},
        {"LLV(C,0)", kWalk, {3, 3, 3, 3, 2, 2, 1}},
        {"HHV(C,5)", kWalk, {3, 5, 5, 5, 5, 6, 6}},
        {"HHV(C,2)", kWalk, {3, 5, 5, 5, 5, 6, 6}},
        {"LLV(C,2)", kWalk, {3, 3, 4, 4, 2, 2, 1}},
        {"HHV(C,-3)", kWalk, {3, 5, 5, 5, 5, 6, 6}},
        {"HHVBARS(C,0)", kWalk, {0, 0, 1, 0, 1, 0, 1}},  // equal highs: the later one
        {"LLVBARS(C,0)", kWalk, {0, 1, 2, 3, 0, 1, 0}},
        // First four invalid: the window skips them.
        {"LLV(C,10)", {kInv, kInv, kInv, kInv, 7, 5, 6}, {kInv, kInv, kInv, kInv, 7, 5, 5}},
        {"LLVBARS(C,10)", {kInv, kInv, kInv, kInv, 7, 5, 6}, {kInv, kInv, kInv, kInv, 0, 0, 1}},
        // An invalid value inside the window restarts LLV after it.
        {"LLV(C,0)", {3, 1, kInv, 4, 5}, {3, 1, kInv, 4, 4}},
        {"HHV(C,0)", {3, kNaN, 2, 1}, {3, kInv, 2, 2}},  // a NaN restarts HHV too
        {"HOD(C,3)", {5, 7, 7}, {1, 1, 1}},
        {"LOD(C,3)", {5, 7, 7}, {1, 2, 2}},
        {"HOD(C,2)", {5, 7, 6, 8}, {1, 1, 2, 1}},
        {"SUM(C,3)", {kInv, 1, 2, 3, 4}, {kInv, 1, 3, 6, 9}},
        {"SUM(C,0)", {1, kInv, 2, 3}, {1, 1, 3, 6}},
        {"SUM(C,3)", {1, 2, kInv, 4, 5}, {1, 3, 3, 6, 9}},
        {"MULAR(C,0)", {2, kInv, 3, 4}, {2, 2, 6, 24}},
        {"MULAR(C,-1)", {2, 3, 4}, {1, 1, 1}},
        {"MULAR(C,2)", {kInv, 2, 3, 4}, {1, 2, 6, 12}},
        {"MULAR(C,9)", {2, 3, 4}, {kInv, kInv, kInv}},
        {"SUMBARS(C,5)", {1, 2, 6, 3, 2, 1}, {0, 1, 0, 2, 2, 3}},
        {"TOPRANGE(C)", {3, 5, 4, 5, 2, 6}, {0, 1, 0, 1, 0, 5}},
        {"LOWRANGE(C)", {3, 5, 4, 5, 2, 6}, {0, 0, 1, 0, 4, 0}},
        {"FINDHIGH(C,0,3,2)", {1, 5, 5, 2, 9}, {1, 1, 5, 5, 5}},
        {"FINDHIGH(C,1,3,1)", {1, 5, 5, 2, 9}, {kInv, 1, 5, 5, 5}},
        {"FINDLOW(C,0,3,1)", {4, 2, 8, 6, 7}, {4, 2, 2, 2, 6}},
        {"FINDHIGHBARS(C,0,3,1)", {1, 5, 3, 2, 9}, {0, 0, 1, 2, 0}},
        {"FINDLOWBARS(C,0,3,1)", {4, 2, 8, 6, 7}, {0, 0, 1, 2, 1}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        EXPECT_TRUE(SameSeries(Eval(c.pszExpression, c.closes), c.expected));
    }
}

TEST_F(WindowsTest, FindWithoutAWindowReadsAndWritesNothingOutside) {
    // T below 1, M below 1 and a negative N (a window past the newest bar)
    // leave every bar invalid; nothing beyond the series is touched. N, M
    // and T come from the opens, highs and lows.
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float fAgo, fM, fT;
        bool bDrawn;
    };
    // NaN, the infinities and 1e30 do not fit an integer type, so they have to be dealt with
    // before any conversion. In the one drawn case both M and T exceed the history and are cut to
    // it.
    const Case cases[] = {
        {0, 3, 0, false},      {0, 0, 1, false},     {-2, 3, 1, false},       {-1, 1, 1, false},
        {0, 3, -1e30f, false}, {1e30f, 3, 1, false}, {0, 3, kNaN, false},     {kInf, 3, 1, false},
        {-kInf, 3, 1, false},  {0, kNaN, 1, false},  {0, 1e30f, 1e30f, true},
    };
    for (const char* pszName : {"FINDHIGH", "FINDLOW", "FINDHIGHBARS", "FINDLOWBARS"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pszName) + " " + std::to_string(c.fAgo) + " " +
                         std::to_string(c.fM) + " " + std::to_string(c.fT));
            std::vector<tag_BarRecord> bars = DayBars({1, 5, 3, 2, 9});
            // The formula reads N, M and T from O, H and L, so each bar carries the same three
            // values while C keeps the prices.
            for (tag_BarRecord& bar : bars) {
                bar.fOpen = c.fAgo;
                bar.fHigh = c.fM;
                bar.fLow = c.fT;
            }
            std::vector<float> y = Line("X:" + std::string(pszName) + "(C,O,H,L);", bars);
            if (!c.bDrawn) {
                EXPECT_TRUE(SameSeries(y, InvalidSeries(bars.size())));
            } else if (std::string(pszName) == "FINDHIGH") {
                // The whole history, T larger than it: its lowest value.
                EXPECT_TRUE(SameSeries(y, {1, 1, 1, 1, 1}));
            }
        }
    }
}

TEST_F(WindowsTest, ExtremesNormaliseTheirWindowsInPlace) {
    CCalcContext context;
    context.Reset("600000", 1, 4, nullptr, 5, 0);
    std::vector<float> x = {4, 2, 6, 3, 5};
    // Lengths outside 1 to i + 1, NaN included, become i + 1, and bar 3's 2 stays: hence 1, 2, 3,
    // 2, 5. The array passed in is itself changed, so a caller must not expect its lengths back.
    std::vector<float> n = {0, -2, 7, 2, kNaN};
    std::vector<float> y(5);
    float* apArgs[2] = {x.data(), n.data()};
    FmlHhv(&context, y.data(), apArgs);
    EXPECT_EQ(n, (std::vector<float>{1, 2, 3, 2, 5}));
    EXPECT_EQ(y, (std::vector<float>{4, 4, 6, 6, 6}));
    // Gets the lengths that FmlHhv has already rewritten. Bar 3 still looks at two bars and gives
    // 3, while the other bars see the whole history up to them.
    FmlLlv(&context, y.data(), apArgs);
    EXPECT_EQ(y, (std::vector<float>{4, 2, 2, 3, 2}));
}

// ---- Oracles from the standard algorithms ---------------------------------

int64_t WindowFirst(float fN, int64_t i) {
    double d = std::trunc(static_cast<double>(fN));
    // The negated form also catches NaN, and a length beyond the history is sent to bar 0 before
    // the cast, which could not hold an infinity. A length of 3.9 at bar 10 is cut to 3 and starts
    // the window at bar 8.
    if (!(d >= 1) || d > static_cast<double>(i + 1)) return 0;
    return i - static_cast<int64_t>(d) + 1;
}

bool IsNaN(float f) {
    return std::isnan(f);
}

// Equal values go to the later bar below magnitude 256, to the earlier
// above it (where adding the tolerance changes nothing).
int64_t TieBar(const std::vector<float>& x, int64_t nFrom, int64_t nTo, float m) {
    // Floats from 256 up to 512 lie 2^-15 apart, about 0.00003, so the tolerance is rounded away
    // there. Two values of 5 therefore give the later bar and two of 300 the earlier one.
    if (std::fabs(m) < 256) {
        for (int64_t k = nTo; k >= nFrom; --k) {
            if (x[k] == m) return k;
        }
    }
    for (int64_t k = nFrom; k <= nTo; ++k) {
        if (x[k] == m) return k;
    }
    return nFrom;
}

// HHV and HHVBARS: a NaN restarts the window after it; the marker is a
// very low number.
std::vector<float> HhvOracle(const std::vector<float>& x, const std::vector<float>& pfN,
                             bool bBars) {
    int64_t n = static_cast<int64_t>(x.size());
    std::vector<float> y = InvalidSeries(x.size());
    int64_t f = FirstValidBar(x);
    for (int64_t i = f; i < n; ++i) {
        int64_t s = WindowFirst(pfN[i], i);
        // Each NaN moves the start behind itself, so after the loop the window holds only what
        // follows the last one. If bar i itself is NaN the window is empty, and only HHVBARS gives
        // a value, 0.
        for (int64_t k = s; k <= i; ++k) {
            if (IsNaN(x[k])) s = k + 1;
        }
        if (s > i) {
            y[i] = bBars ? 0.0f : kInv;
            continue;
        }
        float m = *std::max_element(x.begin() + s, x.begin() + i + 1);
        if (bBars) {
            // The maximum is the marker only if nothing else is in the window. The bar then keeps
            // the invalid value that y was filled with.
            y[i] = static_cast<float>(i - TieBar(x, s, i, m));
        } else if (FmlIsValid(m)) {
            y[i] = m;
        }
    }
    return y;
}

// LLV: from the first valid bar of the window, any invalid value restarts
// it. LLVBARS: leading invalid values skipped, a NaN restarts, the marker
// is the lowest value and the earliest of them counts.
std::vector<float> LlvOracle(const std::vector<float>& x, const std::vector<float>& pfN,
                             bool bBars) {
    int64_t n = static_cast<int64_t>(x.size());
    std::vector<float> y = InvalidSeries(x.size());
    int64_t f = FirstValidBar(x);
    for (int64_t i = f; i < n; ++i) {
        int64_t s = WindowFirst(pfN[i], i);
        int64_t fv = s;
        // Leading invalid values are passed over before the restart rule applies. Without this
        // step a window that opens on a marker would be treated like one broken in the middle.
        while (fv <= i && !FmlIsValid(x[fv]))
            ++fv;
        if (fv > i) {
            // Nothing in the window is valid: LLV hands through the raw value at the window's
            // start, and LLVBARS gives the distance to that start.
            y[i] = bBars ? static_cast<float>(i - s) : x[s];
            continue;
        }
        int64_t nFrom = fv;
        for (int64_t k = fv; k <= i; ++k) {
            // This is where the two forms part. A marker after the first valid value restarts LLV,
            // but stays in the window for LLVBARS, where it then wins as the lowest value.
            if (bBars ? IsNaN(x[k]) : !FmlIsValid(x[k])) nFrom = k + 1;
        }
        if (nFrom > i) {
            y[i] = bBars ? 0.0f : kInv;
            continue;
        }
        if (!bBars) {
            y[i] = *std::min_element(x.begin() + nFrom, x.begin() + i + 1);
            continue;
        }
        int64_t nMarker = -1;
        for (int64_t k = nFrom; k <= i && nMarker < 0; ++k) {
            if (!FmlIsValid(x[k])) nMarker = k;
        }
        float m = *std::min_element(x.begin() + nFrom, x.begin() + i + 1);
        y[i] = static_cast<float>(i - (nMarker >= 0 ? nMarker : TieBar(x, nFrom, i, m)));
    }
    return y;
}

std::vector<float> SumOracle(const std::vector<float>& x, float fN) {
    int64_t n = static_cast<int64_t>(x.size());
    std::vector<float> y = InvalidSeries(x.size());
    int64_t f = FirstValidBar(x);
    double fTotal = 0;
    int64_t w = static_cast<int64_t>(fN);
    for (int64_t i = f; i < n; ++i) {
        if (FmlIsValid(x[i])) fTotal += x[i];
        y[i] = static_cast<float>(fTotal);
        // Until the window starts behind the first valid bar, and behind bar 0, the running total
        // is the answer, as nothing has to be left out yet. Later windows are added up anew, so no
        // rounding is carried over from subtracting old values.
        if (w > 0 && i - w + 1 >= std::max<int64_t>(f, 1)) {
            double fSum = 0;
            for (int64_t k = i - w + 1; k <= i; ++k) {
                if (FmlIsValid(x[k])) fSum += x[k];
            }
            y[i] = static_cast<float>(fSum);
        }
    }
    return y;
}

// HOD (LOD): 1 + how many of the n - 1 values before lie above (below).
std::vector<float> RankOracle(const std::vector<float>& x, int64_t w, bool bHigh) {
    int64_t n = static_cast<int64_t>(x.size());
    // A width of 0, a negative one and one longer than the series all mean the whole history.
    if (w <= 0 || w >= n) w = n;
    std::vector<float> y(x.size());
    for (int64_t i = 0; i < n; ++i) {
        int64_t nRank = 1;
        // The values a new one does not rank ahead of (in single precision:
        // above magnitude 256 adding the tolerance changes nothing).
        for (int64_t k = std::max<int64_t>(0, i - w + 1); k < i; ++k)
            nRank += bHigh ? !(x[i] + kEps > x[k]) : !(x[k] > x[i] - kEps);
        y[i] = static_cast<float>(nRank);
    }
    return y;
}

// FINDHIGH and FINDLOW by sorting each window (NaN never enters); the BARS
// forms are checked through the value at the bar they name.
void ExpectFind(const std::vector<float>& x, int64_t nAgo, int64_t m, int64_t t, bool bHigh,
                const std::vector<float>& values, const std::vector<float>& bars) {
    int64_t n = static_cast<int64_t>(x.size());
    for (int64_t j = 0; j < n; ++j) {
        // The window is the m bars that end nAgo bars back, cut at bar 0. For j = 10, nAgo = 3 and
        // m = 5 it runs from bar 3 to bar 7.
        int64_t s = std::max<int64_t>(0, j + 1 - m - nAgo);
        std::vector<float> window;
        for (int64_t k = s; k <= j - nAgo; ++k) {
            if (!IsNaN(x[k])) window.push_back(x[k]);
        }
        int64_t c = j + 1 - nAgo - s;
        // T is lowered to the number of bars in the window with NaN bars counted, not to the
        // number of usable values. A large T over a window with a NaN thus asks for more values
        // than there are, and the result must be invalid.
        int64_t k = std::min(t, c);
        if (nAgo >= j + 1 || static_cast<int64_t>(window.size()) < k) {
            ASSERT_FALSE(FmlIsValid(values[j])) << "bar " << j;
            ASSERT_FALSE(FmlIsValid(bars[j])) << "bar " << j;
            continue;
        }
        std::sort(window.begin(), window.end());
        if (bHigh) std::reverse(window.begin(), window.end());
        float fWant = window[k - 1];  // the marker is a value here
        ASSERT_TRUE(SameBits(values[j], fWant)) << "bar " << j;
        // Equal values leave open which bar is named, so the test only asks that it lies in the
        // window and holds the wanted value bit for bit.
        int64_t nBar = j - static_cast<int64_t>(bars[j]);
        ASSERT_TRUE(nBar >= s && nBar <= j - nAgo) << "bar " << j;
        ASSERT_TRUE(SameBits(x[nBar], fWant)) << "bar " << j;
    }
}

std::vector<float> RangeOracle(const std::vector<float>& x, bool bTop) {
    int64_t n = static_cast<int64_t>(x.size());
    std::vector<float> y = InvalidSeries(x.size());
    int64_t f = FirstValidBar(x);
    for (int64_t i = f; i < n; ++i) {
        int64_t k = i - 1;
        // Counts the bars directly before i that lie below it (above it for LOWRANGE) by more than
        // the tolerance. In 3, 5, 4, 5 the last bar passes the 4 and stops at the equal 5, which
        // gives 1. A NaN fails the comparison and ends the walk, and a walk past bar 0 gives i.
        while (k >= 0 && (bTop ? x[i] - x[k] > kEps : x[i] - x[k] < -kEps))
            --k;
        y[i] = static_cast<float>(i - 1 - k);
    }
    return y;
}

TEST_F(WindowsTest, ExtremesAgreeWithTheStandardAlgorithmsOverRandomWalks) {
    for (WalkCase& walk : Walks(2000)) {
        SCOPED_TRACE(walk.pszName);
        // The opens run from -3 to 36 and serve as window lengths when N is O. Highs and lows, the
        // data under test, are left alone.
        for (size_t i = 0; i < walk.bars.size(); ++i)  // windows per bar, some 0 or negative
            walk.bars[i].fOpen = static_cast<float>(static_cast<int>(i * 11 % 40) - 3);
        std::vector<float> h = Highs(walk.bars);
        std::vector<float> l = Lows(walk.bars);
        std::vector<float> o = Opens(walk.bars);
        for (const char* pszN : {"0", "1", "9", "30", "250", "O"}) {
            SCOPED_TRACE(pszN);
            std::string strN = pszN;
            // A constant N is spread over the bars, so the references need just one form with a
            // length per bar.
            std::vector<float> pfN =
                strN == "O" ? o : std::vector<float>(h.size(), std::stof(strN));
            EXPECT_TRUE(
                SameSeries(Line("X:HHV(H," + strN + ");", walk.bars), HhvOracle(h, pfN, false)));
            EXPECT_TRUE(
                SameSeries(Line("X:HHVBARS(H," + strN + ");", walk.bars), HhvOracle(h, pfN, true)));
            EXPECT_TRUE(
                SameSeries(Line("X:LLV(L," + strN + ");", walk.bars), LlvOracle(l, pfN, false)));
            EXPECT_TRUE(
                SameSeries(Line("X:LLVBARS(L," + strN + ");", walk.bars), LlvOracle(l, pfN, true)));
        }
    }
}

TEST_F(WindowsTest, SumsRanksAndRangesAgreeWithReferencesOverRandomWalks) {
    for (WalkCase& walk : Walks(2000)) {
        SCOPED_TRACE(walk.pszName);
        std::vector<float> c = Closes(walk.bars);
        std::vector<float> h = Highs(walk.bars);
        for (int w : {0, 3, 20, 250}) {
            SCOPED_TRACE(w);
            std::string strW = std::to_string(w);
            EXPECT_TRUE(SameSeries(Line("X:SUM(C," + strW + ");", walk.bars),
                                   SumOracle(c, static_cast<float>(w)), 1e-5));
            if (walk.pszName != std::string("markers and NaN")) {
                // A NaN neither leaves the sorted array nor finds its place.
                EXPECT_TRUE(
                    SameSeries(Line("X:HOD(H," + strW + ");", walk.bars), RankOracle(h, w, true)));
                EXPECT_TRUE(
                    SameSeries(Line("X:LOD(H," + strW + ");", walk.bars), RankOracle(h, w, false)));
            }
        }
        EXPECT_TRUE(SameSeries(Line("X:TOPRANGE(H);", walk.bars), RangeOracle(h, true)));
        EXPECT_TRUE(SameSeries(Line("X:LOWRANGE(H);", walk.bars), RangeOracle(h, false)));
        struct Find {
            int nAgo, m, t;
        };
        // The last set asks for the 25th value of 20 bars, so T is always cut to the window there.
        for (Find find : {Find{0, 5, 1}, Find{0, 5, 2}, Find{3, 10, 4}, Find{0, 20, 25}}) {
            std::string strArgs = "(H," + std::to_string(find.nAgo) + "," + std::to_string(find.m) +
                                  "," + std::to_string(find.t) + ");";
            SCOPED_TRACE(strArgs);
            ExpectFind(h, find.nAgo, find.m, find.t, true, Line("X:FINDHIGH" + strArgs, walk.bars),
                       Line("X:FINDHIGHBARS" + strArgs, walk.bars));
            ExpectFind(h, find.nAgo, find.m, find.t, false, Line("X:FINDLOW" + strArgs, walk.bars),
                       Line("X:FINDLOWBARS" + strArgs, walk.bars));
        }
    }
}

TEST_F(WindowsTest, ProductsAndSumBarsAgreeWithReferences) {
    std::vector<tag_BarRecord> bars = RandomWalk(600, 7, Gaps::kInside);
    std::vector<float> x;
    for (float c : Closes(bars))
        x.push_back(FmlIsValid(c) ? c / 20.0f : c);
    for (int w : {0, 4, 10}) {
        SCOPED_TRACE(w);
        std::vector<float> y = Line("X:MULAR(C/20," + std::to_string(w) + ");", bars);
        int f = FirstValidBar(x);
        double fRunning = 1;
        for (int j = 0; j < static_cast<int>(x.size()); ++j) {
            double fWant = 1;
            if (w == 0) {
                // Without a length the product runs on from the first valid bar, and invalid
                // values leave it unchanged. Bars before that one are expected to be 1.
                if (j >= f && FmlIsValid(x[j])) fRunning *= x[j];
                fWant = j >= f ? fRunning : 1;
            } else if (j >= w - 1) {
                for (int k = j - w + 1; k <= j; ++k)
                    fWant *= FmlIsValid(x[k]) ? x[k] : 1.0f;
            } else {
                // Before the window is full the function gives a value only ahead of the first
                // valid bar. Just whether there is a value is checked here.
                ASSERT_EQ(FmlIsValid(y[j]), j < f) << j;
                continue;
            }
            ASSERT_NEAR(y[j], fWant, 1e-6 * std::fabs(fWant)) << j;
        }
    }
    // SUMBARS by walking back in single precision, as the values stand.
    std::vector<float> c = Closes(bars);
    std::vector<float> y = Line("X:SUMBARS(C,100);", bars);
    int f = FirstValidBar(c);
    for (int i = f; i < static_cast<int>(c.size()); ++i) {
        int nWant = 0;
        // A bar that reaches the amount on its own gives 0, not 1. The others start from i - f,
        // which stands if the walk back finds no point where the sum is reached.
        if (!(100.0f < c[i] + kEps)) {
            float fSum = c[i];
            nWant = i - f;
            // The walk stops short of bar f, so a sum that would need that bar also gives i - f.
            // Markers are added like other values, and being so low they keep the sum from
            // reaching the amount.
            for (int k = i - 1; k > f; --k) {
                fSum += c[k];
                if (fSum + kEps > 100.0f) {
                    nWant = i - k + 1;
                    break;
                }
            }
        }
        ASSERT_EQ(y[i], static_cast<float>(nWant)) << i;
    }
}

// ---- The queue against the literal window scan ------------------------------

// The window scan as written: the best bar is replaced by each later bar
// that the rule lets in.
std::vector<float> LiteralScan(const std::vector<float>& x, const std::vector<float>& pfN,
                               int nKind) {
    // A later value replaces the best one unless the best is higher by at least the tolerance, so
    // a slightly lower value gets in too: after 10, a 9.999996 becomes the new high. The result
    // can thus sink below the true maximum in small steps. NaN fails every comparison, so it is
    // let in and then replaced by the next value, which is the restart.
    auto high = [](float b, float k) { return !(b >= k + kEps); };
    // An invalid best value gives way to whatever follows, which restarts LLV. The form for
    // LLVBARS lacks that part, so a marker once taken is kept against later numbers.
    auto low = [](float b, float k) { return !FmlIsValid(b) || !(k - kEps >= b); };
    auto lowBars = [](float b, float k) { return !(k - kEps >= b); };
    // The kinds follow the order of the name table in the test that calls this: HHV, HHVBARS, LLV,
    // LLVBARS. Both high forms share a rule, and the low forms do not.
    std::function<bool(float, float)> replace = nKind < 2 ? high : nKind == 2 ? low : lowBars;
    int64_t n = static_cast<int64_t>(x.size());
    std::vector<float> y = InvalidSeries(x.size());
    int64_t f = FirstValidBar(x);
    for (int64_t i = f; i < n; ++i) {
        int64_t s = WindowFirst(pfN[i], i);
        int64_t b = s;
        // Only the low forms skip leading invalid values. The high forms need no such step,
        // because a marker loses to later ordinary values by itself.
        if (nKind >= 2) {
            while (b <= i && !FmlIsValid(x[b]))
                ++b;
            if (b > i) {
                y[i] = nKind == 2 ? x[s] : static_cast<float>(i - s);
                continue;
            }
        }
        for (int64_t k = b + 1; k <= i; ++k) {
            if (replace(x[b], x[k])) b = k;
        }
        if (nKind == 0) {
            y[i] = FmlIsValid(x[b]) ? x[b] : kInv;
        } else if (nKind == 2) {
            y[i] = x[b];
        } else {
            y[i] = static_cast<float>(i - b);
        }
    }
    return y;
}

const float kInfinity = std::numeric_limits<float>::infinity();

enum class Spacing {
    kCents,     // on the cent grid, few distinct values: many ties
    kNearTies,  // and values within and just beyond the tolerance of others
    kOffGrid,   // anywhere, as adjusted prices and computed series are
    kDrift,     // runs of steps below the tolerance, up and down
};

// Series with repeats, values above 256, markers, NaN and infinities, at
// the spacing asked for.
std::vector<float> TrickySeries(int n, uint32_t nSeed, Spacing eSpacing) {
    std::mt19937 rng(nSeed);
    // Both ends are included. The standard does not fix which numbers a distribution draws, so the
    // series may differ between libraries. The tests compute what they expect from the series and
    // hold no constants for it.
    auto uniform = [&rng](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    std::vector<float> x;
    float fDrift = 10.0f;
    for (int i = 0; i < n; ++i) {
        // One draw decides what is special about a bar: 0 to 3 is a marker, 4 and 5 a NaN, 6 an
        // infinity off the grid, and the next ranges are values from 256 up or nudges. The ranges
        // do not overlap, so a nudge is not added to a marker or NaN.
        int nDraw = uniform(0, 99);
        float v = Cents(uniform(0, 20) * 5);
        if (eSpacing == Spacing::kOffGrid) {
            v = std::uniform_real_distribution<float>(-5.0f, 300.0f)(rng);
        } else if (eSpacing == Spacing::kDrift) {
            static const float kSteps[] = {0.000004f, -0.000004f, 0.000008f, -0.000009f,
                                           0.000011f, -0.000012f, 0.0f,      0.5f};
            fDrift += kSteps[uniform(0, 7)];
            // The drift jumps to 256 and above, then walks on from there until a low draw takes it
            // back to 10. That low draw also turns its own bar into a marker, so the return shows
            // from the next ordinary bar on.
            if (nDraw >= 95) fDrift = 256.0f + Cents(uniform(0, 3));  // spacing above eps
            if (nDraw < 3) fDrift = 10.0f;
            v = fDrift;
        }
        if (nDraw < 4) v = kInv;
        if (nDraw >= 4 && nDraw < 6) v = kNaN;
        if (nDraw == 6 && eSpacing == Spacing::kOffGrid) v = uniform(0, 1) ? kInfinity : -kInfinity;
        if (nDraw >= 7 && nDraw < 10 && eSpacing == Spacing::kCents)
            v = 256.0f + Cents(uniform(0, 3));
        if (eSpacing == Spacing::kNearTies && nDraw >= 10 && nDraw < 40) {
            static const float kNudges[] = {0.000004f, -0.000007f, 0.0000099f, 0.000011f,
                                            -0.00002f};
            v += kNudges[uniform(0, 4)];
        }
        x.push_back(v);
    }
    return x;
}

TEST_F(WindowsTest, ExtremesEqualADirectRescanAtAnySpacing) {
    // Windows as constants (0, 1, 250 and longer than the data among them)
    // and per bar: O moves back and forth a little, L too but wider now and
    // then, H mostly 250 and now and then the whole history, so that windows
    // jump back. Narrow windows are scanned, wider ones kept as candidates.
    const char* const apszKinds[] = {"HHV", "HHVBARS", "LLV", "LLVBARS"};
    const int kBars = 600;
    for (Spacing eSpacing :
         {Spacing::kCents, Spacing::kNearTies, Spacing::kOffGrid, Spacing::kDrift}) {
        for (uint32_t nSeed : {1u, 2u}) {
            std::vector<float> x = TrickySeries(kBars, nSeed, eSpacing);
            std::vector<tag_BarRecord> bars = DayBars(x);
            for (size_t i = 0; i < bars.size(); ++i) {
                // O runs from -2 to 20, so some windows are the whole history. H falls from 250 to
                // 3.5, which is cut to 3, and back to the whole history at each 97th bar. A window
                // start that moves backwards needs bars that had already been left behind.
                bars[i].fOpen = static_cast<float>(static_cast<int>(i * 5 % 23) - 2);
                bars[i].fHigh = i % 97 == 0 ? 0.0f : i % 13 == 0 ? 3.5f : 250.0f;
                bars[i].fLow = i % 31 == 0 ? 60.0f : bars[i].fOpen;
            }
            for (const char* pszN : {"0", "1", "2", "7", "40", "250", "1000", "O", "L", "H"}) {
                std::string strN = pszN;
                std::vector<float> pfN = strN == "O"   ? Opens(bars)
                                         : strN == "L" ? Lows(bars)
                                         : strN == "H"
                                             ? Highs(bars)
                                             : std::vector<float>(x.size(), std::stof(strN));
                for (int nKind = 0; nKind < 4; ++nKind) {
                    SCOPED_TRACE(std::string(apszKinds[nKind]) + "(C," + strN + ") seed " +
                                 std::to_string(nSeed) + " spacing " +
                                 std::to_string(static_cast<int>(eSpacing)));
                    std::vector<float> y =
                        Line("X:" + std::string(apszKinds[nKind]) + "(C," + strN + ");", bars);
                    std::vector<float> want = LiteralScan(x, pfN, nKind);
                    ASSERT_EQ(y.size(), want.size());
                    // Compared bit for bit and not within a tolerance: values that differ by less
                    // than the tolerance are the very cases in which a wrong candidate would
                    // otherwise go unnoticed.
                    for (size_t i = 0; i < y.size(); ++i)
                        ASSERT_TRUE(SameBits(y[i], want[i]))
                            << "bar " << i << ": " << y[i] << " vs " << want[i];
                }
            }
        }
    }
}

}  // namespace
