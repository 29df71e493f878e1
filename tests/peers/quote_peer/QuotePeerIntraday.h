// quote_peer's intraday answers on its channel listeners: the day's minutes
// (4653), the last days (4670), the call auction (4669) and the ticks (4655)
// of the securities the scenario describes, else of the generated market
// (QuotePeerMarketDay.h), and the faults of those four and of the bid/ask
// quote (4650, whose body is the quote book's, QuotePeerQuotes.h). The bytes
// are those of tests/peers/common/IntradayAnswers.h. Scenario lines (also
// taken as commands), prices as floats ("nan" and "inf" pass), volumes as
// unsigned 32-bit numbers:
//
//   zstday MARKET CODE [date=YYYYMMDD] [base=F] [gen=N]
//          [m=MINUTE,NOW,AVERAGE,VOLUME[,FIFTH]]...
//        the minutes 4653 answers for that date (0, the default: the
//        current day); FIFTH is the lead value of the markets 0 to 2, else
//        the open interest. gen=N: N minutes k = 0.. first: minute of the
//        trading day k (09:30 on, 13:00 on after 120), price base + 0.01
//        (k + 1), average base + 0.005 (k + 1) (base default 10; sums in
//        double, sent as floats), volume 100 + k. The line replaces the
//        day's minutes.
//   zstquote MARKET CODE [date=YYYYMMDD] [none] [name=TEXT] [decimals=N]
//          [index=N] [hqdate=N] [hqtime=N] [close=F] [open=F] [high=F]
//          [low=F] [now=F] [lead=F] [vol=N] [amount=F] [previnterest=N]
//          [interest=N] [settle=F] [turnover=F] [average=F] [industry=N]
//        the quote block of the 4653 answers of that date (falling back to
//        date 0's) and of 4670 (date 0's); none: answers without one.
//        Default: a block of zeros with decimals 2. decimals: -128 to 127.
//   zstfive MARKET CODE [day=DATE,CLOSE]... [recent=N] [daylen=N] [none]
//          [base=F] [gen=N] [m=MINUTE,NOW,AVERAGE,VOLUME]...
//        the 4670 answer: up to five days (newest first; recent defaults to
//        their number), the minutes of a day (default 240), the minutes
//        (gen=N as zstday's, the minute of day k mod 240); none: no quote
//        block.
//   zstjhjj MARKET CODE [base=F] [gen=N] [p=SECOND,PRICE,VOLUME,LEAVE]...
//        the 4669 points; gen=N: second 33300 + 10 k, price base + 0.01 k,
//        volume 1000 + 10 k, quantity left 500 + k.
//   zsttick MARKET CODE [date=N] [total=N] [base=F] [gen=N]
//          [t=SECOND,PRICE,VOLUME,CHANGE,FLAG]...
//        the ticks, oldest first; 4655 answers the request's number of them
//        before its first (counted from the newest), total the number
//        announced (default: all). FLAG the two bytes as one 16-bit value
//        (-32768 to 65535; a Hong Kong tick: type + 256 x direction).
//        gen=N: second 34200 + 3 k, price base + 0.01 (k mod 10), volume
//        10 + k, change 0, flag k mod 2.
//   zstfault 4650|4653|4654|4655|4669|4670 [status=0|-1|-2] [empty] [count=N]
//          [code=TEXT] [market=N] [cut=N] [length=N] [delay=MS] [times=N]
//          | zstfault FUNC clear
//        the function's answers made faulty: status 0 none (the client's
//        time-out), -1 a body that does not inflate, -2 the connection
//        closed; empty an empty body; count the record count written as N
//        (signed; the bid/ask count is one byte); code the code field
//        written with TEXT's bytes (22 bytes or more: its first 22, no NUL);
//        market the market written as N; cut the body N bytes short;
//        length the body cut or zero-padded to N bytes; delay the answer MS
//        milliseconds late; times only the next N answers (default: all
//        until "clear").
//   zstclear   the scenario's intraday data and faults go.
// Lines of a security replace its earlier ones of that kind. Records of a
// line are at most kMaxRecords.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "tests/peers/common/IntradayAnswers.h"

namespace quotepeer {

class MarketDay;
class QuoteBook;
struct ChannelRule;

// Any thread.
class IntradayBook {
public:
    static constexpr size_t kMaxRecords = 3000;

    static bool Takes(const std::string& verb);
    // One line of this file's (its words); false with the reason, nothing
    // changed.
    bool Apply(const std::vector<std::string>& words, std::string* pError);
    // The market mode's data; shared with the market's clock.
    void SetMarket(std::shared_ptr<const MarketDay> pMarket);

    // A request of the five functions: its body (the scenario's data, else
    // the market's, else pBook's) and its fault written into *pRule; false
    // when neither has anything for it and no fault names it, *pRule as it
    // was.
    bool Answer(const std::string& request, QuoteBook* pBook, ChannelRule* pRule);

private:
    using Key = std::pair<int, std::string>;
    struct Quote {
        bool bQuote = true;
        peer::IntradayQuote q;
    };
    struct Five {
        peer::LastDays days;
        bool bRecent = false;  // recent= given
    };
    struct Ticks {
        uint32_t nDate = 0;
        long nTotal = -1;  // -1: the ticks' number
        std::vector<peer::TickRecord> ticks;
    };
    struct Fault {
        int nStatus = 1;  // 1: answered
        bool bEmpty = false;
        bool bCount = false;
        int nCount = 0;
        bool bCode = false;
        std::string code;
        bool bMarket = false;
        int16_t nMarket = 0;
        size_t nCut = 0;
        long nLength = -1;
        int nDelayMs = 0;
        long nTimes = -1;  // -1: every answer
    };

    bool ApplyDay(const std::vector<std::string>& words, std::string* pError);
    bool ApplyQuote(const std::vector<std::string>& words, std::string* pError);
    bool ApplyFive(const std::vector<std::string>& words, std::string* pError);
    bool ApplyAuction(const std::vector<std::string>& words, std::string* pError);
    bool ApplyTicks(const std::vector<std::string>& words, std::string* pError);
    bool ApplyFault(const std::vector<std::string>& words, std::string* pError);

    // Under m_lock: the scenario's answer of the request, if it has one.
    bool ScenarioAnswer(const peer::IntradayRequest& r, std::string* pBody) const;
    Quote QuoteOf(const Key& key, uint32_t nDate) const;
    // Under m_lock: the function's fault for this answer (counted); false
    // when there is none.
    bool TakeFault(uint16_t nFunction, Fault* pFault);
    static void Malform(uint16_t nFunction, const Fault& f, std::string* pBody);
    // The fault on the body and on the channel's answer (delay, status).
    static void ApplyTo(uint16_t nFunction, const Fault& f, std::string* pBody, ChannelRule* pRule);

    mutable std::mutex m_lock;
    std::map<std::pair<Key, uint32_t>, std::vector<peer::DayMinute>> m_days;  // guarded by m_lock
    std::map<std::pair<Key, uint32_t>, Quote> m_quotes;                       // guarded by m_lock
    std::map<Key, Five> m_five;                                               // guarded by m_lock
    std::map<Key, std::vector<peer::AuctionPoint>> m_auction;                 // guarded by m_lock
    std::map<Key, Ticks> m_ticks;                                             // guarded by m_lock
    std::map<uint16_t, Fault> m_faults;                                       // guarded by m_lock
    std::shared_ptr<const MarketDay> m_pMarket;                               // guarded by m_lock
};

}  // namespace quotepeer
