// What the price pane's pass draws over the bars, read back from the
// recorder over a 40-bar day fixture of chosen prices (rising, falling,
// open = close, an up gap left partly open, a down gap filled later, an
// ex-rights day): the gap bands with their limits and labels, own-trade
// marks from a record registered with the hub, trade-date and ex-rights
// marks as placed views with their clicks, the ex-rights table in the
// shared window and the dashed cost line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/QimWindowController.h"

using platform::CValue;

namespace {

// The key under which the own-trade record is put into the hub; Register writes it and TearDown
// removes it.
constexpr const char* kTreeKey = "qimHqggJyBsData";
constexpr int32_t kFirstDate = 20240102;

// Dates are plain integers counted up from the first one, not calendar days: bar 30 gets 20240132.
// The tests rely on this to turn a mark's date back into a bar index by subtracting kFirstDate.
int32_t DateOf(int i) {
    return kFirstDate + i;
}

// The 40 bars: 0-9 rising, 10 open = close, 11-15 falling, 16 gaps up over
// 15's high and 17 dips into the gap (partly filling it), 20 gaps down
// under 19's low and 23 trades back into it, 30 is an ex-rights day.
std::vector<Analyse_Unit> Forty() {
    // The date comes from the bar's place in the list, so inserting or removing a line below
    // shifts the dates and indexes of all later bars, and with them the numbers the tests name.
    std::vector<Analyse_Unit> bars;
    auto add = [&](float o, float h, float l, float c) {
        bars.push_back(FxtDrawTest::Bar(DateOf(static_cast<int>(bars.size())), o, h, l, c));
    };
    // Each bar opens 0.1 above the last and closes 0.08 above its open, so bar 5 runs from 10.50
    // to 10.58. Neighbouring ranges overlap (bar 0 reaches 10.10, bar 1 starts at 10.08), so the
    // climb leaves no gap.
    for (int i = 0; i < 10; ++i) {
        const float o = 10 + 0.1F * static_cast<float>(i);
        add(o, o + 0.1F, o - 0.02F, o + 0.08F);
    }
    add(11.00F, 11.05F, 10.95F, 11.00F);
    // The last of these, bar 15, opens at 10.60 with a high of 10.62 and a low of 10.50. That high
    // is the lower limit of the up gap, which bar 16 opens from a low of 11.00 and bar 17 narrows
    // to 10.80.
    for (int i = 11; i <= 15; ++i) {
        const float o = 11.0F - 0.1F * static_cast<float>(i - 11);
        add(o, o + 0.02F, o - 0.1F, o - 0.08F);
    }
    add(11.10F, 11.25F, 11.00F, 11.20F);
    add(11.20F, 11.30F, 10.80F, 11.25F);
    add(11.25F, 11.40F, 11.20F, 11.35F);
    add(11.35F, 11.50F, 11.30F, 11.45F);
    // The high of 11.20 stays under bar 19's low of 11.30. Bar 22's high of 11.25 leaves 11.25 to
    // 11.30 open, and bar 23's high of 11.40 closes it.
    add(11.10F, 11.20F, 11.00F, 11.05F);
    add(11.05F, 11.15F, 10.95F, 11.10F);
    add(11.10F, 11.25F, 11.05F, 11.20F);
    add(11.20F, 11.40F, 11.15F, 11.35F);
    // The rest alternate between rising and falling within one range, 11.25 to 11.45, so they add
    // no gap and do not reach down to the one above 10.62.
    for (int i = 24; i < 40; ++i) {
        if (i % 2 == 0)
            add(11.30F, 11.45F, 11.25F, 11.40F);
        else
            add(11.40F, 11.45F, 11.25F, 11.30F);
    }
    // The negative fSettle is what sets this bar apart as the ex-rights day.
    bars[30].fSettle = -1;
    return bars;
}

// One trade of the record. Direction 0 is a buy and 1 a sell; the tests pass 5 as a direction that
// is neither.
struct Deal {
    int32_t nDirection;
    double fPrice;
    int32_t nQty;
};

// The record of 1-600000 under one account: trades on one date and the cost.
CValue Tree(int32_t nDate, const std::vector<Deal>& deals, double fCost) {
    CValue list = CValue::Array();
    for (const Deal& d : deals) {
        CValue deal = CValue::Dictionary();
        deal.Set("time", CValue::Integer(930));
        deal.Set("mmfx", CValue::Integer(d.nDirection));
        deal.Set("cjjg", CValue::Real(d.fPrice));
        deal.Set("cjsl", CValue::Integer(d.nQty));
        list.Append(std::move(deal));
    }
    CValue dates = CValue::Array();
    dates.Append(CValue::Integer(nDate));
    CValue record = CValue::Dictionary();
    record.Set("cccbj", CValue::Real(fCost));
    record.Set("date", std::move(dates));
    record.Set(std::to_string(nDate), std::move(list));
    CValue account = CValue::Dictionary();
    account.Set("1-600000", std::move(record));
    CValue tree = CValue::Dictionary();
    tree.Set("88001234", std::move(account));
    return tree;
}

// A table that records what the pop-up asks of it.
class RecordingTable : public ICqcxTable {
public:
    explicit RecordingTable(const tk::CRect& frame) : m_pView(tk::MakeRef<tk::CView>(frame)) {}
    tk::CView* view() override { return m_pView.get(); }
    void setCurDate(int32_t nDate) override { dates.push_back(nDate); }
    void setM_zqdm(const std::string& code) override { strCode = code; }
    void setM_nsetcode(int32_t nSetcode) override { nSet = nSetcode; }
    void OnViewWillAppear() override { ++nAppear; }
    void OnViewWillDisappear() override { ++nDisappear; }

