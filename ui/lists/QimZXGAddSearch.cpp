// The keyboard genie's search: the three passes over the code table (its
// entries, or the genie's index of them), the initials compare with its L/N
// and C/Z steps, the code-value order, the fast keys and the market
// column's text.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include "ui/config/ConfigValues.h"
#include "ui/lists/QimListKeys.h"
#include "ui/lists/QimZXGAddView.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/shell/sdk/QimPageMessage.h"

using namespace qimlist::keys;

using platform::CValue;

namespace {

constexpr platform::CKey kGpCode("gpcode");
constexpr platform::CKey kGpName("gpname");
constexpr platform::CKey kGpSpell("gpspell");
constexpr platform::CKey kSetCode("setcode");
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

// Whether s holds part at or after nFrom (std::string_view::find, written
// out: codes and initials are a few bytes, where the library's search
// costs more in its calls than in comparing).
bool Contains(std::string_view s, std::string_view part, size_t nFrom = 0) {
    if (part.empty()) return nFrom <= s.size();
    if (s.size() < part.size()) return false;
    const char first = part[0];
    for (size_t i = nFrom; i + part.size() <= s.size(); ++i) {
        if (s[i] != first) continue;
        size_t j = 1;
        while (j < part.size() && s[i + j] == part[j])
            ++j;
        if (j == part.size()) return true;
    }
    return false;
}

// Whether s begins with prefix (written out for the same reason).
bool BeginsWith(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (s[i] != prefix[i]) return false;
    }
    return true;
}

// The initials compare for one key: whether it begins the initials
// ignoring case, or is in them, or begins them after one interchangeable
// pair became the other in both texts (each step from the unchanged texts).
// The steps the key calls for are found once, not for every entry.
class CInitialsKey {
public:
    explicit CInitialsKey(std::string_view key) : m_key(key) {
        for (size_t n = 0; n < std::size(kSteps); ++n)
            m_bStep[n] = key.find(kSteps[n].first) != std::string_view::npos;
        m_bAnyStep = std::find(m_bStep.begin(), m_bStep.end(), true) != m_bStep.end();
    }

    bool Matches(std::string_view initials) const {
        // Every test below needs initials as long as the key.
        if (initials.size() < m_key.size()) return false;
        if (BeginsNoCase(initials, m_key) || Contains(initials, m_key)) return true;
        if (!m_bAnyStep) return false;
        for (size_t n = 0; n < std::size(kSteps); ++n) {
            if (m_bStep[n] &&
                BeginsNoCaseSwapped(initials, m_key, kSteps[n].first, kSteps[n].second))
                return true;
        }
        return false;
    }

private:
    static constexpr std::pair<char, char> kSteps[] = {
        {'L', 'N'}, {'N', 'L'}, {'C', 'Z'}, {'Z', 'C'}};
    std::string_view m_key;
    std::array<bool, std::size(kSteps)> m_bStep{};
    bool m_bAnyStep = false;
};

// The digits and ASCII letters (without case) of a text, one bit each.
uint64_t CodeClasses(std::string_view s) {
    uint64_t n = 0;
    for (char c : s) {
        if (IsAsciiDigit(c))
            n |= uint64_t{1} << (c - '0');
        else if (IsAsciiLetter(c))
            n |= uint64_t{1} << (10 + Upper(c) - 'A');
    }
    return n;
}

// The ASCII letters (without case) of initials, one bit each, the
// interchangeable pairs on one bit: the letters the initials compare needs,
// whichever of its tests matches.
uint32_t SpellClasses(std::string_view s) {
    uint32_t n = 0;
    for (char c : s) {
        if (!IsAsciiLetter(c)) continue;
        char u = Upper(c);
        if (u == 'N') u = 'L';
        if (u == 'Z') u = 'C';
        n |= uint32_t{1} << (u - 'A');
    }
    return n;
}

bool HasAsciiLetter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), IsAsciiLetter);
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
    {
        CValue::CRecordBuilder fields(row);
        fields.AppendText(kZqCode, code);
        fields.AppendText(kZqName, name);
        fields.AppendText(kZqSetcode, setcode);
        fields.AppendText(kSfFlag, bSf ? "1" : "0");
    }
    return row;
}

// The identity of a row as the later passes compare it: code, market as an
// integer, flag.
struct CHeld {
    std::string code;
    int64_t nSetcode;
    std::string flag;

