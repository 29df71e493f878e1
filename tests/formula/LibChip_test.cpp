// The chip distribution functions through formula texts, against a model
// written out per cell in double precision in the test (the grid and the
// cells of the bars placed as the single-precision steps place them), over
// random walks on the cent grid with capital per date from the stub host.
#include "formula/LibChip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "LibFixture.h"
#include "LibraryFixture.h"

namespace {

constexpr double kRelative = 1e-4;
const float kInf = std::numeric_limits<float>::infinity();

// The chip model of the test.
struct Model {
    double fHigh = 0, fLow = 0;
    int64_t nBottom = 0, nTop = 0, nCells = 0, nStart = 0;
    std::vector<double> cells;
    int64_t lo = 0, hi = 0;  // cells of the last bar added

    // False when the bars give no grid.
    bool Init(const std::vector<tag_BarRecord>& bars) {
        float h = bars[0].fHigh, l = bars[0].fLow;
        for (const tag_BarRecord& bar : bars) {
            h = std::max(h, float{bar.fHigh});
            l = std::min(l, float{bar.fLow});
        }
        if (h > 10000 || l > 10000) return false;
        fHigh = h;
        fLow = l;
        nBottom = static_cast<int64_t>(l * 100.0f + 1.0f);
        nTop = static_cast<int64_t>(h * 100.0f - 1.0f);
        nCells = nTop - nBottom + 1;
        if (nCells <= 0) return false;
        int64_t n = static_cast<int64_t>(bars.size());
        nStart = nCells * n > 5000000 ? std::max<int64_t>(0, n - 5000000 / nCells) : 0;
        cells.assign(static_cast<size_t>(nCells), 0.0);
        return true;
    }
    int64_t Cell(float fPrice) const {
        float x = fPrice * 100.0f;
        x = std::min(static_cast<float>(nTop), std::max(static_cast<float>(nBottom), x));
        return static_cast<int64_t>(x) - nBottom;
    }
    // False when the bar is skipped for want of capital.
    bool Add(const tag_BarRecord& bar, double fCapital, bool bSkipAtTolerance = false) {
        if (bSkipAtTolerance ? fCapital <= 1e-5 : fCapital < 1e-5) return false;
        if (std::isnan(fCapital)) return false;
        double v = bar.fVolume;
        for (double& d : cells)
            d *= 1.0 - v / fCapital;
        lo = Cell(bar.fLow);
        hi = Cell(bar.fHigh);
        int64_t mid = (lo + hi) / 2;
        if (mid == lo || mid == hi) {
            cells[mid] += v;
            return true;
        }
        double a = static_cast<double>(mid - lo);
        for (int64_t c = lo; c < mid; ++c)
            cells[c] += static_cast<double>(c - lo) * v / (a * a);
        for (int64_t c = mid; c <= hi; ++c)
            cells[c] += v / a * static_cast<double>(hi - c) / static_cast<double>(hi - mid);
        return true;
    }
    void Clear() { cells.assign(cells.size(), 0.0); }
    int64_t Limit(float fPrice) const {
        float x = fPrice * 100.0f - static_cast<float>(nBottom);
        return static_cast<int64_t>(std::min(x, static_cast<float>(nTop - nBottom)));
    }
    double Sum(int64_t k) const {
        double s = 0;
        for (int64_t c = 0; c <= k && c < nCells; ++c)
            s += cells[c];
        return s;
    }
    double Value(int64_t k) const {
        double s = 0;
        for (int64_t c = 0; c <= k && c < nCells; ++c)
            s += static_cast<double>(nBottom + c) * 0.01 * cells[c];
        return s;
    }
    double Share(float fPrice) const {
        int64_t k = Limit(fPrice);
        return k < 0 ? 0.0 : Sum(k) / Sum(nCells - 1);
    }
    // The price of the first cell at which the running sum reaches the
    // target.
    double CostAt(double fTarget) const {
        double s = 0;
        for (int64_t c = 0; c < nCells; ++c) {
            s += cells[c];
            if (s >= fTarget) return fLow + static_cast<double>(c) * (fHigh - fLow) / nCells;
        }
        return 0;
    }
};

// Capital per bar: a few million shares, some bars without.
std::vector<float> CapitalSeries(size_t n, uint32_t nSeed) {
    std::mt19937 rng(nSeed);
    std::vector<float> capital;
    for (size_t i = 0; i < n; ++i) {
        int nDraw = std::uniform_int_distribution<int>(0, 99)(rng);
        float f = static_cast<float>(std::uniform_int_distribution<int>(1000000, 4000000)(rng));
        capital.push_back(i > 0 && nDraw < 3 ? (nDraw == 0 ? 0.0f : nDraw == 1 ? -5.0f : kNaN) : f);
    }
    return capital;
}

class ChipTest : public LibFixture {
protected:
    // The capital of the bars' dates: circulating as given, total twice it.
    void ServeCapital(const std::vector<tag_BarRecord>& bars, const std::vector<float>& capital,
                      const char* pszCode = "600000") {
        StubSecurity& security = m_host.Security(pszCode, 1);
        security.capital.clear();
        for (size_t i = 0; i < bars.size(); ++i)
            security.capital[BarDateOf(bars[i])] = {2.0f * capital[i], capital[i]};
    }
    std::vector<float> Run(const std::string& strText, const std::vector<tag_BarRecord>& bars,
                           const char* pszCode = "600000") {
        CalcRun run = RunText(strText, bars, 4, pszCode, 1);
        EXPECT_EQ(run.nResult, 0) << strText;
        return run.nResult == 0 ? run.Values(0) : InvalidSeries(bars.size());
    }