    // Keeps each date in order of arrival, so a second request for the same date shows as a
    // repeated entry.
    std::vector<int32_t> dates;
    std::string strCode;
    int32_t nSet = -1;
    int nAppear = 0, nDisappear = 0;

private:
    tk::TRef<tk::CView> m_pView;
};

}  // namespace

// Shared ground for the mark tests. It saves the settings they change, loads bars, and computes
// the expected positions from the pane's rectangle, the slot width and the body width. The helpers
// that read back drawings or placed views describe the latest pass, so a test calls PaintBars
// before using them.
class FxtMarksTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        nSavedQk = custom->nmaxqknum();
        nSavedQkData = custom->bshowqkdata();
        nSavedBst = custom->m_bjymm_bst();
        nSavedCbx = custom->m_bjymm_cbx();
        nSavedCqcx = custom->bfxt_cqcx();
        custom->setNklinetype(0);
    }
    void TearDown() override {
        // The core outlives a single test, so a record left in the hub would put trade marks or a
        // cost line into the next one.
        ZstTestCore()->CenterRemoveObjectForKey(kTreeKey);
        custom->setNmaxqknum(nSavedQk);
        custom->setBshowqkdata(nSavedQkData);
        custom->setM_bjymm_bst(nSavedBst);
        custom->setM_bjymm_cbx(nSavedCbx);
        custom->setBfxt_cqcx(nSavedCqcx);
        // A maker set by a test may capture that test's locals by reference, so it must not stay
        // installed after the test ends.
        SetCqcxTableMaker({});
        FxtDrawTest::TearDown();
    }
    // Replaces the bars on show. The read count goes back to zero first, so a test can load a new
    // set for each of its cases; the name set last is the one expected in the pop-up's title.
    void Hold(std::vector<Analyse_Unit> bars) {
        view->m_ReadNum = 0;
        Show(std::move(bars));
        view->currInfo.gpname = "浦发银行";
    }
    // The gap bands: rectangles in the gap colour reaching the pane's edge.
    std::vector<tk::CRect> Bands(const ZstDrawList& list) const {
        std::vector<tk::CRect> out;
        const tk::CColor gap = C(Cfg().GGK_QK);
        for (const ZstFilledRect& r : list.rects) {
            if (r.state.fill == gap && std::fabs(r.r.origin.x + r.r.size.width - Right()) < 0.001)
                out.push_back(r.r);
        }
        return out;
    }
    double Right() const { return view->kLineRect.origin.x + view->kLineRect.size.width; }
    // Half the body's drawn width, taken through the view's own rounding so that the expected
    // positions round the same way.
    float W() const { return DataFxtDrawViewEx::Get5Rate(view->m_dWidth * 0.5F); }
    // The centre of slot i: 2 points of margin, half a body, then i slots. The tests pass bar
    // indexes, which works only while bar 0 stands in slot 0.
    float X(int i) const {
        return static_cast<float>(view->kLineRect.origin.x) + W() + 2 + view->dPer * i;
    }
    // The right edge of bar j's body, half a body beyond X(j). A gap band starts here, j being the
    // bar before the gap.
    float BandX(int j) const {
        return static_cast<float>(view->kLineRect.origin.x) + view->dPer * j + 2 + 2 * W();
    }
    // Uses the view's own price mapping, so the tests check where things lie relative to prices
    // and not the mapping itself. Values grow downwards: a lower price gives a larger y.
    float Y(float p) const { return draw->getYPos(p, 1); }
    float PaneBottom() const { return Bottom(view->kLineRect); }
    // A colour the table lacks comes back as black.
    tk::CColor Colour(ColourInfo::ColourId id) const {
        return draw->m_colorInfo->GetColour(id).value_or(tk::CColor::Black());
    }
    // The dots of radius 2 (AddArc centre x, y).
    std::vector<std::pair<double, double>> Dots() const {
        std::vector<std::pair<double, double>> out;
        for (const tk::CDrawCall& c : last.Calls())
            if (c.op == "AddArc" && c.args.size() >= 3 && c.args[2] == 2)
                out.emplace_back(c.args[0], c.args[1]);
        return out;
    }
    template <class T>
    std::vector<T*> Placed() const {
        std::vector<T*> out;
        for (const tk::TRef<tk::CView>& p : draw->pimagearr)
            if (auto* q = dynamic_cast<T*>(p.get())) out.push_back(q);
        return out;
    }
    // A click's action runs on the loop's next pass.
    void Click(QimClickable* pMark) {
        pMark->OnAction();
        // The test clock has to move before the pending work is run, so that an action put off to
        // the next pass is due.
        loop.Clock().Advance(0.001);
        loop.Loop().RunPending();
    }
    void Register(const CValue& tree) { ZstTestCore()->CenterSetObject(QimObject(tree), kTreeKey); }

    int32_t nSavedQk = 5;
    int8_t nSavedQkData = 1, nSavedBst = 0, nSavedCbx = 0, nSavedCqcx = 0;
};

