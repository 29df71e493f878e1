// The chip view hosted by the candlestick chart: placed in the column beside
// the price pane, showing the distribution of the last visible bar (and
// nothing for an empty series), bars taken while the chart was hidden shown
// once it is, the container's bar answer becoming the chip bars, and the
// chip records over quote_peer's generated day bars against the rules
// written once more in the test (ChipOracle.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/candle/FxtAnswerWriter.h"
#include "tests/ui/candle/FxtChipFixture.h"
#include "tests/ui/stock/ChipOracle.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"

using platform::CValue;

namespace {

size_t OpCount(const tk::CDrawRecorder& rec, const std::string& op) {
    return static_cast<size_t>(std::count_if(rec.Calls().begin(), rec.Calls().end(),
                                             [&](const tk::CDrawCall& c) { return c.op == op; }));
}

// Day bars around 10 whose lows step through seven cents.
std::vector<Analyse_Unit> HostingDays(int32_t n, int32_t nStep = 7) {
    std::vector<Analyse_Unit> bars;
    for (int32_t i = 0; i < n; ++i) {
        const float fLow = 9.8f + static_cast<float>(i % nStep) * 0.05f;
        bars.push_back(chiporacle::Bar(20250101 + i, fLow, fLow + 0.3f, fLow + 0.1f, 400000, 5000));
    }
    return bars;
}

class FxtChipHostingTest : public FxtChipTestBase {};

}  // namespace

TEST_F(FxtChipHostingTest, ChipViewBesideThePricePaneShowsTheLastVisibleBar) {
    QimFxtView& fxt = MakeChart(900, 500);
    EQimFxtView& c = Chart();
    ASSERT_TRUE(c.m_bqimvertmode);
    const double fFullWidth = c.kLineRect.Width();
    // Off at first: no chip view, or a hidden one.
    EXPECT_FALSE(c.m_bmobilechipflag);
    EXPECT_TRUE(ChipView() == nullptr || ChipView()->Alpha() == 0);

    fxt.InitWithGGInfos(ListOf(Secu(1, "600000", "PFYH")));
    ShowBars(HostingDays(250), "600000", 1);
    ChipsOn();
    EChipView* pChip = ChipView();
    ASSERT_NE(pChip, nullptr);
    EXPECT_EQ(1.0f, pChip->Alpha());
    // The price pane narrows by the chip column, which the chip view fills
    // (5 points in from either side) from above the pane's caption row.
    const tk::CRect pane = c.kLineRect;
    EXPECT_LT(pane.Width(), fFullWidth);
    EXPECT_NEAR(fFullWidth - pane.Width(), c.m_chipwidth, 1e-3);
    const tk::CRect strip = Draw().m_rightview->Frame();
    EXPECT_NEAR(pane.MaxX() + 0.5, strip.X(), 1e-3);
    EXPECT_NEAR(900 - strip.X(), strip.Width(), 1e-3);
    const tk::CRect frame = pChip->Frame();
    EXPECT_EQ(5.0, frame.X());
    EXPECT_NEAR(strip.Width() - 10, frame.Width(), 1e-3);
    EXPECT_FLOAT_EQ(static_cast<float>(pane.Y() - c.titleHeight + 0.5f),
                    static_cast<float>(frame.Y()));
    EXPECT_GT(frame.Height(), pane.Height());

    // The distribution of the last visible bar.
    ASSERT_TRUE(ShowChips());
    ASSERT_TRUE(pChip->ShownKeys(0));
    EXPECT_FALSE(pChip->ShownKeys(0)->empty());
    EXPECT_FLOAT_EQ(c.m_AnalyseData.back().closep, pChip->m_fclosep_show);
    EXPECT_EQ(Source().m_AnalyseData, c.m_AnalyseData);
    EXPECT_EQ(c.GetAxisPrice(0), Host().GetAxisPrice(0));
    EXPECT_FALSE(Host().GetAxisPrice(0).empty());

    // The chart emptied: no rows and an empty panel.
    fxt.cleanscreen();
    ShowChips();
    EXPECT_TRUE(Source().m_AnalyseData.empty());
    tk::CDrawRecorder rec;
    pChip->DrawChip1(rec);
    EXPECT_EQ(0u, OpCount(rec, "MoveTo"));
    EXPECT_EQ(0u, OpCount(rec, "DrawTextAtPoint"));

    // Off again: the chip view hidden, the pane at its full width.
    c.OnCloseChip();
    c.SetFrame(c.Frame());
    EXPECT_EQ(0.0f, pChip->Alpha());
    EXPECT_NEAR(fFullWidth, c.kLineRect.Width(), 1e-3);
}

