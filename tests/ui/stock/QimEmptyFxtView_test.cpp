// The empty candlestick chart: its painting (background and the price
// pane's grid, read from a recording), what it keeps of each operation, and
// the seam's maker, which the pages' containers come from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/DrawRecorder.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/ui/stock/ChipOracle.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/stock/QimEmptyFxtView.h"

using platform::CValue;

namespace {

// The order red, green, blue, alpha must match the arguments the recorder keeps for SetFillColor
// and SetStrokeColor, since the painting test compares the two lists entry by entry.
std::vector<double> Rgba(const tk::CColor& c) {
    return {c.r, c.g, c.b, c.a};
}

// The arguments of the recorded calls named op, in order.
std::vector<std::vector<double>> ArgsOf(const tk::CDrawRecorder& rec, const std::string& op) {
    std::vector<std::vector<double>> out;
    // Calls of other names are skipped but the order is kept, so entry i of MoveTo and entry i of
    // LineTo belong to the same division line as long as each line is drawn with one of each.
    for (const tk::CDrawCall& c : rec.Calls()) {
        if (c.op == op) out.push_back(c.args);
    }
    return out;
}

class EmptyFxtTest : public StockTest {
protected:
    // On the single-stock page; there chips start on.
    tk::TRef<QimEmptyFxtView> Make(double w, double h, bool bGgflag = true) {
        // The frame starts at 0, 0, so the coordinates expected in the tests are the view's own.
        // The chart is given the fixture's hub, whose custom setting also decides whether chips
        // start on.
        return tk::MakeRef<QimEmptyFxtView>(tk::CRect(0, 0, w, h), &Hub(), bGgflag);
    }
};

TEST_F(EmptyFxtTest, PaintsTheBackgroundAndThePricePaneGrid) {
    const tagEQIMCLRCFG& colours = Hub().GetFxtColorData()->Colorcfg();
    const tk::CColor back = EQimGetData::GetNSColor(colours.HQ_BACKCOLOR);
    const tk::CColor axis = EQimGetData::GetNSColor(colours.HQ_AXISCOLOR);
    // If the two colours were equal, the checks below could not tell a fill in the axis colour
    // from one in the background colour.
    ASSERT_NE(back, axis);
    // The pane is divided evenly and only the inner lines are listed. Mode 1 has 6 divisions of
    // 300 / 6 = 50, so the lines run from 13 + 50 = 63 to 263. Mode 0 has 8 of 37.5, from 50.5 to
    // 275.5.
    struct Case {
        int32_t nMode;
        std::vector<double> ys;  // the division lines, between caption and date rows
    };
    // 400 x 325: the pane from y 13, 300 high.
    const Case cases[] = {
        {1, {63, 113, 163, 213, 263}},
        {0, {50.5, 88, 125.5, 163, 200.5, 238, 275.5}},  // two panes: 8 divisions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        // Made with the flag false so that chips are off. With them on, the price pane gives up
        // kChipAreaWidth at its right, and neither the frame nor the lines would reach x 400.
        tk::TRef<QimEmptyFxtView> pView = Make(400, 325, false);
        pView->SetFxtMode(c.nMode);
        tk::CDrawRecorder rec;
        pView->DrawRect(rec, pView->Bounds());
        // Comparing the whole list with one entry also checks that the colour is set exactly once
        // in the painting.
        EXPECT_EQ(ArgsOf(rec, "SetFillColor"), std::vector<std::vector<double>>{Rgba(back)});
        EXPECT_EQ(ArgsOf(rec, "FillRect"), (std::vector<std::vector<double>>{{0, 0, 400, 325}}));
        EXPECT_EQ(ArgsOf(rec, "SetStrokeColor"), std::vector<std::vector<double>>{Rgba(axis)});
        EXPECT_EQ(ArgsOf(rec, "AddRect"), (std::vector<std::vector<double>>{{0, 13, 400, 300}}));
        const auto moves = ArgsOf(rec, "MoveTo");
        const auto lines = ArgsOf(rec, "LineTo");
        // Both sizes are asserted before the loop, which indexes moves and lines by the expected
        // count and would read past the end of a shorter list.
        ASSERT_EQ(moves.size(), c.ys.size());
        ASSERT_EQ(lines.size(), c.ys.size());
        for (size_t i = 0; i < c.ys.size(); ++i) {
            EXPECT_EQ(moves[i], (std::vector<double>{0, c.ys[i]}));
            EXPECT_EQ(lines[i], (std::vector<double>{400, c.ys[i]}));
        }
        // The pane's frame and its division lines are stroked together, as one path.
        EXPECT_EQ(ArgsOf(rec, "DrawPath").size(), 1u);
    }
    // Too low for a pane: the background alone.
    tk::TRef<QimEmptyFxtView> pLow = Make(400, 20);
    // At 325 high the pane got 300, which leaves 25 for the rows above and below it. A height of
    // 20 is less than that, so there is no pane to draw.
    tk::CDrawRecorder rec;
    pLow->DrawRect(rec, pLow->Bounds());
    EXPECT_EQ(ArgsOf(rec, "FillRect").size(), 1u);
    EXPECT_TRUE(ArgsOf(rec, "DrawPath").empty());
}

TEST_F(EmptyFxtTest, KeepsWhatItIsGivenAsAChartWithoutBars) {
    tk::TRef<QimEmptyFxtView> pView = Make(400, 300);
    EXPECT_TRUE(pView->m_bggflag());
    EXPECT_FALSE(pView->HasSecurity());
    EXPECT_EQ(pView->periodIndex(), IQimFxtView::kPeriodDay);

    pView->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    EXPECT_TRUE(pView->HasSecurity());
    EXPECT_EQ(pView->m_zqcode(), "600000");
    EXPECT_EQ(pView->m_zqname(), "浦发银行");
    EXPECT_EQ(pView->m_setcode(), 1);

    // A new period takes the multiple; the same period changes nothing.
    pView->SwitchFxt(IQimFxtView::kPeriodWeek, 0);
    EXPECT_EQ(pView->periodIndex(), IQimFxtView::kPeriodWeek);
    EXPECT_EQ(pView->m_nmulnum(), 0);
    // Only the multiple differs here, so the 3 is dropped and the 0 taken with the change to weeks
    // stays.
    pView->SwitchFxt(IQimFxtView::kPeriodWeek, 3);
    EXPECT_EQ(pView->m_nmulnum(), 0);

    CValue refresh = CValue::Dictionary();
    refresh.Set("MSGTYPE", CValue::Text("REFHQ"));
    EXPECT_TRUE(pView->callfunc(refresh));
    pView->ProcessTimer(true);
    EXPECT_TRUE(pView->TimerRunning());
    pView->ProcessTimer(false);
    EXPECT_FALSE(pView->TimerRunning());
    pView->HideFtflag(true);
    EXPECT_TRUE(pView->m_bhideftflag());
    pView->SetFxtMode(2);
    EXPECT_EQ(pView->FxtMode(), 2);

    pView->cleanscreen();
    EXPECT_FALSE(pView->HasSecurity());
    EXPECT_EQ(pView->m_zqcode(), "");
    // 0 is also the market given with 000001 below, so a set code of 0 does not by itself mean a
    // cleared chart. HasSecurity is what tells the two apart.
    EXPECT_EQ(pView->m_setcode(), 0);
    // The period stays with the chart; an empty array leaves no security.
    EXPECT_EQ(pView->periodIndex(), IQimFxtView::kPeriodWeek);
    // A security is set again first, so that the empty array has something to remove; on the chart
    // just cleared the check would pass without it doing anything.
    pView->InitWithGGInfos(Security(0, "000001"));
    pView->InitWithGGInfos(CValue::Array());
    EXPECT_FALSE(pView->HasSecurity());
}

// A chart that records its making, as the candlestick library's would be.
class MadeChart : public QimEmptyFxtView {
public:
    using QimEmptyFxtView::QimEmptyFxtView;
};

TEST_F(EmptyFxtTest, TheInstalledMakerSuppliesTheContainer) {
    int nMade = 0;
    bool bFlag = false;
    // The maker is kept outside this test and refers to its locals nMade and bFlag, so it has to
    // be replaced before they go out of scope. The checks here are EXPECT ones, which do not leave
    // the test early, so the calls that replace it are reached.
    SetFxtViewMaker([&](const tk::CRect& frame, QIMCoreSDKDelegateios* pHub,
                        QIMCoreSDKDelegate* pSdk, bool bGgflag) -> tk::TRef<IQimFxtView> {
        ++nMade;
        bFlag = bGgflag;
        EXPECT_EQ(pSdk, &shell);
        return tk::MakeRef<MadeChart>(frame, pHub, bGgflag);
    });
    tk::TRef<IQimFxtView> pMade = MakeFxtView(tk::CRect(0, 0, 10, 10), &Hub(), &shell, true);
    // The cast is to the derived class on purpose: a MadeChart is also a QimEmptyFxtView, so a
    // cast to the base would not show that the installed maker was used.
    EXPECT_NE(dynamic_cast<MadeChart*>(pMade.get()), nullptr);
    EXPECT_EQ(nMade, 1);
    EXPECT_TRUE(bFlag);
    // A maker that makes nothing, and none: the empty chart.
    SetFxtViewMaker([](const tk::CRect&, QIMCoreSDKDelegateios*, QIMCoreSDKDelegate*,
                       bool) -> tk::TRef<IQimFxtView> { return nullptr; });
    tk::TRef<IQimFxtView> pNone = MakeFxtView(tk::CRect(), &Hub(), &shell, false);
    EXPECT_NE(dynamic_cast<QimEmptyFxtView*>(pNone.get()), nullptr);
    SetFxtViewMaker(nullptr);
    EXPECT_FALSE(GetFxtViewMaker());
    pNone = MakeFxtView(tk::CRect(), &Hub(), &shell, false);
    EXPECT_NE(dynamic_cast<QimEmptyFxtView*>(pNone.get()), nullptr);
    EXPECT_EQ(dynamic_cast<MadeChart*>(pNone.get()), nullptr);
}

}  // namespace

