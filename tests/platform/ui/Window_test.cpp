/*
 * Drives toolkit windows through a headless host and checks where input goes and what gets
 * repainted. The event tests put two logging views side by side and feed mouse, wheel and key
 * events to the host; the views write to one shared log, so the order across views is checked too.
 * Keys that no view handles end at a delegate set on the shared application, which has to be
 * cleared again after each test. The dirty-area tests render once to start from a clean window,
 * mark rectangles, and then look at the merged list, the views' draw counts or the pixels
 * themselves.
 */
#include "platform/ui/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CEvent;
using tk::CPoint;
using tk::CRect;
using tk::CView;

// Logs the events it takes; handles the kinds in m_handled, passes the rest
// on along the responder chain.
class LogView : public CView {
public:
    // The log is borrowed, not owned, and must outlive the view.
    LogView(const CRect& r, std::string strName, std::vector<std::string>* pLog)
        : CView(r), m_strName(std::move(strName)), m_pLog(pLog) {}
    bool bAcceptsFirst = false;
    bool bHandleKeys = false;
    bool AcceptsFirstResponder() const override { return bAcceptsFirst; }
    void MouseDown(const CEvent& e) override { Log("down", e); }
    void MouseDragged(const CEvent& e) override { Log("drag", e); }
    void MouseUp(const CEvent& e) override { Log("up", e); }
    void RightMouseDown(const CEvent& e) override { Log("rdown", e); }
    // Logs the vertical delta instead of a position, so the wheel checks show only which view was
    // hit and by how much it scrolled.
    void ScrollWheel(const CEvent& e) override {
        m_pLog->push_back(m_strName + ":wheel " + std::to_string(int(e.fDeltaY)));
    }
    void MouseEntered(const CEvent& e) override { Log("enter", e); }
    void MouseExited(const CEvent& e) override { Log("exit", e); }
    void MouseMoved(const CEvent& e) override { Log("move", e); }
    void KeyDown(const CEvent& e) override {
        if (!bHandleKeys) {
            // The base class passes the key on to the next responder. Without this call an
            // unhandled key would stop here and never reach the application delegate.
            CView::KeyDown(e);
            return;
        }
        m_pLog->push_back(m_strName + ":key " + std::to_string(e.nKeyCode));
    }

private:
    // Turns the window point into the view's own coordinates; a null view stands for the window. A
    // press at 120,30 is logged by the right view, whose origin is at x = 100, as 20,30. The click
    // count is added only above 1, which keeps single clicks short.
    void Log(const char* what, const CEvent& e) {
        CPoint p = ConvertPointFromView(e.ptWindow, nullptr);
        m_pLog->push_back(m_strName + ":" + what + " " + std::to_string(int(p.x)) + "," +
                          std::to_string(int(p.y)) +
                          (e.nClickCount > 1 ? " x" + std::to_string(e.nClickCount) : ""));
    }
    std::string m_strName;
    std::vector<std::string>* m_pLog;
};

// Stands at the end of the responder chain and keeps the codes of the keys that got that far.
class AppDelegate : public tk::CResponder {
public:
    void KeyDown(const CEvent& e) override { keys.push_back(e.nKeyCode); }
    std::vector<int> keys;
};

class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        tk::CApplication::Shared().SetDelegate(delegate);
        left = AddNewSubview<LogView>(window->ContentView(), CRect(0, 0, 100, 100), "left", &log);
        right =
            AddNewSubview<LogView>(window->ContentView(), CRect(100, 0, 100, 100), "right", &log);
    }
    // The application object is shared between tests, while the delegate belongs to the fixture,
    // so it must not stay registered after the test.
    void TearDown() override { tk::CApplication::Shared().SetDelegate(nullptr); }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 200, 100)};
    tk::TRef<AppDelegate> delegate = tk::MakeRef<AppDelegate>();
    std::vector<std::string> log;
    LogView* left = nullptr;
    LogView* right = nullptr;
};

