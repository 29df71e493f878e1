/*
 * Pins the key code constants to fixed numbers and then checks that KeyCodeForCharacter agrees
 * with them, so a constant that drifts fails the first test and a wrong mapping fails the second.
 */
#include "platform/ui/KeyCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodes, TheNumbersTheInterfaceTests) {
    struct Case {
        uint16_t nCode;
        int nExpected;
    };
    const Case cases[] = {
        {tk::kKeyReturn, 36},
        {tk::kKeyPadEnter, 76},
        {tk::kKeyEscape, 53},
        {tk::kKeyLeftArrow, 123},
        {tk::kKeyRightArrow, 124},
        {tk::kKeyDownArrow, 125},
        {tk::kKeyUpArrow, 126},
        {tk::kKeyDelete, 51},
        {tk::kKeyForwardDelete, 117},
        {tk::kKeyHome, 115},
        {tk::kKeyEnd, 119},
        {tk::kKeyPageUp, 116},
        {tk::kKeyPageDown, 121},
        {tk::kKeyA, 0},
        {tk::kKeyZ, 6},
        {tk::kKey0, 29},
        {tk::kKey9, 25},
        {tk::kKeyF10, 109},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nCode, c.nExpected);
}

TEST(KeyCodes, CharactersMapToTheirKeys) {
    EXPECT_EQ(tk::KeyCodeForCharacter('a'), tk::kKeyA);
    // An upper-case letter gives the key of the letter itself, with no trace of Shift in the
    // result.
    EXPECT_EQ(tk::KeyCodeForCharacter('Q'), tk::kKeyQ);
    EXPECT_EQ(tk::KeyCodeForCharacter('5'), tk::kKey5);
    EXPECT_EQ(tk::KeyCodeForCharacter('0'), 29);
    EXPECT_EQ(tk::KeyCodeForCharacter('.'), tk::kKeyPeriod);
    EXPECT_EQ(tk::KeyCodeForCharacter('\r'), tk::kKeyReturn);
    EXPECT_EQ(tk::KeyCodeForCharacter('\x01'), tk::kKeyNone);
    // Every letter and digit has a key of its own.
    bool seen[128] = {};
    for (char ch : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) {
        uint16_t n = tk::KeyCodeForCharacter(ch);
        // An assertion rather than an expectation, because it must leave the test before n is used
        // as an index into the 128 entries of seen.
        ASSERT_LT(n, 128);
        EXPECT_FALSE(seen[n]) << ch;
        seen[n] = true;
    }
}

}  // namespace
