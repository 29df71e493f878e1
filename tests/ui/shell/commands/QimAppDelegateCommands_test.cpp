// The shell's commands and the notifications it observes, on the menus'
// scratch home and fixture (headless backend, fake clock). The fixture's
// own shell and the hub's owner are shells too: their observers are
// withdrawn, so that one shell per case answers the notifications.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/SavePanel.h"
#include "platform/ui/controls/Workspace.h"
#include "tests/ui/shell/ShellMenusFixture.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/datatool/CDataToolViewController.h"
#include "ui/pages/QimZxgComboController.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/QimWindowController.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// The class table builds pages from a QimPageInit alone, so a page cannot be handed the case's log
// and finds it through this global. SetUp points it at the fixture's log and TearDown clears it,
// hence the null check in changeScheme.
std::vector<std::string>* g_pPageLog = nullptr;  // where test pages report

// The ranking page: a real class in place of the empty one, reporting its
// scheme changes; it owns the runner's content like the real page.
class TestRankingPage : public QimMacBaseViewController, public QimWndDelegate {
public:
    explicit TestRankingPage(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param) {
        m_bdwkpflag = true;  // the pop-up set-up must clear it
        m_bgggnflag = true;
    }
    void changeScheme() override {
        if (g_pPageLog) g_pPageLog->push_back("page changeScheme " + Tag());
    }
    void OnCloseWindowController() override {}
    // The run tag of the configuration item the page was built from. It lets a case tell which of
    // several items with equal IDs and titles was picked.
    std::string Tag() const { return qimitem::Text(m_item, qimitem::kRunTag); }
};

// The static local makes the registration run once per process, however many cases call this, and
// keeps its result for later calls to assert on. The empty classes are registered first, so that
// the ranking class then takes the place of the empty one. The fatal assertion needs a void
// function and leaves only this helper, not the calling case.
void RegisterTestRankingPage() {
    static const bool s_bDone = [] {
        RegisterEmptyPageClasses();
        return QimPageClassTable::Shared().RegisterClass(
            "QimQjkpComboController", {}, [](const QimPageInit& init) {
                return tk::TRef<QimMacBaseViewController>(tk::MakeRef<TestRankingPage>(init));
            });
    }();
    ASSERT_TRUE(s_bDone);
}

// Stands in for the formula panel and, as a QimWndDelegate, can also be the runner window's
// delegate. The log is borrowed and must outlive the panel; the view is held by a counted
// reference.
class TestPanel : public QimAppDelegate::IFormulaPanel, public QimWndDelegate {
public:
    explicit TestPanel(std::vector<std::string>* pLog)
        : m_pLog(pLog), m_pView(tk::MakeRef<tk::CView>(tk::CRect(0, 0, 200, 200))) {}
    tk::CView* view() override { return m_pView.get(); }
    // The cast truncates, so 1.0 is logged as "alpha 1" and 0.5 would be logged as "alpha 0".
    void setAlphaValue(double f) override { m_pLog->push_back("alpha " + std::to_string(int(f))); }
    void ClearSelection() override { m_pLog->push_back("ClearSelection"); }
    // The first number tells the two commands apart: OnZtGsGl is expected to pass 1 and OnFtGsGl
    // 0, both with 0 as the second.
    void Reset(int32_t nMain, int32_t nZst) override {
        m_pLog->push_back("Reset " + std::to_string(nMain) + "," + std::to_string(nZst));
    }
    void changescheme() override { m_pLog->push_back("panel changescheme"); }
    void OnCloseWindowController() override {}

private:
    std::vector<std::string>* m_pLog;
    tk::TRef<tk::CView> m_pView;
};

// The main window with the requests the commands make.
class CommandMainController : public TestMainController {
public:
    explicit CommandMainController(std::vector<std::string>* pLog)
        : TestMainController(pLog), m_pLog(pLog) {}
    // Origin and size. The right edge is 100 + 1500 = 1600, from which the ranking pop-up's
    // expected x is worked out: 1600 - 1060 = 540. A case may change the rectangle between two
    // posts.
    tk::CRect rMainView{100, 50, 1500, 800};
    void SwitchHq_Zfb(const std::string& zone) override { m_pLog->push_back("Zfb " + zone); }
    void SWitchGg_F10() override { m_pLog->push_back("SWitchGg_F10"); }
    // Logs the scheme in force at the moment of the call. An entry with the old number proves that
    // the other windows are closed before the scheme changes.
    void CloseOtherWindow() override {
        m_pLog->push_back("CloseOtherWindow scheme " + std::to_string(QimUtil::GetSkinScheme()));
    }
    tk::CRect GetMainViewFrame() override { return rMainView; }

private:
    std::vector<std::string>* m_pLog;
};

// The shell under test, with the seams to windows of other parts recorded.
class CommandShell : public QimAppDelegate {
public:
    explicit CommandShell(std::vector<std::string>* pLog)
        : QimAppDelegate(QimAppDelegateConfig{}), m_pLog(pLog) {}
    // A session id that is not in the map stands for a session without an address. Account("A",
    // ...) has the session id "s-A", so that is the key to fill.
    std::map<std::string, platform::CValue> addresses;  // by session id

protected:
    // Reads the scheme at call time, like CloseOtherWindow, but here the new number is expected:
    // the main window is told after the switch.
    void MainWindowChangeScheme() override {
        m_pLog->push_back("main OnChangeScheme scheme " + std::to_string(QimUtil::GetSkinScheme()));
    }
    void MsgCenterShowNotify() override { m_pLog->push_back("ShowNotify"); }
    // Looks up with find rather than operator[], so that asking for an unknown session does not
    // add an entry. Such a session gets a default CValue, not a dictionary with empty texts.
    platform::CValue TradeCenterAddress(const QimJyClientInfo& client) override {
        auto it = addresses.find(client.sessionid);
        return it == addresses.end() ? platform::CValue() : it->second;
    }

private:
    std::vector<std::string>* m_pLog;
};

