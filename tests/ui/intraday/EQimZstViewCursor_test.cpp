// The chart's cursor road on the headless backend: x to a minute, the
// cross-hair shown, followed, kept and hidden by injected presses, drags,
// moves and releases; the day step of a dragged past day; pane maximising
// on a double click; the wheel's security steps on the single-security
// page; the page messages and the activity reports of every press and move.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/DataDetailComponent.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

using tk::CPoint;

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

// A container that takes day steps.
class StepContainer : public ZstTestContainer {
public:
    bool RespondsToDealTheDirection() const override { return true; }
    void dealTheDirection(bool bLater) override { steps.push_back(bLater); }
    bool RespondsToSwitchFxtView() const override { return true; }
    void SwitchFxtView() override { ++nSwitches; }
    std::vector<bool> steps;
    int nSwitches = 0;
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

class ZstCursorTest : public ZstViewTest {
protected:
    void TearDown() override {
        if (window) window->Close();
        tk::CNotificationCenter::Default().RemoveObserver(this);
        ZstViewTest::TearDown();
    }

    // The Shanghai day in the ordinary or the broker layout, with its
    // cross-hair window made.
    tk::TRef<EQimZstView> DayView(bool bBrkf, bool bGg = false, double fHeight = 500) {
        ZstViewParams params;
        params.fHeight = fHeight;
        params.zqdm = "600000";
        params.nSetcode = 1;
        params.bGgflag = bGg;
        tk::TRef<EQimZstView> pView = MakeView(params);
        pView->m_delegate = &steps;
        pView->m_bbrkfmode = bBrkf;
        pView->m_bdynaMode = true;
        pView->vcdelegate.Set(&page);
        day = LoadZstFixture("sh_day.txt");
        pView->showMinute2(day.Minutes(), &day.quote);
        Advance(0.05);
        return pView;
    }
    // Puts the view in a headless window (its top-left at the window's).
    void Show(EQimZstView& v) {
        const tk::CRect r(0, 0, v.Frame().size.width, v.Frame().size.height);
        holder = tk::MakeRef<ChartHolder>(r);
        holder->AddSubview(&v);
        window = tk::MakeRef<tk::CWindow>(r);
        window->SetContentView(holder.get());
        window->MakeKeyAndOrderFront();
        host = tk::CHeadlessWindowHost::Of(window.get());
    }
    // Events at view points.
    void Down(CPoint p, int nClicks = 1) { host->MouseDown(host->FromTop(p), nClicks); }
    void Up(CPoint p, int nClicks = 1) { host->MouseUp(host->FromTop(p), nClicks); }
    void Drag(CPoint p) { host->MouseDragged(host->FromTop(p)); }
    void Move(CPoint p) { host->MouseMoved(host->FromTop(p)); }
    void Click(CPoint p) {
        Down(p);
        Up(p);
    }
    // The plot's left origin.
    static float Origin(EQimZstView& v) {
        return static_cast<float>(v.m_nleftblank) +
               (v.IsJhjjFlag() ? v.m_fbaserate * v.mySecWidth : 0.0F);
    }
    // The middle of the price pane at a share of its width.
    static CPoint InPrice(EQimZstView& v, double fShare) {
        const tk::CRect r0 = v.GetZbRect(0);
        return CPoint{std::floor(r0.origin.x + r0.size.width * fShare) + 0.25,
                      r0.origin.y + r0.size.height / 2};
    }

