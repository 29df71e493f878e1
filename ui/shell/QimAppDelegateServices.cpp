// The service operations pages call (the rest of the service interface is
// the page registry's), the widget hooks and the cache clearing.
#include <filesystem>
#include <system_error>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/controls/WebView.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/MessageCenter.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppDelegateShared.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimSkinImages.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

// The shared widgets' activity report: the shell's one report.
class ActivityHook : public IUserActivityHook {
public:
    ActivityHook() { SetUserActivityHook(this); }
    ~ActivityHook() override { SetUserActivityHook(nullptr); }
    ActivityHook(const ActivityHook&) = delete;
    ActivityHook& operator=(const ActivityHook&) = delete;
    void UpdateOperTime() override { QimReportUserActivity(); }
};

// The keys no widget took go to the shell's key handling with their flag.
class KeyHook : public IAppKeyHook {
public:
    explicit KeyHook(QimAppDelegate* pShell) : m_pShell(pShell) { SetAppKeyHook(this); }
    ~KeyHook() override { SetAppKeyHook(nullptr); }
    KeyHook(const KeyHook&) = delete;
    KeyHook& operator=(const KeyHook&) = delete;
    void ProcesskeyDown(const tk::CEvent& e, EProcessKeyFlag nFlag) override {
        m_pShell->ProcesskeyDown(e, static_cast<int32_t>(nFlag));
    }

private:
    QimAppDelegate* m_pShell;  // not owned; owns this hook
};

// Where the responder chain ends: the keys no view or window took reach the
// shell's key handling with flag 0. Installed as the application's
// responder while it lives (it clears that place only when it is still its).
class KeyResponder : public tk::CResponder {
public:
    explicit KeyResponder(QimAppDelegate* pShell) : m_pShell(pShell) {}
    void KeyDown(const tk::CEvent& e) override { m_pShell->ProcesskeyDown(e, 0); }

private:
    QimAppDelegate* m_pShell;  // not owned; outlives this responder's place
};

class ApplicationKeys {
public:
    explicit ApplicationKeys(QimAppDelegate* pShell)
        : m_pResponder(tk::MakeRef<KeyResponder>(pShell)) {
        tk::CApplication::Shared().SetDelegate(m_pResponder.get());
    }
    ~ApplicationKeys() {
        tk::CApplication& app = tk::CApplication::Shared();
        if (app.Delegate() == m_pResponder.get()) app.SetDelegate(nullptr);
    }
    ApplicationKeys(const ApplicationKeys&) = delete;
    ApplicationKeys& operator=(const ApplicationKeys&) = delete;

private:
    tk::TRef<KeyResponder> m_pResponder;
};

// Runs the trade login window modally for a later login (mode 0).
void RunTradeLogin(IQimTradeLoginWindowController* pLogin) {
    if (tk::CWindow* pWindow = pLogin->window())
        tk::CApplication::Shared().RunModalForWindow(pWindow);
}

}  // namespace

std::string QimAppDelegate::BrokerCode() {
    std::shared_ptr<CustomSetting> pSettings = m_custom;
    if (!pSettings) {
        if (QimCore* pHub = QuoteHub()) pSettings = pHub->GetCustomSetting();
    }
    return pSettings ? pSettings->m_qsjc() : std::string();
}

ControllerCustomSetting& QimAppDelegate::CtrlSetting() {
    return m_pCtrlSetting != nullptr ? *m_pCtrlSetting : ControllerCustomSetting::sharedInstance();
}

