#include "data/Polymer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Polymer, CreateFormatsOrChecksTheTable) {
    std::vector<BYTE> buf(64, 0xEE);
    CPolymer poly;
    EXPECT_EQ(poly.GetItemSize(1), -1);
    EXPECT_EQ(poly.GetItemPtr(1), nullptr);
    EXPECT_FALSE(poly.SetItem(1, "x", 1));
    EXPECT_FALSE(poly.DeleteItem(1));

    EXPECT_FALSE(poly.Create(buf.data(), 20, 0));
    EXPECT_FALSE(poly.Create(buf.data(), 10, 11));
    ASSERT_TRUE(poly.Create(buf.data(), 21, 0));
    EXPECT_EQ(poly.GetUsedSize(), 21u);
    EXPECT_FALSE(poly.SetItem(1, "x", 1));  // no room left at all
    EXPECT_TRUE(poly.SetItem(1, "", 0));

    // A table whose lengths add up to one byte less than the used size.
    std::vector<BYTE> bad(30, 0);
    bad[0] = 1;
    bad[1] = 7;
    bad[2] = 8;  // one section of 8 bytes: 21 + 8 = 29
    EXPECT_FALSE(poly.Create(bad.data(), 30, 30));
    EXPECT_TRUE(poly.Create(bad.data(), 30, 29));
}

TEST(Polymer, FifthSectionMovesTheDataAndBack) {
    std::vector<BYTE> buf(128);
    CPolymer poly;
    ASSERT_TRUE(poly.Create(buf.data(), 128, 0));
    for (BYTE tag = 1; tag <= 4; ++tag)
        ASSERT_TRUE(poly.SetItem(tag, "ab", 2));
    EXPECT_EQ(poly.GetUsedSize(), 21u + 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[21]), 8), "abababab");
    CPolymerGrowth growth;
    ASSERT_TRUE(poly.SetItem(5, "xyz", 3, &growth));
    EXPECT_EQ(poly.GetUsedSize(), 41u + 11);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[41]), 11), "ababababxyz");
    EXPECT_EQ(growth.pValue, &buf[49]);
    EXPECT_EQ(growth.nRoomBefore, 128u - 49);
    ASSERT_TRUE(poly.DeleteItem(5));
    EXPECT_EQ(poly.GetUsedSize(), 29u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[21]), 8), "abababab");

    // A longer value for an existing tag keeps the order of the sections.
    ASSERT_TRUE(poly.SetItem(2, "LONGER", 6));
    BYTE nIndex;
    EXPECT_EQ(poly.FindItem(2, &nIndex), 2);
    EXPECT_EQ(nIndex, 1);
    EXPECT_EQ(poly.FindItem(3, &nIndex), 8);
    EXPECT_EQ(nIndex, 2);
    EXPECT_TRUE(poly.HasItem(4));
    EXPECT_FALSE(poly.HasItem(9));
}

TEST(Polymer, TextSectionsAndCopiesOut) {
    std::vector<BYTE> buf(64);
    CPolymer poly;
    ASSERT_TRUE(poly.Create(buf.data(), 64, 0));
    ASSERT_TRUE(poly.SetItemText(1, 4, "ABCDEF", -1));
    EXPECT_EQ(poly.GetItemSize(1), 4);
    EXPECT_EQ(std::memcmp(poly.GetItemPtr(1), "ABC\0", 4), 0);
    ASSERT_TRUE(poly.SetItemText(2, 0, "ABCDEF", -1));
    EXPECT_EQ(poly.GetItemSize(2), 7);

    char out[8];
    std::memset(out, 'q', sizeof(out));
    EXPECT_EQ(poly.GetItem(2, out, 6), -1);
    EXPECT_EQ(std::string(out, 6), std::string(6, '\0'));
    EXPECT_EQ(poly.GetItem(2, out, 7), 7);
    EXPECT_STREQ(out, "ABCDEF");
}

}  // namespace
