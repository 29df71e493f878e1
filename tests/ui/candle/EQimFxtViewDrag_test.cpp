// Drag gestures on the chart view, fed straight into OnDragKLine as the
// mouse handlers would: the axis decision, panning by slot borders with the
// strip following the finger, the ends of the data, the inertia of a flick
// tick by tick on the fake clock, vertical zoom releases, the zoom
// animation of the arrow keys, the cross-hair taking the gesture, and bar
// indexes past 16 bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

// The dates are plain numbers counting up from 20000101, not calendar days: bar 31 is dated
// 20000132. A bar's index is therefore its date less 20000101, which lets a test tell from a
// reported date which bar was meant. The prices repeat every five bars, so they can't identify a
// bar.
std::vector<Analyse_Unit> DragDays(int n) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i) {
        const float f = 10 + static_cast<float>(i % 5) * 0.1F;
        bars.push_back(FxtDrawTest::Bar(20000101 + i, f, f + 0.2F, f - 0.2F, f + 0.1F));
    }
    return bars;
}

// Stands in for the page around the chart and keeps the type of each pushed message in order of
// arrival. The tests count only the DRAG_KLINE ones, so other message types don't disturb their
// numbers.
class DragPage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override {
        types.push_back(msg.Get("MSGTYPE").AsText());
    }
    int Drags() const {
        int n = 0;
        for (const std::string& t : types)
            n += t == "DRAG_KLINE" ? 1 : 0;
        return n;
    }
    std::vector<std::string> types;
};

class DragContainer : public FxtDelegate {
public:
    void getMoreFXTData() override { ++nMore; }
    void switchToHisZst3(int32_t nDate) override { dates3.push_back(nDate); }
    int nMore = 0;
    std::vector<int32_t> dates3;
};

}  // namespace

// The view holds plain pointers to page and container, members of this fixture. They are destroyed
// before the base class's members, so TearDown has to take them out of the view first.
class FxtDragTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        view->vcdelegate = &page;
        view->m_delegate = &container;
        view->m_delegate2 = &container;
        view->m_bcustomdragmsg = true;
        // These three settings belong to an object the tests change directly, so their values are
        // kept here and written back in TearDown. Otherwise a bar limit set by one test could
        // decide how far a later one zooms.
        nSavedMax = custom->nmaxknum();
        nSavedNum = custom->m_nklinenum();
        nSavedDef = custom->nklinedefdrawnum();
    }
    void TearDown() override {
        view->vcdelegate = nullptr;
        view->m_delegate = view->m_delegate2 = nullptr;
        // Two tests install a cross-hair view of their own; it is dropped here with the other
        // links, before the base class tears down.
        view->fxtCross = nullptr;
        custom->setNmaxknum(nSavedMax);
        custom->setM_nklinenum(nSavedNum);
        custom->setNklinedefdrawnum(nSavedDef);
        FxtDrawTest::TearDown();
    }
    // n bars held, the window at nLeft with nDraw slots of 10 points.
    void Hold(int n, int32_t nLeft, int32_t nDraw) {
        // The window fields are written after the bars are shown, so a test starts from exactly
        // the numbers it passed, whatever showing the bars left in them. With 10 points to a slot,
        // x / 10 is the slot: x = 105 lies in slot 10, which holds bar nLeft + 10.
        view->m_ReadNum = 0;
        Show(DragDays(n));
        view->m_LeftNum = nLeft;
        view->m_nLeftPos = nLeft;
        view->m_DrawNum = nDraw;
        view->dPer = 10;
        view->m_dWidth = 5.5F;
        view->m_bdragklineflag = true;
        view->m_bdynaMode = true;
    }
    // The last argument is the phase of the gesture: 0 for the press, 1 for a move, 2 for the
    // release. A gesture has to be fed in that order, since the moves are judged against what the
    // press recorded.
    void Press(double x, double y) { view->OnDragKLine(tk::CPoint{x, y}, 0); }
    void Move(double x, double y) { view->OnDragKLine(tk::CPoint{x, y}, 1); }
    void Release(double x, double y) { view->OnDragKLine(tk::CPoint{x, y}, 2); }
    // Lets the fake clock run by f seconds, firing what falls due.
    void Wait(double f) {
        // Moving the clock fires nothing by itself; the loop must then run what has become due.
        // Time passing between a move and its release also counts for the view, since it separates
        // a flick from a slow drag.
        loop.Clock().Advance(f);
        loop.Loop().RunPending();
    }

    DragPage page;
    DragContainer container;
    int32_t nSavedMax = -1, nSavedNum = -1, nSavedDef = -1;
};

