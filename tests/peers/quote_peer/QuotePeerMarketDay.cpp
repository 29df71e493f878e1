/*
 * Keeps one trading day per security in memory and turns it into binary answers for minutes, last
 * days, call auction, ticks and bars. The constructor builds the day up to the start clock, Record
 * then moves it on by one second per call, and Answer and BarsAnswer read it under the same mutex.
 * Past days are not stored: PastDay redraws them from hash draws keyed by security, date and
 * minute, so repeated requests agree. Prices are whole hundredths internally and become floats in
 * the records; volumes are in hands. Methods ending in Locked, and Find, expect the caller to hold
 * m_lock.
 */
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace quotepeer {
namespace {

// Two sessions of 120 minutes each.
constexpr size_t kDayMinutes = 240;
constexpr int kAuctionFirst = 9 * 3600 + 15 * 60;  // 09:15:00
constexpr int kAuctionLast = 9 * 3600 + 25 * 60;   // 09:25:00
constexpr int kAuctionStep = 10;
constexpr int kHistoryTime = 150000;  // hhmmss of a past day's quote
constexpr int kSharesPerHand = 100;
constexpr int kDirectionUp = 0, kDirectionDown = 1, kDirectionNone = 2;
constexpr int kLastDays = peer::kLastDays;

// Prices are integers in hundredths, so 1234 is 12.34; walks and clamps stay exact and only the
// records carry floats.
double Yuan(int64_t n) {
    return static_cast<double>(n) / 100.0;
}

float Price(int64_t n) {
    return static_cast<float>(Yuan(n));
}

using Days = std::chrono::sys_days;

// Splits YYYYMMDD and refuses dates the calendar does not have, such as 20240230; on false the
// output is left as it was.
bool ToDays(uint32_t nDate, Days* p) {
    using namespace std::chrono;
    const year_month_day d{year{static_cast<int>(nDate / 10000)},
                           month{static_cast<unsigned>(nDate / 100 % 100)},
                           day{static_cast<unsigned>(nDate % 100)}};
    if (!d.ok()) return false;
    *p = sys_days{d};
    return true;
}

uint32_t FromDays(Days d) {
    using namespace std::chrono;
    const year_month_day ymd{d};
    return static_cast<uint32_t>(static_cast<int>(ymd.year()) * 10000 +
                                 static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                                 static_cast<int>(static_cast<unsigned>(ymd.day())));
}

// Weekends are the only days off here: a holiday on a weekday counts as a trading day everywhere
// in this code.
bool IsWeekday(Days d) {
    const unsigned n = std::chrono::weekday{d}.c_encoding();  // 0 Sunday
    return n != 0 && n != 6;
}

// The weekday nBack weekdays before the date.
Days WeekdayBack(Days today, int nBack) {
    // From a Monday one step gives the Friday before. With nBack 0 the date comes back unchanged,
    // even if it is a weekend.
    Days d = today;
    for (int n = 0; n < nBack;) {
        d -= std::chrono::days{1};
        if (IsWeekday(d)) ++n;
    }
    return d;
}

// A stateless draw: the same seed, a and b give the same number whatever was drawn before. Past
// days can therefore be rebuilt on each request instead of being stored.
uint64_t Draw(uint64_t nSeed, uint64_t a, uint64_t b) {
    return MarketMix(nSeed ^ MarketMix(a * 0x100000001B3ull + b));
}

// The average of the minutes so far: the amount over the volume.
void Accumulate(peer::DayMinute* p, int64_t nPrice, uint32_t nVolume, double* pfVolume,
                double* pfAmount) {
    *pfVolume += nVolume;
    *pfAmount += Yuan(nPrice) * nVolume * kSharesPerHand;
    p->fNow = Price(nPrice);
    p->nVolume += nVolume;
    // Two hands at 10.00 and one at 10.30 give 3030 / 300 = 10.10. While nothing has traded the
    // division is skipped and the average keeps its earlier value.
    if (*pfVolume > 0) p->fAverage = static_cast<float>(*pfAmount / (*pfVolume * kSharesPerHand));
}

}  // namespace

MarketDay::MarketDay(const MarketWalk& walk, uint32_t nToday, int nClock)
    : m_nToday(nToday), m_nClock(std::clamp(nClock, 0, kSecondsOfDay - 1)) {
    // Securities are stored in the walk's own order; Record pairs them by position, so this order
    // must not change.
    for (const MarketSecurity& w : walk.Securities()) {
        Security s;
        s.key = {static_cast<int16_t>(w.nMarket), w.code};
        s.nameGb = w.nameGb;
        s.bIndex = w.bIndex;
        s.nClose = w.nClose;
        s.nLast = w.nLast;
        s.nHigh = w.nHigh;
        s.nLow = w.nLow;
        s.fTradable = walk.TradableCapital(w);
        // Codes have at most six digits, so the multiplier, which is above 999999, keeps equal
        // codes of different markets apart. The walk's seed is mixed in so that another market
        // seed gives other days. A code that is not a number would make stoull throw.
        s.nSeed = MarketMix(static_cast<uint64_t>(w.nMarket) * 1000003 + std::stoull(w.code)) ^
                  MarketMix(walk.Seed());
        // The minutes before the start: from the close to the last price.
        const size_t nBefore = peer::SessionMinutesTo(m_nClock / 60);
        // Ends exactly at the walk's last price, so Record continues from there without a jump.
        // The day's volume and amount are summed into the security as the minutes are made.
        s.minutes = Walk(s, nToday, s.nClose, s.nLast, nBefore, &s.fVolume, &s.fAmount);
        for (const peer::DayMinute& m : s.minutes) {
            // The float times 100 can land just beside the whole number, so it is rounded rather
            // than cut.
            const int64_t nPrice = std::llround(m.fNow * 100.0);
            s.nHigh = std::max(s.nHigh, nPrice);
            s.nLow = std::min(s.nLow, nPrice);
            // Two ticks a minute, none after the clock.
            const int nSecond = m.nMinute * 60;
            // The minute's volume is split over the two ticks, the odd hand going to the second: 5
            // becomes 2 and 3. In the minute the clock stands in, one or both ticks may still lie
            // ahead and are left out.
            if (nSecond + 20 <= m_nClock) AddTick(&s, nSecond + 20, nPrice, m.nVolume / 2);
            if (nSecond + 40 <= m_nClock)
                AddTick(&s, nSecond + 40, nPrice, m.nVolume - m.nVolume / 2);
        }
        // The index is entered before the push, so the current size is the position the security
        // is about to take.
        m_index.emplace(std::make_pair(w.nMarket, w.code), m_securities.size());
        m_securities.push_back(std::move(s));
    }
}

bool MarketDay::ParseClock(const std::string& text, int* pnSeconds) {
    int h = 0, m = 0, s = 0;
    char c = 0;
    // Exactly three conversions are wanted: the trailing character conversion would make it four
    // if anything followed the seconds.
    if (text.size() == 8 && std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &c) == 3) {
    } else if (text.size() == 6 && text.find_first_not_of("0123456789") == std::string::npos) {
        h = std::stoi(text.substr(0, 2));
        m = std::stoi(text.substr(2, 2));
        s = std::stoi(text.substr(4, 2));
    } else {
        return false;
    }
    // The lower bounds matter as well, because the colon form can read a negative number, as in
    // "-1:00:00". The output is written only after this check.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    *pnSeconds = h * 3600 + m * 60 + s;
    return true;
}

