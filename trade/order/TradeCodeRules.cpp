/*
 * Answers which market and which holder-account kind a security code belongs to, trying the most
 * specific source first. Both code functions fetch the trade core's rule through RuleOf;
 * DomainWithRule then weighs that rule against the exact lists, the prefixes and finally the first
 * character. The lists are packed into integers at compile time, so a test is a few integer
 * comparisons. Nothing here is modified at run time. The order of the tests in DomainWithRule
 * carries the meaning, because the lists overlap on purpose.
 */
#include "trade/order/TradeCodeRules.h"

#include <array>

#include "trade/core/QimJyCoreV2.h"

namespace {

// Exact codes whose listing contradicts their prefix.
constexpr std::array<std::string_view, 11> kExactShanghai = {
    "000696", "000896", "009704", "009905", "009908", "100009",
    "100016", "100087", "100177", "100220", "100716",
};
// These must be tested before the prefixes: "100115" would match the Shanghai prefix "100",
// "111015" the prefix "11", and "126301" would reach the first-character test and come out as
// Beijing.
constexpr std::array<std::string_view, 17> kExactShenzhen = {
    "100115", "100203", "100210", "100213", "100214", "100215", "100301", "100303", "111015",
    "111016", "111017", "111018", "111019", "120002", "120003", "120004", "126301",
};
// The prefixes of each market, by length. Within one market the order of
// the tests cannot change the answer; the Shanghai lists are tried before
// the Shenzhen ones ("009" before "00").
constexpr std::array<std::string_view, 17> kPrefix3Shanghai = {
    "009", "010", "100", "120", "129", "181", "201", "500", "600",
    "704", "733", "737", "747", "799", "816", "830", "900",
};
constexpr std::array<std::string_view, 4> kPrefix2Shanghai = {"01", "02", "11", "19"};
constexpr std::array<std::string_view, 9> kPrefix3Shenzhen = {
    "080", "101", "125", "131", "160", "161", "184", "188", "200",
};
constexpr std::array<std::string_view, 2> kPrefix2Shenzhen = {"00", "42"};

// The lists are compared as whole numbers of their bytes: a code's few
// bytes against a list's, without a call to compare memory for each entry.
constexpr uint64_t Packed(std::string_view text) {
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the earlier
    // ones. "42" packs to 0x3432. More than eight bytes would push the first ones out, which
    // OfOneLength rules out for the lists.
    uint64_t n = 0;
    for (char c : text)
        n = (n << 8) | static_cast<uint8_t>(c);
    return n;
}

// A list of equally long codes or prefixes, held as integers. The one nLength is taken from the
// first entry, so the list must not be empty or of mixed lengths.
template <size_t N>
struct PackedList {
    size_t nLength = 0;  // every entry's
    std::array<uint64_t, N> keys{};