    StepContainer steps;
    MessagePage page;
    ZstFixture day;
    tk::TRef<ChartHolder> holder;
    tk::TRef<tk::CWindow> window;
    tk::CHeadlessWindowHost* host = nullptr;
};

// ---------------------------------------------------------------------------
// x to a minute

TEST_F(ZstCursorTest, MinuteIndexOfAnX) {
    tk::TRef<EQimZstView> pView = MakeView();
    EQimZstView& v = *pView;
    ASSERT_FALSE(v.IsJhjjFlag());
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        bool bDays;
        float fPos;
        int32_t nViewWidth;
        size_t nMinutes;
        float fX;
        int32_t nIndex;
    };
    // Left blank 40, right blank 0.
    const Case cases[] = {
        {"at the origin", false, 2, 800, 100, 40, 0},
        {"1.45 rounds down", false, 2, 800, 100, 42.9F, 1},
        {"1.5 rounds up", false, 2, 800, 100, 43, 2},
        {"left of the origin", false, 2, 800, 100, 10, 0},
        {"past the last minute", false, 2, 800, 100, 500, 99},
        {"empty list: no upper limit", false, 2, 800, 0, 43, 2},
        {"no slot width yet", false, 0, 800, 100, 300, 0},
        {"slot width no number", false, kNaN, 800, 100, 300, 0},
        // Five days of 240 over 1200 points: one minute a point, no rounding.
        {"five days", true, 2, 1240, 1200, 40 + 700.9F, 700},
        {"five days past the list", true, 2, 1240, 300, 40 + 700, 299},
        {"five days without a plot", true, 2, 40, 1200, 100, 0},
    };
    for (const Case& c : cases) {
        v.m_nleftblank = 40;
        v.m_nrightblank = 0;
        v.m_bduorzst = c.bDays;
        v.m_pos = c.fPos;
        v.viewWidth = c.nViewWidth;
        v.m_5zstans.recentnum = 5;
        v.m_5zstans.jyminlen = 240;
        v.m_MinuteData.assign(c.nMinutes, Minute_Unit());
        EXPECT_EQ(v.GetCursorFromXPos(c.fX), c.nIndex) << c.name;
    }
}

TEST_F(ZstCursorTest, TimeOfTheMinuteAtX) {
    tk::TRef<EQimZstView> pView = MakeView();
    EQimZstView& v = *pView;
    v.m_nleftblank = 40;
    v.m_pos = 2;
    v.m_bduorzst = false;
    v.m_MinuteData.assign(3, Minute_Unit());
    v.m_MinuteData[0].minute = 1500;
    v.m_MinuteData[1].minute = 545;
    v.m_MinuteData[2].minute = 570;
    EXPECT_EQ(v.GetMinuteFromXpos(40), "01:00");
    EXPECT_EQ(v.GetMinuteFromXpos(42), "09:05");
    EXPECT_EQ(v.GetMinuteFromXpos(900), "09:30");
    v.m_MinuteData.clear();
    EXPECT_EQ(v.GetMinuteFromXpos(40), "");
}

// ---------------------------------------------------------------------------
// The cross-hair by the mouse

TEST_F(ZstCursorTest, ClickShowsFollowsKeepsAfterADragAndAPlainClickHides) {
    CountingTradeCore core;
    tk::TRef<EQimZstView> pView = DayView(false);
    EQimZstView& v = *pView;
    Show(v);
    ASSERT_TRUE(v.zstCross);
    EXPECT_FALSE(v.IsZstCrossflag());
    const float a = Origin(v) - static_cast<float>(v.m_nleftblank);

    const CPoint p = InPrice(v, 0.3);
    Click(p);
    ASSERT_TRUE(v.IsZstCrossflag());
    EXPECT_EQ(v.zstCross->xPos, static_cast<float>(p.x) - static_cast<float>(v.m_nleftblank) - a);
    EXPECT_EQ(v.zstCross->m_strtime, v.GetMinuteFromXpos(static_cast<float>(p.x)));
    EXPECT_FALSE(v.zstCross->m_strtime.empty());
    EXPECT_EQ(v.TrackingAreas().size(), 1U);
    EXPECT_EQ(v.detailComponent->Superview(), v.zstCross.get());
    EXPECT_TRUE(v.detailShowFlag);

    // Moves follow, the horizontal line held inside the price pane.
    const CPoint q{p.x + 50, p.y};
    Move(q);
    EXPECT_EQ(v.zstCross->xPos, static_cast<float>(q.x) - static_cast<float>(v.m_nleftblank) - a);
    EXPECT_EQ(v.zstCross->m_strtime, v.GetMinuteFromXpos(static_cast<float>(q.x)));

    // A drag of 3 points, over the volume pane: kept, line at the bottom.
    const float top = v.GetZtZbTop();
    const float bottom = top + 4 * v.perSecHeight;
    Down(q);
    Drag(CPoint{q.x + 3, v.GetZbRect(1).origin.y + 10});
    EXPECT_EQ(v.zstCross->yPos, bottom);
    EXPECT_EQ(v.zstCross->m_fyprice, v.getYPriceFromValue(bottom - top));
    Up(CPoint{q.x + 3, q.y});
    EXPECT_TRUE(v.IsZstCrossflag());

    // A drag of 0.0005 points is a plain click: hidden, box and area gone.
    Down(q);
    Drag(CPoint{q.x + 0.0005, q.y});
    Up(CPoint{q.x + 0.0005, q.y});
    EXPECT_FALSE(v.IsZstCrossflag());
    EXPECT_EQ(v.detailComponent->Superview(), nullptr);
    EXPECT_FALSE(v.detailShowFlag);
    EXPECT_TRUE(v.TrackingAreas().empty());

    // Four presses and one move reported; the page told of each press and
    // each release.
    EXPECT_EQ(core.nReports, 4);
    EXPECT_EQ(page.types, (std::vector<std::string>{"DISABLE_GG_SCROLL", "ENABLE_GG_SCROLL",
                                                    "DISABLE_GG_SCROLL", "ENABLE_GG_SCROLL",
                                                    "DISABLE_GG_SCROLL", "ENABLE_GG_SCROLL"}));
}