// The trade core with the quits.
class QuittingCore : public TestTradeCore {
public:
    explicit QuittingCore(std::vector<std::string>* pLog) : m_pLog(pLog) {}
    // Empties the list as well as logging, because the trading menu is rebuilt from the accounts
    // that are left.
    void QuitAllClient() override {
        m_pLog->push_back("QuitAllClient");
        clients.clear();
    }
    // Removes by session id, so two accounts of the same kind stay distinct, and an id that is not
    // in the list leaves it as it was.
    void QuitClient(const QimJyClientInfo& client) override {
        m_pLog->push_back("QuitClient " + client.sessionid);
        std::erase_if(clients,
                      [&](const QimJyClientInfo& c) { return c.sessionid == client.sessionid; });
    }

private:
    std::vector<std::string>* m_pLog;
};

// Adds the reset of the login flag to the log, so that its place between the quit of the accounts
// and the notification can be checked.
class ResettingLogin : public TestLogin {
public:
    explicit ResettingLogin(std::vector<std::string>* pLog) : TestLogin(pLog), m_pLog(pLog) {}
    void ResetLoginflag() override { m_pLog->push_back("ResetLoginflag"); }

private:
    std::vector<std::string>* m_pLog;
};

platform::CValue Address(const std::string& ip, const std::string& port, const std::string& name) {
    platform::CValue v = platform::CValue::Dictionary();
    if (!ip.empty()) v.Set("ip", platform::CValue::Text(ip));
    if (!port.empty()) v.Set("port", platform::CValue::Text(port));
    if (!name.empty()) v.Set("name", platform::CValue::Text(name));
    return v;
}

// Creates the parent folders first, since the scratch home need not have them. Binary mode keeps
// "\r\n" and invalid UTF-8 exactly as the case wrote them, and the temporary stream closes at the
// end of the statement, so the file is complete on return.
void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The text object and CURFLAG of a notification the shell posts.
std::string Describe(const tk::CNotification& n) {
    // Parts that are absent leave no trace in the entry. A quit with an object and a flag reads
    // "post MSG_LOGIN_QUIT [普通 B] CURFLAG=0", while a bare notification reads "post MSG_LOGIN_OK".
    std::string entry = "post " + n.name;
    if (const platform::CValue* p = n.data.IsDictionary() ? n.data.Find("OBJECT") : nullptr)
        entry += " [" + p->AsText() + "]";
    // Tests for presence rather than value, so that a flag of 0 is told apart from no flag.
    if (n.Has(qimnote::kCurFlag)) entry += " CURFLAG=" + n.Text(qimnote::kCurFlag);
    return entry;
}

// Puts a second shell, cmd, beside the fixture's own and routes its effects into one log: main
// window requests, quits, page and panel calls, and posted notifications. Because they share the
// log, a case can check the order across these parts and, by comparing the whole log, that nothing
// else happened.
class ShellCommands : public ShellMenusTest {
protected:
    void SetUp() override {
        ShellMenusTest::SetUp();
        tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
        // One shell answers: the fixture's and the hub's owner are withdrawn.
        center.RemoveObserver(static_cast<QimAppDelegate*>(&shell));
        // The hub's owner need not be a shell; the cast then gives null and there is nothing to
        // withdraw.
        if (auto* pOwner = dynamic_cast<QimAppDelegate*>(TestHub().maccoresdk()))
            center.RemoveObserver(pOwner);
        // The fixture records bare names; these cases want the objects.
        center.RemoveObserver(this);
        for (const char* pszName : {qimnote::kLoginQuit, qimnote::kLoginOk, qimnote::kPopupInfo}) {
            center.AddObserver(this, pszName, nullptr, [this](const tk::CNotification& n) {
                log.push_back(Describe(n));
                // Keeps the plain text too, without the "post ... [ ]" wrapping of the log entry.
                if (n.name == qimnote::kPopupInfo) popup = n.Text("OBJECT");
            });
        }
        // Commands now work on the core that records quits. Its nActivity counter is what the
        // cases compare to see whether a command reported user activity.
        SetQimJyCoreV2(&quitting);
        // The raw pointer is taken before the move, because cmd owns the controller afterwards.
        // Cases use cmdMain to move the page area while the shell is running.
        auto pMain = std::make_unique<CommandMainController>(&log);
        cmdMain = pMain.get();
        cmd.SetAppMainWindowController(std::move(pMain));
        g_pPageLog = &log;
        // Records the address and reports success, so no real application is started. The lambda
        // captures the fixture, which is why TearDown must take it out again.
        tk::SetDefaultAppOpener([this](const std::string& uri) {
            opened.push_back(uri);
            return true;
        });
    }
    // The opener, the page log and the panel maker live outside the fixture and may refer to it or
    // to a case's locals. They are cleared before the base fixture is torn down, so that none of
    // them reaches the next case.
    void TearDown() override {
        tk::SetDefaultAppOpener(nullptr);
        g_pPageLog = nullptr;
        QimAppDelegate::SetFormulaPanelMaker(nullptr);
        ShellMenusTest::TearDown();
    }

    // The trading menu's item titles, with the quit submenu's after ">".
    Lines TradeMenu() {
        Lines titles;
        // The position comes from the shell under test, not from a fixed number. A missing item or
        // submenu gives an empty list, which differs from each menu the cases expect.
        tk::CMenuItem* pItem = cmd.MainMenu()->ItemAtIndex(cmd.m_njymenuindex());
        if (pItem == nullptr || pItem->Submenu() == nullptr) return titles;
        tk::CMenu* pMenu = pItem->Submenu();
        for (int i = 0; i < pMenu->NumberOfItems(); ++i) {
            tk::CMenuItem* p = pMenu->ItemAtIndex(i);
            titles.push_back(p->Title());
            if (tk::CMenu* pSub = p->Submenu()) {
                for (int j = 0; j < pSub->NumberOfItems(); ++j) {
                    // Untitled entries of the submenu are left out, whereas the top level keeps
                    // every title. With accounts A and C left, the quit part reads "退出账户", ">普通
                    // A", ">信用 C".
                    if (!pSub->ItemAtIndex(j)->Title().empty())
                        titles.push_back(">" + pSub->ItemAtIndex(j)->Title());
                }
            }
        }
        return titles;
    }