int MarketDay::Clock() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nClock;
}

void MarketDay::AddTick(Security* p, int nSecond, int64_t nPrice, uint32_t nVolume) {
    // A tick stands for a trade, so calls outside the sessions, which pass no volume, leave the
    // list alone.
    if (nVolume == 0) return;
    peer::TickRecord t;
    t.nSecond = nSecond;
    t.fPrice = Price(nPrice);
    t.nVolume = nVolume;
    // The direction compares with the tick before; the first tick and an unchanged price have
    // none.
    int nDirection = kDirectionNone;
    if (!p->ticks.empty() && t.fPrice > p->ticks.back().fPrice) nDirection = kDirectionUp;
    if (!p->ticks.empty() && t.fPrice < p->ticks.back().fPrice) nDirection = kDirectionDown;
    t.nFlag = static_cast<uint16_t>(nDirection);
    p->ticks.push_back(t);
    // The list is bounded by dropping the oldest tick.
    if (p->ticks.size() > kMaxTicks) p->ticks.pop_front();
}

// Must be given the walk this object was built from, since securities are matched by position.
// Each call counts as one second, whatever the real time between calls.
void MarketDay::Record(const MarketWalk& walk) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The clock stops at 23:59:59 and does not wrap, so the day never rolls over to another date.
    if (m_nClock < kSecondsOfDay - 1) ++m_nClock;
    const size_t nCount = peer::SessionMinutesTo(m_nClock / 60);
    const bool bTrading = peer::InSession(m_nClock / 60);
    const std::vector<MarketSecurity>& all = walk.Securities();
    for (size_t i = 0; i < all.size() && i < m_securities.size(); ++i) {
        const MarketSecurity& w = all[i];
        Security& s = m_securities[i];
        s.nLast = w.nLast;
        s.nHigh = std::max(s.nHigh, w.nLast);
        s.nLow = std::min(s.nLow, w.nLast);
        // Before the first minute of the day only the last price and the day's range move.
        if (nCount == 0) continue;
        // Adds the minutes the clock has reached since the last call. Each repeats the price and
        // average before it, the first one the previous close; the newest then gets the current
        // price just below.
        while (s.minutes.size() < nCount) {
            peer::DayMinute m;
            m.nMinute = peer::SessionMinute(s.minutes.size());
            m.fNow = s.minutes.empty() ? Price(s.nClose) : s.minutes.back().fNow;
            m.fAverage = s.minutes.empty() ? m.fNow : s.minutes.back().fAverage;
            s.minutes.push_back(m);
        }
        // Out of the sessions the prices still move but nothing trades: the
        // break and the evening would otherwise pile their volume into the
        // minute before them.
        const uint32_t nVolume = bTrading ? static_cast<uint32_t>(w.nLastVolume) : 0;
        Accumulate(&s.minutes.back(), w.nLast, nVolume, &s.fVolume, &s.fAmount);
        AddTick(&s, m_nClock, w.nLast, nVolume);
    }
}

