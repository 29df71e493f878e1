#include "tests/peers/quote_peer/QuotePeerLists.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteTableAnswers.h"
#include "tests/peers/quote_peer/QuotePeerLogin.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace quotepeer {
namespace {

constexpr double kZero = 0.00001;
constexpr double kDefaultDecimals = 2;
constexpr long kMaxDomain = 0xFFFF;
// Byte 0xFF starts no GB18030 character.
constexpr char kNotGb18030 = '\xFF';
constexpr size_t kMaskKeysAt = 24;
constexpr size_t kMaskKeySize = 24;
constexpr size_t kMaskCountAt = 22;
constexpr size_t kFieldCountAt = 24;
constexpr size_t kBlockCountAt = 2;

// Column ids of the lists' tables that sort by a value.
enum Column : int {
    kColName = 1,
    kColClose = 2,
    kColOpen = 3,
    kColHigh = 4,
    kColLow = 5,
    kColNow = 6,
    kColVolume = 9,
    kColAmount = 10,
    kColNowVol = 11,
    kColChange = 12,
    kColChangeRate = 14,
    kColAmplitude = 15,
    kColEarnings = 17,
    kColOrderRatio = 18,
    kColVolumeRatio = 35,
    kColTurnover = 36,
    kColTradable = 37,
    kColTradableValue = 38,
    kColTotalValue = 39,
    kColSpeed = 46,
    kColCapital = 52,
    kColPerShare = 83,
    kColAssets = 85,
    kColInterest = 107,
    kColPriceToBook = 110,
    kColFundYield = 170,
    kColFundAnnual = 171,
    kColCode = 9999,
};

bool StartsWith(const std::string& s, const char* psz) {
    return s.rfind(psz, 0) == 0;
}

bool ParseKey(const std::string& market, const std::string& code, peer::SecurityKey* p) {
    long n = 0;
    if (!ParseLong(market, -32768, 32767, &n) || code.empty() ||
        code.size() >= peer::kQuoteCodeSize) {
        return false;
    }
    p->nMarket = static_cast<int16_t>(n);
    p->code = code;
    return true;
}

// "MARKET,CODE".
bool ParseKeyWord(const std::string& value, peer::SecurityKey* p) {
    const size_t nComma = value.find(',');
    return nComma != std::string::npos &&
           ParseKey(value.substr(0, nComma), value.substr(nComma + 1), p);
}

bool ParseDouble(const std::string& text, double* p) {
    if (text.empty()) return false;
    char* pEnd = nullptr;
    const double d = std::strtod(text.c_str(), &pEnd);
    if (*pEnd != '\0' || !std::isfinite(d)) return false;
    *p = d;
    return true;
}

bool ParseInt32(const std::string& text, int32_t* p) {
    long n = 0;
    if (!ParseLong(text, INT32_MIN, INT32_MAX, &n)) return false;
    *p = static_cast<int32_t>(n);
    return true;
}

// name=TEXT (UTF-8, sent as GB18030) or namehex=HEX (the bytes).
bool ParseName(const std::string& key, const std::string& value, std::string* p) {
    if (key == "name") {
        *p = LoginScenario::ToGb18030(value);
        return true;
    }
    if (key == "namehex") {
        const std::string bytes = peer::FromHex(value);
        if (bytes.empty() && !value.empty()) return false;
        *p = bytes;
        return true;
    }
    return false;
}

void PutInt16(std::string* p, size_t nAt, int16_t n) {
    if (p->size() < nAt + 2) return;
    (*p)[nAt] = static_cast<char>(static_cast<uint16_t>(n) & 0xFF);
    (*p)[nAt + 1] = static_cast<char>(static_cast<uint16_t>(n) >> 8);
}

uint32_t U32Of(const std::string& s, size_t nAt) {
    uint32_t n = 0;
    for (size_t i = 0; i < 4 && nAt + i < s.size(); ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(s[nAt + i])) << (8 * i);
    return n;
}

// The keys of a field-mask request: false for a request without any or
// shorter than its keys.
bool ReadMaskKeys(const std::string& request, std::vector<peer::SecurityKey>* pKeys) {
    if (request.size() < kMaskKeysAt) return false;
    const size_t nCount = static_cast<uint8_t>(request[kMaskCountAt]) |
                          static_cast<size_t>(static_cast<uint8_t>(request[kMaskCountAt + 1])) << 8;
    if (nCount == 0 || request.size() < kMaskKeysAt + kMaskKeySize * nCount) return false;
    pKeys->clear();
    for (size_t i = 0; i < nCount; ++i) {
        const size_t nAt = kMaskKeysAt + kMaskKeySize * i;
        peer::SecurityKey key;
        key.nMarket = static_cast<int16_t>(static_cast<uint8_t>(request[nAt]) |
                                           static_cast<uint8_t>(request[nAt + 1]) << 8);
        const std::string code = request.substr(nAt + 2, peer::kQuoteCodeSize);
        key.code = code.substr(0, code.find('\0'));
        pKeys->push_back(key);
    }
    return true;
}

// The rows of a field-mask answer that fit its 16-bit length.
size_t RowsThatFit(uint32_t nMask1, uint32_t nMask2) {
    return (peer::kMaxAnswerBody - peer::kFieldAnswerHead) /
           (peer::kFieldRowHead + 4 * peer::FieldCount(nMask1, nMask2));
}

bool HasSortRule(int nColumn) {
    double d = 0;
    return nColumn == kColName || nColumn == kColCode || SortValue(ListSecurity(), nColumn, &d);
}

double Price(const ListSecurity& s) {
    const double fNow = s.Value("NOW");
    return std::fabs(fNow) < kZero ? s.Value("CLOSE") : fNow;
}

double Change(const ListSecurity& s) {
    const double fClose = s.Value("CLOSE"), fPrice = Price(s);
    return fClose > 0 && fPrice > 0 ? fPrice - fClose : 0;
}

double BlockChange(const ListBlock& b) {
    return b.fClose > kZero && b.fNow > kZero ? (b.fNow - b.fClose) / b.fClose : 0;
}

bool InDomain(const ListSecurity& s, int nDomain) {
    return std::find(s.domains.begin(), s.domains.end(), nDomain) != s.domains.end();
}

// Indexes of the entries in table order, sorted stably by key.
template <typename Less>
std::vector<size_t> SortedOrder(size_t nCount, Less less) {
    std::vector<size_t> order(nCount);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

}  // namespace

std::vector<int> ListDomains(int nMarket, const std::string& code) {
    if (nMarket == 1 && StartsWith(code, "6")) return {kDomainShanghaiA, kDomainAShares};
    if (nMarket == 1 && (StartsWith(code, "000") || StartsWith(code, "999")))
        return {kDomainIndexes};
    if (nMarket == 0 && StartsWith(code, "00")) return {kDomainShenzhenA, kDomainAShares};
    if (nMarket == 0 && StartsWith(code, "30"))
        return {kDomainShenzhenA, kDomainGrowth, kDomainAShares};
    if (nMarket == 0 && StartsWith(code, "39")) return {kDomainIndexes};
    return {};
}

ListSecurity::ListSecurity() {
    SetValue("XSFLAG", kDefaultDecimals);
}

double ListSecurity::Value(const char* pszField) const {
    const peer::ListField* p = peer::FindListField(pszField);
    return p == nullptr ? 0 : values[static_cast<size_t>(p->nBit)];
}

void ListSecurity::SetValue(const char* pszField, double value) {
    const peer::ListField* p = peer::FindListField(pszField);
    if (p != nullptr) values[static_cast<size_t>(p->nBit)] = value;
}

bool SortValue(const ListSecurity& s, int nColumn, double* pValue) {
    const double fClose = s.Value("CLOSE"), fPrice = Price(s);
    switch (nColumn) {
        case kColClose:
            *pValue = fClose;
            return true;
        case kColNow:
            *pValue = fPrice;
            return true;
        case kColChange:
            *pValue = Change(s);
            return true;
        case kColChangeRate:
            *pValue = fClose > 0 && fPrice > 0 ? Change(s) / fClose : 0;
            return true;
        case kColAmplitude:
            *pValue =
                fClose > 0 && fPrice > 0 ? (s.Value("MAX") - s.Value("MIN")) * 100 / fClose : 0;
            return true;
        case kColEarnings:
            *pValue =
                s.key.nMarket >= 0 && s.key.nMarket <= 2 ? s.Value("SYL") : s.Value("VolInStock");
            return true;
        case kColTradableValue:
            *pValue = (fPrice > kZero ? fPrice : fClose) * s.Value("ACTIVECAPITAL");
            return true;
        case kColInterest:
            *pValue = s.Value("VolInStock") - s.Value("PreVolInStock");
            return true;
        case kColPriceToBook: {
            const double fAssets = s.Value("MGJZC");
            const double p = fPrice < kZero ? fClose : fPrice;
            *pValue = p > kZero && fAssets > kZero ? p / fAssets : 0;
            return true;
        }
        case kColFundAnnual:
            *pValue = s.Value("NOW");
            return true;
        default:
            break;
    }
    static const std::pair<int, const char*> kPlain[] = {
        {kColOpen, "OPEN"},      {kColHigh, "MAX"},
        {kColLow, "MIN"},        {kColVolume, "VOL"},
        {kColAmount, "AMOUNT"},  {kColNowVol, "NOWVOL"},
        {kColOrderRatio, "WTB"}, {kColVolumeRatio, "LB"},
        {kColTurnover, "HSL"},   {kColTradable, "ACTIVECAPITAL"},
        {kColTotalValue, "ZSZ"}, {kColSpeed, "ZANGSU"},
        {kColCapital, "ZGB"},    {kColPerShare, "MGSY"},
        {kColAssets, "MGJZC"},   {kColFundYield, "LEAD"},
    };
    for (const auto& [nId, pszField] : kPlain) {
        if (nId == nColumn) {
            *pValue = s.Value(pszField);
            return true;
        }
    }
    return false;
}

bool ListBook::Takes(const std::string& verb) {
    return verb == "list" || verb == "listblock" || verb == "listnew" || verb == "listfault" ||
           verb == "listclear";
}

bool ListBook::Apply(const std::vector<std::string>& words, std::string* pError) {
    if (words.empty()) return false;
    const std::string& verb = words[0];
    if (verb == "list") return ApplyList(words, pError);
    if (verb == "listblock") return ApplyBlock(words, pError);
    if (verb == "listnew") return ApplyNew(words, pError);
    if (verb == "listfault") return ApplyFault(words, pError);
    if (verb == "listclear" && words.size() == 1) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_securities.clear();
        m_blocks.clear();
        m_newShares.clear();
        m_faults.clear();
        return true;
    }
    *pError = "bad " + verb;
    return false;
}

