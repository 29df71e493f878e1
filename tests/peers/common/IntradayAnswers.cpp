#include "tests/peers/common/IntradayAnswers.h"

#include <algorithm>

#include "tests/peers/common/QuoteAnswers.h"

namespace peer {
namespace {

constexpr size_t kRequestCodeAt = 4;
constexpr size_t kCodeEnd = kRequestCodeAt + kQuoteCodeSize - 1;
constexpr long kAnyValue = -1;

// One field of a request: its place and, for the fixed ones, its value.
struct RequestField {
    size_t nAt;
    size_t nSize;
    long nFixed;  // kAnyValue: read, not checked
};

struct RequestTable {
    uint16_t nFunction;
    size_t nSize;
    std::vector<RequestField> fields;  // besides function, market and code
};

const std::vector<RequestTable>& RequestTables() {
    static const std::vector<RequestTable> kTables = {
        {kDayMinutesFunction, 40, {{26, 4, kAnyValue}, {30, 1, 1}, {31, 1, kAnyValue}}},
        {kLastDaysFunction, 40, {{30, 2, kAnyValue}, {32, 1, 1}, {33, 1, kAnyValue}}},
        {kAuctionFunction, 44, {{30, 4, kAnyValue}}},
        {kTickListFunction, 46, {{30, 4, kAnyValue}, {34, 2, kAnyValue}, {36, 1, kAnyValue}}},
        {kBidAskFunction, 42, {{26, 1, 1}, {31, 1, kAnyValue}}},
    };
    return kTables;
}

uint32_t Field(const std::string& s, size_t nAt, size_t nSize) {
    uint32_t n = 0;
    for (size_t i = 0; i < nSize; ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(s[nAt + i])) << (8 * i);
    return n;
}

// The quote block's fields.
enum QuoteOffset : size_t {
    kQName = 0,
    kQDecimals = 44,
    kQIndex = 45,
    kQDate = 56,
    kQTime = 60,
    kQClose = 64,
    kQOpen = 68,
    kQHigh = 72,
    kQLow = 76,
    kQNow = 80,
    kQLead = 84,
    kQVolume = 88,
    kQAmount = 92,
    kQPreInterest = 96,
    kQInterest = 100,
    kQSettle = 104,
    kQTurnover = 108,
    kQAverage = 112,
    kQIndustry = 116,
};

constexpr size_t kMorningMinutes = 120;
constexpr int kMorningOpen = 9 * 60 + 30;
constexpr int kAfternoonOpen = 13 * 60;
constexpr int kAfternoonClose = 15 * 60;
constexpr size_t kDayMinutesOfMarket = 240;

}  // namespace

bool IntradayAnswerFields(uint16_t nFunction, AnswerFields* p) {
    switch (nFunction) {
        case kDayMinutesFunction:
            *p = {33, 2, 0, 2};
            return true;
        case kLastDaysFunction:
            *p = {69, 2, 0, 2};
            return true;
        case kAuctionFunction:
            *p = {24, 2, 0, 2};
            return true;
        case kTickListFunction:
            *p = {29, 2, 0, 2};
            return true;
        case kBidAskFunction:
            *p = {5, 1, 8, 10};
            return true;
        case kBarsFunction:
            *p = {27, 2, 0, 2};
            return true;
        default:
            return false;
    }
}

bool ReadIntradayRequest(const std::string& body, IntradayRequest* p) {
    if (body.size() < 2) return false;
    const uint16_t nFunction = static_cast<uint16_t>(Field(body, 0, 2));
    const RequestTable* pTable = nullptr;
    for (const RequestTable& t : RequestTables()) {
        if (t.nFunction == nFunction) pTable = &t;
    }
    if (pTable == nullptr || body.size() < pTable->nSize) return false;
    IntradayRequest r;
    r.nFunction = nFunction;
    r.nMarket = static_cast<int16_t>(Field(body, 2, 2));
    const std::string code = body.substr(kRequestCodeAt, kQuoteCodeSize);
    r.code = code.substr(0, code.find('\0'));
    // Which bytes a field covers, to find stray ones.
    std::vector<bool> listed(pTable->nSize, false);
    std::fill(listed.begin(), listed.begin() + kCodeEnd, true);
    bool bTidy = body[kCodeEnd] == '\0';
    for (const RequestField& f : pTable->fields) {
        std::fill(listed.begin() + static_cast<std::ptrdiff_t>(f.nAt),
                  listed.begin() + static_cast<std::ptrdiff_t>(f.nAt + f.nSize), true);
        if (f.nFixed != kAnyValue) bTidy = bTidy && Field(body, f.nAt, f.nSize) == f.nFixed;
    }
    for (size_t i = 0; i < pTable->nSize; ++i)
        bTidy = bTidy && (listed[i] || body[i] == '\0');
    r.bTidy = bTidy && body.size() == pTable->nSize;
    switch (nFunction) {
        case kDayMinutesFunction:
            r.nDate = Field(body, 26, 4);
            r.nPlusTime = static_cast<uint8_t>(body[31]);
            break;
        case kLastDaysFunction:
            r.nDays = static_cast<uint16_t>(Field(body, 30, 2));
            r.nPlusTime = static_cast<uint8_t>(body[33]);
            break;
        case kAuctionFunction:
            r.nWanted = Field(body, 30, 4);
            break;
        case kTickListFunction:
            r.nStart = Field(body, 30, 4);
            r.nWanted = Field(body, 34, 2);
            r.nAttach = static_cast<uint8_t>(body[36]);
            break;
        default:
            r.nLevels = static_cast<uint8_t>(body[31]);
            break;
    }
    *p = r;
    return true;
}

std::string IntradayQuoteBlock(const IntradayQuote& q) {
    RecordWriter w(kIntradayQuoteSize);
    w.Text(kQName, kIntradayNameSize, q.name);
    w.Byte(kQDecimals, static_cast<uint8_t>(q.nDecimals));
    w.Byte(kQIndex, static_cast<uint8_t>(q.nIndexFlag));
    w.U32(kQDate, q.nDate);
    w.U32(kQTime, q.nTime);
    w.Float(kQClose, q.fClose);
    w.Float(kQOpen, q.fOpen);
    w.Float(kQHigh, q.fHigh);
    w.Float(kQLow, q.fLow);
    w.Float(kQNow, q.fNow);
    w.Float(kQLead, q.fLead);
    w.U32(kQVolume, q.nVolume);
    w.Float(kQAmount, q.fAmount);
    w.U32(kQPreInterest, q.nPreInterest);
    w.U32(kQInterest, q.nInterest);
    w.Float(kQSettle, q.fSettle);
    w.Float(kQTurnover, q.fTurnover);
    w.Float(kQAverage, q.fAverage);
    w.U32(kQIndustry, q.nIndustry);
    return w.Data();
}

std::string DayMinutesAnswer(const DayMinutes& d) {
    RecordWriter head(kDayMinutesHead);
    head.Int16(0, d.key.nMarket);
    head.Text(2, kQuoteCodeSize, d.key.code);
    head.U32(24, d.nDate);
    head.Byte(28, d.bQuote ? 1 : 0);
    head.Float(29, d.fPreClose);
    head.Int16(33, static_cast<int16_t>(d.minutes.size()));
    std::string answer = head.Data();
    // The fifth value is the lead of the markets 0 to 2, else the interest.
    const bool bLead = d.key.nMarket >= 0 && d.key.nMarket <= 2;
    for (const DayMinute& m : d.minutes) {
        RecordWriter w(kDayMinuteSize);
        w.Int16(0, m.nMinute);
        w.Float(2, m.fNow);
        w.Float(6, m.fAverage);
        w.U32(10, m.nVolume);
        if (bLead)
            w.Float(14, m.fLead);
        else
            w.U32(14, m.nInterest);
        answer += w.Data();
    }
    return d.bQuote ? answer + IntradayQuoteBlock(d.quote) : answer;
}

std::string LastDaysAnswer(const LastDays& d) {
    RecordWriter head(kLastDaysHead);
    head.Int16(0, d.key.nMarket);
    head.Text(2, kQuoteCodeSize, d.key.code);
    for (size_t i = 0; i < kLastDays; ++i) {
        head.U32(24 + 4 * i, d.anDate[i]);
        head.Float(44 + 4 * i, d.afClose[i]);
    }
    head.Int16(64, d.nRecent);
    head.Byte(66, d.bQuote ? 1 : 0);
    head.Int16(67, d.nDayMinutes);
    head.Int16(69, static_cast<int16_t>(d.minutes.size()));
    std::string answer = head.Data();
    for (const LastDayMinute& m : d.minutes) {
        RecordWriter w(kLastDayMinuteSize);
        w.Int16(0, m.nMinute);
        w.Float(2, m.fNow);
        w.Float(6, m.fAverage);
        w.U32(10, m.nVolume);
        answer += w.Data();
    }
    return d.bQuote ? answer + IntradayQuoteBlock(d.quote) : answer;
}

std::string AuctionAnswer(const SecurityKey& key, const std::vector<AuctionPoint>& points) {
    RecordWriter head(kAuctionHead);
    head.Int16(0, key.nMarket);
    head.Text(2, kQuoteCodeSize, key.code);
    head.Int16(24, static_cast<int16_t>(points.size()));
    std::string answer = head.Data();
    for (const AuctionPoint& p : points) {
        RecordWriter w(kAuctionPointSize);
        w.U32(0, static_cast<uint32_t>(p.nSecond));
        w.Float(4, p.fPrice);
        w.U32(8, static_cast<uint32_t>(p.nVolume));
        w.U32(12, static_cast<uint32_t>(p.nLeave));
        answer += w.Data();
    }
    return answer;
}

uint16_t HongKongTickFlag(int8_t nType, int8_t nDirection) {
    return static_cast<uint16_t>(static_cast<uint8_t>(nType) | static_cast<uint8_t>(nDirection)
                                                                   << 8);
}

std::string TickListAnswer(const TickList& t) {
    RecordWriter head(kTickListHead);
    head.Int16(0, t.key.nMarket);
    head.Text(2, kQuoteCodeSize, t.key.code);
    head.U32(24, t.nDate);
    head.Byte(28, t.nAttach);
    head.Int16(29, static_cast<int16_t>(t.ticks.size()));
    head.U32(31, t.nStart);
    head.U32(35, t.nTotal);
    std::string answer = head.Data();
    for (const TickRecord& r : t.ticks) {
        RecordWriter w(kTickRecordSize);
        w.U32(0, static_cast<uint32_t>(r.nSecond));
        w.Float(4, r.fPrice);
        w.U32(8, r.nVolume);
        w.U32(12, static_cast<uint32_t>(r.nInterestChange));
        w.U16(16, r.nFlag);
        answer += w.Data();
    }
    return answer;
}

void TickWindow(size_t nAll, uint32_t nStart, uint32_t nWanted, size_t* pnBegin, size_t* pnEnd) {
    *pnEnd = nAll - std::min<size_t>(nStart, nAll);
    *pnBegin = *pnEnd - std::min<size_t>(nWanted, *pnEnd);
}

std::string LevelBytes(const LevelRecord& l) {
    RecordWriter w(kQuoteLevelSize);
    w.Float(0, l.fBuy);
    w.U32(4, l.nBuyVolume);
    w.Int16(8, l.nBuySeats);
    w.Float(10, l.fSell);
    w.U32(14, l.nSellVolume);
    w.Int16(18, l.nSellSeats);
    return w.Data();
}

std::string BidAskAnswer(const BidAsk& b) {
    SecurityData d;
    d.quote.key = b.key;
    d.name = b.name;
    d.nDecimals = static_cast<uint8_t>(b.nDecimals);
    d.bSnapshot = b.bQuote;
    d.quote.fClose = b.fClose;
    d.quote.fNow = b.fNow;
    d.nSections80 = b.bBlock80 ? 1 : 0;
    for (int k = 0; k < 3; ++k)
        d.anSections240[k] = k < b.nBlocks240 ? 1 : 0;
    for (const LevelRecord& l : b.levels)
        d.quote.levels.push_back(LevelBytes(l));
    return CombinedQuoteAnswer(d);
}

int16_t SessionMinute(size_t k) {
    if (k < kMorningMinutes) return static_cast<int16_t>(kMorningOpen + static_cast<int>(k));
    return static_cast<int16_t>(kAfternoonOpen + static_cast<int>(k - kMorningMinutes));
}

size_t SessionMinutesTo(int nMinuteOfDay) {
    const int nMorningClose = kMorningOpen + static_cast<int>(kMorningMinutes);
    if (nMinuteOfDay < kMorningOpen) return 0;
    if (nMinuteOfDay < nMorningClose) return static_cast<size_t>(nMinuteOfDay - kMorningOpen + 1);
    if (nMinuteOfDay < kAfternoonOpen) return kMorningMinutes;
    if (nMinuteOfDay < kAfternoonClose)
        return kMorningMinutes + static_cast<size_t>(nMinuteOfDay - kAfternoonOpen + 1);
    return kDayMinutesOfMarket;
}

bool InSession(int nMinuteOfDay) {
    const int nMorningClose = kMorningOpen + static_cast<int>(kMorningMinutes);
    return (nMinuteOfDay >= kMorningOpen && nMinuteOfDay < nMorningClose) ||
           (nMinuteOfDay >= kAfternoonOpen && nMinuteOfDay < kAfternoonClose);
}

}  // namespace peer
