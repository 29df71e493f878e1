// The two delegate protocols of the order form. WtTradeDelegate is the
// query view beside the form (the trade queries' list view implements it);
// DbpTradeDelegate is the order page in its role for collateral transfer.
// Every operation answers none or does nothing unless overridden.
//
// clang-format off
// Selector                            Method
// GetZqInfo:gddm:                     GetZqInfo
// GetSelectRowCount                   GetSelectRowCount
// OnHyzq:                             OnHyzq
// SetFilterStr:                       SetFilterStr
// SetDbp_dfkhh:                       SetDbp_dfkhh
// tradeDBPHZunlockscreen:ptzh:ptmm:   tradeDBPHZunlockscreen
// SwitchDbpLockScreen                 SwitchDbpLockScreen
// SwitchDbpLockScreen2                SwitchDbpLockScreen2
// clang-format on
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Value.h"
#include "trade/core/JySecretText.h"

class WtTradeDelegate {
public:
    virtual ~WtTradeDelegate() = default;
    // The record of the security and holder among the rows last shown;
    // null when none.
    virtual platform::CValue GetZqInfo(const std::string& zqdm, const std::string& gddm) {
        (void)zqdm;
        (void)gddm;
        return {};
    }
    // The number of ticked rows of the contract list.
    virtual int32_t GetSelectRowCount() { return 0; }
    // Extends every ticked contract by the number of days.
    virtual void OnHyzq(int32_t nDays) { (void)nDays; }
    // "ZQ": list only holdings that are bonds.
    virtual void SetFilterStr(const std::string& filter) { (void)filter; }
    // The counterpart customer of collateral-transfer queries.
    virtual void SetDbp_dfkhh(const std::string& dfkhh) { (void)dfkhh; }
};

class DbpTradeDelegate {
public:
    virtual ~DbpTradeDelegate() = default;
    // The lock screen's answer: the counterpart holder records, the
    // ordinary account and its password (protected).
    virtual void tradeDBPHZunlockscreen(const platform::CValue& gddms, const std::string& ptzh,
                                        const JySecretText& ptmm) {
        (void)gddms;
        (void)ptzh;
        (void)ptmm;
    }
    // Covers the form with the lock screen again.
    virtual void SwitchDbpLockScreen() {}
    // Takes the lock screen away.
    virtual void SwitchDbpLockScreen2() {}
};
