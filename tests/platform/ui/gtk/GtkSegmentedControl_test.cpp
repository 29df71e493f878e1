// The self-drawn segmented control and the timed animation on the GTK
// backend: a click through the X server selects a segment and the screen
// shows the selected face; animations step on the GLib-driven loop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/Animation.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

// Whether each channel of a 0xRRGGBB pixel is within one step of fLevel.
bool IsGrey(unsigned long nPixel, double fLevel) {
    int n = int(fLevel * 255 + 0.5);
    for (int nShift : {16, 8, 0})
        if (std::abs(int((nPixel >> nShift) & 0xFF) - n) > 1) return false;
    return true;
}

TEST(GtkSegmentedControl, AClickSelectsASegmentAndTheScreenShowsIt) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(CRect(0, 0, 300, 80), tk::kStyleTitled);
    // Three segments of 80 points, window y 20 to 50 (from the bottom).
    auto* s = AddNewSubview<tk::CSegmentedControl>(window->ContentView(), CRect(20, 20, 240, 30));
    s->SetSegmentCount(3);
    s->SetSelectedSegment(0);
    int nActions = 0;
    s->SetAction([&](tk::CControl*) { ++nActions; });
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    // The middle of segment 2: x 20 + 160 + 40, y 80 − 35 from the top.
    x.Click(ox + 220, oy + 45);
    ASSERT_TRUE(RunUntil([&] { return s->SelectedSegment() == 2; }));
    EXPECT_EQ(nActions, 1);
    ASSERT_TRUE(WaitPainted(window));
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, 300, 80, &shot));
    unsigned long nSelected = shot.Pixel(220 + 20, 45), nOther = shot.Pixel(60 + 20, 45);
    EXPECT_NE(nSelected, nOther);
    EXPECT_TRUE(IsGrey(nSelected, 0.8)) << std::hex << nSelected;
    EXPECT_TRUE(IsGrey(nOther, 0.98)) << std::hex << nOther;
    window->Close();
}

TEST(GtkAnimation, StepsOnTheGtkLoopToItsEnd) {
    // Blocking: Start returns at the end, having run the loop meanwhile.
    auto a = tk::MakeRef<tk::CAnimation>(0.1);
    int nSteps = 0;
    a->SetProgressCallback([&](tk::CAnimation&, double) { ++nSteps; });
    a->SetBlockingMode(tk::kAnimationBlocking);
    a->Start();
    EXPECT_FALSE(a->IsAnimating());
    EXPECT_EQ(a->CurrentProgress(), 1.0);
    EXPECT_GE(nSteps, 1);

    // Non-blocking: it ends while the loop runs.
    bool bEnded = false;
    auto b = tk::MakeRef<tk::CAnimation>(0.1);
    b->SetDidEndCallback([&](tk::CAnimation&) { bEnded = true; });
    b->Start();
    EXPECT_TRUE(b->IsAnimating());
    ASSERT_TRUE(RunUntil([&] { return bEnded; }));
    EXPECT_EQ(b->CurrentProgress(), 1.0);
}

}  // namespace