// Bars that come while the chart is hidden (the page shows the intraday
// chart first) are shown by the chip view once the page shows the chart
// and the chart repaints.
TEST_F(FxtChipHostingTest, ChipBarsThatCameWhileHiddenAreShownWithTheChart) {
    QimFxtView& fxt = MakeChart(900, 500);
    ChipsOn();
    fxt.SetAlpha(0);
    const std::vector<Analyse_Unit> bars = HostingDays(60, 5);
    ShowBars(bars, "600000", 1);
    EChipView* pChip = ChipView();
    ASSERT_NE(pChip, nullptr);

    fxt.SetAlpha(1);
    CValue refresh = CValue::Dictionary();
    refresh.Set("MSGTYPE", CValue::Text("REFHQ"));
    fxt.callfunc(refresh);
    Chart().display2();
    // The repaint asks for the chips after its delay.
    Advance(1);
    ASSERT_TRUE(Await([pChip] {
        return !pChip->IsCalculating() && pChip->ShownKeys(0) && !pChip->ShownKeys(0)->empty();
    }));
    EXPECT_FLOAT_EQ(bars.back().closep, pChip->m_fclosep_show);
}

// The day bars reach the chips as the container's bar answer: the answer
// for the shown security becomes the chart's bars and so the chip bars; an
// answer for another security (late, after a switch) changes nothing; an
// empty answer leaves no bars and no rows.
TEST_F(FxtChipHostingTest, TheContainersBarAnswerBecomesTheChipBars) {
    StartPeer("");
    QimFxtView& fxt = MakeChart(900, 500);
    fxt.InitWithGGInfos(ListOf(Secu(1, "600000", "PFYH")));
    ChipsOn();
    QimCore& core = *dynamic_cast<QimCore*>(ZstTestCore());
    // The answers carry the quote block, as the host's do.
    fxttest::Quote quote;
    quote.date = 20240501;
    quote.close = quote.open = quote.high = quote.low = quote.now = 10.5F;
    auto Deliver = [&](const std::string& code, const std::vector<fxttest::Bar>& rows) {
        CValue answer = CValue::Dictionary();
        answer.Set("ERR_CODE", CValue::Integer(0));
        answer.Set("KEY_DATA", CValue::Bytes(fxttest::Answer(1, code, rows, &quote)));
        QimObjectDict option;
        option["GGFXTVIEW"] = QimObject(&fxt);
        option["INDEX"] = QimObject(CValue::Text(std::to_string(fxt.m_nlockindex)));
        option["PERIOD"] = QimObject(CValue::Text("4"));
        option["FQFLAG"] = QimObject(CValue::Text("0"));
        core.OnHQFxtRecive8(QimObject(answer), &option);
    };

    Deliver("600001", fxttest::DayBars(120));
    EXPECT_TRUE(Source().m_AnalyseData.empty()) << "another security's bars";

    const std::vector<fxttest::Bar> rows = fxttest::DayBars(120);
    Deliver("600000", rows);
    const std::vector<Analyse_Unit>& bars = Source().m_AnalyseData;
    ASSERT_EQ(bars.size(), rows.size());
    EXPECT_EQ(bars, Chart().m_AnalyseData);
    EXPECT_FLOAT_EQ(rows.back().close, bars.back().closep);
    EChipView* pChip = ChipView();
    ASSERT_TRUE(ShowChips());
    ASSERT_TRUE(pChip->ShownKeys(0));
    EXPECT_FALSE(pChip->ShownKeys(0)->empty());
    EXPECT_FLOAT_EQ(rows.back().close, pChip->m_fclosep_show);

    // The security gone: no bars, no rows.
    fxt.cleanscreen();
    EXPECT_TRUE(Source().m_AnalyseData.empty());
    ShowChips();
    tk::CDrawRecorder rec;
    pChip->DrawChip1(rec);
    EXPECT_EQ(0u, OpCount(rec, "MoveTo"));
}

