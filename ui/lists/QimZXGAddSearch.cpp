// The keyboard genie's search: the three passes over the code table, the
// initials compare with its L/N and C/Z steps, the code-value order, the
// fast keys and the market column's text.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include "ui/config/ConfigValues.h"
#include "ui/lists/QimZXGAddView.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

namespace {

constexpr platform::CKey kGpCode("gpcode");
constexpr platform::CKey kGpName("gpname");
constexpr platform::CKey kGpSpell("gpspell");
constexpr platform::CKey kSetCode("setcode");
constexpr platform::CKey kZqCode("ZQCODE");
constexpr platform::CKey kZqName("ZQNAME");
constexpr platform::CKey kZqSetCode("ZQSETCODE");
constexpr platform::CKey kSfFlag("SFFLAG");
constexpr size_t kRowEntries = 4;

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether s begins with prefix, ASCII letters compared without case; a text
// shorter than the prefix does not.
bool BeginsNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Upper(s[i]) != Upper(prefix[i])) return false;
    }
    return true;
}

// BeginsNoCase after every from in both texts became to (compared in
// place: the search runs it for every entry of the table).
bool BeginsNoCaseSwapped(std::string_view s, std::string_view prefix, char from, char to) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = s[i] == from ? to : s[i];
        const char b = prefix[i] == from ? to : prefix[i];
        if (Upper(a) != Upper(b)) return false;
    }
    return true;
}

// Characters, not bytes, of a UTF-8 text.
size_t CharCount(std::string_view s) {
    size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

CValue MakeRow(std::string_view code, std::string_view name, const std::string& setcode, bool bSf) {
    CValue row = CValue::Dictionary(kRowEntries);
    row.AppendTextEntry(kZqCode, code);
    row.AppendTextEntry(kZqName, name);
    row.AppendTextEntry(kZqSetCode, setcode);
    row.AppendTextEntry(kSfFlag, bSf ? "1" : "0");
    return row;
}

// Whether the rows hold this security already (code, market as integers,
// flag).
bool Holds(const std::vector<CValue>& rows, std::string_view code, int64_t nSetcode, bool bSf) {
    const std::string_view flag = bSf ? "1" : "0";
    for (const CValue& row : rows) {
        if (row.Get(kZqCode).AsText() == code &&
            qimcfg::EntryInteger(row.Get(kZqSetCode)) == nSetcode &&
            row.Get(kSfFlag).AsText() == flag)
            return true;
    }
    return false;
}

enum class EPass { kPrefix, kContains, kInitials };

// One pass over the three arrays; false once the cap is reached.
class CSearch {
public:
    CSearch(const QimZXGAddView::CodeTable& table, std::vector<CValue>* pOut)
        : m_table(table), m_pOut(pOut) {}

    bool Run(EPass nPass, std::string_view key) {
        const std::array<std::pair<const CValue*, int32_t>, 3> arrays = {
            std::pair{&m_table.sz, m_table.nSz}, std::pair{&m_table.sh, m_table.nSh},
            std::pair{&m_table.sf, m_table.nSf}};
        for (size_t a = 0; a < arrays.size(); ++a) {
            const bool bSf = a == 2;
            const CValue& list = *arrays[a].first;
            const size_t nRead =
                std::min(list.Count(), static_cast<size_t>(std::max(arrays[a].second, 0)));
            for (size_t i = 0; i < nRead; ++i) {
                const CValue& entry = list.At(i);
                if (!Matches(nPass, key, entry, bSf)) continue;
                const std::string& code = entry.Get(kGpCode).AsText();
                const int64_t nSetcode = entry.Get(kSetCode).AsInteger();
                if (nPass != EPass::kPrefix && Holds(*m_pOut, code, nSetcode, bSf)) continue;
                m_pOut->push_back(
                    MakeRow(code, entry.Get(kGpName).AsText(), std::to_string(nSetcode), bSf));
                if (++m_nFound >= QimZXGAddView::kMaxRows) return false;
            }
        }
        return true;
    }

private:
    bool Matches(EPass nPass, std::string_view key, const CValue& entry, bool bSf) {
        const std::string& code = entry.Get(kGpCode).AsText();
        switch (nPass) {
            case EPass::kPrefix:
                return code.size() >= key.size() && code.compare(0, key.size(), key) == 0;
            case EPass::kContains:
                return code.size() >= key.size() &&
                       (BeginsNoCase(code, key) || code.find(key) != std::string::npos);
            case EPass::kInitials:
                break;
        }
        if (QimZXGAddView::CustomCompareString(key, entry.Get(kGpSpell).AsText()) == 1) return true;
        if (bSf || !m_table.hspy.IsDictionary()) return false;
        char szMarket[24];
        const auto [pEnd, ec] =
            std::to_chars(szMarket, szMarket + sizeof(szMarket), entry.Get(kSetCode).AsInteger());
        (void)ec;  // the buffer holds any 64-bit number
        m_hspyKey.assign(szMarket, pEnd);
        m_hspyKey += code;
        const std::string& alt = m_table.hspy.Get(m_hspyKey).AsText();
        return !alt.empty() && QimZXGAddView::CustomCompareString(key, alt) == 1;
    }

    const QimZXGAddView::CodeTable& m_table;
    std::vector<CValue>* m_pOut;
    int32_t m_nFound = 0;
    std::string m_hspyKey;  // kept, so a look-up allocates nothing
};

struct CFastKey {
    const char* pszCode;
    const char* pszLabel;
    const char* pszNotification;
};

constexpr CFastKey kFastKeys[] = {
    {"61", "沪A涨幅", qimnote::kZfbHa},        {"63", "深A涨幅", qimnote::kZfbSa},
    {"67", "沪深涨幅", qimnote::kZfbHs},       {"612", "创业板涨幅", qimnote::kZfbCy},
    {"615", "板块涨幅", qimnote::kZfbBk},      {"81", "沪A综合", qimnote::kZhSortHa},
    {"812", "创业板综合", qimnote::kZhSortCy}, {"813", "科创板综合", qimnote::kZhSortKc},
    {"83", "深A综合", qimnote::kZhSortSa},     {"87", "沪深综合", qimnote::kZhSortHs},
    {"21", "闪电买入", "ACTION_SDMR"},         {"23", "闪电卖出", "ACTION_SDMC"},
};

// A key's rows: codes with, where the row's label is not the code's usual
// one, the label it has under this key.
struct CFastKeyRows {
    const char* pszKey;
    bool bTrade;
    std::array<const char*, 5> codes;
    const char* pszLabel;  // for the one row of "63"
};

constexpr CFastKeyRows kKeyRows[] = {
    {"6", false, {"61", "63", "67", "612", "615"}, nullptr},
    {"61", false, {"61", "612", "615"}, nullptr},
    {"612", false, {"612"}, nullptr},
    {"615", false, {"615"}, nullptr},
    {"63", false, {"63"}, "深A涨幅排名"},
    {"67", false, {"67"}, nullptr},
    {"8", false, {"81", "812", "813", "83", "87"}, nullptr},
    {"81", false, {"81", "812", "813"}, nullptr},
    {"812", false, {"812"}, nullptr},
    {"813", false, {"813"}, nullptr},
    {"83", false, {"83"}, nullptr},
    {"87", false, {"87"}, nullptr},
    {"2", true, {"21", "23"}, nullptr},
    {"21", true, {"21"}, nullptr},
    {"23", true, {"23"}, nullptr},
};

const CFastKey* FindFastKey(std::string_view code) {
    for (const CFastKey& k : kFastKeys) {
        if (code == k.pszCode) return &k;
    }
    return nullptr;
}

}  // namespace

