#include "base/clib/PercentEscape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PercentEscape, EscapeKeepsLettersDigitsDashAndUnderscore) {
    char buf[64];
    EXPECT_EQ(clibUrlEscape("a b-c_d.e", buf, sizeof(buf)), 13);
    EXPECT_STREQ(buf, "a%20b-c_d%2Ee");
    EXPECT_EQ(clibUrlEscape("a b-c_d.e", buf, 13), -1);  // no room for the zero
    EXPECT_EQ(clibUrlEscape("\xB0\xA1", buf, sizeof(buf)), 6);
    EXPECT_STREQ(buf, "%B0%A1");
    EXPECT_EQ(clibUrlEscape("", buf, 1), 0);
}

TEST(PercentEscape, UnescapeDecodesOnlyCompleteEscapes) {
    char text[] = "a%2Bb+c%zz%4";
    EXPECT_STREQ(clibUrlUnescapeInPlace(text), "a+b+c%zz%4");
    char tail[] = "%";
    EXPECT_STREQ(clibUrlUnescapeInPlace(tail), "%");

    char buf[8];
    EXPECT_EQ(clibUrlUnescape("%41%42", buf, 3), 2);
    EXPECT_STREQ(buf, "AB");
    EXPECT_EQ(clibUrlUnescape("%41%42", buf, 2), -1);
    EXPECT_EQ(clibUrlUnescape("%4g+", buf, sizeof(buf)), 4);
    EXPECT_STREQ(buf, "%4g+");
}

TEST(PercentEscape, UnescapeToGbkConvertsUtf8) {
    // U+554A is E5 95 8A in UTF-8 and B0 A1 in GBK.
    char text[] = "x%E5%95%8Ay";
    ASSERT_NE(clibUrlUnescapeToGbk(text), nullptr);
    EXPECT_STREQ(text, "x\xB0\xA1y");
    char empty[] = "";
    EXPECT_EQ(clibUrlUnescapeToGbk(empty), nullptr);
    EXPECT_EQ(clibUrlUnescapeToGbk(nullptr), nullptr);
}

TEST(PercentEscape, WideConversionsAlwaysTerminate) {
    const WCHAR wide[] = {'a', 0x554A, 'b', 0};
    char buf[8];
    EXPECT_EQ(clibWideToGbkZ(buf, wide, sizeof(buf)), 5);
    EXPECT_STREQ(buf,
                 "a\xB0\xA1"
                 "b");
    EXPECT_EQ(clibWideToGbkZ(nullptr, wide, 0), 5);  // counting only
    std::memset(buf, 'q', sizeof(buf));
    int n = clibWideToGbkZ(buf, wide, 3);  // cut
    EXPECT_EQ(n, 3);
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(clibWideToGbkZ(buf, wide, 0), 0);

    WCHAR out[8];
    EXPECT_EQ(clibGbkToWideZ(out,
                             "a\xB0\xA1"
                             "b",
                             8),
              4);
    EXPECT_EQ(out[1], 0x554A);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(clibGbkToWideZ(out, "abcdef", 3), 3);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(clibGbkToWideZ(out, "abc", 0), 0);
}

}  // namespace
