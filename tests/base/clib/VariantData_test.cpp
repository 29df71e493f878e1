#include "base/clib/VariantData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Value(const CVariantData& data, BYTE key) {
    const BYTE* p = data.GetValuePtr(key);
    int n = data.GetValueLen(key);
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p), n) : "<none>";
}

UINT LengthInSlot(const std::vector<BYTE>& buf, int nSlot) {
    UINT n;
    std::memcpy(&n, &buf[1 + 5 * nSlot + 1], 4);
    return n;
}

TEST(VariantData, AttachFormatsOrChecksTheBuffer) {
    std::vector<BYTE> buf(64, 0xEE);
    CVariantData data;
    EXPECT_FALSE(data.IsValid());
    EXPECT_EQ(data.GetValueLen(1), -1);
    EXPECT_FALSE(data.SetValue(1, "x", 1));

    EXPECT_FALSE(data.Attach(buf.data(), 20, 0));
    EXPECT_FALSE(data.Attach(buf.data(), 10, 11));
    ASSERT_TRUE(data.Attach(buf.data(), 64, 0));
    EXPECT_EQ(data.GetDataLength(), 21u);
    EXPECT_EQ(buf, std::vector<BYTE>(64, 0));

    // A buffer made by one object is attached by another as it is.
    ASSERT_TRUE(data.SetValue(7, "seven", 5));
    ASSERT_TRUE(data.SetString(9, 0, "nine"));
    CVariantData other;
    ASSERT_TRUE(other.Attach(buf.data(), 64, data.GetDataLength()));
    EXPECT_EQ(Value(other, 7), "seven");
    EXPECT_EQ(Value(other, 9), std::string("nine\0", 5));

    // Lengths that do not add up exactly to the data length are refused.
    EXPECT_FALSE(other.Attach(buf.data(), 64, data.GetDataLength() + 1));
    EXPECT_FALSE(other.IsValid());
    EXPECT_FALSE(other.Attach(buf.data(), 64, data.GetDataLength() - 1));
    buf[2 + 5] = 0xFF;  // second slot's length made huge
    EXPECT_FALSE(other.Attach(buf.data(), 64, data.GetDataLength()));
    std::vector<BYTE> shortTable = {6, 0, 0, 0, 0};
    EXPECT_FALSE(other.Attach(shortTable.data(), 5, 5));
}

TEST(VariantData, KeyTableGrowsAndShrinksByFourSlots) {
    std::vector<BYTE> buf(200);
    CVariantData data;
    ASSERT_TRUE(data.Attach(buf.data(), 200, 0));
    const char* kValues[] = {"a", "bb", "ccc", "dddd", "eeeee"};
    UINT nValueBytes = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(data.SetValue(static_cast<BYTE>(10 + i), kValues[i], i + 1));
        nValueBytes += i + 1;
    }
    EXPECT_EQ(data.GetDataLength(), 21u + nValueBytes);

    CVariantGrowth growth;
    ASSERT_TRUE(data.SetValue(14, kValues[4], 5, &growth));
    nValueBytes += 5;
    EXPECT_EQ(data.GetDataLength(), 41u + nValueBytes);
    EXPECT_EQ(buf[0], 5);
    EXPECT_EQ(growth.pValue, buf.data() + 41 + 10);
    EXPECT_EQ(growth.nLength, 5u);
    EXPECT_EQ(growth.nRoomBefore, 200u - (41 + 10));
    EXPECT_EQ(*growth.pDataLength, data.GetDataLength());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Value(data, static_cast<BYTE>(10 + i)), kValues[i]);
    // The value area starts behind eight slots.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[41]), 3), "abb");

    // Deleting the fifth key shrinks the table back to four slots.
    ASSERT_TRUE(data.DeleteKey(14));
    EXPECT_EQ(data.GetDataLength(), 21u + 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[21]), 10), "abbcccdddd");
    EXPECT_FALSE(data.DeleteKey(14));
    CVariantData check;
    EXPECT_TRUE(check.Attach(buf.data(), 200, data.GetDataLength()));

    // Deleting from the middle moves the slots and the values behind it.
    ASSERT_TRUE(data.DeleteKey(11));
    EXPECT_EQ(Value(data, 12), "ccc");
    EXPECT_EQ(Value(data, 13), "dddd");
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(buf[1 + 5 * 3], 0);  // the freed slot is zero
    BYTE nSlot;
    EXPECT_EQ(data.FindKey(13, &nSlot), 4);
    EXPECT_EQ(nSlot, 2);
}

