// MessageCenter: the broker message page ("消息中心"). It keeps the messages
// the broker's servers push during a session (an HTML text or a web
// address), shows one at a time in a web view with previous and next
// buttons and a position counter "n/count", and opens its window by itself
// when a message arrives once the main window is up. Made afresh and run
// modally, it also shows the one-off notices of the service hub: a plain
// notice, the notice of a credit-contract extension with an acceptance
// checkbox, and a short confirmation (RunNotice).
//
// Pushed texts are outside input. They are shown as HTML with the page's
// own scripts off (markup and line breaks still render); web addresses load
// as web pages with scripts on. A link that asks for a new window opens in
// the desktop's browser when it is http or https; any other new-window
// request is dropped, so a message cannot load "file:" or the program's own
// schemes in place.
//
// Messages arrive as "MSG_POPUP_INFO" notifications: the text or address is
// the entry "OBJECT" of the notification's data (or of its user
// information), and "MSGTYPE" = "HTTPREQUEST" marks an address. An empty
// text is ignored. Every message of the session is kept.
//
// Ownership: the page is a toolkit object (tk::MakeRef). It does not hold
// its window runner (m_window) nor its service object; both must outlive
// it. It observes the default notification centre from construction to
// destruction. Main thread only.
//
// clang-format off
// Selector                                 Method
// initWithNibName:bundle:                  the constructor
// OnPopInfo:                               OnPopInfo
// ShowQsNotify:  ShowQsNotify_http:        ShowQsNotify  ShowQsNotify_http
// ShowNotify  ShowModal:  ShowInfo:        the same names
// GetWindowFrame                           GetWindowFrame
// doneButtonClick: preButtonClick: nextButtonClick:   the same names
// OnClickLjbut  OnCancelClick              the same names
// webView:decidePolicyForNewWindowAction:...          DecidePolicyForNewWindow
// OnCloseWindowController                  OnCloseWindowController
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/ViewController.h"
#include "platform/ui/controls/WebView.h"
#include "ui/widgets/QimWindowController.h"
#include "ui/widgets/QimWndDelegate.h"

class QIMCoreSDKDelegate;

