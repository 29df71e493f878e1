// The service operations pages call on the shell, the widget hooks and the
// cache clearing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/cairo/PngImage.h"
#include "platform/ui/controls/ControlServices.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/shell/ShellMenusFixture.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimColorCfg.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/WidgetHooks.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
using ShellServices = ShellMenusTest;

// One shell and one log serve the whole case, and the log is compared in full further down, so the
// blocks before the stock title must record nothing. A new call placed among them that logs would
// break that comparison.
TEST_F(ShellServices, ServiceInterface) {
    // Channels before the host table exists: none, and nothing breaks.
    EXPECT_EQ(shell.HostTable(), nullptr);
    EXPECT_EQ(shell.GetHqHostComm(), nullptr);
    EXPECT_EQ(shell.GetsfHqHostComm(), nullptr);
    EXPECT_EQ(shell.GetsfHqHostComm2(), nullptr);
    EXPECT_EQ(shell.GetHqHostComms(0), nullptr);
    EXPECT_EQ(shell.GetHqHostComms(47), nullptr);
    shell.PopSfHqLoginWindow();

    // Messages: no answer, and setting does nothing.
    platform::CValue message = platform::CValue::Dictionary();
    message.Set("MSGTYPE", platform::CValue::Text("GETSCJC"));
    shell.SetParms(message);
    EXPECT_FALSE(shell.GetParms(message).has_value());

    // The shared store: a nil object or key stores nothing.
    shell.CenterSetObject(QimObject(platform::CValue::Text("v")), "k");
    // "v" already lies under the same key, so this also shows that a nil object neither overwrites
    // nor removes a stored value.
    shell.CenterSetObject(QimObject(), "k");
    shell.CenterSetObject(QimObject(platform::CValue::Text("w")), "");
    ASSERT_TRUE(shell.CenterobjectForKey("k").has_value());
    EXPECT_EQ(shell.CenterobjectForKey("k")->AsText(), "v");
    EXPECT_FALSE(shell.CenterobjectForKey("").has_value());
    shell.CenterRemoveObjectForKey("k");
    QimObject object;
    // The overload with an out parameter reports a missing key by its return value and leaves the
    // caller's object nil.
    EXPECT_FALSE(shell.CenterobjectForKey("k", &object));
    EXPECT_TRUE(object.IsNil());

    // Level-2 flags: the edition switch wins over the hub's flag.
    struct L2Case {
        int8_t nOff;
        bool bHub;
        bool bAnswer;
    };
    // The answer is true only when the hub's flag is set and the switch is 0: {1, true} gives
    // false because the switch wins, and {0, false} gives false because a switch that is not
    // thrown grants nothing by itself.
    for (L2Case c : {L2Case{0, true, true}, L2Case{1, true, false}, L2Case{0, false, false},
                     L2Case{1, false, false}}) {
        ControllerCustomSetting::sharedInstance().setBL2OffFlag(c.nOff);
        TestHub().setM_bl2hqflag(c.bHub);
        // The cast to int makes a failure print the number; an int8_t would be streamed as a
        // character.
        EXPECT_EQ(shell.GetL2Hqflag(), c.bAnswer) << int(c.nOff) << " " << c.bHub;
    }
    shell.SetGgL2Hqflag(true);
    // The setter writes through to the hub, so the flag is read there as well as through the
    // shell's own getter.
    EXPECT_TRUE(TestHub().m_bGgl2hqflag());
    EXPECT_TRUE(shell.GetGgL2Hqflag());
    shell.SetGgL2Hqflag(false);
    EXPECT_FALSE(shell.GetGgL2Hqflag());

    // The bound phone of the edition settings.
    ControllerCustomSetting::sharedInstance().setBindphone(std::string("13800000000"));
    EXPECT_EQ(shell.GetBindPhone(), "13800000000");
    ControllerCustomSetting::sharedInstance().setBindphone(std::nullopt);
    // An unset phone reads as an empty string, so callers need not tell the two apart.
    EXPECT_EQ(shell.GetBindPhone(), "");

    // Order entry mode by broker.
    struct KcbCase {
        const char* pszBroker;
        bool bArg;
        bool bAnswer;
    };
    // For BRKC the answer is true whatever the argument; for BRKE and BRKA the argument is handed
    // back.
    for (KcbCase c : {KcbCase{"BRKE", false, false}, KcbCase{"BRKE", true, true},
                      KcbCase{"BRKC", false, true}, KcbCase{"BRKC", true, true},
                      KcbCase{"BRKA", false, false}, KcbCase{"BRKA", true, true}}) {
        SetBroker(c.pszBroker);
        EXPECT_EQ(shell.IsPcKcbMode(c.bArg), c.bAnswer) << c.pszBroker << " " << c.bArg;
    }
    EXPECT_TRUE(shell.IsPtXYOneFlag());

    // The stock title: laid out by the main window first.
    shell.setM_fGgtitlex(212.5f);
    // The getter returns the stored value after asking for a layout, which is the single log entry
    // below. 212.5 has an exact float form, so comparing for equality is sound.
    EXPECT_EQ(shell.GetGgTitlex(), 212.5f);
    EXPECT_EQ(log, (Lines{"UpdateGgTitlex"}));

    // Trading switches rebuild the trading menu first.
    log.clear();
    shell.MakeApplicationMenu();
    shell.initFuncMenu();
    // The account is added after the menu was built, so the multi-account title can appear only if
    // SwitchJy builds the submenu again. Emptying the list before SwitchXyJy tests the same in the
    // other direction.
    core.clients = {TestTradeCore::Account("1001", 0, "1001")};
    shell.SwitchJy();
    EXPECT_EQ(shell.MainMenu()->ItemAtIndex(2)->Submenu()->ItemAtIndex(0)->Title(), "登录多账户");
    core.clients.clear();
    shell.SwitchXyJy();
    EXPECT_EQ(shell.MainMenu()->ItemAtIndex(2)->Submenu()->ItemAtIndex(0)->Title(), "登录账户");
    // Just the two switches are logged: building and rebuilding the menus records nothing.
    EXPECT_EQ(log, (Lines{"SwitchJy", "SwitchXyJy"}));

    // The page-area frame without a main window controller.
    RecordingShell fresh(&log);
    EXPECT_EQ(fresh.GetMainViewFrame(), tk::CRect());
}

