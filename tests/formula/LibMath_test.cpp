/*
 * Runs math formulas through the evaluator and compares the resulting series with hand-written
 * values or with the C math library. In the table tests a row gives an expression, the closes that
 * C stands for and the expected series, and one loop evaluates and compares the rows. The
 * recurring inputs kInv, the invalid marker, and kNaN probe what a bar yields when its argument is
 * a gap or lies outside the domain. The price test adds a stub host that supplies the number of
 * decimals. The last two tests start from bar records, one checking random walks against a
 * reference loop, the other following a drawing through a function.
 */
#include "formula/LibMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "LibFixture.h"

namespace {

class MathTest : public LibFixture {};

// The length of closes sets the number of bars, so expected needs the same length even where the
// expression ignores C: SQRT(-4) over three closes expects three invalid values.
struct MathCase {
    const char* pszExpression;
    std::vector<float> closes;
    std::vector<float> expected;
};

// A bar outside the domain repeats the result before it, and stays invalid while there is none.
// SQRT(C) over 4, 9, -1, kInv, 16 gives 2, 3, 3, 3, 4, while LN(C) over 0, 1, 0 starts invalid and
// then holds 0. The edge has a tolerance of 1e-5, so LOG of 0.000005 counts as outside and repeats
// 2. EXP differs on a gap: the marker lies inside its domain as a very negative number and gives
// 0.
TEST_F(MathTest, DomainsAndThePreviousResult) {
    const MathCase cases[] = {
        {"SQRT(-4)", {1, 2, 3}, {kInv, kInv, kInv}},
        {"SQRT(C)", {4, 9, -1, kInv, 16}, {2, 3, 3, 3, 4}},
        {"LN(C)", {0.5f, 1, 0, 1}, {std::log(0.5f), 0, 0, 0}},
        {"LN(C)", {0, 1, 0}, {kInv, 0, 0}},
        {"LN(C)", {kInv, 0, 1}, {kInv, kInv, 0}},
        {"LOG(C)", {100, 0.000005f, 1000}, {2, 2, 3}},
        {"EXP(100)", {1, 2}, {kInv, kInv}},
        {"EXP(C)", {0, 87.99998f, 89, kInv}, {1, std::exp(87.99998f), std::exp(87.99998f), 0}},
        {"ACOS(C)", {1, 0, 2, -1}, {0, std::acos(0.0f), std::acos(0.0f), std::acos(-1.0f)}},
        {"ASIN(C)", {3, 1}, {kInv, std::asin(1.0f)}},
        {"ACOS(1.5)", {1, 2}, {kInv, kInv}},
        {"POW(-8,1/3)", {1, 2}, {kInv, kInv}},
        {"POW(C,1/3)", {8, -8, 27}, {2, 2, 3}},
        {"POW(0,2)", {1, 2}, {0, 0}},
        {"POW(C,0)", {2, 0, 3}, {1, 1, 1}},            // 0 to the power 0 repeats
        {"POW(C,2)", {-3, 10, 1e20f}, {9, 100, 100}},  // beyond 1e38 repeats
        {"POW(C,-1)", {0, 2}, {kInv, 0.5f}},
        {"ATAN(C)", {1, kInv, 0}, {std::atan(1.0f), kInv, 0}},
        {"COS(C)", {0, kNaN}, {1, kInv}},
        {"SIN(0)", {5, 6}, {0, 0}},
        {"TAN(C)", {0, 1}, {0, std::tan(1.0f)}},
    };
    for (const MathCase& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        EXPECT_TRUE(SameSeries(Eval(c.pszExpression, c.closes), c.expected, 1e-6));
    }
}

// CEILING, FLOOR and INTPART forgive an error below 1e-5: CEILING keeps 3.000001 at 3 but takes
// 3.00002 to 4. ROUND goes up slightly before the half, so 2.497 gives 3 and 2.496 gives 2. The
// MOD rows match operands that get a half added and are then truncated toward zero: -7 becomes -6,
// and the remainder by 3 is 0; a divisor of 0.4 becomes 0 and makes the bar invalid.
TEST_F(MathTest, RoundingRulesAroundEveryBoundary) {
    // The tolerance itself is a test value because SIGN and SGN differ exactly there: SIGN(e) is 1
    // while SGN(e) is still 0. They also differ on a gap, which SIGN keeps invalid and SGN reports
    // as -1.
    const float e = 0.00001f;
    const MathCase cases[] = {
        {"CEILING(C)",
         {2.5f, -2.5f, 3.000001f, 3.00002f, 3, 0, 0.000005f, -0.7f, kNaN, 1e10f},
         {3, -2, 3, 4, 3, 0, 0, 0, kInv, 1e10f}},
        {"FLOOR(C)",
         {2.5f, -2.5f, -3.000001f, -3.00002f, -3, 0, -0.000005f, 0.7f, kNaN, -1e10f},
         {2, -3, -3, -4, -3, 0, 0, 0, kInv, -1e10f}},
        {"INTPART(C)",
         {-2.7f, 2.7f, 2.999995f, -2.999995f, 0, e, 1e10f},
         {-2, 2, 3, -3, 0, 0, 1e10f}},
        {"FRACPART(C)", {-2.7f, 2.5f, 0}, {-2.7f + 2.0f, 0.5f, 0}},
        {"ROUND(C)",
         {2.497f, 2.496f, -2.5f, -2.496f, 0, 1e10f, -1e10f, kInv, 0.4969f},
         {3, 2, -3, -2, 0, 1e10f, -1e10f, kInv, 0}},
        {"ROUND2(C,2)", {1.2345f, -1.2345f, 1.23498f, 1.23496f}, {1.23f, -1.23f, 1.24f, 1.23f}},
        {"ROUND2(C,9)", {1.234549f}, {1.2345f}},  // at most four decimals
        {"ROUND2(C,-1)", {1.6f}, {2}},
        {"SIGN(C)", {e, -e, 0.000009f, kInv, -4}, {1, -1, 0, kInv, -1}},
        {"SGN(C)", {0.000011f, -0.000011f, e, kInv, kNaN}, {1, -1, 0, -1, 0}},
        {"ABS(C)", {kInv, -2, 3}, {kInv, 2, 3}},
        {"REVERSE(C)", {kInv, -2, 3}, {kInv, 2, -3}},
        {"MOD(C,3)", {7, -7, -8, 8, kInv, 1e10f}, {1, 0, -1, 2, kInv, 1}},
        {"MOD(7,C)", {0.4f, -3, 3.6f, kNaN}, {kInv, 1, 3, kInv}},
        {"MOD(C,10000000000)", {2e10f, 2e10f + 4096}, {0, 4096}},
        {"BETWEEN(C,1,10)", {5, 10, 10.00002f, 0.99998f, 0.999995f, 1}, {1, 1, 0, 0, 1, 1}},
        {"BETWEEN(5,10,1)", {0}, {1}},
    };
    for (const MathCase& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        EXPECT_TRUE(SameSeries(Eval(c.pszExpression, c.closes), c.expected, 1e-6));
    }
}

TEST_F(MathTest, SignsAndPartsKeepGapsInvalid) {
    // A gap after the first valid bar, as the marker or a NaN, directly or
    // through an operator, stays a gap: the marker must not come out as a
    // huge valid value.
    const std::vector<float> closes = {kInv, 21.5f, kInv, kNaN, 18.25f, kInv, 20};
    const MathCase cases[] = {
        {"ABS(C-20)", closes, {kInv, 1.5f, kInv, kInv, 1.75f, kInv, 0}},
        {"ABS(C)", closes, {kInv, 21.5f, kInv, kInv, 18.25f, kInv, 20}},
        {"REVERSE(C)", closes, {kInv, -21.5f, kInv, kInv, -18.25f, kInv, -20}},
        {"REVERSE(C-20)", closes, {kInv, -1.5f, kInv, kInv, 1.75f, kInv, 0}},
        {"INTPART(C)", closes, {kInv, 21, kInv, kInv, 18, kInv, 20}},
        {"FRACPART(C)", closes, {kInv, 0.5f, kInv, kInv, 0.25f, kInv, 0}},
        {"FRACPART(C-20)", closes, {kInv, 0.5f, kInv, kInv, -0.75f, kInv, 0}},
    };
    for (const MathCase& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        EXPECT_TRUE(SameSeries(Eval(c.pszExpression, c.closes), c.expected));
    }
}

TEST_F(MathTest, LargeValuesRoundWithoutClipping) {
    // Rounding through float truncation: 1e10 stays 1e10, NaN and
    // infinities stay invalid or infinite, never undefined.
    std::vector<float> y = Eval("ROUND(10000000000)", {1, 2});
    EXPECT_EQ(y[0], 1e10f);
    const float kInf = std::numeric_limits<float>::infinity();
    for (const char* pszFn : {"ROUND", "CEILING", "FLOOR", "INTPART", "FRACPART"}) {
        SCOPED_TRACE(pszFn);
        // The values 1e30 and infinity do not fit an integer type, so a result that passed through
        // one could not come back unchanged.
        y = Eval(std::string(pszFn) + "(C)", {kInf, -kInf, 1e30f, kNaN});
        EXPECT_FALSE(FmlIsValid(y[3]));
        // FRACPART returns what is left after the whole part, not the value itself, so only its
        // NaN bar is checked.
        if (std::string(pszFn) != "FRACPART") {
            EXPECT_EQ(y[0], kInf);
            EXPECT_EQ(y[2], 1e30f);
        }
    }
    // The infinite dividend has no remainder and leaves bar 0 invalid, while 1e30 must match fmod
    // and so cannot have been cut to an integer range.
    EXPECT_TRUE(SameSeries(Eval("MOD(C,7)", {kInf, 1e30f}), {kInv, std::fmod(1e30f, 7.0f)}));
    // A channel contributes one byte: 256 gives 0, -1 gives 255, and values too large for an
    // integer also end as 255. With 255 in all three channels the colour is 16777215.
    EXPECT_TRUE(SameSeries(Eval("RGB(C,C,C)", {kInf, kNaN, -1, 1e30f, 256}),
                           {16777215, 0, 16777215, 16777215, 0}));
}

TEST_F(MathTest, RandomNumbersLeaveTheCGeneratorAlone) {
    // The upper limit must lie between 1 and 1000000; 0.5 and 1000001 fall just outside and give
    // invalid bars.
    EXPECT_TRUE(SameSeries(Eval("RAND(0.5)", {1, 2}), InvalidSeries(2)));
    EXPECT_TRUE(SameSeries(Eval("RAND(1000001)", {1, 2}), InvalidSeries(2)));
    EXPECT_TRUE(SameSeries(Eval("RAND(1)", {1, 2, 3}), {1, 1, 1}));
    std::srand(1234);
    int nFirst = std::rand();
    // Seeding again with the same number rewinds the C generator. If RAND drew from it or reseeded
    // it, the next std::rand() would no longer return nFirst.
    std::srand(1234);
    std::vector<float> y = Eval("RAND(6)", std::vector<float>(300, 1));
    EXPECT_EQ(std::rand(), nFirst);
    std::set<float> seen(y.begin(), y.end());
    for (float f : seen) {
        EXPECT_TRUE(f >= 1 && f <= 6 && f == std::trunc(f)) << f;
    }
    // The draws are random, so only a loose bound is set: 300 draws from six numbers practically
    // always show more than three of them.
    EXPECT_GT(seen.size(), 3u);
}

TEST_F(MathTest, LimitPricesFollowThePriceDecimals) {
    // No record is planted yet, so the first four checks run with the default of two decimals.
    StubHost host;
    EXPECT_TRUE(SameSeries(Eval("ZTPRICE(10,0.1)", {1}), {11}));
    EXPECT_TRUE(SameSeries(Eval("DTPRICE(10.05,0.1)", {1}), {9.05f}, 1e-7));
    EXPECT_TRUE(SameSeries(Eval("ZTPRICE(C,0.1)", {kInv, 9.99f}), {kInv, 10.99f}, 1e-7));
    // The price is brought to two decimals before the limit is applied: 1.23 * 1.1 = 1.353 gives
    // 1.35, whereas 1.234 * 1.1 = 1.3574 would give 1.36. With three decimals below, the full
    // 1.3574 counts and gives 1.357.
    EXPECT_TRUE(SameSeries(Eval("ZTPRICE(1.234,0.1)", {1}), {1.35f}, 1e-7));
    // Three decimals when the extended information says so.
    std::vector<uint8_t>& info = host.Record("600000", 1, kFmlHostExtInfo, kFmlExtInfoBytes);
    int16_t nThree = 3;
    // The record is a plain byte buffer, so the 16-bit field is copied in rather than written
    // through a cast pointer, which could break alignment and aliasing rules.
    std::memcpy(info.data() + kFmlExtInfoPriceDecimals, &nThree, sizeof(nThree));
    EXPECT_TRUE(SameSeries(Eval("ZTPRICE(1.234,0.1)", {1}), {1.357f}, 1e-7));
    EXPECT_TRUE(SameSeries(Eval("DTPRICE(1.234,0.1)", {1}), {1.111f}, 1e-7));
    EXPECT_EQ(host.calls.back().nKind, kFmlHostExtInfo);
    EXPECT_TRUE(host.calls.back().bZeroed);
    // An answer above one record is no answer: two decimals.
    host.Security("600000", 1).forced[kFmlHostExtInfo] = 2;
    EXPECT_TRUE(SameSeries(Eval("ZTPRICE(1.234,0.1)", {1}), {1.35f}, 1e-7));
}

struct Unary {
    const char* pszText;
    std::function<float(float)> fn;
    std::function<bool(float)> inDomain;  // null: every valid value, no carry
};

TEST_F(MathTest, FunctionsAgreeWithCmathOverRandomWalks) {
    const float e = 0.00001f;
    const Unary unaries[] = {
        {"SQRT(C-20)", [](float x) { return std::sqrt(x); }, [e](float x) { return x + e > 0; }},
        {"LN(C-20)", [](float x) { return std::log(x); }, [e](float x) { return x - e >= 0; }},
        {"LOG(C-20)", [](float x) { return std::log10(x); }, [e](float x) { return x - e >= 0; }},
        {"EXP(C-20)", [](float x) { return std::exp(x); }, [e](float x) { return x + e <= 88; }},
        {"ACOS(C-20)", [](float x) { return std::acos(x); },
         [e](float x) { return x + e > -1 && x - e < 1; }},
        {"ASIN(C-20)", [](float x) { return std::asin(x); },
         [e](float x) { return x + e > -1 && x - e < 1; }},
        {"TAN(C)", [](float x) { return std::tan(x); }, [](float x) { return std::cos(x) != 0; }},
        {"ATAN(C-20)", [](float x) { return std::atan(x); }, nullptr},
        {"COS(C)", [](float x) { return std::cos(x); }, nullptr},
        {"SIN(C)", [](float x) { return std::sin(x); }, nullptr},
    };
    for (const WalkCase& walk : Walks(2000)) {
        SCOPED_TRACE(walk.pszName);
        // The shifted input comes from the calculator too, so the reference starts from the same
        // float rounding as the function under test.
        std::vector<float> x = Line("X:C-20;", walk.bars);
        std::vector<float> c = Closes(walk.bars);
        for (const Unary& unary : unaries) {
            SCOPED_TRACE(unary.pszText);
            bool bShifted = std::string(unary.pszText).find("C-20") != std::string::npos;
            const std::vector<float>& in = bShifted ? x : c;
            std::vector<float> want = InvalidSeries(in.size());
            size_t f = FirstValidBar(in);
            // Bars before the first valid one keep the invalid fill. From there a function with a
            // domain test repeats the previous wanted value when the test fails, which includes a
            // NaN wherever the test is an ordered comparison. A function without one leaves gaps
            // invalid.
            for (size_t i = f; i < in.size(); ++i) {
                if (!unary.inDomain) {
                    if (FmlIsValid(in[i])) want[i] = unary.fn(in[i]);
                } else if (unary.inDomain(in[i])) {
                    want[i] = unary.fn(in[i]);
                } else if (i > 0) {
                    want[i] = want[i - 1];
                }
            }
            EXPECT_TRUE(
                SameSeries(Line(std::string("X:") + unary.pszText + ";", walk.bars), want, 1e-6));
        }
        // POW against powf where the result stays in range.
        std::vector<float> y = Line("X:POW(C-20,2.5);", walk.bars);
        for (size_t i = 0; i < x.size(); ++i) {
            // Above the tolerance a fractional power is a real number, so no carried value enters
            // the comparison. The allowed error scales with the expected result.
            if (FmlIsValid(x[i]) && x[i] > e) {
                ASSERT_NEAR(y[i], std::pow(x[i], 2.5f), 1e-6 * std::pow(x[i], 2.5f)) << i;
            }
        }
    }
}

TEST_F(MathTest, TrigonometryPassesADrawingOn) {
    std::vector<tag_BarRecord> bars = DayBars({5, 6, 7});
    CalcRun run = RunText("X:ATAN(STICKLINE(C>5,C,O,2,0));Y:COS(7);", bars);
    ASSERT_EQ(run.nResult, 0);
    // The drawing stores its planes one after another, three floats each for three bars. The price
    // plane therefore starts at index 3, and index 18 lies behind six planes.
    const std::vector<float>& line = run.lines[0];
    // C>5 over 5, 6, 7 is 0, 1, 1. Had ATAN been applied to the plane, the ones would read about
    // 0.785.
    EXPECT_EQ(run.Values(0), (std::vector<float>{0, 1, 1}));  // the condition plane
    EXPECT_EQ(line[3], 5.0f);                                 // the price plane
    EXPECT_EQ(line[18], 0.0f);                                // now an ordinary series
    EXPECT_EQ(line[19], 1.0f);
    EXPECT_TRUE(SameSeries(run.Values(1), std::vector<float>(3, std::cos(7.0f))));
}

}  // namespace
