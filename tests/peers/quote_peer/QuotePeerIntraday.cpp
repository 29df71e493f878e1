/*
 * Holds intraday data set by scenario lines and answers requests for it. Apply hands each line to
 * the method for its verb, which parses the words completely and then stores the result under the
 * lock. Answer tries the scenario data first, then the market day, then the quote book, and passes
 * the body through a pending fault on its way into the rule. Daily bars take a separate path that
 * only the market day serves. The maps and the market pointer share one mutex, which is released
 * before the market or the quote book is called.
 */
#include "tests/peers/quote_peer/QuotePeerIntraday.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/peers/quote_peer/QuotePeerChannel.h"
#include "tests/peers/quote_peer/QuotePeerLogin.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/peers/quote_peer/QuotePeerQuotes.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace quotepeer {
namespace {

constexpr double kDefaultBase = 10;
// Upper limit of the delay word of a fault, one minute.
constexpr long kMaxDelayMs = 60000;
constexpr size_t kDayOfMarket = 240;
// Seconds since midnight: 9 * 3600 + 15 * 60 = 33300. Generated auction points count up from here,
// generated ticks from the next constant.
constexpr int kAuctionStart = 33300;  // 09:15:00
constexpr int kTickStart = 34200;     // 09:30:00

// An empty item between two commas is kept, but a closing comma adds none: "1,2," gives two items.
// An empty text gives none, so the callers' size checks refuse it.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

// The upper limit relies on a long wider than 32 bits. *p is written only when the number is in
// range.
bool ParseU32(const std::string& text, uint32_t* p) {
    long n = 0;
    if (!ParseLong(text, 0, 0xFFFFFFFFL, &n)) return false;
    *p = static_cast<uint32_t>(n);
    return true;
}

bool ParseI32(const std::string& text, int32_t* p) {
    long n = 0;
    if (!ParseLong(text, INT32_MIN, INT32_MAX, &n)) return false;
    *p = static_cast<int32_t>(n);
    return true;
}

bool ParseI16(const std::string& text, int16_t* p) {
    long n = 0;
    if (!ParseLong(text, INT16_MIN, INT16_MAX, &n)) return false;
    *p = static_cast<int16_t>(n);
    return true;
}

bool ParseBase(const std::string& text, double* p) {
    float f = 0;
    // Infinity and NaN are refused because the base is added to every generated price and would
    // spoil the whole series.
    if (!ParseFloat(text, &f) || !std::isfinite(f)) return false;
    *p = f;
    return true;
}

// "MARKET CODE" at words 1 and 2.
bool ParseKey(const std::vector<std::string>& words, std::pair<int, std::string>* p) {
    long n = 0;
    // The size test comes first so that words[1] and words[2] exist when they are read. The code
    // must be shorter than its field, which leaves room for at least one zero byte.
    if (words.size() < 3 || !ParseLong(words[1], INT16_MIN, INT16_MAX, &n) || words[2].empty() ||
        words[2].size() >= peer::kQuoteCodeSize) {
        return false;
    }
    *p = {static_cast<int>(n), words[2]};
    return true;
}

bool ParseDate(const std::string& value, uint32_t* p) {
    // Any unsigned 32-bit number passes; there is no calendar check. Lines without a date word are
    // stored under date 0.
    return ParseU32(value, p);
}

// "MINUTE,NOW,AVERAGE,VOLUME[,FIFTH]"; the fifth value goes out as a float
// (lead) or as an integer (open interest) by the market.
bool ParseDayMinute(const std::string& value, peer::DayMinute* p) {
    const std::vector<std::string> items = Items(value);
    // Four or five items only; the fifth is optional here, and ApplyFive, whose records have no
    // such value, checks for exactly four itself.
    if (items.size() != 4 && items.size() != 5) return false;
    if (!ParseI16(items[0], &p->nMinute) || !ParseFloat(items[1], &p->fNow) ||
        !ParseFloat(items[2], &p->fAverage) || !ParseU32(items[3], &p->nVolume)) {
        return false;
    }
    if (items.size() == 5) {
        if (!ParseFloat(items[4], &p->fLead)) return false;
        const double d = p->fLead;
        // The item is stored both ways: "1234" gives 1234 as a float and as an integer, "-0.5"
        // gives -0.5 and 0. The range is tested before the cast because converting a double that
        // does not fit is undefined; NaN fails the test and gives 0.
        p->nInterest = d >= 0 && d <= 4294967295.0 ? static_cast<uint32_t>(d) : 0;
    }
    return true;
}

// With base 10, k = 0 gives price 10.01, average 10.005 and volume 100. After kDayOfMarket records
// the minute numbers start over while the rest goes on: k = 240 has the first minute again, with
// 12.41 and 340.
peer::DayMinute GeneratedMinute(double fBase, size_t k) {
    peer::DayMinute m;
    m.nMinute = peer::SessionMinute(k % kDayOfMarket);
    m.fNow = static_cast<float>(fBase + 0.01 * static_cast<double>(k + 1));
    m.fAverage = static_cast<float>(fBase + 0.005 * static_cast<double>(k + 1));
    m.nVolume = static_cast<uint32_t>(100 + k);
    return m;
}

// The words every record line shares: base=F and gen=N (taken first, so
// that gen uses the base whatever the order), and the record word.
struct RecordWords {
    double fBase = kDefaultBase;
    long nGen = 0;
    std::vector<std::string> records;  // the values of the record word
};

// Two results: the return value says whether the name belongs to the shared words, *pbOk whether
// its value was good. "base=x" returns true with *pbOk false, so the caller reports a bad word and
// does not try its own names. For a foreign name *pbOk is left alone.
bool TakeRecordWord(const std::string& name, const std::string& value, const char* pszRecord,
                    RecordWords* p, bool* pbOk) {
    if (name == "base") {
        *pbOk = ParseBase(value, &p->fBase);
    } else if (name == "gen") {
        *pbOk = ParseLong(value, 0, static_cast<long>(IntradayBook::kMaxRecords), &p->nGen);
    } else if (name == pszRecord) {
        p->records.push_back(value);
        *pbOk = true;
    } else {
        return false;
    }
    return true;
}

bool Fits(const RecordWords& w) {
    // The gen word is limited on its own when parsed, but written records come on top, so the sum
    // needs this second check.
    return static_cast<size_t>(w.nGen) + w.records.size() <= IntradayBook::kMaxRecords;
}

// Low byte first: 30 in two bytes becomes 1E 00, and a negative count cast to uint32_t keeps its
// two's complement bytes. Writing stops at the end of the body, so a field beyond a short body is
// skipped instead of making it grow.
void PutLe(std::string* p, size_t nAt, size_t nSize, uint32_t n) {
    for (size_t i = 0; i < nSize && nAt + i < p->size(); ++i)
        (*p)[nAt + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

}  // namespace

// Keep this list in step with Apply: a verb accepted here without a branch there fails as "bad"
// plus the verb.
bool IntradayBook::Takes(const std::string& verb) {
    return verb == "zstday" || verb == "zstquote" || verb == "zstfive" || verb == "zstjhjj" ||
           verb == "zsttick" || verb == "zstfault" || verb == "zstclear";
}

bool IntradayBook::Apply(const std::vector<std::string>& words, std::string* pError) {
    if (words.empty()) return false;
    const std::string& verb = words[0];
    std::string why;
    bool bOk = false;
    if (verb == "zstday") bOk = ApplyDay(words, &why);
    if (verb == "zstquote") bOk = ApplyQuote(words, &why);
    if (verb == "zstfive") bOk = ApplyFive(words, &why);
    if (verb == "zstjhjj") bOk = ApplyAuction(words, &why);
    if (verb == "zsttick") bOk = ApplyTicks(words, &why);
    if (verb == "zstfault") bOk = ApplyFault(words, &why);
    // Extra words after zstclear fall through to the error below. The market set by SetMarket is
    // kept, so its answers remain after a clear.
    if (verb == "zstclear" && words.size() == 1) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_days.clear();
        m_quotes.clear();
        m_five.clear();
        m_auction.clear();
        m_ticks.clear();
        m_faults.clear();
        return true;
    }
    // Methods that return before naming a word, as for a bad market or code, leave the reason
    // empty, and the verb is reported instead.
    if (!bOk) *pError = why.empty() ? "bad " + verb : why;
    return bOk;
}

void IntradayBook::SetMarket(std::shared_ptr<const MarketDay> pMarket) {
    std::lock_guard<std::mutex> lock(m_lock);
    // A request already being answered holds its own shared pointer, so the former market lives
    // until that answer is done.
    m_pMarket = std::move(pMarket);
}

bool IntradayBook::ApplyDay(const std::vector<std::string>& words, std::string* pError) {
    Key key;
    if (!ParseKey(words, &key)) return false;
    uint32_t nDate = 0;
    RecordWords w;
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk = false;
        // A shared word ends the condition early with its verdict in bOk. A foreign name is tried
        // as date, and anything else leaves bOk false and is refused.
        if (!TakeRecordWord(name, value, "m", &w, &bOk) && name == "date")
            bOk = ParseDate(value, &nDate);
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    if (!Fits(w)) {
        *pError = "too many minutes";
        return false;
    }
    std::vector<peer::DayMinute> minutes;
    // Generated only after all words are read, since base may follow gen on the line. Written
    // records come after the generated ones, in the order of the line.
    for (size_t k = 0; k < static_cast<size_t>(w.nGen); ++k)
        minutes.push_back(GeneratedMinute(w.fBase, k));
    for (const std::string& value : w.records) {
        peer::DayMinute m;
        if (!ParseDayMinute(value, &m)) {
            *pError = "bad word m=" + value;
            return false;
        }
        minutes.push_back(m);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // A later line for the same security and date replaces the whole series. Nothing is stored
    // before this point, so a refused line leaves the earlier one in place.
    m_days[{key, nDate}] = std::move(minutes);
    return true;
}

bool IntradayBook::ApplyQuote(const std::vector<std::string>& words, std::string* pError) {
    Key key;
    if (!ParseKey(words, &key)) return false;
    uint32_t nDate = 0;
    Quote quote;
    peer::IntradayQuote& q = quote.q;
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        // The pointers lead into this line's own quote, so a value is parsed straight into its
        // field. A new numeric word needs only an entry in one of the two tables.
        const std::pair<const char*, float*> floats[] = {
            {"close", &q.fClose},     {"open", &q.fOpen},     {"high", &q.fHigh},
            {"low", &q.fLow},         {"now", &q.fNow},       {"lead", &q.fLead},
            {"amount", &q.fAmount},   {"settle", &q.fSettle}, {"turnover", &q.fTurnover},
            {"average", &q.fAverage},
        };
        const std::pair<const char*, uint32_t*> ints[] = {
            {"hqdate", &q.nDate},
            {"hqtime", &q.nTime},
            {"vol", &q.nVolume},
            {"interest", &q.nInterest},
            {"previnterest", &q.nPreInterest},
            {"industry", &q.nIndustry},
        };
        bool bOk = false;
        long n = 0;
        // The full word is compared, so "none=1" is refused. It marks the quote as absent, which
        // ScenarioAnswer passes on for the day's minutes.
        if (words[i] == "none") {
            quote.bQuote = false;
            bOk = true;
        } else if (name == "date") {
            bOk = ParseDate(value, &nDate);
        } else if (name == "name") {
            // Scenario text is converted here once, so the stored name is ready for the answer.
            q.name = LoginScenario::ToGb18030(value);
            bOk = true;
        } else if (name == "decimals" || name == "index") {
            bOk = ParseLong(value, INT8_MIN, INT8_MAX, &n);
            (name == "decimals" ? q.nDecimals : q.nIndexFlag) = static_cast<int8_t>(n);
        }
        // Runs after the chain above, which leaves bOk false for names it does not know. For
        // "now=10.5" the match here sets it; a name in no table keeps it false.
        for (const auto& [psz, pf] : floats) {
            if (name == psz) bOk = ParseFloat(value, pf);
        }
        for (const auto& [psz, pn] : ints) {
            if (name == psz) bOk = ParseU32(value, pn);
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // Stored apart from the minutes, so zstquote and zstday lines may come in either order.
    m_quotes[{key, nDate}] = quote;
    return true;
}

bool IntradayBook::ApplyFive(const std::vector<std::string>& words, std::string* pError) {
    Key key;
    if (!ParseKey(words, &key)) return false;
    Five five;
    peer::LastDays& d = five.days;
    size_t nDays = 0;
    RecordWords w;
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk = false;
        // The branch is empty on purpose: the word has been consumed and bOk already holds the
        // verdict.
        if (TakeRecordWord(name, value, "m", &w, &bOk)) {
        } else if (name == "day") {
            const std::vector<std::string> items = Items(value);
            // The count is tested first, and the && chain stops there, so a day beyond kLastDays
            // is refused before the arrays are indexed.
            bOk = nDays < static_cast<size_t>(peer::kLastDays) && items.size() == 2 &&
                  ParseDate(items[0], &d.anDate[nDays]) && ParseFloat(items[1], &d.afClose[nDays]);
            ++nDays;
        } else if (name == "recent") {
            bOk = ParseI16(value, &d.nRecent);
            five.bRecent = true;
        } else if (name == "daylen") {
            bOk = ParseI16(value, &d.nDayMinutes);
        } else if (words[i] == "none") {
            d.bQuote = false;
            bOk = true;
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    if (!Fits(w)) {
        *pError = "too many minutes";
        return false;
    }
    // Without a recent word the count is the number of day words. Giving one lets a scenario state
    // a count that differs from the days it lists.
    if (!five.bRecent) d.nRecent = static_cast<int16_t>(nDays);
    for (size_t k = 0; k < static_cast<size_t>(w.nGen); ++k) {
        const peer::DayMinute m = GeneratedMinute(w.fBase, k);
        // Only four of the fields are carried over; these records have no lead or open interest.
        d.minutes.push_back({m.nMinute, m.fNow, m.fAverage, m.nVolume});
    }
    for (const std::string& value : w.records) {
        peer::DayMinute m;
        const std::vector<std::string> items = Items(value);
        // ParseDayMinute would also take a fifth item, which has no place in this answer, so
        // exactly four are required.
        if (items.size() != 4 || !ParseDayMinute(value, &m)) {
            *pError = "bad word m=" + value;
            return false;
        }
        d.minutes.push_back({m.nMinute, m.fNow, m.fAverage, m.nVolume});
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_five[key] = std::move(five);
    return true;
}

bool IntradayBook::ApplyAuction(const std::vector<std::string>& words, std::string* pError) {
    Key key;
    if (!ParseKey(words, &key)) return false;
    RecordWords w;
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk = false;
        // This line has no words of its own: a foreign name is refused just like a shared word
        // with a bad value.
        if (!TakeRecordWord(name, value, "p", &w, &bOk) || !bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    if (!Fits(w)) {
        *pError = "too many points";
        return false;
    }
    std::vector<peer::AuctionPoint> points;
    for (long k = 0; k < w.nGen; ++k) {
        // Ten seconds apart: with base 10, k = 2 gives second 33320 (09:15:20), price 10.02,
        // volume 1020 and 502 left.
        points.push_back({kAuctionStart + 10 * static_cast<int32_t>(k),
                          static_cast<float>(w.fBase + 0.01 * static_cast<double>(k)),
                          1000 + 10 * static_cast<int32_t>(k), 500 + static_cast<int32_t>(k)});
    }
    for (const std::string& value : w.records) {
        const std::vector<std::string> items = Items(value);
        peer::AuctionPoint p;
        if (items.size() != 4 || !ParseI32(items[0], &p.nSecond) ||
            !ParseFloat(items[1], &p.fPrice) || !ParseI32(items[2], &p.nVolume) ||
            !ParseI32(items[3], &p.nLeave)) {
            *pError = "bad word p=" + value;
            return false;
        }
        // Points are kept in the order written; neither the seconds nor repeated entries are
        // checked.
        points.push_back(p);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_auction[key] = std::move(points);
    return true;
}

bool IntradayBook::ApplyTicks(const std::vector<std::string>& words, std::string* pError) {
    Key key;
    if (!ParseKey(words, &key)) return false;
    Ticks t;
    RecordWords w;
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk = false;
        if (TakeRecordWord(name, value, "t", &w, &bOk)) {
        } else if (name == "date") {
            bOk = ParseDate(value, &t.nDate);
        } else if (name == "total") {
            // A total may differ from the ticks that are stored; it is sent as written.
            bOk = ParseLong(value, 0, 0xFFFFFFFFL, &t.nTotal);
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    if (!Fits(w)) {
        *pError = "too many ticks";
        return false;
    }
    for (long k = 0; k < w.nGen; ++k) {
        peer::TickRecord r;
        // Three seconds apart, with prices that climb ten steps and start over. With base 10, k =
        // 11 gives 34233 (09:30:33), price 10.01, volume 21 and flag 1.
        r.nSecond = kTickStart + 3 * static_cast<int32_t>(k);
        r.fPrice = static_cast<float>(w.fBase + 0.01 * static_cast<double>(k % 10));
        r.nVolume = static_cast<uint32_t>(10 + k);
        r.nFlag = static_cast<uint16_t>(k % 2);
        t.ticks.push_back(r);
    }
    for (const std::string& value : w.records) {
        const std::vector<std::string> items = Items(value);
        peer::TickRecord r;
        long nFlag = 0;
        if (items.size() != 5 || !ParseI32(items[0], &r.nSecond) ||
            !ParseFloat(items[1], &r.fPrice) || !ParseU32(items[2], &r.nVolume) ||
            !ParseI32(items[3], &r.nInterestChange) ||
            !ParseLong(items[4], INT16_MIN, 0xFFFF, &nFlag)) {
            *pError = "bad word t=" + value;
            return false;
        }
        // Signed and unsigned spellings are both accepted for the 16 bits: -1 and 65535 store the
        // same flag.
        r.nFlag = static_cast<uint16_t>(nFlag);
        t.ticks.push_back(r);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_ticks[key] = std::move(t);
    return true;
}

bool IntradayBook::ApplyFault(const std::vector<std::string>& words, std::string* pError) {
    long nFunction = 0;
    peer::AnswerFields fields;
    // The function must be one whose field layout is known, because the fault overwrites fields by
    // position. The layout is also needed below for the limits of count.
    if (words.size() < 3 || !ParseLong(words[1], 0, 0xFFFF, &nFunction) ||
        !peer::IntradayAnswerFields(static_cast<uint16_t>(nFunction), &fields)) {
        *pError = "bad zstfault";
        return false;
    }
    const uint16_t nKey = static_cast<uint16_t>(nFunction);
    if (words.size() == 3 && words[2] == "clear") {
        std::lock_guard<std::mutex> lock(m_lock);
        m_faults.erase(nKey);
        return true;
    }
    Fault f;
    for (size_t i = 2; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        long n = 0;
        bool bOk = true;
        if (name == "status") {
            bOk = ParseLong(value, -2, 0, &n);
            f.nStatus = static_cast<int>(n);
        } else if (words[i] == "empty") {
            f.bEmpty = true;
        } else if (name == "count") {
            // The limit follows the width of the function's count field: -128 to 127 for one byte,
            // otherwise -32768 to 32767. A wider number would be cut off when written.
            const long nLimit = fields.nCountSize == 1 ? INT8_MAX : INT16_MAX;
            bOk = ParseLong(value, -nLimit - 1, nLimit, &n);
            f.bCount = true;
            f.nCount = static_cast<int>(n);
        } else if (name == "code") {
            f.bCode = true;
            f.code = value;
        } else if (name == "market") {
            bOk = ParseI16(value, &f.nMarket);
            f.bMarket = true;
        } else if (name == "cut") {
            bOk = ParseLong(value, 0, 0xFFFF, &n);
            f.nCut = static_cast<size_t>(n);
        } else if (name == "length") {
            bOk = ParseLong(value, 0, 0xFFFF, &f.nLength);
        } else if (name == "delay") {
            bOk = ParseLong(value, 0, kMaxDelayMs, &n);
            f.nDelayMs = static_cast<int>(n);
        } else if (name == "times") {
            bOk = ParseLong(value, 1, 1000000, &f.nTimes);
        } else {
            bOk = false;
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // The new fault takes the place of the old one entirely, its remaining times included.
    m_faults[nKey] = f;
    return true;
}

// A quote for the exact date wins, then the one stored under date 0, which thus serves as the
// default for all dates. With neither, a default Quote is returned, so callers need no null check.
// The caller holds m_lock.
IntradayBook::Quote IntradayBook::QuoteOf(const Key& key, uint32_t nDate) const {
    auto it = m_quotes.find({key, nDate});
    if (it == m_quotes.end()) it = m_quotes.find({key, 0});
    return it == m_quotes.end() ? Quote() : it->second;
}

// Called with m_lock held. False means that the scenario has nothing for this request and *pBody
// is unchanged, so Answer can go on to its other sources.
bool IntradayBook::ScenarioAnswer(const peer::IntradayRequest& r, std::string* pBody) const {
    const Key key(r.nMarket, r.code);
    const peer::SecurityKey answerKey{r.nMarket, r.code};
    switch (r.nFunction) {
        case peer::kDayMinutesFunction: {
            // The date must match exactly; unlike the quote, a series stored under date 0 does not
            // stand in for other dates.
            auto it = m_days.find({key, r.nDate});
            if (it == m_days.end()) return false;
            const Quote quote = QuoteOf(key, r.nDate);
            peer::DayMinutes d;
            d.key = answerKey;
            d.nDate = r.nDate;
            // The previous close comes from the quote's close, so without a zstquote line it has
            // that field's default.
            d.fPreClose = quote.q.fClose;
            d.bQuote = quote.bQuote;
            d.quote = quote.q;
            d.minutes = it->second;
            *pBody = peer::DayMinutesAnswer(d);
            return true;
        }
        case peer::kLastDaysFunction: {
            auto it = m_five.find(key);
            if (it == m_five.end()) return false;
            // A copy, because key and quote are filled in for this answer and the stored days must
            // stay as the scenario gave them.
            peer::LastDays d = it->second.days;
            d.key = answerKey;
            // This request looks up the quote without a date, so only a zstquote line stored under
            // date 0 counts.
            d.quote = QuoteOf(key, 0).q;
            *pBody = peer::LastDaysAnswer(d);
            return true;
        }
        case peer::kAuctionFunction: {
            auto it = m_auction.find(key);
            if (it == m_auction.end()) return false;
            *pBody = peer::AuctionAnswer(answerKey, it->second);
            return true;
        }
        case peer::kTickListFunction: {
            auto it = m_ticks.find(key);
            if (it == m_ticks.end()) return false;
            const std::vector<peer::TickRecord>& all = it->second.ticks;
            // A negative total means that none was given, and the number of stored ticks is sent.
            const uint32_t nTotal = it->second.nTotal >= 0
                                        ? static_cast<uint32_t>(it->second.nTotal)
                                        : static_cast<uint32_t>(all.size());
            *pBody = peer::TickWindowAnswer(answerKey, it->second.nDate, r, all, nTotal);
            return true;
        }
        default:
            return false;
    }
}

// Called with m_lock held, as it counts down. The fault is copied out before the erase. With
// times=2 the first call leaves 1, the second reaches 0 and removes the entry; a count not above 0
// stays until cleared.
bool IntradayBook::TakeFault(uint16_t nFunction, Fault* pFault) {
    auto it = m_faults.find(nFunction);
    if (it == m_faults.end()) return false;
    *pFault = it->second;
    if (it->second.nTimes > 0 && --it->second.nTimes == 0) m_faults.erase(it);
    return true;
}

void IntradayBook::Malform(uint16_t nFunction, const Fault& f, std::string* pBody) {
    peer::AnswerFields fields;
    peer::IntradayAnswerFields(nFunction, &fields);
    // An empty body overrides the other changes, since no field is left to write into.
    if (f.bEmpty) {
        pBody->clear();
        return;
    }
    // Fields are written before the body is cut or resized, while their positions still hold the
    // original content.
    if (f.bCount) PutLe(pBody, fields.nCountAt, fields.nCountSize, static_cast<uint32_t>(f.nCount));
    if (f.bMarket) PutLe(pBody, fields.nMarketAt, 2, static_cast<uint16_t>(f.nMarket));
    if (f.bCode) {
        // Cut or zero-padded to the full field, so no characters of the original code remain
        // behind a shorter one. If the body is too short for the whole field, nothing is written.
        std::string field = f.code.substr(0, peer::kQuoteCodeSize);
        field.resize(peer::kQuoteCodeSize, '\0');
        if (pBody->size() >= fields.nCodeAt + field.size())
            pBody->replace(fields.nCodeAt, field.size(), field);
    }
    // The minimum keeps the unsigned subtraction from wrapping when more is cut than there is.
    pBody->resize(pBody->size() - std::min(f.nCut, pBody->size()));
    // Applied last, so it decides the final size: a body of 100 bytes with cut=10 and length=120
    // shrinks to 90 and is then filled with zeros to 120.
    if (f.nLength >= 0) pBody->resize(static_cast<size_t>(f.nLength), '\0');
}

bool IntradayBook::Answer(const std::string& request, QuoteBook* pBook, ChannelRule* pRule) {
    // The market's daily bars.
    if (request.size() >= 2 &&
        static_cast<uint8_t>(request[0]) == (MarketDay::kBarsFunction & 0xFF) &&
        static_cast<uint8_t>(request[1]) == (MarketDay::kBarsFunction >> 8)) {
        // The pointer is copied under the lock and used after it, so building the bars does not
        // block other threads.
        std::shared_ptr<const MarketDay> pMarket;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            pMarket = m_pMarket;
        }
        std::string body;
        // Returns before a fault is taken, so a bars request that cannot be answered does not use
        // up one of its times.
        if (!pMarket || !pMarket->BarsAnswer(request, &body)) return false;
        Fault f;
        bool bFault = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            bFault = TakeFault(MarketDay::kBarsFunction, &f);
        }
        if (bFault) ApplyTo(MarketDay::kBarsFunction, f, &body, pRule);
        pRule->bBody = true;
        pRule->body = std::move(body);
        return true;
    }
    peer::IntradayRequest r;
    if (!peer::ReadIntradayRequest(request, &r)) return false;
    std::shared_ptr<const MarketDay> pMarket;
    std::string body;
    bool bBody = false;
    Fault f;
    bool bFault = false;
    {
        // Scenario data, market pointer and fault are read under one lock, so a line applied
        // meanwhile cannot split them. The fault is counted down here whether or not a body is
        // found later.
        std::lock_guard<std::mutex> lock(m_lock);
        bBody = ScenarioAnswer(r, &body);
        pMarket = m_pMarket;
        bFault = TakeFault(r.nFunction, &f);
    }
    // The market and the quote book lock themselves.
    if (!bBody && pMarket) bBody = pMarket->Answer(r, &body);
    // The last source, asked only when scenario and market have both declined; the pointer may be
    // null.
    if (!bBody && pBook != nullptr) bBody = pBook->Answer(r.nFunction, request, &body);
    // A fault alone is enough for an answer: status=0 keeps the peer silent even for a security
    // that no source serves. The body is then empty, and Malform works within that.
    if (!bBody && !bFault) return false;
    if (bFault) ApplyTo(r.nFunction, f, &body, pRule);
    pRule->bBody = true;
    pRule->body = body;
    return true;
}

// Changes the body first, then merges the rest into the rule without weakening it. The longer
// delay wins, so 200 in the rule and 50 in the fault stay 200, and flags already set remain.
void IntradayBook::ApplyTo(uint16_t nFunction, const Fault& f, std::string* pBody,
                           ChannelRule* pRule) {
    Malform(nFunction, f, pBody);
    pRule->nDelayMs = std::max(pRule->nDelayMs, f.nDelayMs);
    pRule->bSilent = pRule->bSilent || f.nStatus == 0;
    pRule->bClose = pRule->bClose || f.nStatus == -2;
    pRule->bBadZip = pRule->bBadZip || f.nStatus == -1;
}

}  // namespace quotepeer
