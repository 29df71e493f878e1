// The program's start-up login, headless on the fake clock: the shell
// launched on a scratch home whose host file names quote_peer's channel
// listeners: configuration shows the trading login window first, its
// quotes-only button "独立行情" runs the main quote start as the start-up
// login (base data, code-table pages, the file checks) and the main window
// follows; the main channel's gate opened by it, and the bottom bar's index
// requests reaching the peer every 2.0 s with the answered values drawn.
// Then the extended-market prompt: refused while the login window is on the
// screen with a quote start, and reached as a page reaches it (asking the
// shell for the extended channel) to run the login window modally with the
// extended start on cluster "101"'s host.
//
// One shell for the binary (the quote hub is process-wide); the cases run
// in the order written.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "net/engine/base/PacketKey.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/peers/common/QuoteAnswers.h"
#include "tests/peers/common/QuoteChannelFrame.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/ZipMaker.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginForm.h"
#include "trade/login/QimTradeLoginHq.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/WfAppStoreWindow.h"
#include "ui/shell/WfBottomBarView.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/QimUtil.h"

namespace {

namespace fs = std::filesystem;
using qim::bridge::SessionMgr;

constexpr uint32_t kStripMask = 0x80000093;

class CountingController : public QimAppMainWindowController {
public:
    void ShowWindow() override {
        ++nShown;
        QimAppMainWindowController::ShowWindow();
    }
    int nShown = 0;
};

// The shipped home with the peer's clusters in the engine's host file.
std::vector<zipmaker::Entry> ArchiveEntries(const QuotePeer& peer) {
    std::vector<zipmaker::Entry> entries;
    const fs::path root = fs::path(QIM_SOURCE_ROOT) / "resources";
    for (const auto& file : fs::recursive_directory_iterator(root / "home")) {
        if (!file.is_regular_file()) continue;
        const std::string name = fs::relative(file.path(), root).generic_string();
        std::string data = ScratchDir::Read(file.path().string());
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

// The 4651 answer of three indices: previous close and open, last price,
// turnover and decimals patched into the peer builder's record.
struct Row {
    int16_t nMarket;
    const char* code;
    const char* name;
    float fClose, fNow, fAmount;
    uint32_t nDecimals;
};
std::string StripAnswer(const std::vector<Row>& rows) {
    std::vector<peer::SecurityData> data(rows.size());
    std::vector<peer::FieldMaskItem> items;
    for (size_t i = 0; i < rows.size(); ++i) {
        data[i].name = rows[i].name;
        items.push_back({{rows[i].nMarket, rows[i].code}, &data[i]});
    }
    const std::string body = peer::FieldMaskAnswer(kStripMask, 0, items);
    const size_t nRow = peer::kFieldMaskItemHead + 4 * std::popcount(kStripMask);
    std::vector<std::pair<size_t, std::string>> patches;
    auto put = [&](size_t nAt, uint32_t v) {
        patches.push_back({nAt, std::string(reinterpret_cast<const char*>(&v), 4)});
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        // Bits 0, 1, 4, 7 and 31 of the mask, in that order.
        const size_t nAt = peer::kFieldMaskHead + i * nRow + peer::kFieldMaskItemHead;
        put(nAt, std::bit_cast<uint32_t>(rows[i].fClose));
        put(nAt + 4, std::bit_cast<uint32_t>(rows[i].fClose));
        put(nAt + 8, std::bit_cast<uint32_t>(rows[i].fNow));
        put(nAt + 12, std::bit_cast<uint32_t>(rows[i].fAmount));
        put(nAt + 16, rows[i].nDecimals);
    }
    return peer::Malform(body, -1, patches);
}

uint16_t U16(const std::string& s, size_t nAt) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[nAt]) | static_cast<uint8_t>(s[nAt + 1])
                                                                    << 8);
}

