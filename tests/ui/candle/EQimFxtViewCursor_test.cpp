// Cursor stepping, the slot under a point, the history window's top, the
// date axis beside the panel icons, the container's cursor step, closing
// the cross-hair and the period bar's clicks under the busy guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

// The dates are plain integers counted up from 20200101, so later ones are not calendar dates.
// They are distinct, which lets a test tell from a recorded date which bar was reported. Prices
// repeat every seven bars.
std::vector<Analyse_Unit> CursorDays(int n) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i) {
        const float f = 10 + static_cast<float>(i % 7) * 0.1F;
        bars.push_back(FxtDrawTest::Bar(20200101 + i, f, f + 0.2F, f - 0.2F, f + 0.1F));
    }
    return bars;
}

// Records what the chart asks of its container.
class CursorContainer : public FxtDelegate {
public:
    void changeFXTPara() override { ++nBars; }
    void switchToZst() override { ++nZst; }
    void switchToZst2() override { ++nZst2; }
    // The history calls go into separate lists so that a test can tell the routes apart:
    // MoveCursor reports through dates, the OnKLeft and OnKRight steps through dates3, and OnKHis
    // through tops.
    void switchToHisZst(int32_t nDate) override { dates.push_back(nDate); }
    void switchToHisZst2(int32_t nDate, float fTop) override {
        nHisDate = nDate;
        tops.push_back(fTop);
    }
    void switchToHisZst3(int32_t nDate) override { dates3.push_back(nDate); }
    void HideHisZst() override { ++nHide; }
    void SwitchPreFxt() override { ++nPre; }
    void SwitchNextFxt() override { ++nNext; }

    int nBars = 0, nZst = 0, nZst2 = 0, nHide = 0, nPre = 0, nNext = 0;
    int32_t nHisDate = -1;
    std::vector<int32_t> dates, dates3;
    std::vector<float> tops;
};

}  // namespace

// The tests set the chart's window, cursor and slot width by hand, call one action, then read the
// result from the chart, the cross-hair window and the recording container.
class FxtCursorTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        cross = AttachCross();
        // All three delegate pointers lead to one container, so a request is recorded whichever of
        // them the chart uses for it.
        view->m_delegate = &container;
        view->m_delegate2 = &container;
        view->myDelegate = &container;
    }
    void TearDown() override {
        // The chart holds the address of a member of this fixture, and derived members are
        // destroyed before those of the base. The pointers are therefore cleared before the base
        // tears down.
        view->m_delegate = view->m_delegate2 = view->myDelegate = nullptr;
        view->fxtCross = nullptr;
        cross = nullptr;
        // Frees the guard even if a test ends early between EnterBusy and LeaveBusy.
        custom->LeaveBusy();
        FxtDrawTest::TearDown();
    }
    // n bars held, the window and the slot geometry set after the intake.
    void Hold(int n, int32_t nLeft, int32_t nDraw) {
        // The window covers bars nLeft to nLeft + nDraw - 1, so callers keep nLeft + nDraw within
        // n. Hold(25, 20, 5) shows bars 20 to 24, the last five.
        Show(CursorDays(n));
        view->m_LeftNum = nLeft;
        view->m_nLeftPos = nLeft;
        view->m_DrawNum = nDraw;
        view->m_ReadNum = n;
    }

    tk::TRef<EQimCrossView> cross;
    CursorContainer container;
};

TEST_F(FxtCursorTest, StepsStayInTheWindow) {
    // The window is bars 100 to 149 of 200. Bars exist beyond 149, so a stop there comes from the
    // window's edge and not from the end of the data.
    Hold(200, 100, 50);
    cross->showFlag = true;
    view->cursor = 149;
    view->OnKRight();
    EXPECT_EQ(view->cursor, 149);
    EXPECT_TRUE(container.dates3.empty());
    view->cursor = 148;
    view->OnKRight();
    EXPECT_EQ(view->cursor, 149);
    ASSERT_EQ(container.dates3.size(), 1U);
    EXPECT_EQ(container.dates3[0], view->m_AnalyseData[149].date);
    EXPECT_EQ(cross->nhisdate, view->m_AnalyseData[149].date);
    EXPECT_FLOAT_EQ(cross->m_fyprice, view->m_AnalyseData[149].closep);
    view->cursor = 100;
    view->OnKLeft();
    EXPECT_EQ(view->cursor, 100);
    view->cursor = 101;
    view->OnKLeft();
    EXPECT_EQ(view->cursor, 100);
    // Without the cross-hair nothing moves.
    cross->showFlag = false;
    view->OnKLeft();
    view->cursor = 120;
    // Bar 120 lies mid-window, so the hidden cross-hair is what holds the cursor here, not an
    // edge.
    view->OnKRight();
    EXPECT_EQ(view->cursor, 120);
}

