// The shell's life end to end, headless: launch, the data folder check on
// its own thread 0.1 s later (fake clock), the configuration it hands over
// to (quote hub, core, host table and both quote channels against
// quote_peer, skins, colour and size tables), the main window, the address
// probe through cluster "300", and termination.
//
// The cases share one shell started by the suite and run in the order
// written; the last one terminates it. Then a process-wide hub's life: a
// shell and its hub started, stopped and started again.
#include "ui/shell/QimAppDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/SessionManager.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "net/engine/base/PacketKey.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/ZipMaker.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/IConfigServices.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/QimDataFolder.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

using channel_fixture::Recorder;

namespace fs = std::filesystem;
using qim::bridge::SessionMgr;

// Counts what the shell asks of its main window controller.
class CountingController : public QimAppMainWindowController {
public:
    void ShowWindow() override {
        ++nShown;
        QimAppMainWindowController::ShowWindow();
    }
    void CloseOtherWindow() override { ++nClosedOthers; }
    int nShown = 0;
    int nClosedOthers = 0;
};

// The shipped home folder with the peer's clusters in the engine's host
// file, its key, and the user's scheme set to 1 (the white skin; the
// shipped settings start in 0, the black one), as the archive the shell
// unpacks.
std::vector<zipmaker::Entry> ArchiveEntries(const QuotePeer& peer) {
    std::vector<zipmaker::Entry> entries;
    const fs::path root = fs::path(QIM_SOURCE_ROOT) / "resources";
    for (const auto& file : fs::recursive_directory_iterator(root / "home")) {
        if (!file.is_regular_file()) continue;
        const std::string name = fs::relative(file.path(), root).generic_string();
        std::string data = ScratchDir::Read(file.path().string());
        if (name == "home/user/customsetting.plist") {
            const std::string from = "<key>SYSSCHEME</key>\n\t<integer>0</integer>";
            const size_t at = data.find(from);
            if (at != std::string::npos)
                data.replace(at, from.size(), "<key>SYSSCHEME</key>\n\t<integer>1</integer>");
        }
        if (name == "home/syscfg/verav.xml") {
            data =
                "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<TAEngine><CertRoot><Root "
                "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                peer.ClusterElements() + "</ClusterGroup></TAEngine>\n";
        }
        entries.push_back({name, data});
    }
    for (const char* pszFile : peer::kRootCertFiles)
        entries.push_back({std::string("home/cert/") + pszFile,
                           ScratchDir::Read(KeyedPeer::KeyFolder() + pszFile)});
    return entries;
}

// Everything the shell's run needs, for the whole suite. The shared objects
// the run makes (the quote hub, the skin's sets, the login window) belong to
// its own owner and go with it.
struct ShellWorld {
    ScratchHome home;
    std::unique_ptr<platform::CSharedObjects> pShared =
        std::make_unique<platform::CSharedObjects>();
    FakeMainLoop loop;
    HeadlessScope headless;
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = nullptr;
    QuotePeer peer;
    std::unique_ptr<QimAppDelegate> app;
    CountingController* pController = nullptr;  // owned by app
    // Receivers stay registered with their channel for its life.
    std::vector<std::unique_ptr<Recorder>> receivers;

    ShellWorld() { pOldMain = platform::SetMainThread(&mainThread); }
    ~ShellWorld() {
        app.reset();
        loop.Loop().RunPending();
        // As the program ends: the shared objects after the shell, before
        // the core.
        pShared.reset();
        SessionMgr::DestroyInstance();
        peer.Stop();
        platform::SetMainThread(pOldMain);
    }

    // Runs the main loop's due work until the condition holds (20 s of
    // real time at most); the fake clock stays where it is.
    bool Await(const std::function<bool()>& cond) { return loop.RunUntil(cond); }
};

ShellWorld* g_world = nullptr;