TEST_F(FxtMarksTest, GapsOfTheFortyBars) {
    custom->setNmaxqknum(5);
    custom->setBshowqkdata(1);
    Hold(Forty());
    // All 40 in view: the up gap over bar 15, partly filled by bar 17's low.
    std::vector<tk::CRect> bands = Bands(PaintBars());
    ASSERT_EQ(bands.size(), 1U);
    // The band starts at the right edge of bar 15, the last bar before the gap.
    EXPECT_FLOAT_EQ(static_cast<float>(bands[0].origin.x), BandX(15));
    // The band is inset half a point at the top and at the bottom: it starts 0.5 below the upper
    // limit and is 1 point shorter than the distance between the limits.
    EXPECT_FLOAT_EQ(static_cast<float>(bands[0].origin.y), Y(10.80F) + 0.5F);
    EXPECT_NEAR(bands[0].size.height, Y(10.62F) - 1 - Y(10.80F), 0.001);
    bool bLabel = false;
    for (const Text& t : Texts())
        if (t.text == "10.80-10.62") {
            bLabel = true;
            EXPECT_FLOAT_EQ(static_cast<float>(t.x), BandX(15) + 2);
        }
    EXPECT_TRUE(bLabel);

    // Up to bar 22 the down gap under bar 19 is still open, and newest.
    view->m_DrawNum = 23;
    // The down gap runs from bar 19's low, 11.30, down to 11.25, the highest price bars 20 to 22
    // came back to. It is listed before the older up gap.
    bands = Bands(PaintBars());
    ASSERT_EQ(bands.size(), 2U);
    EXPECT_FLOAT_EQ(static_cast<float>(bands[0].origin.x), BandX(19));
    EXPECT_FLOAT_EQ(static_cast<float>(bands[0].origin.y), Y(11.30F) + 0.5F);
    EXPECT_NEAR(bands[0].size.height, Y(11.25F) - 1 - Y(11.30F), 0.001);
    // Bar 23 trades back into it.
    view->m_DrawNum = 24;
    // Bar 23's high of 11.40 passes the gap's upper limit of 11.30, so only the up gap is left.
    EXPECT_EQ(Bands(PaintBars()).size(), 1U);
    // A window with more slots than bars still shows the gaps it holds.
    view->m_DrawNum = 60;
    EXPECT_EQ(Bands(PaintBars()).size(), 1U);
}

