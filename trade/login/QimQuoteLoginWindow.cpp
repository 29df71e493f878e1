#include "trade/login/QimQuoteLoginWindow.h"

#include "platform/SharedObjects.h"

#include "platform/ThreadCheck.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"

QimQuoteLoginWindow& QimQuoteLoginWindow::sharedInstance() {
    // The seam and the prompt name it until the shell removes it; its owner
    // releases it after that.
    static platform::TSharedSlot<QimQuoteLoginWindow> s_slot;
    return s_slot.Get(
        [] { return std::unique_ptr<QimQuoteLoginWindow>(new QimQuoteLoginWindow()); });
}

QimQuoteLoginWindow::QimQuoteLoginWindow() = default;

void QimQuoteLoginWindow::Bind(QIMCoreSDKDelegate* pShell) {
    TK_CHECK_MAIN_THREAD();
    if (pShell != m_pShell) DropQuoteLogin();
    m_pShell = pShell;
    m_face.SetShell(pShell);
}

void QimQuoteLoginWindow::SetLoginMode(int32_t nMode) {
    TK_CHECK_MAIN_THREAD();
    m_bMainLogin = nMode != 0;
    m_face.setM_bmainlogin(m_bMainLogin);
}

QimTradeLoginHq* QimQuoteLoginWindow::QuoteLogin() {
    TK_CHECK_MAIN_THREAD({});
    QimQuoteHosts* pHosts = QimQuoteHosts::Shared();
    if (m_pShell == nullptr || pHosts == nullptr) return nullptr;
    if (m_pLogin && pHosts == m_pHostsOfLogin) return m_pLogin.get();
    DropQuoteLogin();
    std::shared_ptr<CustomSetting> custom =
        QimCore::sharedInstanceios(m_pShell)->GetCustomSetting();
    m_face.SetCustomSetting(custom);
    m_pLogin = std::make_unique<QimTradeLoginHq>(m_pShell, &m_face, pHosts);
    m_pLogin->SetCustomSetting(custom.get());
    m_pHostsOfLogin = pHosts;
    return m_pLogin.get();
}

void QimQuoteLoginWindow::DropQuoteLogin() {
    TK_CHECK_MAIN_THREAD();
    m_pLogin.reset();
    m_pHostsOfLogin = nullptr;
    m_face.SetCustomSetting(nullptr);
}

bool QimQuoteLoginWindow::QuoteStartRunning() const {
    TK_CHECK_MAIN_THREAD({});
    return m_pLogin && m_pLogin->initHQFlag();
}

void QimQuoteLoginWindow::LoginSfHq() {
    TK_CHECK_MAIN_THREAD();
    if (QimTradeLoginHq* pLogin = QuoteLogin()) pLogin->OnConSfHq();
}

void QimQuoteLoginWindow::ShowAtStart() {
    TK_CHECK_MAIN_THREAD();
    // No window to bring front: the main window comes at once, and the
    // quotes follow as the quotes-only button would start them.
    if (m_pShell != nullptr) m_pShell->ShowMainWindow();
    if (QimTradeLoginHq* pLogin = QuoteLogin()) pLogin->initHQPara();
}

void QimInstallQuoteLoginWindow(QIMCoreSDKDelegate* pShell) {
    QimQuoteLoginWindow& window = QimQuoteLoginWindow::sharedInstance();
    window.Bind(pShell);
    SetQimTradeLoginWindowController(&window);
    QimQuoteHosts::SetSfLoginPrompt([] {
        // The extended-market prompt of a later login: no window to run
        // modally, so the login starts at once.
        IQimTradeLoginWindowController* pLogin = GetQimTradeLoginWindowController();
        if (pLogin == nullptr) return;
        // A quote start of either kind under way refuses the extended one.
        // The running start keeps its login mode (the start-up login ends
        // as one), and the prompt does not count: the pages' next request
        // for the extended channel asks again.
        QimQuoteLoginWindow& window = QimQuoteLoginWindow::sharedInstance();
        if (pLogin == &window && window.QuoteStartRunning()) {
            if (QimQuoteHosts* pHosts = QimQuoteHosts::Shared()) pHosts->m_lastPopsfTime = 0;
            return;
        }
        pLogin->SetLoginMode(0);
        pLogin->LoginSfHq();
    });
}

void QimRemoveQuoteLoginWindow(QIMCoreSDKDelegate* pShell) {
    QimQuoteLoginWindow& window = QimQuoteLoginWindow::sharedInstance();
    if (window.Shell() != pShell) return;
    window.Bind(nullptr);
    if (GetQimTradeLoginWindowController() == &window) SetQimTradeLoginWindowController(nullptr);
    QimQuoteHosts::SetSfLoginPrompt(nullptr);
}
