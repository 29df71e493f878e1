// The risk-assessment window.
#include "ui/web/LoginSDXWindowController.h"

#include "base/clib/LogFile.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/WindowHost.h"
#include "ui/web/QimWebViewController_fxcp.h"

using platform::CValue;

LoginSDXWindowController::LoginSDXWindowController(std::shared_ptr<QimTC50ClientInfo> client,
                                                   QIMCoreSDKDelegate* pAppDelegate)
    : m_client(std::move(client)), m_appdelegate(pAppDelegate) {
    TK_CHECK_MAIN_THREAD();
    const tk::CRect screen = tk::MainScreenFrame();
    // On a 1440 × 900 screen this origin is (470, 290). It is only a starting place, since
    // initPara centres the window once it shows.
    const tk::CRect content(screen.size.width / 2 - 250, screen.size.height / 2 - 160,
                            QimWebViewController_fxcp::kWidth, QimWebViewController_fxcp::kHeight);
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(content, tk::kStyleTitled | tk::kStyleClosable);
    // Must come before initPara, which reaches the window through Window().
    SetWindow(window.get());
    window->SetDelegate(this);
    initPara();
}

// A window still open when its opener goes takes its session with it.
LoginSDXWindowController::~LoginSDXWindowController() {
    // The page is reference counted and may outlive this object, so its raw pointer back is
    // cleared first.
    if (m_page) m_page->vcdelegate = nullptr;
    if (!IsWindowLoaded()) return;
    tk::CWindow* pWindow = Window();
    pWindow->SetDelegate(nullptr);
    // WindowWillClose resets sessionCode after ending the session, so a value still set here means
    // the window never closed and its session is still to be ended.
    if (sessionCode != tk::CModalSession()) {
        tk::CApplication::Shared().EndModalSession(sessionCode);
        pWindow->OrderOut();
    }
}

void LoginSDXWindowController::initPara() {
    m_bCheckOk = false;
    tk::CWindow* pWindow = Window();
    pWindow->SetTitle(kTitle);
    m_page = tk::MakeRef<QimWebViewController_fxcp>(QimWebViewController_fxcp::kPagePath, m_client,
                                                    m_appdelegate);
    m_page->vcdelegate = this;
    ShowWindow();
    pWindow->Center();
    pWindow->SetContentView(m_page->View());
}

void LoginSDXWindowController::Tell(const char* pszType) {
    if (vcdelegate == nullptr) return;
    CValue msg = CValue::Dictionary();
    msg.Set("MSGTYPE", CValue::Text(pszType));
    vcdelegate->OnPushVC(msg);
}

void LoginSDXWindowController::OnPushVC(const CValue& msg) {
    TK_CHECK_MAIN_THREAD();
    if (msg.Get("MSGTYPE").AsText() != "qimSDXCheckOK") return;
    // Set before Close(), so that a WindowShouldClose call on the way finds it true and does not
    // raise the question.
    m_bCheckOk = true;
    Tell("qimSDXCheckOK");
    Close();
}

bool LoginSDXWindowController::WindowShouldClose(tk::CWindow* pWindow) {
    TK_CHECK_MAIN_THREAD(false);
    // The flag means "may close", not "assessment passed": a confirmed close sets it as well.
    if (m_bCheckOk) return true;
    if (m_alert) return false;  // the question shows already
    m_alert = tk::MakeRef<tk::CAlert>();
    m_alert->SetAlertStyle(tk::kAlertStyleInformational);
    m_alert->SetMessageText("提示");
    m_alert->SetInformativeText("是否关闭适当性评测窗口？");
    m_alert->AddButton("继续评测");
    m_alert->AddButton("关闭");
    // The captured reference keeps the controller alive until the sheet is answered.
    tk::TRef<LoginSDXWindowController> self(this);
    m_alert->BeginSheetModalForWindow(pWindow, [self](int nResult) {
        self->m_alert = nullptr;
        // The page may have ended the assessment while the question was showing. The opener has
        // then been told qimSDXCheckOK and must not get qimSDXCheckErr on top.
        if (nResult != tk::kAlertSecondButtonReturn || self->m_bCheckOk) return;
        self->m_bCheckOk = true;
        self->Tell("qimSDXCheckErr");
        self->Close();
    });
    return false;
}

void LoginSDXWindowController::WindowWillClose(tk::CWindow*) {
    TK_CHECK_MAIN_THREAD();
    clibLogFile("windowWillClose\n");
    if (m_page) {
        // The page is cut off from this controller and the account before the session ends, so
        // nothing it still does reaches the opener through here.
        m_page->vcdelegate = nullptr;
        m_page->setM_clientinfo(nullptr);
    }
    m_client.reset();
    tk::CApplication::Shared().EndModalSession(sessionCode);
    sessionCode = tk::CModalSession();
}
