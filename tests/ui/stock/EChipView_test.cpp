// The chip view over a chart of its own in the test: the calculation's
// request queue and repeat test, the distribution, bands and average cost
// against the rules written in ChipOracle.h, and the painting of the three
// modes through the recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "platform/ui/DrawRecorder.h"
#include "tests/ui/stock/ChipChart.h"
#include "tests/ui/stock/ChipOracle.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/stock/EChipView.h"

namespace {

using chipchart::TestChart;
using chipchart::Walk;
using chiporacle::Bar;

// Runs the chip view against a chart whose bars, cursor and settings the cases set themselves.
// Typically a case loads bars, asks for one with ShowChipInfo2 and waits until the calculation has
// ended. It then compares the view's shown fields with ChipOracle.h, or lets the view paint into a
// recorder and reads the calls back. The chart and the view keep their state from one step of a
// case to the next, so the order of settings, mode switches and resets matters.
class ChipViewTest : public StockTest {
protected:
    // The first case repeats these numbers: its window of 120 bars, spreading method 1 and capital
    // of 9000 must stay in step with them. Two decimals make the keys cents.
    void SetUp() override {
        StockTest::SetUp();
        chart.src.currInfo.gpcode = "600000";
        chart.src.currInfo.xsflag = 2;
        chart.src.currInfo.ActiveCapital = 9000;
        ChipSettings s;
        s.nmaxchipnum = 120;
        s.nchip_cbmethod = 1;
        chart.src.SetSettings(s);
        chart.src.EnableCmfb(true);
        MakeView();
    }
    // As the host places it with chips on.
    void MakeView() {
        // Chart and chip data supplier are one object here; a case that must tell the two roles
        // apart swaps a pointer.
        view = tk::MakeRef<EChipView>(tk::CRect(), Hub().GetFxtColorData(), &Hub(), false);
        view->m_pparent = &chart;
        view->m_chipdelegate = &chart;
        view->SetFrame(tk::CRect(0, 0, 200, 600));
        view->SetAlpha(1);
    }
    // Calls through view, so a case that drops its view has to make another before it ends.
    void TearDown() override {
        // No worker may outlive the case.
        Await([this] { return !view->IsCalculating(); });
        view = nullptr;
        StockTest::TearDown();
    }
    void Bars(std::vector<Analyse_Unit> bars, int32_t nDraw = 80) {
        chipchart::SetBars(chart, std::move(bars), nDraw);
    }
    // Shows the last visible bar and waits for the result.
    void ShowLast() {
        // The view wants an index counted from the leftmost visible bar, the cursor counts from
        // the start of the series: bar 249 with 170 leftmost is index 79.
        view->ShowChipInfo2(chart.src.GetCursor() - chart.src.m_LeftNum);
        // A failed ASSERT leaves only this helper; the calling case carries on.
        ASSERT_TRUE(Await([this] { return !view->IsCalculating(); }));
    }
    const tagEQIMCLRCFG& Colours() { return Hub().GetFxtColorData()->Colorcfg(); }
    // Same component order as a recorded stroke colour, so the two vectors compare with ==.
    std::vector<double> Rgba(const _EQIMCOLORREF& c) {
        const tk::CColor k = EQimGetData::GetNSColor(c);
        return {k.r, k.g, k.b, k.a};
    }

    // Declared before view and so destroyed after it, as the view holds plain pointers to the
    // chart.
    TestChart chart;
    tk::TRef<EChipView> view;
};

}  // namespace

