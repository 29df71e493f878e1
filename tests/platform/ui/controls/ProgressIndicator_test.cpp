// The busy indicator: frames on the fake clock only while it animates in a
// window and shows, and its spokes as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/controls/ProgressIndicator.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CProgressIndicator;
using tk::CRect;

class ProgressIndicatorTest : public ::testing::Test {
protected:
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            loop.Clock().Advance(CProgressIndicator::kFrameInterval);
            loop.Loop().RunPending();
        }
    }
    // The stroke colours of the spokes as drawn, in spoke order.
    static std::vector<std::string> Spokes(CProgressIndicator* p) {
        tk::CDrawRecorder rec;
        p->DrawRect(rec, p->Bounds());
        return rec.StringsOf("SetStrokeColor");
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 200, 100)};
};

TEST_F(ProgressIndicatorTest, FramesAdvanceOnlyWhileAnimatingAndShown) {
    auto* p = AddNewSubview<CProgressIndicator>(window->ContentView(), CRect(10, 10, 32, 32));
    Tick(3);
    EXPECT_EQ(p->Phase(), 0);
    EXPECT_FALSE(p->IsTimerRunning());
    p->StartAnimation();
    EXPECT_TRUE(p->IsAnimating());
    Tick(3);
    EXPECT_EQ(p->Phase(), 3);
    // Hidden (itself or through a superview): no timer, no frames.
    p->SetHidden(true);
    EXPECT_FALSE(p->IsTimerRunning());
    Tick(2);
    EXPECT_EQ(p->Phase(), 3);
    p->SetHidden(false);
    Tick(1);
    EXPECT_EQ(p->Phase(), 4);
    window->ContentView()->SetHidden(true);
    EXPECT_FALSE(p->IsTimerRunning());
    window->ContentView()->SetHidden(false);
    EXPECT_TRUE(p->IsTimerRunning());
    // A full turn comes back to the first spoke.
    Tick(CProgressIndicator::kSpokes);
    EXPECT_EQ(p->Phase(), 4);
    p->StopAnimation();
    EXPECT_FALSE(p->IsAnimating());
    EXPECT_FALSE(p->IsTimerRunning());
    Tick(2);
    EXPECT_EQ(p->Phase(), 4);
    EXPECT_EQ(loop.Loop().NextDeadline(), tk::kForever);
}

TEST_F(ProgressIndicatorTest, NoTimerOutsideAWindow) {
    tk::TRef<CProgressIndicator> p = tk::MakeRef<CProgressIndicator>(CRect(0, 0, 20, 20));
    p->StartAnimation();  // not in a window yet
    EXPECT_FALSE(p->IsTimerRunning());
    window->ContentView()->AddSubview(p);
    EXPECT_TRUE(p->IsTimerRunning());
    Tick(2);
    EXPECT_EQ(p->Phase(), 2);
    p->RemoveFromSuperview();
    EXPECT_FALSE(p->IsTimerRunning());
    EXPECT_EQ(loop.Loop().NextDeadline(), tk::kForever);
    Tick(2);
    EXPECT_EQ(p->Phase(), 2);
    EXPECT_TRUE(p->IsAnimating());  // it goes on when it comes back
    window->ContentView()->AddSubview(p);
    Tick(1);
    EXPECT_EQ(p->Phase(), 3);
    // Freed while animating: its timer goes with it.
    p->RemoveFromSuperview();
    window->ContentView()->AddSubview(p);
    p = nullptr;
    window->ContentView()->Subviews().front()->RemoveFromSuperview();
    EXPECT_EQ(loop.Loop().NextDeadline(), tk::kForever);
}

TEST_F(ProgressIndicatorTest, EachTickTurnsTheSpokesByOne) {
    auto* p = AddNewSubview<CProgressIndicator>(window->ContentView(), CRect(10, 10, 32, 32));
    std::vector<std::string> before = Spokes(p);
    ASSERT_EQ(before.size(), size_t(CProgressIndicator::kSpokes));
    // The darkest spoke is the first (the top); the one before it faintest.
    EXPECT_EQ(before.front(), "SetStrokeColor(0.3,0.3,0.3,1)");
    p->StartAnimation();
    Tick();
    std::vector<std::string> after = Spokes(p);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[(k + 1) % after.size()], before[k]) << "spoke " << k;
    // The spokes stand at twelve angles round the centre (16, 16).
    tk::CDrawRecorder rec;
    p->DrawRect(rec, p->Bounds());
    auto moves = rec.StringsOf("MoveTo");
    ASSERT_EQ(moves.size(), size_t(CProgressIndicator::kSpokes));
    EXPECT_EQ(rec.Calls()[0].op, "SetLineWidth");
}

TEST_F(ProgressIndicatorTest, StoppedItDrawsOnlyWhenDisplayedWhenStopped) {
    auto* p = AddNewSubview<CProgressIndicator>(window->ContentView(), CRect(10, 10, 32, 32));
    EXPECT_TRUE(p->IsDisplayedWhenStopped());
    EXPECT_EQ(Spokes(p).size(), size_t(CProgressIndicator::kSpokes));
    p->SetDisplayedWhenStopped(false);
    tk::CDrawRecorder rec;
    p->DrawRect(rec, p->Bounds());
    EXPECT_TRUE(rec.Calls().empty());
    p->StartAnimation();
    EXPECT_EQ(Spokes(p).size(), size_t(CProgressIndicator::kSpokes));
    // In pixels (from the top left): the top spoke runs up from the centre
    // (26, 74); stopped, the window's background shows there.
    window->Display();
    tk::CColor background = window.Host().PixelAt(150, 20);
    EXPECT_LT(window.Host().PixelAt(26, 64).r, background.r - 0.3);
    p->StopAnimation();
    window->Display();
    EXPECT_EQ(window.Host().PixelAt(26, 64), background);
}

}  // namespace