TEST_F(WindowEvents, PressDragAndReleaseStayWithThePressedView) {
    auto& host = window.Host();
    host.MouseDown({10, 10}, 2);
    // Logged as 150,20 although the left view is only 100 wide: the point is still converted for
    // the pressed view and not cut to its bounds.
    host.MouseDragged({150, 20});  // over the right view, still sent to the left
    host.MouseUp({150, 20}, 2);
    host.RightMouseDown({120, 30});
    // Wheel events follow the pointer, unlike drags, so this one goes to the right view and the
    // next to the left.
    host.ScrollWheel({120, 30}, 0, -3);
    host.ScrollWheel({20, 30}, 0, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"left:down 10,10 x2", "left:drag 150,20",
                                             "left:up 150,20 x2", "right:rdown 20,30",
                                             "right:wheel -3", "left:wheel 2"}));
    // The last event was a scroll, so scrolling updates the remembered location as well.
    EXPECT_EQ(window->MouseLocationOutsideOfEventStream(), (CPoint{20, 30}));
}

TEST_F(WindowEvents, KeysGoToTheFirstResponderAndEndAtTheApplicationDelegate) {
    auto& host = window.Host();
    // No first responder: the window passes the key to the delegate.
    host.KeyDown(tk::kKeyReturn, "\r");
    // A press makes an accepting view first responder.
    right->bAcceptsFirst = true;
    right->bHandleKeys = true;
    host.MouseDown({150, 50});
    host.MouseUp({150, 50});
    // The press alone moved the focus: MakeFirstResponder was not called for this view.
    EXPECT_EQ(window->FirstResponder(), right);
    host.KeyDown(tk::kKeyDownArrow, "");
    // A view that does not handle keys passes them up to the delegate.
    right->bHandleKeys = false;
    host.KeyDown(tk::kKeyEscape, "\x1b");
    // A refusing view cannot be made first responder.
    EXPECT_FALSE(window->MakeFirstResponder(left));
    // A refused request leaves the former first responder in place instead of clearing it.
    EXPECT_EQ(window->FirstResponder(), right);
    // Removing the first responder from the window clears it.
    right->RemoveFromSuperview();
    EXPECT_EQ(window->FirstResponder(), nullptr);
    host.KeyDown(tk::kKeyPageDown, "");
    // Return, Escape and Page Down, in the order sent. Down Arrow, 125, is absent because the
    // right view handled it and so ended its way up the chain.
    EXPECT_EQ(delegate->keys, (std::vector<int>{36, 53, 121}));
    EXPECT_EQ(log.back(), "right:key 125");
}

TEST_F(WindowEvents, TrackingAreasReportEntryExitAndMoves) {
    using namespace tk;
    // The rectangle is in the left view's coordinates and covers 10 to 40 both ways. The area of
    // the right view below is likewise local, so in window coordinates it starts at x = 100 and
    // ends at 150.
    TRef<CTrackingArea> always = MakeRef<CTrackingArea>(
        CRect(10, 10, 30, 30), kTrackMouseEnteredAndExited | kTrackActiveAlways, left, nullptr);
    TRef<CTrackingArea> moves = MakeRef<CTrackingArea>(
        CRect(0, 0, 50, 50), kTrackMouseMoved | kTrackActiveInKeyWindow, right, nullptr);
    left->AddTrackingArea(always);
    right->AddTrackingArea(moves);
    auto& host = window.Host();
    host.MouseMoved({5, 5});     // outside both
    host.MouseMoved({20, 20});   // enters left's area
    host.MouseMoved({25, 25});   // inside: no move reports without the option
    host.MouseMoved({120, 20});  // leaves it; moves in right's area
    host.MouseMoved({130, 20});
    // The next move, to 131,20, is still inside the right view's area and would be logged if the
    // window had stayed key.
    window->OrderOut();  // no longer key: the key-window area goes quiet
    host.MouseMoved({131, 20});
    left->RemoveTrackingArea(always);
    // Inside the left view's former area. No second "enter" follows, which shows that a removed
    // area is no longer consulted.
    host.MouseMoved({20, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"left:enter 20,20", "left:exit 120,20",
                                             "right:move 20,20", "right:move 30,20"}));
}