TEST_F(ChipViewTest, DistributionBandsAndRatiosFollowTheRules) {
    const std::vector<Analyse_Unit> bars = Walk(250);
    for (int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        Bars(bars);
        // The view keeps its mode between passes. For modes 2 and 3 a calculation is finished in
        // the old mode, then the switch is made and waited for, so the checks read the new mode's
        // result.
        if (mode != view->m_nchiptype) {
            ShowLast();
            if (mode == 2) view->OnChipView2();
            if (mode == 3) view->OnChipView3();
            ASSERT_TRUE(Await([this] { return !view->IsCalculating(); }));
        } else {
            ShowLast();
        }
        // The window: 120 bars ending at the last one.
        const std::vector<Analyse_Unit> window(bars.end() - 120, bars.end());
        // Peaked spreading, 85 buckets at most, no index, period 4. Walk gives its bars a settle
        // of 8000, so the turnover comes from that and the capital is not reached.
        chiporacle::Case c{"", 1, 85, false, false, 4, 9000};
        const auto recs = chiporacle::Expected(window, 2, c, 1.0);
        const auto whole = chiporacle::Sum(recs, 0, recs.size() - 1);
        // Sc gathers the volume priced at or below the last close, compared in cents; its share of
        // V is the profit ratio.
        double V = 0, Sc = 0;
        for (const auto& [k, v] : whole) {
            V += v;
            if (k <= std::llround(window.back().closep * 100.0)) Sc += v;
        }
        EXPECT_NEAR(V, view->m_fvolsum_show, 1e-6 * V);
        EXPECT_NEAR(Sc / V, view->m_fhlbl_show, 1e-6);
        auto keys = view->ShownKeys(0);
        ASSERT_TRUE(keys);
        // The oracle also keeps keys without volume, such as the outermost prices of a peaked bar,
        // so the counts agree only if the view lists those too.
        ASSERT_EQ(whole.size(), keys->size());
        for (const auto& [k, v] : whole)
            EXPECT_NEAR(v, view->GetMapValue3(k), 1e-6 * v + 1e-3) << k;
        if (mode == 1) {
            const chiporacle::Bands b = chiporacle::Walk(whole);
            EXPECT_NEAR(b.avg, view->m_middle_price_show, 1e-6 * b.avg);
            EXPECT_NEAR(b.lo90, view->m_f90_minprice_show, 1e-6 * b.lo90);
            EXPECT_NEAR(b.hi90, view->m_f90_maxprice_show, 1e-6 * b.hi90);
            EXPECT_NEAR(b.lo70, view->m_f70_minprice_show, 1e-6 * b.lo70);
            EXPECT_NEAR(b.hi70, view->m_f70_maxprice_show, 1e-6 * b.hi70);
        } else {
            // The average cost belongs to mode 1; the others must show it as invalid, not keep the
            // value of an earlier pass.
            EXPECT_FALSE(FmlIsValid(view->m_middle_price_show));
            for (size_t i = 0; i < EChipView::kWindows.size(); ++i) {
                const size_t N = static_cast<size_t>(EChipView::kWindows[i]);
                // With 120 records and N 5, mode 2 sums records 0 to 114 and mode 3 records 115 to
                // 119. N must stay below 120, or the unsigned subtraction would wrap.
                const auto part = mode == 2
                                      ? chiporacle::Sum(recs, 0, recs.size() - 1 - N)
                                      : chiporacle::Sum(recs, recs.size() - N, recs.size() - 1);
                double S = 0;
                for (const auto& [k, v] : part)
                    S += v;
                const double got = mode == 2 ? view->m_finvol_show[i] : view->m_foutvol_show[i];
                EXPECT_NEAR(S, got, 1e-6 * S + 1e-6) << N;
                for (const auto& [k, v] : part)
                    EXPECT_NEAR(v, view->GetMapValue4(k, mode == 2 ? int32_t(N) : -int32_t(N)),
                                1e-6 * v + 1e-3);
            }
        }
    }
}

// Each row starts a calculation for the last bar, adds requests while it runs and moves the chart
// before the result can land. A count of 2 means the waiting request was started, 1 that it was
// dropped or that there was none.
TEST_F(ChipViewTest, OneRunsTheNewestWaitsAndStartsOnlyIfItStillFits) {
    Bars(Walk(200));
    const int32_t last = chart.src.GetCursor() - chart.src.m_LeftNum;
    struct ChipRow {
        const char* name;
        std::vector<int32_t> waiting;  // requests made while one runs
        int32_t nCursor;               // the chart's cursor bar when it ends
        int32_t nPeriodAfter;          // and its period
        int32_t nCalcs;
    };
    const std::vector<ChipRow> rows = {
        {"the newest of two waits and starts", {last, last - 10}, last - 10, 4, 2},
        {"a waiting one off the cursor is dropped", {last, last - 10}, last, 4, 1},
        {"a period change drops it", {last - 10}, last - 10, 5, 1},
        {"nothing waits", {}, last, 4, 1},
    };
    const int32_t left = chart.src.m_LeftNum;
    for (const ChipRow& r : rows) {
        SCOPED_TRACE(r.name);
        // A new view for each row, so CalcCount starts from zero.
        MakeView();
        // Takes back the period and cursor the previous row left on the chart.
        chart.src.SetPeriod(4, 1);
        chart.src.SetCross(-1, 0);
        chart.src.ResetFlags();
        view->ShowChipInfo2(last);
        EXPECT_TRUE(view->IsCalculating());
        // The loop does not turn between the first request and these, so its result cannot have
        // been taken in yet.
        for (int32_t i : r.waiting)
            view->ShowChipInfo2(i);
        EXPECT_EQ(!r.waiting.empty(), view->HasWaitingRequest());
        // A waiting request is judged by the chart as it stands when the running one ends, so
        // cursor and period change before the loop turns.
        if (r.nCursor != last) chart.src.SetCross(left + r.nCursor, 10.0f);
        chart.src.SetPeriod(r.nPeriodAfter, 1);
        ASSERT_TRUE(Await([this] { return !view->IsCalculating() && !view->HasWaitingRequest(); }));
        // One more pass, so that a calculation started late is counted before the numbers are
        // compared.
        Advance(0);
        ASSERT_TRUE(Await([this] { return !view->IsCalculating(); }));
        EXPECT_EQ(r.nCalcs, view->CalcCount());
    }
}

