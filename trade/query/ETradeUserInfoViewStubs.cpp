// Operations of the query view that other groups build; each does its
// minimum here until its group's source file takes it over (the group that
// implements one removes it from this file).
#include "trade/query/ETradeUserInfoView.h"

// --- Row actions, batches, the inline editor and keys: built with the row
// actions and the contract extension; until then they answer none and do
// nothing. -----------------------------------------------------------------------------
void ETradeUserInfoView::CleanBorrowingForm() {}
