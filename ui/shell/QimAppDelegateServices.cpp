#include "ui/shell/QimAppDelegate.h"

#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/QimAppMainWindowController.h"

SessionMgrBridge* QimAppDelegate::GetSessionMgr() {
    return m_pSessionMgr.get();
}
std::optional<platform::CValue> QimAppDelegate::GetParms(const platform::CValue& message) {
    (void)message;
    return std::nullopt;
}
std::optional<platform::CValue> QimAppDelegate::CenterobjectForKey(const std::string& key) {
    (void)key;
    return std::nullopt;
}
bool QimAppDelegate::CenterobjectForKey(const std::string& key, QimObject* pObject) {
    (void)key;
    (void)pObject;
    return false;
}
void QimAppDelegate::CenterSetObject(const QimObject& object, const std::string& key) {
    (void)object;
    (void)key;
}
void QimAppDelegate::CenterRemoveObjectForKey(const std::string& key) {
    (void)key;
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
    (void)name;
    return {};
}
tk::TRef<tk::CImage> QimAppDelegate::GetQimSkinImg2(const std::string& folder,
                                                    const std::string& name) {
    (void)folder;
    (void)name;
    return {};
}
void QimAppDelegate::SetParms(const platform::CValue& params) {
    (void)params;
}
std::string QimAppDelegate::GetBindPhone() {
    return {};
}
tk::CWindow* QimAppDelegate::GetTradeLoginWindow() {
    return nullptr;
}
bool QimAppDelegate::PopTradeLoginWindow() {
    return true;
}
void QimAppDelegate::PopSfHqLoginWindow() {}
bool QimAppDelegate::PopTradeLoginWindow2() {
    return true;
}
void QimAppDelegate::SwitchJy() {}
void QimAppDelegate::SwitchXyJy() {}
void QimAppDelegate::SWitchGg(const std::string& code, int32_t nSetcode) {
    (void)code;
    (void)nSetcode;
}
void QimAppDelegate::SWitchGg2(const std::string& code, int32_t nSetcode,
                               const platform::CValue& relaarr) {
    (void)code;
    (void)nSetcode;
    (void)relaarr;
}
void QimAppDelegate::PopKeyGuy(int32_t nFlag, const std::string& gname, const std::string& chars) {
    (void)nFlag;
    (void)gname;
    (void)chars;
}
void QimAppDelegate::SetKeyGuyGroup(const std::string& group) {
    (void)group;
}
void QimAppDelegate::CloseKeyGuy() {}
bool QimAppDelegate::GetL2Hqflag() {
    return false;
}
void QimAppDelegate::SetGgL2Hqflag(bool bFlag) {
    (void)bFlag;
}
bool QimAppDelegate::GetGgL2Hqflag() {
    return false;
}
float QimAppDelegate::GetGgTitlex() {
    return m_f.m_fGgtitlex;
}
void QimAppDelegate::onTeleSet() {}
void QimAppDelegate::closeSysConfig() {}
float QimAppDelegate::GetMainViewHeight() {
    return 0;
}
tk::CRect QimAppDelegate::GetMainViewFrame() {
    return {};
}
bool QimAppDelegate::IsJyGnTab() {
    return false;
}
float QimAppDelegate::GetBottomBarHeight() {
    return 0;
}
void QimAppDelegate::SWitchZxg() {}
void QimAppDelegate::ChangeKeyGuyScheme() {}
void QimAppDelegate::PopDetailWebView(const platform::CValue& page) {
    (void)page;
}
bool QimAppDelegate::IsPcKcbMode(bool bFlag) {
    return bFlag;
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
    (void)text;
    (void)title;
    (void)nViewId;
}
void QimAppDelegate::popAlertInfo_zqqz(const std::string& text, const std::string& title,
                                       int64_t nViewId) {
    (void)text;
    (void)title;
    (void)nViewId;
}
void QimAppDelegate::CheckPopUpInfo() {}
void QimAppDelegate::OnLogin(const platform::CValue& data, const platform::CValue& option) {
    (void)data;
    (void)option;
}
void QimAppDelegate::deleteCache() {}
void QimAppDelegate::InstallWidgetHooks() {}
void QimAppDelegate::RemoveWidgetHooks() {}