// The wanted codes are 1 zoom in, 2 zoom out, 3 pan right, 4 pan left and 0 undecided. An axis of
// -1 is still free, 1 is locked to horizontal and 2 to vertical. While it is free, 6 points decide
// and 5 do not; once locked, a single point along the axis is enough and the other axis is
// ignored, so 1 right with 9 down is still a pan.
TEST_F(FxtDragTest, DirectionCodes) {
    struct Case {
        const char* name;
        int32_t nAxis;
        bool bBrkf;
        double dx, dy;
        int64_t nWant;
    };
    const Case cases[] = {
        {"4 right and 6 down: zoom out", -1, false, 4, 6, 2},
        {"the same with the wide-screen setting: undecided", -1, true, 4, 6, 0},
        {"6 right: pan right", -1, false, 6, 0, 3},
        {"6 left: pan left", -1, false, -6, 0, 4},
        {"6 up: zoom in", -1, false, 0, -6, 1},
        {"5 down is not yet a move", -1, false, 0, 5, 0},
        {"horizontal lock: one point right", 1, false, 1, 9, 3},
        {"horizontal lock: vertical only", 1, false, 0, 9, 0},
        {"vertical lock: one point up", 2, false, 9, -1, 1},
        {"vertical lock: horizontal only", 2, false, 9, 0, 0},
    };
    for (const Case& c : cases) {
        // Written for each row, because the setting outlives the call and the second row turns it
        // on.
        custom->setBbrkfflag(c.bBrkf ? 1 : 0);
        view->m_bdirectionupdown = c.nAxis;
        // The current point comes first and the starting point second. Swapping them would reverse
        // the sign of dx and dy, and with it each direction.
        EXPECT_EQ(view->determineCameraDirectionIfNeeded(tk::CPoint{100 + c.dx, 100 + c.dy},
                                                         tk::CPoint{100, 100}),
                  c.nWant)
            << c.name;
    }
}

// Dragging to the right brings older bars in, so the left index falls by one for each border
// crossed: 100, 99, 98, 97 for slots 10 to 13. Between borders the offset grows from the x of the
// last crossing, here 111.
TEST_F(FxtDragTest, PanningCrossesSlotBordersWithTheStripFollowing) {
    Hold(300, 100, 50);
    Press(105, 100);  // slot 10
    Move(111, 100);   // slot 11: one border
    EXPECT_EQ(view->m_LeftNum, 99);
    // The crossing starts the offset again at 0, although the finger is already 1 point into slot
    // 11. The next two moves are measured from here: 114 - 111 = 3 and 116 - 111 = 5.
    EXPECT_EQ(view->m_fklineoffset, 0);
    Move(114, 100);  // still slot 11: the strip follows
    EXPECT_EQ(view->m_LeftNum, 99);
    EXPECT_FLOAT_EQ(view->m_fklineoffset, 3);
    EXPECT_TRUE(view->m_bheriflag2);
    Move(116, 100);
    EXPECT_FLOAT_EQ(view->m_fklineoffset, 5);
    Move(121, 100);  // slot 12
    EXPECT_EQ(view->m_LeftNum, 98);
    EXPECT_FALSE(view->m_bheriflag2);
    Move(131, 100);  // slot 13
    EXPECT_EQ(view->m_LeftNum, 97);
    EXPECT_EQ(view->m_nLeftPos, 97);
    // After a pan the cursor stands on the last bar of the window, here 97 + 50 - 1 = 146.
    EXPECT_EQ(view->cursor, 97 + 50 - 1);
    // One drag message per border, none for the shifts between them.
    EXPECT_EQ(page.Drags(), 3);
    // This counter takes in each of the five moves, including the two that only shifted the strip,
    // so it differs from the three messages. The axis is locked to horizontal by now.
    EXPECT_EQ(view->m_ndragcount, 5);
    EXPECT_EQ(view->m_bdirectionupdown, 1);
}