TEST_F(ChipViewTest, TheRepeatTestRecalculatesOnlyWhenTheLargestBucketLeftTheRange) {
    Bars(Walk(200));
    ShowLast();
    EXPECT_EQ(1, view->CalcCount());
    ShowLast();
    EXPECT_EQ(1, view->CalcCount()) << "same bar, same chart: nothing recalculated";
    EXPECT_EQ(view->m_maxprice, view->m_maxprice_show);
    // Set by hand above the chart's highest price; bar and chart are otherwise those of the last
    // request.
    view->m_fmaxvol_price = view->m_maxprice + 1;  // the largest bucket out of range
    ShowLast();
    EXPECT_EQ(2, view->CalcCount());
    // A frame of height 0 forgets the last calculation.
    view->SetFrame(tk::CRect(0, 0, 200, 0));
    view->SetFrame(tk::CRect(0, 0, 200, 600));
    ShowLast();
    EXPECT_EQ(3, view->CalcCount());
}

TEST_F(ChipViewTest, EdgeDistributions) {
    // Keys rounded to the cent: 10.23 held as 10.229999542 keys 1023.
    EXPECT_EQ(1022, EChipView::PriceKey(10.22f, 2));
    EXPECT_EQ(1023, EChipView::PriceKey(10.23f, 2));
    EXPECT_EQ(1025, EChipView::PriceKey(10.25f, 2));
    EXPECT_EQ(1023, EChipView::PriceKey(10.23f, 9)) << "decimals out of range count as 2";

    // Two rows at 10.22 and 10.23 stay two rows.
    ChipSettings even;
    // By the rules in ChipOracle.h a peaked bar of fewer than 3 buckets becomes one record at its
    // high, so only the even spread can give two rows. The setting holds for the rest of this
    // case.
    even.nchip_cbmethod = 0;
    chart.src.SetSettings(even);
    Bars({Bar(20250101, 10.22f, 10.24f, 10.22f, 1000, 0),
          Bar(20250102, 10.22f, 10.24f, 10.23f, 1000, 0)});
    ShowLast();
    auto keys = view->ShownKeys(0);
    ASSERT_TRUE(keys);
    EXPECT_EQ((std::vector<int64_t>{1022, 1023}), *keys);

    // The whole volume in one bucket: bands and average cost at its price.
    chart.src.ResetFlags();
    // High equals low, so one bucket has a share of 1 and passes the 5%, 15% and 50% marks
    // together.
    Bars({Bar(20250101, 10.00f, 10.00f, 10.00f, 5000, 0)});
    ShowLast();
    for (float f : {view->m_f90_minprice_show, view->m_f90_maxprice_show, view->m_f70_minprice_show,
                    view->m_f70_maxprice_show, view->m_middle_price_show})
        EXPECT_FLOAT_EQ(10.00f, f);
    // A price equal to the close counts as profit.
    EXPECT_FLOAT_EQ(1.0f, view->m_fhlbl_show);

    // Volume below the threshold: ratios 0, no rows.
    chart.src.ResetFlags();
    // With no volume each ratio would be 0 / 0; the view has to show 0, not NaN.
    Bars({Bar(20250101, 10.00f, 10.10f, 10.00f, 0, 0), Bar(20250102, 10.00f, 10.10f, 10.0f, 0, 0)});
    ShowLast();
    EXPECT_EQ(0.0f, view->m_fhlbl_show);
    EXPECT_EQ(0.0f, view->m_fcrosshlbl_show);
    EXPECT_TRUE(view->ShownKeys(0)->empty());

    // Windows with fewer units than N: -N takes them all, +N none.
    chart.src.ResetFlags();
    // Three bars, fewer than the smallest window of 5.
    Bars({Bar(20250101, 10.00f, 10.10f, 10.0f, 1000, 0),
          Bar(20250102, 10.0f, 10.1f, 10.0f, 1000, 0),
          Bar(20250103, 10.00f, 10.10f, 10.0f, 1000, 0)});
    view->OnChipView3();
    ShowLast();
    for (double v : view->m_foutvol_show)
        EXPECT_NEAR(view->m_fvolsum_show, v, 1e-6);
    view->OnChipView2();
    ShowLast();
    for (double v : view->m_finvol_show)
        EXPECT_EQ(0.0, v);

    // No bars at all: no request, nothing shown.
    chart.src.ResetFlags();
    Bars({});
    view->ShowChipInfo2(0);
    // Can be read at once, because a request that is accepted sets it before ShowChipInfo2
    // returns.
    EXPECT_FALSE(view->IsCalculating());
}

