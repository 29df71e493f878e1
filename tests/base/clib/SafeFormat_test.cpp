#include "base/clib/SafeFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SafeSprintf, BoundsAndResults) {
    struct Case {
        int nSize;
        const char* pszArg;
        int nExpected;
        const char* pszStored;
    };
    const Case cases[] = {
        {1, "abc", 3, ""},          // only the terminator is stored; full length reported
        {4, "abc", 3, "abc"},       // exactly size-1 characters
        {3, "abcdef", 6, "ab"},     // cut: the full length is reported
        {6, "abcdef", 5, "abcde"},  // a count equal to the size gives size-1
        {7, "abcdef", 6, "abcdef"},
    };
    for (const auto& c : cases) {
        char buf[16];
        std::memset(buf, 'x', sizeof(buf));
        int n = clibSafeSprintf(buf, c.nSize, "%s", c.pszArg);
        EXPECT_EQ(n, c.nExpected) << c.pszArg << " into " << c.nSize;
        EXPECT_STREQ(buf, c.pszStored);
    }
}

TEST(SafeSprintf, SizeBelowOneWritesNothing) {
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(clibSafeSprintf(buf, 0, "%d", 5), 0);
    EXPECT_EQ(clibSafeSprintf(buf, -3, "%d", 5), 0);
    EXPECT_EQ(buf[0], 'x');
}

TEST(SafeCatPrintf, AppendsWithinSize) {
    char buf[8] = "ab";
    EXPECT_EQ(clibSafeCatPrintf(buf, sizeof(buf), "%d", 123), 3);
    EXPECT_STREQ(buf, "ab123");
    // Three bytes of room: a count equal to the room gives room-1.
    EXPECT_EQ(clibSafeCatPrintf(buf, sizeof(buf), "%s", "xyz"), 2);
    EXPECT_STREQ(buf, "ab123xy");
    // Full: nothing is appended.
    EXPECT_EQ(clibSafeCatPrintf(buf, sizeof(buf), "%s", "q"), 0);
    EXPECT_STREQ(buf, "ab123xy");
    EXPECT_EQ(clibSafeCatPrintf(buf, 0, "%s", "q"), 0);
}

}  // namespace