// Makes nMinutes prices from nFrom to nTo with their volumes. The result depends only on the
// security's seed and kind, the date and the arguments. The optional totals are added to, not
// reset, so a caller passes them in at zero.
std::vector<peer::DayMinute> MarketDay::Walk(const Security& s, uint32_t nDate, int64_t nFrom,
                                             int64_t nTo, size_t nMinutes, double* pfVolume,
                                             double* pfAmount) {
    std::vector<peer::DayMinute> out;
    if (nMinutes == 0) return out;
    // A walk of drawn steps, then bent so that it ends at nTo.
    std::vector<int64_t> w(nMinutes, 0);
    int64_t nAt = 0;
    for (size_t k = 0; k < nMinutes; ++k) {
        const uint64_t n = Draw(s.nSeed, nDate, k);
        // Steps run from -200 to 200 hundredths for an index and from -3 to 3 for a stock.
        const int64_t nStep =
            s.bIndex ? static_cast<int64_t>(n % 401) - 200 : static_cast<int64_t>(n % 7) - 3;
        nAt += nStep;
        w[k] = nAt;
    }
    // The gap between where the free walk ends and where it should end. From 1000 to 1010 with a
    // walk ending at -20 the bend is -20 - 10 = -30.
    const int64_t nBend = w.back() - (nTo - nFrom);
    const int64_t nLimit = std::max<int64_t>(nFrom / 10, 1);
    double fVolume = 0, fAmount = 0;
    if (pfVolume == nullptr) pfVolume = &fVolume;
    if (pfAmount == nullptr) pfAmount = &fAmount;
    for (size_t k = 0; k < nMinutes; ++k) {
        // The bend is spread evenly over the minutes. With a bend of -30 over 240 minutes, minute
        // 120 is shifted by -15 and the last by the full -30, giving 1000 - 20 + 30 = 1010.
        const int64_t nShift = nBend * static_cast<int64_t>(k + 1) / static_cast<int64_t>(nMinutes);
        int64_t nPrice = nFrom + w[k] - nShift;
        // Keeps the path within a tenth of the start. The last minute is exempt, because it has to
        // hit nTo.
        if (k + 1 < nMinutes) nPrice = std::clamp(nPrice, nFrom - nLimit, nFrom + nLimit);
        nPrice = std::max<int64_t>(nPrice, 1);
        peer::DayMinute m;
        m.nMinute = peer::SessionMinute(k);
        // Volumes are keyed by the date plus one so that they do not repeat the draws behind this
        // day's price steps.
        const uint64_t n = Draw(s.nSeed, nDate + 1, k);
        const uint32_t nVolume = static_cast<uint32_t>(100 + n % 5000) * (s.bIndex ? 100u : 1u);
        Accumulate(&m, nPrice, nVolume, pfVolume, pfAmount);
        out.push_back(m);
    }
    return out;
}

// The number PastDay takes for this date. 0 means there is no such day: an invalid date, a
// weekend, today or later, or more than kMaxDaysBack weekdays ago.
int MarketDay::DaysBack(uint32_t nDate) const {
    Days today, d;
    if (!ToDays(m_nToday, &today) || !ToDays(nDate, &d) || d >= today || !IsWeekday(d)) return 0;
    int nBack = 0;
    for (Days at = today; at > d && nBack <= kMaxDaysBack;) {
        at -= std::chrono::days{1};
        if (IsWeekday(at)) ++nBack;
    }
    return nBack <= kMaxDaysBack ? nBack : 0;
}