TEST_F(ChipViewTest, AViewClosedDuringACalculationIsNotCalled) {
    Bars(Walk(250));
    // Asked for directly, as ShowLast would wait for the end.
    view->ShowChipInfo2(chart.src.GetCursor() - chart.src.m_LeftNum);
    EXPECT_TRUE(view->IsCalculating());
    view = nullptr;  // the result finds no view
    // Gives the result time to arrive. There is no value to compare: the case passes if the
    // released view is not touched.
    for (int i = 0; i < 50; ++i)
        Advance(0.01);
    // TearDown needs a view to call.
    MakeView();
}

// --- Painting -------------------------------------------------------------------

namespace {

std::vector<std::vector<double>> Args(const tk::CDrawRecorder& rec, const std::string& op) {
    std::vector<std::vector<double>> out;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == op) out.push_back(c.args);
    return out;
}

// Kept in painting order, because the cases look texts up by position.
std::vector<std::string> Texts(const tk::CDrawRecorder& rec) {
    std::vector<std::string> out;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "DrawTextAtPoint") out.push_back(c.text);
    return out;
}

// The rows a painting drew: (y, length, stroke colour) of every MoveTo at
// x 0.5 followed by a LineTo on the same y.
struct ChipRow {
    // len is the x where the line ends; the 0.5 it starts from is not taken off.
    double y, len;
    std::vector<double> colour;
};
// A row counts only when DrawPath follows its two points directly, which leaves out longer
// outlines. MoveTo(0.5, 20), LineTo(80, 20), DrawPath gives y 20 and length 80 in the stroke
// colour last set.
std::vector<ChipRow> ChipRows(const tk::CDrawRecorder& rec) {
    std::vector<ChipRow> rows;
    std::vector<double> stroke;
    const auto& calls = rec.Calls();
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        if (calls[i].op == "SetStrokeColor") stroke = calls[i].args;
        if (calls[i].op == "MoveTo" && calls[i].args[0] == 0.5 && calls[i + 1].op == "LineTo" &&
            calls[i + 1].args[1] == calls[i].args[1] && i + 2 < calls.size() &&
            calls[i + 2].op == "DrawPath")
            rows.push_back({calls[i].args[1], calls[i + 1].args[0], stroke});
    }
    return rows;
}

}  // namespace

TEST_F(ChipViewTest, HelpAndCloseButtonsReachTheChart) {
    // The close image takes a click (help has no frame outside the
    // horizontal layout).
    tk::CEvent up;
    up.nType = tk::kEventLeftMouseUp;
    view->ModeImage(5)->MouseUp(up);
    // The click waits out the double-click delay, then one more pass.
    for (int i = 0; i < 2; ++i) {
        loop.Clock().Advance(QimClickable::kClickDelay + 0.001);
        loop.Loop().RunPending();
    }
    ASSERT_EQ(chart.nCloses, 1);
    view->OnChipViewHelp();
    EXPECT_EQ(chart.nHelps, 1);
    // Close goes to the chip data supplier, help to the chart.
    TestChart other;
    // With a second chart as the supplier, the counts show which pointer each button follows.
    view->m_chipdelegate = &other;
    view->OnChipViewClose();
    view->OnChipViewHelp();
    EXPECT_EQ(other.nCloses, 1);
    EXPECT_EQ(other.nHelps, 0);
    EXPECT_EQ(chart.nHelps, 2);
    EXPECT_EQ(chart.nCloses, 1);
    // other goes out of scope here, while the view lives on until TearDown.
    view->m_chipdelegate = &chart;
}

