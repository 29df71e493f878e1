#include "data/ByteStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(ByteStream, WriteLeavesTheLastByteButPrefixedWritesMayFill) {
    BYTE buf[8];
    CByteStream out(buf, sizeof(buf), 0);
    EXPECT_FALSE(out.Write("12345678", 8));
    EXPECT_TRUE(out.IsOverflow());

    CByteStream prefixed(buf, sizeof(buf), 0);
    EXPECT_TRUE(prefixed.WriteWithWordLength("123456", 6));
    EXPECT_EQ(prefixed.GetPosition(), 8u);
    EXPECT_EQ(prefixed.GetLength(), 0u);  // the prefixed writers keep the length
    EXPECT_FALSE(prefixed.IsOverflow());

    CByteStream words(buf, sizeof(buf), 0);
    int nOffset = words.ReserveWord();
    EXPECT_TRUE(words.Write("abc", 3));
    EXPECT_TRUE(words.FillWordLength(nOffset));
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(words.GetLength(), 5u);
    EXPECT_TRUE(words.WriteWithByteLength("x", 1));
    EXPECT_EQ(words.GetLength(), 5u);
    EXPECT_FALSE(words.WriteString("ab"));  // 7 + 3 > 8
    EXPECT_TRUE(words.WriteString(""));
}

TEST(ByteStream, ReadsAreBoundedByTheCapacity) {
    BYTE buf[10] = {4, 0, 'd', 'a', 't', 'a', 'h', 'i', 0, 0};
    CByteStream in(buf, sizeof(buf), 0);  // no length: reads go by the capacity
    char data[8];
    UINT nLen;
    ASSERT_TRUE(in.ReadWithWordLength(data, sizeof(data), &nLen));
    EXPECT_EQ(std::string(data, nLen), "data");
    char text[2];
    ASSERT_TRUE(in.ReadString(text, sizeof(text)));  // cut, moves past "hi"
    EXPECT_STREQ(text, "h");
    EXPECT_EQ(in.GetPosition(), 9u);
    BYTE rest;
    EXPECT_TRUE(in.Read(&rest, 1));
    EXPECT_FALSE(in.Read(&rest, 1));
    EXPECT_FALSE(in.IsOverflow());

    BYTE lying[4] = {200, 'a', 'b', 'c'};
    CByteStream bad(lying, sizeof(lying), 0);
    EXPECT_FALSE(bad.ReadWithByteLength(data, sizeof(data), &nLen));
    EXPECT_FALSE(bad.ReadString(text, sizeof(text)));  // no terminator in the buffer
}

}  // namespace