    StubHost m_host;
};

// The share model behind WINNER, PWINNER and LWINNER.
std::vector<float> ToFloats(const std::vector<double>& values) {
    std::vector<float> out;
    for (double d : values)
        out.push_back(std::isnan(d) ? Invalid() : static_cast<float>(d));
    return out;
}

TEST_F(ChipTest, FunctionsFollowTheModelOverARandomWalk) {
    std::vector<tag_BarRecord> bars = RandomWalk(1200, 41);
    std::vector<float> capital = CapitalSeries(bars.size(), 5);
    ServeCapital(bars, capital);
    size_t n = bars.size();
    Model model;
    ASSERT_TRUE(model.Init(bars));
    ASSERT_GT(model.nCells, 200);
    const double kNone = std::nan("");

    // COST(85) and COST(50): the target may fall at a cell border, where
    // a float sum may cross one cell earlier or later.
    for (float fPercent : {85.0f, 50.0f}) {
        Model m = model;
        std::vector<float> got = Run("X:COST(" + std::to_string(fPercent) + ");", bars);
        double fLast = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!m.Add(bars[i], capital[i], true)) {
                ASSERT_TRUE(FmlIsValid(got[i])) << i;
                EXPECT_NEAR(got[i], fLast, 1e-4 * std::max(1.0, fLast)) << i;
                continue;
            }
            double fTotal = m.Sum(m.nCells - 1);
            double p = fPercent / 100.0;
            double fLow = m.CostAt(fTotal * p * (1 - 1e-5));
            double fHigh = m.CostAt(fTotal * p * (1 + 1e-5));
            ASSERT_TRUE(FmlIsValid(got[i])) << i;
            EXPECT_GE(got[i], fLow - 1e-4 * fLow) << "COST(" << fPercent << ") bar " << i;
            EXPECT_LE(got[i], fHigh + 1e-4 * fHigh) << "COST(" << fPercent << ") bar " << i;
            fLast = got[i];
        }
    }

    // WINNER(C) and COSTEX(C-1,C+1).
    {
        Model m = model;
        std::vector<double> winner(n, kNone), costex(n, kNone);
        for (size_t i = 0; i < n; ++i) {
            if (!m.Add(bars[i], capital[i])) continue;
            double fTotal = m.Sum(m.nCells - 1);
            winner[i] = fTotal > 1e-5 ? m.Share(bars[i].fClose) : (i > 0 ? winner[i - 1] : kNone);
            int64_t kx = m.Limit(bars[i].fClose - 1.0f), ky = m.Limit(bars[i].fClose + 1.0f);
            double w = m.Value(kx) - m.Value(ky);
            costex[i] =
                std::fabs(w) > 1e-5 ? w / (m.Sum(kx) - m.Sum(ky)) : (i > 0 ? costex[i - 1] : kNone);
        }
        EXPECT_TRUE(SameSeries(Run("X:WINNER(C);", bars), ToFloats(winner), kRelative));
        EXPECT_TRUE(SameSeries(Run("X:COSTEX(C-1,C+1);", bars), ToFloats(costex), kRelative));
    }

    // PWINNER(10,C): the chips as they stood ten bars earlier.
    {
        Model m = model;
        std::vector<double> share(n, kNone);
        const size_t kBack = 10;
        for (size_t i = 0; i + kBack < n; ++i) {
            if (!m.Add(bars[i], capital[i])) continue;
            size_t j = i + kBack;
            share[j] = m.Sum(m.nCells - 1) > 0 ? m.Share(bars[j].fClose) : share[j - 1];
        }
        EXPECT_TRUE(SameSeries(Run("X:PWINNER(10,C);", bars), ToFloats(share), kRelative));
    }

    // LWINNER(5,C): the chips of the last five bars only.
    {
        Model m = model;
        std::vector<double> share(n, kNone);
        for (size_t i = 4; i < n; ++i) {
            m.Clear();
            for (size_t b = i - 4; b <= i; ++b)
                m.Add(bars[b], capital[b]);
            share[i] = m.Sum(m.nCells - 1) > 0 ? m.Share(bars[i].fClose) : share[i - 1];
        }
        EXPECT_TRUE(SameSeries(Run("X:LWINNER(5,C);", bars), ToFloats(share), kRelative));
    }

    // PPART(10): the product of the kept fractions at the last capital.
    {
        std::vector<double> part(n, kNone);
        double c = capital[n - 1];
        for (size_t i = 10; i < n; ++i) {
            double f = 1;
            for (size_t j = i - 10; j < i; ++j)
                f *= 1 - bars[j].fVolume / c;
            if (capital[i] > 1e-5) part[i] = f;
        }
        EXPECT_TRUE(SameSeries(Run("X:PPART(10);", bars), ToFloats(part), kRelative));
    }
}

