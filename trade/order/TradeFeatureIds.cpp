/*
 * Maps a form's trade type, tag and account kind to a feature name and builds the text of field
 * 362 from it. GetFeatureID searches small tables in a fixed order that differs between ordinary
 * and credit accounts, and the first hit decides. The three FeatureField functions then choose
 * between the menu's complete id and the computed one with its platform; rule A is rule C fed with
 * GetFeatureID.
 */
#include "trade/order/TradeFeatureIds.h"
#include "trade/order/OrderViewShared.h"

using namespace order_view;

namespace {

struct FeatureRow {
    int32_t nValue;
    std::string_view feature;
};

// Ordinary accounts: the two conversion kinds first, then the tag.
constexpr FeatureRow kOrdinaryTypes[] = {{40, "Stock.Kzzzg"}, {41, "Stock.Zqhs"}};
// Tag 1 has no row on purpose of the fallback: like any unlisted tag it ends at kOrdinaryOther,
// the sell feature.
constexpr FeatureRow kOrdinaryTags[] = {
    {0, "Stock.Buy"},         {24, "Stock.singlexgsg"}, {27, "Stock.Kcb_phdjmr"},
    {28, "Stock.Kcb_phdjmc"}, {60, "Stock.ppcjmr_sz"},  {61, "Stock.ppcjmc_sz"},
};
constexpr std::string_view kOrdinaryOther = "Stock.Sell";

// Credit accounts: some tags, then the trade type, then the other tags. The
// after-hours fixed-price tags keep their ordinary features.
constexpr FeatureRow kCreditFirstTags[] = {
    {0, "Credit.dbpmr"},
    {1, "Credit.dbpmc"},
    {60, "Credit.ppcjmr_sz"},
    {61, "Credit.ppcjmc_sz"},
};
constexpr FeatureRow kCreditTypes[] = {
    {2, "Credit.Rzbuy"}, {3, "Credit.Rqsell"}, {8, "Credit.Dbphz"},
    {20, "Credit.mqhk"}, {21, "Credit.Mqhq"},  {22, "Credit.hk"},
    {23, "Credit.Xqhq"}, {40, "Credit.Kzzzg"}, {41, "Credit.Zqhs"},
};
constexpr FeatureRow kCreditLaterTags[] = {
    {24, "Credit.singlexgsg"},
    {27, "Stock.Kcb_phdjmr"},
    {28, "Stock.Kcb_phdjmc"},
};
constexpr std::string_view kCreditOther = "Stock.Buy";

// Gives a pointer into the constant table, or null when no row has the value, which lets
// GetFeatureID chain the tables.
template <size_t N>
const FeatureRow* Find(const FeatureRow (&rows)[N], int32_t nValue) {
    for (const FeatureRow& row : rows)
        if (row.nValue == nValue) return &row;
    return nullptr;
}

}  // namespace

std::string_view GetFeatureID(int32_t nTradeType, int32_t nTag, int32_t nHostType) {
    // The order matters when type and tag both have a row. An ordinary form with type 40 and tag 0
    // gives "Stock.Kzzzg", not "Stock.Buy"; a credit form with type 2 and tag 0 gives
    // "Credit.dbpmr", but with type 2 and tag 24 "Credit.Rzbuy".
    if (nHostType != kCreditHost) {
        if (const FeatureRow* p = Find(kOrdinaryTypes, nTradeType)) return p->feature;
        if (const FeatureRow* p = Find(kOrdinaryTags, nTag)) return p->feature;
        return kOrdinaryOther;
    }
    if (const FeatureRow* p = Find(kCreditFirstTags, nTag)) return p->feature;
    if (const FeatureRow* p = Find(kCreditTypes, nTradeType)) return p->feature;
    if (const FeatureRow* p = Find(kCreditLaterTags, nTag)) return p->feature;
    return kCreditOther;
}

bool IsQsFeatureIDNULL(std::string_view qsjc, int32_t nHostType, int32_t nTag) {
    return qsjc == "BRKE" && nHostType == 0 && (nTag == 0 || nTag == 1 || nTag == 60 || nTag == 61);
}

std::string FeatureIdWithPlatform(bool bPcKcbMode, std::string_view feature) {
    std::string id = bPcKcbMode ? "PC." : "MAC.";
    id += feature;
    return id;
}

std::string FeatureField362A(const TradeFeatureInputs& in) {
    return FeatureField362C(in, GetFeatureID(in.tradeTypes, in.ntag, in.m_nhostype));
}

std::optional<std::string> FeatureField362B(const TradeFeatureInputs& in,
                                            std::string_view featureid) {
    // The menu's id already holds its platform, so it is copied as it stands and no prefix is
    // added.
    if (!in.menuFeatureID.empty()) return std::string(in.menuFeatureID);
    if (!featureid.empty()) return FeatureIdWithPlatform(in.bPcKcbMode, featureid);
    // No value differs from the empty string that rule C can return: here there is no field
    // content at all.
    return std::nullopt;
}

std::string FeatureField362C(const TradeFeatureInputs& in, std::string_view featureid) {
    if (!in.menuFeatureID.empty())
        return IsQsFeatureIDNULL(in.m_qsjc, in.m_nhostype, in.ntag) ? std::string()
                                                                    : std::string(in.menuFeatureID);
    // An empty featureid is joined too and leaves the bare "PC." or "MAC.".
    return FeatureIdWithPlatform(in.bPcKcbMode, featureid);
}
