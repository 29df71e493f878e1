/*
 * Finds the deal record of one security in the registered tree and sums single deals by side.
 * FindDealRecord walks from the account to the security and gives null at the first level that is
 * missing or no dictionary. CDealSum::Add keeps running quantities and amounts, from which the
 * averages are worked out on request.
 */
#include "ui/intraday/ZstDeals.h"

#include <cmath>
#include <string>

#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"

namespace {

enum EDealDirection : int64_t { kBuy = 0, kSell = 1 };

}  // namespace

float CDealSum::Average(double fAmount, int64_t nQty) {
    // A side without quantity averages 0 instead of dividing by zero.
    return nQty > 0 ? qimcfg::SaturatedFloat(fAmount / static_cast<double>(nQty)) : 0.0F;
}

void CDealSum::Add(const platform::CValue& deal) {
    if (!deal.IsDictionary()) return;
    const int32_t nDirection = DealInt(deal.Find("mmfx"));
    if (nDirection != kBuy && nDirection != kSell) return;
    const float fPrice = DealFloat(deal.Find("cjjg"));
    const int32_t nQty = DealInt(deal.Find("cjsl"));
    const double fAmount = fPrice * static_cast<float>(nQty);
    if (nDirection == kBuy) {
        bBuy = true;
        nBuyQty += nQty;
        fBuyAmount += fAmount;
    } else {
        bSell = true;
        nSellQty += nQty;
        fSellAmount += fAmount;
    }
}

float DealFloat(const platform::CValue* pValue) {
    if (pValue == nullptr) return 0.0F;
    const double f = qimcfg::EntryFloat(*pValue);
    return std::isnan(f) ? std::nanf("") : qimcfg::SaturatedFloat(f);
}

int32_t DealInt(const platform::CValue* pValue) {
    return pValue != nullptr ? qimcfg::EntryInt32(*pValue) : 0;
}

const platform::CValue* FindDealRecord(const platform::CValue& tree, IConfigServices* pHost,
                                       const EQimSinHqInfo& info) {
    if (!tree.IsDictionary()) return nullptr;
    std::string account = CustomSetting::GetMainJyZh(pHost).value_or("");
    if (account.empty()) {
        // KeyAt(0) needs at least one account, so an empty tree ends here.
        if (tree.Count() == 0) return nullptr;
        account = std::string(tree.KeyAt(0));
    }
    const platform::CValue* pAccount = tree.Find(account);
    if (pAccount == nullptr || !pAccount->IsDictionary()) return nullptr;
    // Setcode 1 with code 600000 looks up the key "1-600000"; without a code the key ends at the
    // dash.
    const platform::CValue* pRecord =
        pAccount->Find(std::to_string(info.setcode) + "-" + info.gpcode.value_or(""));
    return pRecord != nullptr && pRecord->IsDictionary() ? pRecord : nullptr;
}
