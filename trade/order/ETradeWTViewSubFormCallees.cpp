// Steps of the sub-forms (repayment, IPO subscription, contract extension,
// collateral transfer) that the input and login steps call; the sub-forms'
// own files give them their work. Until then an order button of those kinds
// sends nothing and no counterpart data is remembered.
#include "trade/order/ETradeWTView.h"

void ETradeWTView::xjhkdoBuySell() {}

void ETradeWTView::xjGhRqfydoBuySell() {}

void ETradeWTView::xgsgdoBuySell() {}

void ETradeWTView::hyzqdoBuySell() {}

void ETradeWTView::getXJHKData() {}

bool ETradeWTView::HasDbpMemory(const std::string&) const {
    return false;
}

void ETradeWTView::ApplyDbpMemory(const std::string&) {}
