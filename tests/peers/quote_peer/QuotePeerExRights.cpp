/*
 * Answers ex-rights requests from records set by scenario lines or from a generated history, and
 * can spoil those answers on purpose. Apply parses "cqcx" lines into m_records and "cqcxfault"
 * lines into m_fault; Answer copies what it needs under m_lock, builds the body outside it, lets
 * Malform damage the body and writes the result into the caller's ChannelRule. SetMarket supplies
 * the market used for securities without records of their own. Parsing is finished before the lock
 * is taken, so a refused line changes nothing.
 */
#include "tests/peers/quote_peer/QuotePeerExRights.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tests/peers/quote_peer/QuotePeerChannel.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace quotepeer {
namespace {

constexpr long kMaxDelayMs = 60000;
constexpr long kMaxRecords = 3000;

// Empty items in the middle are kept, but a trailing comma adds none: "a,,b" gives three items,
// "a,b," two. Empty text gives no items.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

// Writes the low nBytes of n, lowest byte first: 0x0102 in two bytes becomes 02 01. A field that
// does not fit into the string is left unwritten.
void PutLe(std::string* p, size_t nAt, size_t nBytes, uint32_t n) {
    if (p->size() < nAt + nBytes) return;
    for (size_t i = 0; i < nBytes; ++i)
        (*p)[nAt + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

}  // namespace

// Dates are yyyymmdd numbers counted back from nToday's year: for 20261217 the first is 20220615.
// The stock number modulo 5 varies the amounts, so stock 6 has s = 1, a first dividend of 0.15 and
// a rights price of 9.5.
std::vector<peer::ExRightsRecord> MarketExRights(size_t nStock, uint32_t nToday,
                                                 uint32_t nBonusDate) {
    const int32_t nYear = static_cast<int32_t>(nToday / 10000);
    const float s = static_cast<float>(nStock % 5);
    std::vector<peer::ExRightsRecord> v = {
        {(nYear - 4) * 10000 + 615, 1, 0.10f + 0.05f * s, 0, 0, 0},
        {(nYear - 3) * 10000 + 520, 1, 0.30f, 0, 2, 0},
        {(nYear - 3) * 10000 + 901, 2, 0, 0, 0, 0},
        {(nYear - 2) * 10000 + 710, 1, 0, 8.5f + s, 0, 3},
        {(nYear - 1) * 10000 + 612, 1, 1.2f, 0, 5, 0},
    };
    if (nBonusDate != 0) v.push_back({static_cast<int32_t>(nBonusDate), 1, 0, 0, 10, 0});
    // The bonus was appended last and may be older than other records, so sorting restores the
    // oldest-first order. Being stable, the sort puts the bonus behind a record of the same date.
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.nDate < b.nDate; });
    return v;
}

bool ExRightsBook::Takes(const std::string& verb) {
    return verb == "cqcx" || verb == "cqcxfault" || verb == "cqcxclear";
}

// Needs at least one word, and a verb that Takes accepts: whatever is neither "cqcx" nor
// "cqcxfault" is handled as a clear. Clearing keeps m_pMarket, so the market's stocks go back to
// their generated history.
bool ExRightsBook::Apply(const std::vector<std::string>& words, std::string* pError) {
    if (words[0] == "cqcx") return ApplyRecords(words, pError);
    if (words[0] == "cqcxfault") return ApplyFault(words, pError);
    std::lock_guard<std::mutex> lock(m_lock);
    m_records.clear();
    m_bFault = false;
    return true;
}