// Each call walks the closes back from yesterday's, so its cost grows with nBack. A day's previous
// close becomes the close of the day before it, which keeps neighbouring days joined without gaps.
bool MarketDay::PastDay(const Security& s, int nBack, Day* pDay) const {
    Days today;
    // The loop below ends only when it reaches nBack, so a value under 1 must be refused here.
    if (nBack < 1 || nBack > kMaxDaysBack || !ToDays(m_nToday, &today)) return false;
    // The closes go back from yesterday's, one drawn change a weekday.
    int64_t nClose = s.nClose;
    Days d = today;
    for (int n = 1;; ++n) {
        d = WeekdayBack(d, 1);
        const uint32_t nDate = FromDays(d);
        const uint64_t nDraw = Draw(s.nSeed, nDate, 0xC105E);
        // A draw remainder of 400 means +1%: a close of 1000 gives a change of 10 and a previous
        // close of 990.
        const int64_t nChange =
            nClose * (static_cast<int64_t>(nDraw % 601) - 300) / 10000;  // within 3%
        const int64_t nPreClose = std::max<int64_t>(nClose - nChange, 1);
        if (n == nBack) {
            pDay->nDate = nDate;
            pDay->nPreClose = nPreClose;
            pDay->nClose = nClose;
            pDay->minutes = Walk(s, nDate, nPreClose, nClose, kDayMinutes);
            return true;
        }
        nClose = nPreClose;
    }
}

peer::IntradayQuote MarketDay::TodayQuote(const Security& s) const {
    peer::IntradayQuote q;
    q.name = s.nameGb;
    q.nIndexFlag = s.bIndex ? 1 : 0;
    q.nDate = m_nToday;
    // The clock as hhmmss: 34230 seconds is 90000 + 3000 + 30 = 93030.
    q.nTime =
        static_cast<uint32_t>(m_nClock / 3600 * 10000 + m_nClock / 60 % 60 * 100 + m_nClock % 60);
    // fClose is the previous day's close; the current price is in fNow.
    q.fClose = Price(s.nClose);
    q.fOpen = Price(s.nClose);
    q.fHigh = Price(s.nHigh);
    q.fLow = Price(s.nLow);
    q.fNow = Price(s.nLast);
    q.nVolume = static_cast<uint32_t>(s.fVolume);
    q.fAmount = static_cast<float>(s.fAmount);
    q.fAverage =
        s.fVolume > 0 ? static_cast<float>(s.fAmount / (s.fVolume * kSharesPerHand)) : q.fClose;
    return q;
}

peer::IntradayQuote MarketDay::DayQuote(const Security& s, const Day& d) {
    peer::IntradayQuote q;
    q.name = s.nameGb;
    q.nIndexFlag = s.bIndex ? 1 : 0;
    q.nDate = d.nDate;
    // A day that could not be built still gets a quote with name, index flag and date, but no
    // prices.
    if (d.minutes.empty()) return q;
    q.nTime = kHistoryTime;
    q.fClose = Price(d.nPreClose);
    q.fOpen = d.minutes.front().fNow;
    q.fHigh = q.fLow = q.fOpen;
    double fVolume = 0;
    for (const peer::DayMinute& m : d.minutes) {
        q.fHigh = std::max(q.fHigh, m.fNow);
        q.fLow = std::min(q.fLow, m.fNow);
        fVolume += m.nVolume;
    }
    q.fNow = Price(d.nClose);
    q.nVolume = static_cast<uint32_t>(fVolume);
    q.fAverage = d.minutes.back().fAverage;
    q.fAmount = static_cast<float>(fVolume * kSharesPerHand * q.fAverage);
    return q;
}

// The stock's number from 0, indexes not counted. The pointer must point into m_securities, as it
// is compared with the elements' addresses.
size_t MarketDay::StockNumberLocked(const Security* p) const {
    size_t nStock = 0;
    for (const Security* q = m_securities.data(); q < p; ++q)
        nStock += q->bIndex ? 0 : 1;
    return nStock;
}

uint32_t MarketDay::ExRightsDateLocked(const Security* p, size_t nStock) const {
    Days today;
    // With one stock in seven these are numbers 6, 13, 20 and so on. 0 means no ex-rights day,
    // which is the case for every index.
    if (p->bIndex || nStock % kExRightsEvery != kExRightsEvery - 1 || !ToDays(m_nToday, &today))
        return 0;
    return FromDays(WeekdayBack(today, kExRightsBack));
}

bool MarketDay::StockExRights(const peer::SecurityKey& key, size_t* pnStock,
                              uint32_t* pnExDate) const {
    // The mutex is taken here and the Locked helpers do not take it again; it is not recursive, so
    // calling a public locking method from inside would deadlock.
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_index.find(std::make_pair(static_cast<int>(key.nMarket), key.code));
    if (it == m_index.end() || m_securities[it->second].bIndex) return false;
    const Security* p = &m_securities[it->second];
    *pnStock = StockNumberLocked(p);
    *pnExDate = ExRightsDateLocked(p, *pnStock);
    return true;
}

