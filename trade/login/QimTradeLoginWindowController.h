// The login window: one per process, holding the trade login page (the form
// over the trading half, with the quote half when the shell has a host
// table). The start-up login shows it as an ordinary key and main window:
// leaving it ends the program, and once the quotes are ready it opens the
// main window. A later login runs it modally: a trading login closes it and
// switches the main window to ordinary or credit trading.
//
// The window is titled and closable, not resizable, 500 x 320 points of
// content, centred on the main screen; the page fills it.
//
// Ownership: the program's start makes the controller (QimInstallTradeLogin-
// Window) and owns it; it installs itself in the shell's seam and leaves it
// when destroyed. It owns its window, the page and the page's two halves.
// The shell, the trade core and the bridge are not owned and outlive it.
//
// clang-format off
// Selector table (selector -> member):
//   sharedInstance:                  sharedInstance
//   initialize:                      the constructor
//   windowDidLoad, windowWillClose:  windowDidLoad, WindowWillClose
//   IsJyLogin, ResetLoginflag, SetLoginMode:, LoginSfHq   same names
//   m_bmainlogin, setM_bmainlogin:   same names
//   OnLoginQuit, OnLoginOK:, OnLoginPass   same names
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Window.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginFace.h"
#include "ui/shell/sdk/QimTradeSeams.h"

class CustomSetting;
class QIMCoreSDKDelegate;
class QimJyCoreV2;
class QimTradeLoginForm;
class QimTradeLoginHq;
namespace qim::bridge {
class SessionMgrBridge;
}

class QimTradeLoginWindowController : public IQimTradeLoginWindowController,
                                      public QimTradeLoginVCUIDelegate,
                                      public tk::IWindowDelegate {
public:
    static constexpr double kWidth = 500;
    static constexpr double kHeight = 320;

    // pShell, pCore and pBridge are not owned. custom: the quote hub's
    // settings record (may be null).
    QimTradeLoginWindowController(QIMCoreSDKDelegate* pShell, QimJyCoreV2* pCore,
                                  qim::bridge::SessionMgrBridge* pBridge,
                                  std::shared_ptr<CustomSetting> custom);
    ~QimTradeLoginWindowController() override;
    QimTradeLoginWindowController(const QimTradeLoginWindowController&) = delete;
    QimTradeLoginWindowController& operator=(const QimTradeLoginWindowController&) = delete;

    // The installed controller; null before the installation or after it
    // went. The argument of the original is ignored: the first one wins.
    static QimTradeLoginWindowController* sharedInstance(QIMCoreSDKDelegate* pIgnored = nullptr);

    // The window, made with the page on first use.
    tk::CWindow* window() override;
    void windowDidLoad();
    bool IsLoaded() const { return m_loginVC != nullptr; }

    bool IsJyLogin() override { return m_bloginflag; }
    void ResetLoginflag() override { m_bloginflag = false; }
    void SetLoginMode(int32_t nMode) override;
    void LoginSfHq() override;
    // Brings the window front as key and main window (start-up).
    void ShowAtStart() override;
    bool m_bmainlogin() const { return m_bMainLogin; }
    void setM_bmainlogin(bool b) { m_bMainLogin = b; }

    // The extended-market prompt (installed with the window): login mode 0,
    // the extended quote login begun, the window run modally. Nothing while
    // the window is on the screen or a quote start runs in it; the prompt
    // then does not count, and the pages' next request asks again.
    void RunSfLoginPrompt();

    void OnLoginOK(int32_t nCredit) override;
    void OnLoginPass() override;
    void OnLoginQuit() override;

    void WindowWillClose(tk::CWindow* pWindow) override;

    // The page and its halves; null before the window is loaded (the quote
    // half also without a host table).
    QimTradeLoginForm* LoginForm() const { return m_loginVC.get(); }
    QimTradeLoginControllerV2* TradingHalf() const { return m_pLogin.get(); }
    QimTradeLoginHq* QuoteHalf() const { return m_pHq.get(); }

private:
    void CloseWindow();

    QIMCoreSDKDelegate* m_sdkdelegate;         // not owned
    QimJyCoreV2* m_pCore;                      // not owned
    qim::bridge::SessionMgrBridge* m_pBridge;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    bool m_bMainLogin = false;
    bool m_bloginflag = false;
    // Torn down from the last: the quote half (which talks to the page as
    // its face), the page, the window, then the trading half the page drives.
    std::unique_ptr<QimTradeLoginControllerV2> m_pLogin;
    tk::TRef<tk::CWindow> m_window;
    tk::TRef<QimTradeLoginForm> m_loginVC;
    std::unique_ptr<QimTradeLoginHq> m_pHq;
};

// The program's start: makes the login window for the shell over the trade
// core and the bridge and installs it in the shell's seam in place of the
// quote login's, and as the extended-market prompt's window. The caller
// owns the answer; destroying it removes it from both.
std::unique_ptr<QimTradeLoginWindowController> QimInstallTradeLoginWindow(
    QIMCoreSDKDelegate* pShell, QimJyCoreV2* pCore, qim::bridge::SessionMgrBridge* pBridge,
    std::shared_ptr<CustomSetting> custom);
