#include "ui/shell/QimAppDelegate.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/EUSysConfig.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "trade/order/QimMacTradePluginPlus.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/QimYHTUserInfo.h"
#include "ui/config/datatool/CDataToolViewController.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/MessageCenter.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/QimBuildStamp.h"
#include "ui/shell/QimDataFolder.h"
#include "ui/shell/QimDylibLoader.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

constexpr double kUnZipDelay = 0.1;  // seconds after launch
constexpr int kQuoteSession = 0;     // the core's quote session type
constexpr const char* kProbeCluster = "300";
constexpr double kSysSetWidth = 500;
constexpr double kSysSetHeight = 410;

}  // namespace

QimAppDelegate::QimAppDelegate(QimAppDelegateConfig config)
    : m_config(std::move(config)),
      m_pDylibs(std::make_unique<QimDylibLoader>(m_config.programFolder)),
      m_pQimUserInfo(std::make_unique<QimYHTUserInfo>()) {
    RegisterCommandObservers();
}

QimAppDelegate::~QimAppDelegate() {
    // The login window holds the trade core and the bridge: it goes first.
    m_pTradeLogin.reset();
    tk::CNotificationCenter::Default().RemoveObserver(this);
    // Delayed work and posted hand-overs find the shell gone.
    ExpireWeakPtrs();
    tk::CRunLoop::Main().CancelPerforms(this);
    JoinUnZip();
    if (m_pHosts != nullptr && QimQuoteHosts::Shared() == m_pHosts.get())
        QimQuoteHosts::SetShared(nullptr);
    if (m_pOwnJyCore) {
        if (GetQimJyCoreV2() == m_pOwnJyCore.get()) SetQimJyCoreV2(nullptr);
        if (QimJyCoreV2::sharedInstance() == m_pOwnJyCore.get())
            QimJyCoreV2::SetSharedInstance(nullptr);
        m_pJyCore = nullptr;
        m_pOwnJyCore.reset();
    }
}

// --- Version --------------------------------------------------------------------

bool QimAppDelegate::ParseShortVersion(const std::string& text, uint64_t* pMajor,
                                       uint64_t* pMinor) {
    const size_t nDot = text.find('.');
    if (nDot == std::string::npos) return false;
    const size_t nEnd = text.find('.', nDot + 1);
    const std::string major = text.substr(0, nDot);
    const std::string minor =
        text.substr(nDot + 1, nEnd == std::string::npos ? nEnd : nEnd - nDot - 1);
    // The integer value of a text: its leading digits, 0 without any.
    auto value = [](const std::string& s) -> uint64_t {
        return std::strtoull(s.c_str(), nullptr, 10);
    };
    *pMajor = value(major);
    *pMinor = value(minor);
    return true;
}

std::string QimAppDelegate::VersionText(uint64_t nMajor, uint64_t nMinor) {
    char sz[48];
    std::snprintf(sz, sizeof(sz), "%lu.%02lu", static_cast<unsigned long>(nMajor),
                  static_cast<unsigned long>(nMinor));
    return sz;
}

// --- Launch ---------------------------------------------------------------------

void QimAppDelegate::ApplicationDidFinishLaunching() {
    ParseShortVersion(m_config.bundle.shortVersion, &m_f.verMajor, &m_f.verMinor);
    m_controllerProtocalCenter.clear();
    QimInstallSysConfigWindowController();
    // The first registration of a name wins, so this order decides between
    // modules.
    QimMacCore::QimMacCore_Init(this, platform::CValue());
    QimMacGG::QimMacGG_Init(this, platform::CValue());
    QimMacTradePluginPlus::QimMacTradePluginPlus_Init(this, platform::CValue());
    m_pSessionMgr = std::make_shared<SessionMgrBridge>();
    platform::TWeakPtr<QimAppDelegate> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(kUnZipDelay, this, [weak] {
        if (QimAppDelegate* p = weak.Get()) p->OnUnZip();
    });
}

void QimAppDelegate::OnUnZip() {
    if (m_bUnZipStarted) return;
    m_bUnZipStarted = true;
    // Read on the main thread: the check thread touches files only.
    const QimBundleInfo bundle = m_config.bundle;
    const std::string cacheRoot = QimUtil::GetUnZipPath();
    platform::TWeakPtr<QimAppDelegate> weak(this);
    m_unzipThread = std::thread([bundle, cacheRoot, weak] {
        if (!cacheRoot.empty()) QimDataFolder::Check(bundle, cacheRoot);
        // The only way back; the shell may have gone by the time it runs.
        tk::CRunLoop::PostToMain([weak] {
            if (QimAppDelegate* p = weak.Get()) p->OnUnZipOK();
        });
    });
}

