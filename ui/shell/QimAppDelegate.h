// QimAppDelegate: the application shell, the one object of the shell. It
// brings the system up after launch (page types, core bridge, the data
// folder check on a background thread, then configuration: quote hub, core,
// host table and quote channels, settings, skins), builds the menu bar,
// handles the keys no page takes, makes pages (page factory, plug-ins),
// routes page messages, and answers the service interface every page holds
// (QIMCoreSDKDelegate). At termination it closes the other windows, unloads
// the plug-ins, tells the core, and relaunches the program when asked.
//
// The host table (clusters, current hosts, the two quote channels, the
// extended-market prompt) is a QimQuoteHosts the shell owns; its channel
// operations are forwarded to it.
//
// The process-wide shared objects the shell's life makes (quote hub, colour
// and size sets, login window, ...; platform/SharedObjects.h) belong to an
// owner opened around the shell: the program's (main.cpp) or a test's
// scope. Closed after the shell has gone, it releases them newest first, so
// that a process can start a shell and its hub again after one has ended.
//
// Implementation files, by concern:
//   QimAppDelegate.cpp          construction, launch, data folder hand-over,
//                               configuration, main window, termination,
//                               field accessors
//   QimAppDelegatePages.cpp     page-type registry, page factory, module
//                               tables, page message routing
//   QimDylibLoader.cpp          plug-in libraries
//   QimAppDelegateServices.cpp  the service operations pages call,
//                               deleteCache
//   QimAppDelegateMenus.cpp     menu bar, menu commands, quit alerts, keys
//   QimAppDelegateCommands.cpp  the commands behind the menus and the
//                               observed notifications, pop-up pages,
//                               the pinyin dictionary
//
// clang-format off
// Selectors and methods (a method is its selector's first keyword): those of
// QIMCoreSDKDelegate (see its header), and applicationDidFinishLaunching:
// ApplicationDidFinishLaunching, applicationWillTerminate:
// ApplicationWillTerminate, applicationShouldTerminateAfterLastWindowClosed:
// ApplicationShouldTerminateAfterLastWindowClosed, OnConnectedHQTP:
// OnConnectedHQTP, menuClick: menuClick, OnQuitJyZh: OnQuitJyZh,
// handleResult:withResult:withTag: handleResult; the others keep their names.
// clang-format on
//
// Threads: main thread only, except the data folder check, which runs on
// its own thread and comes back only by posting OnUnZipOK to the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/Menu.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/QimBundleInfo.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/shell/sdk/QimTradeSeams.h"

class CDataToolViewController;
class CustomSetting;
class MessageCenter;
class QimAppMainWindowController;
struct QimJyClientInfo;
class QimDylibLoader;
class QimMacBaseViewController;
class QimQuoteHosts;
class QimCore;
class IQimJyCoreV2;
class ISysConfigWindowController;
namespace tk {
class CAlert;
}  // namespace tk

// What the program hands the shell at start: the bundle information (the
// short version and the build number are constants of the build, so that
// tests start the shell as any version, and where the packed home folder
// lies), the folder plug-ins are opened from, and what a relaunch starts.
struct QimAppDelegateConfig {
    QimBundleInfo bundle;
    std::string programFolder;                   // plug-ins: "<programFolder>/dynalib/<name>.so"
    std::string relaunchExecutable;              // the program itself by default
    std::vector<std::string> relaunchArguments;  // its arguments
};

class QimJyCoreV2;
class QimTradeLoginWindowController;

