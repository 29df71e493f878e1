// The requests and answers of one security's intraday data as a quote server
// takes and writes them, from the request and answer tables alone (never
// from the interface's chart container, tick and bid/ask pages or the
// hub's readers), so that a layout fault there is not mirrored here.
// Little-endian, no padding; codes NUL-padded in 22 bytes. Every request
// byte not listed is 0.
//
// Requests (function at 0, market (signed) at 2, code at 4):
//   4653 day minutes, 40 bytes: 26 date (32; 0 the current day), 30 the
//        value 1, 31 plus-time flag
//   4670 last days, 40 bytes:   26 zero (32), 30 days (16), 32 the value 1,
//        33 plus-time flag
//   4669 call auction, 44 bytes: 26 zero (32), 30 points wanted (32)
//   4655 ticks, 46 bytes:       26 zero (32), 30 first tick (32, counted
//        from the newest), 34 ticks wanted (16), 36 attach flag
//   4650 bid/ask, 42 bytes:     26 the value 1, 27 zero (32), 31 levels
//        wanted
//
// Answers:
//   4653: 0 market, 2 code, 24 date (not read by the client), 28 quote
//         flag, 29 previous close (float, not read), 33 count (signed 16),
//         35 minutes of 18 bytes (0 minute of the day (signed 16), 2 price,
//         6 average (floats), 10 volume (32), 14 for markets 0 to 2 the
//         lead value (float), else the open interest (32)), then the quote
//         block when flagged.
//   4670: 0 market, 2 code, 24 five dates (32), 44 five reference closes
//         (floats), 64 days described (16), 66 quote flag, 67 minutes of a
//         day (16), 69 count (signed 16), 71 minutes of 14 bytes (0 minute,
//         2 price, 6 average, 10 volume), then the quote block when
//         flagged. The newest day first.
//   4669: 0 market, 2 code, 24 count (signed 16), 26 zero (10), 36 points
//         of 16 bytes (0 second of the day (32), 4 price (float), 8 matched
//         volume (32), 12 unmatched quantity (32)).
//   4655: 0 market, 2 code, 24 date (32), 28 attach flag, 29 count (signed
//         16), 31 first tick (32), 35 total ticks (32), 39 ticks of 18
//         bytes (0 second of the day (signed 32), 4 price, 8 volume (32), 12
//         open-interest change (signed 32), 16 direction (16) or, on the
//         Hong Kong markets, the trade-type byte and the direction byte).
//   4650: 0 quote-block flag, 1 80-byte block flag, 2..4 240-byte block
//         flags, 5 level count (signed 8), 8 market, 10 code, 32 name (44,
//         GB18030), 76 decimals (signed 8); 96 the 120-byte quote block
//         (12 previous close, 28 latest price, floats) when flagged, the
//         flagged blocks, then the levels of 20 bytes (0 bid price
//         (float), 4 bid volume (32), 8 bid seats (signed 16), 10 ask
//         price, 14 ask volume, 18 ask seats). Written by CombinedQuoteAnswer
//         (QuoteAnswers.h), its blocks as flags of 0 or 1.
//
// Quote block of 4653 and 4670 (120 bytes): 0 name (44, not read by the
// client), 44 decimals (signed 8), 45 index flag (signed 8), 56 date, 60
// time, 64 previous close, 68 open, 72 high, 76 low, 80 latest, 84 lead
// (floats), 88 volume (32), 92 amount (float), 96 previous open interest,
// 100 open interest (32), 104 settlement price, 108 turnover rate, 112
// average price (floats), 116 industry number (32).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/peers/common/QuoteRecord.h"

