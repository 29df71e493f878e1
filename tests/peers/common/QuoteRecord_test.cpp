// The peer's quote records read back at the offsets of the record tables,
// with readers of this file's own: a misplaced field, a wrong length or a
// code that is not NUL-terminated shows here before it misleads a core test.
#include "tests/peers/common/QuoteRecord.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/peers/common/InetFrame.h"

namespace {

uint32_t U32At(const std::string& s, size_t n) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[n])) |
           static_cast<uint32_t>(static_cast<uint8_t>(s[n + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[n + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[n + 3])) << 24;
}

uint16_t U16At(const std::string& s, size_t n) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[n]) | static_cast<uint8_t>(s[n + 1]) << 8);
}

float FloatAt(const std::string& s, size_t n) {
    uint32_t u = U32At(s, n);
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}

TEST(QuoteRecord, FieldsSitAtTheirTableOffsets) {
    peer::QuoteFields f;
    f.key = {-2, "600036"};
    f.nTime = 93015;
    f.nItemNum = 7001;
    f.fClose = 10.5f;
    f.fOpen = 10.6f;
    f.fHigh = 11.25f;
    f.fLow = 10.25f;
    f.fNow = 11.0f;
    f.nSnap32 = 0x32323232;
    f.nVol = 123456;
    f.nRestVol = 42;
    f.fVolume = 1234.5f;
    f.nSnap74 = 0x74747474;
    f.nSnap66 = 0x66666666;
    f.abSnapBytes[0] = 0x52;
    f.abSnapBytes[1] = 0x53;
    f.abSnapBytes[2] = 0x18;
    f.fPHVolume = 77.5f;
    for (int i = 0; i < 10; ++i)
        f.levels.push_back(peer::PatternLevel(i));
    const std::string r = peer::QuoteRecord(f);
    ASSERT_EQ(r.size(), 299u);  // 99 + 20 x 10
    EXPECT_EQ(static_cast<int16_t>(U16At(r, 0)), -2);
    EXPECT_EQ(r.substr(2, 22), std::string("600036") + std::string(16, '\0'));
    EXPECT_EQ(static_cast<uint8_t>(r[24]), 10);
    EXPECT_EQ(r.substr(25, 10), std::string(10, '\0'));
    struct Integer {
        size_t nAt;
        uint32_t n;
    } const integers[] = {{35, 93015}, {39, 7001},       {63, 0x32323232}, {67, 123456},
                          {71, 42},    {79, 0x74747474}, {83, 0x66666666}};
    for (const Integer& c : integers)
        EXPECT_EQ(U32At(r, c.nAt), c.n) << c.nAt;
    struct Real {
        size_t nAt;
        float f;
    } const reals[] = {{43, 10.5f}, {47, 10.6f},   {51, 11.25f}, {55, 10.25f},
                       {59, 11.0f}, {75, 1234.5f}, {90, 77.5f}};
    for (const Real& c : reals)
        EXPECT_EQ(FloatAt(r, c.nAt), c.f) << c.nAt;
    EXPECT_EQ(r.substr(87, 3), "\x52\x53\x18");
    EXPECT_EQ(r.substr(94, 5), std::string(5, '\0'));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.substr(99 + 20 * static_cast<size_t>(i), 20), peer::PatternLevel(i)) << i;
}

TEST(QuoteRecord, LengthsFollowTheLevelAndOrderCounts) {
    peer::QuoteFields quote;
    EXPECT_EQ(peer::QuoteRecord(quote).size(), 99u);
    quote.levels = {"short", std::string(30, 'x')};  // padded and cut to 20 bytes
    std::string r = peer::QuoteRecord(quote);
    ASSERT_EQ(r.size(), 139u);
    EXPECT_EQ(r.substr(99, 20), std::string("short") + std::string(15, '\0'));
    EXPECT_EQ(r.substr(119, 20), std::string(20, 'x'));
    // A code of 22 characters or more keeps its terminating NUL.
    quote.key.code = std::string(30, '7');
    r = peer::QuoteRecord(quote);
    EXPECT_EQ(r.substr(2, 22), std::string(21, '7') + '\0');

    peer::QueueFields queue;
    queue.key = {0, "000001"};
    queue.fBid = 9.5f;
    queue.fAsk = 9.51f;
    queue.bidOrders = {100, 200, 65535};
    queue.askOrders = {7};
    r = peer::QueueRecord(queue);
    ASSERT_EQ(r.size(), 48u);  // 40 + 2 x 4
    EXPECT_EQ(U16At(r, 0), 0);
    EXPECT_EQ(r.substr(2, 7), std::string("000001") + '\0');
    EXPECT_EQ(r.substr(24, 4), std::string(4, '\0'));
    EXPECT_EQ(FloatAt(r, 28), 9.5f);
    EXPECT_EQ(FloatAt(r, 32), 9.51f);
    EXPECT_EQ(U16At(r, 36), 3);
    EXPECT_EQ(U16At(r, 38), 1);
    const uint16_t anOrders[] = {100, 200, 65535, 7};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(U16At(r, 40 + 2 * i), anOrders[i]) << i;
    EXPECT_EQ(peer::QueueRecord(peer::QueueFields()).size(), 40u);
}

TEST(QuoteRecord, PushBodyIsOneBlockWithItsLength) {
    const std::string record = peer::QuoteRecord(peer::QuoteFields());
    const std::string body = peer::QuotePushBody(record);
    ASSERT_EQ(body.size(), 2 + record.size());
    EXPECT_EQ(U16At(body, 0), record.size());
    EXPECT_EQ(body.substr(2), record);
}

TEST(QuoteRecord, WriterDropsWhatDoesNotFit) {
    peer::RecordWriter w(8);
    w.U32(4, 0x01020304);
    EXPECT_TRUE(w.Ok());
    w.U32(5, 0xFFFFFFFF);
    w.Bytes(9, "x");
    EXPECT_FALSE(w.Ok());
    EXPECT_EQ(w.Data(), std::string("\0\0\0\0\x04\x03\x02\x01", 8));
}

}  // namespace
