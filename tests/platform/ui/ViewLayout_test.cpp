/*
 * Checks the two ways a superview places its subviews: autoresizing masks, which share out a
 * change of size, and edge rules, which tie an edge to one of the superview or a sibling. Each
 * test builds a small tree, changes the superview or runs its layout, and compares the resulting
 * frames. The raw child pointers are good only while the tree holds the views.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;
using tk::CView;
using tk::TRef;

class FlipView : public CView {
public:
    FlipView(const CRect& r, bool bFlipped) : CView(r), m_bFlipped(bFlipped) {}
    bool IsFlipped() const override { return m_bFlipped; }

private:
    bool m_bFlipped;
};

TEST(Autoresizing, ChangeGoesToFlexiblePartsByTheirSize) {
    using namespace tk;
    struct Case {
        TFlags<EAutoresizing> nMask;
        CRect expected;
    };
    // Child (20, 20, 40, 40) in 100 × 100, which grows to 220 × 160.
    const Case cases[] = {
        {kResizeNone, {20, 20, 40, 40}},
        {kResizeWidth | kResizeHeight, {20, 20, 160, 100}},
        {kResizeMinXMargin | kResizeMinYMargin, {140, 80, 40, 40}},
        {kResizeMaxXMargin | kResizeMaxYMargin, {20, 20, 40, 40}},
        {kResizeMinXMargin | kResizeMaxXMargin, {60, 20, 40, 40}},
        {kResizeMinXMargin | kResizeWidth | kResizeMaxXMargin | kResizeMinYMargin | kResizeHeight |
             kResizeMaxYMargin,
         {44, 32, 88, 64}},
        {kResizeWidth | kResizeMaxXMargin | kResizeMinYMargin | kResizeHeight, {20, 40, 100, 80}},
    };
    // The superview grows by 120 across and 60 up. Across, the child's margin, width and far
    // margin are 20, 40 and 40, so with all three flexible they gain 24, 48 and 48: x becomes 44
    // and the width 88. With only the two margins flexible the split is 40 and 80, which gives x =
    // 60.
    for (const Case& c : cases) {
        TRef<CView> parent = tk::MakeRef<CView>(CRect(0, 0, 100, 100));
        CView* child = AddNewSubview<CView>(parent, CRect(20, 20, 40, 40));
        child->SetAutoresizingMask(c.nMask);
        parent->SetFrameSize({220, 160});
        EXPECT_EQ(child->Frame(), c.expected) << "mask " << c.nMask.ToBits();
    }
}

TEST(Autoresizing, ZeroSizedPartsShareEvenlyAndTheSwitchStopsIt) {
    TRef<CView> parent = tk::MakeRef<CView>(CRect(0, 0, 100, 100));
    CView* child = AddNewSubview<CView>(parent, CRect(0, 0, 100, 100));
    child->SetAutoresizingMask(tk::kResizeMinXMargin | tk::kResizeMaxXMargin);
    parent->SetFrameSize({220, 100});
    // Both margins were 0, which leaves no proportion to share by, so the 120 is halved and x
    // becomes 60. With the switch still on, the next growth of 80 would have moved it to 100.
    EXPECT_EQ(child->Frame(), CRect(60, 0, 100, 100));
    parent->SetAutoresizesSubviews(false);
    parent->SetFrameSize({300, 100});
    EXPECT_EQ(child->Frame(), CRect(60, 0, 100, 100));
}

TEST(EdgeLayout, EdgesRelateToSuperviewAndSiblingsInEitherFlip) {
    for (bool bFlipped : {true, false}) {
        SCOPED_TRACE(bFlipped ? "flipped superview" : "unflipped superview");
        TRef<CView> parent = tk::MakeRef<FlipView>(CRect(0, 0, 300, 200), bFlipped);
        CView* a = AddNewSubview<CView>(parent);
        CView* b = AddNewSubview<CView>(parent);
        CView* c = AddNewSubview<CView>(parent);
        a->AddLayoutRule(tk::kEdgeLeft, parent, tk::kEdgeLeft, 10);
        a->AddLayoutRule(tk::kEdgeRight, parent, tk::kEdgeRight, -10);
        a->AddLayoutRule(tk::kEdgeTop, parent, tk::kEdgeTop, 20);
        a->SetLayoutSize(tk::kEdgeHeight, 30);
        b->AddLayoutRule(tk::kEdgeLeft, a, tk::kEdgeLeft, 5);
        b->AddLayoutRule(tk::kEdgeTop, a, tk::kEdgeBottom, 0);
        b->SetLayoutSize(tk::kEdgeWidth, 50);
        // Offsets count downwards in either flip, so -10 lifts the edge 10 above the superview's
        // bottom.
        b->AddLayoutRule(tk::kEdgeBottom, parent, tk::kEdgeBottom, -10);
        c->AddLayoutRule(tk::kEdgeCenterX, parent, tk::kEdgeCenterX, 0);
        c->AddLayoutRule(tk::kEdgeCenterY, parent, tk::kEdgeCenterY, 0);
        c->SetLayoutSize(tk::kEdgeWidth, 40);
        c->SetLayoutSize(tk::kEdgeHeight, 20);
        parent->LayoutIfNeeded();

        // Visual rectangles (from the top); unflipped y counts from the bottom.
        auto Y = [&](double fTop, double fHeight) {
            return bFlipped ? fTop : 200 - fTop - fHeight;
        };
        EXPECT_EQ(a->Frame(), CRect(10, Y(20, 30), 280, 30));
        // The top of b is the bottom of a, 20 + 30 = 50, and its bottom is 200 - 10 = 190, so the
        // height of 140 follows from the two edges. In the unflipped case y is 200 - 50 - 140 =
        // 10.
        EXPECT_EQ(b->Frame(), CRect(15, Y(50, 140), 50, 140));
        EXPECT_EQ(c->Frame(), CRect(130, Y(90, 20), 40, 20));

        // The layout re-runs from the superview's frame change.
        parent->SetFrameSize({400, 300});
        auto Y2 = [&](double fTop, double fHeight) {
            return bFlipped ? fTop : 300 - fTop - fHeight;
        };
        EXPECT_EQ(a->Frame(), CRect(10, Y2(20, 30), 380, 30));
        EXPECT_EQ(b->Frame(), CRect(15, Y2(50, 240), 50, 240));
        EXPECT_EQ(c->Frame(), CRect(180, Y2(140, 20), 40, 20));
    }
}

TEST(EdgeLayout, RulesAboutARemovedSiblingAreDropped) {
    TRef<CView> parent = tk::MakeRef<FlipView>(CRect(0, 0, 100, 100), true);
    CView* a = AddNewSubview<CView>(parent, CRect(0, 0, 10, 10));
    CView* b = AddNewSubview<CView>(parent, CRect(0, 0, 10, 10));
    // The right edge of a is at 10, so b starts at 15. No rule sets a size for b, and it keeps its
    // 10 × 10.
    b->AddLayoutRule(tk::kEdgeLeft, a, tk::kEdgeRight, 5);
    b->AddLayoutRule(tk::kEdgeTop, parent, tk::kEdgeTop, 7);
    parent->Layout();
    EXPECT_EQ(b->Frame(), CRect(15, 7, 10, 10));
    a->RemoveFromSuperview();  // frees a; b's rule about it must go with it
    // Moves b off both places its rules gave it. The next layout must bring y back to 7 by the
    // rule about the superview and leave x at 1; a surviving rule about a could not.
    b->SetFrameOrigin({1, 1});
    parent->Layout();
    EXPECT_EQ(b->Frame(), CRect(1, 7, 10, 10));
}

}  // namespace
