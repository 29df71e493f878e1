// LoginSDXWindowController: the window of the risk assessment a trade login
// may ask for. It shows the assessment page (QimWebViewController_fxcp) in
// a titled, closable window of 750 × 600 and tells its opener how the
// assessment ended: {"MSGTYPE": "qimSDXCheckOK"} when the page ends it,
// {"MSGTYPE": "qimSDXCheckErr"} when the customer closes the window and
// confirms. Closing an unfinished assessment asks first (a sheet); the
// window ends the opener's modal session when it closes.
//
// Ownership: made with tk::MakeRef by the opener, which keeps it; the
// controller owns the window and the page; vcdelegate (the opener) is not
// owned.
//
// Main thread only.
#pragma once

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/WindowController.h"
#include "ui/shell/sdk/QimVCProtocol.h"

class QIMCoreSDKDelegate;
class QimTC50ClientInfo;
class QimWebViewController_fxcp;

class LoginSDXWindowController : public tk::CWindowController, public QimVCProtocol {
public:
    static constexpr const char* kTitle = "风险测评";

    // initWithMyWindow: — the account being logged in; the delegate is the
    // program's service object (not owned).
    LoginSDXWindowController(std::shared_ptr<QimTC50ClientInfo> client,
                             QIMCoreSDKDelegate* pAppDelegate);
    ~LoginSDXWindowController() override;

    void initPara();
    void OnPushVC(const platform::CValue& msg) override;
    bool WindowShouldClose(tk::CWindow* pWindow) override;
    void WindowWillClose(tk::CWindow* pWindow) override;

    QimWebViewController_fxcp* fxcpvc() const { return m_page.get(); }
    const std::shared_ptr<QimTC50ClientInfo>& m_clientinfo() const { return m_client; }
    bool m_checkok() const { return m_bCheckOk; }
    // The close question while it shows (null otherwise).
    tk::CAlert* closeQuestion() const { return m_alert.get(); }

    QimVCProtocol* vcdelegate = nullptr;  // the opener; not owned
    tk::CModalSession sessionCode;        // the opener's session for the window

private:
    void Tell(const char* pszType);

    std::shared_ptr<QimTC50ClientInfo> m_client;
    QIMCoreSDKDelegate* m_appdelegate = nullptr;  // not owned
    tk::TRef<QimWebViewController_fxcp> m_page;
    tk::TRef<tk::CAlert> m_alert;
    bool m_bCheckOk = false;
};