TEST_F(ChipViewTest, PriceToYAndThinning) {
    Bars(Walk(250));
    ShowLast();
    const float top = view->getYPos(view->m_maxprice_show);
    const float bottom = view->getYPos(view->m_minprice_show);
    // The title's 13 points lie above the pane, and prices use the pane's height less 2: 400
    // leaves 398.
    EXPECT_FLOAT_EQ(13.0f, top);
    EXPECT_FLOAT_EQ(13.0f + 398.0f, bottom);
    // Tall pane: every unit is 1.5 points or more apart, no thinning.
    const float range = view->m_maxprice_show - view->m_minprice_show;
    struct Case {
        double kline;
        bool bZero;
    };
    // Only the pane's height changes, with no new request. At 2 points the height left for prices
    // is 0, so no step can part two rows.
    for (const Case& c : {Case{4000, true}, Case{100, false}, Case{2, false}}) {
        chart.fKLine = c.kline;
        const float step = view->ThinningStep();
        if (c.bZero) {
            EXPECT_EQ(0.0f, step);
            continue;
        }
        EXPECT_GT(step, 0.0f);
        // One step up from the lowest price, with a cent added for rounding, has to lie at least
        // 1.5 points away.
        const float y0 = view->getYPos(view->m_minprice_show);
        if (c.kline > 2) {
            EXPECT_GE(std::fabs(y0 - view->getYPos(view->m_minprice_show + step + 0.01f)), 1.5f);
        } else {
            // A pane 2 points high: the search ends at the whole range.
            EXPECT_NEAR(range, step, 0.011f);
            tk::CDrawRecorder rec;
            view->DrawChip1(rec);
            EXPECT_LE(ChipRows(rec).size(), 3u)
                << "one row from the loop, the largest and the average";
        }
    }
}

TEST_F(ChipViewTest, ModeOnePaintsProfitAndLossRowsAndThePanel) {
    Bars(Walk(250));
    chart.fKLine = 4000;  // no thinning
    view->SetFrame(tk::CRect(0, 0, 200, 4200));
    ShowLast();
    tk::CDrawRecorder rec;
    view->DrawChip1(rec);
    const auto zb1 = Rgba(Colours().CMFB_ZBColor1);
    const auto zb2 = Rgba(Colours().CMFB_ZBColor2);
    const auto mid = Rgba(Colours().CMFB_MiddleColor);
    const std::vector<ChipRow> rows = ChipRows(rec);
    auto keys = view->ShownKeys(0);
    size_t nInRange = 0;
    for (int64_t k : *keys) {
        // Back to float, as the view's limits are, so a key lying on a limit is not lost to the
        // difference between float and double.
        const float p = static_cast<float>(k / 100.0);
        if (p >= view->m_minprice_show && p <= view->m_maxprice_show &&
            view->GetMapValue3(k) >= 0.00001)
            ++nInRange;
    }
    EXPECT_EQ(nInRange, rows.size());
    size_t nMid = 0;
    for (const ChipRow& r : rows) {
        // Back from y to the price, then the colour rule.
        const double p =
            view->m_minprice_show +
            (13 + 3998 - r.y) / (3998 / (view->m_maxprice_show - view->m_minprice_show));
        // The average cost's row has its own colour, so it is taken out before the profit and loss
        // test.
        if (r.colour == mid) {
            ++nMid;
            EXPECT_NEAR(view->m_middle_price_show, p, 0.006);
        } else if (p <= view->m_fclosep_show - 0.005) {
            EXPECT_EQ(zb1, r.colour) << p;
        } else if (p > view->m_fclosep_show + 0.005) {
            // Rows within half a cent of the close go unchecked, since a price worked back from y
            // may land on either side of it.
            EXPECT_EQ(zb2, r.colour) << p;
        }
        // The longest row is the view's width of 200 less 1.
        EXPECT_LE(r.len, 199.0 + 1e-3);
    }
    EXPECT_EQ(1u, nMid);
    const std::vector<std::string> texts = Texts(rec);
    // The texts are read by position below, so one added or moved in the painting shifts those
    // checked here.
    ASSERT_EQ(8u, texts.size());
    EXPECT_EQ("获利比例:    ", texts[0]);
    EXPECT_NE(std::string::npos, texts[2].find("处获利盘: "));
    EXPECT_EQ("平均成本: ", texts[4]);
    EXPECT_NE(std::string::npos, texts[6].find("价格区间:    "));
    EXPECT_EQ(0u, texts[7].find("集中度: "));

    // The 70% band at the next painting, without a new calculation.
    const std::string range90 = texts[6];
    view->OnClick(1, 1);
    // Otherwise position 6 would still hold the text of the first painting.
    rec.Clear();
    view->DrawChip1(rec);
    EXPECT_NE(range90, Texts(rec)[6]);
    EXPECT_EQ(1, view->CalcCount());
}

