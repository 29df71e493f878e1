#include "formula/MovingAverages.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "CalcFixture.h"
#include "formula/FuncTable.h"

namespace {

enum : int32_t {
    kSma = 1130,
    kTma = 1131,
    kMa = 1132,
    kWma = 1133,
    kEma = 1134,
    kMema = 1135,
    kDma = 1136,
    kExpma = 1138,
    kExpmema = 1139,
    kXma = 1140,
    kAma = 1297,
};

const float kInf = std::numeric_limits<float>::infinity();

// Calls a routine of the function table directly over len(X) bars. Further
// arguments given as one value stand for that value at every bar.
class AverageTest : public ::testing::Test {
protected:
    AverageTest() { FmlInstallLibrary(); }

    std::vector<float> Call(int32_t nId, std::vector<float>& x,
                            std::vector<std::vector<float>> args) {
        size_t n = x.size();
        m_context.Reset("600000", 1, 4, nullptr, static_cast<int>(n), 0);
        std::vector<float*> argv = {x.data()};
        for (std::vector<float>& arg : args) {
            if (arg.size() == 1) arg.assign(n, arg[0]);
            argv.push_back(arg.data());
        }
        std::vector<float> result(FmlSeriesFloats(n), kInv);
        FmlFindFunctionById(nId)->pfnImpl(&m_context, result.data(), argv.data());
        for (size_t i = n; i < result.size(); ++i)
            EXPECT_TRUE(SameBits(result[i], kInv)) << "wrote beyond the values at " << i;
        result.resize(n);
        return result;
    }
    std::vector<float> Call(int32_t nId, std::vector<float> x,
                            std::initializer_list<float> params) {
        std::vector<std::vector<float>> args;
        for (float f : params)
            args.push_back({f});
        return Call(nId, x, args);
    }

    CCalcContext m_context;
};

// Expected values with kInv where nothing is drawn.
void ExpectSeries(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!FmlIsValid(expected[i])) {
            EXPECT_FALSE(FmlIsValid(actual[i])) << "bar " << i;
        } else {
            EXPECT_FLOAT_EQ(actual[i], expected[i]) << "bar " << i;
        }
    }
}

TEST_F(AverageTest, NothingBeforeTheFirstValidBar) {
    struct Case {
        int32_t nId;
        std::initializer_list<float> params;
    };
    const Case cases[] = {
        {kMa, {2}},           {kEma, {2}},     {kExpma, {2}},  {kSma, {3, 1}},
        {kTma, {0.5f, 0.5f}}, {kAma, {0.5f}},  {kDma, {0.5f}}, {kWma, {2}},
        {kMema, {2}},         {kExpmema, {2}}, {kXma, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nId);
        std::vector<float> result = Call(c.nId, {kInv, kNaN, 4, 5, 6, 7}, c.params);
        EXPECT_FALSE(FmlIsValid(result[0]));
        EXPECT_FALSE(FmlIsValid(result[1]));
        EXPECT_TRUE(FmlIsValid(result[5]));
        EXPECT_TRUE(AllInvalid(Call(c.nId, {kInv, kNaN, kInv}, c.params)));
    }
}

TEST_F(AverageTest, SimpleAverage) {
    const std::vector<float> x = {kInv, kInv, 1, 2, 3, 4, 5, 6, 7, 8};
    ExpectSeries(Call(kMa, x, {0}), std::vector<float>(10, kInv));
    ExpectSeries(Call(kMa, x, {-3}), std::vector<float>(10, kInv));
    ExpectSeries(Call(kMa, x, {5}), {kInv, kInv, kInv, kInv, kInv, kInv, 3, 4, 5, 6});
    // One invalid value in the window adds nothing; the divisor stays 5.
    ExpectSeries(Call(kMa, {1, 2, kInv, 4, 5, 6}, {5}),
                 {kInv, kInv, kInv, kInv, 12.0f / 5, 17.0f / 5});
    // N per bar.
    std::vector<float> y = {1, 2, 3, 4, 5};
    ExpectSeries(Call(kMa, y, {{1, 1, 3, 2, 5}}), {1, 2, 2, 3.5f, 3});
    // Counts that are not numbers or too large draw nothing, without trouble.
    for (float fN : {kNaN, kInf, -kInf, 1e30f, -1e30f, kInv}) {
        SCOPED_TRACE(fN);
        EXPECT_TRUE(AllInvalid(Call(kMa, y, {fN})));
    }
}