    // Declared before cmd and therefore destroyed after it, so the core is still there while the
    // shell goes. Both write to the base fixture's log, which exists before them and outlives
    // them.
    QuittingCore quitting{&log};
    CommandShell cmd{&log};
    CommandMainController* cmdMain = nullptr;  // owned by cmd
    std::string popup;                         // the last system status text
    Lines opened;                              // what the opener was handed
};

// --- Observers ------------------------------------------------------------------------

// Every command an observed notification names, recorded.
class ObserverShell : public QimAppDelegate {
public:
    // A shell with the default configuration, whose commands are replaced by recorders. The list
    // is borrowed and has to outlive the shell.
    explicit ObserverShell(Lines* pLog) : QimAppDelegate(QimAppDelegateConfig{}), m_pLog(pLog) {}
// Overrides a command so that it logs its own name and does nothing else; #name turns the
// identifier into text, as in "OnQuitJy". The real effects are therefore kept out, and the case
// tests the wiring from notification to command alone.
#define QIM_RECORD(name)          \
    void name() override {        \
        m_pLog->push_back(#name); \
    }
    QIM_RECORD(OnQuitJy)
    QIM_RECORD(OnCancelUnlock)
    QIM_RECORD(OnZhSort_Ha)
    QIM_RECORD(OnZhSort_Sa)
    QIM_RECORD(OnZhSort_Kc)
    QIM_RECORD(OnZhSort_Hs)
    QIM_RECORD(OnZhSort_Cy)
    QIM_RECORD(OnZhSort_Zx)
    QIM_RECORD(OnZFB_Ha)
    QIM_RECORD(OnZFB_Sa)
    QIM_RECORD(OnZFB_Hs)
    QIM_RECORD(OnZFB_Zx)
    QIM_RECORD(OnZFB_Cy)
    QIM_RECORD(OnZFB_Bk)
    QIM_RECORD(OnActionF10)
    QIM_RECORD(OnFxHqDml)
#undef QIM_RECORD

private:
    Lines* m_pLog;
};

TEST_F(ShellCommands, EveryObservedNotificationReachesItsCommand) {
    // The shell under test is withdrawn as well. Otherwise its real commands would run on the same
    // posts, quitting accounts and switching the main window.
    tk::CNotificationCenter::Default().RemoveObserver(static_cast<QimAppDelegate*>(&cmd));
    const std::pair<const char*, const char*> table[] = {
        {"MSG_UNLOCK_QUIT", "OnQuitJy"},     {"MSG_UNLOCK_CANCEL", "OnCancelUnlock"},
        {"ACTION_ZHSORT_HA", "OnZhSort_Ha"}, {"ACTION_ZHSORT_SA", "OnZhSort_Sa"},
        {"ACTION_ZHSORT_KC", "OnZhSort_Kc"}, {"ACTION_ZHSORT_HS", "OnZhSort_Hs"},
        {"ACTION_ZHSORT_CY", "OnZhSort_Cy"}, {"ACTION_ZHSORT_ZX", "OnZhSort_Zx"},
        {"ACTION_ZFB_HA", "OnZFB_Ha"},       {"ACTION_ZFB_SA", "OnZFB_Sa"},
        {"ACTION_ZFB_HS", "OnZFB_Hs"},       {"ACTION_ZFB_ZX", "OnZFB_Zx"},
        {"ACTION_ZFB_CY", "OnZFB_Cy"},       {"ACTION_ZFB_BK", "OnZFB_Bk"},
        {"ACTION_F10", "OnActionF10"},       {"ACTION_HQDML", "OnFxHqDml"},
    };
    // Declared outside the block, so that it is still there when the posts after the observer's
    // destruction are checked.
    Lines calls;
    {
        ObserverShell observer(&calls);
        for (const auto& [pszName, pszCommand] : table) {
            SCOPED_TRACE(pszName);
            // Cleared for each row, and the comparison is with a list of one. A command registered
            // twice for the same name would give two entries and fail, just as a missing one
            // would.
            calls.clear();
            // Any sender, and an object or user information changes nothing.
            tk::CNotificationCenter::Default().Post(pszName, this, {{"X", std::string("1")}});
            EXPECT_EQ(calls, Lines{pszCommand});
        }
        calls.clear();
        // A name the fixture's own observer listens to but the shell does not. The list of calls
        // has to stay empty.
        tk::CNotificationCenter::Default().Post("MSG_LOGIN_OK");
        EXPECT_TRUE(calls.empty());
    }
    // A shell that went observes nothing any more.
    for (const auto& entry : table)
        tk::CNotificationCenter::Default().Post(entry.first);
    EXPECT_TRUE(calls.empty());
}

// The same names as in the wiring case, now with the real commands. Comparing the whole log with a
// single entry also shows that none of the watched notifications is posted along the way.
TEST_F(ShellCommands, ObservedMainWindowSwitchesAndZoneTexts) {
    const std::pair<const char*, const char*> table[] = {
        {"ACTION_ZFB_HA", "Zfb sha_gg_zfb"}, {"ACTION_ZFB_SA", "Zfb sza_gg_zfb"},
        {"ACTION_ZFB_HS", "Zfb hs_gg_zfb"},  {"ACTION_ZFB_ZX", "Zfb zxb_gg_zfb"},
        {"ACTION_ZFB_CY", "Zfb cyb_gg_zfb"}, {"ACTION_ZFB_BK", "Zfb bk_bk_hybk"},
        {"ACTION_F10", "SWitchGg_F10"},      {"MSG_UNLOCK_CANCEL", "SwitchHq"},
    };
    for (const auto& [pszName, pszEffect] : table) {
        SCOPED_TRACE(pszName);
        log.clear();
        tk::CNotificationCenter::Default().Post(pszName);
        EXPECT_EQ(log, Lines{pszEffect});
    }
    // The rankings are user commands; F10 and the lock screen's cancel come
    // from a key and a button that reported already.
    EXPECT_EQ(quitting.nActivity, 6);
}

// --- Colour schemes ----------------------------------------------------------------

TEST_F(ShellCommands, SchemeSwitchChangesEverythingOnceAndSavesIt) {
    // Has to come before the first ranking notification, because the page is made at that moment
    // and is kept for later posts.
    RegisterTestRankingPage();
    QimMacCore::QimMacCore_Init(&cmd, platform::CValue());
    FrameConfigInfo& fci = FrameConfigInfo::sharedInstance();
    fci.LoadXmlText(R"(<Root><UI><Nav><Frame>
        <Item ID="QJKPCOMBO" Template="Custom" Title="上证A股" subTitle="ZHSORT" RunTag="ha"/>
      </Frame></Nav><Skin initSkin="black">
        <Item ID="white" Title="明亮" webcolor="white" qimcore="0"/>
        <Item ID="black" Title="深邃" webcolor="black" qimcore="1"/>
      </Skin></UI></Root>)");
    QimUtil::SetSkinCfg(*fci.skinCfgArray());
    // The scheme is kept in three places: QimUtil, the hub and the custom settings. All start at
    // 0, black, so that the first step really is a switch to the scheme already in force.
    QimUtil::SetSkinScheme(0);
    TestHub().ChangeScheme(0);
    std::shared_ptr<CustomSetting> pSettings = TestHub().GetCustomSetting();
    pSettings->setM_nscheme(0);
    // With no file at the start, the first step can show that a switch to the same scheme writes
    // nothing.
    fs::remove(CustomSetting::SavedFilePath());
    // Reads the file into a fresh object instead of asking the live settings, so that a change
    // made in memory alone does not pass. The -1 set beforehand stays if the file holds no scheme,
    // and so is not mistaken for black, 0.
    auto savedScheme = [] {
        CustomSetting saved;
        saved.setM_nscheme(-1);
        saved.LoadConfig3(CustomSetting::SavedFilePath());
        return saved.m_nscheme();
    };

    // Only a ranking page and a formula panel that exist are told.
    tk::CNotificationCenter::Default().Post(qimnote::kZhSortHa);
    QimAppDelegate::SetFormulaPanelMaker(
        [this](IConfigServices*) { return std::make_unique<TestPanel>(&log); });
    // Opens the panel once, so that it exists when the scheme changes. Together with the ranking
    // page made by the post above, it accounts for the last two entries of a real switch. What
    // this call logs is cleared before the first step.
    cmd.OnZtGsGl();

    struct Step {
        const char* pszName;
        bool bWhite;
        Lines effect;
        int32_t nScheme;  // after the step
    };
    // The steps build on each other. The numbers in the entries fix the order: going to white, the
    // other windows close under scheme 0, then the main window, the page and the panel are told in
    // that order under scheme 1.
    const Step steps[] = {
        {"black on black: not even the other windows close", false, {}, 0},
        {"to white",
         true,
         {"CloseOtherWindow scheme 0", "main OnChangeScheme scheme 1", "page changeScheme ha",
          "panel changescheme"},
         1},
        {"white on white", true, {}, 1},
        {"back to black",
         false,
         {"CloseOtherWindow scheme 1", "main OnChangeScheme scheme 0", "page changeScheme ha",
          "panel changescheme"},
         0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszName);
        log.clear();
        // Activity is expected to rise by one in each step, even when the scheme stays the same:
        // the user did choose a command.
        const int nActivity = quitting.nActivity;
        const bool bSavedBefore = fs::exists(CustomSetting::SavedFilePath());
        if (s.bWhite) {
            cmd.OnSysSet_Whiteface(nullptr);
        } else {
            cmd.OnSysSet_Blackface(nullptr);
        }
        EXPECT_EQ(log, s.effect);
        EXPECT_EQ(quitting.nActivity, nActivity + 1);
        EXPECT_EQ(QimUtil::GetSkinScheme(), static_cast<uint64_t>(s.nScheme));
        EXPECT_EQ(pSettings->m_nscheme(), s.nScheme);
        // The hub took the scheme's skin.
        EXPECT_EQ(pSettings->skin_foldername(), QimUtil::GetSkinCfg(s.nScheme)->folderName());
        // A step without effect must leave the file's existence as it was: still absent after
        // "black on black", still present after "white on white", since the step before had saved
        // it.
        if (s.effect.empty()) {
            EXPECT_EQ(fs::exists(CustomSetting::SavedFilePath()), bSavedBefore);
        } else {
            EXPECT_EQ(savedScheme(), s.nScheme);
        }
    }
    // The configuration is a shared instance, so the items and skins loaded here would otherwise
    // be seen by later cases.
    FrameConfigInfo::ResetSharedInstance();
}

// --- Ranking pop-ups ----------------------------------------------------------------

TEST_F(ShellCommands, RankingPopUpsFindTheirItemDepthFirstAndReuseThePage) {
    RegisterTestRankingPage();
    QimMacCore::QimMacCore_Init(&cmd, platform::CValue());
    // Pre-order: a wrong subtitle, a wrong ID, then the nested match ("deep")
    // before the later top-level one ("top"), which a breadth-first walk
    // would take.
    FrameConfigInfo::sharedInstance().LoadXmlText(R"(<Root><UI><Nav><Frame>
        <Item ID="HQCOMBO" Title="行情" Type="HQGG">
          <Item ID="QJKPCOMBO" Template="Custom" Title="上证A股" subTitle="OTHER" RunTag="sub"/>
          <Item ID="TAB" Template="Tab" Title="表">
            <Item ID="XXCOMBO" Template="Custom" Title="上证A股" subTitle="ZHSORT" RunTag="id"/>
            <Item ID="QJKPCOMBO" Template="Custom" Title="上证A股" subTitle="ZHSORT" RunTag="deep"/>
          </Item>
        </Item>
        <Item ID="QJKPCOMBO" Template="Custom" Title="上证A股" subTitle="ZHSORT" RunTag="top"/>
        <Item ID="QJKPCOMBO" Template="Custom" Title="创业板" subTitle="ZHSORT" RunTag="cy"/>
      </Frame></Nav></UI></Root>)");
    QimWindowController3* pRunner = QimWindowController3::sharedInstance();
    tk::CWindow* pWindow = pRunner->myWindow();
    ASSERT_NE(pWindow, nullptr);
    // The size differs from the pop-up's 1060 by 698, so the expected frames also show that the
    // window is resized. Its y of 0 lies above the page area's 50, so the first pop-up takes 50.
    pWindow->SetContentRect(tk::CRect(0, 0, 1024, 622));
    pWindow->SetTitle("");

    struct Step {
        const char* pszNote;
        std::function<void()> before;
        const char* pszName;
        const char* pszTitle;  // nullptr: nothing shown
        const char* pszTag;
        tk::CRect rFrame;
    };
    TestRankingPage* pFirst = nullptr;
    // The expected x is the page area's right edge less the width 1060, and y is the larger of the
    // window's y and the area's. With the area at (0, 80, 1200, 700), x is 1200 - 1060 = 140; y is
    // 300 for a window at 300, but 80 for a window at 20.
    const Step steps[] = {
        {"first: the page area's right edge, its y above the window's", [] {}, qimnote::kZhSortHa,
         "综合排名 - 上证A股", "deep", tk::CRect(540, 50, 1060, 698)},
        {"no item for the market: nothing", [] {}, qimnote::kZhSortSa, nullptr, nullptr, {}},
        {"the other market's own page", [] {}, qimnote::kZhSortCy, "综合排名 - 创业板", "cy",
         tk::CRect(540, 50, 1060, 698)},
        {"again after the window moved down and the page area changed",
         [&] {
             pWindow->SetContentRect(tk::CRect(10, 300, 1060, 698));
             cmdMain->rMainView = tk::CRect(0, 80, 1200, 700);
         },
         qimnote::kZhSortHa, "综合排名 - 上证A股", "deep", tk::CRect(140, 300, 1060, 698)},
        {"the window above the page area: the area's y",
         [&] { pWindow->SetContentRect(tk::CRect(10, 20, 1060, 698)); }, qimnote::kZhSortHa,
         "综合排名 - 上证A股", "deep", tk::CRect(140, 80, 1060, 698)},
        {"ZX shows nothing", [] {}, qimnote::kZhSortZx, nullptr, nullptr, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszNote);
        s.before();
        const std::string titleBefore = pWindow->Title();
        const tk::CRect rBefore = pWindow->ContentRect();
        // Hidden before each post, so that a visible window afterwards is the work of this step
        // and not left over from the one before.
        pWindow->OrderOut();
        tk::CNotificationCenter::Default().Post(s.pszName);
        // No match must leave the window wholly alone: hidden, with the title and frame of the
        // previous pop-up.
        if (s.pszTitle == nullptr) {
            EXPECT_FALSE(pWindow->IsVisible());
            EXPECT_EQ(pWindow->Title(), titleBefore);
            EXPECT_EQ(pWindow->ContentRect(), rBefore);
            continue;
        }
        EXPECT_TRUE(pWindow->IsVisible());
        EXPECT_EQ(pWindow->Title(), s.pszTitle);
        EXPECT_EQ(pWindow->ContentRect(), s.rFrame);
        // A cross-cast from the delegate interface to the page, possible because the test page
        // derives from both. It gives null if the runner holds some other delegate.
        auto* pPage = dynamic_cast<TestRankingPage*>(pRunner->m_delegate());
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(pPage->Tag(), s.pszTag);
        EXPECT_EQ(pWindow->ContentView(), pPage->View());
        EXPECT_TRUE(pPage->m_bzhsortflag && pPage->m_bpopupflag);
        // The constructor sets both flags to true, so false here shows that the pop-up set-up
        // cleared them rather than that they were never set.
        EXPECT_FALSE(pPage->m_bdwkpflag || pPage->m_bgggnflag);
        // The pop-up stands alone in the runner's window: it has neither a host to call back nor a
        // parent page.
        EXPECT_EQ(pPage->vcdelegate, nullptr);
        EXPECT_FALSE(pPage->parentvc());
        // Compared as a std::string, since comparing the two pointers would compare addresses. The
        // "deep" page comes up in three steps, with the page for the other market shown in
        // between, and must be the same object each time.
        if (std::string(s.pszTag) == "deep") {
            if (pFirst == nullptr) pFirst = pPage;
            EXPECT_EQ(pPage, pFirst);  // made once, reused
        }
    }
    pWindow->OrderOut();
    FrameConfigInfo::ResetSharedInstance();
}

// --- Trading accounts ------------------------------------------------------------------

TEST_F(ShellCommands, QuittingAccountsPostsTheirTextsAndRebuildsTheTradingMenu) {
    ResettingLogin login(&log);
    SetQimTradeLoginWindowController(&login);
    // Builds the function menu first; dealTradeMenu then fills in the trading part of it from the
    // accounts.
    cmd.initFuncMenu();
    // Two ordinary accounts, kind 0, and one credit account, kind 1, at positions 0 to 2. A
    // function rather than a constant, because the last step needs the full list again after the
    // earlier ones have emptied it.
    auto accounts = [] {
        return std::vector<QimJyClientInfo>{TestTradeCore::Account("A", 0, "普通 A"),
                                            TestTradeCore::Account("B", 0, "普通 B"),
                                            TestTradeCore::Account("C", 1, "信用 C")};
    };
    quitting.clients = accounts();
    cmd.dealTradeMenu();

    struct Step {
        const char* pszNote;
        std::function<void()> command;
        Lines effect;
        // Left empty, this means that the menu stays as it was before the step.
        Lines menu;
    };
    const Lines menuAC = {"登录多账户", "锁定交易", "退出账户", ">普通 A", ">信用 C", "退出交易"};
    // The quit submenu appears with two accounts or more. With one left there is just "退出交易", and
    // with none the menu shrinks to the login entry.
    const Lines menuC = {"登录多账户", "锁定交易", "退出交易"};
    const Lines menuNone = {"登录账户"};
    // Positions refer to the list as it is at that step. Position 3 is one past the end; quitting
    // 1 removes B and leaves A, C; quitting 0 removes A, after which C has moved to 0. A single
    // quit is announced before the core drops the client, but the quit of all accounts is
    // announced after it and carries no CURFLAG.
    const Step steps[] = {
        {"outside the list: nothing", [&] { cmd.OnQuitJy2(3); }, {}, {}},
        {"a negative position: nothing", [&] { cmd.OnQuitJy2(-1); }, {}, {}},
        {"an ordinary account that is not the active one",
         [&] { cmd.OnQuitJy2(1); },
         {"post MSG_LOGIN_QUIT [普通 B] CURFLAG=0", "QuitClient s-B"},
         menuAC},
        {"the active ordinary account: the next one is asked for",
         [&] { cmd.OnQuitJy2(0); },
         {"post MSG_LOGIN_QUIT [普通 A] CURFLAG=1", "QuitClient s-A", "post MSG_LOGIN_OK"},
         menuC},
        {"the active credit account",
         [&] { cmd.OnQuitJy2(0); },
         {"post MSG_LOGIN_QUIT [信用 C] CURFLAG=1", "QuitClient s-C", "post MSG_LOGIN_OK"},
         menuNone},
        {"all, from the lock screen",
         [&] {
             quitting.clients = accounts();
             cmd.dealTradeMenu();
             // Cleared again after the list and menu are set up, so that the log holds the effects
             // of the quit notification alone.
             log.clear();
             tk::CNotificationCenter::Default().Post(qimnote::kUnlockQuit);
         },
         {"QuitAllClient", "ResetLoginflag", "post MSG_LOGIN_QUIT [退出所有账户]", "SwitchHq"},
         menuNone},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszNote);
        log.clear();
        const Lines menuBefore = TradeMenu();
        const int nActivity = quitting.nActivity;
        s.command();
        EXPECT_EQ(log, s.effect);
        EXPECT_EQ(TradeMenu(), s.menu.empty() ? menuBefore : s.menu);
        // Expected for positions outside the list too: the command reports activity even when it
        // finds no account to quit.
        EXPECT_EQ(quitting.nActivity, nActivity + 1);
    }
}

