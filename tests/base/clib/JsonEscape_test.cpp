#include "base/clib/JsonEscape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(JsonEscape, Table) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"a\tb/c", "a\\tb\\/c"},
        {"\b\f\n\r", "\\b\\f\\n\\r"},
        {"\"q\" \\", "\\\"q\\\" \\\\"},
        {"\x01\x7f\xb0\xa1", "\x01\x7f\xb0\xa1"},  // copied unchanged
        {"", ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        int n = clibJsonEscape(c.pszIn, buf, sizeof(buf));
        ASSERT_GE(n, 0) << c.pszIn;
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.pszOut);
    }
}

TEST(JsonEscape, Room) {
    char buf[4];
    EXPECT_EQ(clibJsonEscape("abcd", buf, 4), 4);  // no terminating zero is written
    EXPECT_EQ(clibJsonEscape("abcde", buf, 4), -1);
    EXPECT_EQ(clibJsonEscape("abc\n", buf, 4), -1);  // the pair does not fit
    EXPECT_EQ(clibJsonEscape("ab\n", buf, 4), 4);
}

}  // namespace

namespace {

TEST(JsonUnescape, Table) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"a\\tb\\/c", "a\tb/c"},
        {"\\\"\\\\\\b\\f\\n\\r", "\"\\\b\f\n\r"},
        {"\\x\\q", "??"},  // unknown escapes
        {"\\u4E2D\\u0041",
         "\xd6\xd0"
         "A"},                    // 中 in GBK, then A
        {"\\u4e2d", "\xd6\xd0"},  // either case
        {"\\u20AC.", "."},        // no GBK code: nothing
        {"ab\\u12", "ab"},        // a cut \u ends the text
        {"end\\", "end?"},
        {"\xb0\xa1", "\xb0\xa1"},  // other bytes are copied
    };
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_STREQ(clibJsonUnescape(c.pszIn, buf, sizeof(buf)), c.pszOut) << c.pszIn;
    }
    char buf[3];
    EXPECT_STREQ(clibJsonUnescape("abc", buf, sizeof(buf)), "ab");
    EXPECT_STREQ(clibJsonUnescape("a\\u4E2D", buf, sizeof(buf)), "a");  // both bytes or none
    EXPECT_STREQ(clibJsonUnescape(nullptr, buf, sizeof(buf)), "");
}

TEST(JsonUnescape, InPlace) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"x\\u4E2Dy", "x\xd6\xd0y"},
        {"a\\nb", "a\\nb"},  // other escapes stay
        {"\xb0\xa1z", "z"},  // bytes of 0x80 and above are dropped
        {"\\u12", "\\u12"},  // too short for a unit
        {"", ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.pszIn);
        EXPECT_STREQ(clibJsonUnescapeInPlace(buf), c.pszOut) << c.pszIn;
    }
    EXPECT_EQ(clibJsonUnescapeInPlace(nullptr), nullptr);
    // At most 1023 units are taken.
    std::string longText(1500, 'a');
    EXPECT_EQ(std::strlen(clibJsonUnescapeInPlace(longText.data())), 1023u);
}

}  // namespace
