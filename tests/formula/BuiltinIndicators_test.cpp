// The built-in indicator formulas whose functions are all in the library,
// run through the engine interface over a seeded random walk, against
// references written from their definitions in double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "EngineFixture.h"
#include "LibFixture.h"

namespace {

// Undefined values of the references are NaN.
using Series = std::vector<double>;
const double kUndefined = std::numeric_limits<double>::quiet_NaN();

Series Of(const std::vector<float>& x) {
    return Series(x.begin(), x.end());
}

// The value n bars back; the first value before the series starts.
Series RefBack(const Series& x, int n) {
    Series y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = x[i >= static_cast<size_t>(n) ? i - n : 0];
    return y;
}

// The average of the last n values, defined once n defined values stand.
Series Average(const Series& x, int n) {
    Series y(x.size(), kUndefined);
    for (size_t i = 0; i < x.size(); ++i) {
        if (i + 1 < static_cast<size_t>(n)) continue;
        double fSum = 0;
        for (int k = 0; k < n; ++k)
            fSum += x[i - k];
        y[i] = fSum / n;
    }
    return y;
}

// The sum of the last n values (fewer at the start).
Series Total(const Series& x, int n) {
    Series y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double fSum = 0;
        for (size_t k = 0; k < static_cast<size_t>(n) && k <= i; ++k)
            fSum += x[i - k];
        y[i] = fSum;
    }
    return y;
}

// Weighted smoothing from the first defined value: (m x + (n - m) y') / n.
Series Smooth(const Series& x, int n, int m) {
    Series y(x.size(), kUndefined);
    bool bStarted = false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!bStarted && std::isnan(x[i])) continue;
        y[i] = bStarted ? (m * x[i] + (n - m) * y[i - 1]) / n : x[i];
        bStarted = true;
    }
    return y;
}

Series Exponential(const Series& x, int n) {
    return Smooth(x, n + 1, 2);
}

Series Extreme(const Series& x, int n, bool bHigh) {
    Series y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double f = x[i];
        for (size_t k = 1; k < static_cast<size_t>(n) && k <= i; ++k)
            f = bHigh ? std::max(f, x[i - k]) : std::min(f, x[i - k]);
        y[i] = f;
    }
    return y;
}

template <typename Fn>
Series Map(size_t n, Fn fn) {
    Series y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = fn(i);
    return y;
}

class BuiltinIndicatorTest : public ::testing::Test {
protected:
    BuiltinIndicatorTest() {
        m_bars = RandomWalk(400, 17);
        m_c = Of(Closes(m_bars));
        m_h = Of(Highs(m_bars));
        m_l = Of(Lows(m_bars));
        for (const tag_BarRecord& bar : m_bars)
            m_v.push_back(bar.fVolume / 100.0f);  // VOL in hands of 100 shares
    }

    // The lines of a built-in formula at its default parameters.
    CalcRun Run(const char* pszCode) {
        tag_INDEXINFO* pRecord = m_engine.FindFormula(0, pszCode);
        EXPECT_NE(pRecord, nullptr);
        if (pRecord == nullptr) return {};
        for (int k = 0; k < pRecord->nParaNum; ++k) {
            for (int p = 0; p < kFmlPeriodKinds; ++p)
                pRecord->aPara[k].afValue[p] = pRecord->aPara[k].nDefault;
        }
        CalcRun run = RunThrough(m_engine, pRecord->nIndexNo, m_bars, pRecord->nLineNum);
        EXPECT_EQ(run.nResult, 0);
        return run;
    }

    // Line j against the reference wherever the reference is defined
    // (within fAbsolute plus fRelative of its magnitude).
    static void Expect(const CalcRun& run, size_t j, const Series& want, double fAbsolute,
                       double fRelative = 1e-5) {
        SCOPED_TRACE(j);
        std::vector<float> got = run.Values(j);
        ASSERT_EQ(got.size(), want.size());
        size_t nCompared = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            if (std::isnan(want[i])) continue;
            ASSERT_TRUE(FmlIsValid(got[i])) << "bar " << i;
            ASSERT_NEAR(got[i], want[i], fAbsolute + fRelative * std::fabs(want[i])) << "bar " << i;
            ++nCompared;
        }
        EXPECT_GT(nCompared, got.size() / 2);
    }

    CMainCalcInterface m_engine;
    StubHost m_host;
    std::vector<tag_BarRecord> m_bars;
    Series m_c, m_h, m_l, m_v;
};

