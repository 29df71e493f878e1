// The candlestick chart's side of the chip distribution: the chip source
// that holds the chip records, queue and bounds, fed with the chart's own
// bars, window, cursor, period, adjustment and snapshot (no second chip
// computation), and the chip view's questions about the chart answered
// from the chart view. Owned by the chart view; main thread only.
#pragma once

#include <string>

#include "ui/stock/EChipView.h"
#include "ui/stock/QimChipSource.h"

class EQimFxtView;

class FxtChipHost : public IChipChartView {
public:
    explicit FxtChipHost(EQimFxtView& chart) : m_chart(chart) {}

    // The chart's state into the source: bars, window, cursor, period,
    // adjustment, snapshot and settings.
    void Feed();

    QimChipSource& ChipSource() override;
    double KLineHeight() const override;
    double titleHeight() const override;
    double titleHeight_chip() const override;
    std::string GetAxisPrice(int32_t n) const override;
    float GetAxisTop(int32_t n) const override;
    void OnCloseChip() override;
    void OnChipHelp() override;

    QimChipSource source;

private:
    EQimFxtView& m_chart;
};