// --- Pinyin dictionary -------------------------------------------------------------------

TEST_F(ShellCommands, PinyinDictionaryReadsOnlyWhenFlagged) {
    const std::string path = QimUtil::GetHomePath() + "syscfg/hspy.dat";
    // Copies the dictionary into a sorted map, so that the comparison does not depend on the order
    // of the keys. A value that is not a dictionary gives an empty map.
    auto entries = [this] {
        std::map<std::string, std::string> m;
        const platform::CValue d = cmd.m_hspydict();
        for (size_t i = 0; d.IsDictionary() && i < d.Count(); ++i)
            m[std::string(d.KeyAt(i))] = d.ValueAt(i).AsText();
        return m;
    };
    using Dict = std::map<std::string, std::string>;
    // The key is the first field's integer value followed by the second field, and the third field
    // is the value. " 1|600036|zsyh" gives "1600036"; "abc" counts as 0, so "abc|x|bad" gives
    // "0x". "2|short" has two fields and is dropped, and for "1600519" the later "gzmt" replaces
    // "old".
    const Dict full = {{"1600000", "pfyh"},
                       {"0000001", "payh"},
                       {"1600036", "zsyh"},
                       {"0x", "bad"},
                       {"1600519", "gzmt"}};
    struct Step {
        const char* pszNote;
        const char* pszFile;  // nullptr: no file
        bool bFlag;
        Dict dict;
    };
    // The same shell goes through all the steps, so the dictionary and flag carry over. In the
    // third step the file has changed, yet the full dictionary is expected, because the successful
    // read before it cleared the flag. In the last step lines end at CRLF, so the LF stays inside
    // the third field, "a\n0", and the fields after it are ignored.
    const Step steps[] = {
        {"without the flag nothing is read", "1|600000|pfyh", false, {}},
        {"flagged: three fields or more; short and empty lines skipped; the first field's "
         "integer value; a later line wins",
         "1|600000|pfyh\r\n0|000001|payh|extra\r\n2|short\r\n\r\n 1|600036|zsyh\r\n"
         "abc|x|bad\r\n1|600519|old\r\n1|600519|gzmt\r\n",
         true, full},
        {"the flag was cleared: the file is not read again", "1|600000|pfyh", false, full},
        {"no file: empty", nullptr, true, {}},
        {"not UTF-8: empty", "1|600000|\xff\xfe\r\n", true, {}},
        {"only LF: one line of three fields",
         "1|600000|a\n0|000001|b",
         true,
         {{"1600000", "a\n0"}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszNote);
        // Removed in each step, so that the one with no file does not find the file of the step
        // before.
        fs::remove(path);
        if (s.pszFile != nullptr) WriteFile(path, s.pszFile);
        if (s.bFlag) cmd.setM_bdmlflag(true);
        tk::CNotificationCenter::Default().Post(qimnote::kActionHqDml);
        EXPECT_EQ(entries(), s.dict);
    }
    fs::remove(path);
}

// --- System status -----------------------------------------------------------------------

TEST_F(ShellCommands, SystemStatusNamesHostsAndTradingCentresEscaped) {
    // The entities are decoded when the XML is parsed, so the main host's name really contains
    // "<b>". The status text is HTML and must escape it again, which is why the expected text
    // below looks like the source.
    const std::string xml = R"(<Optional><TAEngine><ClusterGroup>
        <Cluster ID="100" Name="hq"><Host ID="1" Name="上海&lt;b&gt;主站" Addr="10.0.0.1" Port="7709"/>
        </Cluster>
        <Cluster ID="101" Name="sf"><Host ID="1" Name="扩展&amp;站" Addr="10.0.0.9" Port="7727"/>
        </Cluster></ClusterGroup></TAEngine></Optional>)";
    QimQuoteHosts hosts([xml] { return xml; }, [] { return platform::CValue(); });
    // The hosts are read from the XML before the channels are made, and the channels must exist
    // before the login flag of the extended one is set in the loop.
    hosts.LoadVeRAVXml();
    hosts.MakeChannels();
    const std::string kPad = ":&nbsp;&nbsp;&nbsp;&nbsp;";
    const std::string hq = "行情主站" + kPad + "上海&lt;b&gt;主站(10.0.0.1:7709)<br>";
    const std::string sf = "扩展行情主站" + kPad + "扩展&amp;站(10.0.0.9:7727)<br>";
    const std::string pt = "普通交易中心" + kPad + "深圳&quot;电信&quot;(10.1.1.1:7708)<br>";
    const std::string xy = "信用交易中心" + kPad + "(10.1.1.2:)<br>";
    cmd.addresses["s-A"] = Address("10.1.1.1", "7708", "深圳\"电信\"");
    cmd.addresses["s-C"] = Address("10.1.1.2", "", "");

    struct Step {
        const char* pszNote;
        bool bHosts;
        bool bSfLogin;
        std::vector<QimJyClientInfo> clients;
        std::string text;
    };
    const Step steps[] = {
        {"nothing known", false, false, {}, "系统状态:<br>"},
        {"the main host; the extended channel not logged in",
         true,
         false,
         {},
         "系统状态:<br>" + hq},
        {"the extended channel logged in", true, true, {}, "系统状态:<br>" + hq + sf},
        {"both trading centres, a missing name and port empty",
         true,
         true,
         {TestTradeCore::Account("A", 0, "A"), TestTradeCore::Account("C", 1, "C")},
         "系统状态:<br>" + hq + sf + pt + xy},
        {"a credit account whose session has no address",
         false,
         false,
         {TestTradeCore::Account("D", 1, "D")},
         "系统状态:<br>信用交易中心" + kPad + "(:)<br>"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszNote);
        // Without shared hosts neither host line appears. With them the main host is listed
        // although this case sets no login flag for it, while the extended host depends on its
        // flag.
        QimQuoteHosts::SetShared(s.bHosts ? &hosts : nullptr);
        hosts.GetsfHqHostComm2()->setM_bloginflag(s.bSfLogin);
        quitting.clients = s.clients;
        log.clear();
        popup.clear();
        cmd.OnXtZt();
        // Requires exactly one notification with the whole text, so a line too many, a missing one
        // or a different order fails.
        EXPECT_EQ(log, Lines{"post MSG_POPUP_INFO [" + s.text + "]"});
        EXPECT_EQ(popup, s.text);
    }
    // The hosts are local to this case, so the shared pointer to them is withdrawn before they go.
    QimQuoteHosts::SetShared(nullptr);
}