TEST_F(ChipTest, WorkLimitDropsTheOldestBars) {
    // 2,000 cells (bottom 10.01, top 30.00) over 3,000 bars: 6,000,000
    // cell-bars, so processing starts at bar 500.
    std::vector<tag_BarRecord> bars = RandomWalk(3000, 9);
    for (tag_BarRecord& bar : bars) {
        bar.fHigh = std::min(float{bar.fHigh}, 30.0f);
        bar.fLow = std::max(float{bar.fLow}, 10.0f);
        bar.fHigh = std::max(float{bar.fHigh}, float{bar.fLow});
    }
    bars[0].fLow = 10.0f;
    bars[0].fHigh = 30.01f;
    ServeCapital(bars, std::vector<float>(bars.size(), 2e6f));
    for (const char* pszText : {"X:WINNER(C);", "X:COST(85);", "X:COSTEX(C-1,C+1);"}) {
        std::vector<float> got = Run(pszText, bars);
        EXPECT_EQ(FirstValidBar(got), 500) << pszText;
    }
    Model model;
    ASSERT_TRUE(model.Init(bars));
    EXPECT_EQ(model.nCells, 2000);
    std::vector<double> winner(bars.size(), std::nan(""));
    for (size_t i = 500; i < bars.size(); ++i) {
        model.Add(bars[i], 2e6);
        winner[i] = model.Share(bars[i].fClose);
    }
    EXPECT_TRUE(SameSeries(Run("X:WINNER(C);", bars), ToFloats(winner), kRelative));
}

TEST_F(ChipTest, PricesWithoutAGridWriteNothing) {
    struct Case {
        const char* pszName;
        int nBar;
        float fHigh, fLow;
    };
    const Case cases[] = {
        {"high above 10000", 30, 10000.5f, 20.0f},
        {"infinite high", 30, kInf, 20.0f},
        {"infinite low", 30, 25.0f, -kInf},
        {"NaN high at bar 0", 0, kNaN, 20.0f},
        {"NaN low at bar 0", 0, 25.0f, kNaN},
        {"low far below zero", 30, 25.0f, -1e30f},
        {"low a million below zero", 30, 25.0f, -1e6f},
        {"high above 1e30", 30, 1e30f, 20.0f},
    };
    std::vector<tag_BarRecord> walk = RandomWalk(200, 3);
    ServeCapital(walk, std::vector<float>(walk.size(), 2e6f));
    for (const Case& c : cases) {
        std::vector<tag_BarRecord> bars = walk;
        bars[c.nBar].fHigh = c.fHigh;
        bars[c.nBar].fLow = c.fLow;
        for (const char* pszText : {"X:COST(50);", "X:WINNER(C);", "X:COSTEX(C-1,C+1);",
                                    "X:PWINNER(3,C);", "X:LWINNER(3,C);"}) {
            EXPECT_TRUE(AllInvalid(Run(pszText, bars))) << c.pszName << " " << pszText;
        }
    }
    // A NaN price inside: that bar is left out, the others are written.
    std::vector<tag_BarRecord> bars = walk;
    bars[50].fLow = kNaN;
    std::vector<float> got = Run("X:WINNER(C);", bars);
    EXPECT_FALSE(FmlIsValid(got[50]));
    EXPECT_TRUE(FmlIsValid(got[49]));
    EXPECT_TRUE(FmlIsValid(got[51]));
}