// Follows the chip area through its states: off, on with its frame beside the narrowed pane,
// filled with bars, emptied, and off again. The steps share one chart, so their order matters.
TEST_F(EmptyFxtTest, HostsTheChipViewAtTheRightOfItsPricePane) {
    // Off at first away from the single-stock page; there, on while the
    // chip function is.
    tk::TRef<QimEmptyFxtView> chart = Make(900, 500, false);
    // The chip view exists even while chips are off; it is hidden by its alpha, so ChipView() can
    // be used in either state.
    EXPECT_EQ(0.0f, chart->ChipView()->Alpha()) << "chips are off at first";
    EXPECT_TRUE(Make(900, 500)->ChipsOn());
    Hub().GetCustomSetting()->setBmobilechip_gnflag(0);
    // The single-stock flag is true for this chart, so it is the cleared setting alone that keeps
    // its chips off. Both are needed for chips to start on.
    EXPECT_FALSE(Make(900, 500)->ChipsOn());
    Hub().GetCustomSetting()->setBmobilechip_gnflag(1);
    EXPECT_EQ(900.0, chart->PricePane().Width());
    chart->EnableCmfb(true);
    // The pane is read straight after the switch, with no layout call between, so EnableCmfb must
    // take effect at once.
    const tk::CRect pane = chart->PricePane();
    EXPECT_EQ(900.0 - QimEmptyFxtView::kChipAreaWidth, pane.Width());
    const tk::CRect frame = chart->ChipView()->Frame();
    // The view is inset by 5 on both sides of the chip area: its left edge is 5 inside, and with a
    // width 10 smaller its right edge falls at 895, whatever kChipAreaWidth is.
    EXPECT_EQ(900.0 - QimEmptyFxtView::kChipAreaWidth + 5, frame.X());
    EXPECT_EQ(QimEmptyFxtView::kChipAreaWidth - 10, frame.Width());
    EXPECT_FLOAT_EQ(0.5f, static_cast<float>(frame.Y()));
    EXPECT_EQ(1.0f, chart->ChipView()->Alpha());

    // Day bars: the chip view shows the last visible bar's distribution.
    std::vector<Analyse_Unit> bars;
    for (int32_t i = 0; i < 250; ++i) {
        Analyse_Unit b;
        // These are rising numbers rather than calendar days: i = 31 gives 20250132.
        b.date = 20250101 + i;
        // The lows repeat in seven steps from 9.8 to 10.1, and so the highs end at 10.4. The last
        // bar, i = 249, is at step 4: low 10.0 and close 10.1, the close the chip view must show.
        b.lowp = 9.8f + (i % 7) * 0.05f;
        b.highp = b.lowp + 0.3f;
        b.closep = b.lowp + 0.1f;
        b.volumn = 400000;
        b.fSettle = 5000;
        bars.push_back(b);
    }
    EQimSinHqInfo info;
    info.gpcode = "600000";
    // Two decimals, the same 2 with which the expected axis price is formatted below.
    info.xsflag = 2;
    chart->SetChipBars(bars, info);
    EChipView* pChip = chart->ChipView();
    // The distribution is calculated asynchronously, so nothing of the result may be read until
    // this wait ends.
    ASSERT_TRUE(Await([pChip] { return !pChip->IsCalculating(); }));
    // ShownKeys gives nothing at all when no calculation has been made, which differs from an
    // empty set of keys; it has to be checked before it is dereferenced.
    ASSERT_TRUE(pChip->ShownKeys(0));
    EXPECT_FALSE(pChip->ShownKeys(0)->empty());
    EXPECT_FLOAT_EQ(bars.back().closep, pChip->m_fclosep_show);
    EXPECT_EQ(HubPriceText(chart->ChipSource().m_MaxPrice, 2), chart->GetAxisPrice(0));

    // An empty series: no rows and an empty panel.
    chart->SetChipBars({}, info);
    tk::CDrawRecorder rec;
    // Drawn directly after the empty series, without the wait used for the 250 bars: the old rows
    // must be gone as soon as SetChipBars returns.
    pChip->DrawChip1(rec);
    EXPECT_TRUE(ArgsOf(rec, "MoveTo").empty());
    EXPECT_TRUE(ArgsOf(rec, "DrawTextAtPoint").empty());
    EXPECT_EQ("", chart->GetAxisPrice(0));

    chart->EnableCmfb(false);
    EXPECT_EQ(0.0f, pChip->Alpha());
    EXPECT_EQ(900.0, chart->PricePane().Width());
}