// A nested run (the login window's modal run) waits on the fake clock by
// leaping to its next timer, so the bottom bar's two-second refresh would
// carry the clock past a channel's eight-second time-out while the peer's
// answer is still on its way. This waiter lets the fake clock keep the pace
// of real time while a nested run waits.
class RealPaceWaiter : public tk::IRunLoopWaiter {
public:
    explicit RealPaceWaiter(tk::CFakeClock* pClock) : m_pClock(pClock) {}
    void Wait(double fDeadline) override {
        const auto start = std::chrono::steady_clock::now();
        const double fLeft = fDeadline - m_pClock->Now();
        const double fWait = std::isfinite(fLeft) ? std::clamp(fLeft, 0.0, kSlice) : kSlice;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait_for(lock, std::chrono::duration<double>(fWait), [&] { return m_bWoken; });
            m_bWoken = false;
        }
        const double fSpent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double fStep = std::isfinite(fLeft) ? std::min(fSpent, std::max(fLeft, 0.0)) : fSpent;
        m_pClock->Advance(fStep);
    }
    void Wake() override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bWoken = true;
        }
        m_wake.notify_one();
    }

private:
    static constexpr double kSlice = 0.01;
    tk::CFakeClock* m_pClock;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bWoken = false;
};

struct LoginWorld {
    ScratchHome home;
    FakeMainLoop loop;
    RealPaceWaiter waiter{&loop.Clock()};
    HeadlessScope headless;
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = nullptr;
    platform::IClock* pOldClock = nullptr;
    QuotePeer peer;
    std::unique_ptr<QimAppDelegate> app;
    CountingController* pController = nullptr;  // owned by app

    LoginWorld() {
        pOldMain = platform::SetMainThread(&mainThread);
        pOldClock = platform::SetCurrentClock(&loop.Clock());
        loop.Loop().SetWaiter(&waiter);
    }
    ~LoginWorld() {
        app.reset();
        loop.Loop().RunPending();
        SessionMgr::DestroyInstance();
        peer.Stop();
        loop.Loop().SetWaiter(nullptr);
        platform::SetCurrentClock(pOldClock);
        platform::SetMainThread(pOldMain);
    }
    bool Await(const std::function<bool()>& cond) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            loop.Loop().RunPending();
            if (cond()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Tick(double fSeconds) {
        loop.Clock().Advance(fSeconds);
        loop.Loop().RunPending();
    }
    // The requests of one function number (the body's first field) on the
    // channel listeners; with nListener, on that listener only.
    std::vector<peer::JournalEntry> Requests(int16_t nFunc, int nListener = -1) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : peer.Journal())
            if (e.nConnection >= 0 && e.body.size() >= 2 && U16(e.body, 0) == nFunc &&
                (nListener < 0 || e.nListener == nListener))
                out.push_back(e);
        return out;
    }
    // The peer's answers of one function number (the answer header's field
    // at byte 10) on one listener.
    std::vector<peer::JournalEntry> Answers(int16_t nFunc, int nListener) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : peer::ReadJournal(AnswersPath()))
            if (e.header.size() == peer::kChannelAnswerHeader && U16(e.header, 10) == nFunc &&
                e.nListener == nListener)
                out.push_back(e);
        return out;
    }
    std::string AnswersPath() const { return home / "answers.txt"; }
};

LoginWorld* g_world = nullptr;

// The listeners in scenario order: cluster 100's host, then cluster 101's.
constexpr int kMainHost = 0;
constexpr int kSfHost = 1;
constexpr char kTradingTimes[] = "open=0930";

const std::vector<Row> kIndices = {
    {1, "999999", "SHZS", 3000.0f, 3030.5f, 123456789.0f, 2},
    {0, "399001", "SZCZ", 10000.0f, 10000.0f, 99999.0f, 2},
    {0, "399006", "CYBZ", 2000.0f, 1990.0f, 250000.0f, 2},
};

class StartupLoginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TZ", "CST-8", 1);
        tzset();
        g_world = new LoginWorld();
        LoginWorld& w = *g_world;
        // 10:00 local: inside trading hours, no failure rule reached.
        w.loop.Clock().SetWallMs(static_cast<int64_t>(1765850400) * 1000);
        const std::string resources = w.home / "resources/";
        fs::create_directories(resources);
        fs::copy(std::string(QIM_SOURCE_ROOT) + "/resources/bundle", resources,
                 fs::copy_options::recursive);
        w.home.Set("QIM_RESOURCE_DIR", resources);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        // One host per quote cluster: no fastest-host search, the start
        // goes to it directly. Files the scenario does not name have
        // length 0 on the host; the extended start takes 1123 securities in
        // pages of at most 500 and the trading-time file.
        ASSERT_TRUE(
            w.peer.Start(std::string("cluster 100 channel\ncluster 101 channel\n"
                                     "cluster 300\ncluster 501\n"
                                     "base major=1 minor=0\n"
                                     "securities 0 3\nsecurities 1 2\n"
                                     "sfsecurities 1123 setcode=31\n"
                                     "file timecfg.ini text=") +
                             kTradingTimes + "\nchan 4651 hex=" + Hex(StripAnswer(kIndices)) + "\n",
                         {std::string("--packet-key=") + szKey, "--answers=" + w.AnswersPath()}));
        const std::string archive = w.home / "home.zip";
        ASSERT_TRUE(zipmaker::Make(archive, ArchiveEntries(w.peer)));
        SessionMgr::CreateInstance();

        QimAppDelegateConfig config;
        config.bundle.shortVersion = QIM_TEST_SHORT_VERSION;
        config.bundle.buildVersion = 7;
        config.bundle.archivePath = archive;
        config.programFolder = w.home / "program";
        w.app = std::make_unique<QimAppDelegate>(std::move(config));
        auto pController = std::make_unique<CountingController>();
        w.pController = pController.get();
        w.app->SetAppMainWindowController(std::move(pController));
    }
    static void TearDownTestSuite() {
        delete g_world;
        g_world = nullptr;
    }
    LoginWorld& W() { return *g_world; }
    QimAppDelegate& App() { return *g_world->app; }
    // The login window the configuration made, its form and its quote half.
    static QimTradeLoginWindowController* Login() {
        return QimTradeLoginWindowController::sharedInstance();
    }
    static QimTradeLoginForm* Form() { return Login() ? Login()->LoginForm() : nullptr; }
    static std::string Tips() { return Form() ? Form()->showTips->StringValue() : ""; }
};

// Launch installs no login window yet; configuration makes the trading
// login window over the trade core and shows it, key and main, as the
// start-up login. The main window waits, and no quote start has begun.
TEST_F(StartupLoginTest, ConfigurationShowsTheTradingLoginWindowFirst) {
    App().ApplicationDidFinishLaunching();
    EXPECT_EQ(GetQimTradeLoginWindowController(), nullptr);
    W().Tick(0.11);
    ASSERT_TRUE(W().Await([&] { return App().IsConfigured(); }));
    QimTradeLoginWindowController* pLogin = Login();
    ASSERT_NE(pLogin, nullptr);
    EXPECT_EQ(GetQimTradeLoginWindowController(), pLogin);
    ASSERT_TRUE(pLogin->IsLoaded());
    tk::CWindow* pWindow = pLogin->window();
    EXPECT_EQ(App().GetTradeLoginWindow(), pWindow);
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_TRUE(pWindow->IsKeyWindow());
    EXPECT_TRUE(pLogin->m_bmainlogin());
    EXPECT_TRUE(Form()->bmainlogin);
    EXPECT_FALSE(pLogin->IsJyLogin());
    ASSERT_NE(pLogin->QuoteHalf(), nullptr);
    EXPECT_FALSE(pLogin->QuoteHalf()->initHQFlag());
    EXPECT_EQ(W().pController->nShown, 0);
    EXPECT_TRUE(W().Requests(4623).empty());
}

