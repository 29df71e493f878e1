// The lists' bit table, request readers and answer writers checked against
// the request and answer tables with the tests' own readers and writers, so
// that a test of the interface's lists that trusts the peer does not inherit
// a layout fault.
#include "tests/peers/common/QuoteListAnswers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "tests/peers/common/TestBytes.h"

namespace {

using namespace testbytes;

// The ranking request's 23 and 8 names and the masks they make.
const std::vector<std::string> kWantCol = {
    "MAX",  "MIN",   "NOW",        "CLOSE",         "FLAG",       "VOL",           "XSFLAG", "ZSZ",
    "SYL",  "LB",    "ClearPrice", "HSL",           "NOWVOL",     "ACTIVECAPITAL", "AMOUNT", "ZGB",
    "MGSY", "MGJZC", "OPEN",       "PreVolInStock", "VolInStock", "WFSY",          "NHSY"};
const std::vector<std::string> kWantCol2 = {"ZTPRICE", "DTPRICE", "DELAYMIN", "PREVOL",
                                            "YIELD",   "ZANGSU",  "SPECTYPE", "WTB"};

TEST(QuoteListAnswers, TheBitTableGivesTheRankingMasks) {
    uint32_t nMask1 = 0, nMask2 = 0, nUnused = 0;
    peer::ListMasks(kWantCol, &nMask1, &nUnused);
    EXPECT_EQ(nMask1, 0xCCE1FCFFu);
    EXPECT_EQ(nUnused, 0u);
    peer::ListMasks(kWantCol2, &nUnused, &nMask2);
    EXPECT_EQ(nMask2, 0x0200083Fu);
    EXPECT_EQ(nUnused, 0u);

    struct Case {
        const char* pszName;
        int nBit;  // -1: no bit
        bool bInt;
        bool bQuoteCount = false;
    } const cases[] = {
        {"CLOSE", 0, false},         {"VOL", 5, true},          {"INSIDE", 8, false, true},
        {"OUTSIDE", 9, false, true}, {"LEAD", 14, false},       {"WFSY", 14, false},
        {"HqDate", 19, true},        {"HqTime", 20, true},      {"PreVolInStock", 21, true},
        {"VolInStock", 22, true},    {"BUYV1", 24, true},       {"SELLV1", 25, true},
        {"NOWVOL", 26, true},        {"BELONGHY", 28, true},    {"HYZF", 29, false},
        {"FLAG", 30, true},          {"XSFLAG", 31, true},      {"DELAYMIN", 34, true},
        {"PREVOL", 35, true},        {"ZANGSU", 37, false},     {"INOUT", 40, false},
        {"SPECTYPE", 43, true},      {"INOUTHB", 56, false},    {"WTB", 57, false},
        {"20ZF", 59, false},         {"THISYEARZF", 60, false}, {"ZTSTATUS1", 62, false},
        {"ZTSTATUS2", 63, false},    {"NHSY", -1, false},       {"close", -1, false},
        {"HYZAF", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const peer::ListField* p = peer::FindListField(c.pszName);
        if (c.nBit < 0) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->nBit, c.nBit);
        EXPECT_EQ(p->bInt, c.bInt);
        EXPECT_EQ(p->bQuoteCount, c.bQuoteCount);
    }
    EXPECT_EQ(peer::NamedBits(0), 0xFFFFFFFFu);
    EXPECT_EQ(peer::NamedBits(1), 0xDF03593Fu);
}

// The rows' types in both answers, but for INSIDE and OUTSIDE: floats in the
// rows, unsigned counts in the field-mask quote.
TEST(QuoteListAnswers, ValuesGoOutAsTheirFieldsTypeInTheirAnswer) {
    constexpr peer::FieldAnswer kRows = peer::FieldAnswer::kRows;
    constexpr peer::FieldAnswer kQuote = peer::FieldAnswer::kQuote;
    struct Case {
        int nBit;
        double value;
        uint32_t nRowWord, nQuoteWord;
    } const cases[] = {
        {5, 12345.9, 12345, 12345},                // VOL truncated
        {31, -1, 0xFFFFFFFF, 0xFFFFFFFF},          // XSFLAG -1
        {31, 2000000000, 2000000000, 2000000000},  // held exactly
        {5, 1e12, 0x7FFFFFFF, 0x7FFFFFFF},         // beyond 32 bits: its end
        {5, -1e12, 0x80000000, 0x80000000},        //
        {0, 10.5, std::bit_cast<uint32_t>(10.5f), std::bit_cast<uint32_t>(10.5f)},  // CLOSE
        {57, -0.000001, std::bit_cast<uint32_t>(-0.000001f),
         std::bit_cast<uint32_t>(-0.000001f)},                                   // WTB
        {8, 123456.75, std::bit_cast<uint32_t>(123456.75f), 123456},             // INSIDE
        {9, 3000000000.5, std::bit_cast<uint32_t>(3000000000.5f), 3000000000u},  // OUTSIDE
        {9, 1e12, std::bit_cast<uint32_t>(1e12f), 0xFFFFFFFF},                   // its end
        {8, -5, std::bit_cast<uint32_t>(-5.0f), 0},                              // none below 0
        {8, std::nan(""), std::bit_cast<uint32_t>(std::nanf("")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBit);
        EXPECT_EQ(peer::FieldWord(c.nBit, c.value, kRows), c.nRowWord);
        EXPECT_EQ(peer::FieldWord(c.nBit, c.value, kQuote), c.nQuoteWord);
    }
}

TEST(QuoteListAnswers, RankingRequestsReadAtTheirOffsets) {
    std::string body(45, '\0');
    PutU16(&body, 0, 4652);
    PutU16(&body, 2, 4);
    body.replace(4, 11, "BK0001ABCDE");  // all eleven bytes text
    PutU16(&body, 15, 14);
    PutU32(&body, 17, 70000);
    PutU16(&body, 21, 30);
    PutU16(&body, 23, 2);
    PutU32(&body, 25, 0xCCE1FCFF);
    PutU32(&body, 29, 0x0200083F);
    body[44] = 1;
    peer::RankingRequest r;
    ASSERT_TRUE(peer::ReadRankingRequest(body, &r));
    EXPECT_EQ(r.nDomain, 4);
    EXPECT_EQ(r.subCode, "BK0001ABCDE");
    EXPECT_EQ(r.nSortColumn, 14);
    EXPECT_EQ(r.nStart, 70000u);
    EXPECT_EQ(r.nWanted, 30);
    EXPECT_EQ(r.nSortType, 2);
    EXPECT_EQ(r.nMask1, 0xCCE1FCFFu);
    EXPECT_EQ(r.nMask2, 0x0200083Fu);
    EXPECT_EQ(r.nNoGGT, 1);
    body.replace(4, 11, std::string("880\0x", 5) + std::string(6, '\0'));
    ASSERT_TRUE(peer::ReadRankingRequest(body, &r));
    EXPECT_EQ(r.subCode, "880");

    EXPECT_FALSE(peer::ReadRankingRequest(body.substr(0, 44), &r));
    PutU16(&body, 0, 4651);
    EXPECT_FALSE(peer::ReadRankingRequest(body, &r));

    std::string blocks(20, '\0');
    PutU16(&blocks, 0, 4657);
    PutU16(&blocks, 2, 300);
    blocks[4] = 2;
    blocks[5] = 1;
    blocks[7] = 1;
    blocks[10] = 1;
    peer::BlockRankingRequest b;
    ASSERT_TRUE(peer::ReadBlockRankingRequest(blocks, &b));
    EXPECT_EQ(b.nWanted, 300);
    EXPECT_EQ(b.nType, 2);
    EXPECT_TRUE(b.bAscending);
    EXPECT_FALSE(b.bBySpeed);
    EXPECT_TRUE(b.bSpeeds);
    EXPECT_FALSE(peer::ReadBlockRankingRequest(blocks.substr(0, 19), &b));
}

TEST(QuoteListAnswers, BlockAndNewShareRecordsSitAtTheirOffsets) {
    peer::BlockEntry e;
    e.block = {{1, "880301"}, "\xbf\xc6\xbc\xbc", 1010.5f, 0.25f, 1000.0f};
    e.lead = {{0, "300001"}, std::string(50, 'N'), 12.0f, -0.5f, 11.0f};
    const std::string a = peer::BlockRankingAnswer(1, {e, e});
    ASSERT_EQ(a.size(), 4u + 2 * 160);
    EXPECT_EQ(U16At(a, 0), 1);
    EXPECT_EQ(U16At(a, 2), 2);
    EXPECT_EQ(U16At(a, 4), 1);
    EXPECT_EQ(TextAt(a, 4 + 2, 22), "880301");
    EXPECT_EQ(TextAt(a, 4 + 24, 44), "\xbf\xc6\xbc\xbc");
    EXPECT_FLOAT_EQ(FloatAt(a, 4 + 68), 1010.5f);
    EXPECT_FLOAT_EQ(FloatAt(a, 4 + 72), 0.25f);
    EXPECT_FLOAT_EQ(FloatAt(a, 4 + 76), 1000.0f);
    EXPECT_EQ(U16At(a, 84), 0);
    EXPECT_EQ(TextAt(a, 84 + 2, 22), "300001");
    // A name longer than its field keeps a terminator in it.
    EXPECT_EQ(TextAt(a, 84 + 24, 44), std::string(43, 'N'));
    EXPECT_FLOAT_EQ(FloatAt(a, 84 + 72), -0.5f);
    EXPECT_EQ(a.substr(164), a.substr(4, 160));

    peer::NewShareRecord r;
    r.key = {-3, "0123456789AB"};
    r.name = "\xd0\xc2\xb2\xc4";
    r.n24 = 787001;
    r.f28 = 12.5f;
    r.f32 = 22.9f;
    r.n36 = -7;
    r.f40 = 0.25f;
    r.n44 = 20260105;
    r.f48 = 30.5f;
    r.n52 = 20260112;
    const std::string n = peer::NewShareAnswer({r});
    ASSERT_EQ(n.size(), 2u + 56);
    EXPECT_EQ(U16At(n, 0), 1);
    EXPECT_EQ(static_cast<int16_t>(U16At(n, 2)), -3);
    EXPECT_EQ(TextAt(n, 2 + 2, 11), "0123456789");
    EXPECT_EQ(ByteAt(n, 2 + 12), 0);
    EXPECT_EQ(TextAt(n, 2 + 13, 11), "\xd0\xc2\xb2\xc4");
    EXPECT_EQ(U32At(n, 2 + 24), 787001u);
    EXPECT_FLOAT_EQ(FloatAt(n, 2 + 28), 12.5f);
    EXPECT_FLOAT_EQ(FloatAt(n, 2 + 32), 22.9f);
    EXPECT_EQ(static_cast<int32_t>(U32At(n, 2 + 36)), -7);
    EXPECT_FLOAT_EQ(FloatAt(n, 2 + 40), 0.25f);
    EXPECT_EQ(U32At(n, 2 + 44), 20260105u);
    EXPECT_FLOAT_EQ(FloatAt(n, 2 + 48), 30.5f);
    EXPECT_EQ(U32At(n, 2 + 52), 20260112u);
    EXPECT_EQ(peer::NewShareAnswer({}), std::string(2, '\0'));
}

}  // namespace