void QimAppDelegate::JoinUnZip() {
    if (m_unzipThread.joinable()) m_unzipThread.join();
}

// --- Configuration ----------------------------------------------------------------

void QimAppDelegate::MakeSysConfig() {
    if (!m_sysSetwin) {
        m_sysSetwin = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kSysSetWidth, kSysSetHeight),
                                               tk::kStyleTitled | tk::kStyleClosable);
    }
    if (sysConfigWindowsController) return;
    sysConfigWindowsController = MakeSysConfigWindowController();
    if (sysConfigWindowsController)
        sysConfigWindowsController->initWithMyWindow(m_sysSetwin.get(), this);
}

void QimAppDelegate::OnUnZipOK() {
    // Once per start, and never while or after terminating.
    if (m_bConfigured || m_f.m_bwillexitflag || !m_pSessionMgr) return;
    m_bConfigured = true;
    JoinUnZip();

    m_pCore = QimCore::sharedInstanceios(this);
    m_custom = m_pCore->GetCustomSetting();
    // A core that does not start leaves the quote side without hosts; the
    // shell goes on all the same.
    m_pSessionMgr->Init(VersionText(m_f.verMajor, m_f.verMinor));

    std::weak_ptr<SessionMgrBridge> wBridge = m_pSessionMgr;
    m_pHosts = std::make_unique<QimQuoteHosts>(
        [wBridge] {
            auto p = wBridge.lock();
            return p ? p->GetVeravXML() : std::string();
        },
        [wBridge] {
            auto p = wBridge.lock();
            return p ? p->GetVeravSetJson() : platform::CValue();
        });
    QimQuoteHosts::SetShared(m_pHosts.get());
    m_pHosts->setDicServerConfig(m_pSessionMgr->GetVeravSetJson());
    m_pHosts->LoadVeRAVXml();
    m_pHosts->MakeChannels();
    m_pHosts->LoadCloudTp();

    OnInitPreSysMenu();
    InitWithCfg();
    ProbeInternetAddress();
}

void QimAppDelegate::InitWithCfg() {
    m_pCtrlSetting = &ControllerCustomSetting::sharedInstance();
    m_pFci = &FrameConfigInfo::sharedInstance();

    // The skin list before the colour table, which reads it once.
    const QimColorCfgList& skins = m_pFci->skinCfgArray();
    QimUtil::SetSkinCfg(skins ? *skins : std::vector<QimColorCfg>());
    QimColorSet::sharedInstance();
    QimSizeSet::sharedInstance();

    // The one trade core of the process, unless one is installed already.
    if (GetQimJyCoreV2() == nullptr) {
        QimJyCoreV2::SetBuildDate(QimBuildStampString());
        m_pOwnJyCore = std::make_unique<QimJyCoreV2>();
        m_pOwnJyCore->setM_custom(m_custom);
        QimJyCoreV2::SetSharedInstance(m_pOwnJyCore.get());
        SetQimJyCoreV2(m_pOwnJyCore.get());
    }
    if (IQimJyCoreV2* pJyCore = GetQimJyCoreV2()) {
        m_pJyCore = pJyCore;
        m_pJyCore->SetSysSdkDelegate(this);
        m_pJyCore->LoadSCinfo();
        m_pJyCore->LoadTradeXML();
        m_pJyCore->LoadHistAccountInfo();
    }

    const int32_t nScheme = m_custom ? m_custom->m_nscheme() : 0;
    QimUtil::SetSkinScheme(static_cast<uint64_t>(static_cast<int64_t>(nScheme)));
    if (m_pCore != nullptr) m_pCore->ChangeScheme(static_cast<int32_t>(QimUtil::GetSkinScheme()));

    m_pSessionMgr->SetZXGUseDocumentDir(true);
    GenMsgCener();

    // The login window over the trade core; one installed before (a
    // stand-in) is kept.
    if (GetQimTradeLoginWindowController() == nullptr)
        m_pTradeLogin = QimInstallTradeLoginWindow(this, QimJyCoreV2::sharedInstance(),
                                                   m_pSessionMgr.get(), m_custom);
    IQimTradeLoginWindowController* pLogin = GetQimTradeLoginWindowController();
    if (pLogin != nullptr) pLogin->SetLoginMode(1);

    MakeSysConfig();

    // Without a login window (no broker account) the main window comes at
    // once; otherwise the login window shows it after a login.
    if (pLogin != nullptr) {
        pLogin->ShowAtStart();
    } else {
        ShowMainWindow();
    }
}

