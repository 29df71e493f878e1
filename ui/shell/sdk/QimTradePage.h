// The order page as the pages below the trading libraries reach it (the
// stock information composite's quick-order panes): made through the page
// class table by the name "QimTradeController" and used through this
// interface (dynamic_cast). The placeholder page of that name does not
// implement it, so a caller then does nothing.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/Value.h"

class IQimTradePage {
public:
    virtual ~IQimTradePage() = default;
    // The size the order form is built with; set before the view loads.
    virtual void setM_fwtwidth(float fWidth) = 0;
    virtual void setM_fwtheight(float fHeight) = 0;
    // Binds the form to the account of the host type (1 credit).
    virtual void UpdateHostType(int32_t nHostType) = 0;
    // Clears the form.
    virtual void cleanscreen() = 0;
    // A security chosen elsewhere: an array whose first element is its
    // record.
    virtual void InitWithGGInfos(const platform::CValue& arr) = 0;
};