// Makes the shell of a run over the scratch home against the peer, not yet
// launched.
void MakeShell(ShellWorld& w) {
    const std::string resources = w.home / "resources/";
    fs::create_directories(resources);
    fs::copy(std::string(QIM_SOURCE_ROOT) + "/resources/bundle", resources,
             fs::copy_options::recursive);
    w.home.Set("QIM_RESOURCE_DIR", resources);
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    ASSERT_TRUE(
        w.peer.Start("cluster 100 hosts=2 channel\ncluster 101 channel\ncluster 300\ncluster 501\n"
                     "chan 4650 text=answer\n",
                     {std::string("--packet-key=") + szKey}));
    const std::string archive = w.home / "home.zip";
    ASSERT_TRUE(zipmaker::Make(archive, ArchiveEntries(w.peer)));
    SessionMgr::CreateInstance();

    QimAppDelegateConfig config;
    config.bundle.shortVersion = "2.15.3";
    config.bundle.buildVersion = 7;
    config.bundle.archivePath = archive;
    config.programFolder = w.home / "program";
    w.app = std::make_unique<QimAppDelegate>(std::move(config));
    auto pController = std::make_unique<CountingController>();
    w.pController = pController.get();
    w.app->SetAppMainWindowController(std::move(pController));
}

// Launches the shell of a run and waits for its configuration.
void LaunchAndConfigure(ShellWorld& w) {
    w.app->ApplicationDidFinishLaunching();
    w.loop.Loop().RunPending();
    w.loop.Clock().Advance(0.11);
    w.loop.Loop().RunPending();
    ASSERT_TRUE(w.Await([&] { return w.app->IsConfigured(); }));
}

class ShellLifeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_world = new ShellWorld();
        MakeShell(*g_world);
    }
    static void TearDownTestSuite() {
        delete g_world;
        g_world = nullptr;
    }

    ShellWorld& W() { return *g_world; }
    QimAppDelegate& App() { return *g_world->app; }
};

