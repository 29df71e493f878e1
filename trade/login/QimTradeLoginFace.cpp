#include "trade/login/QimTradeLoginFace.h"

#include "SessionManager/XLog.h"
#include "platform/ThreadCheck.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimTradeSeams.h"

QimStartupLoginFace::QimStartupLoginFace(QIMCoreSDKDelegate* pShell) : m_pShell(pShell) {}

void QimStartupLoginFace::SetTipsText(const std::string& strText) {
    TK_CHECK_MAIN_THREAD();
    // One line each: a text with a line break would split the log's record.
    std::string line = strText;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    XLOG(qim::mobile::XLOG_INFO, 0, "login tips: %s", line.c_str());
    m_strLastTips = strText;
    m_tips.push_back(strText);
}

void QimStartupLoginFace::logoutsys() {
    TK_CHECK_MAIN_THREAD();
    // Leaving the start-up login leaves the program; a later login has no
    // window to close.
    if (m_bMainLogin && m_pShell != nullptr) m_pShell->TerminateApplication();
}

void QimStartupLoginFace::OnLoginPass() {
    TK_CHECK_MAIN_THREAD();
    if (m_bMainLogin) {
        if (IQimTradeLoginWindowController* pLogin = GetQimTradeLoginWindowController())
            pLogin->SetLoginMode(0);
        m_bMainLogin = false;
        if (m_pShell != nullptr) m_pShell->ShowMainWindow();
    }
    if (m_pShell != nullptr) m_pShell->CheckPopUpInfo();
}

uint64_t QimStartupLoginFace::selectQsid() const {
    TK_CHECK_MAIN_THREAD({});
    if (!m_custom) return 999;
    // A negative stored id reads as its unsigned value, as the field is
    // kept; the search refuses ids of more than 10 digits.
    return static_cast<uint64_t>(static_cast<int64_t>(m_custom->m_ncurqsid()));
}
