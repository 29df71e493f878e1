// The user's own deals as the trade side registers them with the hub under
// "qimHqggJyBsData" (the settings object copies the tree): account →
// "<setcode>-<code>" → "cccbj" (cost price), "date" (the trade dates) and
// "<yyyymmdd>" (that day's deals: "time", "mmfx" 0 buy and 1 sell, "cjjg"
// the price, "cjsl" the quantity). Both charts read it: the intraday chart
// by minute, the candlestick chart by day.
#pragma once

#include <cstdint>

#include "platform/Value.h"
#include "ui/quote/EQimSinHqInfo.h"

class IConfigServices;

// Deals summed by side.
struct CDealSum {
    bool bBuy = false, bSell = false;
    int64_t nBuyQty = 0, nSellQty = 0;
    double fBuyAmount = 0, fSellAmount = 0;

    static float Average(double fAmount, int64_t nQty);
    float BuyAverage() const { return Average(fBuyAmount, nBuyQty); }
    float SellAverage() const { return Average(fSellAmount, nSellQty); }
    // One deal record added; a direction other than buy or sell is ignored.
    void Add(const platform::CValue& deal);
};

// A number of the tree as a float (a number, or a text's leading number);
// NaN stays NaN, so that it fails every range test. 0 when absent.
float DealFloat(const platform::CValue* pValue);
int32_t DealInt(const platform::CValue* pValue);

// The security's record: the main trading account's (the tree's first
// account when the host names none), under "<setcode>-<code>"; null when
// there is none.
const platform::CValue* FindDealRecord(const platform::CValue& tree, IConfigServices* pHost,
                                       const EQimSinHqInfo& info);
