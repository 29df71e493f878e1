#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/sys/SysApi.h"

namespace {

TEST(CaseChange, AsciiLettersOnly) {
    struct Case {
        const char* pszIn;
        const char* pszUpper;
        const char* pszLower;
        const char* pszSwapped;
    };
    // "\xC4\xE3" is a GBK character; its bytes stay as they are.
    const Case cases[] = {
        {"", "", "", ""},
        {"abcXYZ", "ABCXYZ", "abcxyz", "ABCxyz"},
        {"a1-Z_@[`{", "A1-Z_@[`{", "a1-z_@[`{", "A1-z_@[`{"},
        {"\xC4\xE3hi", "\xC4\xE3HI", "\xC4\xE3hi", "\xC4\xE3HI"},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.pszIn);
        EXPECT_EQ(_strupr(buf), buf);
        EXPECT_STREQ(buf, c.pszUpper);
        std::strcpy(buf, c.pszIn);
        EXPECT_EQ(_strlwr(buf), buf);
        EXPECT_STREQ(buf, c.pszLower);
        std::strcpy(buf, c.pszIn);
        EXPECT_EQ(clibStrSwapCase(buf), buf);
        EXPECT_STREQ(buf, c.pszSwapped);
    }
    EXPECT_EQ(_strupr(nullptr), nullptr);
    EXPECT_EQ(_strlwr(nullptr), nullptr);
    EXPECT_EQ(clibStrSwapCase(nullptr), nullptr);
}

TEST(CharNext, DoubleByteFromA0) {
    struct Case {
        const char* psz;
        int nStep;
    };
    const Case cases[] = {
        {"a", 1},        {"\xC4\xE3", 2},  // a GBK character
        {"\xA0\x41", 2},                   // 0xA0 already leads
        {"\x9F\x41", 1},                   // below the threshold
        {"\x81\x40", 1},                   // a GBK lead byte below 0xA0 is one character here
        {"\xC4", 1},                       // lead byte at the end
        {"", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clibCharNext(c.psz), c.psz + c.nStep)
            << static_cast<int>(static_cast<unsigned char>(c.psz[0]));
    }
    EXPECT_EQ(clibCharNext(nullptr), nullptr);
}

TEST(LCMapString, PlaceholderWritesNothing) {
    char buf[8] = "keep";
    EXPECT_EQ(clibLCMapString(2052, 0, "abc", 3, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "keep");
}

}  // namespace
