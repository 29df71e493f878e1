/*
 * Checks how tick records from the wire become TickInfo values. Record lays out the bytes and
 * FromWire decodes them, with the market number deciding how bytes 16 and 17 are read;
 * FromWireList does the same over a body of records and marks after-hours ticks by breed. The
 * cases cover whole records, records cut short, the after-hours rule alone, and lists whose stated
 * count disagrees with the bytes present.
 */
#include "ui/intraday/TickInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One wire tick record, little-endian, as the peer writes it.
std::vector<uint8_t> Record(int32_t nSecond, float fPrice, uint32_t nVolume, int32_t nDif,
                            uint8_t b16, uint8_t b17) {
    std::vector<uint8_t> bytes(TickInfo::kWireSize);
    std::memcpy(bytes.data(), &nSecond, 4);
    std::memcpy(bytes.data() + 4, &fPrice, 4);
    std::memcpy(bytes.data() + 8, &nVolume, 4);
    std::memcpy(bytes.data() + 12, &nDif, 4);
    bytes[16] = b16;
    bytes[17] = b17;
    return bytes;
}

// Bytes 0x10 0x27 show both readings: in market 47 they are one flag, 0x2710 = 10000, while in
// market 22 they are two fields, 16 and 39. The fields of the other reading stay 0.
TEST(TickInfoTest, DecodesTheRecordUnderTheMarketRule) {
    struct Case {
        int32_t nMarket;
        uint8_t b16, b17;
        int32_t nInOut;
        int8_t nHkType, nHkInOut;
    };
    const Case cases[] = {
        {71, 0x01, 0x00, 0, 1, 0},      // Hong Kong class: two bytes of their own
        {1, 0x01, 0x00, 1, 0, 0},       // the same bytes elsewhere: one 16-bit flag
        {0, 0xFF, 0xFF, -1, 0, 0},      // sign-extended, not 65535
        {31, 0xFF, 0x01, 0, -1, 1},     // signed bytes
        {22, 0x10, 0x27, 0, 16, 39},    // every market of the class
        {47, 0x10, 0x27, 10000, 0, 0},  // futures: the short side
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Record(-5, 10.5F, 4000000000U, -10, c.b16, c.b17);
        const TickInfo tick = TickInfo::FromWire(bytes, c.nMarket);
        SCOPED_TRACE(c.nMarket);
        EXPECT_EQ(tick.second, -5);
        EXPECT_EQ(tick.nowPrice, 10.5F);
        EXPECT_EQ(tick.nowVol, 4000000000U);  // unsigned, no sign extension
        EXPECT_EQ(tick.volinstock_dif, -10);
        EXPECT_EQ(tick.inOutFlag, c.nInOut);
        EXPECT_EQ(tick.hkttflag, c.nHkType);
        EXPECT_EQ(tick.hkinoutflag, c.nHkInOut);
        EXPECT_EQ(tick.nphflag, 0);
    }
}

// A field counts only when its last byte is inside the span. Seven bytes give the time but no
// price, which needs eight. Seventeen bytes hold half of the 16-bit flag in market 1, so it stays
// 0, yet in market 71 byte 16 is a field of its own and is read.
TEST(TickInfoTest, ShortRecordsReadOnlyTheFieldsTheyHoldWhole) {
    const std::vector<uint8_t> whole = Record(34200, 9.99F, 700, 3, 0x01, 0x00);
    struct Case {
        size_t nSize;
        int32_t nMarket;
        TickInfo expected;
    };
    TickInfo none;
    TickInfo timeOnly;
    timeOnly.second = 34200;
    TickInfo noFlag = timeOnly;
    noFlag.nowPrice = 9.99F;
    noFlag.nowVol = 700;
    noFlag.volinstock_dif = 3;
    TickInfo hkFirstByte = noFlag;
    hkFirstByte.hkttflag = 1;
    const Case cases[] = {
        {0, 0, none},     {3, 0, none},    {4, 0, timeOnly},
        {7, 0, timeOnly}, {17, 1, noFlag}, {17, 71, hkFirstByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSize);
        // The buffer behind the span is whole, so a read past the span's end would bring in real
        // values and fail the comparison.
        const TickInfo tick =
            TickInfo::FromWire(std::span<const uint8_t>(whole.data(), c.nSize), c.nMarket);
        EXPECT_EQ(tick, c.expected);
    }
}

// The time limit is inclusive: 15:03:00 is second 54180 and sets the flag, 54179 does not.
TEST(TickInfoTest, AfterHoursRuleByBreedTimeAndFlag) {
    struct Case {
        const char* pszBreed;
        int64_t nSecond;
        int32_t nInOut;
        int32_t nExpected;
    };
    const Case cases[] = {
        {"KCB", 15 * 3600 + 3 * 60, 0, 1},       // 15:03:00
        {"KCB", 15 * 3600 + 2 * 60 + 59, 0, 0},  // 15:02:59
        {"KCB", 10 * 3600, 5, 1},                // the fixed-price flag at any time
        {"KCB", 0, 0, 0},                        // no time
        {"CYB", 16 * 3600, 1, 1},
        {"AGG", 16 * 3600, 5, 0},  // other breeds never
        {"", 16 * 3600, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszBreed) + " " + std::to_string(c.nSecond));
        TickInfo tick;
        tick.second = c.nSecond;
        tick.inOutFlag = c.nInOut;
        // A value the rule never gives here, so that both 0 and 1 must have been written by it.
        tick.nphflag = 7;
        tick.ApplyAfterHoursRule(TickInfo::IsAfterHoursBreed(c.pszBreed));
        EXPECT_EQ(tick.nphflag, c.nExpected);
    }
}

// The list is as long as the smaller of the stated count and the whole records present, with a
// negative count taken as 0: against three whole records, 2 gives 2 and 32767 gives 3.
TEST(TickInfoTest, ListTakesOnlyTheRecordsThatFitWhole) {
    std::vector<uint8_t> body;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> r = Record(15 * 3600 + 5 * 60 + i, 20.0F + i, 100U + i, 0, 0, 0);
        body.insert(body.end(), r.begin(), r.end());
    }
    // FromWire alone would decode a time and a price from these ten bytes, so the list has to drop
    // the tail itself.
    body.resize(body.size() + 10, 0xAA);  // a fourth record cut short
    struct Case {
        int64_t nCount;
        size_t nTaken;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 3}, {32767, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCount);
        const std::vector<TickInfo> ticks = TickInfo::FromWireList(body, c.nCount, 1, "KCB");
        ASSERT_EQ(ticks.size(), c.nTaken);
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i].nowVol, 100U + i);
            EXPECT_EQ(ticks[i].nphflag, 1);  // after 15:03 on the board
        }
    }
}

}  // namespace