TEST(ShellVersion, ShortVersionGivesTheCoreVersionText) {
    struct Case {
        const char* text;
        bool bParsed;
        uint64_t nMajor, nMinor;
        const char* version;
    } cases[] = {
        {"3", false, 1, 0, "1.00"},  // one component: stays 1 and 0
        {"2.15.3", true, 2, 15, "2.15"},     {"1.0.0", true, 1, 0, "1.00"},
        {"7.5", true, 7, 5, "7.05"},         {"", false, 1, 0, "1.00"},
        {"2.x", true, 2, 0, "2.00"},  // no digits: the integer value 0
        {"10.123", true, 10, 123, "10.123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t nMajor = 1, nMinor = 0;
        EXPECT_EQ(QimAppDelegate::ParseShortVersion(c.text, &nMajor, &nMinor), c.bParsed);
        EXPECT_EQ(nMajor, c.nMajor);
        EXPECT_EQ(nMinor, c.nMinor);
        EXPECT_EQ(QimAppDelegate::VersionText(nMajor, nMinor), c.version);
    }
}

// Launch, then 0.1 s later the check on its own thread, then one
// configuration on the main thread.
TEST_F(ShellLifeTest, LaunchHandsTheDataFolderCheckOverAndConfiguresOnce) {
    const std::string record = QimDataFolder::VersionRecordPath(QimUtil::GetUnZipPath());
    App().ApplicationDidFinishLaunching();
    EXPECT_NE(App().sessionmgrPro(), nullptr);
    EXPECT_EQ(App().verMajor(), 2u);
    EXPECT_EQ(App().verMinor(), 15u);
    // The page types are registered at launch, before any configuration.
    EXPECT_EQ(App().GetQimRegisterViewControllorClassName("HQ"),
              std::optional<std::string>("QimMGViewController"));

    W().loop.Loop().RunPending();
    W().loop.Clock().Advance(0.05);
    W().loop.Loop().RunPending();
    EXPECT_FALSE(fs::exists(record)) << "the check started before 0.1 s";
    W().loop.Clock().Advance(0.06);
    W().loop.Loop().RunPending();
    // The check runs on its own thread: its hand-over is posted, so it
    // cannot have run in the pass that started it.
    EXPECT_FALSE(App().IsConfigured());
    ASSERT_TRUE(W().Await([&] { return App().IsConfigured(); }));
    EXPECT_TRUE(fs::exists(record)) << "the record is written before configuration";
    QimQuoteHosts* pHosts = App().HostTable();
    ASSERT_NE(pHosts, nullptr);
    // Further passes bring no second configuration.
    W().loop.Clock().Advance(1);
    W().loop.Loop().RunPending();
    EXPECT_EQ(App().HostTable(), pHosts);
    EXPECT_EQ(QimQuoteHosts::Shared(), pHosts);

    // The core started with the short version's first two components.
    EXPECT_EQ(SessionMgr::Instance().Version(), "2.15");
    EXPECT_NE(SessionMgr::Instance().SessionManager(), nullptr);
    // The menu bar exists from configuration on.
    EXPECT_NE(App().MainMenu(), nullptr);
}

TEST_F(ShellLifeTest, HostTableReadsTheHomeClustersAndBothChannelsReachThePeer) {
    QimQuoteHosts* pHosts = App().HostTable();
    ASSERT_NE(pHosts, nullptr);
    for (const char* psz : {"100", "101", "300", "501"})
        EXPECT_EQ(pHosts->m_dicClusterGroup().count(psz), 1u) << psz;
    EXPECT_EQ(App().m_strcloudTp(), "127.0.0.1:" + std::to_string(W().peer.Port("501.1")));
    ASSERT_NE(App().pHqComm(), nullptr);
    ASSERT_NE(App().psfHqComm(), nullptr);
    EXPECT_NE(App().pHqComm(), App().psfHqComm());

    for (EComm* pComm : {App().pHqComm(), App().psfHqComm()}) {
        pComm->SetTimeoutPoll(0.02);
        W().receivers.push_back(std::make_unique<Recorder>());
        Recorder& r = *W().receivers.back();
        const int16_t nObj = static_cast<int16_t>(pComm->areceiver()->SetWinobjs(&r));
        const std::string body = Body4650();
        EXPECT_TRUE(pComm->AsyncSendData2(body.data(), body.size(), nObj, 4650));
        ASSERT_TRUE(W().Await([&] { return !r.got.empty(); }));
        EXPECT_EQ(r.got[0].nStat, 1);
        EXPECT_EQ(r.got[0].data, "answer");
    }
    // One request reached a host of each cluster (listeners count in the
    // order "100.1", "100.2", "101.1", ...); the channel listeners journal
    // their connection. The start-up quote login talks to the hosts too:
    // only this case's requests (index 4650) count, and its fastest-host
    // search over cluster "100" may have chosen either of its two hosts.
    std::vector<int> listeners;
    for (const peer::JournalEntry& e : W().peer.Journal()) {
        if (e.nConnection < 0 || e.header.size() < 5) continue;
        const int nReq = static_cast<uint8_t>(e.header[3]) | static_cast<uint8_t>(e.header[4]) << 8;
        if (nReq == 4650) listeners.push_back(e.nListener);
    }
    ASSERT_EQ(listeners.size(), 2u);
    EXPECT_TRUE(listeners[0] == 0 || listeners[0] == 1) << listeners[0];
    EXPECT_EQ(listeners[1], 2);
}

TEST_F(ShellLifeTest, SkinsColoursAndSizesFollowTheConfiguration) {
    QimCore* pCore = QimCore::sharedInstanceios(nullptr);
    ASSERT_NE(App().fci(), nullptr);
    const QimColorCfgList& skins = App().fci()->skinCfgArray();
    ASSERT_TRUE(skins && skins->size() >= 2u);
    const std::vector<QimColorCfg> stored = QimUtil::GetAllSkinCfg();
    ASSERT_EQ(stored.size(), skins->size());
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].folderName(), (*skins)[i].folderName());

    // The user's scheme 1 is the white skin; the hub changed to it.
    EXPECT_EQ(stored[1].folderName(), "white");
    EXPECT_EQ(pCore->GetCustomSetting()->m_nscheme(), 1);
    EXPECT_EQ(QimUtil::GetSkinScheme(), 1u);
    EXPECT_EQ(pCore->GetCustomSetting()->skin_foldername(), stored[1].folderName());
    const QimColorSet& colours = QimColorSet::sharedInstance();
    EXPECT_EQ(colours.GetColor("Default", "BackColor"),
              colours.GetColor("Default", "BackColor", 1));
    EXPECT_NE(colours.GetColor("Default", "BackColor", 0),
              colours.GetColor("Default", "BackColor", 1));
    EXPECT_FALSE(QimSizeSet::sharedInstance().getSizeJsonString().empty());
}