TEST_F(ChipTest, ArgumentsOutsideTheirRangeWriteNothing) {
    std::vector<tag_BarRecord> bars = RandomWalk(120, 13);
    ServeCapital(bars, std::vector<float>(bars.size(), 2e6f));
    for (const char* pszText :
         {"X:COST(0);", "X:COST(0.0001);", "X:COST(100.5);", "X:COST(-5);", "X:PWINNER(-1,C);",
          "X:LWINNER(-1,C);", "X:PPART(-1);", "X:PWINNER(-1000000000,C);",
          "X:LWINNER(1000000000,C);", "X:PPART(1000000000);", "X:PPART(120);", "X:LWINNER(0,C);"}) {
        EXPECT_TRUE(AllInvalid(Run(pszText, bars))) << pszText;
    }
    // COST(100) is the first cell at which the whole total is reached.
    std::vector<float> got = Run("X:COST(100);", bars);
    EXPECT_EQ(FirstValidBar(got), 0);
    // WINNER below the grid is 0, above it 1.
    EXPECT_TRUE(SameSeries(Run("X:WINNER(0.01);", bars), std::vector<float>(bars.size(), 0.0f)));
    EXPECT_TRUE(SameSeries(Run("X:WINNER(9999);", bars), std::vector<float>(bars.size(), 1.0f)));
    // A price that is not a value gives no share.
    EXPECT_EQ(FirstValidBar(Run("X:WINNER(IF(CURRBARSCOUNT>115,DRAWNULL,C));", bars)), 5);
}

TEST_F(ChipTest, CapitalAnswerRules) {
    std::vector<tag_BarRecord> bars = RandomWalk(80, 17);
    const char* const kTexts[] = {"X:COST(50);", "X:WINNER(C);", "X:PPART(3);", "X:LFS;"};
    // A host that writes the capital and answers 0 still gives it.
    ServeCapital(bars, std::vector<float>(bars.size(), 2e6f));
    m_host.Security("600000", 1).forced[kFmlHostCapital] = 0;
    for (const char* pszText : kTexts)
        EXPECT_FALSE(AllInvalid(Run(pszText, bars))) << "answered 0: " << pszText;
    m_host.Security("600000", 1).forced.clear();
    // A first record of zeros counts as no answer.
    m_host.Security("600000", 1).capital[BarDateOf(bars[0])] = {0.0f, 0.0f};
    for (const char* pszText : kTexts)
        EXPECT_TRUE(AllInvalid(Run(pszText, bars))) << "first record zero: " << pszText;
    // No capital at all, or an index.
    m_host.Security("600000", 1).capital.clear();
    for (const char* pszText : kTexts)
        EXPECT_TRUE(AllInvalid(Run(pszText, bars))) << "no capital: " << pszText;
    ServeCapital(bars, std::vector<float>(bars.size(), 2e6f), "999999");
    for (const char* pszText : {"X:COST(50);", "X:WINNER(C);", "X:LFS;"})
        EXPECT_TRUE(AllInvalid(Run(pszText, bars, "999999"))) << "index: " << pszText;
}

TEST_F(ChipTest, ZeroNegativeAndNaNCapitalStayClean) {
    std::vector<tag_BarRecord> bars = RandomWalk(300, 23);
    std::vector<float> capital(bars.size(), 3e6f);
    for (size_t i = 1; i < bars.size(); i += 7)
        capital[i] = i % 3 == 0 ? 0.0f : i % 3 == 1 ? -1e6f : kNaN;
    ServeCapital(bars, capital);
    for (const char* pszText : {"X:WINNER(C);", "X:PWINNER(4,C);", "X:LWINNER(3,C);", "X:COST(70);",
                                "X:COSTEX(C-1,C+1);", "X:PPART(5);", "X:LFS;"}) {
        std::vector<float> got = Run(pszText, bars);
        EXPECT_FALSE(AllInvalid(got)) << pszText;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(!FmlIsValid(got[i]) || std::isfinite(got[i])) << pszText << " bar " << i;
        }
    }
    // WINNER skips the bars without capital.
    std::vector<float> got = Run("X:WINNER(C);", bars);
    EXPECT_FALSE(FmlIsValid(got[1]));
    EXPECT_TRUE(FmlIsValid(got[2]));
}