// With the left index at 0 there is no older bar to bring in. The moves are refused without
// leaving a direction behind or telling the page, and the release must still clear the panning and
// touching flags.
TEST_F(FxtDragTest, TheOldestEndRefusesAPanToTheRight) {
    Hold(300, 0, 50);
    Press(105, 100);
    for (double x : {115.0, 125.0, 135.0})
        Move(x, 100);
    EXPECT_EQ(view->m_LeftNum, 0);
    EXPECT_EQ(view->lastdirection, 0);
    Wait(1);
    Release(135, 100);
    EXPECT_EQ(page.Drags(), 0);
    EXPECT_FALSE(view->m_bpaningflag);
    EXPECT_FALSE(view->m_btouching);
}

TEST_F(FxtDragTest, AFlickRunsOnTickByTick) {
    Hold(400, 350, 50);
    Press(100, 100);
    Move(300, 100);  // 20 slots to the right
    EXPECT_EQ(view->m_LeftNum, 330);
    // 200 points followed by a release 0.2 s later is quick enough to count as a flick. The
    // release only starts the inertia; the window first moves on the next tick, which is why the
    // left index is still 330 below.
    Wait(0.2);
    Release(300, 100);
    EXPECT_TRUE(view->m_binertia_heri);
    EXPECT_EQ(view->m_LeftNum, 330);
    std::vector<int32_t> lefts;
    int nTicks = 0;
    // The limit of 40 ticks keeps the test from hanging should the inertia fail to stop.
    while (view->m_binertia_heri && nTicks < 40) {
        Wait(EQimFxtView::kInertiaTick);
        ++nTicks;
        lefts.push_back(view->m_LeftNum);
    }
    // Strength 150, 112.5, …: 15 bars, then 11.25 truncated, the least 3
    // from the 7th tick on, and the 19th tick (strength below 1) ends it.
    EXPECT_EQ(nTicks, 19);
    ASSERT_GE(lefts.size(), 8U);
    EXPECT_EQ(lefts[0], 315);
    // The fraction is cut off after the subtraction, not before: 315 - 11.25 = 303.75 becomes 303,
    // a step of 12 bars although the shift itself is 11.25.
    EXPECT_EQ(lefts[1], 303);
    // Entry k belongs to tick k + 1. On the 7th tick the strength is 150 × 0.75^6, about 26.7, or
    // 2.67 slots, so the least step of 3 takes over. The last entry is left out because the
    // closing tick moves nothing.
    for (size_t k = 6; k + 1 < lefts.size(); ++k)
        EXPECT_EQ(lefts[k - 1] - lefts[k], 3) << "tick " << k + 1;
    EXPECT_EQ(lefts[17], lefts[18]);
    EXPECT_FALSE(view->m_bpaningflag);
    EXPECT_EQ(view->m_fklineoffset, 0);
}

// The drag itself uses up 20 of the 30 older bars, leaving 10. A tick that wants 15 must stop at
// index 0 instead of going negative, and must end the inertia there.
TEST_F(FxtDragTest, InertiaEndsAtTheDataAndOnANewPress) {
    Hold(400, 30, 50);
    Press(400, 100);
    Move(600, 100);
    Wait(0.1);
    Release(600, 100);
    for (int i = 0; i < 5 && view->m_binertia_heri; ++i)
        Wait(EQimFxtView::kInertiaTick);
    // 10 then 15 bars: the oldest end stops it.
    EXPECT_EQ(view->m_LeftNum, 0);
    EXPECT_FALSE(view->m_binertia_heri);

    // The second half starts over in the middle of the data, so that only the new press can stop
    // the inertia and not the end of the bars.
    Hold(400, 300, 50);
    Press(400, 100);
    Move(600, 100);
    Wait(0.1);
    Release(600, 100);
    const int32_t nLeft = view->m_LeftNum;
    Press(300, 100);  // a new touch
    EXPECT_FALSE(view->m_binertia_heri);
    // One more tick's time is let pass to show that no tick left over from the old flick moves the
    // window under the new touch.
    Wait(EQimFxtView::kInertiaTick);
    EXPECT_EQ(view->m_LeftNum, nLeft);
}