TEST_F(ShellServices, TradeLoginWindowRunsOnlyWithoutALogin) {
    // Without a login window: nothing, and still YES.
    EXPECT_TRUE(shell.PopTradeLoginWindow());
    EXPECT_TRUE(shell.PopTradeLoginWindow2());
    EXPECT_EQ(shell.GetTradeLoginWindow(), nullptr);

    TestLogin login(&log);
    SetQimTradeLoginWindowController(&login);
    EXPECT_EQ(shell.GetTradeLoginWindow(), login.window());
    int nRuns = 0;
    // Must be called before the window is popped, because the modal run blocks the test until
    // something stops it. The callback fires inside that run, counts it only if the login window
    // is the modal one, and stops it in either case so that the test goes on.
    auto stopLater = [&] {
        Later(1, [&] {
            if (tk::CApplication::Shared().ModalWindow() == login.window()) ++nRuns;
            tk::CApplication::Shared().StopModal();
        });
    };
    // No stop is queued for this call, so a modal run started here by mistake would not return.
    login.bJyLogin = true;
    EXPECT_TRUE(shell.PopTradeLoginWindow());  // logged in: nothing shown
    EXPECT_FALSE(login.window()->IsVisible());
    stopLater();
    EXPECT_TRUE(shell.PopTradeLoginWindow2());  // shown in every case
    EXPECT_EQ(nRuns, 1);
    login.bJyLogin = false;
    stopLater();
    EXPECT_TRUE(shell.PopTradeLoginWindow());
    EXPECT_EQ(nRuns, 2);
    // Three entries match the three calls made since the login window was set, the one that showed
    // nothing included.
    EXPECT_EQ(log, (Lines{"SetLoginMode 0", "SetLoginMode 0", "SetLoginMode 0"}));
}