TEST_F(ZstCursorTest, ClicksOutsideThePlotShowNothing) {
    tk::TRef<EQimZstView> pView = DayView(false);
    EQimZstView& v = *pView;
    Show(v);
    const float y = static_cast<float>(InPrice(v, 0.5).y);
    for (float x : {Origin(v) + 1, static_cast<float>(v.viewWidth) - v.m_nrightblank}) {
        Click(CPoint{x, y});
        EXPECT_FALSE(v.IsZstCrossflag()) << x;
    }
    // Below the price pane a click shows nothing either.
    Click(CPoint{InPrice(v, 0.5).x, v.GetZbRect(1).origin.y + 10});
    EXPECT_FALSE(v.IsZstCrossflag());
}

TEST_F(ZstCursorTest, EscapeHidesTheCrossHairEvenAfterADrag) {
    tk::TRef<EQimZstView> pView = DayView(false);
    EQimZstView& v = *pView;
    Show(v);
    const CPoint p = InPrice(v, 0.5);
    Click(p);
    Down(p);
    Drag(CPoint{p.x + 3, p.y});
    Up(CPoint{p.x + 3, p.y});
    ASSERT_TRUE(v.moveFlag);
    EXPECT_TRUE(v.CloseGgZstCross());
    EXPECT_FALSE(v.IsZstCrossflag());
    EXPECT_FALSE(v.CloseGgZstCross());
}

TEST_F(ZstCursorTest, EmptyMinuteSeriesShowsTheCrossHairWithoutValues) {
    tk::TRef<EQimZstView> pView = DayView(true);
    EQimZstView& v = *pView;
    v.showMinute2({}, &day.quote);
    Show(v);
    Click(InPrice(v, 0.5));
    ASSERT_TRUE(v.IsZstCrossflag());
    EXPECT_EQ(v.zstCross->m_strtime, "");
    EXPECT_FALSE(v.detailComponent->minuteInfo.has_value());
}

