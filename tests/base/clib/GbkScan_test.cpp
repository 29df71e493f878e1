#include "base/clib/GbkScan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GbkScan, FitBytesEndsBetweenCharacters) {
    // 中 is D6 D0; 5C as a trail byte belongs to its lead.
    const struct {
        std::string text;
        size_t nMax;
        size_t nExpected;
    } cases[] = {
        {"", 4, 0},
        {"abc", 5, 3},                // all of it fits
        {"abcdef", 4, 4},             // plain bytes cut anywhere
        {"a\xd6\xd0\xd6\xd0", 4, 3},  // the second character would split
        {"a\xd6\xd0\xd6\xd0", 5, 5},  // exactly fits
        {"\xd6\xd0", 1, 0},           // not even one character
        {"\x81\x5c"
         "b",
         1, 0},  // a backslash trail is no character of its own
        {"\x81\x5c"
         "b",
         2, 2},
        {"a\x81", 2, 2},  // a lead byte at the end stands alone
        {"\x81"
         "1"
         "b",
         2, 2},                  // so does one before a non-trail byte
        {"\xff\xd6\xd0", 2, 1},  // 0xFF leads nothing
        // GB18030 four-byte characters (lead, digit, lead, digit) stay whole.
        {"\x81\x30\x81\x30", 4, 4},
        {"\x81\x30\x81\x30", 3, 0},
        {"a\x81\x30\x81\x30\x81\x30\x81\x30", 8, 5},
        {"\x81\x30\x81"
         "b",
         2, 2},                      // no four-byte character: lead, digit, lead stand alone
        {"\x81\x5c\x81\x5c", 3, 2},  // backslash trails are not digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.nMax));
        EXPECT_EQ(clib::GbkFitBytes(c.text.data(), c.text.size(), c.nMax), c.nExpected);
    }
}

// The copy: a table of long texts into buffers, each kept start whole and
// terminated, as callers' fixed buffers take a centre's message.
TEST(GbkScan, CopyTextFitsTheBufferBetweenCharacters) {
    const std::string kZhong = "\xd6\xd0";
    const std::string kFour = "\x81\x30\x81\x30";
    auto repeat = [](const std::string& unit, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += unit;
        return s;
    };
    const struct {
        const char* pszName;
        std::string text;
        size_t nSize;
        size_t nKept;
    } cases[] = {
        {"ASCII", std::string(5000, 'e'), 1024, 1023},
        {"ASCII, exactly full", std::string(1023, 'e'), 1024, 1023},
        {"GBK 4023 bytes, ends whole", "A" + repeat(kZhong, 2011), 1024, 1023},
        {"GBK 4023 bytes, cut inside", repeat(kZhong, 2011) + "A", 1024, 1022},
        {"backslash trails", repeat("\x81\x5c", 600), 1024, 1022},
        {"four-byte", repeat(kFour, 300), 1024, 1020},
        {"four-byte, two in", "AB" + repeat(kFour, 300), 1024, 1022},
        {"short", kZhong, 1024, 2},
        {"room for the NUL only", kZhong, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string out(c.nSize + 1, 'x');
        EXPECT_EQ(clib::GbkCopyText(out.data(), c.nSize, c.text.data(), c.text.size()), c.nKept);
        EXPECT_EQ(out[c.nKept], '\0');
        EXPECT_EQ(out.substr(0, c.nKept), c.text.substr(0, c.nKept));
    }
    char sz[4] = "abc";
    EXPECT_EQ(clib::GbkCopyText(sz, 0, "x", 1), 0u);
    EXPECT_STREQ(sz, "abc");  // no room: nothing written
    EXPECT_EQ(clib::GbkCopyText(nullptr, 4, "x", 1), 0u);
}

}  // namespace