TEST_F(BuiltinIndicatorTest, OscillatorsMatchTheirDefinitions) {
    size_t n = m_c.size();
    // KDJ(9,3,3): the raw stochastic smoothed twice.
    Series hh = Extreme(m_h, 9, true), ll = Extreme(m_l, 9, false);
    Series rsv = Map(n, [&](size_t i) { return (m_c[i] - ll[i]) / (hh[i] - ll[i]) * 100; });
    Series k = Smooth(rsv, 3, 1), d = Smooth(k, 3, 1);
    CalcRun run = Run("KDJ");
    Expect(run, 0, k, 1e-3);
    Expect(run, 1, d, 1e-3);
    Expect(run, 2, Map(n, [&](size_t i) { return 3 * k[i] - 2 * d[i]; }), 3e-3);
    // WR(10,6).
    run = Run("WR");
    for (int j = 0; j < 2; ++j) {
        int w = j == 0 ? 10 : 6;
        Series h = Extreme(m_h, w, true), l = Extreme(m_l, w, false);
        Expect(run, j, Map(n, [&](size_t i) { return 100 * (h[i] - m_c[i]) / (h[i] - l[i]); }),
               1e-3);
    }
    // RSI(6,12,24): Wilder's smoothing of the rises over that of the moves;
    // the first bar, without a move, gives nothing.
    Series prev = RefBack(m_c, 1);
    Series up = Map(n, [&](size_t i) { return std::max(m_c[i] - prev[i], 0.0); });
    Series move = Map(n, [&](size_t i) { return std::fabs(m_c[i] - prev[i]); });
    run = Run("RSI");
    const int anRsi[] = {6, 12, 24};
    for (int j = 0; j < 3; ++j) {
        Series a = Smooth(up, anRsi[j], 1), b = Smooth(move, anRsi[j], 1);
        Expect(run, j, Map(n, [&](size_t i) { return i == 0 ? kUndefined : a[i] / b[i] * 100; }),
               1e-3);
    }
    // PSY(12,6): the share of rising bars.
    Series rising = Map(n, [&](size_t i) { return m_c[i] - 0.00001 > prev[i] ? 1.0 : 0.0; });
    Series count = Total(rising, 12);
    Series psy = Map(n, [&](size_t i) { return count[i] / 12 * 100; });
    run = Run("PSY");
    Expect(run, 0, psy, 1e-4);
    Expect(run, 1, Average(psy, 6), 1e-4);
}