// The pointer leads into the live record that Record changes, so it is to be used only while
// m_lock is held.
const MarketDay::Security* MarketDay::Find(const peer::IntradayRequest& r) const {
    auto it = m_index.find(std::make_pair(static_cast<int>(r.nMarket), r.code));
    return it == m_index.end() ? nullptr : &m_securities[it->second];
}

std::string MarketDay::DayMinutesLocked(const Security& s, uint32_t nDate) const {
    peer::DayMinutes d;
    d.key = s.key;
    d.nDate = nDate;
    if (nDate == 0 || nDate == m_nToday) {
        d.quote = TodayQuote(s);
        d.minutes = s.minutes;
    } else {
        Day day;
        // Set first so that a date with no generated day is still echoed, with empty minutes.
        day.nDate = nDate;
        const int nBack = DaysBack(nDate);
        if (nBack > 0) PastDay(s, nBack, &day);
        d.quote = DayQuote(s, day);
        d.minutes = day.minutes;
    }
    // The quote's fClose is already the previous close, for today and for a past day alike.
    d.fPreClose = d.quote.fClose;
    return peer::DayMinutesAnswer(d);
}

std::string MarketDay::LastDaysLocked(const Security& s) const {
    peer::LastDays d;
    d.key = s.key;
    d.nRecent = kLastDays;
    d.nDayMinutes = static_cast<int16_t>(kDayMinutes);
    d.quote = TodayQuote(s);
    size_t nDay = 0;
    // Days are appended newest first, each with the close of the day before it and its own
    // minutes.
    auto take = [&](uint32_t nDate, int64_t nPreClose, const std::vector<peer::DayMinute>& ms) {
        d.anDate[nDay] = nDate;
        d.afClose[nDay] = Price(nPreClose);
        ++nDay;
        for (const peer::DayMinute& m : ms)
            d.minutes.push_back({m.nMinute, m.fNow, m.fAverage, m.nVolume});
    };
    // Before the first minute today has nothing to show, so the window then consists of past days
    // only.
    if (!s.minutes.empty()) take(m_nToday, s.nClose, s.minutes);
    for (int nBack = 1; nDay < kLastDays; ++nBack) {
        Day day;
        if (!PastDay(s, nBack, &day)) break;
        take(day.nDate, day.nPreClose, day.minutes);
    }
    return peer::LastDaysAnswer(d);
}

std::string MarketDay::AuctionLocked(const Security& s, uint32_t nWanted) const {
    std::vector<peer::AuctionPoint> points;
    // Points appear as the clock passes them; after 09:25 the series stays complete at 61 points,
    // 09:15:00 to 09:25:00 in steps of ten seconds.
    const int nLast = std::min(m_nClock, kAuctionLast);
    for (int nSecond = kAuctionFirst; !s.bIndex && nSecond <= nLast && points.size() < nWanted;
         nSecond += kAuctionStep) {
        const int k = (nSecond - kAuctionFirst) / kAuctionStep;
        const int nSteps = (kAuctionLast - kAuctionFirst) / kAuctionStep;
        const uint64_t n = Draw(s.nSeed, m_nToday + 2, static_cast<uint64_t>(k));
        // Drawn around the close, closer to it as 09:25 comes.
        const int64_t nOff = (static_cast<int64_t>(n % 41) - 20) * (nSteps - k) / nSteps;
        peer::AuctionPoint p;
        p.nSecond = nSecond;
        p.fPrice = Price(s.nClose + nOff);
        // Rises from point to point, since the drawn part stays below the 1000 added per step.
        p.nVolume = 1000 * (k + 1) + static_cast<int32_t>(n % 1000);
        p.nLeave = static_cast<int32_t>((n >> 16) % 5000);
        points.push_back(p);
    }
    return peer::AuctionAnswer(s.key, points);
}

std::string MarketDay::TicksLocked(const Security& s, const peer::IntradayRequest& r) const {
    return peer::TickWindowAnswer(s.key, m_nToday, r, s.ticks,
                                  static_cast<uint32_t>(s.ticks.size()));
}

// False for an unknown security or function, with the body untouched. The lock is held while the
// answer is built, so one answer never mixes two seconds.
bool MarketDay::Answer(const peer::IntradayRequest& r, std::string* pBody) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const Security* p = Find(r);
    if (p == nullptr) return false;
    switch (r.nFunction) {
        case peer::kDayMinutesFunction:
            *pBody = DayMinutesLocked(*p, r.nDate);
            return true;
        case peer::kLastDaysFunction:
            *pBody = LastDaysLocked(*p);
            return true;
        case peer::kAuctionFunction:
            *pBody = AuctionLocked(*p, r.nWanted);
            return true;
        case peer::kTickListFunction:
            *pBody = TicksLocked(*p, r);
            return true;
        default:
            return false;
    }
}

}  // namespace quotepeer