class QimAppDelegate : public QIMCoreSDKDelegate,
                       public tk::IApplicationDelegate,
                       public IQimTradeMenu,
                       public platform::CWeakTarget {
public:
    // Menu tags.
    static constexpr int kTagHq = 7000;
    static constexpr int kTagGg = 7001;
    static constexpr int kTagInfo = 7002;
    static constexpr int kTagZxg = 7003;
    static constexpr int kTagTradeLogin = 7100;
    static constexpr int kTagQuitTrade = 7101;
    static constexpr int kTagLockTrade = 7103;
    static constexpr int kTagServerTest = 7110;
    // Alert tags of the quit questions.
    static constexpr int kAlertQuitAll = 2000;
    static constexpr int kAlertQuitOne = 1000;  // plus the account's position

    explicit QimAppDelegate(QimAppDelegateConfig config);
    ~QimAppDelegate() override;
    QimAppDelegate(const QimAppDelegate&) = delete;
    QimAppDelegate& operator=(const QimAppDelegate&) = delete;

    // ---- Life (QimAppDelegate.cpp) -------------------------------------------
    // The program installs the shell as the application delegate
    // (tk::CApplication), which calls these three.
    void ApplicationDidFinishLaunching() override;
    void ApplicationWillTerminate() override;
    bool ApplicationShouldTerminateAfterLastWindowClosed() override { return true; }
    // Starts the data folder check on its own thread.
    void OnUnZip();
    // Configuration on the main thread after the check.
    void OnUnZipOK();
    void InitWithCfg();
    // The address probe's answer: nil (IsNull) means connected.
    void OnConnectedHQTP(const platform::CValue& result);
    void GenMsgCener();
    void ShowMainWindow() override;
    void TerminateApplication() override;
    // Configuration step 9: when the core's machine flag is 0 or 1, connects
    // the quote session to cluster "300" to learn the internet address
    // (OnConnectedHQTP); otherwise nothing.
    void ProbeInternetAddress();
    // Whether OnUnZipOK has run.
    bool IsConfigured() const { return m_bConfigured; }
    // The first two components of a short version ("2.15.3": 2 and 15);
    // false, leaving both as they are, for fewer than two components.
    static bool ParseShortVersion(const std::string& text, uint64_t* pMajor, uint64_t* pMinor);
    // The core's version text, "%lu.%02lu" ("1.00" for 1 and 0).
    static std::string VersionText(uint64_t nMajor, uint64_t nMinor);

    // The main window controller, made on first request; a test may put its
    // own in place (owned from then on).
    QimAppMainWindowController* appMainWindowController();
    void SetAppMainWindowController(std::unique_ptr<QimAppMainWindowController> p);
    // The host table, made in OnUnZipOK (null before).
    QimQuoteHosts* HostTable() { return m_pHosts.get(); }

    // ---- Broker message window (QimAppDelegate.cpp, -Services.cpp) ------------
    // GenMsgCener makes the standing message page once, in the third shared
    // runner ("消息中心", 590 x 400); ShowMainWindow tells it the main window
    // is up. The page; null before GenMsgCener.
    MessageCenter* m_pMsgCenter() const { return m_pMsgCenter_.get(); }

    // ---- Pages (QimAppDelegatePages.cpp) ----------------------------------------
    bool QimRegisterViewControllor(const std::string& name, const std::string& className,
                                   const platform::CValue& param) override;
    std::optional<std::string> GetQimRegisterViewControllorClassName(
        const std::string& name) override;
    tk::CViewController* CreateViewController(const platform::CValue& item,
                                              const platform::CValue& param) override;
    bool IsQimMacGGViewController(tk::CViewController* pPage) override;
    bool ConvergeMsg(tk::CViewController* pSender, tk::CViewController* pTarget,
                     const platform::CValue& msg) override;
    void DeliverMsg(tk::CViewController* pTarget, const platform::CValue& msg) override;
    // CreateViewController with its first reference adopted: the form for
    // C++ callers (the raw form's caller must Adopt or Release it).
    tk::TRef<tk::CViewController> CreatePage(const platform::CValue& item,
                                             const platform::CValue& param);
    // Item keys: QimPageItem.h. Messages: a dictionary (anything else is
    // neither passed up nor delivered); the receiver gets a deep copy with
    // "KEY_MSG_DIRECTION" set, the caller's dictionary is never changed.

    // ---- Plug-ins (QimDylibLoader.cpp, reached through the delegate) ---------
    bool LoadDylib(const std::string& name);
    std::string GetDylib_ClassName(const std::string& itemId);
    void ExitDylib();
    // The loader (its loaded libraries, its folder).
    const QimDylibLoader& dylibLoader() const { return *m_pDylibs; }

    // ---- Menus and keys (QimAppDelegateMenus.cpp) --------------------------------
    // The application menu at position 0 (the program's name, with the quit
    // item "退出", which terminates) as the menu bar's first item; at launch.
    void MakeApplicationMenu();
    void OnInitPreSysMenu();
    void initFuncMenu();
    void dealTradeMenu() override;
    void menuClick(tk::CMenuItem* pItem);
    void OnQuitJyZh(tk::CMenuItem* pItem);
    void handleResult(tk::CAlert* pAlert, int nResult, int nTag);
    void ProcesskeyDown(const tk::CEvent& event, int32_t nFlag) override;
    // The menu bar the shell built (position 0 is the application menu).
    tk::CMenu* MainMenu() { return m_pMainMenu.get(); }
    // The broker code (the user settings' m_qsjc: the shell's own settings
    // once configured, else the quote hub's); empty without either.
    std::string BrokerCode();
    // Keys closer together than this (event seconds) are ignored.
    static constexpr double kKeyInterval = 0.1;

    // ---- Shell commands (QimAppDelegateCommands.cpp) ------------------------
    // The commands behind the menus and the notifications the shell
    // observes. Each one the user gives reports activity first
    // (QimReportUserActivity). Pop-up pages are made on first use and kept
    // for the shell's life. Virtual so that the windows' owners, and tests,
    // can take a command over.
    //
    // The observers ("MSG_UNLOCK_QUIT", "MSG_UNLOCK_CANCEL", the
    // "ACTION_ZHSORT_*" and "ACTION_ZFB_*" names, "ACTION_F10",
    // "ACTION_HQDML") are registered by the constructor on the default
    // notification centre under the shell itself as observer, and withdrawn
    // by the destructor (RemoveObserver(shell) withdraws them earlier).
    virtual void OnSysSet(tk::CMenuItem* pItem);
    virtual void OnMsgCenter(tk::CMenuItem* pItem);
    // Posts "MSG_POPUP_INFO" with the system status (HTML; host names and
    // addresses escaped) as "OBJECT", the form the core posts it in.
    virtual void OnXtZt();
    virtual void OnServerTest();
    virtual void OnDataTool(tk::CMenuItem* pItem);
    virtual void OnZtGsGl();
    virtual void OnFtGsGl();
    // Scheme 0 (classic black) and 1 (white); nothing when already on.
    virtual void OnSysSet_Blackface(tk::CMenuItem* pItem);
    virtual void OnSysSet_Whiteface(tk::CMenuItem* pItem);
    // The broker's help pages: the edition file's kHelpUrlKeys (http and
    // https only; none or empty opens nothing); the manual
    // "user/qimMacHelp.pdf" of the home folder when it exists.
    virtual void OnMzsm();
    virtual void OnFfFfWz();
    virtual void OnMmAqts();
    virtual void OnHelpBook();
    // The combined-ranking pop-ups; OnZhSort_Zx does nothing.
    virtual void OnZhSort_Ha();
    virtual void OnZhSort_Sa();
    virtual void OnZhSort_Kc();
    virtual void OnZhSort_Hs();
    virtual void OnZhSort_Cy();
    virtual void OnZhSort_Zx();
    // The rise/fall rankings in the main window.
    virtual void OnZFB_Ha();
    virtual void OnZFB_Sa();
    virtual void OnZFB_Hs();
    virtual void OnZFB_Zx();
    virtual void OnZFB_Cy();
    virtual void OnZFB_Bk();
    // Quitting every trading account, and the one at a position of the
    // logged-in list (outside it nothing happens).
    virtual void OnQuitJy();
    virtual void OnQuitJy2(int nIndex);
    // The lock screen's cancel: the quote page.
    virtual void OnCancelUnlock();
    // The company information of the current stock in the main window.
    virtual void OnActionF10();
    // Reloads the pinyin dictionary when m_bdmlflag is set (and clears it).
    virtual void OnFxHqDml();
    // Actions nothing in the program calls.
    virtual void popAlertInfo(const std::string& text);
    virtual void OnJyLogin(tk::CMenuItem* pItem);
    virtual void OnShag(tk::CMenuItem* pItem);
    virtual void OnViewHome(tk::CMenuItem* pItem);

    // The pinyin dictionary of a "syscfg/hspy.dat" text: lines split by
    // "\r\n", fields by "|"; a line of three or more fields maps "%i%@" of
    // the first field's integer value and the second field to the third
    // (a later line wins). Null for text that is no valid UTF-8.
    static platform::CValue ReadHsPyDict(std::string_view text);
    // The pinyin file's size limit; a larger file leaves the dictionary empty.
    static constexpr size_t kMaxHsPyBytes = 32u << 20;
    // The edition file's keys of the three help pages' addresses.
    static constexpr const char* kHelpUrlKeys[3] = {"helpMzsmUrl", "helpFfFfWzUrl",
                                                    "helpMmAqtsUrl"};

    // The indicator selection panel as the formula commands use it
    // (ui/shell/sdk/QimChartPanels.h). Its module installs a maker; until
    // then the two commands open nothing. The shell owns the panel (made
    // once, kept for its life).
    using IFormulaPanel = ::IFormulaPanel;
    using FormulaPanelMaker = ::FormulaPanelMaker;
    // Process-wide, like the settings dialog's factory (empty clears it).
    static void SetFormulaPanelMaker(FormulaPanelMaker maker);

protected:
    // Where the commands meet the main window and the message page (tests
    // override them to see the calls).
    // The main window redraws in the current scheme (its OnChangeScheme).
    virtual void MainWindowChangeScheme();
    // The message page shows its notice (ShowNotify), when it exists.
    virtual void MsgCenterShowNotify();
    // The bridge's {"ip", "port", "name"} of the client's trading session
    // (GetCurentConnectAddr with the session id's integer value); null when
    // none, and for a session id that is no number.
    virtual platform::CValue TradeCenterAddress(const QimJyClientInfo& client);

public:
    // ---- Services (QimAppDelegateServices.cpp) -------------------------------
    SessionMgrProtocol* GetSessionMgr() override;
    std::optional<platform::CValue> GetParms(const platform::CValue& message) override;
    std::optional<platform::CValue> CenterobjectForKey(const std::string& key) override;
    bool CenterobjectForKey(const std::string& key, QimObject* pObject) override;
    void CenterSetObject(const QimObject& object, const std::string& key) override;
    void CenterRemoveObjectForKey(const std::string& key) override;
    EComm* GetHqHostComm() override;
    EComm* GetsfHqHostComm() override;
    EComm* GetsfHqHostComm2() override;
    EComm* GetHqHostComms(int32_t nMarket) override;
    QimYHTUserInfo* GetQimYHTUserInfo() override;
    ControllerCustomSetting* GetControllerCustomSetting() override;
    tk::CWindow* GetMainWindow() override;
    tk::TRef<tk::CImage> GetQimSkinImg(const std::string& name) override;
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override;
    void SetParms(const platform::CValue& params) override;
    std::string GetBindPhone() override;
    tk::CWindow* GetTradeLoginWindow() override;
    bool PopTradeLoginWindow() override;
    void PopSfHqLoginWindow() override;
    bool PopTradeLoginWindow2() override;
    void SwitchJy() override;
    void SwitchXyJy() override;
    void SWitchGg(const std::string& code, int32_t nSetcode) override;
    void SWitchGg2(const std::string& code, int32_t nSetcode,
                   const platform::CValue& relaarr) override;
    void PopKeyGuy(int32_t nFlag, const std::string& gname, const std::string& chars) override;
    void SetKeyGuyGroup(const std::string& group) override;
    void CloseKeyGuy() override;
    bool GetL2Hqflag() override;
    void SetGgL2Hqflag(bool bFlag) override;
    bool GetGgL2Hqflag() override;
    float GetGgTitlex() override;
    void onTeleSet() override;
    void closeSysConfig() override;
    float GetMainViewHeight() override;
    tk::CRect GetMainViewFrame() override;
    bool IsJyGnTab() override;
    float GetBottomBarHeight() override;
    void SWitchZxg() override;
    void ChangeKeyGuyScheme() override;
    void PopDetailWebView(const platform::CValue& page) override;
    bool IsPcKcbMode(bool bFlag) override;
    bool IsPtXYOneFlag() override;
    bool IsHsjSc(int32_t nMarket) override;
    bool IsHsSBSc(int32_t nMarket) override;
    void popAlertInfo_zqxz(const std::string& text, const std::string& title,
                           int64_t nViewId) override;
    void popAlertInfo_zqqz(const std::string& text, const std::string& title,
                           int64_t nViewId) override;
    void CheckPopUpInfo() override;
    void OnLogin(const platform::CValue& data, const platform::CValue& option) override;
    // Removes the home folder's "tmp" and "log" and clears the web views'
    // website data and the core's cache.
    void deleteCache();
    // Installs the shared widgets' activity report and key hooks (the trade
    // core's activity report and ProcesskeyDown with its flag); at launch.
    // It also makes the shell the end of the responder chain (the keys no view
    // took reach ProcesskeyDown with flag 0). RemoveWidgetHooks clears them
    // (termination, destruction).
    void InstallWidgetHooks();
    void RemoveWidgetHooks();

    // ---- Field accessors (QimAppDelegate.cpp) ---------------------------------
    SessionMgrProtocol* sessionmgrPro() override;
    EComm* pHqComm() override;
    EComm* psfHqComm() override;
    FrameConfigInfo* fci() override;
    QimUserInfo* qimuserinfo() override;
    std::string buildName() override;
    uint64_t verMajor() override;
    uint64_t verMinor() override;
    std::string m_strcloudTp() override;
    platform::CValue m_hspydict() override;
    bool m_bwillexitflag() override;
    void setM_fGgtitlex(float fValue) override;
    void setM_ggfxtDelegate(IQimGgChartKeys* pView) override;
    void setM_ggzstDelegate(IQimGgChartKeys* pView) override;
    void setM_brestartflag(bool bFlag) override;
    void setM_bdmlflag(bool bFlag) override;
    void setM_bfindbestflag(bool bFlag) override;
    void setM_ncurhqsite(int32_t nSite) override;
    void setM_ncursfhqsite(int32_t nSite) override;
    bool m_bmainframeflag() const { return m_f.m_bmainframeflag; }
    bool m_brestartflag() const { return m_f.m_brestartflag; }
    bool m_bmenuflag() const { return m_f.m_bmenuflag; }
    int32_t m_njymenuindex() const { return m_f.m_njymenuindex; }

    // ---- The frame's bars (title bar and index strip) ------------------------
    // The quote page's title position as last set (no update asked for).
    float m_fGgtitlex() const { return m_f.m_fGgtitlex; }
    // The short version and build number the program was started with.
    const QimBundleInfo& bundleInfo() const { return m_config.bundle; }

private:
    // Plain fields, with the values the initialiser gives them.
    struct Fields {
        int32_t m_njymenuindex = -1;
        bool m_bmenuflag = false;
        bool m_bwillexitflag = false;
        bool m_bmainframeflag = false;
        bool m_brestartflag = false;
        bool m_bdmlflag = false;
        float m_fGgtitlex = 0;
        std::string buildName = "MacOSX";
        uint64_t verMajor = 1;
        uint64_t verMinor = 0;
        // Seconds (event timestamps) of the last handled key; a double, so
        // that the 0.1 s rule holds after days of uptime.
        double m_fLastKeyTime = -1;
    };

    QimAppDelegateConfig m_config;
    Fields m_f;
    // Page-type name to page class name; only grows.
    std::map<std::string, std::string> m_RegedistrVCDict;
    std::shared_ptr<CustomSetting> m_custom;
    std::unique_ptr<QimDylibLoader> m_pDylibs;
    std::shared_ptr<SessionMgrBridge> m_pSessionMgr;  // sessionmgrPro
    std::unique_ptr<QimQuoteHosts> m_pHosts;
    FrameConfigInfo* m_pFci = nullptr;                  // the shared instance
    ControllerCustomSetting* m_pCtrlSetting = nullptr;  // the shared instance
    std::unique_ptr<QimYHTUserInfo> m_pQimUserInfo;
    IQimJyCoreV2* m_pJyCore = nullptr;  // the installed trade core; not owned
    // The program's one trade core, made and installed here when no other
    // is installed; released (after uninstalling) with the shell.
    std::unique_ptr<QimJyCoreV2> m_pOwnJyCore;
    // The login window made at configuration over the trade core and the
    // bridge, unless another is installed; released first with the shell.
    std::unique_ptr<QimTradeLoginWindowController> m_pTradeLogin;
    tk::TRef<tk::CWindow> m_sysSetwin;
    std::shared_ptr<ISysConfigWindowController> sysConfigWindowsController;
    QimObjectDict m_controllerProtocalCenter;
    tk::CWindow* m_pMainWindow = nullptr;        // the controller's window
    IQimGgChartKeys* m_ggfxtDelegate = nullptr;  // not owned
    IQimGgChartKeys* m_ggzstDelegate = nullptr;  // not owned
    platform::CValue m_hspydict_;
    std::unique_ptr<QimAppMainWindowController> m_pMainController;
    tk::TRef<tk::CMenu> m_pMainMenu;
    // The data folder check; joined at termination and destruction.
    std::thread m_unzipThread;
    // Broker message window: the standing page (GenMsgCener).
    tk::TRef<MessageCenter> m_pMsgCenter_;

    // ---- Life (QimAppDelegate.cpp) --------------------------------------------
    // Delayed and posted work and the probe's callback hold the shell
    // weakly (platform::TWeakPtr), so that nothing runs on a shell that has
    // gone.
    bool m_bUnZipStarted = false;  // the check was started (once)
    bool m_bConfigured = false;    // OnUnZipOK ran
    QimCore* m_pCore = nullptr;    // the process-wide quote hub; not owned
    void JoinUnZip();

    // ---- Menus, keys and services (QimAppDelegateMenus.cpp, -Services.cpp) ----
    // The trading menu: the entries before login, or those of a login (with
    // the quit-account submenu when bQuitAccounts).
    tk::TRef<tk::CMenu> MakeTradeMenu(bool bQuitAccounts);
    bool HasActiveTradeAccount();
    // Asks the quit question and hands the answer to handleResult.
    void AskQuit(const std::string& question, int nTag);
    // The edition settings: the shell's once configured, else the shared ones.
    ControllerCustomSetting& CtrlSetting();
    // The system settings window (500 x 350) and, when a maker is installed,
    // its dialog; each made once.
    void MakeSysConfig();
    // The widget hooks InstallWidgetHooks installs; each clears its hook
    // when it goes.
    std::shared_ptr<void> m_pActivityHook;
    std::shared_ptr<void> m_pKeyHook;
    // The application's responder, where the keys no view took end.
    std::shared_ptr<void> m_pApplicationKeys;

    // ---- Shell commands (QimAppDelegateCommands.cpp) ----------------------------
    void RegisterCommandObservers();
    // Reports activity, then makes (once) and shows the ranking pop-up.
    void PopZhSort(int nMarket);
    // Makes the data maintenance dialog once, in the shared modal window;
    // it lives as long as the shell.
    void GenDataToolVc();
    void SwitchScheme(int32_t nScheme);
    void ShowFormulaPanel(bool bMain);
    void OpenHelpPage(int nIndex);
    // The user settings: the shell's once configured, else the hub's.
    std::shared_ptr<CustomSetting> UserSettings();
    tk::TRef<QimMacBaseViewController> m_pServerTestVc;
    tk::TRef<CDataToolViewController> m_pDataToolVc;
    std::unique_ptr<IFormulaPanel> m_selfxtzbview;
    // The ranking pop-up pages, by market (Ha, Sa, Kc, Hs, Cy; Zx has no
    // command, so it stays null).
    tk::TRef<QimMacBaseViewController> m_zhsort_havc;
    tk::TRef<QimMacBaseViewController> m_zhsort_savc;
    tk::TRef<QimMacBaseViewController> m_zhsort_zxvc;
    tk::TRef<QimMacBaseViewController> m_zhsort_kcvc;
    tk::TRef<QimMacBaseViewController> m_zhsort_hsvc;
    tk::TRef<QimMacBaseViewController> m_zhsort_cyvc;
};

// The shell's two page modules, whose entries launch calls in this order
// before the trade modules': each makes its page classes known (empty pages
// where no real class is), then registers its page-type names in table
// order with the delegate; the first registration of a name wins. Nothing
// for a null delegate; param is not read.
class QimMacCore {
public:
    static void QimMacCore_Init(QimAppDelegate* pDelegate, const platform::CValue& param);
};

class QimMacGG {
public:
    static void QimMacGG_Init(QimAppDelegate* pDelegate, const platform::CValue& param);
};
