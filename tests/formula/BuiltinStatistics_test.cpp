// The built-in formulas that read the statistics, the capital and the
// market index, run through the engine interface and checked against the
// textbook definitions of their indicators, computed in double.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "LibraryFixture.h"

namespace {

using Series = std::vector<double>;

Series Field(const std::vector<tag_BarRecord>& bars,
             const std::function<double(const tag_BarRecord&)>& fn) {
    Series out;
    for (const tag_BarRecord& bar : bars)
        out.push_back(fn(bar));
    return out;
}

// The plain average of n values ending at each bar from the first valid
// one on; NaN before.
Series StatAverage(const Series& x, int n) {
    // Every bar starts as NaN, so a bar without a full window stays marked and ExpectSeriesNear
    // and Combine can tell it from a real value.
    Series out(x.size(), kNoValue);
    // Skipping the leading NaNs lets averages be chained: a 20-bar series first valued at bar 19,
    // averaged over 6, starts at bar 24. A NaN after the first valid value is not skipped and
    // would spoil each window that holds it.
    size_t f = 0;
    while (f < x.size() && std::isnan(x[f]))
        ++f;
    for (size_t i = f + n - 1; i < x.size(); ++i) {
        double fSum = 0;
        for (int k = 0; k < n; ++k)
            fSum += x[i - k];
        out[i] = fSum / n;
    }
    return out;
}

// The sample standard deviation of n values ending at each bar.
Series SampleDeviation(const Series& x, int n) {
    Series mean = StatAverage(x, n);
    Series out(x.size(), kNoValue);
    for (size_t i = 0; i < x.size(); ++i) {
        // The mean is NaN exactly where no full window exists, so this test also keeps x[i - k]
        // from reaching below the first element.
        if (std::isnan(mean[i])) continue;
        double fSq = 0;
        for (int k = 0; k < n; ++k)
            fSq += (x[i - k] - mean[i]) * (x[i - k] - mean[i]);
        // The divisor n - 1 makes it the sample deviation, so n must be at least 2. For 1, 2, 3
        // the squares sum to 2 and the result is sqrt(2 / 2) = 1.
        out[i] = std::sqrt(fSq / (n - 1));
    }
    return out;
}

// The mean absolute distance from the window's own average, divided by n and not n - 1: for 1, 2,
// 3 it is 2 / 3.
Series MeanDeviation(const Series& x, int n) {
    Series mean = StatAverage(x, n);
    Series out(x.size(), kNoValue);
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::isnan(mean[i])) continue;
        double fAbs = 0;
        for (int k = 0; k < n; ++k)
            fAbs += std::fabs(x[i - k] - mean[i]);
        out[i] = fAbs / n;
    }
    return out;
}

// The slope of the least-squares line through n values ending at each bar.
Series LineSlope(const Series& x, int n) {
    Series out(x.size(), kNoValue);
    // Unlike StatAverage this skips no leading NaNs, so x is expected to be valued from its first
    // bar, as the closes are.
    for (size_t i = n - 1; i < x.size(); ++i) {
        // Positions 0 to n - 1 serve as the time axis, with k = 0 the oldest bar, so a rising
        // series has a positive slope. For 10, 11, 12 the means are 1 and 11, fSky and fSkk are
        // both 2 and the slope is 1 per bar. With n = 1 fSkk would be 0.
        double fKm = (n - 1) / 2.0, fYm = 0;
        for (int k = 0; k < n; ++k)
            fYm += x[i - n + 1 + k] / n;
        double fSky = 0, fSkk = 0;
        for (int k = 0; k < n; ++k) {
            fSky += (k - fKm) * (x[i - n + 1 + k] - fYm);
            fSkk += (k - fKm) * (k - fKm);
        }
        out[i] = fSky / fSkk;
    }
    return out;
}

// Joins two series bar by bar. NaN on either side gives NaN, so the result starts at the later of
// the two starts. The length is taken from a, and b must be at least as long.
Series Combine(const Series& a, const Series& b, const std::function<double(double, double)>& fn) {
    Series out;
    for (size_t i = 0; i < a.size(); ++i)
        out.push_back(std::isnan(a[i]) || std::isnan(b[i]) ? kNoValue : fn(a[i], b[i]));
    return out;
}