// Bars that come while the chart is hidden (the page shows the intraday
// chart first) are calculated once the page shows the chart and refreshes it.
TEST_F(EmptyFxtTest, ChipBarsThatCameWhileHiddenAreShownWithTheChart) {
    tk::TRef<QimEmptyFxtView> chart = Make(900, 500);
    chart->EnableCmfb(true);
    std::vector<Analyse_Unit> bars;
    for (int32_t i = 0; i < 60; ++i) {
        Analyse_Unit b;
        b.date = 20250101 + i;
        b.lowp = 9.8f + (i % 5) * 0.05f;
        b.highp = b.lowp + 0.3f;
        b.closep = b.lowp + 0.1f;
        b.volumn = 400000;
        b.fSettle = 5000;
        bars.push_back(b);
    }
    EQimSinHqInfo info;
    info.gpcode = "600000";
    info.xsflag = 2;
    EChipView* pChip = chart->ChipView();
    // Hidden means alpha 0 here; the chart keeps its frame and its chips stay enabled.
    chart->SetAlpha(0);
    chart->SetChipBars(bars, info);
    // With nothing started this ends at once. It is there so that a calculation wrongly begun
    // would have finished and would show in the next check.
    ASSERT_TRUE(Await([pChip] { return !pChip->IsCalculating(); }));
    EXPECT_FALSE(pChip->ShownKeys(0)) << "nothing is calculated for a hidden chart";

    chart->SetAlpha(1);
    // A dictionary without a MSGTYPE is enough of a refresh. SetChipBars is not called again, so
    // the chart must have kept the bars it was given while hidden.
    chart->callfunc(CValue::Dictionary());
    ASSERT_TRUE(Await([pChip] { return !pChip->IsCalculating(); }));
    ASSERT_TRUE(pChip->ShownKeys(0));
    EXPECT_FALSE(pChip->ShownKeys(0)->empty());
    EXPECT_FLOAT_EQ(bars.back().closep, pChip->m_fclosep_show);
}