TEST_F(StartupLoginTest, QuotesOnlyButtonRunsTheStartupQuoteLoginThenTheMainWindow) {
    QimTradeLoginWindowController* pLogin = Login();
    ASSERT_NE(pLogin, nullptr);
    QimTradeLoginHq* pHq = pLogin->QuoteHalf();
    ASSERT_NE(pHq, nullptr);
    Form()->hqButton->PerformClick();
    EXPECT_TRUE(pHq->initHQFlag());

    // Base data, the code-table pages of both markets and the four file
    // checks reach the main cluster's host, each from the answer before.
    ASSERT_TRUE(W().Await([&] { return W().Requests(4629).size() >= 4; })) << "tips: " << [&] {
        std::string all = Tips() + " | ";
        for (const peer::JournalEntry& e : W().peer.Journal())
            if (e.nConnection >= 0 && e.body.size() >= 2)
                all += std::to_string(U16(e.body, 0)) + "@" + std::to_string(e.nListener) + " ";
        return all;
    }();
    ASSERT_TRUE(W().Await([&] { return App().pHqComm()->m_bloginflag(); }));
    EXPECT_EQ(W().Requests(4623).size(), 1u);
    const std::vector<peer::JournalEntry> pages = W().Requests(4682);
    ASSERT_GE(pages.size(), 2u);
    std::vector<uint16_t> markets;
    for (const peer::JournalEntry& e : pages)
        markets.push_back(U16(e.body, 2));
    EXPECT_NE(std::find(markets.begin(), markets.end(), 0), markets.end());
    EXPECT_NE(std::find(markets.begin(), markets.end(), 1), markets.end());
    for (const peer::JournalEntry& e : W().Requests(4629))
        EXPECT_EQ(e.body.size(), 106u);
    // The quotes ready pass the start-up login: its status line emptied,
    // the login window closed, the main window shown once.
    ASSERT_TRUE(W().Await([&] { return !pLogin->m_bmainlogin(); }));
    EXPECT_FALSE(pHq->initHQFlag());
    EXPECT_EQ(Tips().find("正在"), std::string::npos) << Tips();
    EXPECT_FALSE(pLogin->window()->IsVisible());
    EXPECT_FALSE(pLogin->IsJyLogin());
    EXPECT_EQ(W().pController->nShown, 1);
}

TEST_F(StartupLoginTest, BottomBarRequestsReachThePeerEveryTwoSecondsAndAreDrawn) {
    WfAppStoreWindow* pFrame = W().pController->mainWindow();
    ASSERT_NE(pFrame, nullptr);
    auto* pBar = dynamic_cast<WfBottomBarView*>(pFrame->bottomBarView());
    ASSERT_NE(pBar, nullptr);
    ASSERT_TRUE(pBar->m_timer());

    // With the gate open, each tick of the bar's timer sends one request.
    const size_t nBefore = W().Requests(4651).size();
    W().Tick(WfBottomBarView::kRefreshInterval);
    ASSERT_TRUE(W().Await([&] { return W().Requests(4651).size() == nBefore + 1; }));
    W().Tick(WfBottomBarView::kRefreshInterval / 2);
    W().loop.Loop().RunPending();
    EXPECT_EQ(W().Requests(4651).size(), nBefore + 1) << "a request before 2.0 s";
    W().Tick(WfBottomBarView::kRefreshInterval / 2);
    ASSERT_TRUE(W().Await([&] { return W().Requests(4651).size() == nBefore + 2; }));
    for (const peer::JournalEntry& e : W().Requests(4651)) {
        EXPECT_EQ(e.nListener, 0) << "cluster 100's host";
        ASSERT_EQ(e.body.size(), 96u);
        EXPECT_EQ(U16(e.body, 0), 4651);
    }

    ASSERT_TRUE(W().Await([&] { return pBar->m_zshqdict().size() == 3; }));
    tk::CDrawRecorder rec;
    pBar->DrawRect(rec, pBar->Bounds());
    std::vector<std::string> texts;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "DrawText") texts.push_back(c.text);
    for (const char* psz : {"SHZS", "3030.50", "30.50", "1.02%", "1.23亿", "SZCZ", "10000.00",
                            "CYBZ", "1990.00", "-10.00", "-0.50%", "25.0万"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), psz), texts.end()) << psz << " in " << [&] {
            std::string all;
            for (const std::string& t : texts)
                all += t + " | ";
            return all;
        }();
    }
}