TEST_F(ChipViewTest, PanelTextsWithDecimalsOutOfRangeAndFontFitting) {
    Bars(Walk(250));
    for (int32_t xs : {-1, 9}) {
        SCOPED_TRACE(xs);
        chart.src.currInfo.xsflag = xs;
        chart.src.ResetFlags();
        // Height 0 and back drops the earlier result, so the view calculates again with the
        // changed decimals.
        view->SetFrame(tk::CRect(0, 0, 200, 0));
        view->SetFrame(tk::CRect(0, 0, 200, 600));
        ShowLast();
        tk::CDrawRecorder rec;
        view->DrawChip1(rec);
        const std::vector<std::string> texts = Texts(rec);
        ASSERT_EQ(8u, texts.size());
        const std::string& range = texts[6];
        const size_t dash = range.rfind('-');
        ASSERT_NE(std::string::npos, dash);
        // Counts from the point to the end: in 10.05-10.35 the dash is at 5 and the point 2 into
        // the rest, so 11 - 5 - 1 - 2 = 3, the point and two decimals.
        EXPECT_EQ(3u, range.size() - dash - 1 - range.substr(dash + 1).find('.')) << range;
    }
    // A narrow view: the range text falls to a smaller font.
    chart.src.currInfo.xsflag = 2;
    view->SetFrame(tk::CRect(0, 0, 60, 600));
    tk::CDrawRecorder rec;
    view->DrawChip1(rec);
    // Starting from 0 makes the lower limit fail too when the range text was not painted.
    double fRangeSize = 0;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "DrawTextAtPoint" && c.text.find("价格区间") == 0) fRangeSize = c.args[2];
    EXPECT_LT(fRangeSize, 11.0);
    EXPECT_GE(fRangeSize, 8.0);
}

TEST_F(ChipViewTest, AgeModesPaintSixAreasAndLegendRows) {
    Bars(Walk(250));
    ShowLast();
    for (int32_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        if (mode == 2) view->OnChipView2();
        if (mode == 3) view->OnChipView3();
        ASSERT_TRUE(Await([this] { return !view->IsCalculating(); }));
        tk::CDrawRecorder rec;
        if (mode == 2) view->DrawChip2(rec);
        if (mode == 3) view->DrawChip3(rec);
        size_t nAreas = 0;
        // Only paths both filled and stroked are areas; other DrawPath calls are passed over.
        for (const auto& a : Args(rec, "DrawPath"))
            if (a[0] == static_cast<double>(tk::kPathFillStroke)) ++nAreas;
        EXPECT_EQ(6u, nAreas);
        const auto fills = Args(rec, "FillRect");
        ASSERT_EQ(6u, fills.size()) << "six legend rows";
        const std::vector<std::string> texts = Texts(rec);
        ASSERT_EQ(6u, texts.size());
        // First and last row name the smallest and largest window; the wording tells the older
        // bars of mode 2 from the newest ones of mode 3.
        EXPECT_EQ(0u, texts[0].find(mode == 2 ? "5周期前成本 " : "5周期内成本 "));
        EXPECT_EQ(0u, texts[5].find(mode == 2 ? "100周期前成本 " : "100周期内成本 "));
    }
    // An empty window (mode 2 over 5 bars: older than 5 holds nothing)
    // paints no area but keeps its legend row.
    chart.src.ResetFlags();
    // Nothing is older than 5 bars, so the larger windows are empty as well.
    Bars(Walk(5));
    view->OnChipView2();
    ShowLast();
    tk::CDrawRecorder rec;
    view->DrawChip2(rec);
    size_t nAreas = 0;
    for (const auto& a : Args(rec, "DrawPath"))
        if (a[0] == static_cast<double>(tk::kPathFillStroke)) ++nAreas;
    EXPECT_EQ(0u, nAreas);
    EXPECT_EQ(6u, Args(rec, "FillRect").size());
    EXPECT_EQ(0u, Texts(rec)[0].find("5周期前成本 0.0%"));
}