TEST_F(FxtMarksTest, GapLimitsAndSwitches) {
    // Six bars each opening above the last: five open gaps.
    std::vector<Analyse_Unit> stairs;
    // Bar i spans i + 9.8 to i + 10.5, and the next one starts at i + 10.8. Each step thus leaves
    // 0.3 open, and no later bar comes back down to fill it.
    for (int i = 0; i < 6; ++i) {
        const float f = 10 + static_cast<float>(i);
        stairs.push_back(Bar(DateOf(i), f, f + 0.5F, f - 0.2F, f + 0.3F));
    }
    // The draw mode is changed in the formula's own entry, so the old value is kept and put back
    // after the cases.
    tag_INDEXINFO* pMa = view->m_tcalc->FindFormula(0, "MA");
    ASSERT_NE(pMa, nullptr);
    const auto nSavedMode = pMa->nDrawMode;
    struct Case {
        const char* name;
        int32_t nMax;
        bool bSwitch;
        bool bMode512;
        size_t nWant;
    };
    const Case cases[] = {
        {"at most 3: the newest three", 3, true, false, 3},
        {"at most 10: all five", 10, true, false, 5},
        {"none wanted", 0, true, false, 0},
        {"switch off", 5, false, false, 0},
        {"main formula of type 512", 5, true, true, 0},
    };
    for (const Case& c : cases) {
        Hold(stairs);
        custom->setNmaxqknum(c.nMax);
        view->m_bshowqkflag = c.bSwitch;
        // The formula is the main-pane one in each case, but the flag that shows it is set only
        // together with mode 512, so the other rows test the limit and the switch alone.
        pMa->nDrawMode = c.bMode512 ? 512 : nSavedMode;
        view->m_ntopzbindex = pMa->nIndexNo;
        view->m_bshowtopzbflag = c.bMode512;
        const std::vector<tk::CRect> bands = Bands(PaintBars());
        EXPECT_EQ(bands.size(), c.nWant) << c.name;
        // Newest first: band 0 starts at bar 4, the last bar with a gap after it, band 1 at bar 3
        // and so on. With a limit of 3 the bands start at bars 4, 3 and 2.
        for (size_t k = 0; k < bands.size(); ++k)
            EXPECT_FLOAT_EQ(static_cast<float>(bands[k].origin.x), BandX(4 - static_cast<int>(k)))
                << c.name;
    }
    pMa->nDrawMode = nSavedMode;
    view->m_bshowtopzbflag = false;
    view->m_bshowqkflag = true;
}

TEST_F(FxtMarksTest, GapLabelsAndTheLeastBand) {
    custom->setNmaxqknum(5);
    custom->setBshowqkdata(1);
    struct Case {
        const char* name;
        int32_t nDecimals;
        const char* pszWant;
    };
    // The gap lies between the first bar's high, 12.30, and the second bar's low, 12.345. As a
    // float 12.345 is stored slightly above its decimal value, so two decimals give 12.35.
    const Case cases[] = {
        {"three decimals", 3, "12.345-12.300"},
        {"two decimals", 2, "12.35-12.30"},
        {"decimals out of range count as two", 9, "12.35-12.30"},
        {"negative decimals count as two", -4, "12.35-12.30"},
    };
    for (const Case& c : cases) {
        Hold({Bar(DateOf(0), 12.2F, 12.3F, 12.1F, 12.25F),
              Bar(DateOf(1), 12.4F, 12.5F, 12.345F, 12.45F)});
        view->currInfo.xsflag = c.nDecimals;
        PaintBars();
        std::vector<std::string> texts;
        for (const Text& t : Texts())
            texts.push_back(t.text);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.pszWant), texts.end()) << c.name;
    }
    // A gap of a hair is drawn half a point high.
    Hold(
        {Bar(DateOf(0), 9.9F, 10.0F, 9.8F, 9.95F), Bar(DateOf(1), 10.1F, 10.2F, 10.0001F, 10.15F)});
    const std::vector<tk::CRect> bands = Bands(PaintBars());
    ASSERT_EQ(bands.size(), 1U);
    EXPECT_EQ(bands[0].size.height, 0.5);
}

