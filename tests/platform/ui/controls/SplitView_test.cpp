// The split view: the first division, divider drags by the headless mouse
// within the panes' limits, resizes in proportion, SetPosition, and the
// pointer shape over a divider.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/SplitView.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;
using tk::CSplitView;

constexpr double kThin = CSplitView::kDividerThickness;

class SplitViewTest : public ::testing::Test {
protected:
    // A split view over the whole content area (1000 × 600), with n panes.
    CSplitView* Make(bool bVertical, int n) {
        auto* p = AddNewSubview<CSplitView>(window->ContentView(), CRect(0, 0, 1000, 600));
        p->SetVertical(bVertical);
        for (int i = 0; i < n; ++i)
            AddNewSubview<tk::CView>(p);
        return p;
    }
    // The panes' sizes along the split.
    static std::vector<double> Sizes(CSplitView* p) {
        std::vector<double> v;
        for (const auto& pane : p->Subviews())
            v.push_back(p->IsVertical() ? pane->Frame().Width() : pane->Frame().Height());
        return v;
    }
    // Drags divider n of a vertical split view from where it is to window x.
    void DragVertical(CSplitView* p, int n, double x) {
        double from = p->PositionOfDivider(n);
        window.Host().MouseDown({from, 300});
        window.Host().MouseDragged({(from + x) / 2, 300});
        window.Host().MouseDragged({x, 300});
        window.Host().MouseUp({x, 300});
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 1000, 600)};
};

TEST_F(SplitViewTest, TheFirstDivisionIsEqualInBothDirections) {
    CSplitView* v = Make(true, 2);
    EXPECT_EQ(Sizes(v), (std::vector<double>{499.5, 499.5}));
    EXPECT_EQ(v->Subviews()[1]->Frame(), CRect(500.5, 0, 499.5, 600));
    EXPECT_EQ(v->DividerRect(0), CRect(499.5, 0, kThin, 600));
    v->RemoveFromSuperview();

    CSplitView* h = Make(false, 3);
    EXPECT_EQ(Sizes(h),
              (std::vector<double>{199.333333333333343, 199.333333333333343, 199.333333333333343}));
    // Horizontal dividers: from the top down, each pane as wide as the view.
    EXPECT_EQ(h->Subviews()[0]->Frame().MinY(), 0);
    EXPECT_NEAR(h->Subviews()[2]->Frame().MaxY(), 600, 1e-9);
    EXPECT_EQ(h->Subviews()[1]->Frame().Width(), 1000);
    // A pane removed: the others share the room equally again.
    h->Subviews()[2]->RemoveFromSuperview();
    EXPECT_EQ(Sizes(h), (std::vector<double>{299.5, 299.5}));
}

// Limits set before the view gets its size hold the first division too.
TEST_F(SplitViewTest, TheFirstDivisionKeepsThePaneLimits) {
    auto* v = AddNewSubview<CSplitView>(window->ContentView(), CRect());
    v->SetVertical(true);
    AddNewSubview<tk::CView>(v);
    AddNewSubview<tk::CView>(v);
    v->SetMinimumPaneSize(0, 600);
    v->SetMaximumPaneSize(0, 850);
    v->SetFrame(CRect(0, 0, 1000, 600));
    EXPECT_EQ(Sizes(v), (std::vector<double>{600, 1000 - kThin - 600}));
    v->RemoveFromSuperview();
}

