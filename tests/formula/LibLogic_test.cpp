/*
 * Checks the logic functions of the formula language by three routes. Hand-worked series go in as
 * formula text, the first input stored in the closes and the second in the opens, so that an
 * expression reads them as C and O. Loops that restate CROSS, FILTER and BACKSET serve as
 * references over random walks. Some routines are also called directly on float arrays, which
 * shows what they write into their own arguments. Expected series hold kInv where there is no
 * result, as distinct from 0 for a condition that is not met.
 */
#include "formula/LibLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LibFixture.h"
#include "formula/FuncTable.h"

namespace {

class LogicTest : public LibFixture {
protected:
    // Day bars whose closes are A and opens B.
    static std::vector<tag_BarRecord> TwoSeries(const std::vector<float>& a,
                                                const std::vector<float>& b) {
        std::vector<tag_BarRecord> bars = DayBars(a);
        // b is read once for every bar, so it must be at least as long as a; values beyond that
        // are ignored, which lets a ten-element filler go with a shorter a.
        for (size_t i = 0; i < bars.size(); ++i)
            bars[i].fOpen = b[i];
        return bars;
    }
    std::vector<float> Eval2(const std::string& strExpression, const std::vector<float>& a,
                             const std::vector<float>& b) {
        return Line("X:" + strExpression + ";", TwoSeries(a, b));
    }
};

struct LogicCase {
    const char* pszExpression;
    std::vector<float> a;  // closes
    std::vector<float> b;  // opens
    std::vector<float> expected;
};

TEST_F(LogicTest, HandSeries) {
    // Signals stand on bars 1, 3 and 7. With a quiet span of 5, bar 1 silences bars 2 to 6, so bar
    // 3 is dropped and bar 7 passes.
    const std::vector<float> kSignals = {0, 1, 0, 1, 0, 0, 0, 1, 0, 0};
    // Filler for expressions that do not read O.
    const std::vector<float> kNone(10, 0);
    // Rows with less obvious results: MAX stays invalid until bar 5, the first with both inputs
    // valid, and afterwards takes whichever one is valid, 2 and then 9. LONGCROSS with 3 accepts
    // bar 3 after three bars below, but not bar 5 after a single one. BACKSET with a width of 0
    // still marks the signal bar itself.
    const LogicCase cases[] = {
        {"IF(C>O,C,DRAWNULL)", {5, 6, 7}, {6, 5, 7}, {kInv, 6, kInv}},
        {"IF(C,O,7)", {kInv, kNaN, 0, 2}, {1, 1, 1, 1}, {kInv, kInv, 7, 1}},
        {"IFF(C,O,7)", {0, kInv, 2}, {1, 1, 1}, {7, 1, 1}},  // exact-true: the marker too
        {"IFN(C,O,7)", {0, 3, 2}, {1, 1, 1}, {1, 7, 7}},
        {"NOT(C)", {kInv, 0, 2, kInv, 0.000001f}, {0, 0, 0, 0, 0}, {kInv, 1, 0, 0, 0}},
        {"VALUEWHEN(1,C)", {4, 5, 6}, {0, 0, 0}, {kInv, 5, 6}},
        {"VALUEWHEN(O,C)", {4, 5, 6, 7}, {kInv, 0, 1, 0}, {kInv, kInv, 6, 6}},
        {"MAX(C,DRAWNULL)", {4, 5, 6}, {0, 0, 0}, {kInv, kInv, kInv}},
        {"MAX(C,O)",
         {kInv, kInv, kInv, 3, 4, 5, kInv, 9},
         {kInv, kInv, kInv, kInv, kInv, 6, 2, kInv},
         {kInv, kInv, kInv, kInv, kInv, 6, 2, 9}},
        {"MIN(C,O)", {1, 5, kInv}, {2, 3, 4}, {1, 3, 4}},
        {"CROSS(C,O)", {1, 2, 2, 3}, {2, 2, 2, 2}, {0, 0, 0, 1}},
        {"CROSS(C,O)", {3, 1, 3, 1, 3}, {2, 2, 2, 2, 2}, {0, 0, 1, 0, 1}},
        {"CROSS(C,O)", {1, 2.000001f, 3}, {2, 2, 2}, {0, 0, 1}},  // near-equality waits
        {"LONGCROSS(C,O,3)",
         {1, 1, 1, 3, 1, 3, 1, 1, 1, 3},
         {2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
         {kInv, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"LONGCROSS(C,O,0)", {1, 3, 1, 3}, {2, 2, 2, 2}, {kInv, 1, 0, 1}},
        {"FILTER(C,5)", kSignals, kNone, {0, 1, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"FILTERX(C,5)", kSignals, kNone, {0, 1, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"FILTER(C,0)", kSignals, kNone, kSignals},
        {"FILTER(C,O)", {1, 1, 1, 1}, {1, 0, 5, 0}, {1, 0, 1, 0}},  // N read at each signal
        {"BACKSET(C,2)", {kInv, 0, 0, 0, 0, 1, 0}, kNone, {kInv, 0, 0, 0, 1, 1, 0}},
        {"BACKSET(C,9)", {kInv, kInv, 0, 0, 1}, kNone, {kInv, kInv, 1, 1, 1}},
        {"BACKSET(C,O)", {0, 1, 0, 0, 1}, {0, 0, 0, 0, 2}, {0, 1, 0, 1, 1}},
        {"TFILTER(C,O,0)", {0, 1, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 2, 0}},
        {"TFILTER(C,O,1)", {0, 1, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 0, 0}},
        {"TFILTER(C,O,2)", {0, 1, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 0}},
    };
    for (const LogicCase& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        EXPECT_TRUE(SameSeries(Eval2(c.pszExpression, c.a, c.b), c.expected));
    }
    EXPECT_TRUE(SameSeries(Eval("DRAWNULL", {1, 2}), InvalidSeries(2)));
}

// Both filters write the surviving signals back into the caller's arrays, so the inputs are
// compared after each call. Here the sell on bar 0 goes because nothing has been bought, the buy
// on bar 2 because one is already open, and the sell on bar 5 because bar 4 has closed it.
TEST_F(LogicTest, TradingFiltersClearTheSignalsTheyDrop) {
    CCalcContext context;
    context.Reset("600000", 1, 4, nullptr, 6, 0);
    std::vector<float> buy = {0, 1, 1, 0, 0, 0};
    std::vector<float> sell = {1, 0, 0, 0, 1, 1};
    std::vector<float> n(6, 0.0f);
    std::vector<float> y(6);
    float* apArgs[3] = {buy.data(), sell.data(), n.data()};
    FmlFindFunctionById(1086)->pfnImpl(&context, y.data(), apArgs);
    EXPECT_EQ(buy, (std::vector<float>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(sell, (std::vector<float>{0, 0, 0, 0, 1, 0}));

    // TTFILTER: a repeated long opening and a short closing while flat go.
    std::vector<float> openLong = {1, 1, 0, 0, 0};
    std::vector<float> closeLong = {0, 0, 1, 1, 0};
    std::vector<float> openShort = {0, 0, 0, 1, 0};
    std::vector<float> closeShort = {1, 0, 0, 0, 1};
    std::vector<float> y5(5);
    std::vector<float> n5(5, 0.0f);
    // The bar count must follow the arrays, which now hold five values instead of six.
    context.Reset("600000", 1, 4, nullptr, 5, 0);
    float* apFour[5] = {openLong.data(), closeLong.data(), openShort.data(), closeShort.data(),
                        n5.data()};
    FmlFindFunctionById(1087)->pfnImpl(&context, y5.data(), apFour);
    EXPECT_EQ(openLong, (std::vector<float>{1, 0, 0, 0, 0}));
    EXPECT_EQ(closeLong, (std::vector<float>{0, 0, 1, 0, 0}));
    EXPECT_EQ(openShort, (std::vector<float>{0, 0, 0, 1, 0}));
    EXPECT_EQ(closeShort, (std::vector<float>{0, 0, 0, 0, 1}));
    // With N at 0 the output numbers the surviving signals by argument: 1 and 2 for opening and
    // closing a long, 3 and 4 for a short.
    EXPECT_EQ(y5, (std::vector<float>{1, 0, 2, 3, 4}));
    // N from 1 to 4 shows that filtered series.
    n5.assign(5, 3.0f);
    // The call above rewrote these arrays, so the short side is set anew. No closing follows, so
    // the openings on bars 1 and 3 are repeats and only bar 0 remains.
    openShort = {1, 1, 0, 1, 0};
    closeShort = {0, 0, 0, 0, 0};
    FmlFindFunctionById(1087)->pfnImpl(&context, y5.data(), apFour);
    EXPECT_EQ(y5, (std::vector<float>{1, 0, 0, 0, 0}));
}

// State machines and loops over the definitions.
std::vector<float> CrossLoop(const std::vector<float>& a, const std::vector<float>& b) {
    // Bars before the first one where both series are valid keep the marker.
    std::vector<float> y = InvalidSeries(a.size());
    size_t s = 0;
    while (s < a.size() && !(FmlIsValid(a[s]) && FmlIsValid(b[s])))
        ++s;
    // Starting from an unknown side keeps the first bar from counting as a cross, even when a is
    // already above b.
    enum { kUnknown, kBelow, kAbove } eState = kUnknown;
    for (size_t i = s; i < a.size(); ++i) {
        bool bAbove = a[i] - kEps >= b[i];
        // The result is taken before the state moves on, since it needs the side held before this
        // bar. A bar within kEps changes no state: closes 1, 2, 2, 3 against 2 stay below through
        // the equal bars and cross on bar 3.
        y[i] = eState == kBelow && bAbove ? 1.0f : 0.0f;
        if (b[i] >= a[i] + kEps) eState = kBelow;
        if (bAbove) eState = kAbove;
    }
    return y;
}

std::vector<float> FilterLoop(const std::vector<float>& x, int nSkip) {
    std::vector<float> y(x.size(), 0.0f);
    // Lies before bar 0, so a signal there can pass. A skip of 0 silences only the signal's own
    // bar, and every signal then goes through.
    int nQuietUntil = -1;
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        if (i <= nQuietUntil || !FmlIsValid(x[i]) || std::fabs(x[i]) < kEps) continue;
        y[i] = 1;
        nQuietUntil = i + nSkip;
    }
    return y;
}

std::vector<float> BackSetLoop(const std::vector<float>& x, int w) {
    int n = static_cast<int>(x.size());
    std::vector<float> y = InvalidSeries(x.size());
    int f = FirstValidBar(x);
    for (int i = f; i < n; ++i)
        y[i] = 0;
    for (int i = f; i < n; ++i) {
        if (!(std::fabs(x[i]) > kEps)) continue;
        // The window of w bars ends on the signal and is cut at the first valid bar. A signal on
        // bar 5 with w = 2 sets bars 4 and 5; one on bar 4 with w = 9 and f = 2 sets bars 2 to 4.
        for (int k = std::max(f, i - w + 1); k <= i; ++k)
            y[k] = 1;
    }
    return y;
}

TEST_F(LogicTest, AgreeWithStateMachinesOverRandomWalks) {
    for (const WalkCase& walk : Walks()) {
        SCOPED_TRACE(walk.pszName);
        std::vector<float> c = Closes(walk.bars);
        std::vector<float> o = Opens(walk.bars);
        // The average and the condition come from the formula engine and feed the loops too, so a
        // mismatch points to the function under test rather than to its input.
        std::vector<float> ma = Line("X:MA(C,5);", walk.bars);
        std::vector<float> up = Line("X:C>O;", walk.bars);
        EXPECT_TRUE(SameSeries(Line("X:CROSS(C,MA(C,5));", walk.bars), CrossLoop(c, ma)));
        EXPECT_TRUE(SameSeries(Line("X:CROSS(MA(C,5),C);", walk.bars), CrossLoop(ma, c)));
        for (int w : {1, 4, 30}) {
            EXPECT_TRUE(SameSeries(Line("X:FILTER(C>O," + std::to_string(w) + ");", walk.bars),
                                   FilterLoop(up, w)));
            EXPECT_TRUE(SameSeries(Line("X:BACKSET(C>O," + std::to_string(w) + ");", walk.bars),
                                   BackSetLoop(up, w)));
        }
        std::vector<float> y = Line("X:IF(C>O,C,O);", walk.bars);
        std::vector<float> hi = Line("X:MAX(C,O);", walk.bars);
        std::vector<float> lo = Line("X:MIN(C,O);", walk.bars);
        std::vector<float> no = Line("X:NOT(C>O);", walk.bars);
        std::vector<float> when = Line("X:VALUEWHEN(C>O,C);", walk.bars);
        size_t f = FirstValidBar(up);
        float fLast = kInv;
        for (size_t i = 0; i < c.size(); ++i) {
            SCOPED_TRACE(i);
            bool bBoth = FmlIsValid(c[i]) && FmlIsValid(o[i]);
            if (i < f) {
                ASSERT_FALSE(FmlIsValid(y[i]));
                ASSERT_FALSE(FmlIsValid(no[i]));
            } else {
                ASSERT_TRUE(SameBits(y[i], up[i] != 0 ? c[i] : o[i]));
                ASSERT_EQ(no[i], up[i] == 0 ? 1.0f : 0.0f);
            }
            // Bars with only one valid input are left to the hand series.
            if (bBoth) {
                ASSERT_EQ(hi[i], std::max(c[i], o[i]));
                ASSERT_EQ(lo[i], std::min(c[i], o[i]));
            }
            // VALUEWHEN gives no value on bar 0 even when its condition holds there, so the
            // tracked close is picked up from bar 1 on and stays kInv until the first hit.
            if (i >= 1 && i >= f) {
                if (up[i] != 0) fLast = c[i];
                ASSERT_TRUE(SameSeries({when[i]}, {fLast}));
            }
        }
    }
}

TEST_F(LogicTest, RoutinesForTheNativesTakePlainSeries) {
    CCalcContext context;
    context.Reset("600000", 1, 4, nullptr, 4, 0);
    std::vector<float> a = {1, 3, 1, 3};
    std::vector<float> b = {2, 2, 2, 2};
    std::vector<float> y(4);
    // The third entry is the else branch of FmlIf. As a is nonzero on every bar, FmlIf returns b
    // throughout, FmlNot gives 0, and FmlBackSet, reading b as its width, marks every bar.
    float* apArgs[3] = {a.data(), b.data(), a.data()};
    FmlCross(&context, y.data(), apArgs);
    EXPECT_EQ(y, (std::vector<float>{0, 1, 0, 1}));
    FmlIf(&context, y.data(), apArgs);
    EXPECT_EQ(y, (std::vector<float>{2, 2, 2, 2}));
    FmlNot(&context, y.data(), apArgs);
    EXPECT_EQ(y, (std::vector<float>{0, 0, 0, 0}));
    FmlBackSet(&context, y.data(), apArgs);
    EXPECT_EQ(y, (std::vector<float>{1, 1, 1, 1}));
}

}  // namespace