TEST_F(FxtMarksTest, OwnTradeMarks) {
    custom->setM_bjymm_bst(1);
    custom->setM_bjymm_cbx(0);
    const tk::CColor buy = Colour(ColourInfo::kColour_GGKEX_BColor);
    const tk::CColor both = Colour(ColourInfo::kColour_GGKEX_TColor);
    const double h = ZstTestCore()->GetQimSkinImg2("QimCore", "btn_jy_b")->Size().height;  // 14
    struct Case {
        const char* name;
        int nBar;
        std::vector<Deal> deals;
        bool bBelow;
        tk::CColor colour;
    };
    // The first row averages (10.00 × 100 + 10.40 × 300) / 400 = 10.30. A price under the close
    // puts the mark below the bar. A price equal to the close goes by the day: above the bar when
    // it rose (bar 6 closes at 10.68), below when it fell (bar 13 closes at 10.72). With both
    // kinds of trade the mark is below when the buys were the cheaper ones, above otherwise.
    const std::vector<Case> cases = {
        {"buys averaging 10.30 under a 10.58 close",
         5,
         {{0, 10.00, 100}, {0, 10.40, 300}},
         true,
         buy},
        {"a buy at the close of a rising day", 6, {{0, 10.68, 100}}, false, buy},
        {"a buy at the close of a falling day", 13, {{0, 10.72, 100}}, true, buy},
        {"bought cheaper than sold", 7, {{0, 10.00, 100}, {1, 10.50, 100}}, true, both},
        {"sold cheaper than bought", 7, {{0, 10.50, 100}, {1, 10.00, 100}}, false, both},
        {"an unknown direction alone gives nothing", 7, {{5, 10.50, 100}}, true, buy},
    };
    for (const Case& c : cases) {
        Hold(Forty());
        // Goes under the same key each time, so a case sees only its own trades. It must be
        // registered before the pass that reads it.
        Register(Tree(DateOf(c.nBar), c.deals, 0));
        const ZstDrawList list = PaintBars();
        const Analyse_Unit& bar = view->m_AnalyseData[static_cast<size_t>(c.nBar)];
        const float x = X(c.nBar);
        const std::vector<std::pair<double, double>> dots = Dots();
        if (c.deals[0].nDirection == 5) {
            EXPECT_TRUE(dots.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(dots.size(), 1U) << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(dots[0].first), x) << c.name;
        // The dot stands 4 points clear of the bar's low or high, on the side where the mark goes.
        const float yDot = c.bBelow ? Y(bar.lowp) + 4 : Y(bar.highp) - 4;
        EXPECT_FLOAT_EQ(static_cast<float>(dots[0].second), yDot) << c.name;
        // The stem from the dot to the mark's near edge.
        const float fEnd = c.bBelow ? Y(bar.lowp) + 20 : Y(bar.highp) - 20;
        bool bStem = false;
        for (const ZstPath* p : StrokesOf(list, c.colour)) {
            // The segment must start at the dot and end at the mark; one drawn the other way round
            // would not match.
            for (const ZstPath::Segment& s : p->Segments())
                if (std::fabs(s.x1 - x) < 0.001 && std::fabs(s.y1 - yDot) < 0.001 &&
                    std::fabs(s.y2 - fEnd) < 0.001) {
                    bStem = true;
                    EXPECT_EQ(p->state.fWidth, 1) << c.name;
                }
        }
        EXPECT_TRUE(bStem) << c.name << " stem to " << fEnd << " (h " << h << ")";
    }
}

TEST_F(FxtMarksTest, AnOwnTradeMarkStaysInsideThePane) {
    custom->setM_bjymm_bst(1);
    Hold(Forty());
    // Bar 0 holds the lowest low: a mark 20 below it would leave the pane.
    Register(Tree(DateOf(0), {{0, 9.90, 100}}, 0));
    const ZstDrawList list = PaintBars();
    const double h = ZstTestCore()->GetQimSkinImg2("QimCore", "btn_jy_b")->Size().height;
    const float fLow = Y(view->m_AnalyseData[0].lowp);
    // Makes sure the case is a real one: an unheld mark would start lower than the last position
    // that keeps its whole height and 2 points of margin inside the pane.
    ASSERT_GT(fLow + 20, PaneBottom() - 2 - h);
    bool bHeld = false;
    for (const ZstPath* p : StrokesOf(list, Colour(ColourInfo::kColour_GGKEX_BColor)))
        for (const ZstPath::Segment& s : p->Segments())
            if (std::fabs(s.y2 - (PaneBottom() - 2 - h)) < 0.001) bHeld = true;
    EXPECT_TRUE(bHeld);
}

TEST_F(FxtMarksTest, TradeDateMarksAndTheirClicks) {
    Hold(Forty());
    CValue buys = CValue::Array();
    buys.Append(CValue::Integer(DateOf(8)));
    buys.Append(CValue::Integer(DateOf(9)));
    CValue sells = CValue::Array();
    // A date given as text counts like an integer one. It is also among the buys, and the two
    // together give a single mark, hence three marks for four entries.
    sells.Append(CValue::Text(std::to_string(DateOf(9))));
    sells.Append(CValue::Integer(DateOf(12)));
    view->m_bsdict.Set("BUYFLAG", buys);
    view->m_bsdict.Set("SELLFLAG", sells);
    PaintBars();
    std::vector<QimNSImageView*> marks = Placed<QimNSImageView>();
    ASSERT_EQ(marks.size(), 3U);
    // A mark is one point narrower than its slot, so marks on neighbouring bars do not touch.
    const float s = view->dPer - 1;
    for (QimNSImageView* m : marks) {
        // The view's tag carries its date, which gives back the bar index.
        const int i = m->Tag() - kFirstDate;
        const tk::CRect f = m->Frame();
        // Centred on the bar, with its lower edge 2 points above the pane's bottom.
        EXPECT_FLOAT_EQ(static_cast<float>(f.origin.x), X(i) - s / 2) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(f.origin.y), PaneBottom() - 2 - s) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(f.size.width), s) << i;
        EXPECT_TRUE(m->userInteractionEnabled());
        EXPECT_TRUE(m->Image()) << i;  // the skin's images exist
    }
    EXPECT_EQ(marks[0]->Tag(), DateOf(8));
    EXPECT_EQ(marks[1]->Tag(), DateOf(9));

    // A click selects the date, a second one clears it; the selected mark
    // is 1.3 times larger.
    Click(marks[0]);
    EXPECT_EQ(view->ncurbsdate, DateOf(8));
    PaintBars();
    EXPECT_FLOAT_EQ(static_cast<float>(Placed<QimNSImageView>()[0]->Frame().size.width), s * 1.3F);
    // Calls the handler directly, without the loop. The mark is fetched again because the selected
    // one was placed anew at its larger size.
    draw->OnJyClick(Placed<QimNSImageView>()[0]);
    EXPECT_EQ(view->ncurbsdate, -1);

    // With narrow slots the mark keeps 8 points, 10.4 when selected.
    view->ncurbsdate = DateOf(8);
    // A slot of 6 would give a mark of 5 points, which is under the least size. That size is 8,
    // and the selected mark has 8 × 1.3 = 10.4.
    view->dPer = 6;
    PaintBars();
    EXPECT_FLOAT_EQ(static_cast<float>(Placed<QimNSImageView>()[0]->Frame().size.width), 10.4F);
    EXPECT_FLOAT_EQ(static_cast<float>(Placed<QimNSImageView>()[1]->Frame().size.width), 8);
}

