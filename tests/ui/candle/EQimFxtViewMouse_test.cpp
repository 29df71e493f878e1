// The chart's mouse road on the headless backend and the fake clock: the
// price mapping as tables, the cross-hair shown, followed and hidden by
// injected presses, moves and releases, the drag gesture's states, pane
// clicks, the vertical layout's double click, the wheel's security steps
// on the single-stock page, the page messages and the activity reports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "tests/ui/candle/ZbTypeScope.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

using tk::CPoint;

// The chart with its drag entry recorded.
class DragRecordingView : public EQimFxtView {
public:
    using EQimFxtView::EQimFxtView;
    void OnDragKLine(const tk::CPoint& pt, int32_t nState) override {
        states.push_back(nState);
        points.push_back(pt);
    }
    std::vector<int32_t> states;
    std::vector<tk::CPoint> points;
};

// The trade core as the shell's seam holds it, counting activity reports.
class CountingTradeCore : public IQimJyCoreV2 {
public:
    CountingTradeCore() : m_pOld(GetQimJyCoreV2()) { SetQimJyCoreV2(this); }
    ~CountingTradeCore() override { SetQimJyCoreV2(m_pOld); }
    CountingTradeCore(const CountingTradeCore&) = delete;
    CountingTradeCore& operator=(const CountingTradeCore&) = delete;
    void UpdateOperTime() override { ++nReports; }
    int nReports = 0;

private:
    IQimJyCoreV2* m_pOld;
};

class MessagePage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override {
        types.push_back(msg.Get("MSGTYPE").AsText());
    }
    std::vector<std::string> types;
};

class MouseContainer : public FxtDelegate {
public:
    void switchToHisZst(int32_t nDate) override { his.push_back(nDate); }
    void switchToHisZst2(int32_t nDate, float fTop) override {
        (void)fTop;
        his2.push_back(nDate);
    }
    void switchToHisZst3(int32_t nDate) override { his3.push_back(nDate); }
    void HideHisZst() override { ++nHide; }
    void OnFxtSingleClick() override { ++nSingle; }
    void OnFxtDoubleClick() override { ++nDouble; }
    void changeFXTPara() override { ++nFetch; }
    std::vector<int32_t> his, his2, his3;
    int nHide = 0, nSingle = 0, nDouble = 0, nFetch = 0;
};

// The chart's superview: counts the wheel events handed on.
class ChartHolder : public tk::CView {
public:
    explicit ChartHolder(const tk::CRect& r) : tk::CView(r) {}
    void ScrollWheel(const tk::CEvent& e) override {
        (void)e;
        ++nWheels;
    }
    int nWheels = 0;
};

std::vector<Analyse_Unit> MouseDays(int n) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i) {
        const float f = 10 + static_cast<float>(i % 7) * 0.1F;
        bars.push_back(FxtDrawTest::Bar(20200101 + i, f, f + 0.2F, f - 0.2F, f + 0.1F));
    }
    return bars;
}

}  // namespace

class FxtMouseTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        // The same chart, its drag entry recorded.
        QIMCoreSDKDelegateios* pCore = ZstTestCore();
        rec = tk::MakeRef<DragRecordingView>(tk::CRect(0, 0, 800, 600), 13.0F, 12.0F, 30.0F, 12.0F,
                                             12.0F, true, pCore->GetFxtColorData(), false, pCore,
                                             "600000", 1, false, false, false);
        view->drawView = nullptr;
        view = rec;
        draw->setM_pparent(view.get());
        view->drawView = draw;
        view->kLineRect = tk::CRect(0, 26, 791, 321.6);
        view->volRect = tk::CRect(0, 347.6, 791, 120.2);
        view->zbRect = tk::CRect(0, 467.8, 791, 120.2);
        view->m_delegate = view->m_delegate2 = view->myDelegate = &container;
        view->vcdelegate = &page;
        EQimZstView::LastWheelTime() = 0;
        // A click into a pane switches its indicator and stores it.
        zbTypes.emplace(pCore->GetZbxxInfo());
    }
    void TearDown() override {
        zbTypes.reset();
        if (window) window->Close();
        tk::CNotificationCenter::Default().RemoveObserver(this);
        view->m_delegate = view->m_delegate2 = view->myDelegate = nullptr;
        view->vcdelegate = nullptr;
        view->fxtCross = nullptr;
        cross = nullptr;
        rec = nullptr;
        FxtDrawTest::TearDown();
    }
    // n bars, slot width 10 and body 6, the window from nLeft over nDraw
    // slots, the cross-hair window over the price pane, in a window.
    void Hold(int n, int32_t nLeft = 0, int32_t nDraw = 50) {
        Show(MouseDays(n));
        view->m_bdynaMode = true;
        view->m_LeftNum = nLeft;
        view->m_DrawNum = nDraw;
        view->m_ReadNum = n;
        view->dPer = 10;
        view->m_dWidth = 6;
        view->m_MinPrice = 9;
        view->m_PricePerUnit = 100;
        MakeCross();
        Place();
    }
    void MakeCross() {
        const tk::CRect& k = view->kLineRect;
        cross = tk::MakeRef<EQimCrossView>(tk::CRect(k.origin.x, k.origin.y, k.size.width, 560),
                                           20.0F, view->eGetData, ZstTestCore(), false);
        cross->typeFlag = EQimCrossView::kTypeFxt;
        cross->topRect = view->kLineRect;
        cross->midRect = view->volRect;
        cross->btmRect = view->zbRect;
        cross->m_crossdelegate.Set(view.get());
        view->fxtCross = cross;
        view->AddSubview(cross.get());
    }
    void Place() {
        const tk::CRect r(0, 0, 800, 600);
        holder = tk::MakeRef<ChartHolder>(r);
        holder->AddSubview(view.get());
        window = tk::MakeRef<tk::CWindow>(r);
        window->SetContentView(holder.get());
        window->MakeKeyAndOrderFront();
        host = tk::CHeadlessWindowHost::Of(window.get());
    }
    void Down(CPoint p, int n = 1) { host->MouseDown(host->FromTop(p), n); }
    void Up(CPoint p, int n = 1) { host->MouseUp(host->FromTop(p), n); }
    void Drag(CPoint p) { host->MouseDragged(host->FromTop(p)); }
    void Move(CPoint p) { host->MouseMoved(host->FromTop(p)); }
    void Click(CPoint p, int n = 1) {
        Down(p, n);
        Up(p, n);
    }
    // A point of the price pane over slot s.
    static CPoint OverSlot(int s, double y = 150) { return CPoint{10.0 * s + 5, y}; }

    tk::TRef<DragRecordingView> rec;
    tk::TRef<EQimCrossView> cross;
    MouseContainer container;
    MessagePage page;
    tk::TRef<ChartHolder> holder;
    tk::TRef<tk::CWindow> window;
    std::optional<ZbTypeScope> zbTypes;
    tk::CHeadlessWindowHost* host = nullptr;
};

// ---------------------------------------------------------------------------
// Prices and heights

