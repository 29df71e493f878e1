// The panels of one security as the composite pages above them reach them
// (the bid/ask, tick, base-information and chart pages inside the stock
// information page), without naming the libraries that make them. A page
// without the interface is not asked (dynamic_cast).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/Value.h"

class QimMacBaseViewController;

// The bid/ask page and the chart pages.
class IQimMarketPane {
public:
    virtual ~IQimMarketPane() = default;
    // The limit prices of a security ("ZQCODE", "ZQSETCODE" and the values);
    // a pane that draws none ignores them.
    virtual void UpdateZdxPrice(const platform::CValue& dict) { (void)dict; }
    // Drops the security and the data shown.
    virtual void cleanscreen() = 0;
    // The context menu for the host's mode (the bid/ask page: without the
    // quick trades in mode 2); a pane without a menu ignores it.
    virtual void ResetMenu(int32_t nMode) { (void)nMode; }
};

// The tick page.
class IQimTickPane {
public:
    virtual ~IQimTickPane() = default;
    // Whether the panel draws its dividers (and the more-details link).
    virtual void ShowDividflag(bool bFlag) = 0;
};

// The base-information page.
class IQimBaseInfoPane {
public:
    virtual ~IQimBaseInfoPane() = default;
    // Fixes the grid's base line; the panel then asks its host for no other
    // height.
    virtual void SetBaseLine(int32_t n) = 0;
    // The tick page told the price decimals of each snapshot (not owned,
    // held weakly; null, or a page that is no tick page: none).
    virtual void SetTickPage(QimMacBaseViewController* pTick) = 0;
};