TEST_F(FxtMarksTest, ExRightsMarks) {
    custom->setBfxt_cqcx(1);
    struct Case {
        const char* name;
        int32_t nPeriod;
        bool bIndex;
        bool bBuyDate;
        bool bLayout;
        bool bWant;
    };
    const Case cases[] = {
        {"a day bar", 4, false, false, true, true},
        {"an index", 4, true, false, true, false},
        {"a minute period", 0, false, false, true, false},
        {"a buy date on the day: only its mark", 4, false, true, true, false},
        {"neither layout", 4, false, false, false, false},
    };
    const bool bSavedVert = view->m_bqimvertmode;
    for (const Case& c : cases) {
        Hold(Forty());
        view->periodIndex = c.nPeriod;
        view->currInfo.zsflag = c.bIndex;
        view->m_bheriflag = c.bLayout;
        view->m_bqimvertmode = false;
        // The dates stay in the view from one case to the next; without this the buy date would
        // also put its mark into the last row.
        view->m_bsdict = CValue::Dictionary();
        if (c.bBuyDate) {
            CValue buys = CValue::Array();
            buys.Append(CValue::Integer(DateOf(30)));
            view->m_bsdict.Set("BUYFLAG", buys);
        }
        PaintBars();
        const std::vector<NSLabelEx*> labels = Placed<NSLabelEx>();
        const std::vector<QimNSImageView*> images = Placed<QimNSImageView>();
        if (!c.bWant) {
            EXPECT_TRUE(labels.empty()) << c.name;
            EXPECT_EQ(images.size(), c.bBuyDate ? 1U : 0U) << c.name;
            continue;
        }
        ASSERT_EQ(labels.size(), 1U) << c.name;
        ASSERT_EQ(images.size(), 1U) << c.name;
        EXPECT_EQ(images[0]->Tag(), DateOf(30));
        // The label is the larger click area. Its tag is the date plus 100000000, here 120240132,
        // which keeps it apart from the image's tag on the same date.
        EXPECT_EQ(labels[0]->Tag(), DateOf(30) + 100000000);
        // The image is 8 points wide and the label 18. Both are centred on the bar and end 2
        // points above the pane's bottom.
        EXPECT_EQ(images[0]->Frame(), tk::CRect(X(30) - 4, PaneBottom() - 10, 8, 8));
        EXPECT_EQ(labels[0]->Frame(), tk::CRect(X(30) - 9, PaneBottom() - 20, 18, 18));
        // The image lies over its larger click area.
        EXPECT_EQ(draw->pimagearr.back().get(), images[0]);
    }
    view->m_bheriflag = false;
    view->m_bqimvertmode = bSavedVert;
}