TEST_F(FxtDragTest, ASlotWidthThatIsNoNumberEndsTheInertia) {
    Hold(400, 300, 50);
    Press(400, 100);
    Move(600, 100);
    Wait(0.1);
    Release(600, 100);
    ASSERT_TRUE(view->m_binertia_heri);
    const int32_t nLeft = view->m_LeftNum;
    // The width is taken away while the inertia runs. Turning the strength into bars divides by
    // it, and 150 / 0 gives no usable count, so the tick has to end the inertia and leave the left
    // index alone.
    view->dPer = 0;
    Wait(EQimFxtView::kInertiaTick);
    EXPECT_FALSE(view->m_binertia_heri);
    EXPECT_FALSE(view->m_bpaningflag);
    EXPECT_EQ(view->m_LeftNum, nLeft);
    // Nor does a drag count slots with it.
    Press(400, 100);
    Move(600, 100);
    EXPECT_EQ(view->m_LeftNum, nLeft);
}

TEST_F(FxtDragTest, VerticalReleases) {
    custom->setNmaxknum(-1);
    custom->setBbrkfflag(0);
    struct Case {
        const char* name;
        int nSteps;
        bool bAnimates;
    };
    for (const Case& c :
         {Case{"3 steps after 1 s", 3, true}, Case{"6 steps after 1 s", 6, false}}) {
        Hold(1000, 920, 80);
        Press(400, 100);
        double y = 100;
        for (int i = 0; i < c.nSteps; ++i) {
            // The first move needs 7 points to get past the 5-point threshold of a free axis.
            // After that the axis is locked and 1 point per move is enough, so each move adds one
            // bar: 80 becomes 83 after three moves and 86 after six.
            y += i == 0 ? 7 : 1;
            Move(400, y);
        }
        EXPECT_EQ(view->m_DrawNum, 80 + c.nSteps) << c.name;
        EXPECT_EQ(view->m_ndragcount, c.nSteps) << c.name;
        Wait(1);
        const int32_t nBefore = view->m_DrawNum;
        Release(400, y);
        EXPECT_EQ(view->m_binertia_vert, c.bAnimates) << c.name;
        if (c.bAnimates) {
            // No time passes between the release and this check, so the first animation step must
            // happen within the release itself.
            EXPECT_GT(view->m_DrawNum, nBefore) << c.name;
        } else {
            EXPECT_EQ(view->m_DrawNum, nBefore) << c.name;
            EXPECT_FALSE(view->m_bpaningflag) << c.name;
        }
        // The animation is run to its end so that none of its steps falls into the next case,
        // which sets up the same view again.
        while (view->m_binertia_vert)
            Wait(0.021);
    }
}

// All 50 bars are already shown, so there is nothing to zoom out to. The gesture stays a zoom: the
// long sideways moves that follow must not be taken up as a pan.
TEST_F(FxtDragTest, ARefusedZoomOutEndsTheGesture) {
    Hold(50, 0, 50);
    Press(400, 100);
    Move(400, 107);  // all bars shown: refused
    EXPECT_EQ(view->direction, 2);
    EXPECT_TRUE(view->m_bzoomflag);
    Move(300, 107);
    Move(200, 107);
    EXPECT_EQ(view->m_DrawNum, 50);
    EXPECT_EQ(view->m_LeftNum, 0);
    EXPECT_EQ(page.Drags(), 0);
}

