/*
 * Fixes the exact room that hex output needs and the values that characters outside the hex digits
 * produce.
 */
#include "crypto/symmetric/HexText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(HexText, UpperCaseDigitPairsNeedRoomForTheZero) {
    const BYTE data[] = {0x00, 0xAB, 0x7F};
    char out[8];
    // Three bytes make six digits and a zero, so 6 is one short and the output is emptied, not
    // cut.
    EXPECT_FALSE(crypto::BytesToUpperHex(data, 3, out, 6));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(crypto::BytesToUpperHex(data, 3, out, 7));
    EXPECT_STREQ(out, "00AB7F");
}

TEST(HexText, LenientDigitRule) {
    struct Case {
        const char* pszHex;
        BYTE byExpected;
    };
    const Case cases[] = {
        {"ab", 0xAB}, {"AB", 0xAB},
        {"0f", 0x0F}, {"G1", 0x01},  // 'G' counts 16, so 16 * 16 + 1 wraps: not validated
        {"z0", 0x30},                // 'z' counts 35
        {"/0", 0xF0},                // '/' counts -1
    };
    for (const auto& c : cases) {
        BYTE b = 0;
        // The count is in bytes, so 1 reads two characters. For "z0", 35 * 16 = 560, which leaves
        // 0x30 in a byte.
        crypto::LenientHexToBytes(c.pszHex, 1, &b);
        EXPECT_EQ(b, c.byExpected) << c.pszHex;
    }
}

}  // namespace