namespace quotepeer {
namespace {

// One bar as the answer carries it; volume in hands (hundreds of hands from
// the week on), time the bar's last minute of the day (0 from the day on).
struct Bar {
    uint32_t nDate = 0;
    uint32_t nTime = 0;
    float fOpen = 0, fHigh = 0, fLow = 0, fClose = 0;
    double fAmount = 0, fVolume = 0;
    bool bExRights = false;  // the bar holds the ex-rights day
};

// Prices times fPrice, volume times fVolume.
void Scale(Bar* p, float fPrice, double fVolume) {
    p->fOpen *= fPrice;
    p->fHigh *= fPrice;
    p->fLow *= fPrice;
    p->fClose *= fPrice;
    // The amount is left alone: for raw prices a doubled price and a halved volume make the same
    // money.
    p->fVolume *= fVolume;
}

// The end of the k-th bar of nLength minutes in a 09:30-11:30, 13:00-15:00
// day: the midday break skipped, nothing after the close.
uint32_t BarEnd(size_t k, size_t nLength) {
    constexpr int64_t kOpen = 9 * 60 + 30, kNoon = 11 * 60 + 30, kAfternoon = 13 * 60,
                      kClose = 15 * 60;
    // Minutes of the day, counting from 570. Hour bars end at 10:30, 13:00, 14:00 and 15:00: the
    // second reaches 11:30 and is moved past the break. With 7-minute bars the 35th gives 570 +
    // 245 + 90 = 905 and is cut to 900.
    int64_t r = kOpen + static_cast<int64_t>((k + 1) * nLength);
    if (r >= kNoon) r += kAfternoon - kNoon;
    return static_cast<uint32_t>(std::min(r, kClose));
}

// A day's minutes in bars of nLength minutes; each minute opens at the
// minute before it (the first at the previous close).
void MinuteBars(uint32_t nDate, int64_t nPreClose, const std::vector<peer::DayMinute>& minutes,
                size_t nLength, std::vector<Bar>* pOut) {
    float fPrev = Price(nPreClose);
    for (size_t k = 0; k < minutes.size(); ++k) {
        const peer::DayMinute& m = minutes[k];
        const float fOpen = fPrev;
        fPrev = m.fNow;
        const double fAmount = static_cast<double>(m.fNow) * m.nVolume * kSharesPerHand;
        // The count restarts with each day, so a bar never spans two days; the day's last bar is
        // shorter when the length does not divide 240.
        if (k % nLength == 0 || pOut->empty()) {
            pOut->push_back({nDate, BarEnd(k / nLength, nLength), fOpen, std::max(fOpen, m.fNow),
                             std::min(fOpen, m.fNow), m.fNow, fAmount,
                             static_cast<double>(m.nVolume)});
            continue;
        }
        Bar& b = pOut->back();
        b.fHigh = std::max(b.fHigh, m.fNow);
        b.fLow = std::min(b.fLow, m.fNow);
        b.fClose = m.fNow;
        b.fAmount += fAmount;
        b.fVolume += m.nVolume;
    }
}

// Day bars joined into one bar per key (nKey(i) the group of bar i); the
// group's last day dates it.
template <class Key>
std::vector<Bar> Join(const std::vector<Bar>& days, Key nKey, double fVolumeUnit) {
    std::vector<Bar> out;
    for (size_t i = 0; i < days.size(); ++i) {
        const Bar& d = days[i];
        // Only neighbours are compared, so the days must come in date order, with the days of one
        // group next to each other. The open stays that of the group's first day.
        if (i == 0 || nKey(i) != nKey(i - 1)) {
            out.push_back(d);
            // Cleared because the line after the branches adds this day's volume too, in the
            // caller's unit.
            out.back().fVolume = 0;
        } else {
            Bar& b = out.back();
            b.nDate = d.nDate;
            b.fHigh = std::max(b.fHigh, d.fHigh);
            b.fLow = std::min(b.fLow, d.fLow);
            b.fClose = d.fClose;
            b.fAmount += d.fAmount;
            b.bExRights = b.bExRights || d.bExRights;
        }
        out.back().fVolume += d.fVolume / fVolumeUnit;
    }
    return out;
}

}  // namespace

// Answers one page of bars, followed by the security's quote. False, with the body untouched, for
// a short request, another function, a period out of range or an unknown security.
bool MarketDay::BarsAnswer(const std::string& request, std::string* pBody) const {
    // Function (2), market (2), code (22 bytes), period (2), multiple (2),
    // start (4), count (2), adjustment (2).
    constexpr size_t kPeriodAt = 26, kMulAt = 28, kStartAt = 30, kCountAt = 34, kFqAt = 36;
    if (request.size() < kPeriodAt + 2) return false;
    auto U16 = [&request](size_t n) -> uint16_t {
        // Fields past the end of a shorter request read as 0, so only the part up to the period is
        // required; a missing count then means all bars.
        if (n + 2 > request.size()) return 0;
        return static_cast<uint16_t>(static_cast<uint8_t>(request[n]) |
                                     static_cast<uint8_t>(request[n + 1]) << 8);
    };
    const uint16_t nPeriod = U16(kPeriodAt);
    if (U16(0) != kBarsFunction || nPeriod > kYearPeriod) return false;
    const uint32_t nStart =
        static_cast<uint32_t>(U16(kStartAt)) | static_cast<uint32_t>(U16(kStartAt + 2)) << 16;
    const uint16_t nCount = U16(kCountAt);
    // The float-volume byte: the volume as a float, else as an integer.
    constexpr size_t kFloatVolumeAt = 39;
    const bool bFloatVolume = request.size() > kFloatVolumeAt && request[kFloatVolumeAt] != 0;
    // At least 1, because the multiple is used as a divisor when bars are grouped.
    const size_t nMul = std::max<uint16_t>(U16(kMulAt), 1);
    const uint16_t nFq = U16(kFqAt);
    peer::IntradayRequest r;
    r.nMarket = static_cast<int16_t>(U16(2));
    r.code = request.substr(4, peer::kQuoteCodeSize);
    // The code ends at its first zero byte; without one find gives npos and the whole field is
    // kept.
    r.code.resize(std::min(r.code.find('\0'), r.code.size()));
    std::lock_guard<std::mutex> lock(m_lock);
    const Security* p = Find(r);
    if (p == nullptr) return false;

    // The generated days, oldest first, today (as the walk stands) last.
    std::vector<Day> days;
    std::vector<Bar> dayBars;
    days.reserve(kDayBars);
    dayBars.reserve(kDayBars);
    auto Add = [&](Day d, double fVolume, double fAmount) {
        // Starting from both closes keeps the open, which is the previous close, inside the day's
        // range.
        float fHigh = Price(std::max(d.nPreClose, d.nClose));
        float fLow = Price(std::min(d.nPreClose, d.nClose));
        for (const peer::DayMinute& m : d.minutes) {
            fHigh = std::max(fHigh, m.fNow);
            fLow = std::min(fLow, m.fNow);
        }
        dayBars.push_back({d.nDate, 0, Price(d.nPreClose), fHigh, fLow, Price(d.nClose),
                           static_cast<double>(static_cast<float>(fAmount)), fVolume});
        days.push_back(std::move(d));
    };
    // kDayBars - 1 past days and today make up the whole history; days further back than PastDay
    // reaches are skipped.
    for (int nBack = kDayBars - 1; nBack >= 1; --nBack) {
        Day d;
        if (!PastDay(*p, nBack, &d)) continue;
        double fVolume = 0, fAmount = 0;
        // PastDay does not hand out the totals. The same walk is drawn again with the same
        // arguments, so volume and amount fit its minutes.
        Walk(*p, d.nDate, d.nPreClose, d.nClose, kDayMinutes, &fVolume, &fAmount);
        Add(std::move(d), fVolume, fAmount);
    }
    Add(Day{m_nToday, p->nClose, p->nLast, p->minutes}, p->fVolume, p->fAmount);
    // The same capital as the lists' snapshots give.
    const float fCapital = static_cast<float>(p->fTradable);

    // Every seventh stock had a 10-for-10 bonus kExRightsBack trading days
    // back: the walk's prices are the forward-adjusted ones, the raw prices
    // before that day twice them (half the volume), the backward-adjusted
    // ones all twice them.
    const uint32_t nExDate = ExRightsDateLocked(p, StockNumberLocked(p));
    auto Adjust = [nExDate, nFq](Bar* b) {
        if (nExDate == 0) return;
        if (nFq == kAdjustBackward)
            Scale(b, 2.0f, 1.0);
        else if (nFq != kAdjustForward && b->nDate < nExDate)
            Scale(b, 2.0f, 0.5);
    };
    // Adjusted before any joining, because a week or month can hold days on both sides of the
    // ex-rights day.
    for (Bar& b : dayBars) {
        b.bExRights = nExDate != 0 && b.nDate == nExDate;
        Adjust(&b);
    }

    std::vector<Bar> bars;
    // Stays 0 for the periods from the day on, which are built from the day bars instead.
    size_t nMinutes = 0;
    switch (nPeriod) {
        case 0:
            nMinutes = 5;
            break;
        case 1:
            nMinutes = 15;
            break;
        case 2:
            nMinutes = 30;
            break;
        case 3:
            nMinutes = 60;
            break;
        case 7:
            nMinutes = 1;
            break;
        case 8:
            nMinutes = nMul;
            break;
        default:
            break;
    }
    using namespace std::chrono;
    auto Ymd = [&dayBars](size_t i) {
        Days d{};
        ToDays(dayBars[i].nDate, &d);
        return year_month_day{d};
    };
    if (nMinutes > 0) {
        for (const Day& d : days)
            MinuteBars(d.nDate, d.nPreClose, d.minutes, nMinutes, &bars);
        // Minute bars come from the unadjusted minutes, so they need their own adjustment; bars
        // joined from dayBars already have it.
        for (Bar& b : bars)
            Adjust(&b);
    } else if (nPeriod == kDayPeriod) {
        bars = dayBars;
    } else if (nPeriod == kNDayPeriod) {
        // Groups of nMul trading days counted from the newest.
        const size_t n = dayBars.size();
        // With 8 days in groups of 3, days 7 to 5 get key 0, 4 to 2 key 1, and 1 and 0 key 2, so a
        // short group falls at the oldest end.
        bars = Join(
            dayBars, [n, nMul](size_t i) { return (n - 1 - i) / nMul; }, 1.0);
    } else if (nPeriod == kWeekPeriod) {
        bars = Join(
            dayBars,
            [&dayBars](size_t i) {
                Days d{};
                ToDays(dayBars[i].nDate, &d);
                // Steps back to the Sunday before the week, Monday counting 1 and Sunday 7. A week
                // across New Year keeps one key.
                return (d - weekday{d}.iso_encoding() * std::chrono::days{1})
                    .time_since_epoch()
                    .count();
            },
            100.0);
    } else {
        const int nMonths = nPeriod == kMonthPeriod ? 1 : nPeriod == kQuarterPeriod ? 3 : 12;
        bars = Join(
            dayBars,
            [&Ymd, nMonths](size_t i) {
                const year_month_day d = Ymd(i);
                // By quarters, May and June 2024 both give 24288 + 1 and July 24288 + 2. Twelve
                // keys per year leave room for the months, so years never collide.
                return static_cast<int>(d.year()) * 12 +
                       (static_cast<int>(static_cast<unsigned>(d.month())) - 1) / nMonths;
            },
            100.0);
    }

    // Paged from the newest: skip nStart bars, then up to nCount (all that
    // are left for a count of 0, at most what the signed count holds),
    // oldest first.
    constexpr size_t kMaxCount = 32767;
    // With 10 bars, a start of 3 and a count of 4, the end is 7 and bars 3 to 6 are sent. A start
    // beyond the history leaves no rows, but the header and quote still go out.
    const size_t nEnd = bars.size() - std::min<size_t>(nStart, bars.size());
    const size_t nTake = std::min(nCount == 0 ? nEnd : std::min<size_t>(nCount, nEnd), kMaxCount);
    const size_t nFirst = nEnd - nTake;

    // A row is nine fields of four bytes.
    constexpr size_t kHead = 33, kRow = 36;
    peer::RecordWriter w(kHead + kRow * nTake);
    w.Int16(0, p->key.nMarket);
    w.Text(2, peer::kQuoteCodeSize, p->key.code);
    w.U16(24, nPeriod);
    w.Byte(26, 1);
    w.U16(27, static_cast<uint16_t>(nTake));
    for (size_t i = 0; i < nTake; ++i) {
        const Bar& b = bars[nFirst + i];
        const size_t at = kHead + kRow * i;
        w.U32(at, b.nDate);
        w.U32(at + 4, b.nTime);
        w.Float(at + 8, b.fOpen);
        w.Float(at + 12, b.fHigh);
        w.Float(at + 16, b.fLow);
        w.Float(at + 20, b.fClose);
        w.Float(at + 24, static_cast<float>(b.fAmount));
        // The integer form is capped at 4.0e9, below the 32-bit limit, since converting a larger
        // double would be undefined.
        if (bFloatVolume)
            w.Float(at + 28, static_cast<float>(b.fVolume));
        else
            w.U32(at + 28, static_cast<uint32_t>(std::min(b.fVolume, 4.0e9)));
        // One field carries two facts: the size is the capital, and a minus sign marks the bar
        // that holds the ex-rights day.
        w.Float(at + 32, b.bExRights ? -fCapital : fCapital);
    }
    // The quote block: the security's snapshot as the walk stands.
    *pBody = w.Data() + peer::IntradayQuoteBlock(TodayQuote(*p));
    return true;
}

}  // namespace quotepeer
