// A market pane as the composite pages above it reach it (the bid/ask page
// and the chart pages inside the stock information page): its security's
// limit prices and its clearing. A page without the interface is not
// asked (dynamic_cast).
//
// Main thread only.
#pragma once

#include "platform/Value.h"

class IQimMarketPane {
public:
    virtual ~IQimMarketPane() = default;
    // The limit prices of a security ("ZQCODE", "ZQSETCODE" and the values);
    // a pane that draws none ignores them.
    virtual void UpdateZdxPrice(const platform::CValue& dict) { (void)dict; }
    // Drops the security and the data shown.
    virtual void cleanscreen() = 0;
};