// --- Broker message window -------------------------------------------------------

void QimAppDelegate::GenMsgCener() {
    QimWindowController3* pRunner = QimWindowController3::sharedInstance();
    pRunner->SetWindowTitle(MessageCenter::kTitle);
    pRunner->SetWindowFrame(
        tk::CRect(0, 0, MessageCenter::kWindowWidth, MessageCenter::kWindowHeight));
    if (!m_pMsgCenter_) m_pMsgCenter_ = tk::MakeRef<MessageCenter>(this);
    m_pMsgCenter_->setM_window(pRunner);
    pRunner->setM_delegate(m_pMsgCenter_.get());
}

void QimAppDelegate::ProbeInternetAddress() {
    if (!m_pSessionMgr) return;
    // Compared unsigned, so a negative flag counts as large.
    if (static_cast<uint32_t>(m_pSessionMgr->GetMachFlag2()) > 1) return;
    platform::TWeakPtr<QimAppDelegate> weak(this);
    auto pCall = qim::bridge::SessionCallParam::MakeCall(
        [weak](platform::CValue* pError, platform::CValue*) {
            QimAppDelegate* p = weak.Get();
            if (p == nullptr) return;
            // Nil means connected; a null value the core hands over is no nil.
            p->OnConnectedHQTP(pError == nullptr ? platform::CValue()
                                                 : platform::CValue::Text(pError->AsText()));
        });
    m_pSessionMgr->ConnectSession(kQuoteSession, pCall, kProbeCluster);
}

void QimAppDelegate::OnConnectedHQTP(const platform::CValue& result) {
    if (!result.IsNull() || !m_pSessionMgr) return;
    const std::string address = m_pSessionMgr->GetInternetIP(kQuoteSession);
    if (!address.empty() && m_custom) {
        m_custom->setStrinternetip(address);
        m_pSessionMgr->SetInterNetIp(m_custom->strinternetip());
    }
    m_pSessionMgr->HQQuit();
}

// --- Main window ------------------------------------------------------------------

void QimAppDelegate::ShowMainWindow() {
    if (m_f.m_bmainframeflag) return;
    m_f.m_bmainframeflag = true;
    initFuncMenu();
    QimAppMainWindowController* pController = appMainWindowController();
    m_pMainWindow = pController->window();
    pController->ShowWindow();
    // Broker message window: a message that came before opens now.
    if (m_pMsgCenter_) m_pMsgCenter_->MainFrameShown();
}

// --- Termination ------------------------------------------------------------------

void QimAppDelegate::TerminateApplication() {
    tk::CApplication::Shared().Terminate();
}

void QimAppDelegate::ApplicationWillTerminate() {
    if (m_f.m_bwillexitflag) return;
    appMainWindowController()->CloseOtherWindow();
    ExitDylib();
    m_f.m_bwillexitflag = true;
    if (m_pSessionMgr) m_pSessionMgr->OnSysWillTerminate();
    RemoveWidgetHooks();
    // A relaunched program must not find the folder half unpacked.
    tk::CRunLoop::Main().CancelPerforms(this);
    JoinUnZip();
    // The result is not examined: the program is ending either way.
    if (m_f.m_brestartflag && !m_config.relaunchExecutable.empty())
        platform::StartDetached(m_config.relaunchExecutable, m_config.relaunchArguments, nullptr);
}

// --- Main window controller and plug-ins -------------------------------------------

QimAppMainWindowController* QimAppDelegate::appMainWindowController() {
    if (!m_pMainController) m_pMainController = std::make_unique<QimAppMainWindowController>(this);
    return m_pMainController.get();
}

void QimAppDelegate::SetAppMainWindowController(std::unique_ptr<QimAppMainWindowController> p) {
    m_pMainController = std::move(p);
    // A controller made before the shell was the application's delegate.
    if (m_pMainController) m_pMainController->SetAppDelegate(this);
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

// --- Field accessors --------------------------------------------------------------

SessionMgrProtocol* QimAppDelegate::sessionmgrPro() {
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