// A view added or removed asks for another pass, so a pass that places the
// marks of the last one keeps their views: else the chart redraws forever.
TEST_F(FxtMarksTest, APassPlacingTheSameMarksKeepsTheirViews) {
    custom->setBfxt_cqcx(1);
    Hold(Forty());
    view->periodIndex = 4;
    view->m_bheriflag = true;
    CValue buys = CValue::Array();
    buys.Append(CValue::Integer(DateOf(8)));
    buys.Append(CValue::Integer(DateOf(12)));
    view->m_bsdict.Set("BUYFLAG", buys);
    PaintBars();
    auto placed = [&] {
        std::vector<tk::CView*> out;
        for (const tk::TRef<tk::CView>& p : draw->pimagearr)
            out.push_back(p.get());
        return out;
    };
    const std::vector<tk::CView*> first = placed();
    ASSERT_EQ(first.size(), 4U);  // two trade dates, the ex-rights label and image
    // Counted as well as compared, since a view dropped from the list but left in the chart would
    // show only here.
    const size_t nSubviews = draw->Subviews().size();
    PaintBars();
    EXPECT_EQ(placed(), first);
    EXPECT_EQ(draw->Subviews().size(), nSubviews);

    // The first date selected: its mark is new, the others stay.
    const tk::TRef<tk::CView> pOld = draw->pimagearr[0];
    view->ncurbsdate = DateOf(8);
    PaintBars();
    const std::vector<tk::CView*> second = placed();
    ASSERT_EQ(second.size(), 4U);
    EXPECT_NE(second[0], first[0]);
    EXPECT_EQ(pOld->Superview(), nullptr);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(second[i], first[i]) << i;
    EXPECT_EQ(draw->Subviews().size(), nSubviews);

    // Slots of another width move every mark: none is kept.
    view->dPer += 1;
    PaintBars();
    for (tk::CView* p : placed())
        EXPECT_EQ(std::count(second.begin(), second.end(), p), 0);
    EXPECT_EQ(draw->Subviews().size(), nSubviews);
    view->m_bheriflag = false;
}

