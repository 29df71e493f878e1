#include "trade/login/QimTradeLoginFace.h"

QimStartupLoginFace::QimStartupLoginFace(QIMCoreSDKDelegate* pShell) : m_pShell(pShell) {}

void QimStartupLoginFace::SetTipsText(const std::string& strText) {
    m_strLastTips = strText;
    m_tips.push_back(strText);
}

void QimStartupLoginFace::logoutsys() {}

void QimStartupLoginFace::OnLoginPass() {}

uint64_t QimStartupLoginFace::selectQsid() const {
    return 999;
}