namespace {

// A candlestick-bar answer (4654) in the host's layout: a head of 33 bytes,
// then 36 bytes a bar.
struct AnswerBar {
    // The fields take 28 bytes against 36 in the answer, so a row is written field by field and
    // never copied whole. Bytes 4 to 7 of a row have no field here, and the amount at 24 is worked
    // out from the others.
    uint32_t nDate;
    float fOpen, fHigh, fLow, fClose;
    uint32_t nVolume;
    float fSettle;
};

std::string BarAnswer(int16_t nMarket, const std::string& code,
                      const std::vector<AnswerBar>& bars) {
    // 120 bars make 33 + 36 * 120 = 4353 bytes; without bars the answer is the head alone.
    peer::RecordWriter w(33 + 36 * bars.size());
    w.Int16(0, nMarket);
    w.Text(2, 22, code);
    w.U16(24, 4);
    // The count is a 16-bit number at an odd offset, so 65535 bars are the most an answer can
    // announce.
    w.U16(27, static_cast<uint16_t>(bars.size()));
    for (size_t i = 0; i < bars.size(); ++i) {
        const AnswerBar& b = bars[i];
        const size_t at = 33 + 36 * i;
        w.U32(at, b.nDate);
        w.Float(at + 8, b.fOpen);
        w.Float(at + 12, b.fHigh);
        w.Float(at + 16, b.fLow);
        w.Float(at + 20, b.fClose);
        // For a close of 10.0 and a volume of 40000 this is 40000 * 10 * 100 = 40 million.
        w.Float(at + 24, static_cast<float>(b.nVolume) * b.fClose * 100);
        w.U32(at + 28, b.nVolume);
        w.Float(at + 32, b.fSettle);
    }
    return w.Data();
}

}  // namespace