TEST_F(FxtMarksTest, ExRightsTableInTheSharedWindow) {
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    ASSERT_NE(pRunner, nullptr);
    // The default maker: an empty table of the frame asked for.
    std::unique_ptr<ICqcxTable> empty = GetCqcxTableMaker()(tk::CRect(0, 0, 320, 200), 0, nullptr);
    ASSERT_TRUE(empty && empty->view());
    EXPECT_EQ(empty->view()->Frame(), tk::CRect(0, 0, 320, 200));

    int nMade = 0;
    RecordingTable* pTable = nullptr;
    // The table is asked for with date 0 and gets its real date afterwards through setCurDate,
    // which is how one table can serve several dates.
    SetCqcxTableMaker([&](const tk::CRect& frame, int32_t nDate, IConfigServices*) {
        ++nMade;
        EXPECT_EQ(frame, tk::CRect(0, 0, 320, 200));
        EXPECT_EQ(nDate, 0);
        auto p = std::make_unique<RecordingTable>(frame);
        // Ownership passes to the caller. The plain pointer stays usable because the chart keeps
        // the table after the window closes, as the checks on its counters further down need.
        pTable = p.get();
        return std::unique_ptr<ICqcxTable>(std::move(p));
    });
    custom->setBfxt_cqcx(1);
    view->m_bheriflag = true;
    Hold(Forty());
    PaintBars();
    ASSERT_EQ(Placed<QimNSImageView>().size(), 1U);
    Click(Placed<QimNSImageView>()[0]);
    ASSERT_NE(pTable, nullptr);
    EXPECT_TRUE(draw->m_bcqcxflag);
    EXPECT_EQ(pTable->dates, std::vector<int32_t>{DateOf(30)});
    EXPECT_EQ(pTable->strCode, "600000");
    EXPECT_EQ(pTable->nSet, 1);
    EXPECT_EQ(pTable->nAppear, 1);
    ASSERT_NE(pRunner->myWindow(), nullptr);
    EXPECT_EQ(pRunner->myWindow()->Title(), "浦发银行  600000 除权除息");
    // The window has a size of its own, not that of the 320 × 200 frame the table was made with.
    EXPECT_EQ(pRunner->myWindow()->ContentRect().size, (tk::CSize{325, 595}));
    EXPECT_EQ(pTable->view()->Window(), pRunner->myWindow());

    // The click area opens the same table on the same date.
    Click(Placed<NSLabelEx>()[0]);
    // The second click makes no new table; it passes the date once more to the one at hand. The
    // label's larger tag still ends up as the plain date.
    EXPECT_EQ(nMade, 1);
    EXPECT_EQ(pTable->dates, (std::vector<int32_t>{DateOf(30), DateOf(30)}));

    pRunner->CloseWindow();
    EXPECT_FALSE(draw->m_bcqcxflag);
    EXPECT_EQ(pTable->nDisappear, 1);
    // A close notice without the pop-up leaves the table alone.
    draw->OnCloseWindowController();
    // The flag is already cleared by the first close, so the table is not told a second time.
    EXPECT_EQ(pTable->nDisappear, 1);

    // Without a code nothing opens.
    view->currInfo.gpcode = "";
    draw->PopUpCqcx(DateOf(30));
    EXPECT_FALSE(draw->m_bcqcxflag);
    // The two appearances come from the two clicks; the refused pop-up adds none.
    EXPECT_EQ(pTable->nAppear, 2);
    view->m_bheriflag = false;
}

TEST_F(FxtMarksTest, CostLine) {
    struct Case {
        const char* name;
        int8_t nBst, nCbx;
        double fCost;
        bool bWant;
    };
    // The fixture's prices run from 9.98 to 11.50, so 10.5 lies within the pane and 20.0 above it.
    // The last row has a drawable cost but only the trade marks switched on.
    const Case cases[] = {
        {"inside the range", 0, 1, 10.5, true},
        {"above the range", 0, 1, 20.0, false},
        {"marks on, cost line off", 1, 0, 10.5, false},
    };
    const tk::CColor cbx = Colour(ColourInfo::kColour_GGKEX_CbxColor);
    for (const Case& c : cases) {
        custom->setM_bjymm_bst(c.nBst);
        custom->setM_bjymm_cbx(c.nCbx);
        Hold(Forty());
        // A listed date without trades: the cost alone has to bring out the line.
        Register(Tree(DateOf(3), {}, c.fCost));
        const ZstDrawList list = PaintBars();
        bool bFound = false;
        for (const ZstPath* p : StrokesOf(list, cbx)) {
            // Other strokes may share the colour; the cost line is told apart by its dash pattern,
            // a single 5.
            if (p->state.dash != std::vector<double>{5}) continue;
            ASSERT_EQ(p->points.size(), 2U);
            // The line stops 1 point short of the pane's left edge and 2 short of its right edge.
            EXPECT_DOUBLE_EQ(p->points[0].x, view->kLineRect.origin.x + 1);
            EXPECT_DOUBLE_EQ(p->points[1].x, Right() - 2);
            EXPECT_FLOAT_EQ(static_cast<float>(p->points[0].y), Y(static_cast<float>(c.fCost)));
            bFound = true;
        }
        EXPECT_EQ(bFound, c.bWant) << c.name;
    }
}
