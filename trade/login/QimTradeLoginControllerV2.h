// The trade login page's trading half: the login exchange (connect, the
// optional channel shake, login request 100), the login answer with its
// customer-number and fund-account rows, the holder accounts (1122) and the
// login's completion ("MSG_LOGIN_OK", the active client, the accounts used
// before), and the failure path that drops the account.
//
// The page keeps what the form chose (broker, host type, account type,
// security mode, virtual branch) and the busy state of its indicator and
// login button; the form's controls set those fields.
//
// Secrets: the password and the communication password are held as
// protected texts (JySecretText) and only leave the page inside request 100
// and 1122, whose texts the bridge never logs.
//
// clang-format off
// Selector table (selector -> member):
//   CheckInput, SetVirtualYybID         same names
//   getQSLoginMode:hostType:            getQSLoginMode
//   getBranchID:hostType:               getBranchID
//   GetSecureTypeCount, GetSecureType:, GetSecurePrompt:, GetSecureMode:   same names
//   GetSecureModeFromType:, GetSecurePromptFromType:, AutoChangeSecure:   same names
//   doneButtonClick                     doneButtonClick
//   OnSqsLabelClick, OnYhtkLabelClick   same names
//   toDoLogin:password:                 toDoLogin
//   OnConnected:Session:                OnConnected
//   OnSSLShake:Session:                 OnSSLShake
//   Send100Login:Session:Stage:         Send100Login
//   IsNeedYybInfo                       IsNeedYybInfo
//   OnLoginJy:Session:                  OnLoginJy
//   FetchGDDM:, OnGDDM:Sessionid:       FetchGDDM, OnGDDM
//   OnEndedLogin:, DoLoginOK:, DoLoginFail:   same names
//   SendLoginOKMsg:, ClearLoginInfo, TipLoginedZh   same names
//   handleResult:withResult:withTag:    handleResult
//   dealErrorFocus:                     dealErrorFocus
// clang-format on
//
// Threads: main thread only (checked); the bridge answers there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "trade/core/JYQSInfo.h"
#include "trade/core/JySecretText.h"
#include "trade/core/QimTC50ClientInfo.h"

class CustomSetting;
class QimJyCoreV2;
namespace qim::bridge {
class SessionMgrBridge;
}
namespace tk {
class CWindow;
}

// The login window as the page sees it.
class QimTradeLoginVCUIDelegate {
public:
    virtual ~QimTradeLoginVCUIDelegate() = default;
    // A trading login completed: nCredit is the main fund account's credit flag.
    virtual void OnLoginOK(int32_t nCredit) = 0;
    virtual void OnLoginPass() {}
    virtual void OnLoginQuit() {}
};

// The form's controls by their tags.
enum class EQimLoginControl : int32_t {
    kNone = 0,
    kLoginMode = 1,   // zhlx_Combobox
    kAccount = 2,     // account_Combobox
    kSecureMode = 3,  // aqfs_Combobox
    kPassword = 4,    // password_Text
    kYz = 5,          // yz_Text, the verification code
    kAuthpass = 6,    // authpass_Text, the extra secret
    kBranch = 7,      // yyb_Combobox
};

// The stage of request 100 carried in its callback parameter.
enum class EQimLoginStage : uint64_t { kLogin = 1 };

class QimTradeLoginControllerV2 : public platform::CWeakTarget {
public:
    // pCore and pBridge are not owned and outlive the page.
    QimTradeLoginControllerV2(QimJyCoreV2* pCore, qim::bridge::SessionMgrBridge* pBridge,
                              std::shared_ptr<CustomSetting> custom);
    ~QimTradeLoginControllerV2();
    QimTradeLoginControllerV2(const QimTradeLoginControllerV2&) = delete;
    QimTradeLoginControllerV2& operator=(const QimTradeLoginControllerV2&) = delete;

    // --- The form's choices --------------------------------------------------
    uint64_t selectQsid = 0;
    uint64_t selectHostType = 0;
    uint64_t selectAccountType = 0;
    uint64_t selectSecureType = 0;
    int32_t m_qimvirtbranchid = 0;
    bool m_bmainlogin = false;
    bool alertFlag = false;
    std::string m_strappname = "qim";
    // CFBundleShortVersionString: the build's short version (may be empty).
    std::string shortVersion;
    QimTradeLoginVCUIDelegate* uiDelegate = nullptr;  // not owned
    tk::CWindow* window = nullptr;                    // the page's window, not owned
    // The quote half's initHQPara, run after a start-up login.
    std::function<void()> initHQPara;
    // The page's cancel (dealErrorFocus 10) and the quote half's code tables (11).
    std::function<void()> logoutsys;
    std::function<void()> GetStockChain;
    // The broker selection run again after the broker-change question.
    std::function<void()> SelQsButtonClick2;

    // The secret fields of the form: the password, the extra secret field
    // (communication password) and the verification code typed.
    void SetPasswordText(std::string_view text) { m_password.Set(text); }
    std::string PasswordText() const { return m_password.Get().value_or(""); }
    void SetAuthpassText(std::string_view text) { m_authpass.Set(text); }
    void SetYzText(std::string text) { m_strYz = std::move(text); }
    const std::string& YzText() const { return m_strYz; }
    // Each new verification code drawn (GenYzm); the view hooks in here.
    std::function<void()> GenYzm;
    // Draws a new verification code (a click on the code's picture too).
    void DrawYzm();
    // The busy state changed (the form's indicator and login button follow).
    std::function<void()> BusyChanged;
    uint32_t YzmDraws() const { return m_nYzmDraws; }
    // The password field took the focus (ClearLoginInfo).
    uint32_t PasswordFocusCount() const { return m_nPasswordFocus; }