// The configuration shows the trading login window, key and main, as the
// start-up login; the main window follows the login once it has passed,
// and only once.
TEST_F(ShellLifeTest, LoginWindowFirstThenTheMainWindowOnce) {
    auto* pLogin = dynamic_cast<QimTradeLoginWindowController*>(GetQimTradeLoginWindowController());
    ASSERT_NE(pLogin, nullptr);
    EXPECT_EQ(QimTradeLoginWindowController::sharedInstance(), pLogin);
    EXPECT_TRUE(pLogin->m_bmainlogin());
    tk::CWindow* pWindow = pLogin->window();
    EXPECT_EQ(App().GetTradeLoginWindow(), pWindow);
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_TRUE(pWindow->IsKeyWindow());
    ASSERT_NE(pLogin->LoginForm(), nullptr);
    EXPECT_EQ(pLogin->TradingHalf()->m_strappname, pWindow->Title());
    EXPECT_FALSE(App().m_bmainframeflag());
    EXPECT_EQ(W().pController->nShown, 0);

    pLogin->OnLoginPass();
    EXPECT_FALSE(pWindow->IsVisible());
    EXPECT_FALSE(pLogin->m_bmainlogin());
    EXPECT_TRUE(App().m_bmainframeflag());
    EXPECT_EQ(W().pController->nShown, 1);
    // Showing the main window built the full menu bar.
    EXPECT_TRUE(App().m_bmenuflag());
    ASSERT_NE(App().GetMainWindow(), nullptr);
    EXPECT_TRUE(App().GetMainWindow()->IsVisible());
    EXPECT_TRUE(App().GetMainWindow()->IsKeyWindow());
    App().ShowMainWindow();
    EXPECT_EQ(W().pController->nShown, 1);
    EXPECT_TRUE(App().m_bmainframeflag());
}