// --- Help pages and the manual ----------------------------------------------------------

TEST_F(ShellCommands, HelpPagesAndManualGoThroughTheOpener) {
    const std::string edition = ControllerCustomSetting::EditionFilePath();
    const std::string manual = QimUtil::GetHomePath() + "user/qimMacHelp.pdf";
    // "-" leaves the key out and "" stores an empty text, two different states of the file that
    // must both open nothing. The file is written anew for each step, so addresses do not carry
    // over.
    auto withAddresses = [&](const std::string& a, const std::string& b, const std::string& c) {
        platform::CValue d = platform::CValue::Dictionary();
        const std::string urls[] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            if (urls[i] != "-")
                d.Set(QimAppDelegate::kHelpUrlKeys[i], platform::CValue::Text(urls[i]));
        }
        ASSERT_TRUE(qimcfg::WritePlistFile(edition, d));
    };
    struct Step {
        const char* pszNote;
        std::function<void()> before;
        Lines opened;
    };
    const Step steps[] = {
        {"no addresses (the default): nothing", [&] { withAddresses("-", "-", "-"); }, {}},
        {"empty addresses: nothing", [&] { withAddresses("", "", ""); }, {}},
        {"web addresses",
         [&] {
             withAddresses("https://broker.test/mzsm.html", "HTTP://broker.test/ff",
                           "http://broker.test/mm");
         },
         {"https://broker.test/mzsm.html", "HTTP://broker.test/ff", "http://broker.test/mm"}},
        {"other schemes never open",
         [&] { withAddresses("file:///etc/passwd", "javascript:alert(1)", "qim://x"); },
         {}},
    };
    // With no manual present, OnHelpBook in the loop adds nothing, and the opened list holds the
    // web addresses alone.
    fs::remove(manual);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszNote);
        s.before();
        opened.clear();
        // Called in the order of the address keys, so the opened list can be compared with the
        // addresses in the order they were written.
        cmd.OnMzsm();
        cmd.OnFfFfWz();
        cmd.OnMmAqts();
        cmd.OnHelpBook();  // no manual in the home folder
        EXPECT_EQ(opened, s.opened);
    }
    WriteFile(manual, "%PDF-1.4\n");
    opened.clear();
    cmd.OnHelpBook();
    // The manual is handed over as a file URI built from its path, although a file address taken
    // from the configuration is refused.
    EXPECT_EQ(opened, Lines{tk::FileUriFromPath(manual)});
    fs::remove(manual);
    // The edition file is removed so that later cases find the default again, which has no
    // addresses.
    fs::remove(edition);
}