    // Busy state: the indicator turning, the login button disabled.
    bool IsBusy() const { return m_bIndicatorShown; }
    bool LoginButtonEnabled() const { return m_bLoginEnabled; }
    // Every alert text shown, as shown (after F:).
    const std::vector<std::string>& Alerts() const { return m_alerts; }
    const QimTC50ClientInfoPtr& m_clientinfo() const { return m_pClient; }

    // --- Input checks and security modes ---------------------------------------
    // The account box's text and the branch and agreement choices.
    std::string accountText;
    std::string selectBranchID;
    bool saveSqs = false;
    bool saveYsbhtk = false;
    // The control with the focus, as the checks and mode switches left it.
    EQimLoginControl FocusedControl() const { return m_eFocus; }
    // The four digits the verification-code view shows, and its check.
    const std::string& YzmCode() const { return m_strYzmCode; }
    bool IsValidYzm(const std::string& text) const {
        return !m_strYzmCode.empty() && text == m_strYzmCode;
    }
    // Whether the extra secret field (not the code field and view) is in the box.
    bool AuthpassShown() const { return m_bAuthpassShown; }
    const std::string& SecurePromptShown() const { return m_strSecurePrompt; }
    // The agreement labels: the agreement's page in the default browser.
    // Only a web address is opened (the broker file comes from the quote
    // host); false when nothing was opened.
    bool OnSqsLabelClick();
    bool OnYhtkLabelClick();
    // The login button: the checks, then the login.
    void doneButtonClick();
    bool CheckInput();
    int32_t SetVirtualYybID();
    std::shared_ptr<JYQSLoginMode> getQSLoginMode(uint64_t nAccountType, uint64_t nHostType) const;
    std::shared_ptr<JYQSBranch> getBranchID(int32_t nIndex, uint64_t nHostType) const;
    int32_t GetSecureTypeCount() const;
    int32_t GetSecureType(int32_t nIndex) const;
    std::string GetSecurePrompt(int32_t nIndex) const;
    std::shared_ptr<NewSecureMode> GetSecureMode(int32_t nIndex) const;
    std::shared_ptr<NewSecureMode> GetSecureModeFromType(int32_t nType) const;
    std::string GetSecurePromptFromType(int32_t nType) const;
    void AutoChangeSecure(int32_t nType);

    // --- Login exchange --------------------------------------------------------
    void toDoLogin(const std::string& account, const std::string& password);
    // pError: null when connected (or the link came back).
    void OnConnected(const platform::CValue* pError, const platform::CValue& session);
    void OnSSLShake(const platform::CValue& answer, const platform::CValue& session);
    // False when the bridge did not take the request.
    bool Send100Login(const QimTC50ClientInfoPtr& client, const platform::CValue& session,
                      uint64_t nStage);
    bool IsNeedYybInfo() const { return true; }
    // The text of request 100 for the account (tests compare it).
    std::string Build100Text(const QimTC50ClientInfo& client, bool bHeld) const;

    // --- Login answer ----------------------------------------------------------
    void OnLoginJy(const platform::CValue& answer, const platform::CValue& param);

    // --- Holder accounts and completion --------------------------------------
    bool FetchGDDM(const platform::CValue& session);
    std::string Build1122Text(const QimTC50ClientInfo& client) const;
    void OnGDDM(const platform::CValue& answer, const platform::CValue& session);
    void OnEndedLogin(const QimTC50ClientInfoPtr& client);
    void DoLoginOK(const QimTC50ClientInfoPtr& client);
    void SendLoginOKMsg(const QimTC50ClientInfo& client);
    void ClearLoginInfo();
    void DoLoginFail(const QimTC50ClientInfoPtr& client);
    void TipLoginedZh();
    // nResult: the classic return code (1 is the default button).
    void handleResult(int32_t nResult, int32_t nTag);
    void dealErrorFocus(const std::string& tag);

    // The login alert: one "确定", the application's name as message.
    void ShowLoginAlert(const std::string& text);

private:
    // The account of a session: the core's, else the attempt's.
    QimTC50ClientInfoPtr ClientOf(int64_t nSession) const;
    void SetBusy(bool bBusy);
    void NewYzmCode();
    bool OpenAgreement(const char* pszId);
    void ShowCheckAlert(const std::string& text, EQimLoginControl eFocus);
    std::string BrokerCode() const;
    // Posts "MSG_POPUP_INFO" with the text (shown as text, never opened).
    static void PostPopup(const std::string& text);

    QimJyCoreV2* m_pCore;                      // not owned
    qim::bridge::SessionMgrBridge* m_pBridge;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    QimTC50ClientInfoPtr m_pClient;
    JySecretText m_password;
    JySecretText m_authpass;
    std::string m_strYz;
    bool m_bIndicatorShown = false;
    bool m_bLoginEnabled = true;
    uint32_t m_nYzmDraws = 0;
    uint32_t m_nPasswordFocus = 0;
    std::vector<std::string> m_alerts;
    std::string m_strYzmCode;
    EQimLoginControl m_eFocus = EQimLoginControl::kNone;
    bool m_bAuthpassShown = false;
    std::string m_strSecurePrompt;
};
