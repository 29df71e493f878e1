// The chip view's chart in the tests: a chip source of its own with a
// fixed price pane, seeded day bars around 10, and the cursor storm that
// the sanitizer runs share (ui_stock_tests under AddressSanitizer, the
// concurrency binary under ThreadSanitizer).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/stock/ChipOracle.h"
#include "ui/stock/EChipView.h"

namespace chipchart {

class TestChart : public IChipChartView {
public:
    QimChipSource src;
    double fKLine = 400;
    double fTitle = 13;
    float fAlpha = 1;
    QimChipSource& ChipSource() override { return src; }
    double KLineHeight() const override { return fKLine; }
    double titleHeight() const override { return fTitle; }
    std::string GetAxisPrice(int32_t n) const override { return "A" + std::to_string(n); }
    float GetAxisTop(int32_t n) const override { return static_cast<float>(n * 10); }
    float ChartAlpha() const override { return fAlpha; }
    int nCloses = 0, nHelps = 0;
    void OnCloseChip() override { ++nCloses; }
    void OnChipHelp() override { ++nHelps; }
};

// A seeded walk of day bars around 10.
inline std::vector<Analyse_Unit> Walk(int32_t n) {
    std::vector<Analyse_Unit> bars;
    uint32_t seed = 7;
    float price = 10.0f;
    for (int32_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float step = static_cast<float>(static_cast<int32_t>((seed >> 16) % 41) - 20) / 100;
        const float lo = std::round((price - 0.15f) * 100) / 100;
        const float hi = std::round((price + 0.12f + ((seed >> 8) % 10) / 100.0f) * 100) / 100;
        const float close = std::round((lo + hi) / 2 * 100) / 100;
        bars.push_back(
            chiporacle::Bar(20250101 + i, lo, hi, close, 500000 + (seed % 300000), 8000));
        price = std::max(2.0f, price + step);
    }
    return bars;
}

// The chart's bars with nDraw of them visible at the end.
inline void SetBars(TestChart& chart, std::vector<Analyse_Unit> bars, int32_t nDraw = 80) {
    chart.src.m_DrawNum = nDraw;
    chart.src.SetBars(std::move(bars));
}

// A thousand cursor moves over 250 bars, each asking for a calculation,
// while a new day bar replaces the series every 50 moves; the main loop
// runs (advance) every 7th move, so results land between the requests.
inline void CursorStorm(TestChart& chart, EChipView& view, const std::function<void()>& advance) {
    std::vector<Analyse_Unit> bars = Walk(250);
    SetBars(chart, bars);
    uint32_t seed = 11;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t nIndex = static_cast<int32_t>((seed >> 8) % 80);
        chart.src.SetCross(chart.src.m_LeftNum + nIndex, 10.0f);
        view.ShowChipInfo2(nIndex);
        if (i % 50 == 49) {
            // A new day bar from the host, with a running calculation.
            Analyse_Unit b = bars.back();
            b.date += 1;
            bars.push_back(b);
            SetBars(chart, bars);
        }
        if (i % 7 == 0) advance();
    }
}

// After the storm has settled: at least the first calculation ran, and the
// shown distribution is that of one whole calculation.
inline void ExpectOneWholeResult(EChipView& view) {
    // How many ran depends on the worker's speed; at least the first did.
    EXPECT_GE(view.CalcCount(), 1);
    auto keys = view.ShownKeys(0);
    ASSERT_TRUE(keys);
    double fSum = 0;
    for (int64_t k : *keys)
        fSum += view.GetMapValue3(k);
    EXPECT_NEAR(view.m_fvolsum_show, fSum, 1e-3 * fSum);
}

}  // namespace chipchart