// Gives each test its own engine, host and bars. The bars go to the engine directly, while capital
// and index bars reach a formula only through the host, so both are stored before a test body
// runs.
class BuiltinStatisticsTest : public ::testing::Test {
protected:
    BuiltinStatisticsTest() {
        m_bars = WalkDays(2000, 111);
        m_index = WalkDays(2000, 112, 30.0f);
        std::vector<uint8_t>& info =
            RecordOf(m_host, "600000", 1, kFmlHostSecurityInfo, kFmlSecurityInfoBytes);
        // m_fCapital already holds its value here, because default member initialisers run before
        // the constructor body.
        Put<float>(info, kFmlInfoCirculating, m_fCapital);
        m_host.Security("999999", 1).bars[kFmlPeriodDay] = m_index;
    }

    // The lines of a built-in formula run with its default parameters.
    std::vector<std::vector<float>> Run(const char* pszCode) {
        tag_INDEXINFO* pRecord = m_engine.FindFormula(0, pszCode);
        EXPECT_NE(pRecord, nullptr) << pszCode;
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so a missing formula needs its own exit before the pointer is read.
        if (pRecord == nullptr) return {};
        for (int k = 0; k < pRecord->nParaNum; ++k) {
            // The default goes into the slot of every period kind, so the run finds it whichever
            // period it uses.
            for (int p = 0; p < kFmlPeriodKinds; ++p)
                pRecord->aPara[k].afValue[p] = pRecord->aPara[k].nDefault;
        }
        EXPECT_TRUE(m_engine.CompileFormula(pRecord)) << pszCode;
        CalcRun run = RunThrough(m_engine, pRecord->nIndexNo, m_bars, pRecord->nLineNum);
        EXPECT_EQ(run.nResult, 0) << pszCode;
        std::vector<std::vector<float>> lines;
        // Values drops the planes and the trailer: of the 12,002 floats of a 2,000-bar line only
        // the first 2,000 are compared.
        for (int k = 0; k < pRecord->nLineNum; ++k)
            lines.push_back(run.Values(k));
        return lines;
    }

    Series Closes() const {
        return Field(m_bars, [](const tag_BarRecord& b) { return double{b.fClose}; });
    }

    CMainCalcInterface m_engine;
    StubHost m_host;
    std::vector<tag_BarRecord> m_bars;
    std::vector<tag_BarRecord> m_index;
    // Feeds both the host's information record and the expected turnover, so the two cannot drift
    // apart.
    float m_fCapital = 2.5e6f;
};

// STD takes the variance from single-precision sums of values and squares,
// (S2 n - S1^2) / (n (n - 1)): its rounding grows with the square of the
// level over the spread, which bounds how near the deviations come to the
// textbook's (a wrong divisor or a missing root is still far outside).
TEST_F(BuiltinStatisticsTest, BollIsTheAverageAndTwoSampleDeviations) {
    Series c = Closes();
    Series mid = StatAverage(c, 20);
    Series dev = SampleDeviation(c, 20);
    std::vector<std::vector<float>> lines = Run("BOLL");
    // ASSERT rather than EXPECT, since the lines are indexed right after.
    ASSERT_EQ(lines.size(), 3u);
    ExpectSeriesNear(lines[0], mid, 1e-5, "BOLL");
    ExpectSeriesNear(lines[1], Combine(mid, dev, [](double m, double d) { return m + 2 * d; }),
                     1e-4, "UB");
    ExpectSeriesNear(lines[2], Combine(mid, dev, [](double m, double d) { return m - 2 * d; }),
                     1e-4, "LB");
}