// The settings dialog: what the shell asks of it.
class TestSysConfig : public ISysConfigWindowController {
public:
    explicit TestSysConfig(std::vector<std::string>* pLog) : m_pLog(pLog) {}
    void initWithMyWindow(tk::CWindow* pWindow, QIMCoreSDKDelegate* pSdk) override {
        pWindowGiven = pWindow;
        // A missing SDK changes the entry's text, so comparing the log also proves that the shell
        // passed one.
        m_pLog->push_back(pSdk != nullptr ? "initWithMyWindow" : "initWithMyWindow without sdk");
    }
    void initPara2() override { m_pLog->push_back("initPara2"); }
    void SetMainViewTwFlag(bool bFlag) override {
        // std::to_string turns the bool into 0 or 1, hence "SetMainViewTwFlag 0" in the expected
        // logs.
        m_pLog->push_back("SetMainViewTwFlag " + std::to_string(bFlag));
    }
    void mainViewShowInfo() override { m_pLog->push_back("mainViewShowInfo"); }
    // Kept so that the test can check that the window given to the dialog is the very one attached
    // as the sheet.
    tk::CWindow* pWindowGiven = nullptr;

private:
    std::vector<std::string>* m_pLog;
};

TEST_F(ShellServices, SettingsSheetOverTheLoginWindow) {
    TestSysConfig* pMade = nullptr;
    int nMade = 0;
    // The shell takes ownership of the dialog; pMade only observes it and is valid as long as the
    // shell keeps it. nMade shows that the dialog is made on first use and then reused.
    SetSysConfigWindowControllerFactory([&]() -> std::unique_ptr<ISysConfigWindowController> {
        ++nMade;
        auto p = std::make_unique<TestSysConfig>(&log);
        pMade = p.get();
        return p;
    });
    // Without a login window: nothing, no dialog made.
    shell.onTeleSet();
    shell.closeSysConfig();
    EXPECT_EQ(nMade, 0);

    TestLogin login(&log);
    SetQimTradeLoginWindowController(&login);
    login.window()->MakeKeyAndOrderFront();
    shell.onTeleSet();
    ASSERT_EQ(nMade, 1);
    tk::CWindow* pSheet = login.window()->AttachedSheet();
    ASSERT_NE(pSheet, nullptr);
    EXPECT_EQ(pSheet, pMade->pWindowGiven);
    EXPECT_EQ(pSheet->ContentSize(), (tk::CSize{500, 410}));
    EXPECT_TRUE(pSheet->IsVisible());
    EXPECT_EQ(log,
              (Lines{"initWithMyWindow", "initPara2", "SetMainViewTwFlag 0", "mainViewShowInfo"}));

    shell.closeSysConfig();
    EXPECT_EQ(login.window()->AttachedSheet(), nullptr);
    // The window is still read after closing and is expected again below, so closing must hide and
    // detach it, not destroy it.
    EXPECT_FALSE(pSheet->IsVisible());

    // Again: the same dialog, shown afresh.
    log.clear();
    shell.onTeleSet();
    EXPECT_EQ(nMade, 1);
    EXPECT_EQ(login.window()->AttachedSheet(), pSheet);
    // initWithMyWindow is absent: it runs once per dialog, while the other three steps run at each
    // showing.
    EXPECT_EQ(log, (Lines{"initPara2", "SetMainViewTwFlag 0", "mainViewShowInfo"}));
    shell.closeSysConfig();
    EXPECT_EQ(login.window()->AttachedSheet(), nullptr);
    // The factory captures locals of this test by reference, so it must be taken out before they
    // go.
    SetSysConfigWindowControllerFactory(nullptr);
}

TEST_F(ShellServices, SkinImagesOfTheCurrentSkin) {
    QimColorCfg cfg;
    cfg.setName("black");
    cfg.setFolderName("black");
    QimUtil::SetSkinCfg({cfg});
    // Scheme 0 selects the one entry set above, which leads the lookups to skin/black.
    QimUtil::SetSkinScheme(0);
    const std::string folder = QimUtil::GetHomePath() + "skin/black/Res/";
    fs::create_directories(folder);
    // No plain only2x.png is written, so the lookup has to find the "@2x" file from the bare name.
    ASSERT_TRUE(tk::WritePngImage(*tk::MakeRef<tk::CImage>(6, 4), folder + "only2x@2x.png"));
    // The path climbs out of Res, so the file lies in the skin's own folder, where GetQimSkinImg
    // looks without a subfolder.
    ASSERT_TRUE(tk::WritePngImage(*tk::MakeRef<tk::CImage>(5, 5), folder + "../plain.png"));

    tk::TRef<tk::CImage> p = shell.GetQimSkinImg2("Res", "only2x");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Size(), (tk::CSize{3, 2}));  // "@2x": half its pixel size
    EXPECT_FALSE(shell.GetQimSkinImg2("Res", "none"));
    EXPECT_TRUE(shell.GetQimSkinImg("plain"));
    EXPECT_FALSE(shell.GetQimSkinImg("none"));
}

