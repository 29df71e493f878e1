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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.nMax));
        EXPECT_EQ(clib::GbkFitBytes(c.text.data(), c.text.size(), c.nMax), c.nExpected);
    }
}

}  // namespace