SessionMgrProtocol* QimAppDelegate::GetSessionMgr() {
    return m_pSessionMgr.get();
}
std::optional<platform::CValue> QimAppDelegate::GetParms(const platform::CValue& message) {
    (void)message;
    return std::nullopt;
}
std::optional<platform::CValue> QimAppDelegate::CenterobjectForKey(const std::string& key) {
    QimObject object;
    if (!CenterobjectForKey(key, &object) || object.value().IsNull()) return std::nullopt;
    return object.value();
}
bool QimAppDelegate::CenterobjectForKey(const std::string& key, QimObject* pObject) {
    if (pObject == nullptr) return false;
    *pObject = QimObject();
    if (key.empty()) return false;
    auto it = m_controllerProtocalCenter.find(key);
    if (it == m_controllerProtocalCenter.end()) return false;
    *pObject = it->second;
    return true;
}
void QimAppDelegate::CenterSetObject(const QimObject& object, const std::string& key) {
    if (object.IsNil() || key.empty()) return;
    m_controllerProtocalCenter[key] = object;
}
void QimAppDelegate::CenterRemoveObjectForKey(const std::string& key) {
    if (key.empty()) return;
    m_controllerProtocalCenter.erase(key);
}
EComm* QimAppDelegate::GetHqHostComm() {
    return pHqComm();
}
EComm* QimAppDelegate::GetsfHqHostComm() {
    return m_pHosts ? m_pHosts->GetsfHqHostComm() : nullptr;
}
EComm* QimAppDelegate::GetsfHqHostComm2() {
    return psfHqComm();
}
EComm* QimAppDelegate::GetHqHostComms(int32_t nMarket) {
    return m_pHosts ? m_pHosts->GetHqHostComms(nMarket) : nullptr;
}
QimYHTUserInfo* QimAppDelegate::GetQimYHTUserInfo() {
    return m_pQimUserInfo.get();
}
ControllerCustomSetting* QimAppDelegate::GetControllerCustomSetting() {
    return m_pCtrlSetting;
}
tk::CWindow* QimAppDelegate::GetMainWindow() {
    return appMainWindowController()->window();
}
tk::TRef<tk::CImage> QimAppDelegate::GetQimSkinImg(const std::string& name) {
    return QimSkinImages::GetQimSkinImg(name);
}
tk::TRef<tk::CImage> QimAppDelegate::GetQimSkinImg2(const std::string& folder,
                                                    const std::string& name) {
    return QimSkinImages::GetQimSkinImg2(folder, name);
}
void QimAppDelegate::SetParms(const platform::CValue& params) {
    (void)params;
}
std::string QimAppDelegate::GetBindPhone() {
    return CtrlSetting().bindphone().value_or("");
}
tk::CWindow* QimAppDelegate::GetTradeLoginWindow() {
    IQimTradeLoginWindowController* pLogin = GetQimTradeLoginWindowController();
    return pLogin != nullptr ? pLogin->window() : nullptr;
}
bool QimAppDelegate::PopTradeLoginWindow() {
    if (IQimTradeLoginWindowController* pLogin = GetQimTradeLoginWindowController()) {
        pLogin->SetLoginMode(0);
        if (!pLogin->IsJyLogin()) RunTradeLogin(pLogin);
    }
    return true;
}
void QimAppDelegate::PopSfHqLoginWindow() {
    if (m_pHosts) m_pHosts->PopSfHqLoginWindow();
}
bool QimAppDelegate::PopTradeLoginWindow2() {
    if (IQimTradeLoginWindowController* pLogin = GetQimTradeLoginWindowController()) {
        pLogin->SetLoginMode(0);
        RunTradeLogin(pLogin);
    }
    return true;
}
void QimAppDelegate::SwitchJy() {
    dealTradeMenu();
    appMainWindowController()->SwitchJy();
}
void QimAppDelegate::SwitchXyJy() {
    dealTradeMenu();
    appMainWindowController()->SwitchXyJy();
}
void QimAppDelegate::SWitchGg(const std::string& code, int32_t nSetcode) {
    appMainWindowController()->SWitchGg(code, nSetcode);
}
void QimAppDelegate::SWitchGg2(const std::string& code, int32_t nSetcode,
                               const platform::CValue& relaarr) {
    appMainWindowController()->SWitchGg3(code, nSetcode, relaarr);
}
void QimAppDelegate::PopKeyGuy(int32_t nFlag, const std::string& gname, const std::string& chars) {
    appMainWindowController()->PopKeyGuy(nFlag, gname, chars);
}
void QimAppDelegate::SetKeyGuyGroup(const std::string& group) {
    appMainWindowController()->SetKeyGuyGroup(group);
}
void QimAppDelegate::CloseKeyGuy() {
    appMainWindowController()->CloseKeyGuy();
}
bool QimAppDelegate::GetL2Hqflag() {
    if (CtrlSetting().bL2OffFlag() == 1) return false;
    QimCore* pHub = QuoteHub();
    return pHub != nullptr && pHub->m_bl2hqflag();
}
void QimAppDelegate::SetGgL2Hqflag(bool bFlag) {
    if (QimCore* pHub = QuoteHub()) pHub->setM_bGgl2hqflag(bFlag);
}
bool QimAppDelegate::GetGgL2Hqflag() {
    QimCore* pHub = QuoteHub();
    return pHub != nullptr && pHub->m_bGgl2hqflag();
}
float QimAppDelegate::GetGgTitlex() {
    appMainWindowController()->UpdateGgTitlex();
    return m_f.m_fGgtitlex;
}
void QimAppDelegate::onTeleSet() {
    tk::CWindow* pLoginWindow = GetTradeLoginWindow();
    if (pLoginWindow == nullptr) return;
    // Not configured yet: the settings window and dialog the configuration
    // would have made.
    MakeSysConfig();
    if (!sysConfigWindowsController) return;
    tk::CWindow* pSheet = m_sysSetwin.get();  // made with the dialog
    sysConfigWindowsController->initPara2();
    sysConfigWindowsController->SetMainViewTwFlag(false);
    sysConfigWindowsController->mainViewShowInfo();
    tk::TRef<tk::CWindow> keep(pSheet);
    pLoginWindow->BeginSheet(pSheet, [keep](int) { keep->OrderOut(); });
}
void QimAppDelegate::closeSysConfig() {
    tk::CWindow* pLoginWindow = GetTradeLoginWindow();
    if (pLoginWindow == nullptr || !sysConfigWindowsController) return;
    // Only the settings sheet; another sheet of the login window stays.
    pLoginWindow->EndSheet(m_sysSetwin.get(), 1);
}
float QimAppDelegate::GetMainViewHeight() {
    return appMainWindowController()->GetMainViewHeight();
}
tk::CRect QimAppDelegate::GetMainViewFrame() {
    return m_pMainController ? m_pMainController->GetMainViewFrame() : tk::CRect();
}
bool QimAppDelegate::IsJyGnTab() {
    return appMainWindowController()->IsJyGnTab();
}
float QimAppDelegate::GetBottomBarHeight() {
    return appMainWindowController()->GetBottomBarHeight();
}
void QimAppDelegate::SWitchZxg() {
    appMainWindowController()->SWitchZxg();
}
void QimAppDelegate::ChangeKeyGuyScheme() {
    appMainWindowController()->ChangeKeyGuyScheme();
}
void QimAppDelegate::PopDetailWebView(const platform::CValue& page) {
    appMainWindowController()->PopDetailWebView(page);
}
bool QimAppDelegate::IsPcKcbMode(bool bFlag) {
    const std::string broker = BrokerCode();
    if (broker == "BRKE") return bFlag;
    return bFlag || broker == "BRKC";
}
bool QimAppDelegate::IsPtXYOneFlag() {
    return true;
}
bool QimAppDelegate::IsHsjSc(int32_t nMarket) {
    return QimQuoteHosts::IsHsjSc(nMarket);
}
bool QimAppDelegate::IsHsSBSc(int32_t nMarket) {
    return QimQuoteHosts::IsHsSBSc(nMarket);
}
void QimAppDelegate::popAlertInfo_zqxz(const std::string& text, const std::string& title,
                                       int64_t nViewId) {
    MessageCenter::RunNotice(this, MessageCenter::ENotice::kZqxz, text, title, nViewId);
}
void QimAppDelegate::popAlertInfo_zqqz(const std::string& text, const std::string& title,
                                       int64_t nViewId) {
    MessageCenter::RunNotice(this, MessageCenter::ENotice::kZqqz, text, title, nViewId);
}
void QimAppDelegate::CheckPopUpInfo() {}
void QimAppDelegate::OnLogin(const platform::CValue& data, const platform::CValue& option) {
    (void)data;
    (void)option;
}
void QimAppDelegate::deleteCache() {
    // Failures are ignored: whatever could not be removed stays for the
    // next clearing.
    const std::string home = QimUtil::GetHomePath();
    std::error_code ec;
    std::filesystem::remove_all(home + "tmp", ec);
    std::filesystem::remove_all(home + "log", ec);
    // The web views' cookies, caches and site stores; the engine finishes
    // on its own time and its failures are ignored as well.
    tk::CWebView::ClearWebsiteData(nullptr);
    // The core's answer cache and cached quote files, once the core exists.
    if (m_pSessionMgr) {
        platform::CValue option = platform::CValue::Dictionary();
        option.Set("MSGTYPE", platform::CValue::Text("CLEARCACHE"));
        m_pSessionMgr->SetOption(option);
    }
}
void QimAppDelegate::InstallWidgetHooks() {
    m_pActivityHook.reset();
    m_pKeyHook.reset();
    m_pActivityHook = std::make_shared<ActivityHook>();
    m_pKeyHook = std::make_shared<KeyHook>(this);
    m_pApplicationKeys.reset();
    m_pApplicationKeys = std::make_shared<ApplicationKeys>(this);
}
void QimAppDelegate::RemoveWidgetHooks() {
    m_pActivityHook.reset();
    m_pKeyHook.reset();
    m_pApplicationKeys.reset();
}
