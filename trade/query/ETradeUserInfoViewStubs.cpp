// Operations of the query view that other groups build; each does its
// minimum here until its group's source file takes it over (the group that
// implements one removes it from this file).
#include "trade/query/ETradeUserInfoView.h"

// --- Row actions, batches, the inline editor and keys: built with the row
// actions and the contract extension; until then they answer none and do
// nothing. -----------------------------------------------------------------------------
platform::CValue ETradeUserInfoView::GetZqInfo(const std::string&, const std::string&) {
    return {};
}
void ETradeUserInfoView::OnHyzq(int32_t) {}
void ETradeUserInfoView::OnXgCbj2(int32_t) {}
void ETradeUserInfoView::OnCancelAll() {}
void ETradeUserInfoView::OnSelAll() {}
void ETradeUserInfoView::OnHyZqEx() {}
void ETradeUserInfoView::OnZdHyHk() {}
void ETradeUserInfoView::OnYjxgsg() {}
void ETradeUserInfoView::GetServerTradeCCf() {}
void ETradeUserInfoView::OnMsgEnter(const tk::CNotification&) {}
void ETradeUserInfoView::OnArrowDown(const tk::CNotification&) {}
void ETradeUserInfoView::OnArrowUp(const tk::CNotification&) {}
void ETradeUserInfoView::OnBrkfXyzq(const tk::CNotification&) {}
void ETradeUserInfoView::getEnter(int) {}
int ETradeUserInfoView::NumberOfItems(tk::CComboBox*) {
    return 0;
}
std::string ETradeUserInfoView::ObjectValueForItem(tk::CComboBox*, int) {
    return {};
}