// The day bars reach the chips as the bridge's candlestick-bar answer: the
// request names the shown security and period 4; the decoded rows become the
// chip bars, rows not a number are left out, and an answer for another
// security (late, after a switch) changes nothing.
TEST_F(EmptyFxtTest, TheBridgesBarAnswerBecomesTheChipBars) {
    tk::TRef<QimEmptyFxtView> chart = Make(900, 500);
    ASSERT_TRUE(chart->ChipsOn());
    chart->InitWithGGInfos(Security(1, "600000", "PFYH"));
    const CValue ask = chart->ChipBarRequest();
    EXPECT_EQ(1, ask.Get("ZQSETCODE").AsInteger());
    EXPECT_EQ("600000", ask.Get("ZQCODE").AsText());
    EXPECT_EQ(4, ask.Get("LINETYPE").AsInteger());
    EXPECT_EQ(QimEmptyFxtView::kChipBarCount, ask.Get("WANTNUM").AsInteger());

    std::vector<AnswerBar> rows;
    for (uint32_t i = 0; i < 120; ++i) {
        const float fLow = 9.8f + static_cast<float>(i % 7) * 0.05f;
        // In the order of AnswerBar: date, open, high, low, close, volume, settle. The last row, i
        // = 119, is at step 0 again, with low 9.8 and close 10.0.
        rows.push_back({20250101 + i, fLow + 0.1f, fLow + 0.3f, fLow, fLow + 0.2f, 40000, 5000});
    }
    // One field that is not a number is enough to drop the whole row.
    rows[5].fHigh = std::nanf("");
    SessionMgrBridge* pBridge = Hub().GetSessionMgr();
    ASSERT_NE(pBridge, nullptr);
    // Hands the bytes over as the bridge would: under KEY_DATA, through its receiving function, to
    // a callback that passes them to the chart.
    auto Deliver = [&](const std::string& bytes) {
        CValue answer = CValue::Dictionary();
        answer.Set("KEY_DATA", CValue::Bytes(bytes));
        // The callback holds the chart weakly, so it does not keep it alive, and an answer that
        // comes after the chart is gone finds a null pointer and does nothing.
        tk::TWeakRef<QimEmptyFxtView> weak(chart.get());
        auto cb = qim::bridge::SessionCallParam::MakeCall([weak](CValue* pAnswer, CValue*) {
            if (QimEmptyFxtView* p = weak.Get(); p != nullptr && pAnswer != nullptr)
                p->OnChipBars(pAnswer->Get("KEY_DATA"));
        });
        // The answer is a local passed by address, and the checks after Deliver read the bars
        // without waiting, so the callback has to run within this call.
        pBridge->OnGetFXTInfoRecive(&answer, cb);
    };

    // The other security's answer comes first, while the chart has no bars yet, so an empty series
    // afterwards shows that it was refused.
    Deliver(BarAnswer(1, "600001", rows));
    EXPECT_TRUE(chart->ChipSource().m_AnalyseData.empty()) << "another security's bars";

    Deliver(BarAnswer(1, "600000", rows));
    const std::vector<Analyse_Unit>& bars = chart->ChipSource().m_AnalyseData;
    ASSERT_EQ(bars.size(), rows.size() - 1);
    EXPECT_EQ(20250101, bars[0].date);
    // The rows after the dropped one move up: bars[5] holds row 6, dated 20250107.
    EXPECT_EQ(20250101 + 6, bars[5].date) << "the NaN row is left out";
    EXPECT_FLOAT_EQ(rows.back().fClose, bars.back().closep);
    EXPECT_FLOAT_EQ(40000.0f, bars.back().volumn);
    EXPECT_FLOAT_EQ(5000.0f, bars.back().fSettle);
    EChipView* pChip = chart->ChipView();
    ASSERT_TRUE(Await([pChip] { return !pChip->IsCalculating(); }));
    ASSERT_TRUE(pChip->ShownKeys(0));
    EXPECT_FALSE(pChip->ShownKeys(0)->empty());
    EXPECT_FLOAT_EQ(rows.back().fClose, pChip->m_fclosep_show);

    // An empty answer: no bars, no rows.
    Deliver(BarAnswer(1, "600000", {}));
    // An empty answer for the shown security does clear the bars, unlike an answer for another
    // one, which leaves them alone.
    EXPECT_TRUE(chart->ChipSource().m_AnalyseData.empty());
    chart->cleanscreen();
    EXPECT_FALSE(chart->HasSecurity());
}