bool ListBook::ApplyList(const std::vector<std::string>& words, std::string* pError) {
    peer::SecurityKey key;
    if (words.size() < 3 || !ParseKey(words[1], words[2], &key)) {
        *pError = "bad list";
        return false;
    }
    ListSecurity s;
    size_t nAt = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (nAt = 0; nAt < m_securities.size(); ++nAt) {
            const peer::SecurityKey& k = m_securities[nAt].key;
            if (k.nMarket == key.nMarket && k.code == key.code) break;
        }
        if (nAt < m_securities.size()) s = m_securities[nAt];
    }
    if (s.key.code != key.code || s.key.nMarket != key.nMarket) {
        s.key = key;
        s.domains = ListDomains(key.nMarket, key.code);
    }
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk = true;
        if (name == "name" || name == "namehex") {
            bOk = ParseName(name, value, &s.name);
        } else if (name == "domain") {
            s.domains.clear();
            std::istringstream parts(value);
            for (std::string part; bOk && std::getline(parts, part, ',');) {
                long n = 0;
                bOk = ParseLong(part, 0, kMaxDomain, &n);
                s.domains.push_back(static_cast<int>(n));
            }
        } else if (name == "sub") {
            bOk = value.size() <= peer::kRankingSubCodeSize;
            s.subCode = value;
        } else {
            const peer::ListField* pField = peer::FindListField(name);
            double d = 0;
            bOk = pField != nullptr && ParseDouble(value, &d);
            if (bOk) s.values[static_cast<size_t>(pField->nBit)] = d;
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = std::find_if(m_securities.begin(), m_securities.end(), [&](const ListSecurity& o) {
        return o.key.nMarket == key.nMarket && o.key.code == key.code;
    });
    if (it != m_securities.end())
        *it = s;
    else
        m_securities.push_back(s);
    return true;
}