class TipOwner : public tk::IToolTipOwner {
public:
    // The user data must point to a std::string that outlives the tip. The tag is reduced to "#1"
    // for a positive value, so the expected texts don't depend on which numbers the view hands
    // out.
    std::string ToolTipText(CView*, int nTag, CPoint, void* pUserData) override {
        return *static_cast<std::string*>(pUserData) + "#" + std::to_string(nTag > 0);
    }
};

TEST_F(WindowEvents, ToolTipsByRectangleAndView) {
    TipOwner owner;
    // The addresses of these strings are passed as user data, so they have to stay alive until the
    // tips are removed.
    std::string strA = "limit", strB = "volume", strC = "edge";
    int nA = left->AddToolTipRect(CRect(0, 0, 50, 50), &owner, &strA);
    int nB = left->AddToolTipRect(CRect(25, 25, 50, 50), &owner, &strB);
    int nC = left->AddToolTipRect(CRect(90, 0, 40, 20), &owner, &strC);  // past the view's edge
    EXPECT_GT(nA, 0);
    EXPECT_GT(nB, nA);
    // A tip for the whole view has no rectangle tag, so the lookup reports tag 0 for it and the
    // view's frame in the window as its area.
    right->SetToolTip("right view");

    // The area each tip covers comes in window coordinates, cut to what
    // shows of its view (backends hand it on as the tip's area).
    struct Case {
        CPoint pt;
        bool bFound;
        std::string text;
        int nTag;
        CRect area;
    };
    const Case cases[] = {
        {{10, 10}, true, "limit#1", nA, CRect(0, 0, 50, 50)},
        {{30, 30}, true, "volume#1", nB, CRect(25, 25, 50, 50)},  // the later one is on top
        {{95, 10}, true, "edge#1", nC, CRect(90, 0, 10, 20)},
        {{80, 80}, false, "", 0, CRect()},
        {{150, 50}, true, "right view", 0, CRect(100, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        std::string text;
        int nTag = -1;
        CView* pView = nullptr;
        CRect area;
        bool bFound = window->ToolTipAt(c.pt, &text, &nTag, &pView, &area);
        EXPECT_EQ(bFound, c.bFound) << c.pt.x << "," << c.pt.y;
        // On a miss only the return value is checked; the other outputs are not looked at.
        if (!bFound) continue;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(nTag, c.nTag);
        EXPECT_EQ(area, c.area) << c.text;
    }
    left->RemoveToolTip(nB);
    EXPECT_EQ(left->ToolTipRectCount(), 2);
    std::string text;
    EXPECT_TRUE(window->ToolTipAt({30, 30}, &text, nullptr, nullptr));
    // 30,30 lies in both of the first two rectangles. With the upper one removed, the one beneath
    // it answers.
    EXPECT_EQ(text, "limit#1");
    left->RemoveAllToolTips();
    // The null arguments show that a caller may ask only whether there is a tip at a point.
    EXPECT_FALSE(window->ToolTipAt({10, 10}, nullptr, nullptr, nullptr));
}

TEST_F(WindowEvents, KeyChangesAndClosingAreAnnounced) {
    std::vector<std::string> names;
    auto& nc = tk::CNotificationCenter::Default();
    nc.AddObserver(this, "", window.operator->(),
                   [&](const tk::CNotification& n) { names.push_back(n.name); });
    // Creating a second window takes the key state away from the first, which accounts for the
    // first DidResignKey in the list.
    HeadlessWindow other(CRect(0, 0, 50, 50));
    EXPECT_TRUE(other->IsKeyWindow());
    EXPECT_FALSE(window->IsKeyWindow());
    window->MakeKeyAndOrderFront();
    // Changes both origin and size, so it yields a resize and then a move.
    window->SetContentRect(CRect(10, 10, 300, 100));
    window->Close();
    // The callback writes to the local names, while the window outlives this test body, so the
    // observer has to be removed before names goes out of scope.
    nc.RemoveObserver(this);
    EXPECT_EQ(names, (std::vector<std::string>{
                         tk::kWindowDidResignKeyNotification, tk::kWindowDidBecomeKeyNotification,
                         tk::kWindowDidResizeNotification, tk::kWindowDidMoveNotification,
                         tk::kWindowWillCloseNotification, tk::kWindowDidResignKeyNotification}));
    EXPECT_FALSE(window->IsVisible());
    // The content view takes the window's new size but keeps its origin at 0,0, since its frame is
    // relative to the window and not to the screen.
    EXPECT_EQ(window->ContentView()->Frame(), CRect(0, 0, 300, 100));
}

// --- the dirty area ----------------------------------------------------------

TEST(WindowDirtyArea, KeepsApartWhatLiesApartAndMergesWhatCostsNothing) {
    struct Case {
        const char* pszName;
        std::vector<CRect> marks;
        std::vector<CRect> want;
    };
    // The areas show what a merge costs. The two overlapping squares cover 5000 points counted
    // singly and 3600 as one rectangle; the crossing lines cover 1400 singly but would take 120000
    // as one. In the chain the first two stay apart, until the third makes 0 to 20 and that
    // touches the rectangle from 20 to 30. The fractional mark spans 10.5 to 15.5 and 10.25 to
    // 15.25 and is widened outward to whole points, 10 to 16 both ways.
    const Case cases[] = {
        {"far apart",
         {CRect(10, 10, 5, 5), CRect(100, 50, 5, 5)},
         {CRect(10, 10, 5, 5), CRect(100, 50, 5, 5)}},
        {"mostly overlapping",
         {CRect(10, 10, 50, 50), CRect(20, 20, 50, 50)},
         {CRect(10, 10, 60, 60)}},
        {"contained", {CRect(10, 10, 50, 50), CRect(20, 20, 5, 5)}, {CRect(10, 10, 50, 50)}},
        // A cross-hair's two lines cross but share little.
        {"crossing lines",
         {CRect(100, 0, 2, 300), CRect(0, 150, 400, 2)},
         {CRect(100, 0, 2, 300), CRect(0, 150, 400, 2)}},
        // The third closes the gap: the merge merges again.
        {"a chain",
         {CRect(0, 0, 10, 10), CRect(20, 0, 10, 10), CRect(10, 0, 10, 10)},
         {CRect(0, 0, 30, 10)}},
        {"fractional", {CRect(10.5, 10.25, 5, 5)}, {CRect(10, 10, 6, 6)}},
        {"outside", {CRect(500, 500, 5, 5), CRect(-20, -20, 10, 10)}, {}},
    };
    FakeMainLoop loop;
    HeadlessScope headless;
    for (const Case& c : cases) {
        HeadlessWindow window(CRect(0, 0, 400, 300));
        // A new window still has its first drawing due; rendering it leaves an empty dirty list,
        // so only the marks below are counted.
        window.Host().Render();
        for (const CRect& r : c.marks)
            window->Invalidate(r);
        EXPECT_EQ(window->DirtyRects(), c.want) << c.pszName;
        EXPECT_EQ(window->NeedsDisplay(), !c.want.empty()) << c.pszName;
    }
}

TEST(WindowDirtyArea, MergesTheCheapestPairPastTheLimitAndCoversEveryMark) {
    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window(CRect(0, 0, 400, 300));
    window.Host().Render();
    std::vector<CRect> marks;
    // Twelve small squares, 30 apart in x and spread over three rows at y = 0, 20 and 40, so that
    // no two touch and merging them always adds area.
    for (int i = 0; i < 12; ++i)
        marks.push_back(CRect(30.0 * i, 20.0 * (i % 3), 4, 4));
    for (const CRect& r : marks)
        window->Invalidate(r);
    ASSERT_EQ(window->DirtyRects().size(), tk::CWindow::kMaxDirtyRects);
    for (const CRect& m : marks) {
        bool bCovered = false;
        // A mark must lie whole inside a single dirty rectangle; being covered by two of them in
        // parts would not count.
        for (const CRect& d : window->DirtyRects())
            bCovered = bCovered || d.Intersection(m) == m;
        EXPECT_TRUE(bCovered) << m.origin.x << "," << m.origin.y;
    }
    // The bounds of all marks: the last square ends at 11 × 30 + 4 = 334, the top row at 40 + 4 =
    // 44.
    EXPECT_EQ(window->DirtyRect(), CRect(0, 0, 334, 44));
    window.Host().Render();
    EXPECT_TRUE(window->DirtyRects().empty());
    EXPECT_TRUE(window->DirtyRect().IsEmpty());
}

// Counts the passes that reach it.
class CountingView : public CView {
public:
    using CView::CView;
    // Draws nothing itself, so the window's background colour stays visible where the view lies
    // and the pixel checks can read it. The dirty rectangle arrives in the view's own coordinates.
    void DrawRect(tk::IDrawContext&, const CRect& rDirty) override {
        ++nDraws;
        rLast = rDirty;
    }
    int nDraws = 0;
    CRect rLast;
};

TEST(WindowDirtyArea, PaintsOnlyTheViewsAndPixelsTheAreasMeet) {
    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window(CRect(0, 0, 400, 300));
    CView* pContent = window->ContentView();
    auto* pLeft = AddNewSubview<CountingView>(pContent, CRect(0, 0, 100, 300));
    // Lies between the two strips marked later, inside their common bounds of x 10 to 330 and y 10
    // to 30. A repaint that used those bounds would reach it.
    auto* pMiddle = AddNewSubview<CountingView>(pContent, CRect(150, 0, 50, 50));
    auto* pRight = AddNewSubview<CountingView>(pContent, CRect(300, 0, 100, 300));
    window.Host().Render();
    ASSERT_EQ(pMiddle->nDraws, 1);
    // The window's background shows where the views draw nothing: paint
    // the surface over, then repaint two strips only.
    window->SetBackgroundColor(tk::CColor::Rgb(1, 0, 0));  // marks all of it
    window.Host().Render();
    window->SetBackgroundColor(tk::CColor::Rgb(0, 0, 1));
    window.Host().Render();
    cairo_surface_t* pSurface = window.Host().Surface();
    // Green goes straight onto the surface without the window being told, so a pixel that is still
    // green afterwards was not repainted.
    cairo_t* cr = cairo_create(pSurface);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(pSurface);
    pLeft->SetNeedsDisplayInRect(CRect(10, 10, 20, 20));
    // In window coordinates this strip starts at x = 310, as the view's origin is at 300.
    pRight->SetNeedsDisplayInRect(CRect(10, 10, 20, 20));
    ASSERT_EQ(window->DirtyRects().size(), 2u);
    window.Host().Render();
    // One draw for the first render, two for the background changes and one for the strip. The
    // middle view misses the last and stays at 3.
    EXPECT_EQ(pLeft->nDraws, 4);
    EXPECT_EQ(pRight->nDraws, 4);
    EXPECT_EQ(pMiddle->nDraws, 3) << "inside the areas' bounds, outside both";
    EXPECT_EQ(pLeft->rLast, CRect(10, 10, 20, 20));
    // Window coordinates: y up from the bottom.
    EXPECT_EQ(window.Host().PixelAt(15, 300 - 15), tk::CColor::Rgb(0, 0, 1));
    EXPECT_EQ(window.Host().PixelAt(315, 300 - 15), tk::CColor::Rgb(0, 0, 1));
    EXPECT_EQ(window.Host().PixelAt(175, 300 - 15), tk::CColor::Rgb(0, 1, 0))
        << "between the areas";
    // Inside the left view but outside its strip. The view was drawn, yet this pixel stays green,
    // so painting is clipped to the dirty area and not to the whole view.
    EXPECT_EQ(window.Host().PixelAt(50, 300 - 50), tk::CColor::Rgb(0, 1, 0));
}

}  // namespace
