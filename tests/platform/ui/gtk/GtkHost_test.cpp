// What the GTK window host does beyond painting and input, under Xvfb: tool
// tips shown by GTK from the views' tips, pointer shapes, Display painting
// inside the call, frames that repaint only the tiles painted, a web
// page's background colour, and the direction of a
// touchpad swipe (Xvfb has no touchpad: only the direction rule is tested).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls/WebView.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CPoint;
using tk::CRect;

// Fills its bounds with one colour and counts its drawings.
class Filled : public tk::CView {
public:
    Filled(const CRect& r, tk::CColor color) : CView(r), m_color(color) {}
    void DrawRect(tk::IDrawContext& ctx, const CRect&) override {
        ++nDraws;
        ctx.SetFillColor(m_color);
        ctx.FillRect(Bounds());
    }
    void SetColor(tk::CColor color) {
        m_color = color;
        SetNeedsDisplay();
    }
    int nDraws = 0;

private:
    tk::CColor m_color;
};

// Hands out the text of each registered rectangle and records every ask.
class TipTexts : public tk::IToolTipOwner {
public:
    std::string ToolTipText(tk::CView*, int, CPoint, void* pUserData) override {
        asked.push_back(*static_cast<std::string*>(pUserData));
        return asked.back();
    }
    std::vector<std::string> asked;
};

TEST(GtkHost, ToolTipsShowTheViewsTipsAndFollowThePointerAndRemoval) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(100, 100, 300, 200), tk::kStyleTitled);
    auto* view =
        AddNewSubview<Filled>(window->ContentView(), CRect(0, 0, 300, 200), tk::CColor{1, 1, 1, 1});
    TipTexts owner;
    std::string strLeft = "最高价", strRight = "成交量";
    view->AddToolTipRect(CRect(0, 0, 150, 200), &owner, &strLeft);
    int nRight = view->AddToolTipRect(CRect(150, 0, 150, 200), &owner, &strRight);
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    std::vector<::Window> before = x.MappedOverrideRedirect();
    auto TipShown = [&] {
        XSync(x.XDisplay(), False);
        for (::Window w : x.MappedOverrideRedirect())
            if (std::find(before.begin(), before.end(), w) == before.end()) return true;
        return false;
    };

    // Resting on the left rectangle: GTK asks, a tool-tip window appears.
    x.Move(ox + 40, oy + 100);
    x.Move(ox + 41, oy + 101);
    ASSERT_TRUE(RunUntil(TipShown, 20));
    ASSERT_FALSE(owner.asked.empty());
    EXPECT_EQ(owner.asked.back(), strLeft);

    // Over the right rectangle GTK asks again and shows its text.
    x.Move(ox + 200, oy + 100);
    x.Move(ox + 201, oy + 101);
    // GTK asks as the pointer leaves the first tip's area and shows the new
    // tip as the pointer goes on moving.
    EXPECT_TRUE(RunUntil([&] { return owner.asked.back() == strRight; }, 20));
    x.Move(ox + 202, oy + 101);
    EXPECT_TRUE(RunUntil(TipShown, 20));

    // Removed while shown: the tip goes.
    view->RemoveToolTip(nRight);
    EXPECT_TRUE(RunUntil([&] { return !TipShown(); }, 20));
    window->Close();
}

TEST(GtkHost, TheDrawingAreaShowsThePointerShapeTheViewsAskFor) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(100, 100, 300, 200), tk::kStyleTitled);
    auto* view =
        AddNewSubview<Filled>(window->ContentView(), CRect(0, 0, 300, 200), tk::CColor{1, 1, 1, 1});
    view->AddCursorRect(CRect(148, 0, 4, 200), tk::kCursorResizeLeftRight);  // a divider
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    GtkWidget* area = tk::CGtkWindowHost::Of(window)->DrawingArea();
    auto ShapeIs = [&](const std::string& strName) {
        GdkCursor* c = gtk_widget_get_cursor(area);
        const char* psz = c ? gdk_cursor_get_name(c) : nullptr;
        return strName == (psz ? psz : "default");
    };
    x.Move(ox + 150, oy + 100);
    EXPECT_TRUE(RunUntil([&] { return ShapeIs("col-resize"); }));
    x.Move(ox + 40, oy + 100);
    EXPECT_TRUE(RunUntil([&] { return ShapeIs("default"); }));
    window->Close();
}

