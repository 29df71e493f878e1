#include "ui/util/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCodec, Utf8ToGbkKeepsWhatCameBeforeTheFirstFailure) {
    EXPECT_EQ(UTF8ToGBK(""), "");
    EXPECT_EQ(UTF8ToGBK("a\xE4\xB8\xAD"), "a\xD6\xD0");
    EXPECT_EQ(UTF8ToGBK("ab\xFF\xE4\xB8\xAD"), "ab");  // an invalid byte in the middle
}

TEST(TextCodec, ReplaceAllChangesTheTextAndAnswersACopy) {
    struct Case {
        std::string text;
        const char* pszFrom;
        const char* pszTo;
        std::string expected;
    } cases[] = {
        {"a|b|c", "|", "\\s", "a\\sb\\sc"},
        {"a\\sb\\s", "\\s", "|", "a|b|"},
        {"\\\\s", "\\s", "|", "\\|"},
        {"none", "|", "\\s", "none"},
        {"", "|", "\\s", ""},
        {"x", "", "y", "x"},
    };
    for (Case& c : cases) {
        std::string copy = ReplaceAll(c.text, c.pszFrom, c.pszTo);
        EXPECT_EQ(copy, c.expected);
        EXPECT_EQ(c.text, c.expected);  // changed in place too
    }
}

TEST(TextCodec, DecodeBytesGivesNoneForInvalidSequences) {
    EXPECT_EQ(DecodeBytes("\xD6\xD0", platform::TextEncoding::kGbk), "\xE4\xB8\xAD");
    EXPECT_FALSE(DecodeBytes("\xD6", platform::TextEncoding::kGb18030));
    EXPECT_EQ(DecodeBytes("", platform::TextEncoding::kUtf8), "");
}

}  // namespace
