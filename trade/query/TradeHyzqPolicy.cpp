/*
 * Takes two policy texts from one section of the decoded cache file, provided that the section's
 * entry count is high enough.
 */
#include "trade/query/TradeHyzqPolicy.h"

#include "trade/order/TradeCcfFile.h"

namespace {

constexpr std::string_view kSection = "[XYHYZQ]";
// Entries the policy must have before its texts are taken.
constexpr int32_t kMinPolicies = 2;

// The search resumes behind each match, so inserted text is not scanned again; an empty from would
// never let it advance.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t nStart = 0;
    for (size_t n = text.find(from); n != std::string::npos; n = text.find(from, nStart)) {
        out.append(text, nStart, n - nStart);
        out.append(to);
        nStart = n + from.size();
    }
    out.append(text, nStart, std::string::npos);
    return out;
}

}  // namespace

TradeHyzqPolicy ParseHyzqPolicy(std::string_view text) {
    TradeHyzqPolicy policy;
    const std::optional<int32_t> nCount = TradeCcfKeyInt(text, kSection, "POLICY_NUM=");
    // A count of 2 still gives an empty policy; 3 is the lowest that passes.
    if (!nCount || *nCount <= kMinPolicies) return policy;
    if (std::optional<std::string_view> v = TradeCcfKeyValue(text, kSection, "Policy1="))
        policy.info1 = std::string(*v);
    // The pair goes first so that it yields one break: "a@@b@c" becomes three lines, not four.
    if (std::optional<std::string_view> v = TradeCcfKeyValue(text, kSection, "Policy2="))
        policy.info2 = ReplaceAll(ReplaceAll(std::string(*v), "@@", "\n"), "@", "\n");
    return policy;
}

TradeHyzqPolicy ReadHyzqPolicy(std::string_view bytes, int32_t nOffset, int32_t* pnFound) {
    return ParseHyzqPolicy(DecodeTradeCcfText(bytes, nOffset, pnFound));
}