class MessageCenter : public tk::CViewController,
                      public QimWndDelegate,
                      public tk::IWebPolicyDelegate,
                      public tk::IWebFrameLoadDelegate,
                      public tk::IWebUIDelegate {
public:
    // The standing window and the three notices.
    static constexpr double kWindowWidth = 590;
    static constexpr double kWindowHeight = 400;
    static constexpr double kZqxzWidth = 585;
    static constexpr double kZqxzHeight = 407;
    static constexpr double kZqqzWidth = 304;
    static constexpr double kZqqzHeight = 193;
    // Tags of the buttons ShowModal adds.
    static constexpr int kTagAcceptBox = 1224;
    static constexpr int kTagCancel = 1225;
    // Notification names and keys.
    static constexpr const char* kTitle = "消息中心";
    static constexpr const char* kMsgBrkFxyZq = "MSG_JY_BRKFXYZQ";
    static constexpr const char* kInfo = "INFO";
    static constexpr const char* kMsgType = "MSGTYPE";
    static constexpr const char* kObject = "OBJECT";
    static constexpr const char* kTypeContent = "CONTENT";
    static constexpr const char* kTypeHttp = "HTTPREQUEST";
    // The user information entry of "MSG_JY_BRKFXYZQ" that repeats the
    // asking view's id (the notification's object is the id itself).
    static constexpr const char* kViewId = "VIEWID";

    // One message: the text or address and its kind.
    struct CMsgInfo {
        std::string INFO;
        std::string MSGTYPE;  // kTypeContent or kTypeHttp
    };

    // The notice kinds of RunNotice.
    enum class ENotice { kPlain, kZqxz, kZqqz };

    // pSdk: the service object (not owned; may be null: no main view frame).
    explicit MessageCenter(QIMCoreSDKDelegate* pSdk);
    ~MessageCenter() override;
    MessageCenter(const MessageCenter&) = delete;
    MessageCenter& operator=(const MessageCenter&) = delete;

    // A new page in a new modal runner with the kind's title and size shows
    // text and runs modally; returns when the notice closes. Nothing for an
    // empty text. The plain notice is titled "提示" whatever strTitle says.
    static void RunNotice(QIMCoreSDKDelegate* pSdk, ENotice nKind, const std::string& text,
                          const std::string& strTitle, int64_t nViewId);

    // A pushed message (see the header comment).
    void OnPopInfo(const tk::CNotification& n);
    // Appends a text message (line ends become "<br>", every "。" gets one
    // after it, the arrival time goes first unless in the extension-notice
    // mode) and shows it; an empty text is ignored.
    void ShowQsNotify(const std::string& text);
    // Appends an address message unchanged and shows it; empty: ignored.
    void ShowQsNotify_http(const std::string& address);
    // Opens the standing window without centring it.
    void ShowNotify();
    // Prepares a one-off notice (adds the mode's buttons, shows the text);
    // an empty text does nothing.
    void ShowModal(const std::string& text);
    // Shows message nIndex (out of range: the last) once the view is loaded.
    void ShowInfo(int nIndex);
    // The standing window's place: 590 × 400 at the main view's right edge,
    // y the larger of the main view's and the window's current y.
    tk::CRect GetWindowFrame();
    // The main window has been shown: opens the window when a message waits.
    void MainFrameShown();

    void doneButtonClick();
    void preButtonClick();
    void nextButtonClick();
    void OnClickLjbut();
    void OnCancelClick();
    void OnCloseWindowController() override {}

    // The text with the line-end and "。" rules of ShowQsNotify applied.
    static std::string FormatQsText(const std::string& text);

    // --- Fields ---
    const std::vector<CMsgInfo>& m_infoarr() const { return m_msgs; }
    int m_nmsgindex() const { return m_nIndex; }
    QimWindowRunner* m_window() const { return m_pWindow; }
    void setM_window(QimWindowRunner* p) { m_pWindow = p; }
    bool m_bmodalflag() const { return m_bModal; }
    bool m_bnewmsgflag() const { return m_bNewMsg; }
    void setM_bnewmsgflag(bool b) { m_bNewMsg = b; }
    bool m_bmainframeflag() const { return m_bMainFrame; }
    void setM_bmainframeflag(bool b) { m_bMainFrame = b; }
    bool m_bkfxyzqflag() const { return m_bZqxz; }
    void setM_bkfxyzqflag(bool b) { m_bZqxz = b; }
    bool m_bkfxyzqtsflag() const { return m_bZqqz; }
    void setM_bkfxyzqtsflag(bool b) { m_bZqqz = b; }
    int64_t m_viewid() const { return m_nViewId; }
    void setM_viewid(int64_t n) { m_nViewId = n; }
    // Kept for a caller's text; the page shows nothing of it.
    const std::string& m_strinfo() const { return m_strInfo; }
    void setM_strinfo(const std::string& s) { m_strInfo = s; }
    // The controls (null before the view is loaded).
    tk::CWebView* m_webView() const { return m_pWeb.get(); }
    tk::CButton* m_bokbut() const { return m_pOk.get(); }
    tk::CButton* m_prebut() const { return m_pPrev.get(); }
    tk::CButton* m_nextbut() const { return m_pNext.get(); }
    tk::CTextField* m_texttip() const { return m_pTextTip.get(); }
    tk::CTextField* m_numtip() const { return m_pNumTip.get(); }

    // --- Web view delegates ---
    tk::EWebPolicy DecidePolicyForNewWindow(tk::CWebView* pView, const std::string& strUrl,
                                            const std::string& strFrameName) override;

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewWillAppear() override;

private:
    void Append(CMsgInfo msg);
    void PlaceModalButtons();
    tk::CButton* ModalButton(int nTag) const;
    // The buttons' actions hold the page weakly: the view may outlive the
    // page in its window.
    tk::TWeakRef<MessageCenter> Weak() { return tk::TWeakRef<MessageCenter>(this); }

    QIMCoreSDKDelegate* m_pSdk;            // not owned
    QimWindowRunner* m_pWindow = nullptr;  // not owned
    std::vector<CMsgInfo> m_msgs;
    int m_nIndex = -1;
    bool m_bModal = false;
    bool m_bNewMsg = false;
    bool m_bMainFrame = false;
    bool m_bZqxz = false;
    bool m_bZqqz = false;
    int64_t m_nViewId = 0;
    std::string m_strInfo;
    uint64_t m_nObserver = 0;
    tk::TRef<tk::CWebView> m_pWeb;
    tk::TRef<tk::CButton> m_pOk;
    tk::TRef<tk::CButton> m_pPrev;
    tk::TRef<tk::CButton> m_pNext;
    tk::TRef<tk::CTextField> m_pTextTip;
    tk::TRef<tk::CTextField> m_pNumTip;
};
