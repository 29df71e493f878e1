#include "trade/order/TradeCodeRules.h"

#include <array>

#include "trade/core/QimJyCoreV2.h"

namespace {

// Exact codes whose listing contradicts their prefix.
constexpr std::array<std::string_view, 11> kExactShanghai = {
    "000696", "000896", "009704", "009905", "009908", "100009",
    "100087", "100220", "100016", "100177", "100716",
};
constexpr std::array<std::string_view, 17> kExactShenzhen = {
    "100115", "126301", "100203", "100210", "100213", "100214", "100215", "100301", "100303",
    "120002", "120003", "120004", "111016", "111015", "111017", "111018", "111019",
};
// Tried in this order: "120" must come after the given-market test, "01"
// after "010" and so on, so the order is part of the rule.
constexpr std::array<std::string_view, 21> kPrefixShanghai = {
    "100", "009", "010", "120", "01",  "02",  "500", "600", "900", "201", "129",
    "181", "737", "747", "799", "704", "733", "816", "830", "11",  "19",
};
constexpr std::array<std::string_view, 11> kPrefixShenzhen = {
    "184", "188", "200", "00", "101", "125", "080", "131", "160", "161", "42",
};

constexpr int32_t kShenzhen = 0;
constexpr int32_t kShanghai = 1;
constexpr int32_t kBeijing = 2;

template <size_t N>
bool IsOneOf(const std::array<std::string_view, N>& list, std::string_view code) {
    for (std::string_view entry : list)
        if (code == entry) return true;
    return false;
}

template <size_t N>
bool StartsWithOneOf(const std::array<std::string_view, N>& list, std::string_view code) {
    for (std::string_view entry : list)
        if (code.starts_with(entry)) return true;
    return false;
}

const ScStrucInfo* RuleOf(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                          int32_t nSetcode) {
    const int32_t n = QimJyCoreV2::FindRule(rules, code, nSetcode);
    return n >= 0 ? rules[static_cast<size_t>(n)].get() : nullptr;
}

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

}  // namespace

int32_t GetDomainFromCode(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                          int32_t nSetcode) {
    const ScStrucInfo* pRule = RuleOf(rules, code, nSetcode);
    if (pRule != nullptr && pRule->zqdm && *pRule->zqdm == code) return pRule->setcode;
    if (IsOneOf(kExactShanghai, code)) return kShanghai;
    if (IsOneOf(kExactShenzhen, code)) return kShenzhen;
    if (pRule != nullptr) return pRule->setcode;
    if ((nSetcode == kShenzhen || nSetcode == kShanghai) && code.starts_with("120"))
        return nSetcode;
    if (StartsWithOneOf(kPrefixShanghai, code)) return kShanghai;
    if (StartsWithOneOf(kPrefixShenzhen, code)) return kShenzhen;
    return ByFirstCharacter(code);
}

int16_t GetScNoZS_FromCode(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                           int32_t nSetcode) {
    if (const ScStrucInfo* pRule = RuleOf(rules, code, nSetcode))
        return static_cast<int16_t>(pRule->nzhlb);
    const char c0 = At(code, 0);
    const char c1 = At(code, 1);
    switch (GetDomainFromCode(rules, code, nSetcode)) {
        case kShanghai:
            if (c0 == '9') return kZhlbShB;
            if (c0 == '8' && (c1 == '3' || c1 == '7' || c1 == '8')) return kZhlbGzRmb;
            return kZhlbShA;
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