TEST_F(BuiltinStatisticsTest, BbiBollAndPriceVolatility) {
    Series c = Closes();
    Series bbi = StatAverage(c, 3);
    for (int n : {6, 12, 24})
        bbi = Combine(bbi, StatAverage(c, n), [](double a, double b) { return a + b; });
    // NaN divided by 4 stays NaN, so the sum keeps its start at bar 23, set by the 24-bar average.
    // The 11-bar deviation then starts at bar 33.
    for (double& f : bbi)
        f /= 4;
    Series dev = SampleDeviation(bbi, 11);
    std::vector<std::vector<float>> lines = Run("BBIBOLL");
    ExpectSeriesNear(lines[0], bbi, 1e-5, "BBIBOLL");
    // Six deviations also multiply the rounding of the deviation by six, which calls for a wider
    // tolerance than the average's.
    ExpectSeriesNear(lines[1], Combine(bbi, dev, [](double b, double d) { return b + 6 * d; }),
                     2e-3, "UPR");

    Series pricev = Combine(SampleDeviation(c, 20), StatAverage(c, 20),
                            [](double d, double m) { return d / m * 100; });
    lines = Run("PRICEV");
    ExpectSeriesNear(lines[0], pricev, 5e-3, "PRICEV");
    ExpectSeriesNear(lines[1], StatAverage(pricev, 6), 5e-3, "MAPV");
}

TEST_F(BuiltinStatisticsTest, CciIsTheTypicalPriceOverItsMeanDeviation) {
    // The three prices are added and divided in single precision and only then widened.
    Series typ = Field(m_bars, [](const tag_BarRecord& b) {
        return static_cast<double>((b.fHigh + b.fLow + b.fClose) / 3.0f);
    });
    // Both the distance and the mean deviation use the same 14 bars, so the first value is at bar
    // 13. A price 2 above its average with a mean deviation of 1 gives 2 / 0.015, about 133.3.
    Series cci =
        Combine(Combine(typ, StatAverage(typ, 14), [](double t, double m) { return t - m; }),
                MeanDeviation(typ, 14), [](double d, double md) { return d / (0.015 * md); });
    std::vector<float> line = Run("CCI")[0];
    ASSERT_EQ(line.size(), cci.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (std::isnan(cci[i])) {
            EXPECT_FALSE(FmlIsValid(line[i])) << i;
        } else {
            // The tolerance is relative for large values and absolute below 1: 0.2 at a value of
            // 200, but 0.001 at 0.3, where a relative bound would shrink towards zero.
            EXPECT_NEAR(line[i], cci[i], 1e-3 * std::max(1.0, std::fabs(cci[i]))) << i;
        }
    }
}

TEST_F(BuiltinStatisticsTest, AccerIsTheSlopeOverTheClose) {
    Series c = Closes();
    // Dividing by the close turns the slope into a share of the price per bar: a rise of 0.1 per
    // bar at a close of 10 gives 0.01. The absolute tolerance below suits values this small.
    Series accer = Combine(LineSlope(c, 8), c, [](double s, double x) { return s / x; });
    std::vector<float> line = Run("ACCER")[0];
    for (size_t i = 0; i < line.size(); ++i) {
        if (std::isnan(accer[i])) {
            EXPECT_FALSE(FmlIsValid(line[i])) << i;
        } else {
            EXPECT_NEAR(line[i], accer[i], 1e-6) << i;
        }
    }
}

TEST_F(BuiltinStatisticsTest, TurnoverAndTheCloseAgainstTheIndex) {
    // The two divisions by 100 cancel, leaving volume over capital in percent: 25,000 against
    // 2.5e6 gives 250 / 25,000 * 100 = 1.
    Series hsl = Field(m_bars, [&](const tag_BarRecord& b) {
        return 100.0 * (b.fVolume / 100.0) / (m_fCapital / 100.0);
    });
    std::vector<std::vector<float>> lines = Run("HSL");
    ExpectSeriesNear(lines[0], hsl, 1e-5, "HSL");
    ExpectSeriesNear(lines[1], StatAverage(hsl, 5), 1e-5, "MAHSL");

    // Closes are paired by position, which works because both series have 2,000 bars. A close of
    // 15 against an index of 30 gives 500.
    Series xt;
    for (size_t i = 0; i < m_bars.size(); ++i)
        xt.push_back(double{m_bars[i].fClose} / double{m_index[i].fClose} * 1000.0);
    lines = Run("XT");
    ExpectSeriesNear(lines[0], xt, 1e-5, "XT");
    ExpectSeriesNear(lines[1], StatAverage(xt, 10), 1e-5, "MAXT");
}

}  // namespace
