/*
 * Drives the headless backend through small windows and checks what comes out: pixels, images, PNG
 * files, the order of swipe events and the placing of a window. Views that fill themselves with
 * one colour make a pixel tell which view painted it, and their draw counts tell whether a repaint
 * was partial or full. Each test installs the backend before it makes a window, because the
 * window's host comes from it; destruction in reverse order lets the window go while the backend
 * is still installed.
 */
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/cairo/PngImage.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"

namespace {

using tk::CColor;
using tk::CRect;

// Changing the public colour marks nothing for redrawing: a test must invalidate the view itself
// before the new colour shows.
class Swatch : public tk::CView {
public:
    Swatch(const CRect& r, CColor c) : CView(r), color(c) {}
    void DrawRect(tk::IDrawContext& ctx, const CRect&) override {
        ++nDraws;
        ctx.SetFillColor(color);
        ctx.FillRect(Bounds());
    }
    CColor color;
    int nDraws = 0;
};

// The two one-sided comparisons together bound the absolute difference. A tolerance of 0.02 is
// about 5 steps of 255, enough for rounding to 8-bit channels.
bool Same(const CColor& a, const CColor& b) {
    auto Near = [](double x, double y) { return x - y < 0.02 && y - x < 0.02; };
    return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a);
}

TEST(HeadlessBackend, RendersDirtyAreasAndInstallsPangoText) {
    FakeMainLoop loop;
    HeadlessScope headless;
    // Compares addresses: the toolkit must hand out the backend's own measurer, not merely an
    // equal one.
    EXPECT_EQ(&tk::TextMeasurer(), &headless.Backend().TextMeasurer());
    HeadlessWindow window(CRect(0, 0, 120, 80));
    window->SetTitle("行情");
    EXPECT_EQ(window.Host().Title(), "行情");
    EXPECT_TRUE(window.Host().IsShown());
    Swatch* left =
        AddNewSubview<Swatch>(window->ContentView(), CRect(0, 0, 60, 80), CColor::Rgb(1, 0, 0));
    Swatch* right =
        AddNewSubview<Swatch>(window->ContentView(), CRect(60, 0, 60, 80), CColor::Rgb(0, 0, 1));
    window.Host().Render();
    EXPECT_TRUE(Same(window.Host().PixelAt(30, 40), CColor::Rgb(1, 0, 0)));
    EXPECT_TRUE(Same(window.Host().PixelAt(90, 40), CColor::Rgb(0, 0, 1)));

    // Only the invalidated view paints again.
    right->color = CColor::Rgb(0, 1, 0);
    right->SetNeedsDisplay();
    // Paints without a call to the host's Render, so the counts below come from this one view:
    // left stays at its first draw, right gets its second.
    right->Display();
    EXPECT_EQ(left->nDraws, 1);
    EXPECT_EQ(right->nDraws, 2);
    EXPECT_TRUE(Same(window.Host().PixelAt(90, 40), CColor::Rgb(0, 1, 0)));

    // A resize makes a new surface and paints everything.
    window->SetContentRect(CRect(0, 0, 200, 80));
    window.Host().Render();
    EXPECT_EQ(left->nDraws, 2);
    EXPECT_EQ(cairo_image_surface_get_width(window.Host().Surface()), 200);
}

TEST(HeadlessBackend, HighResolutionSurfacesAndPngRoundTrip) {
    FakeMainLoop loop;
    HeadlessScope headless(2);
    HeadlessWindow window(CRect(0, 0, 50, 40));
    // Top half (visually) green: the unflipped content view's upper half.
    AddNewSubview<Swatch>(window->ContentView(), CRect(0, 20, 50, 20), CColor::Rgb(0, 1, 0));
    window.Host().Render();
    tk::TRef<tk::CImage> snap = window.Host().Snapshot();
    // 50 points at scale 2 give 100 pixels, while Size() stays in points.
    EXPECT_EQ(snap->PixelWidth(), 100);
    EXPECT_EQ(snap->Size(), (tk::CSize{50, 40}));
    EXPECT_TRUE(Same(snap->PixelAt(10, 10), CColor::Rgb(0, 1, 0)));
    // The snapshot is 80 pixel rows high, counted from the top: the green view covers rows 0 to
    // 39, so row 10 is in it and row 70 is not.
    EXPECT_FALSE(Same(snap->PixelAt(10, 70), CColor::Rgb(0, 1, 0)));
    EXPECT_TRUE(Same(window.Host().PixelAt(5, 5), CColor::Rgb(0, 1, 0)));

    ScratchDir dir;
    ASSERT_TRUE(tk::WritePngImage(*snap, dir / "snap.png"));
    tk::TRef<tk::CImage> back = tk::LoadPngImage(dir / "snap.png");
    ASSERT_TRUE(back);
    EXPECT_TRUE(Same(back->PixelAt(10, 10), CColor::Rgb(0, 1, 0)));
    EXPECT_FALSE(tk::LoadPngImage(dir / "missing.png"));
    // Starts with the PNG signature, so the loader has to fail on the content after it, not on the
    // first bytes.
    ASSERT_TRUE(ScratchDir::Write(dir / "bad.png", "\x89PNG\r\n\x1a\nnot really"));
    EXPECT_FALSE(tk::LoadPngImage(dir / "bad.png"));
    EXPECT_FALSE(tk::WritePngImage(*snap, dir / "no/such/folder.png"));
}

