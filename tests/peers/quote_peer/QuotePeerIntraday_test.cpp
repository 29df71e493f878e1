// quote_peer's intraday answers: the scenario's lines and faults, the
// market mode's minutes, days, auction points, ticks and levels, read back
// with the tests' own readers at the answer tables' offsets; and the peer
// over loopback with its market clock and its faults on the channel.
#include "tests/peers/quote_peer/QuotePeerIntraday.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <tuple>
#include <vector>

#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerLists.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/QuotePeer.h"

namespace {

using namespace testbytes;
using quotepeer::ChannelRule;
using quotepeer::IntradayBook;
using quotepeer::MarketDay;
using quotepeer::MarketWalk;

// The requests as the tables lay them out.
std::string DayRequest(int16_t nMarket, const std::string& code, uint32_t nDate) {
    // The fields before offset 26 are the same in these requests: function at 0, market at 2, 22
    // bytes of code from 4. The date follows at once, 32 bits as YYYYMMDD, and 0 asks for the
    // current day.
    std::string r = QuoteRequest(4653, nMarket, code, 40);
    PutU32(&r, 26, nDate);
    r[30] = 1;
    return r;
}
std::string LastDaysRequest(int16_t nMarket, const std::string& code) {
    std::string r = QuoteRequest(4670, nMarket, code, 40);
    PutU16(&r, 30, 5);
    r[32] = 1;
    return r;
}
std::string AuctionRequest(int16_t nMarket, const std::string& code) {
    std::string r = QuoteRequest(4669, nMarket, code, 44);
    PutU32(&r, 30, 500);
    return r;
}
// nStart counts back from the newest tick, and nWanted is the most ticks to return before that
// point. Of 100 ticks, start 0 with 50 wanted gives ticks 50 to 99, and start 90 gives just the
// ten oldest.
std::string IntradayTickRequest(int16_t nMarket, const std::string& code, uint32_t nStart,
                                uint16_t nWanted) {
    std::string r = QuoteRequest(4655, nMarket, code, 46);
    PutU32(&r, 30, nStart);
    PutU16(&r, 34, nWanted);
    r[36] = 1;
    return r;
}
std::string BidAskRequest(int16_t nMarket, const std::string& code, uint8_t nLevels) {
    std::string r = QuoteRequest(4650, nMarket, code, 42);
    r[26] = 1;
    // The level count is a single byte, so nLevels cannot go past 255.
    r[31] = static_cast<char>(nLevels);
    return r;
}

// Counts and markets are signed on the wire. Read this way, a count written as -1 compares equal
// to -1 and not to 65535.
int16_t S16(const std::string& s, size_t n) {
    return static_cast<int16_t>(U16At(s, n));
}

// pWhy is written on success as well, with whatever Apply left in the string, so a caller can
// check that an accepted line gives no reason.
bool IntradayApply(IntradayBook* p, const std::string& line, std::string* pWhy = nullptr) {
    std::string why;
    const bool bOk = p->Apply(quotepeer::SplitWords(line), &why);
    if (pWhy != nullptr) *pWhy = why;
    return bOk;
}

// The body the book gives a request; "<none>" when it has nothing.
std::string Body(IntradayBook* p, const std::string& request, ChannelRule* pRule = nullptr,
                 quotepeer::QuoteBook* pBook = nullptr) {
    // The answer is built in a rule of its own, so the caller's *pRule changes only when the book
    // answers. A call is a real answer to the book: it uses up one of a fault's times=N.
    ChannelRule rule;
    if (!p->Answer(request, pBook, &rule)) return "<none>";
    if (pRule != nullptr) *pRule = rule;
    return rule.body;
}

// A refused line must come with a reason and an accepted one without, so the table checks the
// result and the text together.
TEST(QuotePeerIntraday, LinesAreCheckedWordByWord) {
    struct Case {
        const char* pszLine;
        bool bOk;
    } const cases[] = {
        {"zstday 1 600000 gen=3", true},
        {"zstday 1 600000 date=20261210 m=570,10.5,10.25,100,0.5 m=571,nan,inf,4000000000", true},
        {"zstday 1 600000 m=570,10.5,10.25", false},        // a value short
        {"zstday 1 600000 m=570,10.5,10.25,-1", false},     // a negative volume
        {"zstday 1 600000 gen=3001", false},                // beyond kMaxRecords
        {"zstday 1 600000 gen=3000 m=570,1,1,1", false},    // the same, together
        {"zstday 1 12345678901234567890123 gen=1", false},  // a code of 23 bytes
        {"zstday 1", false},
        {"zstquote 1 600000 none", true},
        {"zstquote 1 600000 decimals=-3 close=10 vol=4000000000 industry=7", true},
        {"zstquote 1 600000 decimals=128", false},
        {"zstquote 1 600000 colour=red", false},
        {"zstfive 1 600000 day=20261216,10 day=20261215,0 recent=2 daylen=0 gen=480", true},
        {"zstfive 1 600000 day=1,1 day=2,2 day=3,3 day=4,4 day=5,5 day=6,6", false},
        {"zstfive 1 600000 m=570,1,1,1,1", false},  // no fifth value here
        {"zstjhjj 1 600000 gen=2 p=33300,10.5,100,-1", true},
        {"zstjhjj 1 600000 p=33300,10.5,100", false},
        {"zsttick 71 00700 total=1000 t=34200,10.5,100,-5,256 t=34201,10,1,0,-1", true},
        {"zsttick 1 600000 t=34200,10.5,100,0,65536", false},
        {"zstfault 4653 status=-2 times=1", true},
        {"zstfault 4650 count=-128 code=600001 market=31 cut=3 length=40 delay=100", true},
        {"zstfault 4650 count=200", false},  // one byte there
        {"zstfault 4653 count=40000", false},
        {"zstfault 4653 status=1", false},
        {"zstfault 4654 empty", true},
        {"zstfault 4652 empty", false},
        {"zstfault 4655 clear", true},
        {"zstclear", true},
        {"zstclear now", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        // A new book for each line keeps the cases independent: a fault or a day left by one line
        // cannot help or hinder the next.
        IntradayBook book;
        std::string why;
        EXPECT_EQ(IntradayApply(&book, c.pszLine, &why), c.bOk) << why;
        EXPECT_EQ(why.empty(), c.bOk);
    }
}

TEST(QuotePeerIntraday, TheScenarioAnswersItsDaysQuotesAndRecords) {
    IntradayBook book;
    // The generated minutes come before the m= ones, so the records are 570, 571 and then 900. The
    // nan and the volume above 2^31 must reach the answer unchanged.
    ASSERT_TRUE(IntradayApply(&book, "zstday 1 600000 base=20 gen=2 m=900,nan,10,4000000000,0.5"));
    ASSERT_TRUE(IntradayApply(&book, "zstday 1 600000 date=20261210 gen=240"));
    ASSERT_TRUE(
        IntradayApply(&book, "zstquote 1 600000 decimals=-3 close=9.5 now=9.75 industry=7"));
    // This affects the history day alone. Without a line of its own, that date would answer with
    // the current day's quote block, set just above.
    ASSERT_TRUE(IntradayApply(&book, "zstquote 1 600000 date=20261210 none"));
    ASSERT_TRUE(IntradayApply(&book, "zstday 47 IF2612 m=570,4000,4000,3,123456"));

    std::string a = Body(&book, DayRequest(1, "600000", 0));
    // A head of 35 bytes, three minutes of 18 and the quote block of 120: 209 bytes. It is an
    // ASSERT because the offsets read below lie inside that size.
    ASSERT_EQ(a.size(), 35u + 3 * 18 + 120);
    EXPECT_EQ(S16(a, 0), 1);
    EXPECT_EQ(TextAt(a, 2, 22), "600000");
    EXPECT_EQ(ByteAt(a, 28), 1);
    EXPECT_EQ(S16(a, 33), 3);
    // gen: minute k at 09:30 + k, price base + 0.01 (k + 1).
    EXPECT_EQ(S16(a, 35), 570);
    // Minute k = 0 with base 20: the price is 20 + 0.01 x 1 and the average 20 + 0.005 x 1.
    EXPECT_FLOAT_EQ(FloatAt(a, 37), 20.01f);
    EXPECT_FLOAT_EQ(FloatAt(a, 41), 20.005f);
    EXPECT_EQ(U32At(a, 45), 100u);
    EXPECT_EQ(S16(a, 53), 571);
    // The third record starts at 35 + 2 x 18 = 71. Within a record the minute is at 0, the price
    // at 2, the average at 6, the volume at 10 and the fifth value at 14.
    EXPECT_EQ(S16(a, 71), 900);
    EXPECT_TRUE(std::isnan(FloatAt(a, 73)));
    EXPECT_EQ(U32At(a, 81), 4000000000u);
    EXPECT_FLOAT_EQ(FloatAt(a, 85), 0.5f);  // market 1: the lead value
    // The quote block begins right after the minutes, at 35 + 3 x 18 = 89, so its place moves with
    // their number. Inside it the decimals are at 44 (one signed byte), the close at 64, the
    // latest price at 80 and the industry at 116.
    EXPECT_EQ(static_cast<int8_t>(ByteAt(a, 89 + 44)), -3);
    EXPECT_FLOAT_EQ(FloatAt(a, 89 + 64), 9.5f);
    EXPECT_FLOAT_EQ(FloatAt(a, 89 + 80), 9.75f);
    EXPECT_EQ(U32At(a, 89 + 116), 7u);

    // A history day of its own, without a quote block; the afternoon's
    // minutes from 13:00.
    a = Body(&book, DayRequest(1, "600000", 20261210));
    ASSERT_EQ(a.size(), 35u + 240 * 18);
    EXPECT_EQ(U32At(a, 24), 20261210u);
    // The byte at 28 tells whether a quote block follows the minutes. Here it is 0 and the size
    // above has no 120 bytes at the end.
    EXPECT_EQ(ByteAt(a, 28), 0);
    // Minute 119 is 570 + 119 = 689 (11:29). Minute 120 jumps over the midday break to 780
    // (13:00), and minute 239 is 780 + 119 = 899 (14:59).
    EXPECT_EQ(S16(a, 35 + 119 * 18), 689);
    EXPECT_EQ(S16(a, 35 + 120 * 18), 780);
    EXPECT_EQ(S16(a, 35 + 239 * 18), 899);
    // Another day, another security, another market: nothing here.
    EXPECT_EQ(Body(&book, DayRequest(1, "600000", 20261211)), "<none>");
    EXPECT_EQ(Body(&book, DayRequest(31, "600000", 0)), "<none>");
    // Open interest on the other markets.
    a = Body(&book, DayRequest(47, "IF2612", 0));
    // The same four bytes at offset 14 of the record (35 + 14 = 49) hold a float for market 1 and
    // an unsigned integer for market 47. A reader has to know the market to read them.
    EXPECT_EQ(U32At(a, 49), 123456u);

    ASSERT_TRUE(IntradayApply(&book,
                              "zstfive 1 600000 day=20261216,10 day=20261215,0 day=20261214,11 "
                              "daylen=0 gen=480"));
    a = Body(&book, LastDaysRequest(1, "600000"));
    // The minutes of 4670 are 14 bytes each because they have no fifth value. The head is 71
    // bytes, and the quote block again comes last.
    ASSERT_EQ(a.size(), 71u + 480 * 14 + 120);
    // The head has room for five days: dates at 24 + 4 i and closes at 44 + 4 i. Three days are
    // given, so the fourth date, at 36, stays 0.
    EXPECT_EQ(U32At(a, 24), 20261216u);
    EXPECT_EQ(U32At(a, 32), 20261214u);
    EXPECT_EQ(U32At(a, 36), 0u);
    EXPECT_FLOAT_EQ(FloatAt(a, 48), 0.0f);
    EXPECT_FLOAT_EQ(FloatAt(a, 52), 11.0f);
    // The line has no recent=, so the number of days given is sent. The day length of 0 just below
    // goes out as written and does not turn into the default of 240.
    EXPECT_EQ(S16(a, 64), 3);
    EXPECT_EQ(S16(a, 67), 0);
    EXPECT_EQ(S16(a, 69), 480);
    EXPECT_EQ(S16(a, 71 + 240 * 14), 570);  // the second day starts again
    // The price does not start again with the second day: k = 479 gives 10 + 0.01 x 480 = 14.8,
    // although its minute is that of k = 239.
    EXPECT_FLOAT_EQ(FloatAt(a, 71 + 479 * 14 + 2), 14.8f);
    EXPECT_FLOAT_EQ(FloatAt(a, 71 + 480 * 14 + 64), 9.5f);  // the quote of date 0

    ASSERT_TRUE(IntradayApply(&book, "zstjhjj 1 600000 gen=2 p=33900,10.5,7,-1"));
    a = Body(&book, AuctionRequest(1, "600000"));
    // A head of 36 bytes and 16 for each point, with no quote block.
    ASSERT_EQ(a.size(), 36u + 3 * 16);
    EXPECT_EQ(S16(a, 24), 3);
    EXPECT_EQ(U32At(a, 36 + 16), 33310u);
    // Auction prices grow by 0.01 k and not by 0.01 (k + 1) as the minutes' do, so the second
    // point, k = 1, is at 10.01.
    EXPECT_FLOAT_EQ(FloatAt(a, 36 + 16 + 4), 10.01f);
    // The quantity left may be negative in the scenario. The -1 goes out as its 32 bits and reads
    // as 0xFFFFFFFF when taken unsigned.
    EXPECT_EQ(U32At(a, 36 + 32 + 12), 0xFFFFFFFFu);

    // Ticks: the request's number before its first, counted from the newest.
    ASSERT_TRUE(IntradayApply(&book, "zsttick 1 600000 date=20261216 gen=100"));
    // With 100 ticks at 34200 + 3 k, the first row gets k = 50 to 99 and so starts at 34350. A
    // start of 100 or more has no older tick left: the answer is then the 39-byte head with count
    // 0, not a missing answer.
    struct TickCase {
        uint32_t nStart;
        uint16_t nWanted;
        int16_t nCount;
        int32_t nFirstSecond;
    } const ticks[] = {
        {0, 50, 50, 34200 + 3 * 50}, {90, 50, 10, 34200}, {100, 50, 0, 0}, {7000, 50, 0, 0},
        {0, 500, 100, 34200},
    };
    for (const TickCase& c : ticks) {
        SCOPED_TRACE(c.nStart);
        a = Body(&book, IntradayTickRequest(1, "600000", c.nStart, c.nWanted));
        ASSERT_EQ(a.size(), 39u + 18 * static_cast<size_t>(c.nCount));
        EXPECT_EQ(U32At(a, 24), 20261216u);
        EXPECT_EQ(S16(a, 29), c.nCount);
        // The head repeats the request's start. The number at 35 is that of the ticks held, 100 as
        // no total= was given, and not that of the ticks in this answer.
        EXPECT_EQ(U32At(a, 31), c.nStart);
        EXPECT_EQ(U32At(a, 35), 100u);
        // An answer without ticks ends at byte 39, so there is no first record to read.
        if (c.nCount > 0) {
            EXPECT_EQ(static_cast<int32_t>(U32At(a, 39)), c.nFirstSecond);
        }
    }
    // zstclear: the book has nothing again.
    ASSERT_TRUE(IntradayApply(&book, "zstclear"));
    EXPECT_EQ(Body(&book, DayRequest(1, "600000", 0)), "<none>");
    // Ten bytes are fewer than a request's fields take up. The book refuses them just as it does a
    // security it has nothing for.
    EXPECT_EQ(Body(&book, std::string(10, '\0')), "<none>");
}

TEST(QuotePeerIntraday, FaultsChangeTheAnswersTheyName) {
    const std::string request = DayRequest(1, "600000", 0);
    // A book without faults gives the reference body. The cases below compare sizes with it, and
    // the answer after a used-up fault must equal it byte for byte.
    IntradayBook plain;
    ASSERT_TRUE(IntradayApply(&plain, "zstday 1 600000 gen=5"));
    const std::string good = Body(&plain, request);
    ASSERT_EQ(good.size(), 35u + 5 * 18 + 120);

    // nSize is the size of the body left in the rule. nCount, pszCode and nMarket matter only
    // where a whole 35-byte head is left. The flags and the delay are what the channel is told to
    // do.
    struct Case {
        const char* pszFault;
        size_t nSize;
        int16_t nCount;
        const char* pszCode;
        int16_t nMarket;
        bool bSilent, bClose, bBadZip;
        int nDelayMs;
    } const cases[] = {
        {"count=32767", good.size(), 32767, "600000", 1, false, false, false, 0},
        {"count=-1", good.size(), -1, "600000", 1, false, false, false, 0},
        {"code=600001 market=31", good.size(), 5, "600001", 31, false, false, false, 0},
        {"cut=100", good.size() - 100, 5, "600000", 1, false, false, false, 0},
        {"length=34", 34, 0, "600000", 1, false, false, false, 0},
        {"empty", 0, 0, "", 0, false, false, false, 0},
        {"status=0", good.size(), 5, "600000", 1, true, false, false, 0},
        {"status=-1", good.size(), 5, "600000", 1, false, false, true, 0},
        {"status=-2", good.size(), 5, "600000", 1, false, true, false, 0},
        {"delay=250", good.size(), 5, "600000", 1, false, false, false, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFault);
        IntradayBook book;
        ASSERT_TRUE(IntradayApply(&book, "zstday 1 600000 gen=5"));
        // The case's words follow times=1 on the same line, so they make one fault and not two.
        ASSERT_TRUE(IntradayApply(&book, std::string("zstfault 4653 times=1 ") + c.pszFault));
        ChannelRule rule;
        const std::string a = Body(&book, request, &rule);
        ASSERT_EQ(a.size(), c.nSize);
        // "length=34" and "empty" leave less than the head, so their count, market and code are
        // not compared.
        if (a.size() >= 35) {
            EXPECT_EQ(S16(a, 33), c.nCount);
            EXPECT_EQ(S16(a, 0), c.nMarket);
            EXPECT_EQ(TextAt(a, 2, 22), c.pszCode);
        }
        // The three statuses set one flag each: 0 bSilent, -1 bBadZip, -2 bClose. The body stays
        // whole in the rule in these cases, as its size shows; the flags are orders for the
        // channel that sends it.
        EXPECT_EQ(rule.bSilent, c.bSilent);
        EXPECT_EQ(rule.bClose, c.bClose);
        EXPECT_EQ(rule.bBadZip, c.bBadZip);
        EXPECT_EQ(rule.nDelayMs, c.nDelayMs);
        // times=1: the next answer is whole again.
        EXPECT_EQ(Body(&book, request), good);
    }

    // A code of 22 bytes leaves the field without a NUL.
    IntradayBook book;
    ASSERT_TRUE(IntradayApply(&book, "zstday 1 600000 gen=1"));
    // Of the 26 letters the first 22, A to V, fill bytes 2 to 23. The date at 24 follows without a
    // NUL between, so a reader that looks for the terminator would run on into it.
    ASSERT_TRUE(IntradayApply(&book, "zstfault 4653 code=ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    std::string a = Body(&book, request);
    EXPECT_EQ(a.substr(2, 22), "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(Body(&book, request).substr(2, 22), "ABCDEFGHIJKLMNOPQRSTUV");  // until clear
    ASSERT_TRUE(IntradayApply(&book, "zstfault 4653 clear"));
    EXPECT_EQ(TextAt(Body(&book, request), 2, 22), "600000");

    // 4650: the quote book's body, its one-byte level count.
    quotepeer::QuoteBook quotes;
    std::string why;
    ASSERT_TRUE(quotes.Apply(quotepeer::SplitWords("stock 1 600000 decimals=-3 snapshot=0 "
                                                   "level=10.5,100,10.6,200 level=10.4,1,10.7,2"),
                             &why))
        << why;
    // The level count of a 4650 answer is the one byte at 5. Only the announced number changes:
    // the body still carries its two levels of 20 bytes, as the size below shows.
    ASSERT_TRUE(IntradayApply(&book, "zstfault 4650 count=127 times=1"));
    a = Body(&book, BidAskRequest(1, "600000", 10), nullptr, &quotes);
    ASSERT_EQ(a.size(), 96u + 2 * 20);
    EXPECT_EQ(ByteAt(a, 0), 0);
    EXPECT_EQ(ByteAt(a, 5), 127);
    EXPECT_EQ(static_cast<int8_t>(ByteAt(a, 76)), -3);
    // A level has a price at 0, a volume at 4, the other side's price at 10 and its volume at 14.
    // The second level starts at 96 + 20 = 116, so 10.7 is read at 126.
    EXPECT_FLOAT_EQ(FloatAt(a, 96), 10.5f);
    EXPECT_EQ(U32At(a, 96 + 14), 200u);
    EXPECT_FLOAT_EQ(FloatAt(a, 116 + 10), 10.7f);
    a = Body(&book, BidAskRequest(1, "600000", 10), nullptr, &quotes);
    // The fault was used up by the answer before, so the true count of 2 is back.
    EXPECT_EQ(ByteAt(a, 5), 2);
    // Neither book nor fault: nothing, the rule as it was.
    ChannelRule rule;
    // A delay that differs from the default shows whether Answer touches the rule. The 4650 fault
    // is spent and the quote book does not know 600001, so nothing may be written.
    rule.nDelayMs = 7;
    EXPECT_FALSE(book.Answer(BidAskRequest(1, "600001", 10), &quotes, &rule));
    EXPECT_FALSE(rule.bBody);
    EXPECT_EQ(rule.nDelayMs, 7);
}

// --- The market mode -----------------------------------------------------------

constexpr uint32_t kIntradayToday = 20261216;  // a Wednesday
// Clock values are seconds since midnight: this one is 37860.
constexpr int kAt1031 = 10 * 3600 + 31 * 60;

// The reference is to the walk's own record. It shows the new last price after each Step, and the
// walk must outlive it. The list must not be empty, as the fallback takes its first entry.
const quotepeer::MarketSecurity& FirstStock(const MarketWalk& walk) {
    for (const quotepeer::MarketSecurity& s : walk.Securities()) {
        if (!s.bIndex) return s;
    }
    return walk.Securities().front();
}

std::string MarketBody(const MarketDay& day, const std::string& request) {
    peer::IntradayRequest r;
    std::string body;
    if (!peer::ReadIntradayRequest(request, &r) || !day.Answer(r, &body)) return "<none>";
    return body;
}

TEST(QuotePeerIntraday, TheMarketsMinutesRunToItsClock) {
    // Two walks made with the same two numbers hold the same securities at the same starting
    // prices. The tests rely on this when they compare one walk with another or with a running
    // peer.
    MarketWalk walk(7, 20);
    const quotepeer::MarketSecurity& s = FirstStock(walk);
    const int16_t nMarket = static_cast<int16_t>(s.nMarket);
    MarketDay day(walk, kIntradayToday, kAt1031);
    std::string a = MarketBody(day, DayRequest(nMarket, s.code, 0));
    // 09:30 to 10:31: 62 minutes; the current one at the last price.
    ASSERT_EQ(a.size(), 35u + 62 * 18 + 120);
    EXPECT_EQ(S16(a, 33), 62);
    EXPECT_EQ(S16(a, 35), 570);
    // The first minute is 570, so the 62nd is 570 + 61 = 631, which is 10:31.
    EXPECT_EQ(S16(a, 35 + 61 * 18), 631);
    // The walk keeps prices as whole hundredths, while the answers carry floats in full units.
    EXPECT_FLOAT_EQ(FloatAt(a, 35 + 61 * 18 + 2), static_cast<float>(s.nLast / 100.0));
    const size_t q = 35 + 62 * 18;
    EXPECT_EQ(ByteAt(a, q + 44), 2);
    // The quote block has the date as YYYYMMDD at 56 and the time as HHMMSS at 60: 10:31:00 is
    // sent as 103100. The previous close is at 64.
    EXPECT_EQ(U32At(a, q + 56), kIntradayToday);
    EXPECT_EQ(U32At(a, q + 60), 103100u);
    EXPECT_FLOAT_EQ(FloatAt(a, q + 64), static_cast<float>(s.nClose / 100.0));
    // Today's date asks for the same day (the date at 24 is the request's).
    EXPECT_EQ(a.substr(28),
              MarketBody(day, DayRequest(nMarket, s.code, kIntradayToday)).substr(28));

    // Every step is a second: 60 more make a new minute, at the walk's
    // last price, with the volume of its steps.
    for (int i = 0; i < 60; ++i) {
        // The order matters: Step moves the prices, then Record takes them over and moves the
        // day's clock by one second. A Step without its Record would leave the day at the old
        // price and time.
        walk.Step();
        day.Record(walk);
    }
    EXPECT_EQ(day.Clock(), kAt1031 + 60);
    a = MarketBody(day, DayRequest(nMarket, s.code, 0));
    ASSERT_EQ(S16(a, 33), 63);
    EXPECT_EQ(S16(a, 35 + 62 * 18), 632);
    EXPECT_FLOAT_EQ(FloatAt(a, 35 + 62 * 18 + 2), static_cast<float>(s.nLast / 100.0));
    // One more minute moves the quote block 18 bytes on, to 35 + 63 x 18, and its time is now
    // 103200.
    EXPECT_EQ(U32At(a, 35 + 63 * 18 + 60), 103200u);

    // The clock at the start, by table.
    struct Case {
        // A minute counts as soon as it has begun, so 09:30:00 sharp has one. At 12:00 the 120 of
        // the morning stand still, 13:00 adds the 121st, and from the close on the number stays at
        // 240.
        int nClock;
        int16_t nCount;
    } const cases[] = {
        {9 * 3600 + 29 * 60 + 59, 0},
        {9 * 3600 + 30 * 60, 1},
        {12 * 3600, 120},
        {13 * 3600, 121},
        {16 * 3600, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nClock);
        // The walk above has moved 60 steps by now. A new one still has its last price at the
        // previous close, which is what the generated minutes must end at.
        MarketWalk fresh(7, 20);
        MarketDay other(fresh, kIntradayToday, c.nClock);
        a = MarketBody(other, DayRequest(nMarket, s.code, 0));
        // Before 09:30 the market still answers, with a count of 0. Only an unknown security gets
        // no answer.
        EXPECT_EQ(S16(a, 33), c.nCount);
        // The minutes before the start end at the last price (the close).
        if (c.nCount > 0) {
            EXPECT_FLOAT_EQ(FloatAt(a, 35 + (c.nCount - 1) * 18 + 2),
                            static_cast<float>(s.nClose / 100.0));
        }
    }
    // Another security: not the market's.
    EXPECT_EQ(MarketBody(day, DayRequest(nMarket, "999998", 0)), "<none>");
}

TEST(QuotePeerIntraday, TheMarketsPastDaysAuctionAndTicks) {
    MarketWalk walk(7, 20);
    const quotepeer::MarketSecurity& s = FirstStock(walk);
    const int16_t nMarket = static_cast<int16_t>(s.nMarket);
    MarketDay day(walk, kIntradayToday, kAt1031);

    // A history day: 240 minutes ending at its close; yesterday's close is
    // the security's previous close. A weekend and a later day: none.
    std::string a = MarketBody(day, DayRequest(nMarket, s.code, 20261215));
    // A past day is whole whatever the clock says: at 10:31 today, yesterday has its 240 minutes.
    ASSERT_EQ(S16(a, 33), 240);
    EXPECT_EQ(U32At(a, 24), 20261215u);
    EXPECT_FLOAT_EQ(FloatAt(a, 35 + 239 * 18 + 2), static_cast<float>(s.nClose / 100.0));
    EXPECT_EQ(U32At(a, 35 + 240 * 18 + 56), 20261215u);
    // The same request gives the same bytes again, so a past day can be asked for any number of
    // times and compared.
    EXPECT_EQ(a, MarketBody(day, DayRequest(nMarket, s.code, 20261215)));
    // The quote block of Tuesday the 15th names the close before it, which must be the price of
    // Monday's last minute. This ties two separately requested days together.
    const float fMondayClose = FloatAt(a, 35 + 240 * 18 + 64);  // its previous close
    a = MarketBody(day, DayRequest(nMarket, s.code, 20261214));
    EXPECT_FLOAT_EQ(FloatAt(a, 35 + 239 * 18 + 2), fMondayClose);
    // Sunday the 13th and tomorrow, the 17th, get an answer with no minutes, not a refusal.
    EXPECT_EQ(S16(MarketBody(day, DayRequest(nMarket, s.code, 20261213)), 33), 0);
    EXPECT_EQ(S16(MarketBody(day, DayRequest(nMarket, s.code, 20261217)), 33), 0);

    // The last days: today first, then four weekdays back (Friday after
    // Monday), each with its previous close.
    a = MarketBody(day, LastDaysRequest(nMarket, s.code));
    // The dates are at 24 + 4 i: 16, 15 and 14 December, then the 11th and the 10th, as the
    // weekend is left out.
    EXPECT_EQ(U32At(a, 24), kIntradayToday);
    EXPECT_EQ(U32At(a, 28), 20261215u);
    EXPECT_EQ(U32At(a, 36), 20261211u);
    EXPECT_EQ(U32At(a, 40), 20261210u);
    // The float at 44 + 4 i is the close before day i, not the close of day i. Today's is
    // therefore the security's previous close, and yesterday's is Monday's.
    EXPECT_FLOAT_EQ(FloatAt(a, 44), static_cast<float>(s.nClose / 100.0));
    EXPECT_FLOAT_EQ(FloatAt(a, 48), fMondayClose);
    EXPECT_EQ(S16(a, 64), 5);
    EXPECT_EQ(S16(a, 67), 240);
    // Today adds just the minutes it has so far: 62 + 960 = 1022. A reader cannot take the total
    // as the number of days times 240.
    EXPECT_EQ(S16(a, 69), 62 + 4 * 240);
    // Before 09:30: five days back.
    MarketDay early(walk, kIntradayToday, 9 * 3600 + 20 * 60);
    a = MarketBody(early, LastDaysRequest(nMarket, s.code));
    // At 09:20 today has no minute yet and is left out altogether. The five days then start with
    // yesterday and hold 1200 minutes.
    EXPECT_EQ(U32At(a, 24), 20261215u);
    EXPECT_EQ(S16(a, 69), 5 * 240);

    // Auction points every 10 s from 09:15 up to the clock (09:20: 31).
    a = MarketBody(early, AuctionRequest(nMarket, s.code));
    // From 33300 to 33600 in steps of 10 there are 30 intervals and so 31 points, both ends
    // included.
    EXPECT_EQ(S16(a, 24), 31);
    EXPECT_EQ(U32At(a, 36), 33300u);
    EXPECT_EQ(U32At(a, 36 + 30 * 16), 33600u);
    // At 10:31 there are 61 points and no more: the auction ends at 33300 + 600 = 33900, which is
    // 09:25.
    EXPECT_EQ(S16(MarketBody(day, AuctionRequest(nMarket, s.code)), 24), 61);
    EXPECT_EQ(S16(MarketBody(day, AuctionRequest(1, "999999")), 24), 0);  // an index
    // At 09:00 the first point, 09:15, is still to come.
    MarketDay night(walk, kIntradayToday, 9 * 3600);
    EXPECT_EQ(S16(MarketBody(night, AuctionRequest(nMarket, s.code)), 24), 0);

    // Ticks: the newest last, within 1,000, in time order.
    for (int i = 0; i < 1200; ++i) {
        walk.Step();
        day.Record(walk);
    }
    a = MarketBody(day, IntradayTickRequest(nMarket, s.code, 0, 50));
    // The position of the last tick is worked out from n - 1 below. With a count of 0 that would
    // wrap around to a huge offset.
    ASSERT_GE(S16(a, 29), 1);
    const int16_t n = S16(a, 29);
    // 1200 steps were recorded, more than a day may keep, and the announced number must stay
    // within the limit.
    EXPECT_LE(U32At(a, 35), MarketDay::kMaxTicks);
    const size_t nLast = 39 + static_cast<size_t>(n - 1) * 18;
    EXPECT_LE(static_cast<int32_t>(U32At(a, nLast)), day.Clock());
    // A step need not leave a tick, so the last one may be older than the clock. Its price can be
    // compared with the walk's last price only if it fell on the current second.
    if (static_cast<int32_t>(U32At(a, nLast)) == day.Clock()) {
        EXPECT_FLOAT_EQ(FloatAt(a, nLast + 4), static_cast<float>(s.nLast / 100.0));
    }
    for (int16_t i = 1; i < n; ++i) {
        // The times must rise strictly: two ticks of one second would fail here.
        EXPECT_LT(static_cast<int32_t>(U32At(a, 39 + static_cast<size_t>(i - 1) * 18)),
                  static_cast<int32_t>(U32At(a, 39 + static_cast<size_t>(i) * 18)));
        EXPECT_LE(U16At(a, 39 + static_cast<size_t>(i) * 18 + 16), 2);
    }
}

TEST(QuotePeerIntraday, TheMarketsStockLinesCarryTenLevels) {
    MarketWalk walk(7, 20);
    quotepeer::QuoteBook quotes;
    std::string why;
    // The market's 4650 answers come through the quote book, which is filled with the walk's own
    // "stock" lines. A line the book refuses fails here with its reason.
    for (const std::string& line : walk.StockLines())
        ASSERT_TRUE(quotes.Apply(quotepeer::SplitWords(line), &why)) << why;
    const quotepeer::MarketSecurity& s = FirstStock(walk);
    std::string a;
    ASSERT_TRUE(
        quotes.Answer(4650, BidAskRequest(static_cast<int16_t>(s.nMarket), s.code, 10), &a));
    ASSERT_EQ(ByteAt(a, 5), 10);
    // These answers have their levels from 216 on, not from 96 as in the answer of the snapshot=0
    // line above. Ten levels make 416 bytes.
    ASSERT_EQ(a.size(), 216u + 10 * 20);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // The prices step away from the last one by a hundredth per level. With a last price of
        // 1000 hundredths, level 0 is 9.99 and 10.01, and level 9 is 9.90 and 10.10.
        const size_t n = 216 + 20 * i;
        EXPECT_FLOAT_EQ(FloatAt(a, n),
                        static_cast<float>((s.nLast - 1 - static_cast<int64_t>(i)) / 100.0));
        EXPECT_FLOAT_EQ(FloatAt(a, n + 10),
                        static_cast<float>((s.nLast + 1 + static_cast<int64_t>(i)) / 100.0));
        EXPECT_GE(U32At(a, n + 4), 1u);
        EXPECT_GE(U32At(a, n + 14), 1u);
    }
    // An index: no level.
    ASSERT_TRUE(quotes.Answer(4650, BidAskRequest(1, "999999", 10), &a));
    // An index still gets the 216-byte head, with a level count of 0.
    EXPECT_EQ(ByteAt(a, 5), 0);
    EXPECT_EQ(a.size(), 216u);
}

// Two forms are taken, HH:MM:SS and six digits. Missing seconds, a seventh digit, anything after
// the time and values out of range are refused, not cut or carried over.
TEST(QuotePeerIntraday, TheMarketClockReadsTimesOfDay) {
    struct Case {
        const char* pszText;
        int nSeconds;  // -1: refused
    } const cases[] = {
        {"10:31:00", 37860}, {"103100", 37860}, {"00:00:00", 0}, {"23:59:59", 86399},
        {"24:00:00", -1},    {"10:60:00", -1},  {"10:31", -1},   {"10:31:00x", -1},
        {"1031000", -1},     {"ab:cd:ef", -1},  {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        int n = -1;
        EXPECT_EQ(MarketDay::ParseClock(c.pszText, &n), c.nSeconds >= 0);
        // The seconds are compared only for accepted texts; nothing is asked of the output after a
        // refusal.
        if (c.nSeconds >= 0) {
            EXPECT_EQ(n, c.nSeconds);
        }
    }
}

// --- Over loopback -----------------------------------------------------------

class QuotePeerIntradayServed : public ::testing::Test {
protected:
    PlainSocket Connect(const std::string& host) {
        PlainSocket s = PlainSocket::Connect(m_peer.Port(host));
        // With this limit a missing answer ends a read after ten seconds, and the test fails where
        // it would otherwise hang.
        timeval bound = {10, 0};
        setsockopt(s.Fd(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        return s;
    }
    // The answer's body to a request; "<closed>" when the peer closed.
    static std::string Ask(PlainSocket& s, const std::string& body, uint16_t nReq) {
        // The head is 16 bytes with the body's length, 16 bits, at 12. The next answer on the
        // socket is taken without a look at its request number, so a caller must have read the
        // earlier answers first. A head of fewer than 16 bytes counts as closed.
        if (!s.SendAll(ChannelRequest(body, 1, nReq))) return "<closed>";
        const std::string head = s.RecvExactly(16);
        if (head.size() != 16) return "<closed>";
        return s.RecvExactly(U16At(head, 12));
    }

    // The framework makes a new fixture for each test, so no peer, scenario or journal is carried
    // over.
    QuotePeer m_peer;
};

TEST_F(QuotePeerIntradayServed, TheMarketAnswersOnItsClockAndStepsOnCommand) {
    ASSERT_TRUE(m_peer.Start("", {"--market=7", "--market-count=20", "--market-clock=10:31:00",
                                  "--client-version=1.0.3", "--answers=" + m_peer.AnswersPath()}));
    // The test's own walk, made with the peer's two numbers, tells which market and code to ask
    // for. Its prices are not compared, as the peer's walk moves on by itself.
    MarketWalk walk(7, 20);
    const quotepeer::MarketSecurity& s = FirstStock(walk);
    const int16_t nMarket = static_cast<int16_t>(s.nMarket);
    PlainSocket c = Connect("100.1");
    std::string a = Ask(c, DayRequest(nMarket, s.code, 0), 3);
    // The peer's clock may have moved into the next minute meanwhile.
    ASSERT_GE(a.size(), 35u);
    const int16_t nCount = S16(a, 33);
    EXPECT_GE(nCount, 62);
    EXPECT_LE(nCount, 63);
    EXPECT_EQ(a.size(), 35u + 18 * static_cast<size_t>(nCount) + 120);
    // The current minute at the quote block's latest price.
    EXPECT_EQ(FloatAt(a, 35 + 18 * static_cast<size_t>(nCount - 1) + 2),
              FloatAt(a, 35 + 18 * static_cast<size_t>(nCount) + 80));

    // 120 steps are 120 seconds, hence two more minutes. The peer's clock also runs meanwhile, so
    // the count below is a lower limit only.
    EXPECT_EQ(m_peer.Command("marketstep 120"), "ok");
    a = Ask(c, DayRequest(nMarket, s.code, 0), 4);
    EXPECT_GE(S16(a, 33), nCount + 2);
    // The answer journal keeps what went out, header and body.
    const std::vector<peer::JournalEntry> answers = m_peer.ChannelAnswers(4653);
    // One journal entry for each of the two 4653 requests; entry 1 is the answer still held in a.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].body, a);
    // The head's bytes 7 and 8 carry the number of the request that is answered, here the 4 given
    // to the second Ask.
    EXPECT_EQ(U16At(answers[1].header, 7), 4);
    // A step count of 0 is refused. Looking for "error" at position 0 checks the start of the
    // reply and leaves the reason's wording open.
    EXPECT_EQ(m_peer.Command("marketstep 0").rfind("error", 0), 0u);

    a = Ask(c, BidAskRequest(nMarket, s.code, 10), 5);
    EXPECT_EQ(ByteAt(a, 5), 10);
    // The 16 bits at 64 are the number of days.
    EXPECT_EQ(S16(Ask(c, LastDaysRequest(nMarket, s.code), 6), 64), 5);

    // The journal keeps the requests byte for byte.
    const std::vector<peer::JournalEntry> days = m_peer.ChannelRequests(4653);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].body, DayRequest(nMarket, s.code, 0));
    peer::IntradayRequest r;
    ASSERT_TRUE(peer::ReadIntradayRequest(days[0].body, &r));
    EXPECT_TRUE(r.bTidy);
}

TEST_F(QuotePeerIntradayServed, ABadMarketClockStopsThePeerAtStart) {
    // Hour 25 must make Start fail; the peer may not fall back to some other time.
    EXPECT_FALSE(m_peer.Start("", {"--market", "--market-clock=25:00:00"}));
    // Without a market, "marketstep" has nothing to move.
    ASSERT_TRUE(m_peer.Start("cluster 100 channel\n"));
    EXPECT_EQ(m_peer.Command("marketstep 5"), "error no market");
}

TEST_F(QuotePeerIntradayServed, FaultsShowOnTheChannel) {
    ASSERT_TRUE(
        m_peer.Start("cluster 100 channel\nzstday 1 600000 gen=5\n"
                     "zsttick 1 600000 gen=3\nzstfault 4653 status=0 times=1\n"));
    PlainSocket c = Connect("100.1");
    // No answer to the first: the next answer read is the tick list's.
    ASSERT_TRUE(c.SendAll(ChannelRequest(DayRequest(1, "600000", 0), 1, 1) +
                          ChannelRequest(IntradayTickRequest(1, "600000", 0, 50), 1, 2)));
    std::string head = c.RecvExactly(16);
    ASSERT_EQ(head.size(), 16u);
    // The head's 16 bits at 10 name the function. Seeing 4655 first proves that the 4653 request
    // was passed over without an answer and that the channel still served the one after it.
    EXPECT_EQ(U16At(head, 10), 4655);
    EXPECT_EQ(S16(c.RecvExactly(U16At(head, 12)), 29), 3);
    // The fault went with its one answer.
    EXPECT_EQ(S16(Ask(c, DayRequest(1, "600000", 0), 3), 33), 5);

    // -1: a body that does not inflate, the compressed bit set.
    ASSERT_EQ(m_peer.Command("zstfault 4655 status=-1 times=1"), "ok");
    ASSERT_TRUE(c.SendAll(ChannelRequest(IntradayTickRequest(1, "600000", 0, 50), 1, 4)));
    // The head is read by hand because Ask drops it, and the compressed bit, 0x10 of byte 4, is in
    // it.
    head = c.RecvExactly(16);
    ASSERT_EQ(head.size(), 16u);
    EXPECT_NE(ByteAt(head, 4) & 0x10, 0);
    // The body has to be taken off the socket even though it is of no use. If it stayed, the next
    // Ask would read its bytes as a head.
    c.RecvExactly(U16At(head, 12));

    // -2: the connection closed with the request in flight.
    ASSERT_EQ(m_peer.Command("zstfault 4653 status=-2"), "ok");
    // The peer closes this connection, so no later step of the test can use it.
    EXPECT_EQ(Ask(c, DayRequest(1, "600000", 0), 5), "<closed>");
    EXPECT_EQ(m_peer.Command("zstfault 4653 status=3").rfind("error", 0), 0u);
}

}  // namespace

// The day's volume, summed over today's minutes.
uint64_t DayVolume(const MarketDay& day, int16_t nMarket, const std::string& code) {
    // The volume is at offset 10 of a minute, after the minute's 2 bytes and two floats. The sum
    // has 64 bits because a single volume can already fill 32.
    const std::string a = MarketBody(day, DayRequest(nMarket, code, 0));
    uint64_t n = 0;
    for (int16_t i = 0; i < S16(a, 33); ++i)
        n += U32At(a, peer::kDayMinutesHead + static_cast<size_t>(i) * peer::kDayMinuteSize + 10);
    return n;
}

TEST(QuotePeerIntraday, NothingTradesOutOfTheSessions) {
    // The thirty steps must stay on one side of a session's edge: 14:58:00 plus 30 seconds is
    // still before the close at 15:00.
    struct Case {
        const char* pszName;
        int nClock;
        bool bTrades;
    } const cases[] = {
        {"morning", kAt1031, true},
        {"midday break", 12 * 3600, false},
        {"afternoon", 14 * 3600 + 58 * 60, true},
        {"after the close", 15 * 3600 + 5 * 60, false},
        {"evening", 22 * 3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        MarketWalk walk(7, 20);
        const quotepeer::MarketSecurity& s = FirstStock(walk);
        const int16_t nMarket = static_cast<int16_t>(s.nMarket);
        MarketDay day(walk, kIntradayToday, c.nClock);
        // The minutes before the start already have volumes, so the test looks at the change over
        // the steps and not at the sum itself.
        const uint64_t nBefore = DayVolume(day, nMarket, s.code);
        for (int i = 0; i < 30; ++i) {
            walk.Step();
            day.Record(walk);
        }
        const uint64_t nAfter = DayVolume(day, nMarket, s.code);
        if (c.bTrades) {
            EXPECT_GT(nAfter, nBefore);
        } else {
            EXPECT_EQ(nAfter, nBefore);
        }
    }
}

TEST(QuotePeerIntraday, TheMarketsDailyBarsEndAtTheLastPrice) {
    MarketWalk walk(7, 20);
    const quotepeer::MarketSecurity& s = FirstStock(walk);
    MarketDay day(walk, kIntradayToday, kAt1031);
    // This request is 42 bytes long and leaves the float-volume byte at 39 alone, unlike PeerBars
    // further down, which sets it. The period is at 26 (4 for days) and the number wanted at 34.
    auto Request = [](int nMarket, const std::string& code, uint16_t nPeriod) {
        peer::RecordWriter w(42);
        w.U16(0, MarketDay::kBarsFunction);
        w.U16(2, static_cast<uint16_t>(nMarket));
        w.Text(4, 22, code);
        w.U16(26, nPeriod);
        w.U16(34, 250);
        return w.Data();
    };
    std::string a;
    ASSERT_TRUE(day.BarsAnswer(Request(s.nMarket, s.code, 4), &a));
    const size_t n = MarketDay::kDayBars;
    // A head of 33 bytes, 36 for each bar and the quote block of 120 at the end.
    ASSERT_EQ(a.size(), 33 + 36 * n + 120);
    EXPECT_EQ(S16(a, 27), static_cast<int16_t>(n));
    EXPECT_EQ(U32At(a, 33 + 36 * (n - 1)), kIntradayToday);
    EXPECT_FLOAT_EQ(FloatAt(a, 33 + 36 * (n - 1) + 20), static_cast<float>(s.nLast / 100.0));
    // The capital is the lists' ACTIVECAPITAL of the security.
    const float fCapital = FloatAt(a, 33 + 32);
    EXPECT_GT(fCapital, 0.0f);
    // No capital is negative in the lists, so if the security is not found there the -1 stays and
    // the comparison below fails.
    double fListed = -1;
    for (const quotepeer::ListSecurity& l : walk.Lists(kIntradayToday).securities)
        if (l.key.nMarket == s.nMarket && l.key.code == s.code) fListed = l.Value("ACTIVECAPITAL");
    // Widening a float to double loses nothing, so this asks for exact equality: the listed value
    // must be one that a float can hold.
    EXPECT_EQ(static_cast<double>(fCapital), fListed);
    uint32_t nPrevDate = 0;
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const size_t at = 33 + 36 * i;
        const float fOpen = FloatAt(a, at + 8), fHigh = FloatAt(a, at + 12);
        const float fLow = FloatAt(a, at + 16), fClose = FloatAt(a, at + 20);
        EXPECT_GT(U32At(a, at), nPrevDate) << "oldest first, one a weekday";
        nPrevDate = U32At(a, at);
        EXPECT_GE(fHigh, std::max(fOpen, fClose));
        EXPECT_LE(fLow, std::min(fOpen, fClose));
        EXPECT_GT(fLow, 0.0f);
        EXPECT_EQ(FloatAt(a, at + 32), fCapital) << "one capital per security";
        // Each day opens at the close before it.
        if (i > 0) {
            // The bar before starts 36 bytes earlier and has its close at 20.
            EXPECT_FLOAT_EQ(fOpen, FloatAt(a, at - 36 + 20));
        }
    }
    // An index: no circulating capital.
    const quotepeer::MarketSecurity& index = walk.Securities().front();
    ASSERT_TRUE(index.bIndex);
    ASSERT_TRUE(day.BarsAnswer(Request(index.nMarket, index.code, 4), &a));
    EXPECT_EQ(FloatAt(a, 33 + 32), 0.0f);
    // Other periods, functions and securities: not the market's.
    EXPECT_FALSE(day.BarsAnswer(Request(s.nMarket, s.code, 12), &a));
    EXPECT_FALSE(day.BarsAnswer(Request(s.nMarket, "NOSUCH", 4), &a));
    // A request too short to hold its fields is refused like an unknown period or code.
    EXPECT_FALSE(day.BarsAnswer(std::string(10, '\0'), &a));
}

namespace {

// A bar of 36 bytes: date at 0, time at 4, then seven floats from 8. The last of them, at 32, is
// not kept here; PeerBars hands it out apart.
struct PeerBar {
    uint32_t nDate = 0, nTime = 0;
    float fOpen = 0, fHigh = 0, fLow = 0, fClose = 0, fAmount = 0, fVolume = 0;
};

// The bars of a 4654 request with the float-volume byte set, as answered.
std::vector<PeerBar> PeerBars(const MarketDay& day, const quotepeer::MarketSecurity& s,
                              uint16_t nPeriod, uint16_t nMul, uint32_t nStart, uint16_t nCount,
                              uint16_t nFq = 0, std::vector<float>* pSettle = nullptr) {
    // nStart is the number of bars to skip from the newest one, and nCount 0 asks for all that are
    // left. nFq is 0 for unadjusted prices, 1 for forward and 2 for backward. The bars come back
    // oldest first.
    peer::RecordWriter w(48);
    w.U16(0, MarketDay::kBarsFunction);
    w.U16(2, static_cast<uint16_t>(s.nMarket));
    w.Text(4, 22, s.code);
    w.U16(26, nPeriod);
    w.U16(28, nMul);
    w.U32(30, nStart);
    w.U16(34, nCount);
    w.U16(36, nFq);
    w.Byte(39, 1);
    std::string a;
    std::vector<PeerBar> out;
    // A refused request and a page beyond the oldest bar both give an empty list, so a caller that
    // expects bars must check the size.
    if (!day.BarsAnswer(w.Data(), &a)) return out;
    const size_t n = static_cast<size_t>(S16(a, 27));
    EXPECT_EQ(a.size(), 33 + 36 * n + 120);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = 33 + 36 * i;
        out.push_back({U32At(a, at), U32At(a, at + 4), FloatAt(a, at + 8), FloatAt(a, at + 12),
                       FloatAt(a, at + 16), FloatAt(a, at + 20), FloatAt(a, at + 24),
                       FloatAt(a, at + 28)});
        // The value at 32 is appended, not assigned. Start with an empty vector, or its indexes
        // will not match those of the bars.
        if (pSettle) pSettle->push_back(FloatAt(a, at + 32));
    }
    return out;
}

}  // namespace

// Every period comes from the same generated days: a day's minute bars
// join into its day bar, five days into their week, and paging from the
// newest walks back through the same bars.
TEST(QuotePeerIntraday, TheMarketsBarsOfEveryPeriodAgreeWithTheDays) {
    MarketWalk walk(7, 20);
    const quotepeer::MarketSecurity& s = FirstStock(walk);
    MarketDay day(walk, kIntradayToday, kAt1031);
    const std::vector<PeerBar> days = PeerBars(day, s, 4, 1, 0, 0);
    ASSERT_EQ(days.size(), static_cast<size_t>(MarketDay::kDayBars));
    EXPECT_EQ(days.back().nDate, kIntradayToday);

    // A past day from its one-minute bars and from its 5-minute bars.
    const PeerBar& d = days[days.size() - 3];
    // Each row is the period, its multiplier and the bars a day of 240 minutes must give. The last
    // row joins seven minutes at a time: 34 bars take 238, and a 35th takes the two that are left.
    for (const auto& [nPeriod, nMul, nPerDay] :
         {std::tuple{7, 1, 240}, std::tuple{0, 1, 48}, std::tuple{3, 1, 4}, std::tuple{8, 7, 35}}) {
        SCOPED_TRACE(nPeriod);
        const std::vector<PeerBar> all =
            PeerBars(day, s, static_cast<uint16_t>(nPeriod), static_cast<uint16_t>(nMul), 0, 0);
        std::vector<PeerBar> bars;
        for (const PeerBar& b : all)
            if (b.nDate == d.nDate) bars.push_back(b);
        // The day's first and last bar are read below, so an empty list must stop the test here.
        ASSERT_EQ(bars.size(), static_cast<size_t>(nPerDay));
        float fHigh = bars[0].fHigh, fLow = bars[0].fLow;
        double fVolume = 0, fAmount = 0;
        for (const PeerBar& b : bars) {
            fHigh = std::max(fHigh, b.fHigh);
            fLow = std::min(fLow, b.fLow);
            fVolume += b.fVolume;
            fAmount += b.fAmount;
            EXPECT_GE(b.fHigh, std::max(b.fOpen, b.fClose));
            EXPECT_LE(b.fLow, std::min(b.fOpen, b.fClose));
        }
        EXPECT_FLOAT_EQ(bars.front().fOpen, d.fOpen);
        EXPECT_FLOAT_EQ(bars.back().fClose, d.fClose);
        EXPECT_FLOAT_EQ(fHigh, d.fHigh);
        EXPECT_FLOAT_EQ(fLow, d.fLow);
        // The volumes must add up as closely as doubles compare. The amounts are floats rounded
        // bar by bar and get a margin of a thousandth.
        EXPECT_DOUBLE_EQ(fVolume, d.fVolume);
        EXPECT_NEAR(fAmount, d.fAmount, d.fAmount * 1e-3);
        EXPECT_EQ(bars.back().nTime, 900u) << "the last bar ends at 15:00";
    }
    const std::vector<PeerBar> fives = PeerBars(day, s, 0, 1, 0, 0);
    std::vector<uint32_t> ends;
    for (const PeerBar& b : fives)
        if (b.nDate == d.nDate) ends.push_back(b.nTime);
    // A bar's time is its end in minutes since midnight: the first five minutes, from 09:30, are
    // stamped 575.
    EXPECT_EQ(ends[0], 9u * 60 + 35);
    EXPECT_EQ(ends[23], 13u * 60) << "the morning's last bar ends where the afternoon starts";
    EXPECT_EQ(ends[24], 13u * 60 + 5);

    // Weeks: each the join of its days, volume in hundreds.
    const std::vector<PeerBar> weeks = PeerBars(day, s, 5, 1, 0, 0);
    ASSERT_GE(weeks.size(), 50u);
    // The newest week is still running (Monday to Wednesday) and the oldest may be cut by the
    // start of the history. The third from the end is whole.
    const PeerBar& week = weeks[weeks.size() - 3];
    std::vector<PeerBar> in;
    for (const PeerBar& b : days) {
        auto Monday = [](uint32_t n) {
            namespace c = std::chrono;
            // The number is split into its parts: 20261216 gives the year 2026, the month 202612
            // mod 100 = 12 and the day 16.
            const c::sys_days t{c::year_month_day{c::year{static_cast<int>(n / 10000)},
                                                  c::month{n / 100 % 100}, c::day{n % 100}}};
            // The result serves only as a key for the week. Wednesday the 16th has the ISO number
            // 3 and gives the 13th, and so does any other day from the 14th to the 20th.
            return t - c::weekday{t}.iso_encoding() * c::days{1};
        };
        if (Monday(b.nDate) == Monday(week.nDate)) in.push_back(b);
    }
    ASSERT_EQ(in.size(), 5u);
    // A week carries the date of its last day, not of its first.
    EXPECT_EQ(week.nDate, in.back().nDate);
    EXPECT_FLOAT_EQ(week.fOpen, in.front().fOpen);
    EXPECT_FLOAT_EQ(week.fClose, in.back().fClose);
    double fWeekVolume = 0;
    for (const PeerBar& b : in)
        fWeekVolume += b.fVolume;
    // The week's volume is in hundreds while the days' is not, so the sum is divided by 100 before
    // the comparison.
    EXPECT_FLOAT_EQ(week.fVolume, static_cast<float>(fWeekVolume / 100.0));

    // N days from the newest; months, quarters and years by calendar.
    const std::vector<PeerBar> fives9 = PeerBars(day, s, 9, 5, 0, 0);
    // 250 days in groups of five. They are counted from the newest day back, not by calendar week,
    // so the last bar holds days 245 to 249 and opens with days[size - 5].
    ASSERT_EQ(fives9.size(), 50u);
    EXPECT_EQ(fives9.back().nDate, kIntradayToday);
    EXPECT_FLOAT_EQ(fives9.back().fOpen, days[days.size() - 5].fOpen);
    for (uint16_t nPeriod : {6, 10, 11}) {
        const std::vector<PeerBar> bars = PeerBars(day, s, nPeriod, 1, 0, 0);
        ASSERT_FALSE(bars.empty());
        EXPECT_EQ(bars.back().nDate, kIntradayToday);
        // The oldest bar may begin in the middle of its month, quarter or year. It then opens with
        // the first generated day.
        EXPECT_FLOAT_EQ(bars.front().fOpen, days.front().fOpen);
    }

    // Paging from the newest: 100, 100, then the 50 first, then nothing.
    const std::vector<PeerBar> p1 = PeerBars(day, s, 4, 1, 0, 100);
    const std::vector<PeerBar> p2 = PeerBars(day, s, 4, 1, 100, 100);
    const std::vector<PeerBar> p3 = PeerBars(day, s, 4, 1, 200, 100);
    ASSERT_EQ(p1.size(), 100u);
    ASSERT_EQ(p2.size(), 100u);
    ASSERT_EQ(p3.size(), 50u);
    // Skipping none and taking 100 of 250 gives days 150 to 249, the next page days 50 to 149, and
    // the last the 50 that remain. The order within a page is still oldest first.
    EXPECT_EQ(p1.front().nDate, days[150].nDate);
    EXPECT_EQ(p2.front().nDate, days[50].nDate);
    EXPECT_EQ(p3.front().nDate, days[0].nDate);
    EXPECT_TRUE(PeerBars(day, s, 4, 1, 250, 100).empty());
}

// The seventh stock's bonus 60 trading days back: unadjusted, forward and
// backward answers differ as a 10-for-10 bonus makes them; the other
// stocks answer the same prices for every adjustment.
TEST(QuotePeerIntraday, TheMarketsSeventhStockHasABonusSixtyDaysBack) {
    MarketWalk walk(7, 40);
    std::vector<const quotepeer::MarketSecurity*> stocks;
    for (const quotepeer::MarketSecurity& s : walk.Securities())
        if (!s.bIndex) stocks.push_back(&s);
    // The seventh stock is needed and one more beside it. Twice the usual number of securities is
    // asked for because the walk's list also holds indices.
    ASSERT_GE(stocks.size(), 8u);
    MarketDay day(walk, kIntradayToday, kAt1031);
    const quotepeer::MarketSecurity& s = *stocks[6];
    std::vector<float> settle;
    const std::vector<PeerBar> none = PeerBars(day, s, 4, 1, 0, 0, 0, &settle);
    const std::vector<PeerBar> fwd = PeerBars(day, s, 4, 1, 0, 0, 1);
    const std::vector<PeerBar> back = PeerBars(day, s, 4, 1, 0, 0, 2);
    // The last index less the distance back: with 250 days and a mark 60 back, the day is index
    // 189. The new prices hold from that day on.
    const size_t n = none.size(), nEx = n - 1 - MarketDay::kExRightsBack;
    ASSERT_EQ(fwd.size(), n);
    ASSERT_EQ(back.size(), n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        // A 10-for-10 bonus doubles the shares and halves the price. A steady stock would close at
        // 20 before the day and 10 from it on; forward adjustment gives 10 throughout and backward
        // 20 throughout.
        EXPECT_FLOAT_EQ(none[i].fClose, i < nEx ? 2 * fwd[i].fClose : fwd[i].fClose);
        EXPECT_FLOAT_EQ(back[i].fClose, 2 * fwd[i].fClose);
        // The sign alone marks the day; there is no field of its own for it. Code that wants the
        // capital has to take the absolute value.
        EXPECT_EQ(settle[i] < 0, i == nEx) << "the capital is negative on the day only";
    }
    // A week holding the day carries the mark too; the minutes of the day
    // before it are raw.
    std::vector<float> weekSettle;
    // Only the capitals are wanted here, so the bars returned are dropped.
    PeerBars(day, s, 5, 1, 0, 0, 0, &weekSettle);
    EXPECT_EQ(std::count_if(weekSettle.begin(), weekSettle.end(), [](float f) { return f < 0; }),
              1);
    for (const uint16_t nFq : {0, 1, 2}) {
        const std::vector<PeerBar> other = PeerBars(day, *stocks[0], 4, 1, 0, 0, nFq);
        // The oldest bar is the one to compare: it lies before any such day in the history, so a
        // forward adjustment would show in its price.
        EXPECT_FLOAT_EQ(other[0].fClose, PeerBars(day, *stocks[0], 4, 1, 0, 0, 0)[0].fClose);
    }
}
