#include "base/clib/Sequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Sequence, WritesLeaveTheLastByteFreeWhileStringsMayFill) {
    BYTE buf[8];
    const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CSequence seq(buf, sizeof(buf), 0);
    EXPECT_FALSE(seq.Write(data, 8));
    EXPECT_TRUE(seq.IsOverflow());
    EXPECT_EQ(seq.GetPosition(), 0u);

    seq.Attach(buf, sizeof(buf), 0);
    EXPECT_FALSE(seq.IsOverflow());
    EXPECT_TRUE(seq.Write(data, 7));
    EXPECT_EQ(seq.GetDataLength(), 7u);

    seq.Attach(buf, sizeof(buf), 0);
    EXPECT_TRUE(seq.WriteString("1234567"));
    EXPECT_EQ(std::memcmp(buf, "1234567", 8), 0);
    EXPECT_FALSE(seq.WriteString(""));  // no room for the zero

    seq.Attach(buf, sizeof(buf), 0);
    EXPECT_TRUE(seq.WriteString(nullptr));
    EXPECT_EQ(seq.GetPosition(), 1u);
    EXPECT_TRUE(seq.Skip(6));
    EXPECT_EQ(seq.GetDataLength(), 7u);
    EXPECT_FALSE(seq.Skip(1));
    EXPECT_TRUE(seq.IsOverflow());

    // The overflow flag stays until the next Attach.
    EXPECT_TRUE(seq.Read(nullptr, 0));
    EXPECT_TRUE(seq.IsOverflow());
}

TEST(Sequence, BlocksInTwoStepsAndInOne) {
    std::vector<BYTE> buf(64);
    CSequence seq(buf.data(), 64, 0);
    int nOffset = seq.BeginBlock16();
    ASSERT_EQ(nOffset, 0);
    const std::string ten(10, 'x');
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(seq.Write(ten.data(), 10));
    EXPECT_TRUE(seq.EndBlock16(nOffset));
    EXPECT_EQ(buf[0], 0x1E);
    EXPECT_EQ(buf[1], 0x00);
    EXPECT_EQ(seq.GetDataLength(), 32u);

    EXPECT_TRUE(seq.WriteBlock8("ab", 2));
    EXPECT_TRUE(seq.WriteBlock16("", 0));
    EXPECT_EQ(std::vector<BYTE>(buf.begin() + 32, buf.begin() + 37),
              (std::vector<BYTE>{2, 'a', 'b', 0, 0}));

    // A placeholder behind the position, or a failed Begin, cannot be ended.
    EXPECT_FALSE(seq.EndBlock16(60));
    EXPECT_FALSE(seq.EndBlock8(-1));

    // Reading back with block reads only.
    CSequence in(buf.data(), 37, 0);
    const BYTE* p;
    UINT nLen;
    ASSERT_TRUE(in.ReadBlock16Ptr(&p, &nLen));
    EXPECT_EQ(nLen, 30u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), nLen), std::string(30, 'x'));
    ASSERT_TRUE(in.ReadBlock8Ptr(&p, &nLen));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), nLen), "ab");
    // An empty 16-bit block gives NULL, an empty 8-bit block a pointer.
    ASSERT_TRUE(in.ReadBlock16Ptr(&p, &nLen));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(nLen, 0u);
    BYTE zero = 0;
    CSequence empty8(&zero, 1, 1);
    ASSERT_TRUE(empty8.ReadBlock8Ptr(&p, &nLen));
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(nLen, 0u);
}