bool ListBook::ApplyBlock(const std::vector<std::string>& words, std::string* pError) {
    ListBlock b;
    if (words.size() < 3 || !ParseKey(words[1], words[2], &b.key)) {
        *pError = "bad listblock";
        return false;
    }
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        long n = 0;
        bool bOk = true;
        if (name == "name" || name == "namehex") {
            bOk = ParseName(name, value, &b.name);
        } else if (name == "type") {
            bOk = ParseLong(value, 0, 0xFF, &n);
            b.nType = static_cast<int>(n);
        } else if (name == "close" || name == "now" || name == "speed") {
            float& f = name == "close" ? b.fClose : name == "now" ? b.fNow : b.fSpeed;
            bOk = ParseFloat(value, &f);
        } else if (name == "domain") {
            bOk = ParseLong(value, 0, kMaxDomain, &n);
            b.nDomain = static_cast<int>(n);
        } else if (name == "lead" && value == "none") {
            b.lead = ListBlock::kNone;
        } else if (name == "lead") {
            bOk = ParseKeyWord(value, &b.leadKey);
            b.lead = ListBlock::kNamed;
        } else {
            bOk = false;
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const ListBlock& o) {
        return o.key.nMarket == b.key.nMarket && o.key.code == b.key.code;
    });
    if (it != m_blocks.end())
        *it = b;
    else
        m_blocks.push_back(b);
    return true;
}

