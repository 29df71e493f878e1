// The login window: the page made once, the start-up and later logins.
#include "trade/login/QimTradeLoginWindowController.h"

#include "platform/ui/Application.h"
#include "trade/login/QimTradeLoginForm.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"

namespace {

// The installed controller (not owned: the program's start owns it).
QimTradeLoginWindowController* g_pShared = nullptr;

}  // namespace

QimTradeLoginWindowController::QimTradeLoginWindowController(QIMCoreSDKDelegate* pShell,
                                                             QimJyCoreV2* pCore,
                                                             qim::bridge::SessionMgrBridge* pBridge,
                                                             std::shared_ptr<CustomSetting> custom)
    : m_sdkdelegate(pShell), m_pCore(pCore), m_pBridge(pBridge), m_custom(std::move(custom)) {}

QimTradeLoginWindowController::~QimTradeLoginWindowController() {
    TK_CHECK_MAIN_THREAD();
    if (g_pShared == this) {
        g_pShared = nullptr;
        QimQuoteHosts::SetSfLoginPrompt(nullptr);
    }
    if (GetQimTradeLoginWindowController() == this) SetQimTradeLoginWindowController(nullptr);
    if (m_window) {
        m_window->SetDelegate(nullptr);
        m_window->Close();
    }
    if (m_loginVC) m_loginVC->uiDelegate = nullptr;
    if (m_pLogin) m_pLogin->uiDelegate = nullptr;
}

QimTradeLoginWindowController* QimTradeLoginWindowController::sharedInstance(QIMCoreSDKDelegate*) {
    TK_CHECK_MAIN_THREAD({});
    return g_pShared;
}

tk::CWindow* QimTradeLoginWindowController::window() {
    TK_CHECK_MAIN_THREAD({});
    if (!m_window) {
        m_window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight),
                                            tk::kStyleTitled | tk::kStyleClosable);
        m_window->SetDelegate(this);
        m_window->Center();
        windowDidLoad();
    }
    return m_window.get();
}

void QimTradeLoginWindowController::windowDidLoad() {
    TK_CHECK_MAIN_THREAD();
    if (m_loginVC || !m_window) return;
    m_pLogin = std::make_unique<QimTradeLoginControllerV2>(m_pCore, m_pBridge, m_custom);
    m_pLogin->uiDelegate = this;
    m_pLogin->window = m_window.get();
    m_pLogin->m_bmainlogin = m_bMainLogin;
    m_loginVC =
        tk::MakeRef<QimTradeLoginForm>(m_sdkdelegate, m_pLogin.get(), m_pCore, m_pBridge, m_custom);
    m_loginVC->uiDelegate = this;
    m_loginVC->bmainlogin = m_bMainLogin;
    // The quote half over the shell's host table, driven by the page's face.
    if (QimQuoteHosts* pHosts = QimQuoteHosts::Shared(); pHosts && m_sdkdelegate) {
        m_pHq = std::make_unique<QimTradeLoginHq>(m_sdkdelegate, m_loginVC.get(), pHosts);
        m_pHq->SetCustomSetting(m_custom.get());
        m_loginVC->SetQuoteLogin(m_pHq.get());
        QimTradeLoginHq* pHq = m_pHq.get();
        m_pLogin->initHQPara = [pHq] { pHq->initHQPara(); };
        m_pLogin->GetStockChain = [pHq] { pHq->GetStockChain(); };
    }
    const std::string title = m_pLogin->m_strappname;
    m_window->SetTitle(title);
    tk::CView* pPage = m_loginVC->View();
    pPage->SetFrame(tk::CRect(tk::CPoint{0, 0}, m_window->ContentSize()));
    pPage->SetAutoresizingMask(tk::kResizeWidth | tk::kResizeHeight);
    m_window->ContentView()->AddSubview(pPage);
}

void QimTradeLoginWindowController::SetLoginMode(int32_t nMode) {
    TK_CHECK_MAIN_THREAD();
    m_bMainLogin = nMode != 0;
    if (m_loginVC) m_loginVC->bmainlogin = m_bMainLogin;
    if (m_pLogin) m_pLogin->m_bmainlogin = m_bMainLogin;
}

void QimTradeLoginWindowController::LoginSfHq() {
    TK_CHECK_MAIN_THREAD();
    if (m_pHq) m_pHq->OnConSfHq();
}

void QimTradeLoginWindowController::ShowAtStart() {
    TK_CHECK_MAIN_THREAD();
    SetLoginMode(1);
    window()->MakeKeyAndOrderFront();
    m_loginVC->ViewDidAppear();
}

void QimTradeLoginWindowController::RunSfLoginPrompt() {
    TK_CHECK_MAIN_THREAD();
    tk::CWindow* pWindow = window();
    // A second modal run of a window on the screen, or a second start in
    // the quote half, would break the login under way.
    if (pWindow->IsVisible() || (m_pHq && m_pHq->initHQFlag())) {
        if (QimQuoteHosts* pHosts = QimQuoteHosts::Shared()) pHosts->m_lastPopsfTime = 0;
        return;
    }
    SetLoginMode(0);
    LoginSfHq();
    tk::CApplication::Shared().RunModalForWindow(pWindow);
}

void QimTradeLoginWindowController::CloseWindow() {
    if (m_window) m_window->Close();
}

void QimTradeLoginWindowController::OnLoginQuit() {
    TK_CHECK_MAIN_THREAD();
    CloseWindow();
    if (m_bMainLogin && m_sdkdelegate) m_sdkdelegate->TerminateApplication();
}

void QimTradeLoginWindowController::OnLoginOK(int32_t nCredit) {
    TK_CHECK_MAIN_THREAD();
    m_bloginflag = true;
    // The start-up login goes on with the quotes in the same window.
    if (m_bMainLogin) return;
    CloseWindow();
    if (!m_sdkdelegate) return;
    if (nCredit == 0)
        m_sdkdelegate->SwitchJy();
    else
        m_sdkdelegate->SwitchXyJy();
}

void QimTradeLoginWindowController::OnLoginPass() {
    TK_CHECK_MAIN_THREAD();
    CloseWindow();
    if (!m_sdkdelegate) return;
    if (m_bMainLogin) {
        SetLoginMode(0);
        m_sdkdelegate->ShowMainWindow();
    }
    m_sdkdelegate->CheckPopUpInfo();
}

void QimTradeLoginWindowController::WindowWillClose(tk::CWindow* pWindow) {
    TK_CHECK_MAIN_THREAD();
    if (tk::CApplication::Shared().ModalWindow() == pWindow) tk::CApplication::Shared().StopModal();
    if (m_pHq) m_pHq->OnQuitSfHq();
}

std::unique_ptr<QimTradeLoginWindowController> QimInstallTradeLoginWindow(
    QIMCoreSDKDelegate* pShell, QimJyCoreV2* pCore, qim::bridge::SessionMgrBridge* pBridge,
    std::shared_ptr<CustomSetting> custom) {
    TK_CHECK_MAIN_THREAD({});
    auto p =
        std::make_unique<QimTradeLoginWindowController>(pShell, pCore, pBridge, std::move(custom));
    g_pShared = p.get();
    SetQimTradeLoginWindowController(p.get());
    QimQuoteHosts::SetSfLoginPrompt([] {
        if (QimTradeLoginWindowController* pLogin = QimTradeLoginWindowController::sharedInstance())
            pLogin->RunSfLoginPrompt();
    });
    return p;
}