TEST(Sequence, BlockLengthsThatDoNotFitTheirFieldFail) {
    std::vector<BYTE> buf(70000);
    CSequence seq(buf.data(), static_cast<UINT>(buf.size()), 0);
    int nOffset = seq.BeginBlock8();
    std::vector<BYTE> big(300, 7);
    ASSERT_TRUE(seq.Write(big.data(), 300));
    EXPECT_FALSE(seq.EndBlock8(nOffset));
    EXPECT_TRUE(seq.IsOverflow());

    // One call that could only store the low bits of its count is refused.
    seq.Attach(buf.data(), static_cast<UINT>(buf.size()), 0);
    EXPECT_FALSE(seq.WriteBlock8(big.data(), 256));
    EXPECT_TRUE(seq.WriteBlock8(big.data(), 255));
    std::vector<BYTE> huge(65536, 1);
    EXPECT_FALSE(seq.WriteBlock16(huge.data(), 65536));
    EXPECT_EQ(seq.GetPosition(), 256u);

    BYTE small[4];
    CSequence tight(small, 4, 0);
    EXPECT_EQ(tight.BeginBlock16(), 0);
    EXPECT_EQ(tight.BeginBlock16(), -1);
    EXPECT_TRUE(tight.WriteBlock8("a", 1));  // exactly fills the buffer
    EXPECT_FALSE(tight.WriteBlock8("", 0));
}

TEST(Sequence, StringReadsStopAtTheDataLength) {
    char buf[16] = "ab\0cdef";  // "cdef" has no zero inside the data length 7
    CSequence seq(buf, sizeof(buf), 7);
    const char* psz;
    ASSERT_TRUE(seq.ReadStringPtr(&psz));
    EXPECT_STREQ(psz, "ab");
    EXPECT_FALSE(seq.ReadStringPtr(&psz));
    EXPECT_STREQ(psz, "");
    EXPECT_EQ(seq.GetPosition(), 3u);

    char out[3];
    seq.Attach(buf, sizeof(buf), 8);
    ASSERT_TRUE(seq.ReadString(out, 3));
    EXPECT_STREQ(out, "ab");
    ASSERT_TRUE(seq.ReadString(out, 3));  // cut, but moves past all of "cdef"
    EXPECT_STREQ(out, "cd");
    EXPECT_EQ(seq.GetPosition(), 8u);
    EXPECT_FALSE(seq.ReadString(out, 3));
    EXPECT_FALSE(seq.ReadString(out, 0));

    // A data length above the capacity never lets a read pass the buffer.
    char four[4] = {'w', 'x', 'y', 'z'};
    CSequence lying(four, 4, 1000);
    EXPECT_FALSE(lying.ReadStringPtr(&psz));
    char target[8];
    EXPECT_FALSE(lying.Read(target, 5));
    EXPECT_TRUE(lying.Read(target, 4));
}

TEST(Sequence, BlockReadsStopAtTheCapacity) {
    // A 16-bit length of 200 in a 10-byte packet.
    BYTE packet[10] = {200, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    CSequence seq(packet, sizeof(packet), 0);
    BYTE target[256];
    UINT nLen = 99;
    EXPECT_FALSE(seq.ReadBlock16(target, sizeof(target), &nLen));
    const BYTE* p;
    EXPECT_FALSE(seq.ReadBlock16Ptr(&p, &nLen));
    CSequence sub;
    EXPECT_FALSE(seq.ReadBlock16Seq(sub));
    EXPECT_EQ(seq.GetPosition(), 0u);

    packet[0] = 8;
    EXPECT_FALSE(seq.ReadBlock16(target, 7, &nLen));  // target too small
    EXPECT_EQ(target[0], 0);                          // but zero-filled
    ASSERT_TRUE(seq.ReadBlock16Seq(sub));
    EXPECT_EQ(sub.GetCapacity(), 8u);
    EXPECT_EQ(sub.GetDataLength(), 8u);
    EXPECT_EQ(sub.GetBuffer(), packet + 2);
    BYTE first;
    ASSERT_TRUE(sub.Read(&first, 1));
    EXPECT_EQ(first, 1);

    // The length field itself must lie within the capacity.
    BYTE one = 1;
    CSequence lone(&one, 1, 1);
    EXPECT_FALSE(lone.ReadBlock16Ptr(&p, &nLen));
    EXPECT_FALSE(lone.ReadBlock8(target, sizeof(target), &nLen));
    CSequence none;
    EXPECT_FALSE(none.ReadBlock8Ptr(&p, &nLen));
    EXPECT_FALSE(none.Write("a", 1));
}

}  // namespace