TEST_F(FxtCursorTest, NoBarsAndNoSlotWidthDoNothing) {
    cross->showFlag = true;
    // Cursor 5 would fit the window of 80 slots set below. It is the absence of bars that must
    // stop the steps.
    view->cursor = 5;
    view->m_nLeftPos = 0;
    view->m_DrawNum = 80;
    view->OnKRight();
    view->OnKLeft();
    view->OnMoveCursor();
    EXPECT_EQ(view->cursor, 5);
    EXPECT_TRUE(container.dates3.empty());
    Hold(25, 20, 5);
    view->dPer = 0;
    // The value 2 shows the difference between the two methods at zero slot width: GetMidCursor
    // leaves its field alone, while GetMidCursor2 returns 0.
    view->m_nmidcursor = 2;
    view->m_moveStart_pt = tk::CPoint{35, 100};
    view->GetMidCursor();
    EXPECT_EQ(view->m_nmidcursor, 2);
    EXPECT_EQ(view->GetMidCursor2(35), 0);
}

TEST_F(FxtCursorTest, SlotUnderAPoint) {
    Hold(25, 20, 5);
    view->dPer = 10;
    view->kLineRect = tk::CRect(0, 26, 791, 300);
    // Slots are counted from the window's left, not from bar 0. With a width of 10, x 35 falls in
    // slot 3. Points outside are limited to the first or last slot: -40 gives 0, and 200, which
    // would be slot 20, gives 4.
    const std::pair<float, int32_t> cases[] = {{35, 3}, {-40, 0}, {200, 4}, {0, 0}, {49.9F, 4}};
    for (const auto& [x, want] : cases)
        EXPECT_EQ(view->GetMidCursor2(x), want) << x;
    // Beyond the last bar m_nmidcursor keeps its value.
    view->m_nmidcursor = 1;
    view->m_moveStart_pt = tk::CPoint{200, 100};
    view->GetMidCursor();
    EXPECT_EQ(view->m_nmidcursor, 1);
    view->m_moveStart_pt = tk::CPoint{35, 100};
    view->GetMidCursor();
    EXPECT_EQ(view->m_nmidcursor, 3);
}

TEST_F(FxtCursorTest, CrossHairPlacement) {
    Hold(25, 20, 5);
    cross->showFlag = true;
    view->kLineRect = tk::CRect(0, 26, 791, 300);
    view->dPer = 10;
    view->m_dWidth = 5.5F;
    view->cursor = 22;
    view->m_nLeftPos = 20;
    view->m_bdrawrightflag = false;
    view->OnKRight();  // three slots right of m_LeftNum
    // The cursor moved to bar 23, which is slot 3 and starts at x 30. The line stands 3 into the
    // slot here, and 6 into it once m_bdrawrightflag is set.
    EXPECT_FLOAT_EQ(cross->xPos, 33);
    view->m_bdrawrightflag = true;
    view->cursor = 22;
    view->OnKRight();
    EXPECT_FLOAT_EQ(cross->xPos, 36);
    // The height of a point, limited half a point inside the pane.
    const std::pair<float, float> heights[] = {{0.2F, 0.5F}, {310, 299.5F}, {100, 100}};
    for (const auto& [y, want] : heights) {
        // The point is in the chart's coordinates, with the pane starting at 26, while yPos is
        // measured from the pane's top. The x of 35 selects slot 3, hence bar 20 + 3 = 23 at each
        // height.
        view->m_moveStart_pt = tk::CPoint{35, 26 + y};
        view->OnMoveCursor();
        EXPECT_FLOAT_EQ(cross->yPos, want) << y;
        EXPECT_EQ(view->cursor, 23);
    }
    // The last height was 100, so the price is asked at 126: getPriceFromYPos takes the chart's
    // coordinate, not yPos.
    EXPECT_NEAR(cross->m_fyprice, view->getPriceFromYPos(126), 1e-4);
}