// --- Windows of other parts ------------------------------------------------------------

TEST_F(ShellCommands, DialogsAreMadeOnceInTheSharedRunner) {
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    tk::CWindow* pWindow = pRunner->myWindow();
    ASSERT_NE(pWindow, nullptr);

    // Formula management: nothing without the panel's module.
    cmd.OnZtGsGl();
    EXPECT_TRUE(log.empty());
    int nMade = 0;
    TestPanel* pPanel = nullptr;
    // Counts how often a panel is made and checks that the maker receives the hub itself. The raw
    // pointer is taken before ownership goes to the shell and is used to compare the view and
    // delegate.
    QimAppDelegate::SetFormulaPanelMaker([&](IConfigServices* pHub) {
        EXPECT_EQ(dynamic_cast<QimCore*>(pHub), &TestHub());
        ++nMade;
        auto p = std::make_unique<TestPanel>(&log);
        pPanel = p.get();
        return p;
    });
    struct Step {
        bool bMain;
        const char* pszTitle;
        Lines effect;
    };
    const Step steps[] = {
        {true, "主图公式管理", {"alpha 1", "ClearSelection", "Reset 1,0"}},
        {false, "副图公式管理", {"alpha 1", "ClearSelection", "Reset 0,0"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszTitle);
        log.clear();
        s.bMain ? cmd.OnZtGsGl() : cmd.OnFtGsGl();
        EXPECT_EQ(log, s.effect);
        EXPECT_EQ(pWindow->Title(), s.pszTitle);
        EXPECT_EQ(pWindow->ContentRect().size, (tk::CSize{800, 600}));
        EXPECT_EQ(pWindow->ContentView(), pPanel->view());
        // The panel has two bases, so the cast picks the delegate part for the comparison with
        // what the runner holds.
        EXPECT_EQ(pRunner->m_delegate(), static_cast<QimWndDelegate*>(pPanel));
    }
    // Both titles were shown by one panel: the second command resets it instead of making another.
    EXPECT_EQ(nMade, 1);

    // Data maintenance: Configuration II's dialog, made once.
    cmd.OnDataTool(nullptr);
    auto* pDialog = dynamic_cast<CDataToolViewController*>(pRunner->m_delegate());
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->m_window(), pRunner);
    EXPECT_EQ(pWindow->Title(), "数据维护");
    EXPECT_EQ(pWindow->ContentView(), pDialog->view());
    // Hidden first, so that the second call has to show the window again with the same dialog
    // rather than merely leave it open.
    pWindow->OrderOut();
    cmd.OnDataTool(nullptr);
    EXPECT_EQ(pRunner->m_delegate(), static_cast<QimWndDelegate*>(pDialog));
    EXPECT_TRUE(pWindow->IsVisible());
    pWindow->OrderOut();

    // The message centre asks the message page; the settings report
    // activity and open nothing yet.
    log.clear();
    const int nActivity = quitting.nActivity;
    cmd.OnMsgCenter(nullptr);
    cmd.OnSysSet(nullptr);
    // The log has one entry for two commands, the message centre's; the settings command shows up
    // in the activity count alone.
    EXPECT_EQ(log, Lines{"ShowNotify"});
    EXPECT_EQ(quitting.nActivity, nActivity + 2);

    // The host speed test: the own-stock page's speed-test form, made once,
    // shown in the shared runner each time.
    for (int i = 0; i < 2; ++i) {
        cmd.OnServerTest();
        auto* pTest = dynamic_cast<QimZxgComboController*>(pRunner->m_delegate());
        ASSERT_NE(pTest, nullptr);
        // The same page class also serves as the own-stock page, so the type alone does not prove
        // that the speed-test form was opened.
        EXPECT_TRUE(pTest->IsSpeedTest());
        EXPECT_EQ(pTest->m_window(), pRunner);
        EXPECT_EQ(pWindow->Title(), "主站测速");
        EXPECT_EQ(pWindow->ContentView(), pTest->View());
        EXPECT_TRUE(pWindow->IsVisible());
        pWindow->OrderOut();
    }
}

