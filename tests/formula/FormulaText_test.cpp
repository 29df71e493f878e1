#include "formula/FormulaText.h"

#include <gtest/gtest.h>

namespace {

TEST(FormulaText, NamesCompareIgnoringAsciiCaseOnly) {
    EXPECT_TRUE(FmlNameEqual("Close", "CLOSE"));
    EXPECT_FALSE(FmlNameEqual("CLOSE", "CLOSED"));
    EXPECT_TRUE(FmlNameEqual(nullptr, ""));
    // Two double-byte characters whose second bytes are 'a' and 'A' differ.
    EXPECT_FALSE(FmlNameEqual("\x81\x61", "\x81\x41"));
    EXPECT_TRUE(FmlNameEqual("\xb2\xd6x", "\xb2\xd6X"));
    // A fixed field that is not terminated is read for its size only.
    const char acField[4] = {'A', 'B', 'C', 'D'};
    EXPECT_TRUE(FmlNameEqual(acField, "abcd", sizeof(acField)));
    EXPECT_EQ(FmlFieldLen(acField, sizeof(acField)), 4u);
}

TEST(FormulaText, CopiesAreCutAtCharacterBoundaries) {
    char acBuffer[4];
    FmlCopyText(acBuffer, sizeof(acBuffer), "AB\xb2\xd6");
    EXPECT_STREQ(acBuffer, "AB");  // the double-byte character does not fit whole
    FmlCopyText(acBuffer, sizeof(acBuffer), "ABCDEF", 2);
    EXPECT_STREQ(acBuffer, "AB");
    FmlCopyText(acBuffer, sizeof(acBuffer), nullptr);
    EXPECT_STREQ(acBuffer, "");
    char acUpper[8];
    ASSERT_TRUE(FmlUpperName(acUpper, sizeof(acUpper), "ma\x81\x61", 4));
    EXPECT_STREQ(acUpper, "MA\x81\x61");
    EXPECT_FALSE(FmlUpperName(acUpper, sizeof(acUpper), "12345678", 8));
    EXPECT_EQ(FmlFindNoCase("lineThick2", 10, "LINETHICK"), 0);
    EXPECT_TRUE(FmlIsAllDigits("0123"));
    EXPECT_FALSE(FmlIsAllDigits(""));
    EXPECT_FALSE(FmlIsAllDigits("12a"));
}

}  // namespace
