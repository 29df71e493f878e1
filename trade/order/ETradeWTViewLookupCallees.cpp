// Operations the security lookup calls that the form's input, life-cycle,
// quote and sending groups give their whole work to; here only what the
// lookup needs of them.
#include "trade/order/ETradeWTView.h"

void ETradeWTView::OnShowGpName(const std::string& name) {
    m_strzqmc = name;
    if (gpnameLabel) gpnameLabel->SetStringValue(name.empty() ? "" : m_strzqdm + "  " + name);
}

void ETradeWTView::OnShowGpName2() {}

// The lookup restarted on the chosen market, as the quote's answer does.
void ETradeWTView::QueryGpInfo() {
    OnUpdateSetCode(m_nsuresetcode, true);
}

void ETradeWTView::QueryGpInfo2() {
    OnUpdateSetCode(m_nsuresetcode, true);
}

void ETradeWTView::ProcessQueryInfo() {}

void ETradeWTView::SyncSaveDate(const platform::CValue&) {}