TEST_F(ChipTest, WindowWithoutCapitalKeepsThePreviousShare) {
    std::vector<tag_BarRecord> bars = RandomWalk(60, 31);
    std::vector<float> capital(bars.size(), 2e6f);
    // The first record is present, but bar 0's circulating capital is too
    // small to count; bars 20 to 39 have none.
    capital[0] = 1e-6f;
    for (size_t i = 20; i < 40; ++i)
        capital[i] = 0.0f;
    ServeCapital(bars, capital);
    std::vector<float> got = Run("X:LWINNER(3,C);", bars);
    // Bar 2's window holds only bars 1 and 2.
    EXPECT_EQ(FirstValidBar(got), 2);
    // From bar 22 on the window is empty: bar 21's share stands until the
    // capital returns.
    for (size_t i = 22; i < 40; ++i)
        EXPECT_TRUE(SameBits(got[i], got[21])) << i;
    // A window empty from the start stays invalid.
    capital.assign(bars.size(), 0.0f);
    capital[0] = 1e-6f;
    ServeCapital(bars, capital);
    EXPECT_TRUE(AllInvalid(Run("X:LWINNER(3,C);", bars)));
}

TEST_F(ChipTest, TriangleAndTurnoverEdges) {
    // Bars within one cell, two neighbouring cells and a wide range; bar 3
    // trades the whole capital, which empties the chips before its own.
    std::vector<tag_BarRecord> bars = DayBars({10, 10, 10, 10, 10, 10});
    const float afLow[] = {9.00f, 10.00f, 10.50f, 9.50f, 9.00f, 9.20f};
    const float afHigh[] = {11.00f, 10.00f, 10.51f, 10.50f, 9.01f, 10.80f};
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].fLow = afLow[i];
        bars[i].fHigh = afHigh[i];
        bars[i].fVolume = 1000.0f;
    }
    std::vector<float> capital(bars.size(), 10000.0f);
    capital[3] = 1000.0f;
    ServeCapital(bars, capital);
    Model model;
    ASSERT_TRUE(model.Init(bars));
    std::vector<double> below10(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        model.Add(bars[i], capital[i]);
        below10[i] = model.Share(9.999f);
    }
    EXPECT_TRUE(SameSeries(Run("X:WINNER(9.999);", bars), ToFloats(below10), kRelative));
    // After bar 3 only its own chips, all above 9.99 but its lowest cell.
    std::vector<float> got = Run("X:WINNER(9.999);", bars);
    EXPECT_GT(got[3], 0.4f);
    EXPECT_LT(got[3], 0.6f);
}

TEST_F(ChipTest, WarrantsCountTheirCapitalInHundreds) {
    std::vector<tag_BarRecord> bars = RandomWalk(100, 37);
    std::vector<float> capital(bars.size(), 4e8f);
    ServeCapital(bars, capital, "580001");
    // The warrant's turnover is a hundred times the share's.
    std::vector<float> scaled(bars.size(), 4e6f);
    ServeCapital(bars, scaled, "600000");
    EXPECT_TRUE(SameSeries(Run("X:WINNER(C);", bars, "580001"), Run("X:WINNER(C);", bars), 1e-6));
    EXPECT_TRUE(SameSeries(Run("X:COST(60);", bars, "580001"), Run("X:COST(60);", bars), 1e-6));
    // PWINNER takes the capital as delivered.
    ServeCapital(bars, capital, "600000");
    EXPECT_TRUE(
        SameSeries(Run("X:PWINNER(2,C);", bars, "580001"), Run("X:PWINNER(2,C);", bars), 1e-6));
}

TEST_F(ChipTest, PPartSetsTheAdjustmentFlag) {
    std::vector<tag_BarRecord> bars = RandomWalk(50, 43);
    ServeCapital(bars, std::vector<float>(bars.size(), 2e6f));
    CalcRun run = RunText("X:PPART(5);Y:TQFLAG;", bars);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(FirstValidBar(run.Values(0)), 5);
    EXPECT_EQ(run.Values(1).back(), 1.0f);
    run = RunText("X:PPART(0);Y:TQFLAG;", bars);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_TRUE(SameSeries(run.Values(0), std::vector<float>(bars.size(), 1.0f)));
    EXPECT_EQ(run.Values(1).back(), 0.0f);
}

}  // namespace