// From 80 bars the count halves to 40 in ten steps of 4. From 20 it stops at the least count of 15
// rather than at 10, and from 15 nothing moves. Downwards, 100 goes to a set maximum of 150 in ten
// steps of 5, or with a maximum of -1 to 199 in eleven steps of 9.
TEST_F(FxtDragTest, ArrowKeysAnimateTheZoom) {
    struct Case {
        const char* name;
        const char* note;
        int nArrow;
        int32_t nDraw;
        int32_t nMax;
        int32_t nStep;  // bars per animation step
        int32_t nFinal;
    };
    const Case cases[] = {
        {"up from 80", EQimFxtView::kMsgInitUp, 1, 80, -1, -4, 40},
        {"up from 20", EQimFxtView::kMsgInitUp, 1, 20, -1, -1, 15},
        {"up from 15", EQimFxtView::kMsgInitUp, 1, 15, -1, 0, 15},
        {"down from 100 to the maximum", EQimFxtView::kMsgInitDown, 2, 100, 150, 5, 150},
        {"down from 100", EQimFxtView::kMsgInitDown, 2, 100, -1, 9, 199},
    };
    for (const Case& c : cases) {
        custom->setNmaxknum(c.nMax);
        // The left index is chosen so that the window ends at the last of the 1000 bars; the final
        // check then only has to add left index and count.
        Hold(1000, 1000 - c.nDraw, c.nDraw);
        std::vector<int32_t> counts{view->m_DrawNum};
        tk::CNotificationCenter::Default().Post(
            c.note, view.get(), {{EQimFxtView::kArrowKey, std::to_string(c.nArrow)}});
        // Sampled at once, since a step may already be taken while the note is handled. After
        // that, each 0.021 s wait may let at most one step through, or the difference checked
        // below would be a multiple of the step.
        counts.push_back(view->m_DrawNum);
        for (int i = 0; i < 40 && view->m_binertia_vert; ++i) {
            Wait(0.021);
            counts.push_back(view->m_DrawNum);
        }
        EXPECT_FALSE(view->m_binertia_vert) << c.name;
        EXPECT_EQ(view->m_DrawNum, c.nFinal) << c.name;
        for (size_t k = 1; k < counts.size(); ++k) {
            const int32_t d = counts[k] - counts[k - 1];
            if (d != 0) {
                EXPECT_EQ(d, c.nStep) << c.name << " step " << k;
            }
        }
        // The window keeps its right edge.
        EXPECT_EQ(view->m_LeftNum + view->m_DrawNum, 1000) << c.name;
    }
}

// The up note goes with key 1 and the down note with key 2; crossed pairs do nothing. A note with
// the right key but another sender is ignored too, so one chart does not zoom on a note meant for
// another.
TEST_F(FxtDragTest, ArrowNotesForOthersOrWithTheWrongKeyAreIgnored) {
    Hold(1000, 920, 80);
    tk::CNotificationCenter& nc = tk::CNotificationCenter::Default();
    nc.Post(EQimFxtView::kMsgInitUp, view.get(), {{EQimFxtView::kArrowKey, std::string("2")}});
    nc.Post(EQimFxtView::kMsgInitDown, view.get(), {{EQimFxtView::kArrowKey, std::string("1")}});
    int other = 0;
    nc.Post(EQimFxtView::kMsgInitUp, &other, {{EQimFxtView::kArrowKey, std::string("1")}});
    // Without user information only a running animation moves on.
    nc.Post(EQimFxtView::kMsgInitUp, view.get());
    EXPECT_EQ(view->m_DrawNum, 80);
    EXPECT_FALSE(view->m_binertia_vert);
}