TEST_F(FxtCursorTest, PriceFromAHeight) {
    view->kLineRect = tk::CRect(0, 0, 791, 400);
    view->m_MinPrice = 10;
    // Despite its name this is the height per unit of price. At 200.5 the distance from the bottom
    // is 199.5, and 199.5 / 20 + 10 = 19.975.
    view->m_PricePerUnit = 20;
    EXPECT_NEAR(view->getPriceFromYPos(200.5F), 19.975F, 1e-4);
    EXPECT_NEAR(view->getPriceFromYPos(-50), view->getPriceFromYPos(0.5F), 1e-6);
    EXPECT_NEAR(view->getPriceFromYPos(900), view->getPriceFromYPos(399.5F), 1e-6);
    // A zero scale yields price 0 instead of a division by zero.
    view->m_PricePerUnit = 0;
    EXPECT_EQ(view->getPriceFromYPos(100), 0);
}

TEST_F(FxtCursorTest, HistoryWindowTopAndDateAxis) {
    Hold(25, 20, 5);
    // The frame starts at y 40, and the expected tops below add that 40: the container receives
    // them in the coordinates of the chart's parent.
    view->SetFrame(tk::CRect(0, 40, 800, 600));
    cross->showFlag = true;
    cross->nhisdate = 20240305;
    struct Case {
        const char* name;
        bool bMax;
        int32_t nMaxPane;
        bool bBrkf;
        float fWant;
    };
    const tk::CRect K = view->kLineRect;
    const float fMid =
        static_cast<float>(K.origin.y) + static_cast<float>(K.size.height) * 0.5F + 40;
    const float fVol = static_cast<float>(view->volRect.origin.y) + 40;
    const Case cases[] = {
        {"the price pane maximised", true, 0, false, fMid},
        {"a sub-pane maximised", true, 2, false, fVol},
        {"bbrkfflag", false, 0, true, fMid},
        {"otherwise the volume pane's top", false, 0, false, fVol},
    };
    for (const Case& c : cases) {
        view->m_bftmaxflag = c.bMax;
        view->m_nftmaxindex = c.nMaxPane;
        custom->setBbrkfflag(c.bBrkf ? 1 : 0);
        view->OnKHis();
        ASSERT_FALSE(container.tops.empty()) << c.name;
        EXPECT_FLOAT_EQ(container.tops.back(), c.fWant) << c.name;
        EXPECT_EQ(container.nHisDate, 20240305);
    }
    // A date never set opens nothing.
    cross->nhisdate = -1;
    const size_t n = container.tops.size();
    view->OnKHis();
    EXPECT_EQ(container.tops.size(), n);

    EXPECT_FLOAT_EQ(view->GetKLineDateLeft(), K.origin.x + K.size.width);
    EXPECT_FLOAT_EQ(view->GetKLineDateLeft2(), K.origin.x);
    view->m_plrview = tk::MakeRef<QimNSImageView>(tk::CRect(700, 0, 12, 12));
    view->m_plrview2 = tk::MakeRef<QimNSImageView>(tk::CRect(4, 0, 12, 12));
    view->m_plrview->setAlpha(1);
    view->m_plrview2->setAlpha(1);
    // A visible icon moves the axis end inward: 700 - 5 on the right, and 4 + 12 + 10 = 26 on the
    // left.
    EXPECT_FLOAT_EQ(view->GetKLineDateLeft(), 695);
    EXPECT_FLOAT_EQ(view->GetKLineDateLeft2(), 26);
    // The icon still exists, so its alpha alone decides whether the axis gives way to it.
    view->m_plrview->SetAlpha(0);
    EXPECT_FLOAT_EQ(view->GetKLineDateLeft(), K.origin.x + K.size.width);
}