// Logs the swipes that reach it.
class SwipeLog : public tk::CView {
public:
    SwipeLog(const CRect& r, bool bHandles, std::vector<std::string>* pLog, const char* pName)
        : CView(r), m_bHandles(bHandles), m_pLog(pLog), m_pName(pName) {}
    // Logs before passing on, so the log lists views from the innermost outwards. The casts cut
    // fractions off: a delta of 0.5 would be logged as 0.
    void SwipeWithEvent(const tk::CEvent& e) override {
        m_pLog->push_back(std::string(m_pName) + " " + std::to_string(int(e.fDeltaX)) + "," +
                          std::to_string(int(e.fDeltaY)));
        if (!m_bHandles) CView::SwipeWithEvent(e);
    }

private:
    bool m_bHandles;
    // Not owned; the test's vector must outlive every swipe sent to the view.
    std::vector<std::string>* m_pLog;
    const char* m_pName;
};

// Stands at the end of the responder chain and gets only the swipes that no view kept.
class SwipeDelegate : public tk::CResponder {
public:
    void SwipeWithEvent(const tk::CEvent& e) override {
        log.push_back("application " + std::to_string(int(e.fDeltaY)));
    }
    std::vector<std::string> log;
};

TEST(HeadlessBackend, SwipesReachTheViewUnderThePointerAndPassUpTheChain) {
    FakeMainLoop loop;
    HeadlessScope headless;
    tk::TRef<SwipeDelegate> app = tk::MakeRef<SwipeDelegate>();
    tk::CApplication::Shared().SetDelegate(app);
    HeadlessWindow window(CRect(0, 0, 200, 100));
    std::vector<std::string> log;
    auto* chart =
        AddNewSubview<SwipeLog>(window->ContentView(), CRect(0, 0, 200, 100), true, &log, "chart");
    AddNewSubview<SwipeLog>(chart, CRect(10, 10, 50, 30), false, &log, "label");
    window.Host().Swipe({100, 50}, 0, 1);  // up, on the chart itself
    window.Host().Swipe({20, 20}, 0, -1);  // down, on the label, which passes it on
    EXPECT_EQ(log, (std::vector<std::string>{"chart 0,1", "label 0,-1", "chart 0,-1"}));
    // Nobody handles it: it ends at the application's delegate.
    chart->RemoveFromSuperview();
    // The superview alone held the old chart, so its pointer must not be used from here on. The
    // label went with it.
    AddNewSubview<SwipeLog>(window->ContentView(), CRect(0, 0, 200, 100), false, &log, "plain");
    window.Host().Swipe({100, 50}, 0, 1);
    EXPECT_EQ(log.back(), "plain 0,1");
    // Exactly one entry also proves that the two earlier swipes stopped at the chart.
    EXPECT_EQ(app->log, std::vector<std::string>{"application 1"});
    // The application object is shared and outlives this test, so the delegate is taken off again.
    tk::CApplication::Shared().SetDelegate(nullptr);
}

}  // namespace

namespace {

// A screen set on the backend is the toolkit's main screen: windows centre
// on it.
TEST(HeadlessBackend, TheScreenFrameCanBeSet) {
    HeadlessScope scope;
    EXPECT_EQ(tk::MainScreenFrame(), CRect(0, 0, 1920, 1080));
    scope.Backend().SetScreenFrame(CRect(100, 0, 1440, 900));
    EXPECT_EQ(tk::MainScreenFrame(), CRect(100, 0, 1440, 900));
    EXPECT_EQ(tk::MainScreenVisibleFrame(), CRect(100, 0, 1440, 900));
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(CRect(0, 0, 440, 300));
    window->Center();
    // Across, the window is in the middle: 100 + (1440 - 440) / 2 = 600. Upwards it is not: of the
    // 600 free points, 400 lie below the window and 200 above it.
    EXPECT_EQ(window->ContentRect(), CRect(600, 400, 440, 300));
}

}  // namespace