// The probe, for each machine flag: the core is started anew on a system
// configuration naming the flag.
TEST_F(ShellLifeTest, AddressProbeRunsForMachineFlagsZeroAndOneOnly) {
    struct Case {
        int nFlag;
        bool bRefuse;
        bool bProbed;  // the address is learnt and the session closed
    } cases[] = {{1, false, true},
                 {0, false, true},
                 {2, false, false},
                 {-1, false, false},
                 {1, true, false}};
    std::shared_ptr<CustomSetting> pSetting =
        QimCore::sharedInstanceios(nullptr)->GetCustomSetting();
    // The start-up's own probe (the shipped flag is 1) learnt the address
    // and closed the session.
    ASSERT_TRUE(W().Await([&] {
        return pSetting->strinternetip() == "127.0.0.1" && !SessionMgr::Instance().HasSession(0);
    }));
    const std::string config = QimUtil::GetHomePath() + "syscfg.json";
    for (const Case& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.nFlag) + (c.bRefuse ? " refused" : ""));
        SessionMgr::DestroyInstance();
        ASSERT_TRUE(ScratchDir::Write(
            config, "{\"Public\":{\"MachInfo\":" + std::to_string(c.nFlag) + "}}"));
        SessionMgr::CreateInstance();
        ASSERT_TRUE(App().sessionmgrPro()->Init("2.15"));
        ASSERT_EQ(App().sessionmgrPro()->GetMachFlag2(), c.nFlag);
        ASSERT_EQ(W().peer.Command(std::string("host 300.1 refuse=") + (c.bRefuse ? "1000" : "0")),
                  "ok");
        pSetting->setStrinternetip("10.1.2.3");
        const std::string before = W().peer.Command("stats 300.1");

        App().ProbeInternetAddress();
        if (c.bProbed) {
            ASSERT_TRUE(W().Await([&] { return pSetting->strinternetip() == "127.0.0.1"; }));
            EXPECT_EQ(SessionMgr::Instance().InternetIP(), "127.0.0.1");
            // Closed again after the answer.
            ASSERT_TRUE(W().Await([&] { return !SessionMgr::Instance().HasSession(0); }));
            EXPECT_TRUE(W().Await([&] {
                return W().peer.Command("stats 300.1").find(" open=0 ") != std::string::npos;
            }));
        } else if (c.bRefuse) {
            ASSERT_TRUE(W().Await([&] {
                return W().peer.Command("stats 300.1").find(" refused=0 ") == std::string::npos;
            }));
            W().loop.Loop().RunPending();
            EXPECT_EQ(pSetting->strinternetip(), "10.1.2.3");
            EXPECT_EQ(SessionMgr::Instance().InternetIP(), "");
            App().sessionmgrPro()->HQQuit();
        } else {
            // Nothing was asked of the core, so nothing can come later.
            EXPECT_FALSE(SessionMgr::Instance().HasSession(0));
            W().loop.Loop().RunPending();
            EXPECT_EQ(W().peer.Command("stats 300.1"), before);
            EXPECT_EQ(pSetting->strinternetip(), "10.1.2.3");
            EXPECT_EQ(SessionMgr::Instance().InternetIP(), "");
        }
    }
}

// Last: terminating the shell closes the other windows, marks the exit,
// tells the core and starts nothing without the restart flag.
TEST_F(ShellLifeTest, TerminationRunsItsStepsOnce) {
    ASSERT_FALSE(App().m_bwillexitflag());
    App().ApplicationWillTerminate();
    EXPECT_EQ(W().pController->nClosedOthers, 1);
    EXPECT_TRUE(App().m_bwillexitflag());
    ASSERT_NE(SessionMgr::Instance().SessionManager(), nullptr);
    EXPECT_TRUE(SessionMgr::Instance().SessionManager()->IsExiting());
    App().ApplicationWillTerminate();
    EXPECT_EQ(W().pController->nClosedOthers, 1);
}

// The hub, the skin's sets and the login window are made during a shell's
// run and released after it: a second shell of the process starts on new
// ones, and nothing of the first is left (the leak check at exit).
TEST(ShellRuns, AShellAndItsHubStartAgainAfterTheyStop) {
    for (int nRun = 1; nRun <= 2; ++nRun) {
        SCOPED_TRACE("run " + std::to_string(nRun));
        std::weak_ptr<ColourInfo> colours;
        {
            ShellWorld w;
            MakeShell(w);
            if (HasFatalFailure()) return;
            LaunchAndConfigure(w);
            if (HasFatalFailure()) return;
            QimCore* pHub = QimCore::sharedInstanceios(nullptr);
            ASSERT_NE(pHub, nullptr);
            EXPECT_EQ(IConfigServices::Hub(), pHub);
            // Configured anew on this run's home: the user's scheme 1.
            EXPECT_EQ(pHub->GetCustomSetting()->m_nscheme(), 1);
            EXPECT_FALSE(QimSizeSet::sharedInstance().getSizeJsonString().empty());
            colours = pHub->GetColorInfo();
            ASSERT_FALSE(colours.expired());
            w.app->ApplicationWillTerminate();
        }
        EXPECT_TRUE(colours.expired()) << "the hub outlived its run";
        EXPECT_EQ(IConfigServices::Hub(), nullptr);
    }
}

}  // namespace
