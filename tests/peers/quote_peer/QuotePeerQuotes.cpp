/*
 * Keeps a book of securities and builds the quote answers from it. Script lines enter through
 * Apply, which sets up or changes a security, stores a fault rule or sets the server time;
 * TakeQuote and TakeQueue change securities already in the book. Answer reads the key or keys out
 * of a raw request, looks them up, has the peer functions build the body, and lastly applies a
 * fault rule stored for that function and security. Securities, faults and time share one mutex,
 * which each public entry point takes itself, so none of them may be called with it held.
 */
#include "tests/peers/quote_peer/QuotePeerQuotes.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sstream>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/IntradayAnswers.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace quotepeer {
namespace {

// The shortest request Answer accepts: function number (2 bytes), market (2) and code (22).
constexpr size_t kHeadA = 26;
// A 4651 request differs: function (2), two 32-bit masks at 2 and 6 and more bytes up to the count
// at 22, then 24-byte keys from 24 on. Two keys thus need 24 + 2 * 24 = 72 bytes.
constexpr size_t kMaskRequestHead = 24;
constexpr size_t kMaskKeySize = 24;
constexpr long kMaxLevels = 255;
// The answers must fit a frame's 16-bit length.
constexpr long kMaxMinutes = 3000;
constexpr long kMaxTicks = 3000;
constexpr long kMaxBars = 1500;
constexpr long kMaxSections = 40;
constexpr float kDefaultClose = 10.0f;
constexpr int kDefaultLevels = 5;

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// A NUL-terminated code in 22 bytes.
std::string CodeAt(const std::string& s, size_t nAt) {
    // A code that fills all 22 bytes has no NUL; find then gives npos and the whole field is kept.
    std::string code = s.substr(nAt, peer::kQuoteCodeSize);
    return code.substr(0, code.find('\0'));
}

// Does no length check, unlike the readers below: the caller must have made sure that the 24 bytes
// from nAt are there. Answer does so before each call.
peer::SecurityKey KeyAt(const std::string& s, size_t nAt) {
    return {static_cast<int16_t>(peer::Get16(Bytes(s) + nAt)), CodeAt(s, nAt + 2)};
}

// A field of the request when it is long enough, else 0.
uint32_t U32At(const std::string& s, size_t nAt) {
    return s.size() >= nAt + 4 ? peer::Get32(Bytes(s) + nAt) : 0;
}
uint16_t U16At(const std::string& s, size_t nAt) {
    return s.size() >= nAt + 2 ? peer::Get16(Bytes(s) + nAt) : 0;
}
uint8_t ByteAt(const std::string& s, size_t nAt) {
    return s.size() > nAt ? static_cast<uint8_t>(s[nAt]) : 0;
}

bool ParseHex32(const std::string& text, uint32_t* pn) {
    // Ten characters leave room for "0x" and eight digits. Nine or ten bare digits pass this test
    // too, so the value is checked again after the conversion.
    if (text.empty() || text.size() > 10) return false;
    char* pEnd = nullptr;
    unsigned long n = std::strtoul(text.c_str(), &pEnd, 16);
    if (*pEnd != '\0' || n > 0xFFFFFFFFUL) return false;
    *pn = static_cast<uint32_t>(n);
    return true;
}

bool ParseByte(const std::string& value, uint8_t* pn) {
    long n = 0;
    if (!ParseLong(value, 0, 0xFF, &n)) return false;
    *pn = static_cast<uint8_t>(n);
    return true;
}

bool ParseCount(const std::string& value, long nMax, uint16_t* pn) {
    long n = 0;
    if (!ParseLong(value, 0, nMax, &n)) return false;
    *pn = static_cast<uint16_t>(n);
    return true;
}

// An empty text gives no items, and a comma at the end adds none: "1,2," gives two. An empty item
// in the middle is kept, so the callers' checks on the number of items see it.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

// The words of a stock line beyond the quote and queue records.
bool ParseStockWord(const std::string& key, const std::string& value, peer::SecurityData* p) {
    if (key == "name") {
        p->name = value;
        return true;
    }
    if (key == "date" || key == "cjbs") {
        long n = 0;
        // The bound is the largest 32-bit value, so the cast below loses nothing.
        if (!ParseLong(value, 0, 0xFFFFFFFFL, &n)) return false;
        (key == "date" ? p->nDate : p->nCJBS) = static_cast<uint32_t>(n);
        return true;
    }
    if (key == "average") return ParseFloat(value, &p->fAverage);
    if (key == "unit") return ParseFloat(value, &p->fUnit);
    // Each snap word appends. ApplyStock starts from the stored record, so the patches of earlier
    // lines for the security stay and new ones come after them.
    if (key == "snap") {
        std::pair<size_t, std::string> patch;
        if (!ParsePatch(value, peer::kSnapshotSize, &patch)) return false;
        p->snapshotPatches.push_back(patch);
        return true;
    }
    if (key == "decimals") {
        // A signed byte on the wire: -3 goes out as 0xFD.
        long n = 0;
        // The range takes the signed and the unsigned spelling of a byte: -3 and 253 both store
        // 0xFD.
        if (!ParseLong(value, -128, 0xFF, &n)) return false;
        p->nDecimals = static_cast<uint8_t>(n);
        return true;
    }
    if (key == "snapshot") {
        if (value != "0" && value != "1") return false;
        p->bSnapshot = value == "1";
        return true;
    }
    const std::pair<const char*, uint8_t*> bytes[] = {{"unitflag", &p->nUnitFlag},
                                                      {"floatvol", &p->nFloatVolume},
                                                      {"b89", &p->nByte89},
                                                      {"b94", &p->nByte94}};
    for (const auto& [pszName, pn] : bytes) {
        if (key == pszName) return ParseByte(value, pn);
    }
    if (key == "s80") {
        long n = 0;
        if (!ParseLong(value, 0, kMaxSections, &n)) return false;
        p->nSections80 = static_cast<uint8_t>(n);
        return true;
    }
    if (key == "s240") {
        std::vector<std::string> items = SplitCommas(value);
        long an[3] = {0, 0, 0};
        if (items.size() != 3) return false;
        // All three values are checked before the first is stored, so a bad third one leaves the
        // array as it was.
        for (size_t i = 0; i < 3; ++i) {
            if (!ParseLong(items[i], 0, kMaxSections, &an[i])) return false;
        }
        for (size_t i = 0; i < 3; ++i)
            p->anSections240[i] = static_cast<uint8_t>(an[i]);
        return true;
    }
    if (key == "minutes") return ParseCount(value, kMaxMinutes, &p->nMinutes);
    if (key == "firstminute") return ParseCount(value, 0xFFFF, &p->nFirstMinute);
    if (key == "ticks") return ParseCount(value, kMaxTicks, &p->nTicks);
    if (key == "bars") return ParseCount(value, kMaxBars, &p->nBars);
    if (key == "mask") {
        std::vector<std::string> items = SplitCommas(value);
        uint32_t an[2];
        // Both masks are parsed into locals first, so a bad second mask leaves the stored pair
        // alone.
        if (items.size() != 2 || !ParseHex32(items[0], &an[0]) || !ParseHex32(items[1], &an[1]))
            return false;
        p->anMask[0] = an[0];
        p->anMask[1] = an[1];
        return true;
    }
    return false;
}

// "BUYP,BUYV,SELLP,SELLV[,BUYSEATS,SELLSEATS]": one level of the order book.
bool ParseLevel(const std::string& value, peer::LevelRecord* p) {
    const std::vector<std::string> items = SplitCommas(value);
    long an[4] = {0, 0, 0, 0};
    // Four items leave the seats at 0; five are refused, since the seats come as a pair. On
    // failure *p may already hold a price, so the caller must drop it.
    if ((items.size() != 4 && items.size() != 6) || !ParseFloat(items[0], &p->fBuy) ||
        !ParseLong(items[1], 0, 0xFFFFFFFFL, &an[0]) || !ParseFloat(items[2], &p->fSell) ||
        !ParseLong(items[3], 0, 0xFFFFFFFFL, &an[1])) {
        return false;
    }
    if (items.size() == 6 && (!ParseLong(items[4], -32768, 32767, &an[2]) ||
                              !ParseLong(items[5], -32768, 32767, &an[3]))) {
        return false;
    }
    p->nBuyVolume = static_cast<uint32_t>(an[0]);
    p->nSellVolume = static_cast<uint32_t>(an[1]);
    p->nBuySeats = static_cast<int16_t>(an[2]);
    p->nSellSeats = static_cast<int16_t>(an[3]);
    return true;
}

bool IsQueueWord(const std::string& key) {
    return key == "bid" || key == "ask" || key == "bids" || key == "asks";
}

}  // namespace