// The application's key handling posts the arrow notes with the chart it
// holds as its key interface, a pointer of another address than the view's.
TEST_F(FxtDragTest, ArrowNotesThroughTheChartsKeyInterfaceZoom) {
    IQimGgChartKeys* pKeys = view.get();
    // The view has several bases, so the same object has a different address through this one. If
    // the two were equal, the test would prove nothing about how the sender is recognised.
    ASSERT_NE(static_cast<const void*>(pKeys), static_cast<const void*>(view.get()));
    tk::CNotificationCenter& nc = tk::CNotificationCenter::Default();
    Hold(1000, 920, 80);
    nc.Post(EQimFxtView::kMsgInitUp, pKeys, {{EQimFxtView::kArrowKey, std::string("1")}});
    for (int i = 0; i < 40 && view->m_binertia_vert; ++i)
        Wait(0.021);
    EXPECT_EQ(view->m_DrawNum, 40);
    Hold(1000, 900, 100);
    custom->setNmaxknum(150);
    nc.Post(EQimFxtView::kMsgInitDown, pKeys, {{EQimFxtView::kArrowKey, std::string("2")}});
    for (int i = 0; i < 40 && view->m_binertia_vert; ++i)
        Wait(0.021);
    EXPECT_EQ(view->m_DrawNum, 150);
}

TEST_F(FxtDragTest, TheCrossHairTakesTheGesture) {
    auto cross = tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 800, 600), 20.0F, view->eGetData,
                                            ZstTestCore(), false);
    view->fxtCross = cross;
    Hold(300, 100, 50);
    // Switched on before the press, so the whole gesture belongs to the cross-hair. Without it,
    // the same 200 points released after 0.1 s would pan the window and start the inertia.
    cross->showFlag = true;
    Press(105, 100);
    Move(305, 100);
    Wait(0.1);
    Release(305, 100);
    // Only the cursor moved: onto slot 30's bar, its day told at the release.
    EXPECT_EQ(view->m_LeftNum, 100);
    EXPECT_FALSE(view->m_binertia_heri);
    EXPECT_EQ(view->cursor, 130);
    ASSERT_EQ(container.dates3.size(), 1U);
    // Bar 130 carries the date 20000101 + 130 = 20000231. Exactly one date arrives, so the move on
    // its own reports none.
    EXPECT_EQ(container.dates3[0], view->m_AnalyseData[130].date);
    EXPECT_EQ(page.Drags(), 0);
}

TEST_F(FxtDragTest, IndexesPast16BitsStayInTheWindow) {
    auto cross = tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 800, 600), 20.0F, view->eGetData,
                                            ZstTestCore(), false);
    view->fxtCross = cross;
    Hold(40000, 39950, 50);
    Press(105, 100);
    Move(305, 100);  // 20 slots older: past 32,767 still
    Wait(1);
    Release(305, 100);
    // 39950 - 20 = 39930. Held in a signed 16-bit number, this index would come out as 39930 -
    // 65536 = -25606.
    EXPECT_EQ(view->m_LeftNum, 39930);
    EXPECT_EQ(view->m_nLeftPos, 39930);
    cross->showFlag = true;
    view->cursor = 39935;
    view->OnKRight();
    EXPECT_EQ(view->cursor, 39936);
    // The last slot of the window holds bar 39930 + 49 = 39979. A further step to the right must
    // stay there instead of leaving the window.
    view->cursor = 39930 + 49;
    view->OnKRight();
    EXPECT_EQ(view->cursor, 39930 + 49);
}

TEST_F(FxtDragTest, SmallOperations) {
    Hold(300, 100, 50);
    view->drawWidth = 604;
    EXPECT_FLOAT_EQ(view->GetPointPer(), 40);
    // With dragging switched off, a move of ten slots changes nothing and does not even mark a pan
    // as begun.
    view->SetDragKLine(false);
    Press(105, 100);
    Move(205, 100);
    EXPECT_EQ(view->m_LeftNum, 100);
    EXPECT_FALSE(view->m_bpaningflag);
    // A swipe holds off the refresh only with no gesture running.
    view->m_nlastreftime = 0;
    view->m_bpaningflag = true;
    view->OnSwipKLine_Up();
    EXPECT_EQ(view->m_nlastreftime, 0);
    view->m_bpaningflag = false;
    // The clock is set in milliseconds while the view keeps whole seconds, so 5000 is stored as 5.
    loop.Clock().SetWallMs(5000);
    view->OnSwipKLine_Down();
    EXPECT_EQ(view->m_nlastreftime, 5);
}
