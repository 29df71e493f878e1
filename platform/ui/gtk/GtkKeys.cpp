/*
 * Turns a GDK key value or modifier state into the toolkit's terms, with no state kept between
 * calls. A key code comes first from a fixed table, then from the ASCII character of the
 * lowercased key value, and last from a row of shifted digits. Flags come from the modifier mask,
 * except the keypad flag, which is judged from the key value. Text is worked out apart from the
 * key code, so a key may have one without the other.
 */
#include "platform/ui/gtk/GtkKeys.h"

#include <gdk/gdk.h>

#include "platform/ui/KeyCodes.h"

namespace tk {

namespace {

struct CKeyMap {
    unsigned nKeyval;
    uint16_t nCode;
};

// Searched before any character lookup: keypad digits also yield the characters 0 to 9, so without
// its row here KP_5 would get the code of the main block's 5. The first matching row wins.
constexpr CKeyMap kKeys[] = {
    {GDK_KEY_Return, kKeyReturn},
    {GDK_KEY_ISO_Enter, kKeyReturn},
    {GDK_KEY_KP_Enter, kKeyPadEnter},
    {GDK_KEY_Escape, kKeyEscape},
    {GDK_KEY_Tab, kKeyTab},
    {GDK_KEY_ISO_Left_Tab, kKeyTab},
    {GDK_KEY_space, kKeySpace},
    {GDK_KEY_BackSpace, kKeyDelete},
    {GDK_KEY_Delete, kKeyForwardDelete},
    {GDK_KEY_KP_Delete, kKeyForwardDelete},
    {GDK_KEY_Home, kKeyHome},
    {GDK_KEY_KP_Home, kKeyHome},
    {GDK_KEY_End, kKeyEnd},
    {GDK_KEY_KP_End, kKeyEnd},
    {GDK_KEY_Page_Up, kKeyPageUp},
    {GDK_KEY_KP_Page_Up, kKeyPageUp},
    {GDK_KEY_Page_Down, kKeyPageDown},
    {GDK_KEY_KP_Page_Down, kKeyPageDown},
    {GDK_KEY_Left, kKeyLeftArrow},
    {GDK_KEY_KP_Left, kKeyLeftArrow},
    {GDK_KEY_Right, kKeyRightArrow},
    {GDK_KEY_KP_Right, kKeyRightArrow},
    {GDK_KEY_Up, kKeyUpArrow},
    {GDK_KEY_KP_Up, kKeyUpArrow},
    {GDK_KEY_Down, kKeyDownArrow},
    {GDK_KEY_KP_Down, kKeyDownArrow},
    {GDK_KEY_Help, kKeyHelp},
    {GDK_KEY_Insert, kKeyHelp},
    {GDK_KEY_F1, kKeyF1},
    {GDK_KEY_F2, kKeyF2},
    {GDK_KEY_F3, kKeyF3},
    {GDK_KEY_F4, kKeyF4},
    {GDK_KEY_F5, kKeyF5},
    {GDK_KEY_F6, kKeyF6},
    {GDK_KEY_F7, kKeyF7},
    {GDK_KEY_F8, kKeyF8},
    {GDK_KEY_F9, kKeyF9},
    {GDK_KEY_F10, kKeyF10},
    {GDK_KEY_F11, kKeyF11},
    {GDK_KEY_F12, kKeyF12},
    {GDK_KEY_KP_0, kKeyPad0},
    {GDK_KEY_KP_1, kKeyPad1},
    {GDK_KEY_KP_2, kKeyPad2},
    {GDK_KEY_KP_3, kKeyPad3},
    {GDK_KEY_KP_4, kKeyPad4},
    {GDK_KEY_KP_5, kKeyPad5},
    {GDK_KEY_KP_6, kKeyPad6},
    {GDK_KEY_KP_7, kKeyPad7},
    {GDK_KEY_KP_8, kKeyPad8},
    {GDK_KEY_KP_9, kKeyPad9},
    {GDK_KEY_KP_Decimal, kKeyPadDecimal},
    {GDK_KEY_KP_Multiply, kKeyPadMultiply},
    {GDK_KEY_KP_Add, kKeyPadPlus},
    {GDK_KEY_KP_Subtract, kKeyPadMinus},
    {GDK_KEY_KP_Divide, kKeyPadDivide},
    {GDK_KEY_KP_Equal, kKeyPadEquals},
    {GDK_KEY_Shift_L, kKeyShift},
    {GDK_KEY_Shift_R, kKeyRightShift},
    {GDK_KEY_Control_L, kKeyControl},
    {GDK_KEY_Control_R, kKeyRightControl},
    {GDK_KEY_Alt_L, kKeyOption},
    {GDK_KEY_Alt_R, kKeyRightOption},
    {GDK_KEY_Super_L, kKeyCommand},
    {GDK_KEY_Super_R, kKeyCommand},
    {GDK_KEY_Caps_Lock, kKeyCapsLock},
};

// The range covers the keypad's navigation keys as well as its digits, so KP_Left counts as keypad
// too.
bool IsKeypad(unsigned k) {
    return (k >= GDK_KEY_KP_Space && k <= GDK_KEY_KP_9) || k == GDK_KEY_KP_Enter;
}

}  // namespace

uint16_t KeyCodeForKeyval(unsigned nKeyval) {
    for (const CKeyMap& m : kKeys)
        if (m.nKeyval == nKeyval) return m.nCode;
    // Letters, digits and punctuation by the character of the unshifted key.
    unsigned lower = gdk_keyval_to_lower(nKeyval);
    gunichar c = gdk_keyval_to_unicode(lower);
    // Zero means the key has no character; one beyond ASCII, such as é (0xE9), ends at kKeyNone.
    if (c > 0 && c < 0x80) {
        uint16_t n = KeyCodeForCharacter(char(c));
        if (n != kKeyNone) return n;
    }
    // Shifted punctuation ("*" is Shift-8 on the main block).
    static const char kShifted[] = ")!@#$%^&*(";
    // The position in the row is the digit: "*" stands at 8 and gives the code of "8". Stopping at
    // 10 keeps the string's closing zero from matching a key without a character.
    for (int i = 0; i < 10; ++i)
        if (c == gunichar(kShifted[i])) return KeyCodeForCharacter(char('0' + i));
    return kKeyNone;
}

TFlags<EModifierFlag> FlagsForState(unsigned nState, unsigned nKeyval) {
    TFlags<EModifierFlag> n;
    if (nState & GDK_SHIFT_MASK) n |= kFlagShift;
    if (nState & GDK_CONTROL_MASK) n |= kFlagControl;
    if (nState & GDK_ALT_MASK) n |= kFlagOption;
    if (nState & (GDK_SUPER_MASK | GDK_META_MASK)) n |= kFlagCommand;
    if (nState & GDK_LOCK_MASK) n |= kFlagCapsLock;
    if (IsKeypad(nKeyval)) n |= kFlagNumericPad;
    return n;
}

std::string CharactersForKeyval(unsigned nKeyval) {
    switch (nKeyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            return "\r";
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return "\t";
        case GDK_KEY_Escape:
            return "\x1b";
        case GDK_KEY_BackSpace:
            return "\x7f";
        default:
            break;
    }
    gunichar c = gdk_keyval_to_unicode(nKeyval);
    // Control characters not named in the switch type nothing, nor does DEL, so forward Delete
    // gives "" while Backspace gives 0x7F.
    if (c == 0 || c < 0x20 || c == 0x7F) return std::string();
    char buf[8];
    int n = g_unichar_to_utf8(c, buf);
    // g_unichar_to_utf8 writes no terminator, so its count sets the length: é takes 2 bytes.
    return std::string(buf, size_t(n));
}

}  // namespace tk
