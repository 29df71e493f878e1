#include "base/clib/JsonEscape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr UINT kGbk = 936;
constexpr UINT kUtf8 = 65001;

TEST(JsonEscape, Table) {
    struct Case {
        const char* pszIn;
        UINT nCodePage;
        const char* pszOut;
    };
    const Case cases[] = {
        {"a\tb/c", kGbk, "a\\tb\\/c"},
        {"\b\f\n\r", kGbk, "\\b\\f\\n\\r"},
        {"\"q\" \\", kGbk, "\\\"q\\\" \\\\"},
        {"x\x01y\x1f\x7f", kUtf8, "x\\u0001y\\u001F\x7f"},  // control bytes as \u00XX
        {"\x0b", kGbk, "\\u000B"},
        {"\xb0\xa1", kGbk, "\xb0\xa1"},
        // GBK 淺x: the trail byte 0x5C is part of the character.
        {"\x9c\x5cx", kGbk, "\x9c\x5cx"},
        {"\x9c\x5cx", kUtf8, "\x9c\\\\x"},
        // UTF-8 中\: taken as GBK it would hide the backslash.
        {"\xe4\xb8\xad\\", kUtf8, "\xe4\xb8\xad\\\\"},
        // A lead byte that starts no character would take the backslash.
        {"\x81\"", kGbk, "?\\\""},
        {"\x81\"", kUtf8, "\x81\\\""},
        {"a\x81", kGbk, "a?"},
        {"\x80\\\xff", kGbk, "\x80\\\\\xff"},  // 0x80 and 0xFF lead nothing
        {"", kGbk, ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        int n = clibJsonEscapeEx(c.pszIn, buf, sizeof(buf), c.nCodePage);
        ASSERT_GE(n, 0) << c.pszIn;
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.pszOut) << c.pszIn;
        // The same with the length given.
        n = clibJsonEscapeN(c.pszIn, static_cast<int>(std::strlen(c.pszIn)), buf, sizeof(buf),
                            c.nCodePage);
        ASSERT_GE(n, 0) << c.pszIn;
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.pszOut) << c.pszIn;
    }
    char buf[8];
    ASSERT_EQ(clibJsonEscape("\x9c\x5c", buf, sizeof(buf)), 2);  // GBK by default
    EXPECT_EQ(std::string(buf, 2), "\x9c\x5c");
}

// A text given by its length ends there, or at a zero byte before; a GBK
// lead byte at its end takes no trail from beyond it.
TEST(JsonEscape, GivenLength) {
    struct Case {
        const char* pszIn;
        int nLength;
        UINT nCodePage;
        const char* pszOut;
    };
    const Case cases[] = {
        {"a\"b\"", 2, kUtf8, "a\\\""},  {"a\"b\"", 0, kUtf8, ""},
        {"a\"b\"", -1, kUtf8, ""},      {"ab\0cd", 5, kUtf8, "ab"},
        {"x\xb0\xa1", 2, kGbk, "x?"},   {"x\xb0\xa1", 3, kGbk, "x\xb0\xa1"},
        {"\x9c\x5c", 1, kUtf8, "\x9c"},
    };
    for (const auto& c : cases) {
        char buf[32];
        int n = clibJsonEscapeN(c.pszIn, c.nLength, buf, sizeof(buf), c.nCodePage);
        ASSERT_GE(n, 0) << c.pszIn << " " << c.nLength;
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.pszOut)
            << c.pszIn << " " << c.nLength;
    }
    char buf[4];
    EXPECT_EQ(clibJsonEscapeN("a/", 2, buf, 2, kUtf8), -1);
    EXPECT_EQ(clibJsonEscapeN("a/", 2, nullptr, 4, kUtf8), -1);
    EXPECT_EQ(clibJsonEscapeN(nullptr, 2, buf, 4, kUtf8), 0);
}

TEST(JsonEscape, Room) {
    char buf[6];
    EXPECT_EQ(clibJsonEscape("abcd", buf, 4), 4);  // no terminating zero is written
    EXPECT_EQ(clibJsonEscape("abcde", buf, 4), -1);
    EXPECT_EQ(clibJsonEscape("abc\n", buf, 4), -1);  // the pair does not fit
    EXPECT_EQ(clibJsonEscape("ab\n", buf, 4), 4);
    EXPECT_EQ(clibJsonEscape("\x01", buf, 5), -1);
    EXPECT_EQ(clibJsonEscape("\x01", buf, 6), 6);
    EXPECT_EQ(clibJsonEscape("a\xb0\xa1", buf, 2), -1);  // both bytes or none
}