TEST_F(FxtCursorTest, ContainerStepsAndClosingTheCrossHair) {
    Hold(500, 420, 80);
    // Left never onto bar 0, right never past the last bar.
    view->cursor = 1;
    // Cursor 1 is far left of the window, bars 420 to 499, so this limit concerns the bars held,
    // unlike the window limit of OnKLeft.
    EXPECT_FALSE(view->MoveCursor(true));
    EXPECT_EQ(view->cursor, 1);
    view->cursor = 499;
    EXPECT_FALSE(view->MoveCursor(false));
    EXPECT_EQ(view->cursor, 499);
    // With the cross-hair shown: one slot right, on the close, the
    // history window following.
    cross->showFlag = true;
    cross->xPos = 100;
    view->cursor = 450;
    EXPECT_TRUE(view->MoveCursor(false));
    EXPECT_EQ(view->cursor, 451);
    // The step adds one slot width to the present xPos and does not work the position out from the
    // bar: 100 is an arbitrary start, unrelated to bar 451.
    EXPECT_FLOAT_EQ(cross->xPos, 100 + view->dPer);
    EXPECT_FLOAT_EQ(cross->m_fyprice, view->m_AnalyseData[451].closep);
    ASSERT_EQ(container.dates.size(), 1U);
    EXPECT_EQ(container.dates[0], view->m_AnalyseData[451].date);

    view->CloseFxtCrosss();
    EXPECT_FALSE(cross->showFlag);
    EXPECT_EQ(view->cursor, 499);
    // Hidden: nothing.
    view->cursor = 5;
    view->CloseFxtCrosss();
    EXPECT_EQ(view->cursor, 5);
    // The previous and next labels close it and reset the chip state.
    cross->showFlag = true;
    view->OnPreClick();
    // The cross-hair is already hidden by the previous click, yet this one must still reach the
    // container.
    view->OnNextClick();
    EXPECT_FALSE(cross->showFlag);
    EXPECT_EQ(view->m_nlastchipcount, -1);
    EXPECT_EQ(container.nPre, 1);
    EXPECT_EQ(container.nNext, 1);
}

TEST_F(FxtCursorTest, PeriodBarClicks) {
    Hold(100, 20, 80);
    view->m_bvert_midzq = false;  // the plain period bar, not the breed's
    struct Case {
        int32_t nEntry;
        int nZst, nZst2, nBars;
        int32_t nPeriod;  // -1: unchanged
    };
    // Entries 2 to 8 select period nEntry - 2 and ask for bars. Entry 6 gives period 4, the one
    // already set, and still asks for them.
    const Case cases[] = {{0, 1, 0, 0, -1}, {1, 0, 1, 0, -1}, {2, 0, 0, 1, 0}, {3, 0, 0, 1, 1},
                          {4, 0, 0, 1, 2},  {5, 0, 0, 1, 3},  {6, 0, 0, 1, 4}, {7, 0, 0, 1, 5},
                          {8, 0, 0, 1, 6},  {9, 0, 0, 0, -1}};
    for (const Case& c : cases) {
        // Assigning in place clears the counts but keeps the address the chart's delegates hold.
        container = CursorContainer();
        view->periodIndex = 4;
        view->m_ReadNum = 100;
        view->m_bmachflag = true;
        view->m_fstartx = 10;
        view->OnClick(1, c.nEntry);
        EXPECT_EQ(container.nZst, c.nZst) << c.nEntry;
        EXPECT_EQ(container.nZst2, c.nZst2) << c.nEntry;
        EXPECT_EQ(container.nBars, c.nBars) << c.nEntry;
        EXPECT_EQ(view->periodIndex, c.nPeriod < 0 ? 4 : c.nPeriod) << c.nEntry;
        if (c.nBars + c.nZst + c.nZst2 > 0) {
            EXPECT_EQ(view->m_ReadNum, 0) << c.nEntry;
        }
        // The interval selection is cleared by every click.
        EXPECT_FALSE(view->m_bmachflag);
        EXPECT_EQ(view->m_fstartx, -1);
    }
    // A click while another holds the guard changes nothing.
    container = CursorContainer();
    ASSERT_TRUE(custom->EnterBusy());
    // Entry 8 would otherwise set period 6. The period is still 4 from the loop's last case, whose
    // entry 9 changes nothing.
    view->OnClick(1, 8);
    EXPECT_EQ(view->periodIndex, 4);
    EXPECT_EQ(container.nBars, 0);
    custom->LeaveBusy();
    // The guard is free again after a click.
    view->OnClick(1, 7);
    EXPECT_EQ(view->periodIndex, 5);
    // Entering succeeds only if OnClick released the guard, and this entry needs its own release
    // before the next clicks.
    EXPECT_TRUE(custom->EnterBusy());
    custom->LeaveBusy();
    // In the vertical layout the intraday entries do nothing.
    view->setM_bqimvertmode(true);
    container = CursorContainer();
    view->OnClick(1, 0);
    view->OnClick(1, 1);
    EXPECT_EQ(container.nZst + container.nZst2 + container.nBars, 0);
}