TEST_F(ShellServices, WidgetHooksReachTheTradeCoreAndTheKeyTable) {
    shell.InstallWidgetHooks();
    ReportUserActivity();
    EXPECT_EQ(core.nActivity, 1);
    PassKeyToApplication(Key(tk::kKeyF10, "", 10), EProcessKeyFlag::kQuoteTable);
    PassKeyToApplication(Key(tk::kKeyF10, "", 11), EProcessKeyFlag::kRunner);
    PassKeyToApplication(Key(tk::kKeyA, "a", 12), EProcessKeyFlag::kNoPageKeys);
    // F10 was passed twice but the switch and the post appear once, so the flag decides how far a
    // key gets.
    EXPECT_EQ(log,
              (Lines{"CloseOtherWindow", "CloseOtherWindow", "SWitchGg_F10", "post ACTION_F10"}));
    // One report plus three keys: each key passed on counts as user activity, even one that
    // triggers no page action.
    EXPECT_EQ(core.nActivity, 4);
    // The end of the responder chain: a key no view took is a page key (flag 0).
    tk::CResponder* pEnd = tk::CApplication::Shared().Delegate();
    ASSERT_NE(pEnd, nullptr);
    log.clear();
    pEnd->KeyDown(Key(tk::kKeyF10, "", 13));
    EXPECT_EQ(log, (Lines{"CloseOtherWindow", "SWitchGg_F10", "post ACTION_F10"}));
    EXPECT_EQ(core.nActivity, 5);

    shell.RemoveWidgetHooks();
    EXPECT_EQ(tk::CApplication::Shared().Delegate(), nullptr);
    log.clear();
    ReportUserActivity();
    PassKeyToApplication(Key(tk::kKeyF10, "", 20), EProcessKeyFlag::kRunner);
    // The count stays at 5: with the hooks removed, both calls do nothing.
    EXPECT_EQ(core.nActivity, 5);
    EXPECT_TRUE(log.empty());

    // A shell that goes takes its hooks with it.
    {
        // The fixture's shell has already dropped its hooks, so any activity or log entry after
        // this block could come only from hooks left behind by the destroyed shell.
        RecordingShell other(&log);
        other.InstallWidgetHooks();
    }
    ReportUserActivity();
    PassKeyToApplication(Key(tk::kKeyF10, "", 30), EProcessKeyFlag::kRunner);
    EXPECT_EQ(core.nActivity, 5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tk::CApplication::Shared().Delegate(), nullptr);
}

// Counts the requests to clear the web engine's website data.
class WebDataServices : public tk::IControlServices {
public:
    void ClearWebsiteData(std::function<void(bool, const std::string&)> fnDone) override {
        ++nClears;
        // Answers at once, before returning, with success and an empty error text; a null callback
        // is accepted.
        if (fnDone) fnDone(true, std::string());
    }
    int nClears = 0;
};

TEST_F(ShellServices, DeleteCacheRemovesTmpAndLogOfTheHome) {
    WebDataServices services;
    tk::IControlServices* pBefore = tk::ControlServices();
    tk::SetControlServices(&services);
    const std::string home = QimUtil::GetHomePath();
    // The nested tmp/a shows that whole trees are removed, and keep/c.dat that other folders of
    // the home are left alone.
    for (const char* psz : {"tmp/a/b.dat", "log/maclog.dat", "keep/c.dat"}) {
        fs::create_directories(fs::path(home + psz).parent_path());
        ASSERT_TRUE(ScratchDir::Write(home + psz, "x"));
    }
    shell.deleteCache();
    EXPECT_FALSE(fs::exists(home + "tmp"));
    EXPECT_FALSE(fs::exists(home + "log"));
    EXPECT_TRUE(fs::exists(home + "keep/c.dat"));
    EXPECT_TRUE(fs::exists(home + "syscfg"));
    EXPECT_EQ(services.nClears, 1);
    shell.deleteCache();  // nothing left to remove: no harm
    EXPECT_FALSE(fs::exists(home + "tmp"));
    // The web data is cleared on each call, whether or not there were folders to remove.
    EXPECT_EQ(services.nClears, 2);
    // The services object lives on this test's stack, so the earlier pointer has to be back in
    // place before it goes.
    tk::SetControlServices(pBefore);
}

}  // namespace