namespace peer {

constexpr uint16_t kDayMinutesFunction = 4653;
constexpr uint16_t kLastDaysFunction = 4670;
constexpr uint16_t kAuctionFunction = 4669;
constexpr uint16_t kTickListFunction = 4655;
constexpr uint16_t kBidAskFunction = 4650;
constexpr uint16_t kBarsFunction = 4654;

constexpr size_t kDayMinutesHead = 35;
constexpr size_t kDayMinuteSize = 18;
constexpr size_t kLastDaysHead = 71;
constexpr size_t kLastDayMinuteSize = 14;
constexpr size_t kAuctionHead = 36;
constexpr size_t kAuctionPointSize = 16;
constexpr size_t kTickListHead = 39;
constexpr size_t kTickRecordSize = 18;
constexpr size_t kBidAskHead = 96;
constexpr size_t kIntradayQuoteSize = 120;
constexpr size_t kIntradayNameSize = 44;
constexpr int kLastDays = 5;

// Where an answer of the five functions keeps its record count, market and
// code; false for another function. The bid/ask count is one byte.
struct AnswerFields {
    size_t nCountAt = 0;
    size_t nCountSize = 2;
    size_t nMarketAt = 0;
    size_t nCodeAt = 2;
};
bool IntradayAnswerFields(uint16_t nFunction, AnswerFields* p);

// A request of the five functions read at its table's offsets.
struct IntradayRequest {
    uint16_t nFunction = 0;
    int16_t nMarket = 0;
    std::string code;       // up to its first NUL
    uint32_t nDate = 0;     // 4653
    uint8_t nPlusTime = 0;  // 4653, 4670
    uint16_t nDays = 0;     // 4670
    uint32_t nWanted = 0;   // 4669 points, 4655 ticks
    uint32_t nStart = 0;    // 4655
    uint8_t nAttach = 0;    // 4655
    uint8_t nLevels = 0;    // 4650
    // The code field ends with a NUL, every byte the table does not list is
    // 0 and the fixed values (the 1 of 4653, 4670 and 4650) are in place.
    bool bTidy = false;
};
// False for a body of another function or shorter than its table.
bool ReadIntradayRequest(const std::string& body, IntradayRequest* p);

// The quote block of 4653 and 4670.
struct IntradayQuote {
    std::string name;  // the bytes sent (GB18030), cut to 43
    int8_t nDecimals = 2;
    int8_t nIndexFlag = 0;
    uint32_t nDate = 0, nTime = 0;
    float fClose = 0, fOpen = 0, fHigh = 0, fLow = 0, fNow = 0, fLead = 0;
    uint32_t nVolume = 0;
    float fAmount = 0;
    uint32_t nPreInterest = 0, nInterest = 0;
    float fSettle = 0, fTurnover = 0, fAverage = 0;
    uint32_t nIndustry = 0;
};
std::string IntradayQuoteBlock(const IntradayQuote& q);

struct DayMinute {
    int16_t nMinute = 0;
    float fNow = 0, fAverage = 0;
    uint32_t nVolume = 0;
    float fLead = 0;         // markets 0 to 2
    uint32_t nInterest = 0;  // the other markets
};
struct DayMinutes {
    SecurityKey key;
    uint32_t nDate = 0;
    float fPreClose = 0;
    bool bQuote = true;
    IntradayQuote quote;
    std::vector<DayMinute> minutes;
};
std::string DayMinutesAnswer(const DayMinutes& d);

struct LastDayMinute {
    int16_t nMinute = 0;
    float fNow = 0, fAverage = 0;
    uint32_t nVolume = 0;
};
struct LastDays {
    SecurityKey key;
    std::array<uint32_t, kLastDays> anDate{};  // newest first
    std::array<float, kLastDays> afClose{};
    int16_t nRecent = 0;
    int16_t nDayMinutes = 240;
    bool bQuote = true;
    IntradayQuote quote;
    std::vector<LastDayMinute> minutes;  // the newest day first
};
std::string LastDaysAnswer(const LastDays& d);

struct AuctionPoint {
    int32_t nSecond = 0;
    float fPrice = 0;
    int32_t nVolume = 0;
    int32_t nLeave = 0;
};
std::string AuctionAnswer(const SecurityKey& key, const std::vector<AuctionPoint>& points);

struct TickRecord {
    int32_t nSecond = 0;
    float fPrice = 0;
    uint32_t nVolume = 0;
    int32_t nInterestChange = 0;
    uint16_t nFlag = 0;  // bytes 16 and 17 as one value
};
// The flag bytes of a Hong Kong tick: trade type first, then direction.
uint16_t HongKongTickFlag(int8_t nType, int8_t nDirection);
struct TickList {
    SecurityKey key;
    uint32_t nDate = 0;
    uint8_t nAttach = 0;
    uint32_t nStart = 0;
    uint32_t nTotal = 0;
    std::vector<TickRecord> ticks;  // oldest first
};
std::string TickListAnswer(const TickList& t);
// The ticks a request takes of nAll held oldest first: the nWanted before
// the nStart newest, as indexes [*pnBegin, *pnEnd).
void TickWindow(size_t nAll, uint32_t nStart, uint32_t nWanted, size_t* pnBegin, size_t* pnEnd);
// The answer of a tick request (ReadIntradayRequest) over the ticks held
// oldest first (a vector or deque of TickRecord): its window of them with
// the request's first tick and attach flag, nTotal the number announced.
template <class Ticks>
std::string TickWindowAnswer(const SecurityKey& key, uint32_t nDate, const IntradayRequest& r,
                             const Ticks& all, uint32_t nTotal) {
    TickList t;
    t.key = key;
    t.nDate = nDate;
    t.nAttach = r.nAttach;
    t.nStart = r.nStart;
    t.nTotal = nTotal;
    size_t nBegin = 0, nEnd = 0;
    TickWindow(all.size(), r.nStart, r.nWanted, &nBegin, &nEnd);
    t.ticks.assign(all.begin() + static_cast<std::ptrdiff_t>(nBegin),
                   all.begin() + static_cast<std::ptrdiff_t>(nEnd));
    return TickListAnswer(t);
}

struct LevelRecord {
    float fBuy = 0;
    uint32_t nBuyVolume = 0;
    int16_t nBuySeats = 0;
    float fSell = 0;
    uint32_t nSellVolume = 0;
    int16_t nSellSeats = 0;
};
// One 20-byte level.
std::string LevelBytes(const LevelRecord& l);
struct BidAsk {
    SecurityKey key;
    std::string name;  // GB18030
    int8_t nDecimals = 2;
    bool bQuote = true;
    float fClose = 0, fNow = 0;
    bool bBlock80 = false;
    int nBlocks240 = 0;  // 0 to 3
    std::vector<LevelRecord> levels;
};
std::string BidAskAnswer(const BidAsk& b);

// The minute of the day of trading minute k (from 0) of a day of the
// markets 0 and 1: 09:30 to 11:29, then 13:00 to 14:59 (and on).
int16_t SessionMinute(size_t k);
// The trading minutes of the day up to and with the clock's minute (minute
// of the day): 0 before 09:30, 120 over the midday break, 240 from 15:00.
size_t SessionMinutesTo(int nMinuteOfDay);
// Whether the clock's minute (minute of the day) lies in a trading session:
// 09:30 to 11:29 and 13:00 to 14:59.
bool InSession(int nMinuteOfDay);

}  // namespace peer
