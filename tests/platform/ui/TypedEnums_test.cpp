// The toolkit's signatures take enumerations and flag sets: a bare number
// does not compile where one is taken, a named enumerator does. Numbers kept
// as data enter through one checked conversion per enumeration.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/DrawContext.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/VerifyCapture.h"

namespace {

using namespace tk;

// Each concept says whether a call compiles with an argument of type A.
template <class A>
concept DrawPathTakes = requires(IDrawContext& c, A a) {
    // The call is only checked, never run. An ill-formed one makes the concept false instead of
    // stopping the build, which is what lets a test assert that something does not compile.
    c.DrawPath(a);
};
template <class A>
concept FillPathTakes = requires(IDrawContext& c, A a) {
    c.FillPath(a);
};
template <class A>
concept ClipTakes = requires(IDrawContext& c, A a) {
    c.Clip(a);
};
template <class A>
concept LineJoinTakes = requires(IDrawContext& c, A a) {
    c.SetLineJoin(a);
};
template <class A>
concept LineCapTakes = requires(IDrawContext& c, A a) {
    c.SetLineCap(a);
};
template <class A>
concept GradientTakes = requires(IDrawContext& c, A a) {
    // The other arguments are fixed and of the right types, so the type of the last one alone
    // decides the answer.
    c.DrawLinearGradient(CGradient{}, CPoint(), CPoint(), a);
};
template <class A>
concept StyleAlignTakes = requires(CTextStyle& s, A a) {
    s.nAlign = a;
};
template <class A>
concept StyleBreakTakes = requires(CTextStyle& s, A a) {
    s.nLineBreak = a;
};
template <class A>
concept LayoutRuleTakes = requires(CView& v, A a) {
    // The same argument stands for both edges, so the concept holds only if A fits the two
    // parameters alike.
    v.AddLayoutRule(a, nullptr, a, 2.0);
};
template <class A>
concept LayoutSizeTakes = requires(CView& v, A a) {
    v.SetLayoutSize(a, 2.0);
};
template <class A>
concept PlacementTakes = requires(CView& v, A a) {
    v.AddSubview(nullptr, a, nullptr);
};
template <class A>
concept AutoresizingTakes = requires(CView& v, A a) {
    v.SetAutoresizingMask(a);
};
template <class A>
concept TrackingOptionsTake = requires(A a) {
    CTrackingArea(CRect(), a, nullptr, nullptr);
};
template <class A>
concept WindowStyleTakes = requires(CWindow& w, A a) {
    w.SetStyleMask(a);
};
template <class A>
concept EventTypeTakes = requires(CEvent& e, A a) {
    e.nType = a;
};
template <class A>
concept EventFlagsTake = requires(CEvent& e, A a) {
    e.nFlags = a;
};

// The checks in this test are all static_asserts: a failure stops the build, and at run time the
// body has nothing left to do.
TEST(TypedEnums, BareNumbersDoNotCompileWhereTheToolkitTakesAnEnumeration) {
    // The two halves need each other. A refusal of int alone would also hold if the call were
    // malformed for every type, say after a change in its parameters; that the enumeration is
    // accepted shows that the type of the argument made the difference.
    static_assert(!DrawPathTakes<int> && DrawPathTakes<EPathMode>);
    static_assert(!FillPathTakes<int> && FillPathTakes<EFillRule>);
    static_assert(!ClipTakes<int> && ClipTakes<EFillRule>);
    static_assert(!LineJoinTakes<int> && LineJoinTakes<ELineJoin>);
    static_assert(!LineCapTakes<int> && LineCapTakes<ELineCap>);
    static_assert(!GradientTakes<int> && !GradientTakes<uint32_t>);
    // A flag parameter takes a single enumerator as well as a combined set, so callers need not
    // wrap one option.
    static_assert(GradientTakes<EGradientOption> && GradientTakes<TFlags<EGradientOption>>);
    static_assert(!StyleAlignTakes<int> && StyleAlignTakes<ETextAlign>);
    static_assert(!StyleBreakTakes<int> && StyleBreakTakes<ELineBreak>);
    static_assert(!LayoutRuleTakes<int> && LayoutRuleTakes<ELayoutEdge>);
    static_assert(!LayoutSizeTakes<int> && LayoutSizeTakes<ELayoutEdge>);
    static_assert(!PlacementTakes<int> && PlacementTakes<EPlacement>);
    static_assert(!AutoresizingTakes<unsigned> && !AutoresizingTakes<int>);
    static_assert(AutoresizingTakes<EAutoresizing> && AutoresizingTakes<TFlags<EAutoresizing>>);
    static_assert(!TrackingOptionsTake<uint32_t> && TrackingOptionsTake<ETrackingOption>);
    static_assert(!WindowStyleTakes<uint32_t> && WindowStyleTakes<EWindowStyle>);
    static_assert(!std::is_constructible_v<CWindow, CRect, uint32_t>);
    static_assert(!EventTypeTakes<int> && EventTypeTakes<EEventType>);
    static_assert(!EventFlagsTake<uint32_t> && EventFlagsTake<EModifierFlag>);
    // Enumerators combine into their flag type, never into a number.
    static_assert(std::is_same_v<decltype(kStyleTitled | kStyleClosable), TFlags<EWindowStyle>>);
    static_assert(std::is_same_v<decltype(kResizeWidth | kResizeHeight), TFlags<EAutoresizing>>);
    static_assert((kFlagShift | kFlagControl).Has(kFlagShift));
    // Has wants every flag it is asked for, and Option is not in the set, so the answer is false.
    // HasAny is content with one in common, here Shift, so the same question gives true.
    static_assert(!(kFlagShift | kFlagControl).Has(kFlagShift | kFlagOption));
    static_assert((kFlagShift | kFlagControl).HasAny(kFlagShift | kFlagOption));
    static_assert((~TFlags(kGradientExtendBefore) & kGradientExtendAfter) == kGradientExtendAfter);
}

TEST(TypedEnums, NumbersKeptAsDataConvertThroughOneCheckedFunction) {
    struct Case {
        int n;
        ETextAlign align;
        ELineBreak lineBreak;
        bool bAlignKnown;
        bool bBreakKnown;
    };
    // Each row feeds one number to both conversions, whose ranges differ: alignments run from 0 to
    // 4, line breaks from 0 to 5. So 5 is an unknown alignment, which falls back to kAlignLeft,
    // but a valid kBreakTruncateMiddle. Outside its range a number gives the same enumerator as 0.
    const Case cases[] = {
        {-1, kAlignLeft, kBreakWordWrap, false, false},
        {0, kAlignLeft, kBreakWordWrap, true, true},
        {1, kAlignRight, kBreakCharWrap, true, true},
        {2, kAlignCenter, kBreakClip, true, true},
        {3, kAlignJustified, kBreakTruncateHead, true, true},
        {4, kAlignNatural, kBreakTruncateTail, true, true},
        {5, kAlignLeft, kBreakTruncateMiddle, false, true},
        {99, kAlignLeft, kBreakWordWrap, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Made anew for each row, so that a message reported for one number cannot answer for the
        // next.
        VerifyCapture capture;
        EXPECT_EQ(TextAlignFromInt(c.n), c.align);
        // Compared both ways: an unknown number must be reported, and a known one must raise no
        // such message.
        EXPECT_EQ(capture.Saw("unknown text alignment"), !c.bAlignKnown);
        EXPECT_EQ(LineBreakFromInt(c.n), c.lineBreak);
        EXPECT_EQ(capture.Saw("unknown line-break mode"), !c.bBreakKnown);
    }
}

}  // namespace