TEST_F(BuiltinIndicatorTest, TrendIndicatorsMatchTheirDefinitions) {
    size_t n = m_c.size();
    Series prev = RefBack(m_c, 1);
    // ATR(14): the true range and its average.
    Series tr = Map(n, [&](size_t i) {
        return std::max(
            {m_h[i] - m_l[i], std::fabs(prev[i] - m_h[i]), std::fabs(prev[i] - m_l[i])});
    });
    CalcRun run = Run("ATR");
    Expect(run, 0, tr, 1e-6);
    Expect(run, 1, Average(tr, 14), 1e-5);
    // DMI(14,6): directional movement over the true range.
    Series highPrev = RefBack(m_h, 1), lowPrev = RefBack(m_l, 1);
    Series hd = Map(n, [&](size_t i) { return m_h[i] - highPrev[i]; });
    Series ld = Map(n, [&](size_t i) { return lowPrev[i] - m_l[i]; });
    Series mtr = Total(tr, 14);
    // The language compares with a tolerance: on the cent grid, "greater"
    // means by a cent (float differences of equal moves differ a little).
    auto greater = [](double a, double b) { return a - b > 0.005; };
    Series dmp = Total(
        Map(n, [&](size_t i) { return greater(hd[i], 0) && greater(hd[i], ld[i]) ? hd[i] : 0; }),
        14);
    Series dmm = Total(
        Map(n, [&](size_t i) { return greater(ld[i], 0) && greater(ld[i], hd[i]) ? ld[i] : 0; }),
        14);
    Series pdi = Map(n, [&](size_t i) { return dmp[i] * 100 / mtr[i]; });
    Series mdi = Map(n, [&](size_t i) { return dmm[i] * 100 / mtr[i]; });
    Series dx = Map(n, [&](size_t i) {
        return i == 0 ? kUndefined : std::fabs(mdi[i] - pdi[i]) / (mdi[i] + pdi[i]) * 100;
    });
    // DX starts at bar 1, its average six bars later.
    Series dxAverage = Average(Series(dx.begin() + 1, dx.end()), 6);
    Series adx(n, kUndefined);
    for (size_t i = 6; i < n; ++i)
        adx[i] = dxAverage[i - 1];
    run = Run("DMI");
    Expect(run, 0, pdi, 1e-3);
    Expect(run, 1, mdi, 1e-3);
    Expect(run, 2, adx, 2e-3);
    Expect(run, 3,
           Map(n, [&](size_t i) { return i < 12 ? kUndefined : (adx[i] + adx[i - 6]) / 2; }), 2e-3);
    // DMA(10,50,10), MTM(12,6), ROC(12,6), BIAS(6,12,24).
    Series fast = Average(m_c, 10), slow = Average(m_c, 50);
    Series dif = Map(n, [&](size_t i) { return fast[i] - slow[i]; });
    Series difAverage = Average(Series(dif.begin() + 49, dif.end()), 10);  // DIF from bar 49
    run = Run("DMA");
    Expect(run, 0, dif, 1e-3);
    Expect(run, 1, Map(n, [&](size_t i) { return i < 49 ? kUndefined : difAverage[i - 49]; }),
           1e-3);
    Series back12 = RefBack(m_c, 12);
    Series mtm = Map(n, [&](size_t i) { return m_c[i] - back12[i]; });
    run = Run("MTM");
    Expect(run, 0, mtm, 1e-4);
    Expect(run, 1, Average(mtm, 6), 1e-4);
    Series roc = Map(n, [&](size_t i) { return 100 * (m_c[i] - back12[i]) / back12[i]; });
    run = Run("ROC");
    Expect(run, 0, roc, 1e-3);
    Expect(run, 1, Average(roc, 6), 1e-3);
    run = Run("BIAS");
    const int anBias[] = {6, 12, 24};
    for (int j = 0; j < 3; ++j) {
        Series ma = Average(m_c, anBias[j]);
        Expect(run, j, Map(n, [&](size_t i) { return (m_c[i] - ma[i]) / ma[i] * 100; }), 1e-3);
    }
}

TEST_F(BuiltinIndicatorTest, VolumeAndTripleSmoothingMatchTheirDefinitions) {
    size_t n = m_c.size();
    Series prev = RefBack(m_c, 1);
    // OBV(30): volumes added on rising bars, taken off on falling ones.
    Series obv(n);
    double fTotal = 0;
    double fScale = 0;  // what the single-precision running total can drift by
    for (size_t i = 0; i < n; ++i) {
        if (std::fabs(m_c[i] - prev[i]) >= 0.00001) fTotal += m_c[i] > prev[i] ? m_v[i] : -m_v[i];
        obv[i] = fTotal;
        fScale += m_v[i];
    }
    CalcRun run = Run("OBV");
    Expect(run, 0, obv, 1e-5 * fScale);
    Expect(run, 1, Average(obv, 30), 1e-5 * fScale);
    // TRIX(12,9): the rate of change of a triple exponential average.
    Series mtr = Exponential(Exponential(Exponential(m_c, 12), 12), 12);
    Series mtrPrev = RefBack(mtr, 1);
    Series trix = Map(n, [&](size_t i) { return (mtr[i] - mtrPrev[i]) / mtrPrev[i] * 100; });
    run = Run("TRIX");
    Expect(run, 0, trix, 1e-3);
    Expect(run, 1, Average(trix, 9), 1e-3);
}

}  // namespace
