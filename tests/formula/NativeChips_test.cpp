// The chip-distribution natives against references written out from their
// definitions: the cent grid of SSR and SSRP in double precision with the
// decay and the spread per cell, the 200-cell table of PAV and PAVE with
// its integer counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "NativeFixture.h"

namespace {

using Bars = std::vector<tag_BarRecord>;

struct GridRef {
    DSeries line;
    std::vector<bool> skip;  // bars whose band edge lies within rounding of a cell
};

// Each cell holds the shares last traded at one cent of price. A bar first shrinks all cells by
// its share of turnover, then spreads its own volume over its range. The line is the average cost,
// or with bBand the percentage of shares whose cost lies near that average.
GridRef RefGrid(const Bars& bars, const std::vector<float>& tradable, bool bBand, int nPercent) {
    size_t n = bars.size();
    GridRef out{DSeries(n, kNone), std::vector<bool>(n, false)};
    // Only the last 720 bars enter the cells; with 2000 bars the first is bar 1280. The band line
    // takes its price range from those bars, the cost line from the whole history.
    size_t s = n >= 720 ? n - 720 : 0;
    double lowest = 1e300, highest = -1e300;
    for (size_t i = bBand ? s : 0; i < n; ++i) {
        lowest = std::min(lowest, static_cast<double>(bars[i].fLow));
        highest = std::max(highest, static_cast<double>(bars[i].fHigh));
    }
    if (!(lowest >= kTol && lowest <= 1000 && highest >= kTol && highest <= 1000)) return out;
    // Prices become cents in single precision (20.15f * 100 is 2015 there).
    long long lo = static_cast<long long>(static_cast<float>(lowest) * 100.0f - 1.0f);
    // One spare cent is kept at each end: a low of 20.15 and a high of 21 give cells 2014 to 2101.
    // Cell k is stored at k - lo.
    long long hi = static_cast<long long>(static_cast<float>(highest) * 100.0f + 1.0f);
    std::vector<double> cells(static_cast<size_t>(hi - lo + 1), 0.0);
    // Clamping before the cast keeps the index inside the grid, even for a band edge that reaches
    // past the lowest or highest price.
    auto clampCell = [&](double f) {
        return static_cast<long long>(
            std::clamp(f, static_cast<double>(lo), static_cast<double>(hi)));
    };
    for (size_t i = s; i < n; ++i) {
        double f = tradable[i];
        // Such a bar leaves the cells untouched, without decay or new volume, and the next bar
        // carries on from them.
        if (f < kTol) {
            if (i > 0) out.line[i] = out.line[i - 1];
            continue;
        }
        // The decay must come before the bar's own volume is added, or the new shares would shrink
        // too. A volume of 40000 out of 400000 leaves 90% of each cell.
        for (double& cell : cells)
            cell *= 1 - bars[i].fVolume / f;
        // Both ends count, so a bar with one price still fills one cell. A volume of 40000 over 10
        // cells adds 4000 to each.
        long long kl = clampCell(bars[i].fLow * 100.0f), kh = clampCell(bars[i].fHigh * 100.0f);
        for (long long k = kl; k <= kh; ++k)
            cells[k - lo] += bars[i].fVolume / static_cast<double>(kh - kl + 1);
        double total = 0;
        for (double cell : cells)
            total += cell;
        total /= 10000;
        double avg = 0;
        // The factor 10000 cancels here, leaving the mean of the cents weighted by shares, and the
        // division by 100 turns it back into a price. An empty grid gives 0 and avoids dividing by
        // zero.
        for (long long k = lo; total != 0 && k <= hi; ++k)
            avg += k * (cells[k - lo] / 10000 / total) / 100;
        if (!bBand) {
            out.line[i] = avg;
            continue;
        }
        // The close times a percentage is already in cents: 20 * 5 = 100 cents is 5% of 20. With
        // an average cost of 19.5 the band runs from 1850 to 2050.
        double b = bars[i].fClose * nPercent, a = avg * 100;
        // The average cost in cents carries single-precision sums over the
        // grid: an edge this close to a cell may fall on either side.
        auto nearEdge = [](double x) { return std::fabs(x - std::round(x)) < 0.05; };
        out.skip[i] = nearEdge(a - b) || nearEdge(a + b);
        long long from = clampCell(a - b), to = clampCell(a + b);
        double band = 0;
        for (long long k = from; k <= to; ++k)
            band += cells[k - lo];
        // total was divided by 10000, so dividing band by 100 and by total yields a percentage:
        // half of the shares inside the band gives 50.
        out.line[i] = to >= from && total != 0 ? band / 100 / total : 0;
    }
    return out;
}

// PAV's profitable and trapped shares (lines O0 and O1 of PAV). The table
// holds integer counts cut from single-precision products, so its steps are
// written in single precision; the shares are taken in double.
std::vector<DSeries> RefTable(const Bars& bars, float f) {
    // Cell 0 sits at the highest price so far, and cell j stands for the price top - j * cell. The
    // previous range starts equal to the first bar's, so bar 0 never remaps the table.
    size_t n = bars.size();
    std::vector<DSeries> out(2, DSeries(n, kNone));
    std::vector<uint32_t> cells(200, 0);
    float top = bars[0].fHigh, bottom = bars[0].fLow;
    float prevTop = top, prevBottom = bottom, prevCell = (top - bottom) / 200;
    // 4294967040 is the largest float below 2^32, so the cast stays in range. Negative numbers and
    // NaN fail x > 0 and become 0.
    auto count = [](float x) -> uint32_t {
        return x > 0 ? static_cast<uint32_t>(std::min(x, 4294967040.0f)) : 0;
    };
    const float eps = 0.00001f;
    for (size_t i = 0; i < n; ++i) {
        top = std::max(top, float{bars[i].fHigh});
        bottom = std::min(bottom, float{bars[i].fLow});
        float cell = (top - bottom) / 200;
        // While all prices so far are practically equal there is no cell size to divide by; the
        // bar adds no shares and its lines stay kNone.
        if (cell >= eps) {
            // top and bottom only move outward. When either does, the cells get larger and the old
            // counts have to be moved into a table with the new size.
            if (prevBottom - bottom > eps || top - prevTop > eps) {
                std::vector<uint32_t> fresh(200, 0);
                for (int j = 0; j < 200; ++j) {
                    if (cells[j] == 0) continue;
                    float u = static_cast<float>(j) * prevCell / cell;
                    int k = static_cast<int>(u);
                    float r = u - static_cast<float>(k);
                    float c = static_cast<float>(cells[j]);
                    // An old cell that reaches past the end of new cell k is split between k and
                    // the next; otherwise it moves whole. With sizes 0.75 and 1, old cell 5 lands
                    // at 3.75 and is split between 3 and 4, while old cell 4 lands at 3.0 and
                    // stays in 3.
                    if (prevCell - eps >= cell - cell * r + eps) {
                        fresh[k] += count(r * c);
                        fresh[std::min(k + 1, 199)] += count((1.0f - r) * c);
                    } else {
                        fresh[k] += cells[j];
                    }
                }
                cells = fresh;
            }
            // A volume above f makes keep negative, and count then empties the cell.
            float keep = 1.0f - bars[i].fVolume / f;
            for (uint32_t& c : cells)
                c = count(static_cast<float>(c) * keep);
            float uh = (top - bars[i].fHigh) / cell, ul = (top - bars[i].fLow) / cell;
            long long kh = static_cast<long long>(uh), kl = static_cast<long long>(ul);
            if (kh >= 0 && kh < 200 && kl >= kh) {
                // A low at the bottom of the range gives ul of about 200, one past the last cell,
                // hence the limit of 199. With uh = 10 and ul = 14 the cells 10 to 14 each receive
                // a fifth of the volume.
                for (long long k = kh; k <= std::min(kl, 199LL); ++k)
                    cells[k] += count(bars[i].fVolume / (ul - uh + 1.0f));
            }
            double p = 0, t = 0;
            for (int j = 0; j < 200; ++j) {
                // This is an integer division, so a cell with fewer than 1000 shares counts as
                // empty.
                double chips = cells[j] / 1000;
                if (bars[i].fClose >= top - static_cast<float>(j) * cell + eps) {
                    p += chips;
                } else {
                    t += chips;
                }
            }
            // Without one cell of at least 1000 shares there is nothing to take a share of, and
            // the bar stays kNone. With p = 30 and t = 10 the lines are 75 and -25.
            if (p + t > kTol) {
                out[0][i] = p / (p + t) * 100;
                out[1][i] = -t / (p + t) * 100;
            }
        }
        // These are updated even when the cell size was too small, so the next bar compares its
        // range with this one.
        prevTop = top;
        prevBottom = bottom;
        prevCell = cell;
    }
    return out;
}

DSeries Smoothed(DSeries x, int nN) {
    RefSmooth(x, nN);
    return x;
}
DSeries SumFrom(const DSeries& a, const DSeries& b) {
    DSeries out(a.size(), kNone);
    for (size_t j = std::max(FirstOf(a), FirstOf(b)); j < a.size(); ++j)
        out[j] = a[j] + b[j];
    return out;
}

// Volumes large enough for the chips of the cell table.
Bars ChipWalk(size_t n, unsigned nSeed) {
    Bars bars = WalkDays(n, nSeed);
    // A volume is spread over up to 200 cells, and RefTable drops what is left after whole
    // thousands in each; unscaled volumes could vanish there.
    for (tag_BarRecord& bar : bars)
        bar.fVolume *= 1000.0f;
    return bars;
}

class NativeChipsTest : public NativeTest {};

TEST_F(NativeChipsTest, CentGridFollowsItsDefinition) {
    // 300 bars fit wholly inside the 720-bar window, while 2000 bars make it start at bar 1280.
    for (size_t n : {300u, 2000u}) {
        Bars bars = WalkDays(n, static_cast<unsigned>(n));
        std::vector<float> tradable(n, 4e5f);
        SetCapital(bars, 8e5f, 4e5f);
        // A bar without tradable shares repeats the previous value.
        tradable[n - 10] = 0.0f;
        // The host has to say the same as the tradable vector given to the reference, so both
        // treat this date as one without shares.
        m_host.Security("600000", 1).capital[BarDateOf(bars[n - 10])] = {8e5f, 0.0f};
        for (bool bBand : {false, true}) {
            GridRef ref = RefGrid(bars, tradable, bBand, 5);
            CalcRun run = RunNative(bBand ? "SSR" : "SSRP", 3, {5, 10, 5}, bars);
            ASSERT_EQ(run.nResult, 0);
            std::vector<float> line = run.Values(0);
            // Bars too close to a cell edge take the reference value in this copy, so they cannot
            // fail. run keeps the native's own numbers for the checks below.
            for (size_t i = 0; i < n; ++i) {
                if (ref.skip[i]) line[i] = static_cast<float>(ref.line[i]);
            }
            std::string strWhat = std::string(bBand ? "SSR " : "SSRP ") + std::to_string(n);
            ExpectSeriesNear(line, ref.line, 1e-4, strWhat);
            EXPECT_EQ(run.Values(0)[n - 10], run.Values(0)[n - 11]) << strWhat;
            // The averages smooth the line as the native wrote it.
            DSeries written(n, kNone);
            for (size_t i = 0; i < n; ++i) {
                if (FmlIsValid(run.Values(0)[i])) written[i] = run.Values(0)[i];
            }
            ExpectLine(run, 1, Smoothed(written, 5), 1e-4, strWhat);
            ExpectLine(run, 2, Smoothed(written, 10), 1e-4, strWhat);
        }
    }
}

TEST_F(NativeChipsTest, SsrWindowStartsRightBeyondSixteenBits) {
    Bars bars = WalkDays(40000, 40);
    std::vector<float> tradable(bars.size(), 4e5f);
    SetCapital(bars, 8e5f, 4e5f);
    GridRef ref = RefGrid(bars, tradable, true, 5);
    CalcRun run = RunNative("SSR", 3, {5, 10, 5}, bars);
    std::vector<float> line = run.Values(0);
    // The window starts at bar 40000 - 720 = 39280, so 39279 is the last bar without a value. The
    // bar count is beyond 32767, where a signed 16-bit index would wrap.
    EXPECT_FALSE(FmlIsValid(line[40000 - 721]));
    for (size_t i = 0; i < line.size(); ++i) {
        if (ref.skip[i]) line[i] = static_cast<float>(ref.line[i]);
    }
    ExpectSeriesNear(line, ref.line, 1e-4, "SSR 40000");
}

TEST_F(NativeChipsTest, CentGridWritesNothingOutsideItsPrices) {
    Bars walk = WalkDays(100, 7);
    SetCapital(walk, 8e5f, 4e5f);
    struct Case {
        const char* pszWhat;
        size_t nBar;
        float fHigh, fLow;
    };
    for (Case c : {Case{"above 1000", 50, 1000.5f, 20.0f}, Case{"huge", 50, 1e30f, 20.0f},
                   Case{"NaN high", 50, kNaN, 20.0f}, Case{"infinite low", 50, 20.0f, -INFINITY},
                   Case{"zero low", 50, 21.0f, 0.0f}}) {
        // Each case starts from a fresh copy, so a single bad bar has to empty all three lines.
        // With 100 bars, bar 50 lies inside the window of both natives.
        Bars bars = walk;
        bars[c.nBar].fHigh = c.fHigh;
        bars[c.nBar].fLow = c.fLow;
        for (const char* pszCode : {"SSR", "SSRP"}) {
            CalcRun run = RunNative(pszCode, 3, {5, 10, 5}, bars);
            EXPECT_EQ(run.nResult, 0);
            for (int j = 0; j < 3; ++j)
                EXPECT_TRUE(AllInvalid(run.Values(j))) << pszCode << " " << c.pszWhat;
        }
    }
    // Without capital the line stays empty.
    m_host.Security("600000", 1).capital.clear();
    CalcRun run = RunNative("SSRP", 3, {5, 10, 5}, walk);
    EXPECT_TRUE(AllInvalid(run.Values(0)));
}

TEST_F(NativeChipsTest, CellTableFollowsItsDefinition) {
    Bars bars = ChipWalk(2000, 31);
    SetTradable(3e8f);
    std::vector<DSeries> ref = RefTable(bars, 3e8f);
    CalcRun run = RunNative("PAV", 5, {5, 10}, bars);
    ASSERT_EQ(run.nResult, 0);
    DSeries o2 = Smoothed(ref[0], 5), o3 = Smoothed(ref[1], 10);
    ExpectLine(run, 0, ref[0], 1e-4, "PAV");
    ExpectLine(run, 1, ref[1], 1e-4, "PAV");
    ExpectLine(run, 2, o2, 1e-4, "PAV");
    ExpectLine(run, 3, o3, 1e-4, "PAV");
    ExpectLine(run, 4, SumFrom(o2, o3), 1e-4, "PAV");

    run = RunNative("PAVE", 3, {5, 10}, bars);
    DSeries e1 = Smoothed(ref[1], 10), e2 = Smoothed(ref[0], 5);
    ExpectLine(run, 0, Smoothed(ref[1], 2), 1e-4, "PAVE");
    ExpectLine(run, 1, e1, 1e-4, "PAVE");
    ExpectLine(run, 2, SumFrom(e1, e2), 1e-4, "PAVE");
}

TEST_F(NativeChipsTest, CellTableNeedsTradableSharesAndARange) {
    Bars bars = ChipWalk(100, 5);
    // No kind-105 answer, zero and NaN shares: nothing.
    for (const char* pszCode : {"PAV", "PAVE"}) {
        // This loop has to run before the first SetTradable, while the host still has no answer.
        CalcRun run = RunNative(pszCode, 5, {5, 10}, bars);
        for (int j = 0; j < 5; ++j)
            EXPECT_TRUE(AllInvalid(run.Values(j))) << pszCode;
    }
    for (float f : {0.0f, kNaN, -1e6f}) {
        SetTradable(f);
        CalcRun run = RunNative("PAV", 5, {5, 10}, bars);
        EXPECT_TRUE(AllInvalid(run.Values(0))) << f;
    }
    // Equal prices give no cell size.
    SetTradable(3e8f);
    CalcRun run = RunNative("PAV", 5, {5, 10}, DayBars(std::vector<float>(50, 8.0f)));
    for (int j = 0; j < 5; ++j)
        EXPECT_TRUE(AllInvalid(run.Values(j)));
}

TEST_F(NativeChipsTest, HostileInputsRunCleanly) {
    Bars bars = ChipWalk(150, 13);
    // These bars aim at the table's arithmetic: a volume far above the tradable shares and beyond
    // 32 bits, a range that is not a number or has no end, and a negative volume.
    bars[40].fVolume = 1e30f;
    bars[41].fHigh = kNaN;
    bars[42].fLow = -INFINITY;
    bars[43].fVolume = -5e7f;
    SetTradable(1e6f);
    SetCapital(bars, kNaN, 1e6f);
    const float afHostile[] = {kNaN, INFINITY, -1e30f, 1e30f, 0.0f, -5.0f};
    for (const char* pszCode : {"SSR", "SSRP", "PAV", "PAVE"}) {
        for (float f : afHostile) {
            CalcRun run = RunNative(pszCode, 5, {f, f, f}, bars);
            EXPECT_EQ(run.nResult, 0) << pszCode;
        }
    }
    // The bars above hold prices for which the cent grid writes nothing. A walk with sound prices
    // lets the hostile percentage reach the band itself, with one huge volume left in.
    Bars walk = WalkDays(150, 13);
    SetCapital(walk, 8e5f, 4e5f);
    walk[20].fVolume = 1e30f;
    for (float f : afHostile) {
        CalcRun run = RunNative("SSR", 3, {5, 10, f}, walk);
        EXPECT_EQ(run.nResult, 0);
    }
}

}  // namespace