// Returns false for a line that can't be applied. An empty line is refused without touching
// *pError.
bool QuoteBook::Apply(const std::vector<std::string>& words, std::string* pError) {
    if (words.empty()) return false;
    if (words[0] == "stock") return ApplyStock(words, pError);
    if (words[0] == "fault") return ApplyFault(words, pError);
    if (words[0] == "servertime") return ApplyServerTime(words, pError);
    *pError = "unknown line " + words[0];
    return false;
}

// Works on a copy: the stored record, or a new one with default close and levels, is changed word
// by word and put back only when every word was good. A bad word therefore leaves the book as it
// was, and words not on the line keep their earlier values.
bool QuoteBook::ApplyStock(const std::vector<std::string>& words, std::string* pError) {
    long nMarket = 0;
    // The code must be shorter than its 22-byte field, so at most 21 characters, which leaves room
    // for the NUL.
    if (words.size() < 3 || !ParseLong(words[1], -32768, 32767, &nMarket) ||
        words[2].size() >= peer::kQuoteCodeSize) {
        *pError = "bad stock";
        return false;
    }
    const Key key(static_cast<int>(nMarket), words[2]);
    peer::SecurityData d;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_securities.find(key);
        if (it != m_securities.end()) {
            d = it->second;
        } else {
            d.quote.key = {static_cast<int16_t>(nMarket), words[2]};
            d.quote.fClose = kDefaultClose;
            for (int i = 0; i < kDefaultLevels; ++i)
                d.quote.levels.push_back(peer::PatternLevel(i));
            d.queue.key = d.quote.key;
        }
    }
    long nLevels = -1;
    bool bPattern = false;
    bool bLevelWords = false;
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk;
        // The key is fixed by the second and third words of the line. Changing it here would make
        // the record's key differ from the one it is stored under.
        if (name == "market" || name == "code") {
            bOk = false;
        } else if (name == "levels") {
            bOk = ParseLong(value, 0, kMaxLevels, &nLevels);
        } else if (name == "pattern") {
            long n = 0;
            bOk = ParseLong(value, 0, 0xFF, &n);
            d.nLevelPattern = static_cast<int>(n);
            bPattern = true;
        } else if (name == "level") {
            // The first level word of a line replaces the levels.
            if (!bLevelWords) d.quote.levels.clear();
            bLevelWords = true;
            peer::LevelRecord level;
            // The count is tested before the push, so a line can give at most 255 levels.
            bOk =
                static_cast<long>(d.quote.levels.size()) < kMaxLevels && ParseLevel(value, &level);
            if (bOk) d.quote.levels.push_back(peer::LevelBytes(level));
        } else if (IsQueueWord(name)) {
            bOk = ParseQueueWord(name, value, &d.queue);
            d.bQueue = true;
        } else {
            // ParseStockWord also returns false for a word it knows with a bad value, so
            // ParseQuoteWord is asked then as well.
            bOk = ParseStockWord(name, value, &d) || ParseQuoteWord(name, value, &d.quote);
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    // Done after the loop so that the order of the two words doesn't matter; it also replaces what
    // level words on the same line gave. levels=3 pattern=2 makes PatternLevel 2, 3 and 4. A
    // pattern alone keeps the present number of levels, levels alone keeps the stored pattern, and
    // levels=0 empties the book's side of the record.
    if (nLevels >= 0 || bPattern) {
        const size_t nCount = nLevels >= 0 ? static_cast<size_t>(nLevels) : d.quote.levels.size();
        d.quote.levels.clear();
        for (size_t i = 0; i < nCount; ++i)
            d.quote.levels.push_back(peer::PatternLevel(d.nLevelPattern + static_cast<int>(i)));
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_securities[key] = d;
    return true;
}

// Stores how the answers to one function for one security are to be spoiled. A new rule replaces
// the old one whole, unlike a stock line, which builds on what is there. The security need not be
// in the book yet.
bool QuoteBook::ApplyFault(const std::vector<std::string>& words, std::string* pError) {
    long nFunction = 0, nMarket = 0;
    if (words.size() < 5 || !ParseLong(words[1], 0, 0xFFFF, &nFunction) ||
        !ParseLong(words[2], -32768, 32767, &nMarket) || words[3].size() >= peer::kQuoteCodeSize) {
        *pError = "bad fault";
        return false;
    }
    const auto key =
        std::make_tuple(static_cast<uint16_t>(nFunction), static_cast<int>(nMarket), words[3]);
    // Clearing counts as done even when no rule was stored, and "clear" must be the only word
    // after the code.
    if (words.size() == 5 && words[4] == "clear") {
        std::lock_guard<std::mutex> lock(m_lock);
        m_faults.erase(key);
        return true;
    }
    Fault fault;
    for (size_t i = 4; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk;
        if (name == "length") {
            bOk = ParseLong(value, 0, 0xFFFF, &fault.nLength);
        } else if (name == "set") {
            // Each set word adds a patch, so a rule can hold several; they stay in the order of
            // the line.
            fault.patches.emplace_back();
            bOk = ParsePatch(value, 0xFFFF, &fault.patches.back());
        } else if (name == "times") {
            bOk = ParseLong(value, 1, 1000000, &fault.nTimes);
        } else {
            bOk = false;
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    // A negative length means that none was given. A rule with only a times word would change
    // nothing, so it is refused.
    if (fault.nLength < 0 && fault.patches.empty()) {
        *pError = "fault without length or set";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_faults[key] = fault;
    return true;
}

bool QuoteBook::ApplyServerTime(const std::vector<std::string>& words, std::string* pError) {
    const std::string text = words.size() == 2 ? words[1] : "";
    long n = 0;
    bool bFixed = false, bOk = true;
    // "now+60" and "now-60" store an offset of 60 or -60 seconds, plain "now" stores 0, and other
    // text is read as a fixed time.
    if (text.size() > 4 && text.compare(0, 3, "now") == 0 && (text[3] == '+' || text[3] == '-')) {
        bOk = ParseLong(text.substr(4), 0, 0x7FFFFFFF, &n);
        if (text[3] == '-') n = -n;
    } else if (text != "now") {
        bOk = ParseLong(text, 0, 0xFFFFFFFFL, &n);
        bFixed = true;
    }
    if (!bOk) {
        *pError = "bad servertime";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_bFixedTime = bFixed;
    m_nTime = n;
    return true;
}

uint32_t QuoteBook::ServerTime() const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bFixedTime) return static_cast<uint32_t>(m_nTime);
    // The offset is added to the clock at each call, so this time runs on, while a fixed one
    // stands still. The sum is formed in a signed 64-bit type because the offset can be negative.
    return static_cast<uint32_t>(static_cast<long long>(std::time(nullptr)) + m_nTime);
}

// The caller must hold m_lock, and the pointer is good only while it does: it points into the map,
// whose records other threads may change or replace.
const peer::SecurityData* QuoteBook::FindLocked(const peer::SecurityKey& key) const {
    auto it = m_securities.find(Key(key.nMarket, key.code));
    return it == m_securities.end() ? nullptr : &it->second;
}

// Hands out a copy, so the caller can use the data after the lock is gone. *pData stays untouched
// when the security is unknown.
bool QuoteBook::Find(const peer::SecurityKey& key, peer::SecurityData* pData) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const peer::SecurityData* p = FindLocked(key);
    if (p == nullptr) return false;
    *pData = *p;
    return true;
}

// Merges into a known security; a quote for an unknown one is dropped and creates no record.
void QuoteBook::TakeQuote(const peer::QuoteFields& quote) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_securities.find(Key(quote.key.nMarket, quote.key.code));
    if (it != m_securities.end()) peer::MergeQuote(quote, &it->second);
}

// Replaces the whole queue, where TakeQuote merges, and marks the security as having one.
void QuoteBook::TakeQueue(const peer::QueueFields& queue) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_securities.find(Key(queue.key.nMarket, queue.key.code));
    if (it == m_securities.end()) return;
    it->second.queue = queue;
    it->second.bQueue = true;
}

