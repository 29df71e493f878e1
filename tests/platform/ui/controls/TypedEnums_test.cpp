// The controls' signatures take enumerations and flag sets: a bare number
// does not compile where one is taken, a named enumerator does.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/WebView.h"
#include "platform/ui/controls/WindowController.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

using namespace tk;

// A requires-expression only asks whether the call would compile; nothing is run. Because the
// argument's type is a template parameter, a call that does not fit makes the concept false
// instead of stopping the build.
template <class A>
concept AlignmentTakes = requires(CControl& c, A a) {
    c.SetAlignment(a);
};
template <class A>
concept LineBreakTakes = requires(CControl& c, A a) {
    c.SetLineBreakMode(a);
};
template <class A>
concept ButtonTypeTakes = requires(CButton& b, A a) {
    b.SetButtonType(a);
};
template <class A>
concept ButtonStateTakes = requires(CButton& b, A a) {
    b.SetState(a);
};
template <class A>
concept ItemStateTakes = requires(CMenuItem& m, A a) {
    m.SetState(a);
};
template <class A>
concept ScalingTakes = requires(CImageView& v, A a) {
    v.SetImageScaling(a);
};
template <class A>
concept ScrollerStyleTakes = requires(CScrollView& v, A a) {
    v.SetScrollerStyle(a);
};
// The returned rectangle is ignored; only the type of the argument is being asked about.
template <class A>
concept ScrollerPartTakes = requires(CScroller& s, A a) {
    s.RectForPart(a);
};
template <class A>
concept HighlightTakes = requires(CTableView& t, A a) {
    t.SetSelectionHighlightStyle(a);
};
// This one is tried with a single enumerator and with a TFlags set, since grid styles can be
// combined.
template <class A>
concept GridTakes = requires(CTableView& t, A a) {
    t.SetGridStyleMask(a);
};
template <class A>
concept ColumnResizingTakes = requires(CTableColumn& c, A a) {
    c.SetResizingMask(a);
};
template <class A>
concept AlertStyleTakes = requires(CAlert& al, A a) {
    al.SetAlertStyle(a);
};
// The address and the last argument are fixed at fitting values, so the answer depends on the
// navigation type alone.
template <class A>
concept NavigationTakes = requires(CWebView& w, A a) {
    w.DecideNavigation("", a, true);
};
// A constructor is tested by writing a temporary; being unevaluated, it creates no panel.
template <class A>
concept PanelStyleTakes = requires(A a) {
    CPanel(CRect(), a);
};
// The key code and the characters are constants that fit, which leaves the modifier flags as the
// only open argument.
template <class A>
concept InjectedFlagsTake = requires(CHeadlessWindowHost& h, A a) {
    h.KeyDown(0, "", a);
};

// The test is passed once this compiles, since every check is a static_assert. Each line pairs a
// refusal with an acceptance: if a method were renamed, its concept would be false for every type,
// and the refusal alone would still hold.
TEST(TypedEnums, BareNumbersDoNotCompileWhereTheControlsTakeAnEnumeration) {
    static_assert(!AlignmentTakes<int> && AlignmentTakes<ETextAlign>);
    static_assert(!LineBreakTakes<int> && LineBreakTakes<ELineBreak>);
    static_assert(!ButtonTypeTakes<int> && ButtonTypeTakes<EButtonType>);
    static_assert(!ButtonStateTakes<int> && ButtonStateTakes<EControlState>);
    static_assert(!ItemStateTakes<int> && ItemStateTakes<EControlState>);
    static_assert(!ScalingTakes<int> && ScalingTakes<EImageScaling>);
    static_assert(!ScrollerStyleTakes<int> && ScrollerStyleTakes<EScrollerStyle>);
    static_assert(!ScrollerPartTakes<int> && ScrollerPartTakes<EScrollerPart>);
    static_assert(!HighlightTakes<int> && HighlightTakes<ESelectionHighlight>);
    static_assert(!GridTakes<int> && GridTakes<EGridStyle>);
    // A set of flags has to be accepted as well as one enumerator, or two grid styles could not be
    // passed together.
    static_assert(GridTakes<TFlags<EGridStyle>>);
    static_assert(!ColumnResizingTakes<int> && ColumnResizingTakes<EColumnResizing>);
    static_assert(!AlertStyleTakes<int> && AlertStyleTakes<EAlertStyle>);
    static_assert(!NavigationTakes<int> && NavigationTakes<EWebNavigationType>);
    // Window styles and, below, modifier flags are tried with uint32_t as the bare number instead
    // of int.
    static_assert(!PanelStyleTakes<uint32_t> && PanelStyleTakes<EWindowStyle>);
    static_assert(!InjectedFlagsTake<uint32_t> && InjectedFlagsTake<EModifierFlag>);
    // Answers are typed too.
    static_assert(
        std::is_same_v<decltype(std::declval<IWebPolicyDelegate&>().DecidePolicyForNavigation(
                           nullptr, "", kWebNavigationOther, true)),
                       EWebPolicy>);
    // declval gives a reference to the interface without an object, which is allowed because
    // decltype does not evaluate the call. is_same_v asks for the exact type, so an answer that
    // merely converts to EWebPolicy would not do.
    static_assert(
        std::is_same_v<decltype(std::declval<IWebPolicyDelegate&>().DecidePolicyForNewWindow(
                           nullptr, "", "")),
                       EWebPolicy>);
    // The answer is a set of drag operations and not a single EDragOperation, and the comparison
    // tells the two apart.
    static_assert(std::is_same_v<decltype(std::declval<ITableViewDataSource&>().ValidateDrop(
                                     nullptr, std::declval<CPasteboard&>(), 0, kDropAbove)),
                                 TFlags<EDragOperation>>);
    // The getters return the same enumerations their setters take, so a value read from a control
    // can be passed back without a cast.
    static_assert(std::is_same_v<decltype(std::declval<CButton&>().State()), EControlState>);
    static_assert(std::is_same_v<decltype(std::declval<CControl&>().Alignment()), ETextAlign>);
}

}  // namespace