const char* QimZXGAddView::FastKeyNotification(std::string_view code) {
    const CFastKey* p = FindFastKey(code);
    return p ? p->pszNotification : nullptr;
}

int32_t QimZXGAddView::CustomCompareString(std::string_view key, std::string_view initials) {
    if (BeginsNoCase(initials, key)) return 1;
    if (initials.find(key) != std::string_view::npos) return 1;
    // One interchangeable pair at a time, each from the unchanged texts.
    constexpr std::pair<char, char> kSteps[] = {{'L', 'N'}, {'N', 'L'}, {'C', 'Z'}, {'Z', 'C'}};
    for (const auto& [from, to] : kSteps) {
        if (key.find(from) == std::string_view::npos) continue;
        if (BeginsNoCaseSwapped(initials, key, from, to)) return 1;
    }
    return -1;
}

void QimZXGAddView::getSearchResult(const CodeTable& table, std::string_view key,
                                    std::vector<CValue>* pOut) {
    if (key.empty() || pOut == nullptr) return;
    CSearch search(table, pOut);
    if (IsAsciiDigit(key[0])) {
        if (search.Run(EPass::kPrefix, key)) search.Run(EPass::kContains, key);
    } else if (IsAsciiLetter(key[0])) {
        std::string upper(key);
        std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
        search.Run(EPass::kInitials, upper);
    }
}

void QimZXGAddView::SortByCode(std::vector<CValue>* pRows) {
    // Codes of up to six characters by their leading decimal value; longer
    // ones after all of them, as found. A total order, so the sort stays
    // within the rows.
    struct CKeyed {
        bool bLong;
        int64_t nValue;
        size_t nAt;
    };
    std::vector<CKeyed> keys;
    keys.reserve(pRows->size());
    for (size_t i = 0; i < pRows->size(); ++i) {
        const std::string& code = (*pRows)[i].Get(kZqCode).AsText();
        const bool bLong = CharCount(code) > kShortCodeLength;
        keys.push_back({bLong, bLong ? 0 : std::max<int64_t>(qimcfg::TextInteger(code), 0), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const CKeyed& a, const CKeyed& b) {
        if (a.bLong != b.bLong) return b.bLong;
        return a.nValue < b.nValue;
    });
    std::vector<CValue> sorted;
    sorted.reserve(pRows->size());
    for (const CKeyed& k : keys)
        sorted.push_back(std::move((*pRows)[k.nAt]));
    *pRows = std::move(sorted);
}

std::vector<CValue> QimZXGAddView::FastKeyRows(std::string_view key, bool bTradeTab) {
    std::vector<CValue> rows;
    for (const CFastKeyRows& entry : kKeyRows) {
        if (key != entry.pszKey) continue;
        if (entry.bTrade && bTradeTab) break;
        for (const char* pszCode : entry.codes) {
            if (pszCode == nullptr) break;
            const char* pszLabel = entry.pszLabel ? entry.pszLabel : FindFastKey(pszCode)->pszLabel;
            rows.push_back(MakeRow(pszCode, pszLabel, std::to_string(kFastKeyMarket), false));
        }
        break;
    }
    return rows;
}

bool QimZXGAddView::IsFastKey(std::string_view code, int64_t nSetcode) {
    return nSetcode == kFastKeyMarket && FindFastKey(code) != nullptr;
}

std::string QimZXGAddView::getMarketName(int64_t nSetcode) {
    if (QimZXGManager::isHuShenStock(nSetcode)) return "沪深京";
    if (QimZXGManager::isHKStock(nSetcode)) return "港股";
    if (QimZXGManager::isUSStock(nSetcode)) return "美股";
    if (QimZXGManager::isQiHuoStock(nSetcode)) return "期货";
    if (nSetcode < 0) return {};
    return "其他";
}
