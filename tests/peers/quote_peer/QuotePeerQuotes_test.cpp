// quote_peer's quote data without the process: the stock, fault and
// servertime lines, the answer each quote function gets for a security of
// the scenario (read back with the tests' own readers), malformed answers
// by fault, and pushes that move the peer's data on.
#include "tests/peers/quote_peer/QuotePeerQuotes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace {

using namespace testbytes;
using quotepeer::QuoteBook;
using quotepeer::Scenario;

void QuotesApply(Scenario* p, const std::string& line) {
    std::string why;
    ASSERT_TRUE(p->Apply(line, false, &why)) << line << ": " << why;
}

std::string QuotesAnswer(Scenario* p, uint16_t nFunction, const std::string& request) {
    std::string answer;
    return p->Book().Answer(nFunction, request, &answer) ? answer : std::string("none");
}

// The requests as the record tables have them.
std::string MinuteRequest(int16_t nMarket, const std::string& code, uint32_t nDate,
                          uint8_t nAttach) {
    std::string r = QuoteRequest(4653, nMarket, code, 40);
    PutU32(&r, 26, nDate);
    r[30] = static_cast<char>(nAttach);
    return r;
}
std::string QuotesTickRequest(int16_t nMarket, const std::string& code, uint32_t nStart,
                              uint16_t nCount, uint8_t nAttach) {
    std::string r = QuoteRequest(4655, nMarket, code, 46);
    PutU32(&r, 30, nStart);
    PutU16(&r, 34, nCount);
    r[36] = static_cast<char>(nAttach);
    return r;
}