TEST(VariantData, ReplacingMovesTheFollowingValues) {
    std::vector<BYTE> buf(64);
    CVariantData data;
    ASSERT_TRUE(data.Attach(buf.data(), 64, 0));
    ASSERT_TRUE(data.SetValue(1, "abc", 3));
    ASSERT_TRUE(data.SetValue(2, "xy", 2));
    CVariantGrowth growth = {};
    ASSERT_TRUE(data.SetValue(1, "ABCDE", 5, &growth));
    EXPECT_EQ(growth.pValue, nullptr);  // filled only for an added key
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[21]), 7), "ABCDExy");
    EXPECT_EQ(LengthInSlot(buf, 0), 5u);
    EXPECT_EQ(data.GetDataLength(), 28u);

    // A value that would not fit leaves everything as it was.
    std::vector<BYTE> before = buf;
    std::string big(40, 'z');
    EXPECT_FALSE(data.SetValue(2, big.data(), 40));
    EXPECT_FALSE(data.SetValue(3, big.data(), 40));
    EXPECT_EQ(buf, before);
    EXPECT_EQ(data.GetDataLength(), 28u);

    // A value taken from the buffer itself.
    ASSERT_TRUE(data.SetValue(3, data.GetValuePtr(1), 5));
    EXPECT_EQ(Value(data, 3), "ABCDE");
    ASSERT_TRUE(data.SetValue(1, data.GetValuePtr(2), 2));
    EXPECT_EQ(Value(data, 1), "xy");
    ASSERT_TRUE(data.SetValue(2, "", 0));
    EXPECT_EQ(data.GetValueLen(2), 0);
}

TEST(VariantData, StringsAndCopiesOut) {
    std::vector<BYTE> buf(128);
    CVariantData data;
    ASSERT_TRUE(data.Attach(buf.data(), 128, 0));
    ASSERT_TRUE(data.SetString(1, 4, "ABCDEF"));
    EXPECT_EQ(Value(data, 1), std::string("ABC\0", 4));
    ASSERT_TRUE(data.SetString(2, 0, "ABCDEF"));
    EXPECT_EQ(data.GetValueLen(2), 7);
    ASSERT_TRUE(data.SetString(3, 10, "ABCDEF", 2));
    EXPECT_EQ(Value(data, 3), std::string("AB\0", 3));

    char out[8];
    std::memset(out, 'q', sizeof(out));
    EXPECT_EQ(data.GetValue(2, out, 6), -1);  // one byte short
    EXPECT_EQ(std::string(out, 6), std::string(6, '\0'));
    EXPECT_EQ(data.GetValue(2, out, 8), 7);
    EXPECT_STREQ(out, "ABCDEF");
    EXPECT_EQ(data.GetValue(9, out, 8), -1);
    EXPECT_TRUE(data.HasKey(3));
    EXPECT_FALSE(data.HasKey(4));
    EXPECT_EQ(data.GetValuePtr(4), nullptr);
}

TEST(VariantData, HoldsAtMost255Keys) {
    std::vector<BYTE> buf(2000);
    CVariantData data;
    ASSERT_TRUE(data.Attach(buf.data(), 2000, 0));
    for (int k = 0; k < 255; ++k)
        ASSERT_TRUE(data.SetValue(static_cast<BYTE>(k), "v", 1)) << k;
    EXPECT_EQ(data.GetDataLength(), 1u + 5 * 256 + 255);
    EXPECT_FALSE(data.SetValue(255, "v", 1));
    EXPECT_TRUE(data.SetValue(254, "w", 1));  // replacing still works
    for (int k = 254; k >= 0; --k)
        ASSERT_TRUE(data.DeleteKey(static_cast<BYTE>(k))) << k;
    EXPECT_EQ(data.GetDataLength(), 21u);
}

}  // namespace