// The login window on the screen with a quote start under way refuses the
// extended-market prompt: the running start keeps its login mode (a
// start-up login still ends as one), nothing goes to cluster "101"'s host,
// and the refused prompt does not count against the pause between two
// prompts.
TEST_F(StartupLoginTest, ExtendedPromptDuringAQuoteStartLeavesThatStartAlone) {
    QimTradeLoginWindowController* pLogin = Login();
    ASSERT_NE(pLogin, nullptr);
    QimTradeLoginHq* pHq = pLogin->QuoteHalf();
    ASSERT_NE(pHq, nullptr);
    ASSERT_FALSE(App().psfHqComm()->m_bloginflag());
    const size_t nBase = W().Requests(4623, kMainHost).size();
    // The code list's notice comes from a start-up login's end only.
    int nCodeListNotices = 0;
    const uint64_t nToken = tk::CNotificationCenter::Default().AddObserver(
        &nCodeListNotices, "ACTION_HQDML", nullptr,
        [&](const tk::CNotification&) { ++nCodeListNotices; });

    // The start-up login's steps again; its base data is on the way.
    pLogin->ShowAtStart();
    Form()->hqButton->PerformClick();
    ASSERT_TRUE(pHq->initHQFlag());
    App().PopSfHqLoginWindow();
    EXPECT_FALSE(QimQuoteHosts::IsSfPromptShowing());
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
    EXPECT_TRUE(pLogin->m_bmainlogin());
    EXPECT_TRUE(Form()->bmainlogin);
    EXPECT_FALSE(pHq->m_bsfhqflag());
    EXPECT_FALSE(Form()->tradeBox->IsHidden());
    EXPECT_EQ(QimQuoteHosts::Shared()->m_lastPopsfTime, 0);

    // The main start ends as the start-up login: the code list announced,
    // the login mode off and the window closed.
    ASSERT_TRUE(W().Await([&] { return !pHq->initHQFlag(); })) << Tips();
    tk::CNotificationCenter::Default().Remove(nToken);
    EXPECT_EQ(Tips().find("正在"), std::string::npos) << Tips();
    EXPECT_EQ(nCodeListNotices, 1);
    EXPECT_FALSE(pLogin->m_bmainlogin());
    EXPECT_FALSE(pLogin->window()->IsVisible());
    EXPECT_EQ(W().pController->nShown, 1);
    EXPECT_EQ(W().Requests(4623, kMainHost).size(), nBase + 1);
    EXPECT_TRUE(W().Requests(4623, kSfHost).empty());
    EXPECT_FALSE(App().psfHqComm()->m_bloginflag());
}