TEST_F(ShellCommands, TestLogFolderIsTheChosenPath) {
    std::shared_ptr<CustomSetting> pSettings = TestHub().GetCustomSetting();
    // A recognisable starting value, so that the cancelled step can show that the path was left
    // alone and not cleared.
    pSettings->setM_sellogpath("/before");
    const std::string folder = QimUtil::GetHomePath() + "logs-chosen";
    fs::create_directories(folder);
    struct Step {
        const char* pszNote;
        bool bConfirm;
        std::string expected;
    };
    const Step steps[] = {
        {"cancelled: unchanged", false, "/before"},
        {"a folder chosen", true, folder},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszNote);
        // Answers in place of the real panel. The folder is handed over even when the answer is
        // "cancelled", so the first step proves that the command goes by the returned result and
        // not by whether there is a path.
        tk::SetFilePanelResponder([&](tk::CSavePanel& panel, std::vector<std::string>* pPaths) {
            // A cast to a reference throws if the command opened a plain save panel, so the case
            // fails at once instead of checking the wrong kind of panel.
            auto& open = dynamic_cast<tk::COpenPanel&>(panel);
            EXPECT_EQ(open.Message(), "请设置测试日志保存路径");
            EXPECT_EQ(open.Prompt(), "确 定");
            EXPECT_TRUE(open.CanChooseDirectories() && open.CanChooseFiles() &&
                        open.CanCreateDirectories() && open.ResolvesAliases());
            pPaths->push_back(folder);
            return s.bConfirm;
        });
        cmd.OnViewHome(nullptr);
        EXPECT_EQ(pSettings->m_sellogpath(), s.expected);
    }
    // The responder refers to the loop's locals and must not stay installed after it.
    tk::SetFilePanelResponder(nullptr);
    log.clear();
    cmd.OnShag(nullptr);
    EXPECT_EQ(log, Lines{"SwitchHq"});
}

}  // namespace
