#include "trade/query/TradeQuerySort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

const std::string& EmptyText() {
    static const std::string s;
    return s;
}

// What the numeric test found in one text, kept so a sort reads every cell
// once instead of once per comparison.
struct SortKey {
    std::string_view text;
    bool bPass = false;   // only digits, one ".", one "-" before the last character
    bool bDigit = false;  // a digit was seen
    bool bPoint = false;  // a "." was seen
    size_t nChars = 0;    // characters (code points)
    double fValue = 0;    // the leading decimal number
    int64_t nValue = 0;   // the leading integer, saturated
};

std::string_view SkipBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    return s.substr(i);
}

// The leading integer of a text: optional sign, digits; saturates at the
// 64-bit limits.
int64_t LeadingInteger(std::string_view s) {
    size_t i = 0;
    bool bNeg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) bNeg = s[i++] == '-';
    uint64_t v = 0;
    const uint64_t kLimit = bNeg ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        uint64_t d = static_cast<uint64_t>(s[i] - '0');
        if (v > (kLimit - d) / 10) {
            v = kLimit;
            break;
        }
        v = v * 10 + d;
    }
    if (!bNeg) return static_cast<int64_t>(v);
    return v == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                    : -static_cast<int64_t>(v);
}

// The leading decimal number of a text (0 when there is none); a number too
// large for a double is infinite, one too small is 0.
double LeadingDouble(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '+') ++i;
    double v = 0;
    auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) {
        bool bNeg = i < s.size() && s[i] == '-';
        size_t j = bNeg ? i + 1 : i;
        while (j < s.size() && s[j] == '0')
            ++j;
        bool bLarge = j < s.size() && s[j] >= '1' && s[j] <= '9';
        if (!bLarge) return 0;
        return bNeg ? -HUGE_VAL : HUGE_VAL;
    }
    return ec == std::errc() ? v : 0;
}

SortKey MakeKey(std::string_view s) {
    SortKey k;
    k.text = s;
    size_t nLast = s.size();
    while (nLast > 0 && (static_cast<unsigned char>(s[nLast - 1]) & 0xC0) == 0x80)
        --nLast;
    if (nLast > 0) --nLast;  // start of the last character
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++k.nChars;
    k.bPass = true;
    if (k.nChars >= 2) {
        bool bMinus = false;
        for (size_t i = 0; i < nLast; ++i) {
            char c = s[i];
            if (c >= '0' && c <= '9') {
                k.bDigit = true;
            } else if (c == '.' && !k.bPoint) {
                k.bPoint = true;
            } else if (c == '-' && !bMinus) {
                bMinus = true;
            } else {
                k.bPass = false;
                break;
            }
        }
    }
    if (k.bPass) {
        k.fValue = LeadingDouble(s);
        k.nValue = LeadingInteger(s);
    }
    return k;
}

template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ascending order of two tested texts; the marks are shared by the pair.
int CompareKeys(const SortKey& a, const SortKey& b, int32_t nDigits) {
    const size_t nLimit = nDigits > 0 ? static_cast<size_t>(nDigits) : 0;
    bool bNumA = a.bPass && (a.bPoint || a.nChars < nLimit);
    bool bPoint = a.bPoint || b.bPoint;
    bool bNumB = bNumA && b.bPass && (bPoint || b.nChars < nLimit);
    if (bNumA && bNumB) {
        if ((a.bDigit || b.bDigit) && bPoint) return Order(a.fValue, b.fValue);
        return Order(a.nValue, b.nValue);
    }
    int n = a.text.compare(b.text);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// The value a row is sorted by, or nullptr when the row is too short.
const std::string* SortCell(const QueryRow& row, const TradeSortKey& sortKey) {
    if (sortKey.nField < 0 || static_cast<size_t>(sortKey.nField) + 1 >= row.size()) return nullptr;
    return &TradeCellText(row[static_cast<size_t>(sortKey.nField)]);
}

int Directed(int nAscending, EQuerySortType eType) {
    return eType == EQuerySortType::kDescending ? -nAscending : nAscending;
}

}  // namespace

const std::string& TradeCellText(const QueryCell& cell) {
    if (const auto* p = std::get_if<std::string>(&cell)) return *p;
    if (const auto* p = std::get_if<QueryEditCell>(&cell)) return p->newvalue;
    return EmptyText();
}

int64_t TradeTextInteger(std::string_view text) {
    return LeadingInteger(SkipBlanks(text));
}

double TradeTextNumber(std::string_view text) {
    return LeadingDouble(SkipBlanks(text));
}

int TradeCompareTexts(std::string_view a, std::string_view b, int32_t nDigits) {
    return CompareKeys(MakeKey(a), MakeKey(b), nDigits);
}

int TradeCompareRows(const QueryRow& a, const QueryRow& b, const TradeSortKey& sortKey,
                     EQuerySortType eType) {
    if (eType == EQuerySortType::kNone) return 0;
    const std::string* pa = SortCell(a, sortKey);
    const std::string* pb = SortCell(b, sortKey);
    if (!pa || !pb) return 0;
    return Directed(TradeCompareTexts(*pa, *pb, sortKey.nDigits), eType);
}

std::vector<size_t> TradeSortOrder(const std::vector<QueryRow>& rows, const TradeSortKey& sortKey,
                                   EQuerySortType eType) {
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (eType == EQuerySortType::kNone || rows.size() < 2) return order;
    // Each cell is tested once. A row too short for the field is equal to
    // every row; the pairwise order is deterministic, so the merge sort stays
    // within bounds even where the shared marks make it intransitive.
    std::vector<SortKey> keys(rows.size());
    std::vector<bool> bHas(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string* p = SortCell(rows[i], sortKey);
        bHas[i] = p != nullptr;
        if (p) keys[i] = MakeKey(*p);
    }
    auto less = [&](size_t x, size_t y) {
        if (!bHas[x] || !bHas[y]) return false;
        return Directed(CompareKeys(keys[x], keys[y], sortKey.nDigits), eType) < 0;
    };
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

void TradeSortRows(std::vector<QueryRow>& rows, const TradeSortKey& sortKey, EQuerySortType eType) {
    if (eType == EQuerySortType::kNone || rows.size() < 2) return;
    const std::vector<size_t> order = TradeSortOrder(rows, sortKey, eType);
    std::vector<QueryRow> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}
