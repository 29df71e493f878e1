// The statistics functions through formula texts: against two-pass
// references in double over every window of seeded random walks (with
// leading markers and NaN), in the Part's own float order on its stated
// cases, and BETA against returns computed in double.
#include "formula/LibStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LibraryFixture.h"

namespace {

enum class Stat {
    kAveDev,
    kDevSq,
    kForcast,
    kSlope,
    kVar,
    kStd,
    kVarP,
    kStdP,
    kStdDev,
    kCovar,
    kRelate,
    kBetaEx
};

int FirstValidOf(const std::vector<double>& x) {
    int i = 0;
    while (i < static_cast<int>(x.size()) && std::isnan(x[i]))
        ++i;
    return i;
}

double Mean(const std::vector<double>& x, int nFrom, int nTo) {
    double f = 0;
    for (int k = nFrom; k <= nTo; ++k)
        f += x[k];
    return f / (nTo - nFrom + 1);
}

// The statistic of every window, two-pass in double; NaN where nothing is
// written. Windows are n bars ending at the bar; s is the first valid bar.
std::vector<double> Reference(Stat stat, const std::vector<double>& x, const std::vector<double>& y,
                              int n) {
    int count = static_cast<int>(x.size());
    int s = FirstValidOf(x);
    if (!y.empty()) s = std::max(s, FirstValidOf(y));
    std::vector<double> out(x.size(), kNoValue);
    int nFirst = s + n - 1;
    bool bWrites = false;
    switch (stat) {
        case Stat::kAveDev:
        case Stat::kDevSq:
            bWrites = n >= 1 && s + n <= count;
            break;
        case Stat::kForcast:
        case Stat::kSlope:
        case Stat::kVarP:
        case Stat::kStdP:
            bWrites = n >= 1 && n < count && s + n <= count;
            break;
        case Stat::kVar:
        case Stat::kCovar:
        case Stat::kRelate:
        case Stat::kBetaEx:
            bWrites = n >= 2 && n < count && s + n - 1 < count;
            break;
        case Stat::kStd:
            bWrites = n >= 2 && s + n < count;
            break;
        case Stat::kStdDev:
            bWrites = n >= 2 && s + n < count;
            nFirst = s + n;
            break;
    }
    if (!bWrites) return out;
    for (int i = nFirst; i < count; ++i) {
        int a = i - n + 1;
        double m = Mean(x, a, i);
        double fAbs = 0, fSq = 0;
        for (int k = a; k <= i; ++k) {
            fAbs += std::fabs(x[k] - m);
            fSq += (x[k] - m) * (x[k] - m);
        }
        switch (stat) {
            case Stat::kAveDev:
                out[i] = fAbs / n;
                break;
            case Stat::kDevSq:
                out[i] = fSq;
                break;
            case Stat::kVar:
                out[i] = fSq / (n - 1);
                break;
            case Stat::kStd:
                out[i] = std::sqrt(fSq / (n - 1));
                break;
            case Stat::kVarP:
                out[i] = fSq / n;
                break;
            case Stat::kStdP:
                out[i] = std::sqrt(fSq / n);
                break;
            case Stat::kForcast:
            case Stat::kSlope: {
                double fKm = (n - 1) / 2.0, fSkk = 0, fSky = 0;
                for (int k = a; k <= i; ++k) {
                    fSkk += (k - a - fKm) * (k - a - fKm);
                    fSky += (k - a - fKm) * (x[k] - m);
                }
                double fSlope = fSky / fSkk;
                out[i] = stat == Stat::kSlope ? fSlope : m + fSlope * fKm;
                break;
            }
            case Stat::kStdDev: {
                std::vector<double> r;
                for (int l = 1; l < n; ++l) {
                    double fNum = x[i - l], fDen = x[i - l - 1];
                    r.push_back(fNum > 1e-5 && fDen > 1e-5 ? std::log(fNum / fDen) : 0.0);
                }
                double fMean = 0, fVar = 0;
                for (double v : r)
                    fMean += v / r.size();
                for (double v : r)
                    fVar += (v - fMean) * (v - fMean);
                out[i] = std::sqrt(fVar / r.size());
                break;
            }
            case Stat::kCovar:
            case Stat::kRelate:
            case Stat::kBetaEx: {
                double my = Mean(y, a, i), fXy = 0, fYy = 0;
                for (int k = a; k <= i; ++k) {
                    fXy += (x[k] - m) * (y[k] - my);
                    fYy += (y[k] - my) * (y[k] - my);
                }
                // Without spread the previous bar's result is repeated.
                double fPrevious = out[i - 1];
                if (stat == Stat::kCovar) {
                    out[i] = fXy / (n - 1);
                } else if (stat == Stat::kRelate) {
                    double fDevs = std::sqrt(fSq / n) * std::sqrt(fYy / n);
                    out[i] = fDevs > 1e-5 ? fXy / n / fDevs : fPrevious;
                } else {
                    out[i] = fYy < 1e-5 ? fPrevious : fXy / fYy;
                }
                break;
            }
        }
    }
    return out;
}

struct Column {
    const char* pszText;
    std::function<float(const tag_BarRecord&)> value;
};

// The bars' values of a column as doubles, NaN where invalid.
std::vector<double> Values(const std::vector<tag_BarRecord>& bars, const Column& column) {
    std::vector<double> out;
    for (const tag_BarRecord& bar : bars) {
        float f = column.value(bar);
        out.push_back(FmlIsValid(f) ? f : kNoValue);
    }
    return out;
}

// Random walks: plain, with the first bars marked, and with leading NaN.
std::vector<std::vector<tag_BarRecord>> StatWalks() {
    std::vector<std::vector<tag_BarRecord>> walks;
    walks.push_back(WalkDays(5000, 11));
    std::vector<tag_BarRecord> marked = WalkDays(5000, 12);
    std::vector<tag_BarRecord> nan = WalkDays(5000, 13);
    for (int i = 0; i < 37; ++i) {
        for (tag_BarRecord* pBar : {&marked[i], &nan[i]}) {
            float f = pBar == &marked[i] ? Invalid() : kNaN;
            pBar->fOpen = pBar->fHigh = pBar->fLow = pBar->fClose = f;
        }
    }
    walks.push_back(marked);
    walks.push_back(nan);
    return walks;
}

class StatisticsTest : public CalcFixture {
protected:
    std::vector<float> Run(const std::string& strText, const std::vector<tag_BarRecord>& bars) {
        CalcRun run = RunText(strText, bars);
        EXPECT_EQ(run.nResult, 0) << strText;
        return run.Values(0);
    }
};

// Series whose mean is small beside their spread keep the Part's single
// precision sums short: spreads and bodies of the bars, and the closes for
// the logarithmic returns of STDDEV.
TEST_F(StatisticsTest, MatchDoubleReferencesOverEveryWindow) {
    // A difference is invalid where an operand is, as the operators give it.
    auto difference = [](float a, float b) {
        return FmlIsValid(a) && FmlIsValid(b) ? a - b : Invalid();
    };
    const Column kSpread = {"(H-L)",
                            [&](const tag_BarRecord& b) { return difference(b.fHigh, b.fLow); }};
    const Column kBody = {"(C-O)",
                          [&](const tag_BarRecord& b) { return difference(b.fClose, b.fOpen); }};
    const Column kClose = {"C", [](const tag_BarRecord& b) { return b.fClose; }};
    struct Case {
        Stat stat;
        const char* pszName;
        const Column* pX;
        const Column* pY;
        double fRelative;
    };
    const Case cases[] = {
        {Stat::kAveDev, "AVEDEV", &kSpread, nullptr, 1e-4},
        {Stat::kDevSq, "DEVSQ", &kBody, nullptr, 1e-4},
        {Stat::kForcast, "FORCAST", &kBody, nullptr, 1e-4},
        {Stat::kSlope, "SLOPE", &kBody, nullptr, 1e-4},
        {Stat::kVar, "VAR", &kBody, nullptr, 1e-4},
        {Stat::kStd, "STD", &kSpread, nullptr, 1e-4},
        {Stat::kVarP, "VARP", &kBody, nullptr, 1e-4},
        {Stat::kStdP, "STDP", &kSpread, nullptr, 1e-4},
        {Stat::kStdDev, "STDDEV", &kClose, nullptr, 1e-4},
        {Stat::kCovar, "COVAR", &kBody, &kSpread, 1e-4},
        {Stat::kRelate, "RELATE", &kBody, &kSpread, 1e-4},
        {Stat::kBetaEx, "BETAEX", &kSpread, &kBody, 1e-4},
    };
    std::vector<std::vector<tag_BarRecord>> walks = StatWalks();
    for (const Case& c : cases) {
        for (int n : {2, 5, 20}) {
            for (size_t w = 0; w < walks.size(); ++w) {
                std::string strText = std::string("X:") + c.pszName + "(" + c.pX->pszText;
                if (c.pY != nullptr) strText += std::string(",") + c.pY->pszText;
                strText += "," + std::to_string(n) + ");";
                SCOPED_TRACE(strText + " walk " + std::to_string(w));
                std::vector<double> x = Values(walks[w], *c.pX);
                std::vector<double> y =
                    c.pY != nullptr ? Values(walks[w], *c.pY) : std::vector<double>{};
                std::vector<double> expected = Reference(c.stat, x, y, n);
                std::vector<float> actual = Run(strText, walks[w]);
                ASSERT_EQ(actual.size(), expected.size());
                for (size_t i = 0; i < actual.size(); ++i) {
                    if (std::isnan(expected[i])) {
                        ASSERT_FALSE(FmlIsValid(actual[i])) << "bar " << i;
                        continue;
                    }
                    // Near-zero results are compared on the spread's scale;
                    // deviations as the variances they are roots of, a
                    // variance that rounding made negative giving NaN.
                    const double kFloor = 0.01;
                    double fActual = actual[i];
                    double fExpected = expected[i];
                    if (c.stat == Stat::kStd || c.stat == Stat::kStdP) {
                        fActual = std::isnan(fActual) ? 0.0 : fActual * fActual;
                        fExpected *= fExpected;
                    } else {
                        ASSERT_TRUE(FmlIsValid(actual[i])) << "bar " << i;
                    }
                    double fScale = std::max(std::fabs(fExpected), kFloor);
                    ASSERT_NEAR(fActual, fExpected, c.fRelative * fScale) << "bar " << i;
                }
            }
        }
    }
}

// The Part's own cases, computed in its float order.
TEST_F(StatisticsTest, FollowTheirOwnFloatOrderOnTheStatedCases) {
    // After one invalid bar, VAR(C,4) over the four valid ones writes the
    // last bar, (29 x 4 - 9^2) / (4 x 3); STD needs one bar more.
    std::vector<tag_BarRecord> five = DayBars({0, 1, 2, 2, 4});
    five[0].fClose = Invalid();
    std::vector<float> var = Run("X:VAR(C,4);", five);
    EXPECT_FALSE(FmlIsValid(var[3]));
    EXPECT_EQ(var[4], (25.0f * 4.0f - 81.0f) / 12.0f);
    EXPECT_TRUE(AllInvalid(Run("X:STD(C,4);", five)));
    std::vector<float> std3 = Run("X:STD(C,3);", five);
    EXPECT_FALSE(FmlIsValid(std3[2]));
    EXPECT_EQ(std3[3], std::sqrt((9.0f * 3.0f - 25.0f) / 6.0f));
    // A window as long as the data is never written.
    EXPECT_TRUE(AllInvalid(Run("X:VAR(C,5);", DayBars({1, 2, 3, 4, 6}))));

    // FORCAST and SLOPE with N = 1 divide zero by zero at every bar.
    for (const char* pszText : {"X:FORCAST(C,1);", "X:SLOPE(C,1);"}) {
        std::vector<float> line = Run(pszText, five);
        EXPECT_TRUE(SameBits(line[0], Invalid()));
        for (size_t i = 1; i < line.size(); ++i)
            EXPECT_TRUE(std::isnan(line[i])) << pszText;
    }

    // Two-series lengths are rounded (4.5 is 5), one-series ones truncated.
    std::vector<tag_BarRecord> walk = WalkDays(60, 5);
    std::vector<float> covar45 = Run("X:COVAR(C,H,4.5);", walk);
    std::vector<float> covar5 = Run("X:COVAR(C,H,5);", walk);
    std::vector<float> covar449 = Run("X:COVAR(C,H,4.49);", walk);
    std::vector<float> covar4 = Run("X:COVAR(C,H,4);", walk);
    for (size_t i = 0; i < walk.size(); ++i) {
        EXPECT_TRUE(SameBits(covar45[i], covar5[i])) << i;
        EXPECT_TRUE(SameBits(covar449[i], covar4[i])) << i;
    }
    std::vector<float> var49 = Run("X:VAR(C,4.9);", walk);
    std::vector<float> var4 = Run("X:VAR(C,4);", walk);
    for (size_t i = 0; i < walk.size(); ++i)
        EXPECT_TRUE(SameBits(var49[i], var4[i])) << i;

    // STDDEV with N = 2 has one return: its spread is 0, from bar s + 2 on.
    std::vector<float> stddev = Run("X:STDDEV(C,2);", walk);
    EXPECT_FALSE(FmlIsValid(stddev[1]));
    for (size_t i = 2; i < walk.size(); ++i)
        EXPECT_EQ(stddev[i], 0.0f) << i;

    // RELATE of a constant repeats the marker of its first written bar.
    std::vector<float> relate = Run("X:RELATE(C-C+3,C,5);", walk);
    EXPECT_TRUE(AllInvalid(relate));
    // BETAEX on a constant Y likewise.
    EXPECT_TRUE(AllInvalid(Run("X:BETAEX(C,C-C+3,5);", walk)));

    // AVEDEV keeps a running mean: m + (X[i] - X[i-n]) / n.
    std::vector<tag_BarRecord> three = DayBars({1, 2, 4, 8});
    std::vector<float> avedev = Run("X:AVEDEV(C,2);", three);
    float m = 1.0f / 2.0f + 2.0f / 2.0f;
    EXPECT_EQ(avedev[1], (std::fabs(1.0f - m) + std::fabs(2.0f - m)) / 2.0f);
    m = m + (4.0f - 1.0f) / 2.0f;
    EXPECT_EQ(avedev[2], (std::fabs(2.0f - m) + std::fabs(4.0f - m)) / 2.0f);

    // IVOLAT is never computed.
    EXPECT_TRUE(AllInvalid(Run("X:IVOLAT(5,1);", walk)));
}

// Windows that do not fit, or lengths out of range, leave everything invalid.
TEST_F(StatisticsTest, LengthsThatDoNotFitWriteNothing) {
    std::vector<tag_BarRecord> bars = DayBars({1, 2, 3, 4, 5, 6});
    const char* const apszTexts[] = {
        "X:AVEDEV(C,7);",     "X:AVEDEV(C,0);",   "X:DEVSQ(C,-3);",     "X:FORCAST(C,6);",
        "X:SLOPE(C,0);",      "X:VAR(C,1);",      "X:VAR(C,6);",        "X:STD(C,6);",
        "X:VARP(C,6);",       "X:STDP(C,0);",     "X:STDDEV(C,1);",     "X:STDDEV(C,6);",
        "X:COVAR(C,H,1.49);", "X:RELATE(C,H,6);", "X:BETAEX(C,H,5.5);", "X:BETA(1);",
    };
    for (const char* pszText : apszTexts)
        EXPECT_TRUE(AllInvalid(Run(pszText, bars))) << pszText;
}

// BETA: the security's returns on its market index's returns, the first
// bar's price and level kept in the first window.
TEST_F(StatisticsTest, BetaMatchesReturnsComputedInDouble) {
    StubHost host;
    std::vector<tag_BarRecord> bars = WalkDays(600, 21);
    std::vector<tag_BarRecord> index = WalkDays(600, 22, 30.0f);
    bars[40].fClose = 0.0f;  // the next bar's return is 0
    host.Security("999999", 1).bars[kFmlPeriodDay] = index;
    const int n = 10;
    CalcRun run = RunText("X:BETA(10);", bars);
    ASSERT_EQ(run.nResult, 0);
    std::vector<double> rs, ri;
    for (size_t i = 0; i < bars.size(); ++i) {
        double c = bars[i].fClose, c0 = i > 0 ? bars[i - 1].fClose : 0;
        double d = index[i].fClose, d0 = i > 0 ? index[i - 1].fClose : 0;
        rs.push_back(i == 0 ? c : (c0 < 1e-5 ? 0.0 : c / c0 - 1));
        ri.push_back(i == 0 ? d : (d0 < 1e-5 ? 0.0 : d / d0 - 1));
    }
    std::vector<double> expected = Reference(Stat::kBetaEx, rs, ri, n);
    std::vector<float> actual = run.Values(0);
    EXPECT_FALSE(FmlIsValid(actual[n - 2]));
    for (size_t i = n - 1; i < bars.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3 * std::max(1.0, std::fabs(expected[i]))) << i;

    // Without the index there is nothing to regress on.
    host.Security("999999", 1).bars.clear();
    EXPECT_TRUE(AllInvalid(RunText("X:BETA(10);", bars).Values(0)));
}

}  // namespace
