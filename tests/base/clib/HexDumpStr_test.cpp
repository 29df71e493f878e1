#include "base/clib/HexDumpStr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HexDumpStr, LinesOfHexAndCharacterColumns) {
    std::string data = "ABCDEFGHIJKLMNO";
    data += '\x01';
    data += 'Z';
    TClibStr str("old");
    clibHexDumpToStr(str, data.data(), 17, 49);
    std::string expected =
        "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 01  - ABCDEFGHIJKLMNO.\r\n"
        "5A " +
        std::string(45, ' ') + " - Z\r\n";
    EXPECT_EQ(std::string(str.Str(), str.GetLength()), expected);

    // A width below 4 puts everything on one line.
    clibHexDumpToStr(str, "\x7F\x20", 2, 0);
    EXPECT_STREQ(str.Str(), "7F 20  - . \r\n");
    clibHexDumpToStr(str, "abc", 3, 7);  // two bytes per line
    EXPECT_STREQ(str.Str(), "61 62  - ab\r\n63     - c\r\n");

    clibHexDumpToStr(str, "x", 0, 49);
    EXPECT_EQ(str.GetLength(), 0);
}

}  // namespace
