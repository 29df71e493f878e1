// The market mode's intraday data (QuotePeerMarket.h): for every generated
// security the day's minutes, the last days, the call-auction points and
// the ticks, answered from the walk as it moves (the bytes of
// tests/peers/common/IntradayAnswers.h).
//
// The market's clock starts at a time of day given to the peer (default:
// the local time) and moves one second with every step of the walk.
// - Day minutes (4653, date 0 or today): the trading minutes from 09:30 up
//   to the clock's (09:30-11:29, 13:00-14:59; none before 09:30, all 240
//   from 15:00). The minutes before the start are generated: a walk from
//   the previous close that ends at the last price at the start; from then
//   on every step sets the current minute's price to the last price and adds
//   its volume (the average is the day's amount over its volume). The quote
//   block holds the walk's prices, the day's volume and amount, decimals 2,
//   the index flag for an index, today's date and the clock.
// - History day (4653 with an earlier weekday): 240 generated minutes from
//   that day's previous close to its close; the closes go back from the
//   security's previous close (yesterday's) by a drawn change of at most 3%
//   a weekday. Weekends, later dates and dates more than kMaxDaysBack
//   weekdays back answer no minutes (the quote block with the date alone).
// - Last days (4670): today and the four weekdays before it, newest first
//   (five weekdays before today while today has no minute yet); the
//   reference close of each day its previous close; 240 minutes a day.
// - Call auction (4669): a point every 10 seconds from 09:15:00 up to the
//   clock, at most up to 09:25:00, converging on the previous close; none
//   for an index.
// - Ticks (4655): two for each minute before the start (at its 20th and 40th
//   second, half its volume each), then one for every step with a volume,
//   the last kMaxTicks; direction 0 (up), 1 (down) or 2 (unchanged) against
//   the tick before. The request's first tick counts from the newest.
// - Bars (4654), every period 0 to 11 from the same days: kDayBars days,
//   the last kDayBars - 1 weekdays' generated days and today as the walk
//   stands. A day bar opens at the day's previous close, high and low of its
//   minutes (and of the open), volume in hands and amount in yuan. Minute
//   bars (0-3: 5, 15, 30, 60 minutes; 7: one; 8: the request's multiple)
//   join each day's minutes from 09:30, a minute opening at the one before;
//   the bar's time is its end (minute of the day, the midday break skipped).
//   Week, month, quarter and year join the day bars by calendar, N days
//   (9) by groups of the multiple counted from the newest; from the week on
//   the volume is in hundreds of hands. The settlement field carries the
//   circulating capital in 10,000 shares, the lists' ACTIVECAPITAL of the
//   security (0 for an index). The request's start skips
//   that many bars from the newest, its count takes at most that many more
//   (all that are left, at most 32767, for 0), oldest first. The volume is
//   a float when the request's float-volume byte (39) is set, else an
//   integer. The 120-byte quote block (flagged at 26) follows the bars:
//   the security's snapshot as the walk stands. Every kExRightsEvery-th
//   stock (the 7th, 14th, ... of the market's stocks) had a 10-for-10
//   bonus kExRightsBack trading days back: unadjusted, the bars before that
//   day carry twice the walk's prices and half its volume; forward-adjusted
//   (1) the walk's own; backward-adjusted (2) twice the walk's throughout;
//   the bars that hold the day carry the capital negative. The 4653
//   history days keep the walk's prices.
// The ten levels of 4650 come with the walk's "stock" lines
// (MarketWalk::StockLines).
//
// Threads: any thread; Record and Answer take the object's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/IntradayAnswers.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"

namespace quotepeer {

class MarketDay {
public:
    static constexpr size_t kMaxTicks = 1000;
    static constexpr int kMaxDaysBack = 3000;
    static constexpr int kSecondsOfDay = 24 * 60 * 60;
    static constexpr int kDayBars = 250;
    static constexpr uint16_t kBarsFunction = 4654;
    static constexpr uint16_t kDayPeriod = 4;
    static constexpr uint16_t kWeekPeriod = 5, kMonthPeriod = 6, kNDayPeriod = 9;
    static constexpr uint16_t kQuarterPeriod = 10, kYearPeriod = 11;
    static constexpr uint16_t kAdjustForward = 1, kAdjustBackward = 2;
    static constexpr int kExRightsBack = 60, kExRightsEvery = 7;

