// Key values and input-method composition under GTK.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/controls/TextField.h"
#include "platform/ui/gtk/GtkKeys.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

// The table drives two lookups from the same key value, one for the key code and one for the text,
// and no window or X server is opened for it.
TEST(GtkKeys, KeyValuesBecomeTheToolkitsKeyCodesAndCharacters) {
    struct Case {
        unsigned nKeyval;
        uint16_t nCode;
        const char* pszChars;
    };
    // Shift changes the text but not the key: a and A share kKeyA, and 8 and asterisk share kKey8.
    // BackSpace maps to kKeyDelete, while Delete has its own kKeyForwardDelete. Hangul stands for
    // a key with neither a code nor text.
    const Case cases[] = {
        {GDK_KEY_Return, tk::kKeyReturn, "\r"},
        {GDK_KEY_KP_Enter, tk::kKeyPadEnter, "\r"},
        {GDK_KEY_Escape, tk::kKeyEscape, "\x1b"},
        {GDK_KEY_Up, tk::kKeyUpArrow, ""},
        {GDK_KEY_Down, tk::kKeyDownArrow, ""},
        {GDK_KEY_Left, tk::kKeyLeftArrow, ""},
        {GDK_KEY_Right, tk::kKeyRightArrow, ""},
        {GDK_KEY_Page_Up, tk::kKeyPageUp, ""},
        {GDK_KEY_Page_Down, tk::kKeyPageDown, ""},
        {GDK_KEY_Home, tk::kKeyHome, ""},
        {GDK_KEY_End, tk::kKeyEnd, ""},
        {GDK_KEY_BackSpace, tk::kKeyDelete, "\x7f"},
        {GDK_KEY_Delete, tk::kKeyForwardDelete, ""},
        {GDK_KEY_F10, tk::kKeyF10, ""},
        {GDK_KEY_a, tk::kKeyA, "a"},
        {GDK_KEY_A, tk::kKeyA, "A"},
        {GDK_KEY_8, tk::kKey8, "8"},
        {GDK_KEY_asterisk, tk::kKey8, "*"},
        {GDK_KEY_KP_5, tk::kKeyPad5, "5"},
        {GDK_KEY_space, tk::kKeySpace, " "},
        {GDK_KEY_Hangul, tk::kKeyNone, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk::KeyCodeForKeyval(c.nKeyval), c.nCode) << std::hex << c.nKeyval;
        EXPECT_EQ(tk::CharactersForKeyval(c.nKeyval), c.pszChars) << std::hex << c.nKeyval;
    }
    EXPECT_EQ(tk::FlagsForState(GDK_SHIFT_MASK | GDK_CONTROL_MASK, GDK_KEY_a),
              tk::kFlagShift | tk::kFlagControl);
    // The keypad flag comes from the key value alone, since the state passed here is 0.
    EXPECT_EQ(tk::FlagsForState(0, GDK_KEY_KP_1), tk::TFlags(tk::kFlagNumericPad));
}

// Chinese text typed through the input method: GTK's built-in one takes
// Ctrl-Shift-U and a code point, composing it (marked text) until a space
// commits the character.
TEST(GtkInput, TheInputMethodComposesAndCommitsChineseText) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(CRect(0, 0, 300, 80), tk::kStyleTitled);
    auto* field = AddNewSubview<tk::CTextField>(window->ContentView(), CRect(10, 20, 200, 26));
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    // The field spans y 20 to 46 from the bottom, so its middle is 33; X counts from the top,
    // which gives 80 − 33 = 47.
    x.Click(ox + 100, oy + 80 - 33);
    // Keys sent before the field has the focus could go elsewhere, so the loop runs until it does.
    ASSERT_TRUE(RunUntil([&] { return window->FirstResponder() == field; }));
    x.Key(XK_6);
    ASSERT_TRUE(RunUntil([&] { return field->StringValue() == "6"; }));
    // The four keys after this spell 4E2D, the code point of 中.
    x.Key(XK_u, ControlMask | ShiftMask);
    for (KeySym k : {XK_4, XK_e, XK_2, XK_d})
        x.Key(k);
    ASSERT_TRUE(RunUntil([&] { return field->HasMarkedText(); }));
    EXPECT_EQ(field->StringValue(), "6");  // composing: nothing inserted yet
    x.Key(XK_space);
    // The character lands after the 6 already there, and the committing space adds none of its
    // own.
    ASSERT_TRUE(RunUntil([&] { return field->StringValue() == "6中"; })) << field->StringValue();
    EXPECT_FALSE(field->HasMarkedText());
    window->Close();
}

}  // namespace
