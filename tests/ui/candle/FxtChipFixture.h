// The chip view as the candlestick chart hosts it, for the chip cases: the
// container as the single-stock page makes it (mode 1, the stock flag, the
// chip function on), without channels (its own requests go nowhere), its
// chart view fed day bars through the chart's intake; the chip view is the
// drawing view's, in the right-hand column beside the price pane. The day
// bars of quote_peer's generated market come as the chart reads its own
// answer to request 4654.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/FxtChipHost.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/stock/EChipView.h"

namespace fxtchip {

// The bars a chip case asks for.
constexpr int32_t kChipBarCount = 250;

// The generated market of the chip cases and its first stock.
struct MarketStock {
    MarketStock() : walk(58, 20), day(walk, 20261216, 10 * 3600 + 31 * 60) {
        for (const quotepeer::MarketSecurity& s : walk.Securities())
            if (!s.bIndex && pStock == nullptr) pStock = &s;
    }
    // The security's day bars as the chart reads the market's answer to its
    // request; empty when the market has no answer.
    std::vector<Analyse_Unit> DayBars(const quotepeer::MarketSecurity& secu,
                                      int32_t nCount = kChipBarCount) const {
        FxtRequest request;
        request.nMarket = static_cast<int16_t>(secu.nMarket);
        request.code = secu.code;
        request.nPeriod = 4;
        request.nCount = static_cast<uint16_t>(nCount);
        std::string answer;
        if (!day.BarsAnswer(FxtRequestBody(request), &answer)) return {};
        return ReadFxtAnswer(
                   std::span(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()), false,
                   false)
            .bars;
    }
    quotepeer::MarketWalk walk;
    quotepeer::MarketDay day;
    const quotepeer::MarketSecurity* pStock = nullptr;
};

}  // namespace fxtchip

class FxtChipTestBase : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        CustomSetting& s = Settings();
        nSavedGn = s.bmobilechip_gnflag();
        nSavedBrkf = s.bbrkfflag();
        s.setBmobilechip_gnflag(1);
        s.setBbrkfflag(0);
    }
    void TearDown() override {
        if (container) {
            if (EChipView* p = ChipView()) Await([p] { return !p->IsCalculating(); });
            container->RemoveFromSuperview();
            container = nullptr;
        }
        Settings().setBmobilechip_gnflag(nSavedGn);
        Settings().setBbrkfflag(nSavedBrkf);
        ZstContainerTest::TearDown();
    }
    static CustomSetting& Settings() { return *ZstTestCore()->GetCustomSetting(); }

    // The container at w × h as the single-stock page makes it, its refresh
    // timer stopped.
    QimFxtView& MakeChart(double w, double h) {
        container = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, w, h), ZstTestCore(), nullptr, true);
        container->SetFxtMode(1);
        container->ProcessTimer(false);
        return *container;
    }
    EQimFxtView& Chart() { return *container->m_efxt; }
    DataFxtDrawViewEx& Draw() { return *dynamic_cast<DataFxtDrawViewEx*>(Chart().drawView.get()); }
    EChipView* ChipView() { return Draw().m_chipview.get(); }
    IChipChartView& Host() { return Chart().ChipHost(); }
    QimChipSource& Source() { return Chart().ChipHost().ChipSource(); }

    // The bars through the chart's intake, the last nDraw of them in view.
    void ShowBars(std::vector<Analyse_Unit> bars, const std::string& code, int32_t nSetcode,
                  int32_t nDraw = 80) {
        EQimSinHqInfo info;
        info.setcode = static_cast<uint16_t>(nSetcode);
        info.gpcode = code;
        info.xsflag = 2;
        Chart().m_DrawNum = nDraw;
        Chart().showAnalyse(std::move(bars), info);
    }
    // Chips on: the chart narrows its panes for the chip column and the
    // drawing view places the chip view there.
    void ChipsOn() {
        Chart().EnableCmfb();
        Chart().SetFrame(Chart().Frame());
    }
    // The chip view shows the distribution of the chart's cursor bar, as
    // the chart's repaint asks for it; waits for the calculation.
    bool ShowChips() {
        Draw().drawChip();
        EChipView* p = ChipView();
        return p != nullptr && Await([p] { return !p->IsCalculating(); });
    }

    tk::TRef<QimFxtView> container;
    int32_t nSavedGn = 0, nSavedBrkf = 0;
};
