/*
 * Holds the order form's decisions that depend only on its numbers and texts: names, yes-or-no
 * traits of a trade type or tag, and the reading and comparing of prices. ReadWtRunTag turns a
 * comma-separated text into the tag, trade type and account kind that the trait functions take as
 * arguments. Prices are compared through WtPriceUnits, as whole units of the last decimal, so
 * floating-point noise does not decide. The functions keep no state between calls.
 */
#include "trade/order/TradeKinds.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <vector>

#include "ui/config/ConfigValues.h"

namespace {

// Gives at least one part: an empty text yields one empty part, and "1,,3" yields three with the
// middle one empty. The parts are views into text and must not outlive it.
std::vector<std::string_view> SplitComma(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t nStart = 0;
    while (true) {
        const size_t nComma = text.find(',', nStart);
        if (nComma == std::string_view::npos) {
            parts.push_back(text.substr(nStart));
            return parts;
        }
        parts.push_back(text.substr(nStart, nComma - nStart));
        nStart = nComma + 1;
    }
}

}  // namespace

std::string WtfsName(EWtfsCode nCode) {
    switch (nCode) {
        case EWtfsCode::kLimit:
            return "限价委托";
        case EWtfsCode::kCounterBest:
            return "对方最优价格";
        case EWtfsCode::kOwnBest:
            return "本方最优价格";
        case EWtfsCode::kIoc:
            return "即时成交剩余撤销";
        case EWtfsCode::kFiveIoc:
            return "五档即成剩撤";
        case EWtfsCode::kFok:
            return "全额成交或撤销";
        case EWtfsCode::kFiveToLimit:
            return "五档即成转限价";
        case EWtfsCode::kAfterHours:
            return "盘后定价委托";
    }
    // Reached by a value outside the listed codes, which an enum can hold after a cast.
    return "";
}

CWtRunTag ReadWtRunTag(std::string_view runTag) {
    CWtRunTag tag;
    const std::vector<std::string_view> parts = SplitComma(runTag);
    // Splitting an empty text still yields one part, so the count needs its own case to be 0.
    tag.nComponents = runTag.empty() ? 0 : static_cast<int32_t>(parts.size());
    // Components past the end read as 0, so a short text is valid and leaves the later fields at
    // 0.
    auto component = [&](size_t i) { return i < parts.size() ? qimcfg::TextInt32(parts[i]) : 0; };
    tag.ntag = component(0);
    tag.tradeTypes = component(1);
    tag.hostType = component(2);
    // The fourth and fifth components are counted but not read. "24,5,0,0,0,3" gives ntag 24,
    // tradeTypes 5, hostType 0 and zqsgflag 3; a sixth component outside 0 to 5 becomes 0.
    const int32_t nSg = component(5);
    tag.zqsgflag = nSg >= 0 && nSg <= 5 ? nSg : 0;
    return tag;
}

bool WtIsBuyGn(int32_t ntag) {
    // A tag missing from this list counts as not buying, so a new buying tag has to be added here.
    static constexpr std::array<int32_t, 17> kBuyTags = {0,  2,  21, 24, 27, 31, 34, 37, 39,
                                                         45, 47, 49, 51, 53, 55, 57, 60};
    return std::find(kBuyTags.begin(), kBuyTags.end(), ntag) != kBuyTags.end();
}

bool WtIsRightTradeType(int32_t tradeTypes) {
    switch (tradeTypes) {
        case wtkind::kTypeDbphz:
        case wtkind::kTypeXjhk:
        case wtkind::kTypeXqhq:
        case wtkind::kTypeHyzq:
        case wtkind::kTypeHyzq2:
        case wtkind::kTypeHkrqfy:
            return false;
        default:
            return true;
    }
}

bool WtIsSpecialView(int32_t tradeTypes) {
    // The one type that is special and yet passes WtIsRightTradeType is kTypeXgsg.
    return !WtIsRightTradeType(tradeTypes) || tradeTypes == wtkind::kTypeXgsg;
}

bool WtIsNoSjFace(int32_t tradeTypes, int32_t ntag, std::string_view qsjc) {
    // Broker and tag are tested before the type, so either of them gives true whatever the trade
    // type is.
    if (qsjc == "BRKD") return true;
    if (ntag == wtkind::kTagPhBuy || ntag == wtkind::kTagPhSell) return true;
    switch (tradeTypes) {
        case wtkind::kTypeDbphz:
        case wtkind::kTypeXjhk:
        case wtkind::kTypeXqhq:
        case wtkind::kTypeXgsg:
        case wtkind::kTypeHyzq:
        case wtkind::kTypeHyzq2:
        case wtkind::kTypeRqSell:
        case wtkind::kTypeKzzzg:
        case wtkind::kTypeZqhs:
            return true;
        default:
            return false;
    }
}

bool WtIsPcKcbMode(int32_t tradeTypes, std::string_view qsjc) {
    // The two kTypePp types give true here and false in WtIsHasBjfsCombo; the broker alone affects
    // only this function.
    return qsjc == "BRKC" || tradeTypes == wtkind::kTypePpBuy || tradeTypes == wtkind::kTypePpSell;
}