TEST_F(FxtMouseTest, PriceFromHeightAndHeightFromPrice) {
    view->kLineRect = tk::CRect(0, 0, 791, 400);
    view->m_MinPrice = 10;
    view->m_PricePerUnit = 20;
    struct Case {
        const char* name;
        float y, price;
    };
    const Case cases[] = {
        {"the worked example", 200.5F, 19.975F},
        {"above the pane: 0.5 below its top", -40, 10 + 399.5F / 20},
        {"below the pane: 0.5 above its bottom", 900, 10 + 0.5F / 20},
        {"no number: the top", std::numeric_limits<float>::quiet_NaN(), 10 + 399.5F / 20},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(view->getPriceFromYPos(c.y), c.price, 1e-4) << c.name;
    EXPECT_FLOAT_EQ(view->getYPos(19.975F, 1), 200.5F);
    // Without a scale the price is 0.
    view->m_PricePerUnit = 0.000001F;
    EXPECT_EQ(view->getPriceFromYPos(200), 0);
    // Section 0 is a volume bar's height, not a position.
    view->m_MaxVol = 2000;
    view->m_zbrectHeight = 72;
    EXPECT_FLOAT_EQ(view->getYPos(500, 0), 18);
    EXPECT_FLOAT_EQ(view->getYPos(500, -1), 18);
}

TEST_F(FxtMouseTest, IndicatorHeightsOverFullAndEmptyRanges) {
    view->m_zbrectHeight = 100;
    struct Case {
        const char* name;
        float fMax, fMin, v;
        int32_t nPane;
        float h;
    };
    const Case cases[] = {
        {"pane 2 from its base", 10, 0, 2.5F, 2, 25},
        {"pane 1 above the middle", 10, 0, 7.5F, 1, 75},
        {"pane 1 below the middle", 10, 0, 2.5F, 1, 25},
        {"another pane", 10, 0, 5, 3, 0},
        {"pane 2 empty range: the base", 5, 5, 5, 2, 0},
        {"pane 1 empty range: half the height", 5, 5, 7, 1, 50},
    };
    for (const Case& c : cases) {
        view->m_MaxZb = c.fMax;
        view->m_MinZb = c.fMin;
        EXPECT_FLOAT_EQ(view->getZBYPos(c.v, c.nPane), c.h) << c.name;
    }
    EXPECT_DOUBLE_EQ(EQimFxtView::distanceBetweenTwoPoints(CPoint{1, 1}, CPoint{4, 5}), 5);
}

TEST_F(FxtMouseTest, BarUnderThePointer) {
    Hold(40);
    struct Case {
        const char* name;
        float fPer;
        int32_t nLeft;
        float x;
        std::optional<int32_t> bar;
    };
    const float kInf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"slot 3", 10, 0, 35, 3},
        {"left of the pane: slot 0", 10, 0, -20, 0},
        {"an empty slot: the last bar", 10, 0, 455, 39},
        {"right of the last slot", 10, 0, 505, std::nullopt},
        {"window start counts", 10, 5, 35, 8},
        {"no slot width", 0, 0, 35, std::nullopt},
        {"slot width no number", std::numeric_limits<float>::quiet_NaN(), 0, 35, std::nullopt},
        {"infinite slot width", kInf, 0, 35, std::nullopt},
    };
    for (const Case& c : cases) {
        view->dPer = c.fPer;
        view->m_LeftNum = c.nLeft;
        EXPECT_EQ(view->BarAtX(c.x), c.bar) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Clicks and the cross-hair

TEST_F(FxtMouseTest, ClickShowsTheCrossHairAndASecondHidesIt) {
    CountingTradeCore core;
    Hold(40);
    Click(OverSlot(7, 126));
    ASSERT_TRUE(cross->showFlag);
    EXPECT_EQ(view->cursor, 7);
    EXPECT_EQ(cross->nhisdate, view->m_AnalyseData[7].date);
    // Slot 7's centre: half the body raised to 3, plus the right shift.
    EXPECT_FLOAT_EQ(cross->xPos, 3 + 70 + 3);
    EXPECT_FLOAT_EQ(cross->yPos, 100);
    EXPECT_NEAR(cross->m_fyprice, 9 + (347.6 - 126) / 100, 1e-4);
    EXPECT_TRUE(view->m_trackingArea);
    ASSERT_EQ(container.his3.size(), 1U);
    EXPECT_EQ(container.his3[0], view->m_AnalyseData[7].date);
    EXPECT_EQ(container.nSingle, 1);
    // A move carries it along, a press and a move report activity.
    Move(OverSlot(12, 40));
    EXPECT_EQ(view->cursor, 12);
    EXPECT_FLOAT_EQ(cross->yPos, 14);
    EXPECT_EQ(core.nReports, 2);
    // A second click without a move hides it: the cursor on the last bar
    // in view.
    Click(OverSlot(12, 40));
    EXPECT_FALSE(cross->showFlag);
    EXPECT_EQ(view->cursor, 39);
    EXPECT_FALSE(view->m_trackingArea);
    EXPECT_EQ(core.nReports, 3);
    // The page's scrolling off at the press and on at the release.
    const std::vector<std::string> want = {"DISABLE_GG_SCROLL", "ENABLE_GG_SCROLL",
                                           "DISABLE_GG_SCROLL", "ENABLE_GG_SCROLL"};
    EXPECT_EQ(page.types, want);
}

TEST_F(FxtMouseTest, ClickRightOfTheLastBarChoosesIt) {
    Hold(40);
    // Slot 45 of 50 holds no bar.
    Click(OverSlot(45));
    ASSERT_TRUE(cross->showFlag);
    EXPECT_EQ(view->cursor, 39);
}

TEST_F(FxtMouseTest, ClicksThatShowNoCrossHair) {
    Hold(40);
    struct Case {
        const char* name;
        CPoint p;
    };
    // Past the slots, at the pane's edges, on its top and outside it.
    const Case cases[] = {
        {"past the last slot", OverSlot(52)},
        {"left edge", CPoint{1, 150}},
        {"on the pane's top", CPoint{35, 26}},
        {"volume pane", CPoint{35, 400}},
    };
    for (const Case& c : cases) {
        Click(c.p);
        EXPECT_FALSE(cross->showFlag) << c.name;
    }
    // No slot width: no slot, nothing happens.
    view->dPer = 0;
    Click(OverSlot(3));
    EXPECT_FALSE(cross->showFlag);
    view->dPer = 10;
    // Trade analysis shows no cross-hair.
    view->m_bjyanalyseflag = true;
    Click(OverSlot(3));
    EXPECT_FALSE(cross->showFlag);
    view->m_bjyanalyseflag = false;
    // Without the dynamic mode a press only reports and takes the focus.
    view->m_bdynaMode = false;
    page.types.clear();
    Click(OverSlot(3));
    EXPECT_FALSE(cross->showFlag);
    // The press asks no scrolling off; the release still turns it on.
    EXPECT_EQ(page.types, std::vector<std::string>{"ENABLE_GG_SCROLL"});
}

TEST_F(FxtMouseTest, PressInTheBottomPaneNeitherShowsNorHides) {
    Hold(40);
    const CPoint bottom{35, 500};
    Click(bottom);
    EXPECT_FALSE(cross->showFlag);
    Click(OverSlot(4));
    ASSERT_TRUE(cross->showFlag);
    Click(bottom);
    EXPECT_TRUE(cross->showFlag);
    EXPECT_FALSE(view->changeZb);
}

TEST_F(FxtMouseTest, PressDragsAndReleaseFeedTheGesture) {
    CountingTradeCore core;
    Hold(40);
    Down(OverSlot(20));
    Drag(OverSlot(21));
    Drag(OverSlot(24));
    Up(OverSlot(24));
    const std::vector<int32_t> want = {0, 1, 1, 2};
    EXPECT_EQ(rec->states, want);
    EXPECT_FALSE(cross->showFlag);
    EXPECT_EQ(view->m_nStartPosX, 20);
    // Drags report no activity.
    EXPECT_EQ(core.nReports, 1);
    // With the cross-hair shown a drag moves it, the gesture gets nothing.
    Click(OverSlot(3));
    ASSERT_TRUE(cross->showFlag);
    rec->states.clear();
    Down(OverSlot(3));
    Drag(OverSlot(9));
    Up(OverSlot(9));
    EXPECT_TRUE(rec->states.empty());
    EXPECT_EQ(view->cursor, 9);
    EXPECT_TRUE(cross->showFlag);
}

TEST_F(FxtMouseTest, WindowStartsBeyondSixteenBitsStayPositive) {
    // 40,000 bars held (the older-bars road has no end).
    Show(MouseDays(40000));
    view->m_bdynaMode = true;
    view->dPer = 10;
    view->m_dWidth = 6;
    view->m_DrawNum = 50;
    view->m_ReadNum = 40000;
    view->m_LeftNum = 39900;
    MakeCross();
    Place();
    Down(OverSlot(10));
    EXPECT_EQ(view->m_nLeftPos, 39900);
    EXPECT_EQ(view->m_originPos, 39900);
    Up(OverSlot(10));
    ASSERT_TRUE(cross->showFlag);
    EXPECT_EQ(view->cursor, 39910);
    view->OnKRight();
    EXPECT_EQ(view->cursor, 39911);
    view->cursor = 39949;
    view->OnKRight();
    EXPECT_EQ(view->cursor, 39949);
}

TEST_F(FxtMouseTest, LayoutsOfThePaneClicks) {
    Hold(40);
    // Horizontal layout: no page messages.
    view->m_bheriflag = true;
    Click(OverSlot(4));
    EXPECT_TRUE(page.types.empty());
    EXPECT_EQ(container.nSingle, 1);
    // Vertical layout: a click reaches the container as its double click.
    view->m_bheriflag = false;
    view->m_bqimvertmode = true;
    Click(CPoint{35, 400});
    EXPECT_EQ(container.nDouble, 1);
}

TEST_F(FxtMouseTest, VerticalDoubleClickLeavesForFullScreen) {
    const int8_t nBrkf = custom->bbrkfflag();
    Hold(40);
    Click(OverSlot(4));
    ASSERT_TRUE(cross->showFlag);
    // Without the broker setting a double click does nothing.
    custom->setBbrkfflag(0);
    view->m_bqimvertmode = true;
    const int nSingle = container.nSingle;
    Down(OverSlot(4), 2);
    Up(OverSlot(4), 2);
    EXPECT_TRUE(cross->showFlag);
    EXPECT_EQ(container.nSingle, nSingle);
    custom->setBbrkfflag(1);
    Down(OverSlot(4), 2);
    Up(OverSlot(4), 2);
    EXPECT_FALSE(cross->showFlag);
    EXPECT_EQ(container.nSingle, nSingle + 1);
    EXPECT_GE(container.nHide, 1);
    custom->setBbrkfflag(nBrkf);
}

// The history view's owner hears, in the vertical layout only, that the
// cross-hair is shown by a click and hidden by the next, by closing it and
// by a period change.
TEST_F(FxtMouseTest, TheHistoryViewOwnerFollowsTheCrossHairInTheVerticalLayout) {
    struct HisViewOwner : QimFxtHisViewDelegate {
        void ShowFxtHisView(bool bShown) override { seen.push_back(bShown); }
        std::vector<bool> seen;
    } owner;
    view->m_fxtHisviewDelegate = &owner;
    Hold(40);
    Click(OverSlot(4));
    Click(OverSlot(4));
    EXPECT_TRUE(owner.seen.empty());  // not in the classic layout

    view->m_bqimvertmode = true;
    Click(OverSlot(4));
    ASSERT_TRUE(cross->showFlag);
    Click(OverSlot(4));
    EXPECT_FALSE(cross->showFlag);
    Click(OverSlot(6));
    view->CloseFxtCrosss();
    EXPECT_EQ(owner.seen, (std::vector<bool>{true, false, true, false}));
    view->m_fxtHisviewDelegate = nullptr;
}

// ---------------------------------------------------------------------------
// The wheel

TEST_F(FxtMouseTest, WheelStepsSecuritiesOncePerTenthOfASecond) {
    int nUp = 0;
    int nDown = 0;
    tk::CNotificationCenter::Default().AddObserver(this, "MSG_HQ_ARROWUP", nullptr,
                                                   [&](const tk::CNotification&) { ++nUp; });
    tk::CNotificationCenter::Default().AddObserver(this, "MSG_HQ_ARROWDOWN", nullptr,
                                                   [&](const tk::CNotification&) { ++nDown; });
    Hold(40);
    view->m_bggflag = true;
    const CPoint p = host->FromTop(OverSlot(4));
    Advance(1);
    host->ScrollWheel(p, 0, -1);
    EXPECT_EQ(nDown, 1);
    EXPECT_EQ(holder->nWheels, 1);
    // 0.05 s later: dropped, not passed on.
    Advance(0.05);
    host->ScrollWheel(p, 0, 1);
    EXPECT_EQ(nUp, 0);
    EXPECT_EQ(holder->nWheels, 1);
    Advance(0.06);
    host->ScrollWheel(p, 0, 1);
    EXPECT_EQ(nUp, 1);
    EXPECT_EQ(holder->nWheels, 2);
    // The time is shared with the intraday chart.
    Advance(0.2);
    EQimZstView::LastWheelTime() += 0.2;
    host->ScrollWheel(p, 0, 1);
    EXPECT_EQ(holder->nWheels, 2);
    // Off the single-stock page both go on and none is posted.
    view->m_bggflag = false;
    host->ScrollWheel(p, 0, 1);
    host->ScrollWheel(p, 0, 1);
    EXPECT_EQ(nUp, 1);
    EXPECT_EQ(holder->nWheels, 4);
    // While a button is down the event goes on untouched.
    view->m_bggflag = true;
    view->m_bdragedflag = true;
    host->ScrollWheel(p, 0, 1);
    EXPECT_EQ(nUp, 1);
    EXPECT_EQ(holder->nWheels, 5);
    view->m_bdragedflag = false;
    // A hidden view drops them.
    view->SetAlphaValue(0);
    host->ScrollWheel(p, 0, 1);
    EXPECT_EQ(holder->nWheels, 5);
}