bool ListBook::ApplyNew(const std::vector<std::string>& words, std::string* pError) {
    peer::NewShareRecord r;
    if (words.size() < 3 || !ParseKey(words[1], words[2], &r.key) ||
        words[2].size() >= peer::kNewShareTextSize) {
        *pError = "bad listnew";
        return false;
    }
    for (size_t i = 3; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk = false;
        const std::pair<const char*, int32_t*> ints[] = {
            {"i24", &r.n24}, {"i36", &r.n36}, {"i44", &r.n44}, {"i52", &r.n52}};
        const std::pair<const char*, float*> floats[] = {
            {"f28", &r.f28}, {"f32", &r.f32}, {"f40", &r.f40}, {"f48", &r.f48}};
        if (name == "name" || name == "namehex") bOk = ParseName(name, value, &r.name);
        for (const auto& [psz, pn] : ints) {
            if (name == psz) bOk = ParseInt32(value, pn);
        }
        for (const auto& [psz, pf] : floats) {
            if (name == psz) bOk = ParseFloat(value, pf);
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_newShares.push_back(r);
    return true;
}

bool ListBook::ApplyFault(const std::vector<std::string>& words, std::string* pError) {
    long nFunction = 0;
    if (words.size() < 3 || !ParseLong(words[1], 0, 0xFFFF, &nFunction) ||
        (nFunction != peer::kFieldMaskFunction && nFunction != peer::kRankingFunction &&
         nFunction != peer::kBlockRankingFunction && nFunction != peer::kNewShareFunction)) {
        *pError = "bad listfault";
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
        if (words[i] == "tail") {
            f.bTail = true;
        } else if (name == "count" || name == "head") {
            bOk = ParseLong(value, INT16_MIN, INT16_MAX, &n);
            (name == "count" ? f.bCount : f.bHead) = true;
            (name == "count" ? f.nCount : f.nHead) = static_cast<int16_t>(n);
        } else if (name == "cut") {
            bOk = ParseLong(value, 0, 0xFFFF, &n);
            f.nCut = static_cast<size_t>(n);
        } else if (name == "names") {
            bOk = value == "empty" || value == "bad";
            f.names = value == "empty" ? Fault::kEmpty : Fault::kBad;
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
    m_faults[nKey] = f;
    return true;
}

void ListBook::SetMarket(ListTable table) {
    std::map<Key, size_t> index;
    for (size_t i = 0; i < table.securities.size(); ++i) {
        const peer::SecurityKey& k = table.securities[i].key;
        index.emplace(Key(k.nMarket, k.code), i);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_market = std::move(table);
    m_marketIndex = std::move(index);
}

std::vector<const ListSecurity*> ListBook::Securities() const {
    std::vector<const ListSecurity*> out;
    out.reserve(m_securities.size() + m_market.securities.size());
    for (const ListSecurity& s : m_securities)
        out.push_back(&s);
    for (const ListSecurity& s : m_market.securities) {
        bool bShadowed = false;
        for (const ListSecurity& mine : m_securities)
            bShadowed =
                bShadowed || (mine.key.nMarket == s.key.nMarket && mine.key.code == s.key.code);
        if (!bShadowed) out.push_back(&s);
    }
    return out;
}

const ListSecurity* ListBook::FindLocked(const peer::SecurityKey& key) const {
    // Market -1: a client that does not know the code's market yet; the
    // first security of the code in any market answers, with its market.
    const bool bAny = key.nMarket == -1;
    for (const ListSecurity& s : m_securities) {
        if ((bAny || s.key.nMarket == key.nMarket) && s.key.code == key.code) return &s;
    }
    if (bAny) {
        for (const ListSecurity& s : m_market.securities)
            if (s.key.code == key.code) return &s;
        return nullptr;
    }
    auto it = m_marketIndex.find(Key(key.nMarket, key.code));
    return it == m_marketIndex.end() ? nullptr : &m_market.securities[it->second];
}

ListBook::Fault ListBook::TakeFault(uint16_t nFunction) {
    auto it = m_faults.find(nFunction);
    if (it == m_faults.end()) return Fault();
    const Fault f = it->second;
    if (it->second.nTimes > 0 && --it->second.nTimes == 0) m_faults.erase(it);
    return f;
}

std::string ListBook::Ranking(const peer::RankingRequest& r, const Fault& f) const {
    std::vector<const ListSecurity*> rows;
    for (const ListSecurity* p : Securities()) {
        if (InDomain(*p, r.nDomain) && (r.subCode.empty() || p->subCode == r.subCode))
            rows.push_back(p);
    }
    const bool bSorted = r.nSortType == 1 || r.nSortType == 2;
    const bool bDescending = r.nSortType == 1;
    if (bSorted && (r.nSortColumn == kColName || r.nSortColumn == kColCode)) {
        auto text = [&](size_t i) -> const std::string& {
            return r.nSortColumn == kColName ? rows[i]->name : rows[i]->key.code;
        };
        const std::vector<size_t> order = SortedOrder(rows.size(), [&](size_t a, size_t b) {
            return bDescending ? text(b) < text(a) : text(a) < text(b);
        });
        std::vector<const ListSecurity*> sorted;
        for (size_t i : order)
            sorted.push_back(rows[i]);
        rows.swap(sorted);
    } else if (bSorted && HasSortRule(r.nSortColumn)) {
        std::vector<double> keys(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            SortValue(*rows[i], r.nSortColumn, &keys[i]);
        const std::vector<size_t> order = SortedOrder(rows.size(), [&](size_t a, size_t b) {
            return bDescending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
        std::vector<const ListSecurity*> sorted;
        for (size_t i : order)
            sorted.push_back(rows[i]);
        rows.swap(sorted);
    }
    const uint32_t nMask1 = r.nMask1 & peer::NamedBits(0);
    const uint32_t nMask2 = r.nMask2 & peer::NamedBits(1);
    const size_t nFit = RowsThatFit(nMask1, nMask2);
    std::vector<const ListSecurity*> page;
    for (size_t i = r.nStart;
         !f.bTail && i < rows.size() && page.size() < r.nWanted && page.size() < nFit; ++i) {
        page.push_back(rows[i]);
    }
    return FieldRows(peer::FieldAnswer::kRows, nMask1, nMask2, page, f);
}

std::string ListBook::FaultyName(const std::string& name, const Fault& f) {
    if (f.names == Fault::kEmpty) return "";
    if (f.names == Fault::kBad) return kNotGb18030 + name;
    return name;
}

std::string ListBook::FieldRows(peer::FieldAnswer answer, uint32_t nMask1, uint32_t nMask2,
                                const std::vector<const ListSecurity*>& rows, const Fault& f,
                                const std::vector<peer::SecurityKey>& keys) {
    std::vector<peer::CombRow> out;
    const size_t nValues = peer::FieldCount(nMask1, nMask2);
    for (size_t i = 0; i < rows.size(); ++i) {
        peer::CombRow row;
        const ListSecurity* p = rows[i];
        const peer::SecurityKey& key = p != nullptr ? p->key : keys[i];
        row.nMarket = key.nMarket;
        row.code = key.code;
        if (p == nullptr) {
            row.values.assign(nValues, 0);
            out.push_back(row);
            continue;
        }
        row.name = FaultyName(p->name, f);
        const uint32_t anMask[2] = {nMask1, nMask2};
        for (int nBit = 0; nBit < peer::kFieldBits; ++nBit) {
            if ((anMask[nBit / 32] >> (nBit % 32)) & 1u)
                row.values.push_back(
                    peer::FieldWord(nBit, p->values[static_cast<size_t>(nBit)], answer));
        }
        out.push_back(row);
    }
    return peer::CombAnswer(nMask1, nMask2, static_cast<int16_t>(out.size()), out);
}

std::string ListBook::Blocks(const peer::BlockRankingRequest& r, const Fault& f) const {
    std::vector<const ListBlock*> blocks;
    for (const std::vector<ListBlock>* pList : {&m_blocks, &m_market.blocks}) {
        for (const ListBlock& b : *pList) {
            if (r.nType == 0 || b.nType == r.nType) blocks.push_back(&b);
        }
    }
    const std::vector<size_t> order = SortedOrder(blocks.size(), [&](size_t a, size_t b) {
        const double x = r.bBySpeed ? blocks[a]->fSpeed : BlockChange(*blocks[a]);
        const double y = r.bBySpeed ? blocks[b]->fSpeed : BlockChange(*blocks[b]);
        return r.bAscending ? x < y : y < x;
    });
    const size_t nFit =
        (peer::kMaxAnswerBody - peer::kBlockAnswerHead) / (2 * peer::kBlockRecordSize);
    const std::vector<const ListSecurity*> securities = Securities();
    std::vector<peer::BlockEntry> entries;
    for (size_t i = 0;
         !f.bTail && i < order.size() && entries.size() < r.nWanted && entries.size() < nFit; ++i) {
        const ListBlock& b = *blocks[order[i]];
        peer::BlockEntry e;
        e.block = {b.key, FaultyName(b.name, f), b.fNow, r.bSpeeds ? b.fSpeed : 0.0f, b.fClose};
        const ListSecurity* pLead = nullptr;
        if (b.lead == ListBlock::kNamed) {
            pLead = FindLocked(b.leadKey);
        } else if (b.lead == ListBlock::kBestMember && b.nDomain >= 0) {
            double fBest = 0;
            for (const ListSecurity* p : securities) {
                double d = 0;
                SortValue(*p, kColChangeRate, &d);
                if (InDomain(*p, b.nDomain) && (pLead == nullptr || d > fBest)) {
                    pLead = p;
                    fBest = d;
                }
            }
        }
        if (pLead != nullptr) {
            e.lead = {pLead->key, FaultyName(pLead->name, f), static_cast<float>(Price(*pLead)),
                      r.bSpeeds ? static_cast<float>(pLead->Value("ZANGSU")) : 0.0f,
                      static_cast<float>(pLead->Value("CLOSE"))};
        } else {
            // An empty record: market 0, no code, no name.
            e.lead.key = {0, ""};
        }
        entries.push_back(e);
    }
    return peer::BlockRankingAnswer(1, entries);
}

std::string ListBook::NewShares(const Fault& f) const {
    std::vector<peer::NewShareRecord> records;
    const size_t nFit =
        (peer::kMaxAnswerBody - peer::kNewShareAnswerHead) / peer::kNewShareRecordSize;
    for (const std::vector<peer::NewShareRecord>* pList : {&m_newShares, &m_market.newShares}) {
        for (const peer::NewShareRecord& r : *pList) {
            if (f.bTail || records.size() >= nFit) break;
            records.push_back(r);
            records.back().name = FaultyName(r.name, f);
        }
    }
    return peer::NewShareAnswer(records);
}

bool ListBook::Answer(uint16_t nFunction, const std::string& request, std::string* pBody) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::string body;
    size_t nCountAt = kFieldCountAt;
    Fault f;
    if (nFunction == peer::kRankingFunction) {
        peer::RankingRequest r;
        if (!peer::ReadRankingRequest(request, &r)) return false;
        f = TakeFault(nFunction);
        body = Ranking(r, f);
    } else if (nFunction == peer::kFieldMaskFunction) {
        std::vector<peer::SecurityKey> keys;
        if (!ReadMaskKeys(request, &keys)) return false;
        std::vector<const ListSecurity*> rows;
        bool bListed = false;
        for (const peer::SecurityKey& key : keys) {
            rows.push_back(FindLocked(key));
            bListed = bListed || rows.back() != nullptr;
        }
        if (!bListed) return false;
        f = TakeFault(nFunction);
        const uint32_t nMask1 = U32Of(request, 2) & peer::NamedBits(0);
        const uint32_t nMask2 = U32Of(request, 6) & peer::NamedBits(1);
        rows.resize(std::min(rows.size(), f.bTail ? 0 : RowsThatFit(nMask1, nMask2)));
        body = FieldRows(peer::FieldAnswer::kQuote, nMask1, nMask2, rows, f, keys);
    } else if (nFunction == peer::kBlockRankingFunction) {
        peer::BlockRankingRequest r;
        if (!peer::ReadBlockRankingRequest(request, &r)) return false;
        f = TakeFault(nFunction);
        body = Blocks(r, f);
        nCountAt = kBlockCountAt;
        if (f.bHead) PutInt16(&body, 0, f.nHead);
    } else if (nFunction == peer::kNewShareFunction) {
        if (request.size() < peer::kNewShareRequestSize) return false;
        f = TakeFault(nFunction);
        body = NewShares(f);
        nCountAt = 0;
    } else {
        return false;
    }
    if (f.bCount) PutInt16(&body, nCountAt, f.nCount);
    body.resize(body.size() - std::min(f.nCut, body.size()));
    *pBody = body;
    return true;
}

}  // namespace quotepeer