bool ExRightsBook::ApplyRecords(const std::vector<std::string>& words, std::string* pError) {
    long nMarket = 0;
    if (words.size() < 3 || !ParseLong(words[1], INT16_MIN, INT16_MAX, &nMarket) ||
        words[2].empty()) {
        *pError = "bad cqcx";
        return false;
    }
    std::vector<peer::ExRightsRecord> records;
    // A line without r= words stores an empty list, which Answer still treats as the security's
    // own and so does not replace with generated records.
    for (size_t i = 3; i < words.size(); ++i) {
        const std::vector<std::string> v =
            words[i].rfind("r=", 0) == 0 ? Items(words[i].substr(2)) : std::vector<std::string>();
        peer::ExRightsRecord r;
        long nDate = 0, nKind = 0;
        // The size test comes first because the tests after it index v[0] to v[5]. A word without
        // "r=" has no items and fails here too; the 3001st record is also refused.
        if (v.size() != 6 || !ParseLong(v[0], INT32_MIN, INT32_MAX, &nDate) ||
            !ParseLong(v[1], 0, 255, &nKind) || !ParseFloat(v[2], &r.fDividend) ||
            !ParseFloat(v[3], &r.fPrice) || !ParseFloat(v[4], &r.fBonus) ||
            !ParseFloat(v[5], &r.fRights) || records.size() >= kMaxRecords) {
            *pError = "bad word " + words[i];
            return false;
        }
        r.nDate = static_cast<int32_t>(nDate);
        r.nKind = static_cast<uint8_t>(nKind);
        records.push_back(r);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_records[{static_cast<int>(nMarket), words[2]}] = std::move(records);
    return true;
}

bool ExRightsBook::ApplyFault(const std::vector<std::string>& words, std::string* pError) {
    if (words.size() == 2 && words[1] == "clear") {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bFault = false;
        return true;
    }
    // Starts from the defaults, so a new line replaces the earlier fault whole. The default status
    // 1 means no status fault and cannot be written in a line, where only -2 to 0 are accepted.
    Fault f;
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t nEq = words[i].find('=');
        const std::string name = words[i].substr(0, nEq);
        const std::string value = nEq == std::string::npos ? "" : words[i].substr(nEq + 1);
        long n = 0;
        bool bOk = true;
        if (words[i] == "empty") {
            f.bEmpty = true;
        } else if (words[i] == "partial") {
            f.bPartial = true;
        } else if (name == "status") {
            bOk = ParseLong(value, -2, 0, &n);
            f.nStatus = static_cast<int>(n);
        } else if (name == "count") {
            bOk = ParseLong(value, INT32_MIN, INT32_MAX, &n);
            f.bCount = true;
            f.nCount = static_cast<int32_t>(n);
        } else if (name == "code") {
            bOk = !value.empty();
            f.bCode = true;
            f.code = value;
        } else if (name == "market") {
            bOk = ParseLong(value, INT16_MIN, INT16_MAX, &n);
            f.bMarket = true;
            f.nMarket = static_cast<int16_t>(n);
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
    m_fault = f;
    m_bFault = true;
    return true;
}

void ExRightsBook::SetMarket(std::shared_ptr<const MarketDay> pMarket) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pMarket = std::move(pMarket);
}

// Order matters: an empty body ends the work, fields are overwritten while the body is whole, and
// the cuts come last. A length given together with partial therefore decides the final size.
void ExRightsBook::Malform(const Fault& f, size_t nRecords, std::string* pBody) {
    if (f.bEmpty) {
        pBody->clear();
        return;
    }
    if (f.bCount) PutLe(pBody, peer::kExRightsCountAt, 4, static_cast<uint32_t>(f.nCount));
    if (f.bMarket) PutLe(pBody, 0, 2, static_cast<uint16_t>(f.nMarket));
    if (f.bCode) {
        // Cut or zero-padded to the full field width, so replace never changes the body's length
        // and no byte of the real code remains.
        std::string field = f.code.substr(0, peer::kExRightsCodeField);
        field.resize(peer::kExRightsCodeField, '\0');
        pBody->replace(peer::kExRightsCodeAt, field.size(), field);
    }
    // Uses the real number of records, not the count written above, which may be false. Without
    // records nRecords - 1 would wrap round. One record leaves 50 + 4 + 1 = 55 bytes.
    if (f.bPartial && nRecords > 0)
        pBody->resize(peer::kExRightsRecordsAt + peer::kExRightsRecordSize * (nRecords - 1) +
                      peer::kExRightsKindAt + 1);
    if (f.nLength >= 0) pBody->resize(static_cast<size_t>(f.nLength), '\0');
}

// A request that is not for ex-rights returns false with *pRule untouched. Otherwise the caller's
// rule keeps its other options, and only the body is replaced.
bool ExRightsBook::Answer(const std::string& request, ChannelRule* pRule) {
    peer::SecurityKey key;
    if (!peer::ReadExRightsRequest(request, &key)) return false;
    std::vector<peer::ExRightsRecord> records;
    std::shared_ptr<const MarketDay> pMarket;
    Fault f;
    bool bFault = false, bOwn = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_records.find({key.nMarket, key.code});
        if (it != m_records.end()) {
            records = it->second;
            bOwn = true;
        }
        pMarket = m_pMarket;
        if (m_bFault) {
            f = m_fault;
            bFault = true;
            // f was copied before the count goes down, so with times=1 this answer is still faulty
            // and the next is not. A count of 0 is never lowered and lasts until cleared or
            // replaced.
            if (f.nTimes > 0 && --m_fault.nTimes == 0) m_bFault = false;
        }
    }
    size_t nStock = 0;
    uint32_t nBonus = 0;
    // The market locks itself.
    if (!bOwn && pMarket && pMarket->StockExRights(key, &nStock, &nBonus))
        records = MarketExRights(nStock, pMarket->Today(), nBonus);
    std::string body = peer::ExRightsAnswer(key, records);
    if (bFault) {
        Malform(f, records.size(), &body);
        // Faults are added to what the "chan" rule already asks for: the longer delay wins, and a
        // flag already set stays set.
        pRule->nDelayMs = std::max(pRule->nDelayMs, f.nDelayMs);
        pRule->bSilent = pRule->bSilent || f.nStatus == 0;
        pRule->bClose = pRule->bClose || f.nStatus == -2;
        pRule->bBadZip = pRule->bBadZip || f.nStatus == -1;
    }
    // Marks the body as the rule's own, which makes ChannelAnswerBytes use it ahead of the login's
    // and the book's answers.
    pRule->bBody = true;
    pRule->body = std::move(body);
    return true;
}

}  // namespace quotepeer