// The window takes the decimals and the previous close of every quote the
// day and history intakes take, and its geometry from every layout pass.
TEST_F(ZstCursorTest, TheWindowFollowsTheQuoteAndTheLayout) {
    tk::TRef<EQimZstView> pView = DayView(false);
    EQimZstView& v = *pView;
    EQimCrossView& cross = *v.zstCross;
    EXPECT_EQ(cross.nxsflag, day.quote.xsflag);
    EXPECT_EQ(cross.m_fclosep, day.quote.closeP);
    EXPECT_EQ(cross.typeFlag, EQimCrossView::kTypeZst);
    EXPECT_EQ(cross.Frame(), tk::CRect(0, 0, 800, 500));
    EQimSinHqInfo past = day.quote;
    past.xsflag = 3;
    past.closeP = 7.5F;
    v.m_bhisflag = true;
    v.showHisMinute2(day.Minutes(), &past, 20240105);
    EXPECT_EQ(cross.nxsflag, 3);
    EXPECT_EQ(cross.m_fclosep, 7.5F);

    v.m_bhisflag = false;
    v.m_bbrkfmode = true;
    v.OnReSize();
    EXPECT_EQ(cross.typeFlag, EQimCrossView::kTypeZstBrkf);
    EXPECT_EQ(cross.titleHeight, v.GetZtZbTop());
    EXPECT_EQ(cross.perRowHeight, v.perSecHeight);
    const float fLeft = static_cast<float>(v.m_nleftblank);
    EXPECT_EQ(cross.Frame(), tk::CRect(fLeft, 0, 800 - fLeft - v.m_nrightblank, 500));
}

TEST_F(ZstCursorTest, BrokerClickFeedsTheDetailBoxAwayFromTheCursor) {
    tk::TRef<EQimZstView> pView = DayView(true);
    EQimZstView& v = *pView;
    Show(v);
    const tk::CRect r0 = v.GetZbRect(0);
    for (double fShare : {0.2, 0.8}) {
        const CPoint p = InPrice(v, fShare);
        Click(p);
        ASSERT_TRUE(v.IsZstCrossflag());
        const int32_t i = v.GetCursorFromXPos(static_cast<float>(p.x));
        ASSERT_TRUE(v.detailComponent->minuteInfo.has_value());
        EXPECT_EQ(v.detailComponent->minuteInfo->minute, v.m_MinuteData[i].minute);
        EXPECT_EQ(v.detailComponent->closep, day.quote.closeP);
        const tk::CRect box = v.detailComponent->Frame();
        EXPECT_EQ(box.origin.x, fShare < 0.5 ? r0.origin.x + r0.size.width - 85 : r0.origin.x);
        EXPECT_EQ(box.origin.y, r0.origin.y + 5);
        Click(p);  // hides it again
        EXPECT_FALSE(v.IsZstCrossflag());
    }
}

TEST_F(ZstCursorTest, VerticalClicksSwitchIndicatorsOrAskForTheCandlesticks) {
    CustomSetting& custom = *ZstTestCore()->GetCustomSetting();
    SettingScope<int32_t> panes(custom, &CustomSetting::nftnum_zst, &CustomSetting::setNftnum_zst,
                                5);
    tk::TRef<EQimZstView> pView = DayView(true);
    EQimZstView& v = *pView;
    v.m_bqimvertmode = true;
    v.OnReSize();
    Show(v);
    const tk::CRect r3 = v.GetZbRect(3);
    Click(CPoint{r3.origin.x + r3.size.width / 2, r3.origin.y + r3.size.height / 2});
    EXPECT_EQ(v.m_nvertzbselindex, 3);
    EXPECT_FALSE(v.IsZstCrossflag());
    EXPECT_EQ(steps.nSingleClicks, 0);

    // With the setting a click in the price pane asks for the candlestick
    // chart instead of the cross-hair.
    SettingScope<int8_t> fxt(custom, &CustomSetting::m_bclick_zsfxswitchflag,
                             &CustomSetting::setM_bclick_zsfxswitchflag, 1);
    Click(InPrice(v, 0.5));
    EXPECT_EQ(steps.nSwitches, 1);
    EXPECT_FALSE(v.IsZstCrossflag());
}

// ---------------------------------------------------------------------------
// Day step, double click, wheel