TEST_F(SplitViewTest, DraggingADividerStaysWithinThePaneLimits) {
    CSplitView* v = Make(true, 2);
    // The page's scales, 0.3 and 0.7 of its 1000-point width.
    v->SetMinimumPaneSize(0, 0.3 * 1000);
    v->SetMaximumPaneSize(0, 0.7 * 1000);
    DragVertical(v, 0, 400);
    EXPECT_EQ(Sizes(v), (std::vector<double>{400, 1000 - kThin - 400}));
    DragVertical(v, 0, 100);
    EXPECT_EQ(Sizes(v), (std::vector<double>{300, 1000 - kThin - 300}));
    DragVertical(v, 0, 950);
    EXPECT_EQ(Sizes(v), (std::vector<double>{700, 1000 - kThin - 700}));
    // A press in a pane away from the divider does not move it.
    window.Host().MouseDown({200, 300});
    window.Host().MouseDragged({500, 300});
    window.Host().MouseUp({500, 300});
    EXPECT_EQ(Sizes(v)[0], 700);
    // The second pane's minimum holds too.
    v->SetMinimumPaneSize(1, 400);
    v->SetPosition(650, 0);
    EXPECT_EQ(Sizes(v), (std::vector<double>{1000 - kThin - 400, 400}));
    v->SetPosition(-5, 0);
    EXPECT_EQ(Sizes(v)[0], 300);
    v->SetPosition(500, 3);  // no such divider
    EXPECT_EQ(Sizes(v)[0], 300);
}

TEST_F(SplitViewTest, HorizontalDividersDragUpAndDown) {
    CSplitView* h = Make(false, 2);
    h->SetMinimumPaneSize(1, 0.3 * 600);
    // The split view is flipped: y from its top; the window counts from the
    // bottom.
    double from = h->PositionOfDivider(0);
    window.Host().MouseDown(window.Host().FromTop({500, from}));
    window.Host().MouseDragged(window.Host().FromTop({500, 550}));
    window.Host().MouseUp(window.Host().FromTop({500, 550}));
    EXPECT_EQ(Sizes(h), (std::vector<double>{600 - kThin - 180, 180}));
}

TEST_F(SplitViewTest, ResizingKeepsProportionsWithinTheLimits) {
    CSplitView* v = Make(true, 2);
    v->SetMinimumPaneSize(0, 300);
    v->SetMaximumPaneSize(0, 700);
    v->SetPosition(400, 0);
    v->SetFrame(CRect(0, 0, 500 + kThin, 600));  // half as wide
    std::vector<double> s = Sizes(v);
    EXPECT_NEAR(s[0], 300, 1e-9);  // 400 × 0.5 = 200 is below the minimum
    EXPECT_NEAR(s[1], 200, 1e-9);
    v->SetFrame(CRect(0, 0, 1000 + kThin, 600));
    s = Sizes(v);
    EXPECT_NEAR(s[0], 600, 1e-9);  // in proportion: 300 of 500 → 600 of 1000
    EXPECT_NEAR(s[1], 400, 1e-9);
    v->SetFrame(CRect(0, 0, 2000 + kThin, 600));
    s = Sizes(v);
    EXPECT_NEAR(s[0], 700, 1e-9);  // 1200 is above the maximum
    EXPECT_NEAR(s[1], 1300, 1e-9);
    // Every pane spans the split view across the split.
    EXPECT_EQ(v->Subviews()[1]->Frame().Height(), 600);
}

TEST_F(SplitViewTest, ThePointerShowsTheResizeShapeOverADivider) {
    CSplitView* v = Make(true, 2);
    double at = v->PositionOfDivider(0);
    window.Host().MouseMoved({at + 0.5, 300});
    EXPECT_EQ(window.Host().Cursor(), tk::kCursorResizeLeftRight);
    window.Host().MouseMoved({at - 2, 300});  // within the grab zone
    EXPECT_EQ(window.Host().Cursor(), tk::kCursorResizeLeftRight);
    window.Host().MouseMoved({200, 300});
    EXPECT_EQ(window.Host().Cursor(), tk::kCursorArrow);
    // The shape follows the divider when it moves.
    v->SetPosition(300, 0);
    window.Host().MouseMoved({300.5, 300});
    EXPECT_EQ(window.Host().Cursor(), tk::kCursorResizeLeftRight);
    v->RemoveFromSuperview();

    CSplitView* h = Make(false, 2);
    window.Host().MouseMoved(window.Host().FromTop({500, h->PositionOfDivider(0) + 0.5}));
    EXPECT_EQ(window.Host().Cursor(), tk::kCursorResizeUpDown);
}

}  // namespace