    explicit CHeld(const CValue& row)
        : code(row.Get(kZqCode).AsText()),
          nSetcode(qimcfg::EntryInteger(row.Get(kZqSetcode))),
          flag(row.Get(kSfFlag).AsText()) {}
    bool Is(std::string_view c, int64_t n, bool bSf) const {
        return n == nSetcode && c == code && flag == (bSf ? "1" : "0");
    }
};

const CValue& TableArray(const QimZXGAddView::CodeTable& table, size_t a) {
    return a == 0 ? table.sz : a == 1 ? table.sh : table.sf;
}

// The code table as the search reads it: straight from its entries.
class CTableEntries {
public:
    explicit CTableEntries(const QimZXGAddView::CodeTable& table) : m_table(table) {}
    const QimZXGAddView::CodeTable& table() const { return m_table; }
    size_t count(size_t a) const {
        return std::min(Array(a).Count(), static_cast<size_t>(std::max(Declared(a), 0)));
    }
    const std::string& code(size_t a, size_t i) const { return Entry(a, i).Get(kGpCode).AsText(); }
    const std::string& spell(size_t a, size_t i) const {
        return Entry(a, i).Get(kGpSpell).AsText();
    }
    int64_t setcode(size_t a, size_t i) const { return Entry(a, i).Get(kSetCode).AsInteger(); }

private:
    const CValue& Array(size_t a) const { return TableArray(m_table, a); }
    int32_t Declared(size_t a) const {
        return a == 0 ? m_table.nSz : a == 1 ? m_table.nSh : m_table.nSf;
    }
    const CValue& Entry(size_t a, size_t i) const { return Array(a).At(i); }

    const QimZXGAddView::CodeTable& m_table;
};

// Whether an entry may match a key of these classes: the entries
// themselves are tested whole; the index passes over those lacking one.
bool MayMatchCode(const CTableEntries&, size_t, size_t, uint64_t) {
    return true;
}
bool MayMatchCode(const QimZXGAddView::CodeIndex& index, size_t a, size_t i, uint64_t nKey) {
    return (nKey & ~index.codeClasses(a, i)) == 0;
}
bool MayMatchSpell(const CTableEntries&, size_t, size_t, uint32_t) {
    return true;
}
bool MayMatchSpell(const QimZXGAddView::CodeIndex& index, size_t a, size_t i, uint32_t nKey) {
    return (nKey & ~index.spellClasses(a, i)) == 0;
}

// The passes over the three arrays of a source (the table's entries or an
// index of them), each read up to its count. Pass A and pass B walk the
// table once: pass B's matches are noted on the way and taken after pass
// A's, as a second walk would find them (pass A's rows are in pass B's
// matches too, and left out there as found already).
template <class Source>
class CSearch {
public:
    CSearch(const Source& source, std::vector<CValue>* pOut) : m_source(source), m_pOut(pOut) {
        m_held.reserve(pOut->size() + QimZXGAddView::kMaxRows);
        for (const CValue& row : *pOut)
            m_held.emplace_back(row);
    }

    // Passes A and B for a key beginning with a digit.
    void RunCodes(std::string_view key) {
        // With no letter in the key, beginning with it ignoring case is
        // beginning with it.
        const bool bNoCase = HasAsciiLetter(key);
        const uint64_t nClasses = CodeClasses(key);
        std::vector<std::pair<size_t, size_t>> contains;
        for (size_t a = 0; a < kArrays; ++a) {
            const size_t nRead = m_source.count(a);
            for (size_t i = 0; i < nRead; ++i) {
                if (!MayMatchCode(m_source, a, i, nClasses)) continue;
                const std::string& code = m_source.code(a, i);
                if (code.size() < key.size()) continue;
                if (BeginsWith(code, key)) {
                    if (!Add(a, i)) return;
                } else if ((bNoCase && BeginsNoCase(code, key)) || Contains(code, key, 1)) {
                    contains.emplace_back(a, i);
                }
            }
        }
        for (const auto& [a, i] : contains) {
            if (Held(a, i)) continue;
            if (!Add(a, i)) return;
        }
    }

    // Pass C for a key of upper-case letters.
    void RunInitials(std::string_view key) {
        const CInitialsKey initials(key);
        const uint32_t nClasses = SpellClasses(key);
        for (size_t a = 0; a < kArrays; ++a) {
            const size_t nRead = m_source.count(a);
            for (size_t i = 0; i < nRead; ++i) {
                if (!InitialsMatch(initials, nClasses, a, i)) continue;
                if (Held(a, i)) continue;
                if (!Add(a, i)) return;
            }
        }
    }

private:
    static constexpr size_t kArrays = QimZXGAddView::CodeIndex::kArrays;
    static constexpr size_t kSf = 2;

