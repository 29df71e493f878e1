// Operations of the query view that other groups build; each does its
// minimum here until its group's source file takes it over (the group that
// implements one removes it from this file).
#include "trade/query/ETradeUserInfoView.h"

// --- Answers, refresh and sorting (ETradeUserInfoViewAnswers.cpp) ------------------------
// Until the catalogue sends, a refresh leaves nothing in flight.
void ETradeUserInfoView::refreshpage() {
    stopanimate();
}
void ETradeUserInfoView::refreshpage1() {
    stopanimate();
}
void ETradeUserInfoView::refreshpage2() {
    stopanimate();
}
void ETradeUserInfoView::refreshpage3() {
    stopanimate();
}
void ETradeUserInfoView::refreshpageWithDate() {
    stopanimate();
}
void ETradeUserInfoView::OnTradeRecv(const tk::CNotification&) {}
// An answer nobody reads yet is a lost answer: the busy mark ends.
void ETradeUserInfoView::OnReceiveData(platform::CValue*, platform::CValue*) {
    stopanimate();
}
void ETradeUserInfoView::OnTradeRecv1(platform::CValue*, platform::CValue*) {
    stopanimate();
}
void ETradeUserInfoView::ResetZjgf(int32_t) {}
void ETradeUserInfoView::SortDataArray() {}
void ETradeUserInfoView::initGridFrame(const std::shared_ptr<ParseRecv>&, int32_t) {}
int32_t ETradeUserInfoView::GetSelectRowCount() {
    return 0;
}

// --- Rows (ETradeUserInfoViewRows.cpp) ------------------------------------------------
void ETradeUserInfoView::handleResult(int32_t, int32_t) {
    showAlertFlag = false;
}

// --- Grid (ETradeUserInfoViewGrid.cpp) -----------------------------------------------
void ETradeUserInfoView::SxYxjSz() {}
void ETradeUserInfoView::SaveYxjSz() {}
void ETradeUserInfoView::ClearAllYxjSz() {}

// --- Cells (ETradeUserInfoViewCells.cpp) ----------------------------------------------
int ETradeUserInfoView::NumberOfRows(tk::CTableView*) {
    return static_cast<int>(showDataArray.size());
}
void ETradeUserInfoView::ResetSortField() {}
void ETradeUserInfoView::setColumnName(MyNSTableColumn* pColumn, int32_t nSortType) {
    pColumn->ShowSortInfo(nSortType);
}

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
void ETradeUserInfoView::CleanBorrowingForm() {}
