/*
 * Tests the functions that look back, look ahead or count along a series, first on short series
 * worked out by hand and then against plain loops on random walks. The loops take the same input
 * vectors as the formulas, and conditions such as C>REF(C,1) are computed once by the calculator
 * and passed to them, so a mismatch concerns the outer function. Dates and true range need more
 * than closes and use bar records built for them. The last test calls REF without a formula, on
 * bare buffers.
 */
#include "formula/LibReferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LibFixture.h"

namespace {

class ReferencesTest : public LibFixture {};

struct TextCase {
    const char* pszExpression;
    std::vector<float> closes;
    std::vector<float> expected;
};

// The four reference functions differ in what a bar gets when its target lies outside the series.
// REF and REFXV repeat the previous result, REFV and REFX leave the bar invalid; the V therefore
// means opposite things looking back and looking ahead.
TEST_F(ReferencesTest, HandSeries) {
    const std::vector<float> kTrueAt3And7 = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
    // Each value equals its bar index, so a result directly names the bar it was taken from.
    const std::vector<float> kRamp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // BARSSINCEN(C,5) gives the distance to the oldest true bar among the last five. With true
    // bars 2 and 4, bar 6 still sees bar 2 and gives 4, bar 7 sees only bar 4 and gives 3, and bar
    // 9 sees none and is invalid. In BARSLASTCOUNT only a 1 counts and only a 0 resets, so the 2
    // and the gap leave the count as it was. A constant N of 0 makes COUNT take the whole history,
    // while a 0 in a per-bar N counts nothing.
    const TextCase cases[] = {
        {"REF(C,1)", {5, 6, 7}, {5, 5, 6}},
        {"REFV(C,1)", {5, 6, 7}, {kInv, 5, 6}},
        {"REF(C,5)", kRamp, {0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {"REFV(C,5)", kRamp, {kInv, kInv, kInv, kInv, kInv, 0, 1, 2, 3, 4}},
        {"REF(C,0)", {5, 6, 7}, {5, 6, 7}},
        {"REF(C,-1)", {5, 6, 7}, {5, 5, 5}},        // never refers: repeats bar 0's X
        {"REF(C,0.999995)", {5, 6, 7}, {5, 6, 7}},  // refers, by trunc(A) = 0 bars
        {"REFX(C,1)", {5, 6, 7}, {6, 7, kInv}},
        {"REFXV(C,1)", {5, 6, 7}, {6, 7, 7}},
        {"REFX(C,2)", {5, 6, 7}, {7, kInv, kInv}},
        {"REF(C,1)", {kInv, 6, 7, kInv, 9}, {kInv, kInv, 6, 7, kInv}},  // copied as it stands
        {"BARSLAST(C)", kTrueAt3And7, {kInv, kInv, kInv, 0, 1, 2, 3, 0, 1, 2}},
        {"BARSNEXT(C)", kTrueAt3And7, {3, 2, 1, 0, 3, 2, 1, 0, kInv, kInv}},
        {"BARSSINCE(C)", kTrueAt3And7, {kInv, kInv, kInv, 0, 1, 2, 3, 4, 5, 6}},
        {"BARSSINCEN(C,5)",
         {0, 0, 1, 0, 1, 0, 0, 0, 0, 0},
         {kInv, kInv, 0, 1, 2, 3, 4, 3, 4, kInv}},
        {"BARSSINCEN(C,0)", {1, 1}, {kInv, kInv}},
        {"BARSLASTCOUNT(C)", {1, 1, 0, 1, 2, 1, kInv, 1}, {1, 2, 0, 1, 1, 2, 2, 3}},
        {"COUNT(C,0)", {1, 0, 1, 1, 0}, {1, 1, 2, 3, 3}},
        {"COUNT(C,2)", {1, 0, 1, 1, 0}, {1, 1, 1, 2, 1}},
        {"COUNT(C,-1)", {1, 0, 1, 1, 0}, {1, 1, 2, 3, 3}},
        {"COUNT(C,2)", {kInv, 1, kInv, 1, 1}, {0, 1, 1, 1, 2}},  // counts before f too
        {"COUNT(C,C)", {1, 0, 1, 1, 0}, {1, 0, 1, 1, 0}},        // N per bar: 0 gives 0
        {"BARSCOUNT(C)", {kInv, kInv, 4, 5}, {kInv, kInv, 0, 1}},
        {"BARSTATUS", {5, 6}, {1, 2}},
        {"BARSTATUS", {5}, {1}},
        {"BARSTATUS", {5, 6, 7, 8}, {1, 0, 0, 2}},
        {"CURRBARSCOUNT", {5, 6, 7}, {3, 2, 1}},
        {"TOTALBARSCOUNT", {5, 6, 7}, {3, 3, 3}},
        {"ISLASTBAR", {5, 6, 7}, {0, 0, 1}},
        {"ALIGNRIGHT(C)", {1, kInv, 2, 3}, {kInv, 1, 2, 3}},
        {"ALIGNRIGHT(C)", {1, kNaN, 2, kInv}, {kInv, kInv, 1, 2}},
        {"CONST(C)", {1, 2, 3}, {3, 3, 3}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        EXPECT_TRUE(SameSeries(Eval(c.pszExpression, c.closes), c.expected));
    }
}

TEST_F(ReferencesTest, RefDateFindsTheLastBarOnOrBeforeTheDate) {
    // Bars on 2001-12-05, 12-07, 12-10 and 12-11.
    std::vector<tag_BarRecord> bars = {MakeBar(20011205, 0, 1), MakeBar(20011207, 0, 2),
                                       MakeBar(20011210, 0, 3), MakeBar(20011211, 0, 4)};
    // Dates are written as year minus 1900, month and day, so 1011208 is 2001-12-08. No bar falls
    // on that day, so the bar of 12-07 supplies 2 to all bars. A date before the first bar, as in
    // the third check, gives invalid bars.
    EXPECT_TRUE(SameSeries(Line("X:REFDATE(C,1011208);", bars), {2, 2, 2, 2}));
    EXPECT_TRUE(SameSeries(Line("X:REFDATE(C,1011210);", bars), {3, 3, 3, 3}));
    EXPECT_TRUE(SameSeries(Line("X:REFDATE(C,1011201);", bars), InvalidSeries(4)));
    // A negative date, read unsigned, matches the newest bar.
    EXPECT_TRUE(SameSeries(Line("X:REFDATE(C,-5);", bars), {4, 4, 4, 4}));
}

TEST_F(ReferencesTest, TrueRangeFromTheBarRecords) {
    std::vector<tag_BarRecord> bars = DayBars({10, 12, 9});
    bars[0].fHigh = 11;
    bars[0].fLow = 9.5f;
    bars[1].fHigh = 12.5f;
    bars[1].fLow = 11.5f;  // gap up: the previous close counts
    bars[2].fHigh = 10;
    bars[2].fLow = 8;
    // Bar 0 has no previous close and uses high minus low, 11 - 9.5 = 1.5. Bar 1 measures from the
    // previous close, 12.5 - 10 = 2.5, and bar 2 from the close above it, 12 - 8 = 4.
    EXPECT_TRUE(SameSeries(Line("X:TR;", bars), {1.5f, 2.5f, 4}));
}

// Reference loops over the definitions.
std::vector<float> RefLoop(const std::vector<float>& x, const std::vector<float>& a, bool bForward,
                           bool bRepeat) {
    int n = static_cast<int>(x.size());
    std::vector<float> y = InvalidSeries(x.size());
    int s = 0;
    // Work starts at the first bar where value and offset are both valid; earlier bars stay
    // invalid even with bRepeat.
    while (s < n && !(FmlIsValid(x[s]) && FmlIsValid(a[s])))
        ++s;
    for (int i = s; i < n; ++i) {
        double d = a[i];
        // The full offset, not the truncated one, must fit into the series. With d = 2.5 looking
        // back, bar 2 fails although trunc(d) is 2, and bar 3 is the first to refer, to x[1].
        // Adding in double keeps the 1e-5 from vanishing beside a large bar index.
        bool bOk = bForward ? d > -1e-5 && n >= i + d + 1e-5 : d > -1e-5 && i > d - 1e-5;
        if (bOk) {
            y[i] = x[bForward ? i + static_cast<int>(d) : i - static_cast<int>(d)];
        } else if (bRepeat) {
            // Bar 0 has nothing to repeat and takes its own value. A failure at a later starting
            // bar copies the invalid value before it.
            y[i] = i == 0 ? x[0] : y[i - 1];
        }
    }
    return y;
}

std::vector<float> BarsLastLoop(const std::vector<float>& x) {
    std::vector<float> y = InvalidSeries(x.size());
    int nLast = -1;
    for (size_t i = 0; i < x.size(); ++i) {
        // Until the first true bar, gaps and zeros are skipped and leave the result invalid.
        // Afterwards the next line tests only for nonzero, so a gap also restarts the distance at
        // 0.
        if (nLast < 0 && !(FmlIsValid(x[i]) && x[i] != 0)) continue;
        if (x[i] != 0) nLast = static_cast<int>(i);
        y[i] = static_cast<float>(static_cast<int>(i) - nLast);
    }
    return y;
}

std::vector<float> BarsNextLoop(const std::vector<float>& x) {
    std::vector<float> y = InvalidSeries(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        // The scan begins at the bar itself, so a true bar gives 0. Bars after the last true one
        // find nothing and stay invalid.
        for (size_t k = i; k < x.size(); ++k) {
            if (FmlIsValid(x[k]) && std::fabs(x[k]) >= 1e-5f) {
                y[i] = static_cast<float>(k - i);
                break;
            }
        }
    }
    return y;
}

std::vector<float> CountLoop(const std::vector<float>& x, const std::vector<float>& pfN) {
    size_t n = x.size();
    std::vector<float> y(n);
    for (size_t i = 0; i < n; ++i) {
        // A negative N means all bars up to this one, i + 1 of them; otherwise N is truncated, and
        // 0 counts nothing. The whole-history meaning of a constant 0 is not modelled here, so the
        // comparison uses per-bar opens and a constant 12.
        long w = pfN[i] < -1e-5f ? static_cast<long>(i) + 1 : static_cast<long>(pfN[i]);
        // Without this cap i - k would run below bar 0.
        if (w > static_cast<long>(i) + 1) w = static_cast<long>(i) + 1;
        int nCount = 0;
        for (long k = 0; k < w; ++k)
            nCount += std::fabs(x[i - k] - 1) < 1e-5f ? 1 : 0;
        y[i] = static_cast<float>(nCount);
    }
    return y;
}

std::vector<float> BarsLastCountLoop(const std::vector<float>& x) {
    std::vector<float> y = InvalidSeries(x.size());
    int f = FirstValidBar(x);
    for (int i = f; i < static_cast<int>(x.size()); ++i) {
        int nCount = 0;
        // Walking back from the bar, ones are counted until a zero ends the run. Gaps and other
        // values are passed over without ending it.
        for (int k = i; k >= f; --k) {
            if (!FmlIsValid(x[k])) continue;
            if (std::fabs(x[k] - 1) < 1e-5f) ++nCount;
            if (std::fabs(x[k]) < 1e-5f) break;
        }
        y[i] = static_cast<float>(nCount);
    }
    return y;
}

// Counts per bar on the opens: 0 to 12, some negative.
void OpensAsCounts(std::vector<tag_BarRecord>* pBars) {
    // The values run from -2 to 12, and since 7 and 15 share no factor all of them occur within 15
    // bars. The conversion to int comes before the subtraction because an unsigned 0 - 2 would
    // wrap.
    for (size_t i = 0; i < pBars->size(); ++i)
        (*pBars)[i].fOpen = static_cast<float>(static_cast<int>(i * 7 % 15) - 2);
}

TEST_F(ReferencesTest, AgreeWithPlainLoopsOverRandomWalks) {
    for (WalkCase& walk : Walks()) {
        SCOPED_TRACE(walk.pszName);
        // The opens are replaced before anything is calculated, so O in the formulas and the
        // vector o handed to the loops hold the same counts. This is why walk is not const.
        OpensAsCounts(&walk.bars);
        std::vector<float> c = Closes(walk.bars);
        std::vector<float> o = Opens(walk.bars);
        std::vector<float> cond = Line("X:C>REF(C,1);", walk.bars);
        // Offset 0 refers to the bar itself, and 2.5 separates the range test, which uses the
        // fraction, from the truncated distance.
        for (float fN : {0.0f, 1.0f, 5.0f, 30.0f, 2.5f}) {
            std::vector<float> pfN(c.size(), fN);
            std::string strN = std::to_string(fN);
            EXPECT_TRUE(SameSeries(Line("X:REF(C," + strN + ");", walk.bars),
                                   RefLoop(c, pfN, false, true)));
            EXPECT_TRUE(SameSeries(Line("X:REFV(C," + strN + ");", walk.bars),
                                   RefLoop(c, pfN, false, false)));
            EXPECT_TRUE(SameSeries(Line("X:REFX(C," + strN + ");", walk.bars),
                                   RefLoop(c, pfN, true, false)));
            EXPECT_TRUE(SameSeries(Line("X:REFXV(C," + strN + ");", walk.bars),
                                   RefLoop(c, pfN, true, true)));
        }
        EXPECT_TRUE(SameSeries(Line("X:REF(C,O);", walk.bars), RefLoop(c, o, false, true)));
        EXPECT_TRUE(SameSeries(Line("X:REFXV(C,O);", walk.bars), RefLoop(c, o, true, true)));
        EXPECT_TRUE(SameSeries(Line("X:BARSLAST(C>REF(C,1));", walk.bars), BarsLastLoop(cond)));
        EXPECT_TRUE(SameSeries(Line("X:BARSNEXT(C>REF(C,1));", walk.bars), BarsNextLoop(cond)));
        EXPECT_TRUE(
            SameSeries(Line("X:BARSLASTCOUNT(C>REF(C,1));", walk.bars), BarsLastCountLoop(cond)));
        EXPECT_TRUE(SameSeries(Line("X:COUNT(C>REF(C,1),O);", walk.bars), CountLoop(cond, o)));
        EXPECT_TRUE(SameSeries(Line("X:COUNT(C>REF(C,1),12);", walk.bars),
                               CountLoop(cond, std::vector<float>(c.size(), 12))));
    }
}

TEST_F(ReferencesTest, RefIsCallableOnPlainSeries) {
    // The native indicators call REF directly on buffers of their own.
    CCalcContext context;
    context.Reset("600000", 1, 4, nullptr, 4, 0);
    std::vector<float> x = {1, 2, 3, 4};
    std::vector<float> n(4, 2.0f);
    // The fill of 99 would expose a bar that REF failed to write.
    std::vector<float> y(4, 99.0f);
    float* apArgs[2] = {x.data(), n.data()};
    FmlRef(&context, y.data(), apArgs);
    // With N = 2, bar 0 takes its own value 1 and bar 1 repeats it; bars 2 and 3 then refer to
    // bars 0 and 1.
    EXPECT_EQ(y, (std::vector<float>{1, 1, 1, 2}));
}

}  // namespace