TEST(JsonUnescape, Table) {
    struct Case {
        const char* pszIn;
        UINT nCodePage;
        const char* pszOut;
    };
    const Case cases[] = {
        {"a\\tb\\/c", kGbk, "a\tb/c"},
        {"\\\"\\\\\\b\\f\\n\\r", kGbk, "\"\\\b\f\n\r"},
        {"\\x\\q", kGbk, "??"},  // unknown escapes
        {"\\u4E2D\\u0041", kGbk,
         "\xd6\xd0"
         "A"},                               // 中 in GBK, then A
        {"\\u4e2d", kGbk, "\xd6\xd0"},       // either case
        {"\\u4e2d", kUtf8, "\xe4\xb8\xad"},  // or in UTF-8
        {"\\u20AC.", kGbk, "?."},            // no GBK code
        {"\\u00e9\\u00b0", kGbk, "\xa8\xa6\xa1\xe3"},
        {"\\u00e4", kGbk, "?"},
        {"\\u00e9", kUtf8, "\xc3\xa9"},
        {"\\u0001", kGbk, "\x01"},
        {"\\ud83d\\ude00!", kGbk, "?!"},  // a pair is one character
        {"\\ud83d\\ude00", kUtf8, "\xf0\x9f\x98\x80"},
        {"\\ud83dx", kGbk, "?x"},
        {"\\ud83dx\\ude00", kUtf8, "\xef\xbf\xbdx\xef\xbf\xbd"},  // lone halves
        {"ab\\u12", kGbk, "ab"},                                  // a cut \u ends the text
        {"end\\", kGbk, "end?"},
        {"\xb0\xa1", kGbk, "\xb0\xa1"},  // other bytes are copied
        // GBK 淺x and 淺 before an escape: the 0x5C trail escapes nothing.
        {"\x9c\\x", kGbk, "\x9c\\x"},
        {"\x9c\\\\n", kGbk, "\x9c\\\n"},
        {"\x9c\\x", kUtf8, "\x9c?"},
    };
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_STREQ(clibJsonUnescapeEx(c.pszIn, buf, sizeof(buf), c.nCodePage), c.pszOut)
            << c.pszIn;
    }
    char buf[3];
    EXPECT_STREQ(clibJsonUnescape("abc", buf, sizeof(buf)), "ab");
    EXPECT_STREQ(clibJsonUnescape("a\\u4E2D", buf, sizeof(buf)), "a");  // both bytes or none
    EXPECT_STREQ(clibJsonUnescape("a\x9c\\", buf, sizeof(buf)), "a");
    EXPECT_STREQ(clibJsonUnescape(nullptr, buf, sizeof(buf)), "");
}

TEST(JsonUnescape, InPlace) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"x\\u4E2Dy", "x\xd6\xd0y"},
        {"a\\nb", "a\\nb"},              // other escapes stay
        {"\xb0\xa1z", "\xb0\xa1z"},      // two-byte characters stay
        {"\x9c\\u0041", "\x9c\\u0041"},  // 淺 then "u0041": no escape
        {"\x80z\x81", "?z?"},            // a lone byte of 0x80 and above is "?"
        {"\\u00b0C",
         "\xa1\xe3"
         "C"},                    // °C
        {"\\ud83d\\ude00", "?"},  // one character beyond U+FFFF
        {"\\u12", "\\u12"},       // too short for a unit
        {"", ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.pszIn);
        EXPECT_STREQ(clibJsonUnescapeInPlace(buf), c.pszOut) << c.pszIn;
    }
    EXPECT_EQ(clibJsonUnescapeInPlace(nullptr), nullptr);
    // At most 1023 characters are taken.
    std::string longText(1500, 'a');
    EXPECT_EQ(std::strlen(clibJsonUnescapeInPlace(longText.data())), 1023u);
    std::string longGbk;
    for (int i = 0; i < 1100; ++i)
        longGbk += "\xb0\xa1";
    EXPECT_EQ(std::strlen(clibJsonUnescapeInPlace(longGbk.data())), 2046u);
}

}  // namespace