    constexpr explicit PackedList(const std::array<std::string_view, N>& list) {
        nLength = list[0].size();
        for (size_t i = 0; i < N; ++i) {
            keys[i] = Packed(list[i]);
        }
    }
    // Whether the text's first nLength bytes are an entry.
    bool HoldsStartOf(std::string_view text) const {
        // A text shorter than the entries cannot match, and the test also ensures that only keys
        // of equal length are compared.
        if (text.size() < nLength) return false;
        const uint64_t n = Packed(text.substr(0, nLength));
        for (uint64_t key : keys)
            if (key == n) return true;
        return false;
    }
    bool Holds(std::string_view text) const { return text.size() == nLength && HoldsStartOf(text); }
};

template <size_t N>
constexpr bool OfOneLength(const std::array<std::string_view, N>& list) {
    for (std::string_view entry : list)
        if (entry.size() != list[0].size() || entry.size() > sizeof(uint64_t)) return false;
    return true;
}
// Adding an entry of another length, or one longer than eight bytes, to a list fails the build
// here instead of silently never matching.
static_assert(OfOneLength(kExactShanghai) && OfOneLength(kExactShenzhen) &&
              OfOneLength(kPrefix3Shanghai) && OfOneLength(kPrefix2Shanghai) &&
              OfOneLength(kPrefix3Shenzhen) && OfOneLength(kPrefix2Shenzhen));

constexpr PackedList kExactShanghaiKeys(kExactShanghai);
constexpr PackedList kExactShenzhenKeys(kExactShenzhen);
constexpr PackedList kPrefix3ShanghaiKeys(kPrefix3Shanghai);
constexpr PackedList kPrefix2ShanghaiKeys(kPrefix2Shanghai);
constexpr PackedList kPrefix3ShenzhenKeys(kPrefix3Shenzhen);
constexpr PackedList kPrefix2ShenzhenKeys(kPrefix2Shenzhen);

constexpr int32_t kShenzhen = 0;
constexpr int32_t kShanghai = 1;
constexpr int32_t kBeijing = 2;

// The pointer belongs to the rules vector and is valid only while the vector keeps that element.
const ScStrucInfo* RuleOf(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                          int32_t nSetcode) {
    const int32_t n = QimJyCoreV2::FindRule(rules, code, nSetcode);
    return n >= 0 ? rules[static_cast<size_t>(n)].get() : nullptr;
}

// The last resort, for codes that no rule, list or prefix has settled. "300750" gives Shenzhen,
// "688001" Shanghai by the default and "030001" Beijing; an empty code counts as Shanghai.
int32_t ByFirstCharacter(std::string_view code) {
    switch (code.empty() ? '\0' : code[0]) {
        case '0':
        case '1':
            return kBeijing;
        case '2':
            return kShanghai;
        case '3':
        case '4':
            return kShenzhen;
        default:
            return kShanghai;
    }
}

// The character at i, or NUL past the end.
char At(std::string_view code, size_t i) {
    return i < code.size() ? code[i] : '\0';
}

// The market of the code, given the rule of (code, nSetcode) or null.
int32_t DomainWithRule(const ScStrucInfo* pRule, std::string_view code, int32_t nSetcode) {
    // A rule that names this very code outranks the exact lists. A rule that merely covers it is
    // used only after them, at the second pRule test.
    if (pRule != nullptr && pRule->zqdm && *pRule->zqdm == code) return pRule->setcode;
    if (kExactShanghaiKeys.Holds(code)) return kShanghai;
    if (kExactShenzhenKeys.Holds(code)) return kShenzhen;
    if (pRule != nullptr) return pRule->setcode;
    // "120" is also a Shanghai prefix, so without this step a caller's Shenzhen would be lost. It
    // stands after the exact lists: "120002" stays Shenzhen even when the caller says Shanghai.
    if ((nSetcode == kShenzhen || nSetcode == kShanghai) && code.starts_with("120"))
        return nSetcode;
    if (kPrefix3ShanghaiKeys.HoldsStartOf(code) || kPrefix2ShanghaiKeys.HoldsStartOf(code))
        return kShanghai;
    if (kPrefix3ShenzhenKeys.HoldsStartOf(code) || kPrefix2ShenzhenKeys.HoldsStartOf(code))
        return kShenzhen;
    return ByFirstCharacter(code);
}

}  // namespace

int32_t GetDomainFromCode(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                          int32_t nSetcode) {
    return DomainWithRule(RuleOf(rules, code, nSetcode), code, nSetcode);
}

int16_t GetScNoZS_FromCode(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                           int32_t nSetcode) {
    const ScStrucInfo* pRule = RuleOf(rules, code, nSetcode);
    if (pRule != nullptr) return static_cast<int16_t>(pRule->nzhlb);
    const char c0 = At(code, 0);
    const char c1 = At(code, 1);
    // No rule covers (code, nSetcode), so the market needs no second look-up.
    switch (DomainWithRule(nullptr, code, nSetcode)) {
        // The first characters subdivide a market already decided: "900901" gives kZhlbShB,
        // "870001" is Shanghai by the default and gives kZhlbGzRmb.
        case kShanghai:
            if (c0 == '9') return kZhlbShB;
            if (c0 == '8' && (c1 == '3' || c1 == '7' || c1 == '8')) return kZhlbGzRmb;
            return kZhlbShA;
        // "200002" gives kZhlbSzB. Codes starting with 4 are share-transfer ones: "420001" gives
        // kZhlbGzHkd, "410001" kZhlbGzUsd and "430047" kZhlbGzRmb.
        case kShenzhen:
            if (c0 == '2') return kZhlbSzB;
            if (c0 == '4') {
                if (c1 == '2') return kZhlbGzHkd;
                if (c1 == '1') return kZhlbGzUsd;
                return kZhlbGzRmb;
            }
            return kZhlbSzA;
        default:
            return kZhlbNone;
    }
}

// Not the inverse of GetScNoZS_FromCode: the share-transfer kinds 12 to 14 give -1 here, although
// that function derives them from a Shanghai or Shenzhen market.
int32_t GetSetCodeFromZhlb(int32_t nZhlb) {
    switch (nZhlb) {
        case 0:
        case 2:
        case 4:
            return 0;
        case 1:
        case 3:
        case 5:
            return 1;
        default:
            return -1;
    }
}