    bool Held(size_t a, size_t i) const {
        const std::string& code = m_source.code(a, i);
        const int64_t nSetcode = m_source.setcode(a, i);
        return std::any_of(m_held.begin(), m_held.end(),
                           [&](const CHeld& h) { return h.Is(code, nSetcode, a == kSf); });
    }

    // Appends the entry's row; false once the cap is reached.
    bool Add(size_t a, size_t i) {
        const CValue& entry = TableArray(m_source.table(), a).At(i);
        m_pOut->push_back(MakeRow(m_source.code(a, i), entry.Get(kGpName).AsText(),
                                  std::to_string(m_source.setcode(a, i)), a == kSf));
        m_held.emplace_back(m_pOut->back());
        return ++m_nFound < QimZXGAddView::kMaxRows;
    }

    bool InitialsMatch(const CInitialsKey& key, uint32_t nClasses, size_t a, size_t i) {
        if (MayMatchSpell(m_source, a, i, nClasses) && key.Matches(m_source.spell(a, i)))
            return true;
        const CValue& hspy = m_source.table().hspy;
        if (a == kSf || !hspy.IsDictionary()) return false;
        char szMarket[24];
        const auto [pEnd, ec] =
            std::to_chars(szMarket, szMarket + sizeof(szMarket), m_source.setcode(a, i));
        (void)ec;  // the buffer holds any 64-bit number
        m_hspyKey.assign(szMarket, pEnd);
        m_hspyKey += m_source.code(a, i);
        const std::string& alt = hspy.Get(m_hspyKey).AsText();
        return !alt.empty() && key.Matches(alt);
    }

    const Source& m_source;
    std::vector<CValue>* m_pOut;
    std::vector<CHeld> m_held;  // the rows of *m_pOut
    int32_t m_nFound = 0;
    std::string m_hspyKey;  // kept, so a look-up allocates nothing
};

template <class Source>
void Search(const Source& source, std::string_view key, std::vector<CValue>* pOut) {
    if (key.empty() || pOut == nullptr) return;
    CSearch<Source> search(source, pOut);
    if (IsAsciiDigit(key[0])) {
        search.RunCodes(key);
    } else if (IsAsciiLetter(key[0])) {
        std::string upper(key);
        std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
        search.RunInitials(upper);
    }
}

}  // namespace

namespace {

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
    return CInitialsKey(key).Matches(initials) ? 1 : -1;
}

void QimZXGAddView::getSearchResult(const CodeTable& table, std::string_view key,
                                    std::vector<CValue>* pOut) {
    Search(CTableEntries(table), key, pOut);
}

void QimZXGAddView::getSearchResult(const CodeIndex& index, std::string_view key,
                                    std::vector<CValue>* pOut) {
    Search(index, key, pOut);
}

QimZXGAddView::CodeIndex::CodeIndex(const CodeTable& table) : m_table(table) {
    const CTableEntries entries(table);
    for (size_t a = 0; a < kArrays; ++a) {
        CColumn& column = m_columns[a];
        column.nCount = TableArray(table, a).Count();
        const size_t nRead = entries.count(a);
        column.codes.reserve(nRead);
        column.spells.reserve(nRead);
        column.setcodes.reserve(nRead);
        column.codeClasses.reserve(nRead);
        column.spellClasses.reserve(nRead);
        for (size_t i = 0; i < nRead; ++i) {
            column.codes.push_back(entries.code(a, i));
            column.spells.push_back(entries.spell(a, i));
            column.setcodes.push_back(entries.setcode(a, i));
            column.codeClasses.push_back(CodeClasses(column.codes.back()));
            column.spellClasses.push_back(SpellClasses(column.spells.back()));
        }
    }
}

bool QimZXGAddView::CodeIndex::Fits(const CodeTable& table) const {
    const CTableEntries entries(table);
    for (size_t a = 0; a < kArrays; ++a) {
        const CValue& array = TableArray(table, a);
        if (entries.count(a) != count(a) || array.Count() != m_columns[a].nCount) return false;
        if (count(a) > 0 && !array.SameContainer(TableArray(m_table, a))) return false;
    }
    // The alternative initials are looked up at each search, in the index's
    // dictionary: it must be the table's.
    if (table.hspy.IsDictionary() || m_table.hspy.IsDictionary())
        return table.hspy.SameContainer(m_table.hspy);
    return true;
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