TEST_F(AverageTest, ExponentialAverage) {
    const std::vector<float> x = {kInv, 4, 8, kInv, 16};
    for (int32_t nId : {kEma, kExpma}) {
        SCOPED_TRACE(nId);
        ExpectSeries(Call(nId, x, {0}), {kInv, 4, 8, 8, 16});
        ExpectSeries(Call(nId, x, {-2}), {kInv, 4, 8, 8, 16});
        ExpectSeries(Call(nId, x, {kNaN}), {kInv, 4, 8, 8, 16});
        // (Y' x 2 + 2X) / 4 for N = 3; an invalid X repeats the last result.
        ExpectSeries(Call(nId, x, {3}), {kInv, 4, 6, 6, 11});
        EXPECT_TRUE(FmlIsValid(Call(nId, x, {kInf})[4]));
    }
}

TEST_F(AverageTest, WeightedSmoothing) {
    std::vector<float> x = {kInv, 10, 20, 30};
    EXPECT_TRUE(AllInvalid(Call(kSma, x, {5, 5})));
    EXPECT_TRUE(AllInvalid(Call(kSma, x, {3, 4})));
    EXPECT_TRUE(AllInvalid(Call(kSma, x, {0, -1})));
    // Y = (Y' x 4 + X) / 5.
    ExpectSeries(Call(kSma, x, {5, 1}), {kInv, 10, 12, 15.6f});
    // N and M are read at the last bar.
    ExpectSeries(Call(kSma, x, {{9, 9, 9, 5}, {1}}), {kInv, 10, 12, 15.6f});
    // Saturated counts: no overflow in N - M.
    EXPECT_TRUE(FmlIsValid(Call(kSma, x, {kInf, -kInf})[3]));
}

TEST_F(AverageTest, DynamicAverage) {
    std::vector<float> x = {kInv, 10, 20, 40};
    ExpectSeries(Call(kDma, x, {1}), {kInv, 10, 20, 40});
    ExpectSeries(Call(kDma, x, {0}), {kInv, 10, 20, 40});
    ExpectSeries(Call(kDma, x, {0.5f}), {kInv, 10, 15, 27.5f});
    // A per bar: a NaN factor takes X.
    ExpectSeries(Call(kDma, x, {{kInv, 0.5f, kNaN, 0.5f}}), {kInv, 10, 20, 30});
}

TEST_F(AverageTest, TwoFactorAndAdaptiveRecursions) {
    ExpectSeries(Call(kTma, {2, 4, 8}, {0.5f, 1}), {2, 5, 10.5f});
    ExpectSeries(Call(kAma, {2, 4, 8}, {0.25f}), {2, 2.5f, 3.875f});
}

TEST_F(AverageTest, LinearlyWeightedAverage) {
    std::vector<float> x = {kInv, 10, 20, 30};
    ExpectSeries(Call(kWma, x, {3}), {kInv, kInv, kInv, 23.333334f});
    // WMA(X,1) is X with invalid values after the first shown as 0 - also in X.
    std::vector<std::vector<float>> args = {{1}};
    std::vector<float> y = {kInv, 5, kNaN, 7};
    ExpectSeries(Call(kWma, y, args), {kInv, 5, 0, 7});
    EXPECT_EQ(y[2], 0.0f);
    EXPECT_FALSE(FmlIsValid(y[0]));
    std::vector<float> z = {1, 2, 3, 4, 5, 6};
    ExpectSeries(Call(kWma, z, {1}), z);
    // (1x3 + 2x4 + 3x5) / 6 and on, from running sums.
    ExpectSeries(Call(kWma, z, {3}), {kInv, kInv, 14.0f / 6, 20.0f / 6, 26.0f / 6, 32.0f / 6});
    EXPECT_TRUE(AllInvalid(Call(kWma, z, {7})));
    EXPECT_TRUE(AllInvalid(Call(kWma, z, {kInf})));
}

