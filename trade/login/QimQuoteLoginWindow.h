// The login window of the shell's seam as the quote login gives it: no
// window of its own. It keeps the start-up flag, runs the extended-market
// quote login when asked, and at start-up shows the main window and begins
// the main quote start as the start-up login. It owns the quote half of the
// login (made on first need over the shell's host table) and the start-up
// face that half talks to. The trade login replaces it with its own window.
//
// clang-format off
// Selector table (selector -> member):
//   sharedInstance            sharedInstance
//   SetLoginMode:             SetLoginMode
//   IsJyLogin, LoginSfHq, ResetLoginflag, window   same names
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ThreadCheck.h"
#include "trade/login/QimTradeLoginFace.h"
#include "ui/shell/sdk/QimTradeSeams.h"

class QIMCoreSDKDelegate;
class QimQuoteHosts;
class QimTradeLoginHq;

class QimQuoteLoginWindow : public IQimTradeLoginWindowController {
public:
    // The one login window of the process, made on the first call.
    static QimQuoteLoginWindow& sharedInstance();

    // The shell the login works for (not owned; null: none). A different
    // shell drops the quote half, which belongs to the old shell's hosts.
    void Bind(QIMCoreSDKDelegate* pShell);
    QIMCoreSDKDelegate* Shell() const {
        TK_CHECK_MAIN_THREAD({});
        return m_pShell;
    }

    void SetLoginMode(int32_t nMode) override;
    bool IsJyLogin() override { return false; }
    void LoginSfHq() override;
    void ResetLoginflag() override { m_bloginflag = false; }
    tk::CWindow* window() override { return nullptr; }
    void ShowAtStart() override;

    bool m_bmainlogin() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bMainLogin;
    }
    QimStartupLoginFace& Face() {
        TK_CHECK_MAIN_THREAD(m_face);
        return m_face;
    }
    // The quote half over the shared host table, made on first need; null
    // without a shell or a host table.
    QimTradeLoginHq* QuoteLogin();
    // A quote start of either kind is under way (its initHQFlag).
    bool QuoteStartRunning() const;
    // Drops the quote half (its channels go with the host table).
    void DropQuoteLogin();

private:
    QimQuoteLoginWindow();

    QIMCoreSDKDelegate* m_pShell = nullptr;
    QimQuoteHosts* m_pHostsOfLogin = nullptr;  // the table the quote half uses
    bool m_bMainLogin = false;
    bool m_bloginflag = false;  // a trading login; none exists yet
    QimStartupLoginFace m_face{nullptr};
    std::unique_ptr<QimTradeLoginHq> m_pLogin;
};

// The registration of this library at the program's launch: binds the login
// window to the shell, installs it in the seam and the extended-market
// prompt's window function (which runs no window: it asks the quote half's
// extended login at once, or nothing while a quote start runs).
void QimInstallQuoteLoginWindow(QIMCoreSDKDelegate* pShell);
// Undoes the installation when the shell goes (only for that shell).
void QimRemoveQuoteLoginWindow(QIMCoreSDKDelegate* pShell);