    // The walk as it stands at the start (before its first step), today's
    // date (YYYYMMDD) and the clock (seconds of the day).
    MarketDay(const MarketWalk& walk, uint32_t nToday, int nClock);
    MarketDay(const MarketDay&) = delete;
    MarketDay& operator=(const MarketDay&) = delete;

    // After one step of the walk: the clock moves one second on.
    void Record(const MarketWalk& walk);
    // The clock, seconds of the day (it stops at the day's last second).
    int Clock() const;

    // The answer of a request of 4653, 4670, 4669 or 4655 for a security of
    // the market; false for another security or function.
    bool Answer(const peer::IntradayRequest& r, std::string* pBody) const;

    // The answer of a request of 4654 (its raw body) for a security of the
    // market and a period 0 to 11; false otherwise.
    bool BarsAnswer(const std::string& request, std::string* pBody) const;

    // A stock of the market (no index): its number among the market's
    // stocks (from 0) and the day of its 10-for-10 bonus, the day the bars
    // mark (0: none); false for another security. The ex-rights list's
    // answers (QuotePeerExRights.h) take the same day.
    bool StockExRights(const peer::SecurityKey& key, size_t* pnStock, uint32_t* pnExDate) const;
    uint32_t Today() const { return m_nToday; }

    // "HH:MM:SS" or "HHMMSS" as seconds of the day; false for another text.
    static bool ParseClock(const std::string& text, int* pnSeconds);

private:
    struct Security {
        peer::SecurityKey key;
        std::string nameGb;
        bool bIndex = false;
        int64_t nClose = 0;  // hundredths, the previous close
        int64_t nLast = 0, nHigh = 0, nLow = 0;
        std::vector<peer::DayMinute> minutes;  // today's so far
        double fVolume = 0, fAmount = 0;       // today's, hands and yuan
        std::deque<peer::TickRecord> ticks;
        uint64_t nSeed = 0;    // the security's own draws
        double fTradable = 0;  // ACTIVECAPITAL, 10,000 shares
    };
    // One generated day: its minutes and what its quote block says.
    struct Day {
        uint32_t nDate = 0;
        int64_t nPreClose = 0, nClose = 0;  // hundredths
        std::vector<peer::DayMinute> minutes;
    };

    // nMinutes generated minutes from nFrom to nTo (hundredths); the day's
    // volume (hands) and amount (yuan) added to *pfVolume and *pfAmount when
    // given, which start at 0.
    static std::vector<peer::DayMinute> Walk(const Security& s, uint32_t nDate, int64_t nFrom,
                                             int64_t nTo, size_t nMinutes,
                                             double* pfVolume = nullptr,
                                             double* pfAmount = nullptr);
    // Weekday nBack (1: the weekday before today) with its closes; false
    // beyond kMaxDaysBack.
    bool PastDay(const Security& s, int nBack, Day* pDay) const;
    // The weekday number back of a date (1 the weekday before today); 0 for
    // a weekend, today or later, or beyond kMaxDaysBack.
    int DaysBack(uint32_t nDate) const;
    peer::IntradayQuote TodayQuote(const Security& s) const;
    static peer::IntradayQuote DayQuote(const Security& s, const Day& d);
    // Under m_lock.
    size_t StockNumberLocked(const Security* p) const;
    uint32_t ExRightsDateLocked(const Security* p, size_t nStock) const;
    const Security* Find(const peer::IntradayRequest& r) const;
    std::string DayMinutesLocked(const Security& s, uint32_t nDate) const;
    std::string LastDaysLocked(const Security& s) const;
    std::string AuctionLocked(const Security& s, uint32_t nWanted) const;
    std::string TicksLocked(const Security& s, const peer::IntradayRequest& r) const;
    void AddTick(Security* p, int nSecond, int64_t nPrice, uint32_t nVolume);

    const uint32_t m_nToday;
    mutable std::mutex m_lock;
    int m_nClock = 0;                                       // guarded by m_lock
    std::vector<Security> m_securities;                     // guarded by m_lock
    std::map<std::pair<int, std::string>, size_t> m_index;  // set once
};

}  // namespace quotepeer
