// The text view on GTK under Xvfb: a GtkTextView over the toolkit view,
// typing and key-ups coming back to the toolkit view, the current range
// following the user's selection, the temporary colours on screen, and the
// native view going with a hidden ancestor.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "platform/ui/controls/TextView.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CColor;
using tk::CRect;

class Delegate : public tk::ITextViewDelegate {
public:
    void TextDidChange(tk::CTextView*) override { ++nChanges; }
    void TextViewKeyUp(tk::CTextView*, const tk::CEvent& e) override {
        keyUps.push_back(e.nKeyCode);
    }
    int nChanges = 0;
    std::vector<uint16_t> keyUps;
};

// Pixels of the view's area (content coordinates, y up) that are clearly red.
int RedPixels(XServer& x, tk::CWindow* pWindow, const CRect& r) {
    int ox = 0, oy = 0;
    if (!x.AreaOrigin(pWindow, &ox, &oy)) return -1;
    double fTop = pWindow->ContentSize().height - r.MaxY();
    XServer::Shot shot;
    if (!x.Grab(ox + int(r.MinX()), oy + int(fTop), int(r.Width()), int(r.Height()), &shot))
        return -1;
    int n = 0;
    for (int py = 0; py < int(r.Height()); ++py)
        for (int px = 0; px < int(r.Width()); ++px) {
            unsigned long v = shot.Pixel(px, py);
            n += ((v >> 16) & 0xff) > 180 && ((v >> 8) & 0xff) < 90 && (v & 0xff) < 90;
        }
    return n;
}

TEST(GtkTextView, EditsInTheNativeViewReachTheToolkitView) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    Delegate d;  // outlives the view
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300), tk::kStyleTitled);
    const CRect rView(20, 20, 300, 200);
    auto* view = AddNewSubview<tk::CTextView>(window->ContentView(), rView);
    ASSERT_TRUE(view->HasNativeView());
    view->SetDelegate(&d);
    view->SetFont(tk::SystemFont(28));
    view->SetString("600000\n浦发银行");
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    // The native view shows the text in the text colour: no red yet.
    ASSERT_TRUE(RunUntil([&] { return RedPixels(x, window, rView) == 0; }, 10));
    view->SetTemporaryForegroundColor(CColor::Rgb(1, 0, 0), {0, 6});
    EXPECT_TRUE(RunUntil([&] { return RedPixels(x, window, rView) > 30; }, 10));
    view->RemoveTemporaryForegroundColor({0, 6});
    EXPECT_TRUE(RunUntil([&] { return RedPixels(x, window, rView) == 0; }, 10));

    // Focus by a click (retried until a typed key arrives), then the
    // program puts the caret after "600000".
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    bool bFocused = false;
    for (int nTry = 0; nTry < 20 && !bFocused; ++nTry) {
        x.Click(ox + 200, oy + 300 - 20 - 20);  // near the view's bottom edge
        x.Key(XK_z);
        bFocused = RunUntil([&] { return d.nChanges > 0; }, 1);
    }
    ASSERT_TRUE(bFocused);
    EXPECT_EQ(window->FirstResponder(), view);  // the click told the toolkit too
    // The server delivers keys in order: once "b" is up, no earlier "z" is
    // still on its way.
    x.Key(XK_b);
    ASSERT_TRUE(RunUntil([&] { return !d.keyUps.empty() && d.keyUps.back() == tk::kKeyB; }, 5));
    view->SetString("600000\n浦发银行");
    view->SetSelectedRange({6, 0});
    d.nChanges = 0;
    d.keyUps.clear();
    x.Key(XK_a);
    ASSERT_TRUE(RunUntil([&] { return d.nChanges > 0; }, 5));
    EXPECT_EQ(view->String(), "600000a\n浦发银行");
    EXPECT_EQ(view->SelectedRange(), (tk::CTextRange{7, 0}));
    ASSERT_TRUE(RunUntil([&] { return !d.keyUps.empty(); }, 5));
    EXPECT_EQ(d.keyUps.back(), tk::kKeyA);
    // A selection made with the keyboard becomes the view's current range.
    x.Key(XK_Left, ShiftMask);
    x.Key(XK_Left, ShiftMask);
    auto TwoSelected = [&] { return view->SelectedRange() == tk::CTextRange{5, 2}; };
    EXPECT_TRUE(RunUntil(TwoSelected, 5))
        << view->SelectedRange().nLocation << "," << view->SelectedRange().nLength;
    EXPECT_EQ(view->SelectedText(), "0a");
    window->Close();
}

// A hidden ancestor hides the native view at the window's next frame: the
// text view draws no more then, so it cannot take its widget away itself.
TEST(GtkTextView, TheNativeViewGoesWithAHiddenAncestor) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300), tk::kStyleTitled);
    const CRect rColumn(20, 20, 300, 200);
    auto* column = AddNewSubview<tk::CView>(window->ContentView(), rColumn);
    auto* view = AddNewSubview<tk::CTextView>(column, CRect(0, 0, 300, 200));
    ASSERT_TRUE(view->HasNativeView());
    view->SetFont(tk::SystemFont(28));
    view->SetString("600000\n浦发银行");
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    view->SetTemporaryForegroundColor(CColor::Rgb(1, 0, 0), {0, 6});
    ASSERT_TRUE(RunUntil([&] { return RedPixels(x, window, rColumn) > 30; }, 10));
    column->SetHidden(true);
    EXPECT_TRUE(RunUntil([&] { return RedPixels(x, window, rColumn) == 0; }, 10));
    column->SetHidden(false);
    EXPECT_TRUE(RunUntil([&] { return RedPixels(x, window, rColumn) > 30; }, 10));
    window->Close();
}

}  // namespace