// Returns false, with *pAnswer untouched, for a function not in kQuoteFunctions, a request too
// short for its keys, or when no security asked for is in the book.
bool QuoteBook::Answer(uint16_t nFunction, const std::string& request, std::string* pAnswer) {
    if (std::find(std::begin(kQuoteFunctions), std::end(kQuoteFunctions), nFunction) ==
            std::end(kQuoteFunctions) ||
        request.size() < kHeadA) {
        return false;
    }
    // Held until the answer is built, since the items below carry pointers into the map.
    std::lock_guard<std::mutex> lock(m_lock);
    // For 4651 these bytes are the masks and not a key; the loop below puts the first known
    // security's key in its place before it is used.
    peer::SecurityKey key = KeyAt(request, 2);
    std::string answer;
    if (nFunction == 4651) {
        const size_t nCount = U16At(request, 22);
        // Must come before the loop, as KeyAt relies on the length having been checked.
        if (nCount == 0 || request.size() < kMaskRequestHead + kMaskKeySize * nCount) return false;
        std::vector<peer::FieldMaskItem> items;
        const peer::SecurityData* pFirst = nullptr;
        for (size_t i = 0; i < nCount; ++i) {
            peer::FieldMaskItem item;
            item.key = KeyAt(request, kMaskRequestHead + kMaskKeySize * i);
            item.pData = FindLocked(item.key);
            // The first security found decides the masks and the fault rule for the whole answer.
            // Unknown ones stay in the list with a null pData, so the items keep the order and
            // number of the request.
            if (pFirst == nullptr && item.pData != nullptr) {
                pFirst = item.pData;
                key = item.key;
            }
            items.push_back(item);
        }
        if (pFirst == nullptr) return false;
        // Only fields both asked for and allowed by that security's mask remain: 0xFF asked and
        // 0x0F allowed gives 0x0F.
        answer = peer::FieldMaskAnswer(U32At(request, 2) & pFirst->anMask[0],
                                       U32At(request, 6) & pFirst->anMask[1], items);
    } else {
        const peer::SecurityData* p = FindLocked(key);
        if (p == nullptr) return false;
        switch (nFunction) {
            case 4643:
                answer = peer::AfterHoursAnswer(*p);
                break;
            case 4650:
                answer = peer::CombinedQuoteAnswer(*p);
                break;
            case 4653:
                // A request that stops after the key is still answered: the readers return 0 for
                // what is missing, so here the number is 0 and the flag false.
                answer = peer::MinuteAnswer(*p, U32At(request, 26), ByteAt(request, 30) == 1);
                break;
            case 4654:
                answer = peer::BarAnswer(*p, U16At(request, 26));
                break;
            case 4655:
                answer = peer::TickAnswer(*p, U32At(request, 26), U32At(request, 30),
                                          U16At(request, 34), ByteAt(request, 36) == 1);
                break;
            case 4671:
                answer = peer::QueueRecord(p->queue);
                break;
            case 4679:
                answer = peer::PageAllAnswer(*p, request);
                break;
            // Reached only by the other members of kQuoteFunctions, as the test at the top turned
            // away the rest.
            default:
                answer = peer::QuoteRefreshAnswer(*p);
                break;
        }
    }
    auto it = m_faults.find(std::make_tuple(nFunction, static_cast<int>(key.nMarket), key.code));
    if (it != m_faults.end()) {
        answer = peer::Malform(answer, it->second.nLength, it->second.patches);
        // With times=2 the first answer leaves 1 and the second brings it to 0 and removes the
        // rule, so the third goes out unchanged. A count that isn't positive is not counted down,
        // and the rule stays until cleared or replaced. The erase comes last because it ends the
        // life of the iterator.
        if (it->second.nTimes > 0 && --it->second.nTimes == 0) m_faults.erase(it);
    }
    *pAnswer = answer;
    return true;
}

}  // namespace quotepeer