TEST_F(ZstCursorTest, DraggedPastDayAsksOneDayStepPerPress) {
    tk::TRef<EQimZstView> pView = DayView(false);
    EQimZstView& v = *pView;
    Show(v);
    v.m_bhisflag = true;
    v.perSecWidth = 30;  // the step threshold is then 50
    const CPoint p = InPrice(v, 0.3);
    Down(p);
    Drag(CPoint{p.x + 30, p.y});
    EXPECT_TRUE(steps.steps.empty());
    Drag(CPoint{p.x + 60, p.y});
    Drag(CPoint{p.x + 120, p.y});
    Up(CPoint{p.x + 120, p.y});
    EXPECT_EQ(steps.steps, std::vector<bool>{true});
    EXPECT_TRUE(v.slideFlag);

    // With the cross-hair shown no step is asked.
    v.slideFlag = false;
    Click(p);
    ASSERT_TRUE(v.IsZstCrossflag());
    Down(p);
    Drag(CPoint{p.x - 60, p.y});
    Up(CPoint{p.x - 60, p.y});
    EXPECT_EQ(steps.steps.size(), 1U);
}

TEST_F(ZstCursorTest, DoubleClickMaximisesAndRestoresPanes) {
    CustomSetting& custom = *ZstTestCore()->GetCustomSetting();
    SettingScope<int8_t> ftmax(custom, &CustomSetting::m_blp_ftmax, &CustomSetting::setM_blp_ftmax,
                               1);
    SettingScope<int32_t> panes(custom, &CustomSetting::nftnum_zst, &CustomSetting::setNftnum_zst,
                                5);
    tk::TRef<EQimZstView> pView = DayView(true);
    EQimZstView& v = *pView;
    v.m_bqimvertmode = true;
    v.OnReSize();
    Show(v);
    ASSERT_GT(v.GetZbRect(3).size.height, 0);
    ASSERT_LT(v.GetZbRect(5).origin.y + v.GetZbRect(5).size.height, 500);
    auto doubleClick = [&](int nPane) {
        const tk::CRect r = v.GetZbRect(nPane);
        const CPoint p{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
        Click(p);
        Down(p, 2);
        Up(p, 2);
    };
    const double fPaneTop = v.GetZbRect(3).origin.y;
    ASSERT_TRUE(v.m_f3zblabel);
    const double fLegendTop = v.m_f3zblabel->Frame().origin.y;
    doubleClick(3);
    EXPECT_TRUE(v.m_bftmaxflag);
    EXPECT_EQ(v.m_nftmaxindex, 3);
    EXPECT_FALSE(v.IsZstCrossflag());
    // The legend moved with its pane.
    EXPECT_NE(v.GetZbRect(3).origin.y, fPaneTop);
    EXPECT_EQ(v.m_f3zblabel->Frame().origin.y - fLegendTop, v.GetZbRect(3).origin.y - fPaneTop);

    // A double click in another sub-pane restores.
    doubleClick(1);
    EXPECT_FALSE(v.m_bftmaxflag);

    doubleClick(3);
    doubleClick(0);
    EXPECT_TRUE(v.m_bftmaxflag);
    EXPECT_EQ(v.m_nftmaxindex, 0);
}

TEST_F(ZstCursorTest, WheelStepsSecuritiesOncePerTenthOfASecond) {
    int nUp = 0;
    int nDown = 0;
    tk::CNotificationCenter::Default().AddObserver(this, "MSG_HQ_ARROWUP", nullptr,
                                                   [&](const tk::CNotification&) { ++nUp; });
    tk::CNotificationCenter::Default().AddObserver(this, "MSG_HQ_ARROWDOWN", nullptr,
                                                   [&](const tk::CNotification&) { ++nDown; });
    EQimZstView::LastWheelTime() = 0;
    tk::TRef<EQimZstView> pView = DayView(false, true);
    EQimZstView& v = *pView;
    Show(v);
    const tk::CPoint p = host->FromTop(InPrice(v, 0.5));
    struct Step {
        double fAfter;
        double fDy;
        int nUp, nDown, nPassed;
    };
    const Step cases[] = {
        {0, 1, 1, 0, 1},
        {0.05, -1, 1, 0, 1},  // 0.05 s later: dropped
        {0.06, -1, 1, 1, 2},
        {0.2, 0, 1, 1, 3},  // no vertical move: passed on only
    };
    for (const Step& c : cases) {
        Advance(c.fAfter);
        host->ScrollWheel(p, 0, c.fDy);
        EXPECT_EQ(nUp, c.nUp) << c.fAfter;
        EXPECT_EQ(nDown, c.nDown) << c.fAfter;
        EXPECT_EQ(holder->nWheels, c.nPassed) << c.fAfter;
    }
    // Off the single-security page every event goes on and none is posted.
    v.m_bggflag = false;
    host->ScrollWheel(p, 0, 1);
    host->ScrollWheel(p, 0, 1);
    EXPECT_EQ(nUp, 1);
    EXPECT_EQ(holder->nWheels, 5);
    // A view of alpha 0 drops them.
    v.SetAlpha(0);
    host->ScrollWheel(p, 0, 1);
    EXPECT_EQ(holder->nWheels, 5);
}

// ---------------------------------------------------------------------------
// The cross-hair window of the chart with the broker setting

TEST_F(ZstCursorTest, BrokerTagsChangeAndTimeOnTheChart) {
    CustomSetting& custom = *ZstTestCore()->GetCustomSetting();
    SettingScope<int8_t> brkf(custom, &CustomSetting::bbrkfflag, &CustomSetting::setBbrkfflag, 1);
    tk::TRef<EQimZstView> pView = DayView(true);
    EQimZstView& v = *pView;
    EQimCrossView& cross = *v.zstCross;
    // Both history links made and hidden: the intraday chart has period 0.
    ASSERT_NE(cross.Label(EQimCrossView::kTagHisLinkDated), nullptr);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fClose;
        float fPrice;
        std::string change;
        std::string price;
    };
    const Case cases[] = {
        {10, 10, "0.00%", "10.00"},   {10, 10.1234F, "+1.23%", "10.12"},
        {10, 9.9F, "-1.00%", "9.90"}, {0, 10, "0.00%", "10.00"},
        {10, kNaN, "", ""},
    };
    cross.showFlag = true;
    cross.typeFlag = EQimCrossView::kTypeZstBrkf;
    cross.nxsflag = 2;
    cross.xPos = 100;
    cross.yPos = cross.titleHeight + 50;
    cross.m_strtime = "10:30";
    for (const Case& c : cases) {
        cross.m_fclosep = c.fClose;
        cross.m_fyprice = c.fPrice;
        cross.refreshShow();
        EXPECT_EQ(cross.Label(EQimCrossView::kTagChange)->text(), c.change) << c.fPrice;
        EXPECT_EQ(cross.Label(EQimCrossView::kTagPrice)->text(), c.price) << c.fPrice;
        EXPECT_EQ(cross.Label(EQimCrossView::kTagChange)->Alpha(), 1);
    }
    EXPECT_EQ(cross.Label(EQimCrossView::kTagHisLink)->Alpha(), 0);
    EXPECT_EQ(cross.Label(EQimCrossView::kTagHisLinkDated)->Alpha(), 0);
    // The change tag at the right edge on the price tag's row.
    const tk::CRect change = cross.Label(EQimCrossView::kTagChange)->Frame();
    EXPECT_EQ(change.origin.x + change.size.width, cross.viewWidth);
    EXPECT_EQ(change.origin.y, cross.Label(EQimCrossView::kTagPrice)->Frame().origin.y);
    // The time tag under the lowest pane, centred on the cursor.
    const tk::CRect time = cross.Label(EQimCrossView::kTagTime)->Frame();
    EXPECT_EQ(cross.Label(EQimCrossView::kTagTime)->text(), "10:30");
    EXPECT_EQ(time.origin.y, cross.GetZbBottom() + 1);
    EXPECT_EQ(time.origin.x + time.size.width / 2, cross.xPos + cross.fjhjj_offset);
    // Near the right edge it ends at the cursor, inside the window.
    cross.xPos = cross.viewWidth - 2;
    cross.refreshShow();
    const tk::CRect edge = cross.Label(EQimCrossView::kTagTime)->Frame();
    EXPECT_EQ(edge.origin.x + edge.size.width, cross.xPos + cross.fjhjj_offset);
}

}  // namespace