TEST_F(AverageTest, SeededAverages) {
    // Exactly three valid bars.
    EXPECT_TRUE(AllInvalid(Call(kMema, {kInv, 3, 6, 9}, {3})));
    ExpectSeries(Call(kExpmema, {kInv, 3, 6, 9}, {3}), {kInv, kInv, kInv, 6});
    // Gaps in the seed take the bar before, also in X; later gaps repeat.
    std::vector<std::vector<float>> args = {{2}};
    std::vector<float> x = {2, kInv, 8, kInv, 14};
    ExpectSeries(Call(kMema, x, args), {kInv, 2, 5, 5, 9.5f});
    EXPECT_EQ(x[1], 2.0f);
    EXPECT_FALSE(FmlIsValid(x[3]));  // outside the seed: left alone
    std::vector<float> y = {2, 4, 8};
    ExpectSeries(Call(kExpmema, y, {2}), {kInv, 3, 6.333333f});
    EXPECT_TRUE(AllInvalid(Call(kMema, {1, 2, 3}, {kNaN})));
    EXPECT_TRUE(AllInvalid(Call(kExpmema, {1, 2, 3}, {1e20f})));
}

TEST_F(AverageTest, CentredAverage) {
    const std::vector<float> x = {kInv, 1, 2, 3, 4, 5, 6, kInv};
    // Bars i-2 .. i+1, clipped to the valid span 1..6.
    ExpectSeries(Call(kXma, x, {4}), {kInv, 1.5f, 2, 2.5f, 3.5f, 4.5f, 5, kInv});
    ExpectSeries(Call(kXma, x, {3}), {kInv, 1.5f, 2, 3, 4, 5, 5.5f, kInv});
    EXPECT_TRUE(AllInvalid(Call(kXma, x, {0})));
    ExpectSeries(Call(kXma, x, {kInf}), {kInv, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, 3.5f, kInv});
}

// A marker or NaN after the first valid bar is a gap: the recursive averages
// carry their previous value over it and the centred average leaves it out,
// so the marker's -4e34 never reaches a drawn value.
TEST_F(AverageTest, GapsAfterTheFirstValidBarCarryThePreviousAverage) {
    const std::vector<float> x = {kInv, 10, kInv, 20, kNaN, 30};
    ExpectSeries(Call(kSma, x, {2, 1}), {kInv, 10, 10, 15, 15, 22.5f});
    ExpectSeries(Call(kTma, x, {0.5f, 0.5f}), {kInv, 10, 10, 15, 15, 22.5f});
    ExpectSeries(Call(kAma, x, {0.5f}), {kInv, 10, 10, 15, 15, 22.5f});
    ExpectSeries(Call(kDma, x, {0.5f}), {kInv, 10, 10, 15, 15, 22.5f});
    // Window of 3 (bars i-1 .. i+1), gaps left out.
    ExpectSeries(Call(kXma, x, {3}), {kInv, 10, 15, 20, 25, 30});
}

class AverageFormulaTest : public CalcFixture {};

TEST_F(AverageFormulaTest, AveragesRunFromFormulas) {
    CalcRun run = RunText("A:MA(CLOSE,2);B:EMA(CLOSE,3);W:WMA(CLOSE,2);", DayBars({2, 4, 8}));
    ASSERT_EQ(run.nResult, 0);
    ExpectSeries(run.Values(0), {kInv, 3, 6});
    ExpectSeries(run.Values(1), {2, 3, 5.5f});
    ExpectSeries(run.Values(2), {kInv, 10.0f / 3, 20.0f / 3});
    // WMA repairs the buffer it is handed: a variable passed to it is the
    // variable's own buffer, so later lines read the repaired gap.
    std::vector<tag_BarRecord> bars = DayBars({2, 4, 8});
    bars[1].fVolume = kInv;
    run = RunText("G:=CLOSE+VOL;W:WMA(G,1);X:G;", bars);
    ASSERT_EQ(run.nResult, 0);
    ExpectSeries(run.Values(0), {3, 0, 9});
    ExpectSeries(run.Values(1), {3, 0, 9});
}

}  // namespace