// The chip records over quote_peer's day bars of a stock and an index, read
// as the chart reads its answer and taken through its intake, equal the
// rules written once more in the test.
TEST_F(FxtChipHostingTest, ChipRecordsOverTheGeneratedMarketsDayBars) {
    const fxtchip::MarketStock market;
    ASSERT_NE(market.pStock, nullptr);
    const quotepeer::MarketSecurity& index = market.walk.Securities().front();
    ASSERT_TRUE(index.bIndex);
    MakeChart(900, 500);
    ChipsOn();
    for (const quotepeer::MarketSecurity* pSecu : {market.pStock, &index}) {
        SCOPED_TRACE(pSecu->code);
        ShowBars(market.DayBars(*pSecu), pSecu->code, pSecu->nMarket);
        const std::vector<Analyse_Unit> bars = Source().m_AnalyseData;
        ASSERT_EQ(static_cast<size_t>(fxtchip::kChipBarCount), bars.size());
        EXPECT_EQ(bars, Chart().m_AnalyseData);
        const float fCapital = bars.back().fSettle;
        const std::vector<chiporacle::Case> cases = {
            {"even 85", 0, 85, false, pSecu->bIndex, 4, fCapital},
            {"triangle 85", 1, 85, false, pSecu->bIndex, 4, fCapital},
            {"triangle 999 tradable", 1, 999, true, pSecu->bIndex, 4, fCapital},
            {"even 999 tradable", 0, 999, true, pSecu->bIndex, 4, fCapital},
        };
        for (const chiporacle::Case& c : cases) {
            SCOPED_TRACE(c.name);
            ChipCalcInput in;
            in.bars = bars;
            in.nLines = static_cast<int32_t>(bars.size());
            in.xsflag = 2;
            in.zsflag = c.index;
            in.fActiveCapital = c.capital;
            in.nPeriod = c.period;
            in.settings.nchip_cbmethod = c.method;
            in.settings.nchip_maxfenb = c.fenb;
            in.settings.bvolTQ = c.volTQ;
            in.settings.fchip_sjxs = 1.0f;
            ChipCalcOutput out;
            QimChipSource::Compute(in, &out);
            const auto want = chiporacle::Expected(bars, 2, c, 1.0);
            ASSERT_EQ(bars.size(), out.lines.size());
            size_t nRecords = 0;
            for (size_t j = 0; j < bars.size(); ++j) {
                const auto& recs = out.lines[j].zbarr();
                ASSERT_EQ(want[j].size(), recs.size()) << "bar " << j;
                nRecords += recs.size();
                for (size_t r = 0; r < recs.size(); ++r) {
                    const double fTolP = std::max(1e-6 * std::fabs(want[j][r].price), 1e-9);
                    const double fTolV = std::max(1e-6 * std::fabs(want[j][r].vol), 1e-9);
                    ASSERT_NEAR(want[j][r].price, recs[r].ChipPrice(), fTolP) << j << "/" << r;
                    ASSERT_NEAR(want[j][r].vol, recs[r].ChipVolume(), fTolV) << j << "/" << r;
                }
            }
            EXPECT_GT(nRecords, bars.size());
        }
    }
}
