#include "net/trading/TcParameterSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/net/trading/TradingFixtures.h"
#include "tests/support/VerifyCapture.h"

namespace {

// The IDs of the items in area order.
std::vector<int> ItemIDs(const CTcParameterSet& set) {
    std::vector<int> ids;
    const BYTE* pPos = set.GetBuffer();
    WORD wID;
    while (set.GetNextItem(pPos, &wID))
        ids.push_back(wID);
    return ids;
}

std::string Text(const CTcParameterSet& set, WORD wID, const char* pszDefault = "?") {
    char sz[64];
    return set.GetString(wID, sz, sizeof(sz), pszDefault);
}

TEST(TcParameterSet, EmptySetHasOnlyTheEndMark) {
    CTcParameterSet set;
    EXPECT_EQ(set.GetUsedLength(), 6u);
    EXPECT_EQ(set.GetBuffer(), nullptr);
    EXPECT_FALSE(set.IsOverflow());
    const BYTE* pPos = set.GetBuffer();
    WORD wID;
    EXPECT_FALSE(set.GetNextItem(pPos, &wID));
    EXPECT_EQ(Text(set, 5, "dflt"), "dflt");
    char sz[8];
    EXPECT_STREQ(set.GetString(5, sz, sizeof(sz), nullptr), "");
}

TEST(TcParameterSet, ReplacingAnItemKeepsItsPlace) {
    CTcParameterSet set;
    ASSERT_TRUE(set.SetByte(10, 7));
    ASSERT_TRUE(set.SetLong(11, -5));
    ASSERT_TRUE(set.SetString(12, "abc", FALSE));
    EXPECT_EQ(set.GetUsedLength(), 6u + 7 + 10 + 10);
    // Same ID, another type and size: the item stays first.
    ASSERT_TRUE(set.SetString(10, "hello", FALSE));
    EXPECT_EQ(ItemIDs(set), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(set.GetUsedLength(), 6u + 12 + 10 + 10);
    EXPECT_EQ(Text(set, 10), "hello");
    EXPECT_EQ(Text(set, 11), "-5");
    EXPECT_EQ(Text(set, 12), "abc");
    // Removing the middle item closes the gap; removing an absent one does nothing.
    set.RemoveItem(11);
    EXPECT_EQ(ItemIDs(set), (std::vector<int>{10, 12}));
    EXPECT_EQ(set.GetUsedLength(), 6u + 12 + 10);
    set.RemoveItem(99);
    EXPECT_EQ(set.GetUsedLength(), 6u + 12 + 10);
    // A value copied from inside the set itself.
    const BYTE* pData = nullptr;
    ASSERT_NE(set.FindItem(12, &pData), nullptr);
    ASSERT_TRUE(set.SetItem(TCPARAM_STRING, 0, 0, 10, pData, 4));
    EXPECT_EQ(Text(set, 10), "abc");
    EXPECT_EQ(Text(set, 12), "abc");
}

TEST(TcParameterSet, TheAreaNeverReachesItsSize) {
    struct Case {
        size_t nChars;
        bool bFits;
        DWORD dwUsed;
    } cases[] = {
        {4082, true, 4095},  // item of 4089 bytes
        {4083, false, 6},    // 4090 would make the used length 4096
        {70000, false, 6},   // longer than a 16-bit length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nChars);
        CTcParameterSet set;
        std::string text(c.nChars, 'x');
        EXPECT_EQ(set.SetString(1, text.c_str(), FALSE) != FALSE, c.bFits);
        EXPECT_EQ(set.IsOverflow() != FALSE, !c.bFits);
        EXPECT_EQ(set.GetUsedLength(), c.dwUsed);
    }
}

TEST(TcParameterSet, OverflowSticksUntilCopiedFromACleanSet) {
    CTcParameterSet set;
    ASSERT_TRUE(set.SetByte(1, 1));
    ASSERT_FALSE(set.SetString(2, std::string(4090, 'y').c_str(), FALSE));
    ASSERT_TRUE(set.IsOverflow());
    EXPECT_FALSE(set.SetByte(1, 2));  // even an item that exists
    EXPECT_EQ(set.GetByte(1, 0), 1);
    set.Clear();
    EXPECT_TRUE(set.IsOverflow());
    EXPECT_EQ(set.GetUsedLength(), 6u);
    EXPECT_FALSE(set.SetByte(1, 2));

    CTcParameterSet overflowed;
    overflowed.CopyFrom(&set);
    EXPECT_TRUE(overflowed.IsOverflow());
    CTcParameterSet clean;
    ASSERT_TRUE(clean.SetLong(3, 33));
    set.CopyFrom(&clean);
    EXPECT_FALSE(set.IsOverflow());
    EXPECT_EQ(set.GetLong(3, 0), 33);
    overflowed.CopyFrom(nullptr);
    EXPECT_FALSE(overflowed.IsOverflow());
    EXPECT_TRUE(overflowed.SetByte(1, 2));
}

TEST(TcParameterSet, RawItemsReplaceEachOther) {
    CTcParameterSet set;
    ASSERT_TRUE(set.SetRawData("attach", 6));
    EXPECT_EQ(set.GetRawDataLength(), 6);
    ASSERT_NE(set.GetRawData(), nullptr);
    EXPECT_EQ(std::memcmp(set.GetRawData(), "attach", 6), 0);
    ASSERT_TRUE(set.SetRawBody("body!", 5));
    EXPECT_EQ(ItemIDs(set), (std::vector<int>{0}));
    EXPECT_EQ(set.GetRawData(), nullptr);
    EXPECT_EQ(set.GetRawDataLength(), 0);

    char sz[8];
    DWORD dwLength = 99;
    EXPECT_TRUE(set.GetRawBody(sz, sizeof(sz), &dwLength));
    EXPECT_EQ(std::string(sz, dwLength), "body!");
    EXPECT_FALSE(set.GetRawBody(sz, 4, &dwLength));
    EXPECT_FALSE(set.GetRawBody(nullptr, sizeof(sz), &dwLength));
    EXPECT_FALSE(set.GetRawBody(sz, 0, &dwLength));
    CTcParameterSet none;
    EXPECT_TRUE(none.GetRawBody(sz, sizeof(sz), &dwLength));
    EXPECT_EQ(dwLength, 0u);
}

TEST(TcParameterSet, ReadersConvertEveryType) {
    CTcParameterSet set;
    ASSERT_TRUE(set.SetByte(1, 200));
    ASSERT_TRUE(set.SetDword(2, 4294967295u));
    ASSERT_TRUE(set.SetLong(3, -42));
    ASSERT_TRUE(set.SetString(4, "300.75", FALSE));
    ASSERT_TRUE(set.SetBinary(5, "\x01\x02", 2, TRUE, 1));
    ASSERT_TRUE(set.SetItem(TCPARAM_INT, 0, 0, 6, "\x10\x00\x00\x00", 4));

    struct Case {
        WORD wID;
        const char* pszText;
        LONG nLong;
        BYTE cByte;
        double dValue;
    } cases[] = {
        {1, "200", 200, 200, 200},
        {2, "-1", -1, 255, 4294967295.0},
        {3, "-42", -42, static_cast<BYTE>(-42), -42},
        {4, "300.75", 300, static_cast<BYTE>(300), 300.75},
        {5, "", 0, 0, 0},
        {6, "16", 16, 16, 16},
        {9, "none", 77, 7, 1.5},  // absent: the defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wID);
        EXPECT_EQ(Text(set, c.wID, "none"), c.pszText);
        EXPECT_EQ(set.GetLong(c.wID, 77), c.nLong);
        EXPECT_EQ(set.GetByte(c.wID, 7), c.cByte);
        EXPECT_DOUBLE_EQ(set.GetDouble(c.wID, 1.5), c.dValue);
        BYTE c8 = 1;
        EXPECT_EQ(set.GetChar(c.wID, &c8) != FALSE, c.wID != 9);
        if (c.wID != 9) {
            EXPECT_EQ(c8, c.cByte);
        }
    }
    // By position: the index of the item count gives the default.
    char sz[16];
    EXPECT_STREQ(set.GetStringAt(1, sz, sizeof(sz), "d"), "-1");
    EXPECT_STREQ(set.GetStringAt(6, sz, sizeof(sz), "d"), "d");
    EXPECT_STREQ(set.GetStringAt(-1, sz, sizeof(sz), "d"), "d");
    // Texts are cut to the buffer.
    EXPECT_STREQ(set.GetString(4, sz, 4, nullptr), "300");
}

TEST(TcParameterSet, FloatDecimalsStayWithinRange) {
    struct Case {
        int nDecimals;
        float value;
        const char* pszText;
    } cases[] = {
        {2, 3.14159f, "3.14"},
        {0, 2.5f, "2"},
        {-7, 12.75f, "13"},  // below 0: no decimals
        {15, 0.5f, "0.500000000000000"},
        {99, 0.5f, "0.500000000000000"},  // above 15: 15
        {2147483647, 1.0f, "1.000000000000000"},
        {2, -0.001f, "0.00"},  // rounded to zero: no sign
        {0, -0.4f, "0"},
        {2, -0.5f, "-0.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nDecimals);
        CTcParameterSet set;
        ASSERT_TRUE(set.SetFloat(1, c.nDecimals, c.value));
        EXPECT_EQ(Text(set, 1), c.pszText);
    }
    // The largest float with 15 decimals is written whole, not cut.
    CTcParameterSet set;
    ASSERT_TRUE(set.SetFloat(1, 15, 3.4028235e38f));
    char sz[80];
    std::string text = set.GetString(1, sz, sizeof(sz), nullptr);
    EXPECT_EQ(text.size(), 39u + 1 + 15);
    EXPECT_EQ(text.substr(0, 9), "340282346");
}

TEST(TcParameterSet, DoubleAmountsKeepTheirDigits) {
    struct Case {
        int nDecimals;
        double value;
        const char* pszText;
    } cases[] = {
        {2, 0.615, "0.62"},  // the binary value lies below the tie
        {0, 16777217.0, "16777217"},
        {2, 16777217.0, "16777217.00"},
        {0, 2.5, "3"},  // ties go away from zero
        {0, -2.5, "-3"},
        {2, -0.615, "-0.62"},
        {2, 9.995, "10.00"},  // the carry reaches the whole part
        {1, 99.96, "100.0"},
        {3, 1234567890123.4567, "1234567890123.457"},
        {-1, 7.5, "8"},                  // below 0: no decimals
        {40, 0.1, "0.100000000000000"},  // above 15: 15
        {2, 0.004, "0.00"},
        {4, 1e-7, "0.0000"},
        // Rounded to zero: no sign.
        {2, -0.004, "0.00"},
        {0, -0.4, "0"},
        {2, -0.0, "0.00"},
        {4, -1e-7, "0.0000"},
        {2, -0.005, "-0.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CTcParameterSet set;
        ASSERT_TRUE(set.SetFloat(1, c.nDecimals, c.value));
        EXPECT_EQ(Text(set, 1), c.pszText);
    }
    // The largest double is written whole.
    CTcParameterSet set;
    ASSERT_TRUE(set.SetFloat(1, 15, 1.7976931348623157e308));
    char sz[400];
    std::string text = set.GetString(1, sz, sizeof(sz), nullptr);
    EXPECT_EQ(text.size(), 309u + 1 + 15);
    EXPECT_EQ(text.substr(0, 17), "17976931348623157");
}

TEST(TcParameterSet, ExportWritesTypesOneToSixAsFields) {
    CTcParameterSet set;
    ASSERT_TRUE(set.SetString(120, "A001", FALSE));
    ASSERT_TRUE(set.SetDword(125, 4294967295u));
    ASSERT_TRUE(set.SetString(134, "secret", TRUE));
    ASSERT_TRUE(set.SetRawData("x", 1));  // not a field
    ASSERT_TRUE(set.SetByte(1251, 9));
    ASSERT_TRUE(set.SetItem(TCPARAM_INT, 0, 0, 1235, "\x05\x00\x00\x00", 4));

    std::vector<char> buffer(4096);
    CIXCommon request(&FixtureDict());
    ASSERT_TRUE(
        request.CreateStructToNodeWrite(100, buffer.data(), static_cast<DWORD>(buffer.size())));
    ASSERT_TRUE(set.ExportToIX(&request));
    ASSERT_TRUE(request.AddEOL());
    ASSERT_TRUE(request.SetEOR());
    std::string text(buffer.data(), request.GetDataLength());
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;

    Received received(text);
    CIXCommon reader(&FixtureDict());
    ASSERT_TRUE(reader.CreateStructToHostRead(100, received.Data(), received.Size()));
    ASSERT_TRUE(reader.MoveToLine(1));
    char sz[64];
    EXPECT_STREQ(reader.GetItemValueFromID(120, sz, sizeof(sz)), "A001");
    EXPECT_STREQ(reader.GetItemValueFromID(125, sz, sizeof(sz)), "-1");
    EXPECT_STREQ(reader.GetItemValueFromID(134, sz, sizeof(sz), true), "secret");
    EXPECT_STREQ(reader.GetItemValueFromID(1251, sz, sizeof(sz)), "9");
    EXPECT_STREQ(reader.GetItemValueFromID(1235, sz, sizeof(sz)), "5");

    // An overflowed set is reported and still exports what it holds.
    VerifyCapture capture;
    ASSERT_FALSE(set.SetString(1, std::string(4090, 'z').c_str(), FALSE));
    CIXCommon again(&FixtureDict());
    ASSERT_TRUE(
        again.CreateStructToNodeWrite(100, buffer.data(), static_cast<DWORD>(buffer.size())));
    EXPECT_TRUE(set.ExportToIX(&again));
    EXPECT_TRUE(capture.Saw("!IsOverflow()"));
}

TEST(TcParameterSet, BinaryItemsKeepTheirFlags) {
    CTcParameterSet set;
    const BYTE aby[] = {0, 1, 2, 0xFF};
    ASSERT_TRUE(set.SetBinary(300, aby, sizeof(aby), TRUE, 1));
    const BYTE* pData = nullptr;
    const BYTE* pHead = set.FindItem(300, &pData);
    ASSERT_NE(pHead, nullptr);
    // type 6, flag bit 8, extra bit 9
    EXPECT_EQ(pHead[0], TCPARAM_BINARY);
    EXPECT_EQ(pHead[1], 0x03);
    EXPECT_EQ(std::memcmp(pData, aby, sizeof(aby)), 0);

    std::vector<char> buffer(4096);
    CIXCommon request(&FixtureDict());
    ASSERT_TRUE(
        request.CreateStructToNodeWrite(1300, buffer.data(), static_cast<DWORD>(buffer.size())));
    ASSERT_TRUE(set.ExportToIX(&request));
    ASSERT_TRUE(request.AddEOL());
    ASSERT_TRUE(request.SetEOR());
    Received received(std::string(buffer.data(), request.GetDataLength()));
    CIXCommon reader(&FixtureDict());
    ASSERT_TRUE(reader.CreateStructToHostRead(1300, received.Data(), received.Size()));
    ASSERT_TRUE(reader.MoveToLine(1));
    BYTE abyOut[16];
    WORD wLength = 0;
    ASSERT_TRUE(
        reader.GetItemRawBinaryValueFromID(300, sizeof(abyOut), abyOut, &wLength, true, true));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abyOut), wLength),
              std::string(reinterpret_cast<const char*>(aby), sizeof(aby)));
}

}  // namespace