bool WtIsHasBjfsCombo(int32_t tradeTypes) {
    return tradeTypes != wtkind::kTypePpBuy && tradeTypes != wtkind::kTypePpSell;
}

std::string WtCreditOperationName(int32_t tradeTypes, int32_t nHzfx, std::string_view qsjc) {
    switch (tradeTypes) {
        case wtkind::kTypeBuy:
            return "担保品买入";
        case wtkind::kTypeSell:
            return "担保品卖出";
        case wtkind::kTypeRzBuy:
            return "融资买入";
        case wtkind::kTypeRqSell:
            return "融券卖出";
        case wtkind::kTypeDbphz:
            // nHzfx matters for this type only; 0 is the inward direction and any other value the
            // outward one.
            return nHzfx == 0 ? "担保品划入" : "担保品划出";
        case wtkind::kTypeMqhk:
            return "卖券还款";
        case wtkind::kTypeMqhq:
            return "买券还券";
        case wtkind::kTypeXjhk:
            return qsjc == "BRKB" ? "直接还款" : "现金还款";
        case wtkind::kTypeXqhq:
            return "现券还券";
        case wtkind::kTypeXgsg:
            return "新股申购";
        case wtkind::kTypeKcbBuy:
            return "科创板买入";
        case wtkind::kTypeKcbSell:
            return "科创板卖出";
        case wtkind::kTypeKzzzg:
            return "可转债转股";
        case wtkind::kTypeZqhs:
            return "债券回售";
        case wtkind::kTypeHkrqfy:
            return "归还融券费用";
        case wtkind::kTypePpBuy:
            return "债券买入";
        case wtkind::kTypePpSell:
            return "债券卖出";
        default:
            return "";
    }
}

std::optional<int32_t> WtPriceDecimals(int64_t n) {
    // The range is checked on the 64-bit value, before the cast could fold a large number into a
    // valid one.
    if (n < 0 || n > wtkind::kMaxDecimals) return std::nullopt;
    return static_cast<int32_t>(n);
}

int64_t WtPriceUnits(double fPrice, int32_t nDecimals) {
    // Beyond this a price is no price (the largest valid one is 999999.99).
    constexpr double kLimit = 1e15;
    // Converting NaN or an infinity to an integer is undefined, so both become 0 units and compare
    // equal to a price of 0.
    if (!std::isfinite(fPrice)) return 0;
    // Exact powers of ten, as pow gives them, without its cost on every comparison.
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    // Ties the table to kMaxDecimals: the clamped index below stays inside it only while the two
    // agree.
    static_assert(std::size(kScale) == wtkind::kMaxDecimals + 1);
    // With two decimals 10.23 becomes about 1023, and the rounding below removes the product's
    // small error.
    const double fScaled = fPrice * kScale[std::clamp(nDecimals, 0, wtkind::kMaxDecimals)];
    // Half away from zero; the float's error is far below half a unit.
    const double fRounded = std::round(std::clamp(fScaled, -kLimit, kLimit));
    // The clamp to 1e15 keeps the value within int64_t, so this cast is defined for huge prices
    // too.
    return static_cast<int64_t>(fRounded);
}

int WtComparePrices(double a, double b, int32_t nDecimals) {
    // Digits beyond nDecimals are rounded away first: 10.001 and 10.004 are equal at two decimals
    // (both 1000 units) and differ at three.
    const int64_t na = WtPriceUnits(a, nDecimals);
    const int64_t nb = WtPriceUnits(b, nDecimals);
    return na < nb ? -1 : na > nb ? 1 : 0;
}

std::optional<double> WtReadTypedPrice(const std::string& text) {
    if (text.empty()) return std::nullopt;
    bool bPoint = false;
    bool bDigit = false;
    // Only digits and one point pass, so signs, blanks and exponents are refused even where
    // from_chars would take them. ".5" and "5." are accepted, "1.2.3" is not.
    for (char c : text) {
        if (c == '.') {
            if (bPoint) return std::nullopt;
            bPoint = true;
        } else if (c >= '0' && c <= '9') {
            bDigit = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses a lone ".", which the loop lets through.
    if (!bDigit) return std::nullopt;
    double f = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), f);
    // A run of digits too large for a double fails here and gives no price.
    if (r.ec != std::errc()) return std::nullopt;
    return f;
}

int64_t WtLeadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) bNegative = text[i++] == '-';
    // One above INT32_MAX, so that "-2147483648" is reached exactly while the positive side is
    // clamped at the end.
    constexpr int64_t kBound = int64_t{INT32_MAX} + 1;
    int64_t n = 0;
    // Capping n at every digit keeps n * 10 + 9 far below the int64_t limit however long the text
    // is. Reading ends at the first other character: "12abc" gives 12, and a text without leading
    // digits gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - '0'), kBound);
    n = bNegative ? -n : n;
    return std::clamp<int64_t>(n, INT32_MIN, INT32_MAX);
}