// The extended-market prompt as the program reaches it: a page asks the
// shell for the extended channel while its gate is shut, the prompt comes
// 0.5 s later and runs the login window modally in login mode 0, its
// LoginSfHq begins the extended start on cluster "101"'s host (one host: no
// search), and the start ends with the trade box shown again, the window
// closed (which ends the modal run) and the gate open.
TEST_F(StartupLoginTest, ExtendedMarketPromptRunsTheLoginWindowForTheExtendedLogin) {
    QimTradeLoginWindowController* pWindow = Login();
    ASSERT_NE(pWindow, nullptr);
    QimTradeLoginHq* pLogin = pWindow->QuoteHalf();
    ASSERT_NE(pLogin, nullptr);
    ASSERT_FALSE(App().psfHqComm()->m_bloginflag());
    ASSERT_FALSE(pLogin->initHQFlag());
    const size_t nJournalBefore = W().peer.Journal().size();
    struct Begun {
        bool bExtended;
        int32_t nWinner;
        bool bTradeBoxHidden;
        bool bModal;
    };
    std::vector<Begun> begun;
    pLogin->m_fnStartBegun = [&](bool bExtended, int32_t nWinner) {
        begun.push_back({bExtended, nWinner, Form()->tradeBox->IsHidden(), false});
        // The window's modal run follows the start's first step: the next
        // pass of the loop is within it.
        tk::CRunLoop::Main().ScheduleTimer(0, false, [&](tk::CTimer&) {
            begun.back().bModal = tk::CApplication::Shared().ModalWindow() == pWindow->window();
        });
    };

    // A page's request for the channel (as the bottom bar and the quote
    // hub make it) gives the channel and schedules the prompt.
    EXPECT_EQ(App().GetsfHqHostComm(), App().psfHqComm());
    W().Tick(QimQuoteHosts::kPromptDelay / 2);
    EXPECT_TRUE(begun.empty()) << "the prompt before 0.5 s";
    // The modal run ends with the extended start, within this tick. A start
    // that never ends would hold the run for good: a watchdog thread ends it
    // after a minute and keeps what the window said.
    std::mutex lock;
    std::condition_variable cv;
    bool bTicked = false;
    std::string stuck;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> l(lock);
        if (cv.wait_for(l, std::chrono::seconds(60), [&] { return bTicked; })) return;
        tk::CRunLoop::Main().Post([&] {
            stuck = "the modal run went on: " + Tips();
            tk::CApplication::Shared().AbortModal();
        });
    });
    W().Tick(QimQuoteHosts::kPromptDelay / 2);
    {
        std::lock_guard<std::mutex> l(lock);
        bTicked = true;
    }
    cv.notify_one();
    watchdog.join();
    W().loop.Loop().RunPending();
    ASSERT_EQ(stuck, "");
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_TRUE(begun[0].bExtended);
    EXPECT_EQ(begun[0].nWinner, -2);
    EXPECT_TRUE(begun[0].bTradeBoxHidden);
    EXPECT_TRUE(begun[0].bModal);
    EXPECT_FALSE(QimQuoteHosts::IsSfPromptShowing());
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
    EXPECT_FALSE(pWindow->m_bmainlogin());

    ASSERT_TRUE(W().Await([&] { return !pLogin->initHQFlag(); })) << Tips();
    pLogin->m_fnStartBegun = nullptr;
    EXPECT_TRUE(App().psfHqComm()->m_bloginflag());
    EXPECT_FALSE(pLogin->m_bsfhqflag());
    EXPECT_FALSE(Form()->tradeBox->IsHidden());
    EXPECT_FALSE(pWindow->window()->IsVisible());
    EXPECT_EQ(Tips().find("正在"), std::string::npos) << Tips();
    EXPECT_EQ(begun.size(), 1u);

    // On cluster 101's host: the base data with request index 2, the
    // extended code table in pages from each answer's end (the peer's
    // 1123 securities: 500, 500, 123 and then none), and the trading-time
    // file; no login request on cluster 100's host.
    auto reqIndex = [](const peer::JournalEntry& e) { return U16(e.header, 3); };
    const std::vector<peer::JournalEntry> base = W().Requests(4623, kSfHost);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(reqIndex(base[0]), 2);
    std::vector<uint32_t> offsets;
    for (const peer::JournalEntry& e : W().Requests(9205, kSfHost)) {
        ASSERT_EQ(e.body.size(), 8u);
        EXPECT_EQ(reqIndex(e), 2);
        EXPECT_EQ(U16(e.body, 6), 500);
        offsets.push_back(U16(e.body, 2) | uint32_t{U16(e.body, 4)} << 16);
    }
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 500, 1000, 1123}));
    std::vector<int> counts;
    for (const peer::JournalEntry& e : W().Answers(9205, kSfHost))
        counts.push_back(static_cast<int16_t>(U16(e.body, 4)));
    EXPECT_EQ(counts, (std::vector<int>{500, 500, 123, 0}));
    const std::vector<peer::JournalEntry> info = W().Requests(4629, kSfHost);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(reqIndex(info[0]), 1);
    EXPECT_EQ(std::string(info[0].body.c_str() + 6), "timecfg.ini");
    EXPECT_EQ(W().Requests(4631, kSfHost).size(), 1u);
    EXPECT_EQ(ScratchDir::Read(QimUtil::GetHomePath() + "syscfg/timecfg.ini"), kTradingTimes);
    // (Other pages' requests may go to cluster 100's host meanwhile.)
    std::vector<uint16_t> mainLogin;
    std::string others;
    const std::vector<peer::JournalEntry> journal = W().peer.Journal();
    for (size_t i = nJournalBefore; i < journal.size(); ++i) {
        const peer::JournalEntry& e = journal[i];
        if (e.nListener != kMainHost || e.body.size() < 2) continue;
        const uint16_t nFunc = U16(e.body, 0);
        if (nFunc == 4623 || nFunc == 4682 || nFunc == 9205 || nFunc == 4629 || nFunc == 4631)
            mainLogin.push_back(nFunc);
        else
            others += std::to_string(nFunc) + " ";
    }
    EXPECT_TRUE(mainLogin.empty()) << mainLogin.size() << " login requests on cluster 100's host; "
                                   << "others: " << others;

    // Open now: the page's next request gets the channel and no prompt.
    EXPECT_EQ(App().GetsfHqHostComm(), App().psfHqComm());
    W().Tick(QimQuoteHosts::kPromptDelay);
    EXPECT_EQ(W().Requests(4623, kSfHost).size(), 1u);
}

}  // namespace