TEST(GtkHost, DisplayPaintsBeforeItReturnsAndTheNextFrameShowsIt) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(100, 100, 200, 100), tk::kStyleTitled);
    auto* view =
        AddNewSubview<Filled>(window->ContentView(), CRect(0, 0, 200, 100), tk::CColor{1, 1, 1, 1});
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));

    view->SetColor(tk::CColor{0, 0, 1, 1});
    int nDraws = view->nDraws;
    window->Display();
    EXPECT_EQ(view->nDraws, nDraws + 1);  // inside the call, no loop run
    EXPECT_FALSE(window->NeedsDisplay());
    EXPECT_TRUE(RunUntil([&] {
        XServer::Shot shot;
        XSync(x.XDisplay(), False);
        return x.Grab(ox + 100, oy + 50, 1, 1, &shot) && shot.Pixel(0, 0) == 0x0000FF;
    }));
    // The frame only copied what Display painted.
    EXPECT_EQ(view->nDraws, nDraws + 1);
    window->Close();
}

// GTK gets the window as tiles and a frame replaces only those painted
// since the last: a mark drawn on the screen by another client far from
// the change stays, as it would not if the frame copied the whole window.
TEST(GtkHost, AFrameRepaintsOnlyTheTilesTheWindowPainted) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(100, 100, 256, 128), tk::kStyleTitled);
    AddNewSubview<Filled>(window->ContentView(), CRect(0, 0, 256, 128), tk::CColor{1, 1, 1, 1});
    // At the content's bottom left, in the first tile.
    auto* corner =
        AddNewSubview<Filled>(window->ContentView(), CRect(0, 0, 20, 20), tk::CColor{1, 1, 1, 1});
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    auto pixel = [&](int px, int py) -> unsigned long {
        XServer::Shot shot;
        XSync(x.XDisplay(), False);
        return x.Grab(ox + px, oy + py, 1, 1, &shot) ? shot.Pixel(0, 0) : 0xFFFFFFFFu;
    };
    ASSERT_TRUE(RunUntil([&] { return pixel(230, 10) == 0xFFFFFF; }));
    // Red over the window at its top right, drawn past GTK.
    Display* d = x.XDisplay();
    GC gc = XCreateGC(d, DefaultRootWindow(d), 0, nullptr);
    XSetSubwindowMode(d, gc, IncludeInferiors);
    XSetForeground(d, gc, 0xFF0000);
    XFillRectangle(d, DefaultRootWindow(d), gc, ox + 228, oy + 8, 4, 4);
    XFreeGC(d, gc);
    ASSERT_TRUE(RunUntil([&] { return pixel(230, 10) == 0xFF0000; }));

    corner->SetColor(tk::CColor{0, 0, 1, 1});
    window->Display();
    EXPECT_TRUE(RunUntil([&] { return pixel(10, 128 - 10) == 0x0000FF; }));
    EXPECT_EQ(pixel(230, 10), 0xFF0000u) << "the frame repainted a tile nothing changed";
    // A repaint of the whole window takes the mark away.
    window->Invalidate(CRect(0, 0, 256, 128));
    window->Display();
    EXPECT_TRUE(RunUntil([&] { return pixel(230, 10) == 0xFFFFFF; }));
    window->Close();
}

// On its first drawing it changes its neighbour, as a paint pass that sets
// a label's text does.
class ChangesWhileDrawing : public tk::CView {
public:
    ChangesWhileDrawing(const CRect& r, Filled* pOther) : CView(r), m_pOther(pOther) {}
    void DrawRect(tk::IDrawContext& ctx, const CRect&) override {
        if (!m_bChanged) m_pOther->SetColor(tk::CColor{0, 0, 1, 1});
        m_bChanged = true;
        ctx.SetFillColor(tk::CColor{1, 1, 1, 1});
        ctx.FillRect(Bounds());
    }

private:
    Filled* m_pOther;
    bool m_bChanged = false;
};

