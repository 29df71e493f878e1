// The intraday requests' reader and the answers' writers checked against
// the request and answer tables with the tests' own bytes, so that a test
// of the chart container or the tick and bid/ask pages that trusts the
// peer does not inherit a layout fault.
#include "tests/peers/common/IntradayAnswers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "tests/peers/common/TestBytes.h"

namespace {

using namespace testbytes;

// A value expected at an offset of an answer: 'b' byte, 's' signed 16,
// 'u' 32-bit, 'f' float, 't' a text of 22 bytes.
struct At {
    size_t nAt;
    char kind;
    double value;
    const char* pszText = nullptr;
};

void ExpectFields(const std::string& a, const std::vector<At>& fields) {
    for (const At& f : fields) {
        SCOPED_TRACE(f.nAt);
        switch (f.kind) {
            case 'b':
                EXPECT_EQ(static_cast<int8_t>(ByteAt(a, f.nAt)), f.value);
                break;
            case 's':
                EXPECT_EQ(static_cast<int16_t>(U16At(a, f.nAt)), f.value);
                break;
            case 'u':
                EXPECT_EQ(U32At(a, f.nAt), static_cast<uint32_t>(f.value));
                break;
            case 'f':
                EXPECT_EQ(FloatAt(a, f.nAt), static_cast<float>(f.value));
                break;
            default:
                EXPECT_EQ(TextAt(a, f.nAt, 22), f.pszText);
                EXPECT_EQ(ByteAt(a, f.nAt + 21), 0);
                break;
        }
    }
}

std::string Hex(const char* psz) {
    std::string out;
    for (size_t i = 0; psz[i] != '\0' && psz[i + 1] != '\0'; i += 2)
        out += static_cast<char>(std::stoi(std::string(psz + i, 2), nullptr, 16));
    return out;
}

TEST(IntradayAnswers, RequestsReadAtTheirOffsets) {
    // market 1, code "600000" (36 30 30 30 30 30), then the table's fields.
    const std::string code = "363030303030" + std::string(32, '0');
    struct Case {
        const char* pszName;
        std::string hex;
        uint16_t nFunction;
        uint32_t nDate, nWanted, nStart;
        uint16_t nDays;
        uint8_t nPlus, nAttach, nLevels;
        bool bTidy;
    } const cases[] = {
        {"4653 history",
         "2d120100" + code +
             "67293501"
             "01"
             "01" +
             std::string(16, '0'),
         4653, 20261223, 0, 0, 0, 1, 0, 0, true},
        {"4653 today",
         "2d120100" + code +
             "00000000"
             "01"
             "00" +
             std::string(16, '0'),
         4653, 0, 0, 0, 0, 0, 0, 0, true},
        {"4653 without its 1",
         "2d120100" + code +
             "00000000"
             "00"
             "00" +
             std::string(16, '0'),
         4653, 0, 0, 0, 0, 0, 0, 0, false},
        {"4653 stray byte",
         "2d120100" + code +
             "00000000"
             "01"
             "00" +
             std::string(14, '0') + "07",
         4653, 0, 0, 0, 0, 0, 0, 0, false},
        {"4670",
         "3e120100" + code +
             "00000000"
             "0500"
             "01"
             "01" +
             std::string(12, '0'),
         4670, 0, 0, 0, 5, 1, 0, 0, true},
        {"4669",
         "3d120100" + code +
             "00000000"
             "f4010000" +
             std::string(20, '0'),
         4669, 0, 500, 0, 0, 0, 0, 0, true},
        {"4655",
         "2f120100" + code +
             "00000000"
             "00000000"
             "3200"
             "01" +
             std::string(18, '0'),
         4655, 0, 50, 0, 0, 0, 1, 0, true},
        {"4650",
         "2a120100" + code +
             "01"
             "00000000"
             "0a" +
             std::string(20, '0'),
         4650, 0, 0, 0, 0, 0, 0, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string body = Hex(c.hex.c_str());
        peer::IntradayRequest r;
        ASSERT_TRUE(peer::ReadIntradayRequest(body, &r));
        EXPECT_EQ(r.nFunction, c.nFunction);
        EXPECT_EQ(r.nMarket, 1);
        EXPECT_EQ(r.code, "600000");
        EXPECT_EQ(r.nDate, c.nDate);
        EXPECT_EQ(r.nWanted, c.nWanted);
        EXPECT_EQ(r.nStart, c.nStart);
        EXPECT_EQ(r.nDays, c.nDays);
        EXPECT_EQ(r.nPlusTime, c.nPlus);
        EXPECT_EQ(r.nAttach, c.nAttach);
        EXPECT_EQ(r.nLevels, c.nLevels);
        EXPECT_EQ(r.bTidy, c.bTidy);
        // One byte short of the table: not read.
        EXPECT_FALSE(peer::ReadIntradayRequest(body.substr(0, body.size() - 1), &r));
    }
    // A code of 22 bytes leaves no NUL: read, but not tidy; a negative market.
    std::string body = QuoteRequest(4653, -1, std::string(22, 'A'), 40);
    body[30] = 1;
    peer::IntradayRequest r;
    ASSERT_TRUE(peer::ReadIntradayRequest(body, &r));
    EXPECT_EQ(r.nMarket, -1);
    EXPECT_FALSE(r.bTidy);
    EXPECT_FALSE(peer::ReadIntradayRequest(QuoteRequest(4654, 1, "600000", 64), &r));
}

peer::IntradayQuote SampleQuote() {
    peer::IntradayQuote q;
    q.name = "NAME";
    q.nDecimals = -3;
    q.nIndexFlag = 1;
    q.nDate = 20261216;
    q.nTime = 103100;
    q.fClose = 10.5f;
    q.fOpen = 10.25f;
    q.fHigh = 11;
    q.fLow = 10;
    q.fNow = 10.75f;
    q.fLead = 0.5f;
    q.nVolume = 4000000000u;
    q.fAmount = 123456.5f;
    q.nPreInterest = 7;
    q.nInterest = 8;
    q.fSettle = 9.5f;
    q.fTurnover = 1.25f;
    q.fAverage = 10.5f;
    q.nIndustry = 880301;
    return q;
}

// The quote block's fields at the answer's offset nAt.
std::vector<At> QuoteFieldsAt(size_t n) {
    return {{n + 44, 'b', -3},     {n + 45, 'b', 1},     {n + 56, 'u', 20261216},
            {n + 60, 'u', 103100}, {n + 64, 'f', 10.5},  {n + 68, 'f', 10.25},
            {n + 72, 'f', 11},     {n + 76, 'f', 10},    {n + 80, 'f', 10.75},
            {n + 84, 'f', 0.5},    {n + 88, 'u', 4e9},   {n + 92, 'f', 123456.5},
            {n + 96, 'u', 7},      {n + 100, 'u', 8},    {n + 104, 'f', 9.5},
            {n + 108, 'f', 1.25},  {n + 112, 'f', 10.5}, {n + 116, 'u', 880301}};
}

TEST(IntradayAnswers, DayMinutesFollowTheirTable) {
    peer::DayMinutes d;
    d.key = {1, "600000"};
    d.nDate = 20261210;
    d.fPreClose = 10.5f;
    d.quote = SampleQuote();
    d.minutes = {{570, 10.5f, 10.25f, 4000000000u, 0.5f, 99}, {571, 10.75f, 10.5f, 1, -1.5f, 99}};
    std::string a = peer::DayMinutesAnswer(d);
    ASSERT_EQ(a.size(), 35u + 2 * 18 + 120);
    std::vector<At> fields = {
        {0, 's', 1},      {2, 't', 0, "600000"}, {24, 'u', 20261210}, {28, 'b', 1},
        {29, 'f', 10.5},  {33, 's', 2},          {35, 's', 570},      {37, 'f', 10.5},
        {41, 'f', 10.25}, {45, 'u', 4e9},        {49, 'f', 0.5},      {53, 's', 571},
        {55, 'f', 10.75}, {59, 'f', 10.5},       {63, 'u', 1},        {67, 'f', -1.5},
    };
    for (const At& f : QuoteFieldsAt(71))
        fields.push_back(f);
    ExpectFields(a, fields);
    EXPECT_EQ(TextAt(a, 71, 44), "NAME");

    // Other markets carry the open interest in the fifth value; no quote
    // block without the flag; no minute at all.
    d.key = {47, "IF2612"};
    d.bQuote = false;
    d.minutes.resize(1);
    a = peer::DayMinutesAnswer(d);
    ASSERT_EQ(a.size(), 35u + 18);
    ExpectFields(a, {{0, 's', 47}, {2, 't', 0, "IF2612"}, {28, 'b', 0}, {49, 'u', 99}});
    d.minutes.clear();
    a = peer::DayMinutesAnswer(d);
    ASSERT_EQ(a.size(), 35u);
    ExpectFields(a, {{33, 's', 0}});

    // NaN and infinite prices go out as their bits.
    d.minutes = {{570, std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity(), 0, 0, 0}};
    a = peer::DayMinutesAnswer(d);
    EXPECT_TRUE(std::isnan(FloatAt(a, 37)));
    EXPECT_TRUE(std::isinf(FloatAt(a, 41)));
}

TEST(IntradayAnswers, LastDaysFollowTheirTable) {
    peer::LastDays d;
    d.key = {0, "000001"};
    d.anDate = {20261216, 20261215, 20261214, 20261211, 20261210};
    d.afClose = {10.5f, 10.25f, 0, 11, 9.5f};
    d.nRecent = 5;
    d.nDayMinutes = 0;
    d.quote = SampleQuote();
    d.minutes = {{570, 10.5f, 10.25f, 4000000000u}, {780, 11, 10.75f, 3}};
    const std::string a = peer::LastDaysAnswer(d);
    ASSERT_EQ(a.size(), 71u + 2 * 14 + 120);
    std::vector<At> fields = {
        {0, 's', 0},         {2, 't', 0, "000001"}, {24, 'u', 20261216}, {28, 'u', 20261215},
        {40, 'u', 20261210}, {44, 'f', 10.5},       {52, 'f', 0},        {56, 'f', 11},
        {60, 'f', 9.5},      {64, 's', 5},          {66, 'b', 1},        {67, 's', 0},
        {69, 's', 2},        {71, 's', 570},        {73, 'f', 10.5},     {77, 'f', 10.25},
        {81, 'u', 4e9},      {85, 's', 780},        {87, 'f', 11},       {91, 'f', 10.75},
        {95, 'u', 3},
    };
    for (const At& f : QuoteFieldsAt(99))
        fields.push_back(f);
    ExpectFields(a, fields);
    d.bQuote = false;
    EXPECT_EQ(peer::LastDaysAnswer(d).size(), 71u + 2 * 14);
    EXPECT_EQ(ByteAt(peer::LastDaysAnswer(d), 66), 0);
}

TEST(IntradayAnswers, AuctionPointsAndTicksFollowTheirTables) {
    const std::string a = peer::AuctionAnswer(
        {1, "600000"}, {{33300, 10.5f, 1000, 20}, {33310, 10.25f, -1, 2147483647}});
    ASSERT_EQ(a.size(), 36u + 2 * 16);
    ExpectFields(a, {{0, 's', 1},
                     {2, 't', 0, "600000"},
                     {24, 's', 2},
                     {36, 'u', 33300},
                     {40, 'f', 10.5},
                     {44, 'u', 1000},
                     {48, 'u', 20},
                     {52, 'u', 33310},
                     {56, 'f', 10.25},
                     {60, 'u', 0xFFFFFFFFu},
                     {64, 'u', 2147483647}});
    EXPECT_EQ(a.substr(26, 10), std::string(10, '\0'));

    peer::TickList t;
    t.key = {71, "00700"};
    t.nDate = 20261216;
    t.nAttach = 1;
    t.nStart = 3;
    t.nTotal = 1000;
    t.ticks = {{54180, 10.5f, 4000000000u, -5, peer::HongKongTickFlag(1, 0)},
               {-1, 11, 7, 0, 0xFFFF}};
    const std::string b = peer::TickListAnswer(t);
    ASSERT_EQ(b.size(), 39u + 2 * 18);
    ExpectFields(b, {{0, 's', 71},
                     {2, 't', 0, "00700"},
                     {24, 'u', 20261216},
                     {28, 'b', 1},
                     {29, 's', 2},
                     {31, 'u', 3},
                     {35, 'u', 1000},
                     {39, 'u', 54180},
                     {43, 'f', 10.5},
                     {47, 'u', 4e9},
                     {51, 'u', 0xFFFFFFFBu},
                     {57, 'u', 0xFFFFFFFFu},
                     {61, 'f', 11},
                     {65, 'u', 7}});
    // The Hong Kong flag: the type byte first.
    EXPECT_EQ(ByteAt(b, 55), 1);
    EXPECT_EQ(ByteAt(b, 56), 0);
    EXPECT_EQ(U16At(b, 73), 0xFFFF);
    EXPECT_EQ(peer::HongKongTickFlag(0, 1), 0x0100);
}

TEST(IntradayAnswers, BidAskLevelsStartAfterTheFlaggedBlocks) {
    peer::BidAsk b;
    b.key = {1, "600000"};
    b.name = "NAME";
    b.nDecimals = 99;
    b.fClose = 10.5f;
    b.fNow = 10.75f;
    b.levels = {{10.74f, 4000000000u, 3, 10.76f, 200, -1}, {0, 0, 0, 0, 0, 0}};
    struct Case {
        const char* pszName;
        bool bQuote, b80;
        int n240;
        size_t nLevels;  // where the levels start
    } const cases[] = {
        {"quote block", true, false, 0, 216},
        {"no quote block", false, false, 0, 96},
        {"no quote, the 80-byte block", false, true, 0, 176},
        {"every block", true, true, 3, 1016},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        b.bQuote = c.bQuote;
        b.bBlock80 = c.b80;
        b.nBlocks240 = c.n240;
        const std::string a = peer::BidAskAnswer(b);
        ASSERT_EQ(a.size(), c.nLevels + 2 * 20);
        const size_t n = c.nLevels;
        std::vector<At> fields = {
            {0, 'b', c.bQuote ? 1.0 : 0.0},
            {1, 'b', c.b80 ? 1.0 : 0.0},
            {2, 'b', c.n240 >= 1 ? 1.0 : 0.0},
            {4, 'b', c.n240 >= 3 ? 1.0 : 0.0},
            {5, 'b', 2},
            {8, 's', 1},
            {10, 't', 0, "600000"},
            {76, 'b', 99},
            {n, 'f', 10.74},
            {n + 4, 'u', 4e9},
            {n + 8, 's', 3},
            {n + 10, 'f', 10.76},
            {n + 14, 'u', 200},
            {n + 18, 's', -1},
        };
        if (c.bQuote) {
            fields.push_back({108, 'f', 10.5});
            fields.push_back({124, 'f', 10.75});
        }
        ExpectFields(a, fields);
        EXPECT_EQ(TextAt(a, 32, 44), "NAME");
        EXPECT_EQ(a.substr(n + 20), std::string(20, '\0'));
    }
    b.nDecimals = -3;
    EXPECT_EQ(ByteAt(peer::BidAskAnswer(b), 76), 0xFD);
}

TEST(IntradayAnswers, AnswerFieldsNameTheCountMarketAndCode) {
    struct Case {
        uint16_t nFunction;
        size_t nCount, nSize, nMarket, nCode;
    } const cases[] = {
        {4653, 33, 2, 0, 2}, {4670, 69, 2, 0, 2}, {4669, 24, 2, 0, 2},
        {4655, 29, 2, 0, 2}, {4650, 5, 1, 8, 10}, {4654, 27, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFunction);
        peer::AnswerFields f;
        ASSERT_TRUE(peer::IntradayAnswerFields(c.nFunction, &f));
        EXPECT_EQ(f.nCountAt, c.nCount);
        EXPECT_EQ(f.nCountSize, c.nSize);
        EXPECT_EQ(f.nMarketAt, c.nMarket);
        EXPECT_EQ(f.nCodeAt, c.nCode);
    }
    peer::AnswerFields f;
    EXPECT_FALSE(peer::IntradayAnswerFields(4652, &f));
}

TEST(IntradayAnswers, SessionMinutesRunOverTheTradingDay) {
    struct Case {
        int nClock;  // hh * 60 + mm
        size_t nCount;
    } const cases[] = {
        {9 * 60 + 29, 0},    {9 * 60 + 30, 1},    {10 * 60 + 31, 62}, {11 * 60 + 29, 120},
        {11 * 60 + 30, 120}, {12 * 60, 120},      {13 * 60, 121},     {14 * 60 + 59, 240},
        {15 * 60, 240},      {23 * 60 + 59, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nClock);
        EXPECT_EQ(peer::SessionMinutesTo(c.nClock), c.nCount);
    }
    EXPECT_EQ(peer::SessionMinute(0), 570);
    EXPECT_EQ(peer::SessionMinute(119), 689);
    EXPECT_EQ(peer::SessionMinute(120), 780);
    EXPECT_EQ(peer::SessionMinute(239), 899);
}

}  // namespace