// The contrast of two colours (r, g, b in 0..1) as the accessibility
// guidelines reckon it: 1 for equal colours, 21 for black on white.
double Contrast(const std::vector<double>& a, const std::vector<double>& b) {
    // Channels are turned into linear light before they are weighted, with a straight line near
    // black.
    auto Luminance = [](const std::vector<double>& c) {
        auto Lin = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * Lin(c[0]) + 0.7152 * Lin(c[1]) + 0.0722 * Lin(c[2]);
    };
    const double la = Luminance(a), lb = Luminance(b);
    // The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(ChipViewTest, LegendTextsStandOutOfTheirRowsInBothSchemes) {
    Bars(Walk(250));
    for (const char* pszScheme : {"white", "black"}) {
        // Colours loaded for this view alone. MakeView is not used, because it takes the hub's.
        auto data = std::make_shared<EQimGetData>(EQimGetData::initWithScheme(pszScheme));
        data->LoadColorCfg(pszScheme);
        view = tk::MakeRef<EChipView>(tk::CRect(), data, &Hub(), false);
        view->m_pparent = &chart;
        view->m_chipdelegate = &chart;
        view->SetFrame(tk::CRect(0, 0, 200, 600));
        view->SetAlpha(1);
        chart.src.ResetFlags();
        ShowLast();
        for (int32_t mode : {2, 3}) {
            SCOPED_TRACE(std::string(pszScheme) + " mode " + std::to_string(mode));
            if (mode == 2) view->OnChipView2();
            if (mode == 3) view->OnChipView3();
            ASSERT_TRUE(Await([this] { return !view->IsCalculating(); }));
            tk::CDrawRecorder rec;
            // DrawRect, not one mode's method, so that whatever the view fills behind the legend
            // is recorded too.
            view->DrawRect(rec, view->Bounds());
            // Each legend text against the fill of the row it is written on.
            std::vector<double> fill;
            std::vector<std::vector<double>> rows;  // x, y, w, h, r, g, b
            size_t nLegend = 0;
            for (const tk::CDrawCall& c : rec.Calls()) {
                // Read in order, fill is the colour in force at each FillRect. It has to be set
                // before the first one, as three components are copied from it.
                if (c.op == "SetFillColor") fill = c.args;
                if (c.op == "FillRect") {
                    std::vector<double> row = c.args;
                    row.insert(row.end(), fill.begin(), fill.begin() + 3);
                    rows.push_back(row);
                }
                if (c.op != "DrawTextAtPoint" || c.text.find("周期") == std::string::npos) continue;
                ++nLegend;
                const std::vector<double>* pUnder = nullptr;
                // There is no break: of the fills covering the text's y, the one painted last is
                // the one seen. The far edge is exclusive, so a text where two rows meet belongs
                // to the row beginning there.
                for (const auto& r : rows)
                    if (c.args[1] >= r[1] && c.args[1] < r[1] + r[3]) pUnder = &r;
                ASSERT_NE(nullptr, pUnder) << c.text;
                // Arguments 4 to 6 of a text call are its red, green and blue.
                const std::vector<double> text(c.args.begin() + 4, c.args.begin() + 7);
                const std::vector<double> back(pUnder->begin() + 4, pUnder->end());
                // 4.5 is the guidelines' minimum for text of ordinary size.
                EXPECT_GE(Contrast(text, back), 4.5) << c.text;
            }
            // Catches a legend that was not found, for which the loop would have compared nothing.
            EXPECT_EQ(6u, nLegend);
        }
    }
}

TEST_F(ChipViewTest, AThousandCursorMovesWhileTheBarsAreReplaced) {
    chipchart::CursorStorm(chart, *view, [this] { Advance(0); });
    // The last move may still be calculating with another request behind it; both must end before
    // the sum is compared.
    ASSERT_TRUE(Await([this] { return !view->IsCalculating() && !view->HasWaitingRequest(); }));
    chipchart::ExpectOneWholeResult(*view);
}