// The chip records over quote_peer's day bars of a stock and an index, asked
// for with the chart's own request and decoded as the bridge decodes the
// answer, equal the rules written once more in the test.
TEST_F(EmptyFxtTest, ChipRecordsOverTheGeneratedMarketsDayBars) {
    const quotepeer::MarketWalk walk(58, 20);
    // The time is given in seconds of the day: 10 * 3600 + 31 * 60 = 37860, which is 10:31.
    const quotepeer::MarketDay day(walk, 20261216, 10 * 3600 + 31 * 60);
    const quotepeer::MarketSecurity* pStock = nullptr;
    // The loop runs to the end, but the null check keeps the first security that is not an index.
    for (const quotepeer::MarketSecurity& s : walk.Securities())
        if (!s.bIndex && pStock == nullptr) pStock = &s;
    ASSERT_NE(pStock, nullptr);
    const quotepeer::MarketSecurity& index = walk.Securities().front();
    ASSERT_TRUE(index.bIndex);
    tk::TRef<QimEmptyFxtView> chart = Make(900, 500);
    for (const quotepeer::MarketSecurity* pSecu : {pStock, &index}) {
        SCOPED_TRACE(pSecu->code);
        chart->InitWithGGInfos(Security(pSecu->nMarket, pSecu->code));
        std::string bytes;
        ASSERT_TRUE(day.BarsAnswer(qim::bridge::BuildFXTRequest(chart->ChipBarRequest()), &bytes));
        const std::vector<Analyse_Unit> bars =
            QimEmptyFxtView::BarsFromAnswer(qim::bridge::DecodeFXTAnswer(bytes));
        ASSERT_EQ(static_cast<size_t>(QimEmptyFxtView::kChipBarCount), bars.size());
        const float fCapital = bars.back().fSettle;
        // Holds in both directions: an index must come without a capital, and a stock must have
        // one.
        EXPECT_EQ(pSecu->bIndex, fCapital == 0.0f);
        // Both methods run with both limits, 85 and 999, the latter also with volTQ set. Market
        // flag and capital come from the security, so the same four cases cover the stock and the
        // index.
        const std::vector<chiporacle::Case> cases = {
            {"even 85", 0, 85, false, pSecu->bIndex, 4, fCapital},
            {"triangle 85", 1, 85, false, pSecu->bIndex, 4, fCapital},
            {"triangle 999 tradable", 1, 999, true, pSecu->bIndex, 4, fCapital},
            {"even 999 tradable", 0, 999, true, pSecu->bIndex, 4, fCapital},
        };
        for (const chiporacle::Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The input is filled from the case and Compute is called directly, so neither the
            // chart's settings nor its asynchronous calculation plays a part and no wait is
            // needed.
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
            // The 2 and the 1.0 repeat in.xsflag and in.settings.fchip_sjxs above; a change to one
            // side needs the same change to the other.
            const auto want = chiporacle::Expected(bars, 2, c, 1.0);
            ASSERT_EQ(bars.size(), out.lines.size());
            size_t nRecords = 0;
            for (size_t j = 0; j < bars.size(); ++j) {
                const auto& recs = out.lines[j].zbarr();
                // The counts must agree before the records are compared, since r indexes both
                // lists.
                ASSERT_EQ(want[j].size(), recs.size()) << "bar " << j;
                nRecords += recs.size();
                for (size_t r = 0; r < recs.size(); ++r) {
                    // One millionth of the expected value, but at least 1e-9: a price of 10 may
                    // differ by 0.00001, while for values below 0.001 the floor applies, so an
                    // expected 0 does not demand an exact match.
                    const double fTolP = std::max(1e-6 * std::fabs(want[j][r].price), 1e-9);
                    const double fTolV = std::max(1e-6 * std::fabs(want[j][r].vol), 1e-9);
                    ASSERT_NEAR(want[j][r].price, recs[r].ChipPrice(), fTolP) << j << "/" << r;
                    ASSERT_NEAR(want[j][r].vol, recs[r].ChipVolume(), fTolV) << j << "/" << r;
                }
            }
            // Two empty results would agree with each other as well. Requiring more records than
            // bars makes sure that something was really compared.
            EXPECT_GT(nRecords, bars.size());
        }
    }
}