TEST(GtkHost, AChangeMadeWhileDrawingReachesTheScreenWithoutOtherInput) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(100, 100, 200, 100), tk::kStyleTitled);
    auto* other = AddNewSubview<Filled>(window->ContentView(), CRect(100, 0, 100, 100),
                                        tk::CColor{1, 0, 0, 1});
    AddNewSubview<ChangesWhileDrawing>(window->ContentView(), CRect(0, 0, 100, 100), other);
    window->MakeKeyAndOrderFront();
    auto* host = tk::CGtkWindowHost::Of(window.get());
    ASSERT_TRUE(RunUntil([&] { return host->DrawCount() > 0; }));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    // No input and no call of the test's: the window finishes on its own.
    EXPECT_TRUE(RunUntil([&] {
        XServer::Shot shot;
        XSync(x.XDisplay(), False);
        return !window->NeedsDisplay() && x.Grab(ox + 150, oy + 50, 1, 1, &shot) &&
               shot.Pixel(0, 0) == 0x0000FF;
    }));
    window->Close();
}

TEST(GtkHost, AWebPageWithoutABackgroundShowsTheViewsColour) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(100, 100, 300, 200), tk::kStyleTitled);
    // Yellow under the web view, for the clear colour to show.
    AddNewSubview<Filled>(window->ContentView(), CRect(0, 0, 300, 200), tk::CColor{1, 1, 0, 1});
    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(50, 50, 200, 100));
    web->SetBackgroundColor(tk::CColor{0, 128 / 255.0, 0, 1});
    window->MakeKeyAndOrderFront();
    web->LoadHtmlString(
        "<html><body style='margin:0;background:transparent'>"
        "<div style='width:10px;height:10px;background:#ff0000'></div>"
        "</body></html>");
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    // The middle of the web view (150, 100 in the area), away from the red
    // square at the page's top left.
    auto ShowsThere = [&](unsigned long nRgb) {
        return RunUntil(
            [&] {
                WaitPainted(window);
                XServer::Shot shot;
                return x.Grab(ox + 150, oy + 100, 1, 1, &shot) && shot.Pixel(0, 0) == nRgb;
            },
            30);
    };
    // The page has drawn once its red square shows.
    ASSERT_TRUE(RunUntil(
        [&] {
            WaitPainted(window);
            XServer::Shot shot;
            return x.Grab(ox + 52, oy + 52, 1, 1, &shot) && shot.Pixel(0, 0) == 0xFF0000;
        },
        60));
    EXPECT_TRUE(ShowsThere(0x008000));
    web->SetBackgroundColor(tk::CColor{0, 0, 1, 1});
    EXPECT_TRUE(ShowsThere(0x0000FF));
    // A clear colour from the start shows the views under the page. (A view
    // turned clear after it showed an opaque colour keeps that colour: the
    // engine drawing without compositing does not clear what it drew.)
    web->RemoveFromSuperview();
    web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(50, 50, 200, 100));
    web->SetBackgroundColor(tk::CColor{0, 0, 0, 0});
    web->LoadHtmlString("<html><body style='margin:0;background:transparent'></body></html>");
    EXPECT_TRUE(ShowsThere(0xFFFF00));
    window->Close();
}

TEST(GtkHost, ASwipesDirectionIsTheAxisItMovedMost) {
    struct Case {
        double fMovedX, fMovedY;  // GDK's terms: y grows downwards
        bool bSwipe;
        double fDeltaX, fDeltaY;  // the event's: y grows upwards
    };
    const Case cases[] = {
        {0, -40, true, 0, 1},                            // up
        {3, 40, true, 0, -1},                            // down, a little sideways
        {50, 10, true, 1, 0},                            // right
        {-50, -49, true, -1, 0}, {20, 20, true, 0, -1},  // a tie counts as vertical
        {0, 0, false, 0, 0},                             // the fingers did not move
    };
    for (const Case& c : cases) {
        double dx = 7, dy = 7;
        bool bSwipe = tk::CGtkWindowHost::SwipeDirection(c.fMovedX, c.fMovedY, &dx, &dy);
        EXPECT_EQ(bSwipe, c.bSwipe) << c.fMovedX << "," << c.fMovedY;
        if (!bSwipe) continue;
        EXPECT_EQ(dx, c.fDeltaX) << c.fMovedX << "," << c.fMovedY;
        EXPECT_EQ(dy, c.fDeltaY) << c.fMovedX << "," << c.fMovedY;
    }
}

}  // namespace
