#include "ui/shell/QimAppDelegate.h"

#include <utility>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "ui/config/QimYHTUserInfo.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/QimDylibLoader.h"

QimAppDelegate::QimAppDelegate(QimAppDelegateConfig config)
    : m_config(std::move(config)),
      m_pDylibs(std::make_unique<QimDylibLoader>(m_config.programFolder)),
      m_pQimUserInfo(std::make_unique<QimYHTUserInfo>()) {}

QimAppDelegate::~QimAppDelegate() {
    if (m_unzipThread.joinable()) m_unzipThread.join();
}

void QimAppDelegate::ApplicationDidFinishLaunching() {}
void QimAppDelegate::ApplicationWillTerminate() {}
void QimAppDelegate::OnUnZip() {}
void QimAppDelegate::OnUnZipOK() {}
void QimAppDelegate::InitWithCfg() {}
void QimAppDelegate::OnConnectedHQTP(const platform::CValue& result) {
    (void)result;
}
void QimAppDelegate::GenMsgCener() {}
void QimAppDelegate::ShowMainWindow() {}

QimAppMainWindowController* QimAppDelegate::appMainWindowController() {
    if (!m_pMainController) m_pMainController = std::make_unique<QimAppMainWindowController>();
    return m_pMainController.get();
}

void QimAppDelegate::SetAppMainWindowController(std::unique_ptr<QimAppMainWindowController> p) {
    m_pMainController = std::move(p);
}

bool QimAppDelegate::LoadDylib(const std::string& name) {
    return m_pDylibs->LoadDylib(name);
}

std::string QimAppDelegate::GetDylib_ClassName(const std::string& itemId) {
    return m_pDylibs->GetDylib_ClassName(itemId);
}

void QimAppDelegate::ExitDylib() {
    m_pDylibs->ExitDylib();
}

SessionMgrBridge* QimAppDelegate::sessionmgrPro() {
    return m_pSessionMgr.get();
}
EComm* QimAppDelegate::pHqComm() {
    return m_pHosts ? m_pHosts->GetHqHostComm() : nullptr;
}
EComm* QimAppDelegate::psfHqComm() {
    return m_pHosts ? m_pHosts->GetsfHqHostComm2() : nullptr;
}
FrameConfigInfo* QimAppDelegate::fci() {
    return m_pFci;
}
QimUserInfo* QimAppDelegate::qimuserinfo() {
    return nullptr;
}
std::string QimAppDelegate::buildName() {
    return m_f.buildName;
}
uint64_t QimAppDelegate::verMajor() {
    return m_f.verMajor;
}
uint64_t QimAppDelegate::verMinor() {
    return m_f.verMinor;
}
std::string QimAppDelegate::m_strcloudTp() {
    return m_pHosts ? m_pHosts->m_strcloudTp : std::string();
}
platform::CValue QimAppDelegate::m_hspydict() {
    return m_hspydict_;
}
bool QimAppDelegate::m_bwillexitflag() {
    return m_f.m_bwillexitflag;
}
void QimAppDelegate::setM_fGgtitlex(float fValue) {
    m_f.m_fGgtitlex = fValue;
}
void QimAppDelegate::setM_ggfxtDelegate(IQimGgChartKeys* pView) {
    m_ggfxtDelegate = pView;
}
void QimAppDelegate::setM_ggzstDelegate(IQimGgChartKeys* pView) {
    m_ggzstDelegate = pView;
}
void QimAppDelegate::setM_brestartflag(bool bFlag) {
    m_f.m_brestartflag = bFlag;
}
void QimAppDelegate::setM_bdmlflag(bool bFlag) {
    m_f.m_bdmlflag = bFlag;
}
void QimAppDelegate::setM_bfindbestflag(bool bFlag) {
    if (m_pHosts) m_pHosts->m_bfindbestflag = bFlag;
}
void QimAppDelegate::setM_ncurhqsite(int32_t nSite) {
    if (m_pHosts) m_pHosts->m_ncurhqsite = nSite;
}
void QimAppDelegate::setM_ncursfhqsite(int32_t nSite) {
    if (m_pHosts) m_pHosts->m_ncursfhqsite = nSite;
}