TEST(QuotePeerQuotes, EachFunctionAnswersForTheSecurityItNames) {
    Scenario s;
    QuotesApply(&s,
                "stock 1 600000 name=Bank date=20240105 time=100000 close=10 now=10.2 vol=1000 "
                "levels=10 s80=1 s240=1,0,2 minutes=20 ticks=300 bars=3 bid=9.9 ask=10 bids=5,6 "
                "asks=7 mask=31,400");
    QuotesApply(&s, "stock 0 000001");
    struct Case {
        const char* pszName;
        uint16_t nFunction;
        std::string request;
        size_t nLength;
        size_t nCodeAt;  // where the answer names the security
    } const cases[] = {
        {"combined quote", 4650, QuoteRequest(4650, 1, "600000", 42), 96 + 120 + 80 + 3 * 240 + 200,
         10},
        {"combined quote, defaults", 4650, QuoteRequest(4650, 0, "000001", 42), 96 + 120 + 100, 10},
        {"minutes with attach", 4653, MinuteRequest(1, "600000", 0, 1), 35 + 360 + 120, 2},
        {"minutes without attach", 4653, MinuteRequest(1, "600000", 20240104, 0), 35 + 360, 2},
        {"daily bars", 4654, QuoteRequest(4654, 1, "600000", 48), 33 + 108 + 120, 2},
        {"20 ticks with attach", 4655, QuotesTickRequest(1, "600000", 0, 20, 1), 39 + 360 + 120, 2},
        {"ticks past the oldest", 4655, QuotesTickRequest(1, "600000", 290, 20, 0), 39 + 180, 2},
        {"queue", 4671, QuoteRequest(4671, 1, "600000", 26), 40 + 6, 2},
        {"empty queue", 4671, QuoteRequest(4671, 0, "000001", 26), 40, 2},
        {"quote record", 4680, QuoteRequest(4680, 1, "600000", 37), 99 + 200, 2},
        {"field mask", 4651, FieldMaskRequest(~0u, ~0u, {{1, "600000"}}), 26 + 68 + 4 * 4, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string a = QuotesAnswer(&s, c.nFunction, c.request);
        ASSERT_EQ(a.size(), c.nLength);
        EXPECT_EQ(TextAt(a, c.nCodeAt, 22), TextAt(c.request, c.nFunction == 4651 ? 26 : 4, 22));
    }
    // What the requests asked for is in the answers.
    const std::string m = QuotesAnswer(&s, 4653, MinuteRequest(1, "600000", 20240104, 0));
    EXPECT_EQ(U32At(m, 24), 20240104u);
    EXPECT_EQ(ByteAt(m, 28), 0);
    EXPECT_EQ(U16At(m, 33), 20);
    const std::string t = QuotesAnswer(&s, 4655, QuotesTickRequest(1, "600000", 10, 5, 0));
    EXPECT_EQ(U16At(t, 29), 5);
    EXPECT_EQ(U32At(t, 31), 10u);
    EXPECT_EQ(U32At(t, 39), 34200u + 3 * 285);  // tick 285: the fifth before the ten newest
    const std::string q = QuotesAnswer(&s, 4671, QuoteRequest(4671, 1, "600000", 26));
    EXPECT_EQ(FloatAt(q, 28), 9.9f);
    EXPECT_EQ(U16At(q, 36), 2);
    EXPECT_EQ(U16At(q, 38), 1);
    // The field mask: the request's bits the security has (low 0x31, high
    // bit 10 of 0x400), an unknown second security with zero values.
    const std::string f =
        QuotesAnswer(&s, 4651, FieldMaskRequest(0xFF, 0x400, {{1, "600000"}, {0, "x"}}));
    ASSERT_EQ(f.size(), 26 + 2 * (68 + 16));
    EXPECT_EQ(U32At(f, 0), 0x31u);
    EXPECT_EQ(U32At(f, 4), 0x400u);
    EXPECT_EQ(U16At(f, 24), 2);
    EXPECT_EQ(U32At(f, 94 + 12), peer::kMaskValueMark | 42);
    EXPECT_EQ(TextAt(f, 26 + 84 + 2, 22), "x");
    EXPECT_EQ(U32At(f, 26 + 84 + 68), 0u);

    // No answer of the book: unknown securities, short requests, other
    // functions (these take the scenario's rules).
    EXPECT_EQ(QuotesAnswer(&s, 4650, QuoteRequest(4650, 0, "600000", 42)), "none");
    EXPECT_EQ(QuotesAnswer(&s, 4650, QuoteRequest(4650, 1, "600000", 42).substr(0, 25)), "none");
    EXPECT_EQ(QuotesAnswer(&s, 4652, QuoteRequest(4652, 1, "600000", 42)), "none");
    EXPECT_EQ(QuotesAnswer(&s, 4651, FieldMaskRequest(~0u, 0, {{0, "x"}})), "none");
    EXPECT_EQ(QuotesAnswer(&s, 4651, FieldMaskRequest(~0u, 0, {{1, "600000"}}).substr(0, 40)),
              "none");
}

TEST(QuotePeerQuotes, FaultsMalformAnswersUntilCleared) {
    Scenario s;
    QuotesApply(&s, "stock 10 111000 now=7.1");
    QuotesApply(&s, "stock 1 600000 minutes=2");
    const std::string rate = QuoteRequest(4650, 10, "111000", 42);
    const std::string good = QuotesAnswer(&s, 4650, rate);
    ASSERT_EQ(good.size(), 316u);
    EXPECT_EQ(FloatAt(good, 124), 7.1f);

    // A rate answer too short, once.
    QuotesApply(&s, "fault 4650 10 111000 length=50 times=1");
    EXPECT_EQ(QuotesAnswer(&s, 4650, rate), good.substr(0, 50));
    EXPECT_EQ(QuotesAnswer(&s, 4650, rate), good);
    // Section counts that do not match the length: count 1 set to 2.
    QuotesApply(&s, "fault 4650 10 111000 set=1:02");
    for (int i = 0; i < 2; ++i) {
        const std::string a = QuotesAnswer(&s, 4650, rate);
        EXPECT_EQ(a.size(), good.size());
        EXPECT_EQ(ByteAt(a, 1), 2);
    }
    // A fault is the security's and the function's alone.
    EXPECT_EQ(QuotesAnswer(&s, 4653, MinuteRequest(10, "111000", 0, 0)).size(), 35u);
    EXPECT_EQ(QuotesAnswer(&s, 4650, QuoteRequest(4650, 1, "600000", 42)).size(), 316u);
    QuotesApply(&s, "fault 4650 10 111000 clear");
    EXPECT_EQ(QuotesAnswer(&s, 4650, rate), good);
    // Padded, then patched in the padding.
    QuotesApply(&s, "fault 4653 1 600000 length=80 set=70:ABCD");
    const std::string m = QuotesAnswer(&s, 4653, MinuteRequest(1, "600000", 0, 0));
    ASSERT_EQ(m.size(), 80u);
    EXPECT_EQ(U16At(m, 70), 0xCDAB);
    EXPECT_EQ(ByteAt(m, 79), 0);

    struct Bad {
        const char* pszLine;
        const char* pszError;
    } const bad[] = {
        {"fault 4650 10", "bad fault"},
        {"fault 4650 10 111000", "bad fault"},
        {"fault 70000 10 111000 length=1", "bad fault"},
        {"fault 4650 10 111000 times=2", "fault without length or set"},
        {"fault 4650 10 111000 length=-1", "bad word length=-1"},
        {"fault 4650 10 111000 set=5", "bad word set=5"},
        {"fault 4650 10 111000 set=5:XY", "bad word set=5:XY"},
        {"fault 4650 10 111000 length=9 times=0", "bad word times=0"},
        {"fault 4650 10 111000 cut=9", "bad word cut=9"},
    };
    for (const Bad& b : bad) {
        std::string why;
        EXPECT_FALSE(s.Apply(b.pszLine, true, &why)) << b.pszLine;
        EXPECT_EQ(why, b.pszError) << b.pszLine;
    }
}

TEST(QuotePeerQuotes, StockLinesChangeOnlyWhatTheyName) {
    Scenario s;
    QuotesApply(&s, "stock 1 600000 close=10 now=10.5 vol=1000 ticks=5");
    QuotesApply(&s, "stock 1 600000 vol=1200 pattern=3");
    peer::SecurityData d;
    ASSERT_TRUE(s.Book().Find({1, "600000"}, &d));
    EXPECT_EQ(d.quote.fNow, 10.5f);
    EXPECT_EQ(d.quote.nVol, 1200u);
    EXPECT_EQ(d.nTicks, 5);
    ASSERT_EQ(d.quote.levels.size(), 5u);
    EXPECT_EQ(d.quote.levels[0], peer::PatternLevel(3));
    EXPECT_FALSE(d.bQueue);
    EXPECT_FALSE(s.Book().Find({0, "600000"}, &d));

    for (const char* pszBad :
         {"stock", "stock 1", "stock x 600000", "stock 1 12345678901234567890123",
          "stock 1 600000 now=abc", "stock 1 600000 levels=256", "stock 1 600000 minutes=3001",
          "stock 1 600000 s240=1,2", "stock 1 600000 mask=1", "stock 1 600000 mask=1,xyz",
          "stock 1 600000 snap=120:00", "stock 1 600000 market=2", "stock 1 600000 colour=red",
          "stock 1 600000 bids=1,x"}) {
        std::string why;
        EXPECT_FALSE(s.Apply(pszBad, true, &why)) << pszBad;
        EXPECT_FALSE(why.empty()) << pszBad;
    }
    // The refused lines changed nothing.
    ASSERT_TRUE(s.Book().Find({1, "600000"}, &d));
    EXPECT_EQ(d.quote.fNow, 10.5f);
    EXPECT_FALSE(d.bQueue);
}

TEST(QuotePeerQuotes, ServerTimeIsTheClockFixedOrMoved) {
    QuoteBook book;
    std::string why;
    const long long nNow = static_cast<long long>(std::time(nullptr));
    EXPECT_LE(std::llabs(static_cast<long long>(book.ServerTime()) - nNow), 5);
    ASSERT_TRUE(book.Apply({"servertime", "1704420000"}, &why)) << why;
    EXPECT_EQ(book.ServerTime(), 1704420000u);
    ASSERT_TRUE(book.Apply({"servertime", "now+3600"}, &why)) << why;
    EXPECT_LE(std::llabs(static_cast<long long>(book.ServerTime()) - nNow - 3600), 5);
    ASSERT_TRUE(book.Apply({"servertime", "now-600"}, &why)) << why;
    EXPECT_LE(std::llabs(static_cast<long long>(book.ServerTime()) - nNow + 600), 5);
    for (const char* pszBad : {"", "later", "now+", "now*5", "-5", "now+x"}) {
        EXPECT_FALSE(book.Apply({"servertime", pszBad}, &why)) << pszBad;
        EXPECT_EQ(why, "bad servertime");
    }
    EXPECT_FALSE(book.Apply({"servertime"}, &why));
    EXPECT_LE(std::llabs(static_cast<long long>(book.ServerTime()) - nNow + 600), 5);
}

TEST(QuotePeerQuotes, PushesStartFromTheDataAndMoveIt) {
    Scenario s;
    QuotesApply(&s, "stock 1 600000 close=10 now=10.2 vol=1000 levels=10 bid=9 bids=1");
    uint16_t nCommand = 0;
    std::string data, why;
    const auto Record = [&](const std::string& text) {
        EXPECT_TRUE(quotepeer::BuildPushCommand(text, &nCommand, &data, &why, &s.Book()))
            << text << why;
        // The X7 route push: type, option, then the record in one block.
        return data.size() >= 10 ? data.substr(10) : std::string();
    };
    // Only the volume given: the rest is the book's, ten levels included.
    std::string r = Record("quote market=1 code=600000 vol=1100");
    ASSERT_EQ(r.size(), 299u);
    EXPECT_EQ(FloatAt(r, 43), 10.0f);
    EXPECT_EQ(FloatAt(r, 59), 10.2f);
    EXPECT_EQ(U32At(r, 67), 1100u);
    // The next push and the answers start from the moved data; a volume
    // below the kept one is taken too, a Now of 0 keeps the kept Now.
    r = Record("quote market=1 code=600000 now=0 vol=1098 levels=5 pattern=20");
    ASSERT_EQ(r.size(), 199u);
    EXPECT_EQ(FloatAt(r, 59), 0.0f);
    const std::string a = QuotesAnswer(&s, 4680, QuoteRequest(4680, 1, "600000", 37));
    ASSERT_EQ(a.size(), 299u);
    EXPECT_EQ(FloatAt(a, 59), 10.2f);
    EXPECT_EQ(U32At(a, 67), 1098u);
    EXPECT_EQ(a.substr(99, 20), peer::PatternLevel(20));
    EXPECT_EQ(a.substr(99 + 5 * 20, 20), peer::PatternLevel(5));

    // Malformed pushes change nothing: a short quote record, a queue record
    // whose counts exceed its length.
    r = Record("quote market=1 code=600000 vol=5 length=98");
    EXPECT_EQ(r.size(), 98u);
    r = Record("queue market=1 code=600000 bids=1,2,3 asks=4 length=44");
    ASSERT_EQ(r.size(), 44u);
    EXPECT_EQ(U16At(r, 36), 3);
    EXPECT_EQ(U32At(QuotesAnswer(&s, 4680, QuoteRequest(4680, 1, "600000", 37)), 67), 1098u);
    const std::string queue = QuotesAnswer(&s, 4671, QuoteRequest(4671, 1, "600000", 26));
    EXPECT_EQ(queue.size(), 42u);
    EXPECT_EQ(FloatAt(queue, 28), 9.0f);
    // A queue push of the security is its queue from then on.
    Record("queue market=1 code=600000 ask=9.5 asks=8,9");
    const std::string moved = QuotesAnswer(&s, 4671, QuoteRequest(4671, 1, "600000", 26));
    ASSERT_EQ(moved.size(), 46u);
    EXPECT_EQ(FloatAt(moved, 28), 9.0f);
    EXPECT_EQ(FloatAt(moved, 32), 9.5f);
    EXPECT_EQ(U16At(moved, 42), 8);
    // Pushes of securities the book does not know start from zero.
    r = Record("quote market=0 code=000002 vol=7");
    EXPECT_EQ(r.size(), 99u);
    EXPECT_EQ(FloatAt(r, 43), 0.0f);
}

}  // namespace
