// The shipped news page in a real web view (WebKitGTK under Xvfb): the
// shipped interface configuration's news tab's web page made as the page, its
// bridge on the core bridge's sessions to quote_peer. The page shows the
// scheme and the broker of its query, the three index links and the
// company-information link, "未登录交易" without a logged-in account and
// the account's numbers with one, the new-share counts and the current
// security's "公司概况" text from quote_peer as plain text; the page's
// background on the screen in both schemes; an index link clicked with the
// mouse (XTEST) or by the page switches the security through the bridge.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "net/engine/base/PacketKey.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/TextConv.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/WebKitLib.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteTableAnswers.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/RunFolders.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/web/WebBridgeFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController.h"
#include "ui/web/QimWebViewHelp.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using platform::CValue;
using qim::bridge::SessionCallParam;
using qim::bridge::SessionMgr;
using qim::bridge::SessionMgrBridge;

// The company note the peer answers: markup and quotes the page must show
// as text.
constexpr const char* kNote = "浦发银行<b>成立</b>于1992年，'沪'\"A\"</script>";

class NewsSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* pSession = nullptr;
    FrameConfigInfo* pConfig = nullptr;
    std::vector<std::string> switches;

    SessionMgrBridge* GetSessionMgr() override { return pSession; }
    FrameConfigInfo* fci() override { return pConfig; }
    bool IsHsjSc(int32_t nMarket) override { return static_cast<uint32_t>(nMarket) < 3; }
    void SWitchGg(const std::string& code, int32_t nSetcode) override {
        switches.push_back(code + " " + std::to_string(nSetcode));
    }
};

class NewsPageGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_home.MakeProgramHome();
        ASSERT_EQ(QimUtil::GetHomePath(), Home());
        // The home holds the shipped news page.
        const std::filesystem::path shipped = std::string(QIM_SHIPPED_HOME) + "/webApp/app/zx";
        std::filesystem::create_directories(Home() + "webApp/app/zx");
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            ASSERT_TRUE(
                ScratchDir::Write(Home() + "webApp/app/zx/" + entry.path().filename().string(),
                                  ScratchDir::Read(entry.path().string())));

        // quote_peer as the quote (100) and information (500) host, its
        // new-share counts 7, 3 and 21 and the company note scripted.
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(
            m_peer.Start("cluster 100\ncluster 500\n", {std::string("--packet-key=") + szKey}));
        std::vector<peer::CombRow> one(1);
        one[0] = {1, "999999", "", {7003021}};
        ASSERT_EQ(
            m_peer.Command("func 4651 hex=" + peer::ToHex(peer::CombAnswer(0x400000, 0, 1, one))),
            "ok");
        std::string gb;
        ASSERT_TRUE(platform::EncodeText(kNote, platform::TextEncoding::kGb18030, &gb));
        ASSERT_EQ(m_peer.Command("func 4632 hex=" +
                                 peer::ToHex(XmlBlockAnswer(static_cast<uint32_t>(gb.size()), gb,
                                                            27 + gb.size()))),
                  "ok");
        ASSERT_TRUE(KeyedPeer::WriteRootCerts(Home() + "cert/"));
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml",
                                      "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine>"
                                      "<CertRoot><Root Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                                          m_peer.ClusterElements() +
                                          "</ClusterGroup></TAEngine>\n"));
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg.json", "{\"Public\":{}}"));
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/qscfg.ini", "[Frame]\n"));
        SessionMgr::CreateInstance();
        m_session = std::make_shared<SessionMgrBridge>();
        ASSERT_TRUE(m_session->Init("7.05"));
        for (int nType : {0, 9}) {
            bool bConnected = false;
            ASSERT_TRUE(m_session->ConnectSession(
                nType, SessionCallParam::MakeCall([&](CValue*, CValue*) { bConnected = true; })));
            ASSERT_TRUE(RunUntil([&] { return bConnected; }, 60));
            qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(nType);
            ASSERT_NE(pSession, nullptr);
            ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }, 60));
        }

        m_shared = std::make_unique<platform::CSharedObjects>();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        m_custom->setSkin_foldername("black");
        m_config.LoadXmlText(
            ScratchDir::Read(std::string(QIM_SHIPPED_HOME) + "/syscfg/UIConfig.xml"));
        m_sdk.pConfig = &m_config;
        m_sdk.pSession = m_session.get();
        tk::CNotificationCenter::Default().AddObserver(
            this, "ACTION_F10", nullptr, [this](const tk::CNotification&) { ++m_nF10; });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        if (m_window) m_window->Close();
        m_window = nullptr;
        m_page = nullptr;
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        m_custom.reset();
        RunUntil([] { return false; }, 0.2);
        m_shared.reset();
        SessionMgr::DestroyInstance();
        m_session.reset();
        m_peer.Stop();
        platform::SetMainThread(m_pOldMain);
    }
    std::string Home() const { return m_home.DataHome() + "qim/home/"; }

    // The news tab's page in a window, on the security, once its script
    // has run.
    void ShowNewsTab(const std::string& code, int64_t nSetcode) {
        const QimItemRef pItem =
            FrameConfigInfo::GetChildItem(m_config.GetUIItem("ZXCOMBO"), "ZXHOME");
        ASSERT_TRUE(pItem);
        m_page = tk::MakeRef<QimWebViewController>(
            QimPageInit{&m_sdk, qimitem::ToValue(*pItem), CValue(), std::nullopt});
        m_window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, 700, 560), tk::kStyleTitled);
        m_window->ContentView()->AddSubview(m_page->View());
        m_page->View()->SetFrame(tk::CRect(0, 0, 700, 560));
        m_window->MakeKeyAndOrderFront();
        ASSERT_TRUE(m_page->webView()->HasEngine());
        m_page->InitWithGGInfos(Securities(code, nSetcode));
        // The page's script sets the body's class.
        const std::string ready =
            "document.body.className !== '' && location.search.indexOf('code=" + code +
            "&') >= 0 ? 'yes' : 'no'";
        ASSERT_TRUE(RunUntil([&] { return Eval(ready) == "yes"; }, 60));
    }
    // Whether the screen shows the colour at the point of the web view (top
    // left, pixels), once the page has painted.
    bool ScreenShows(int x, int y, unsigned long nColour) {
        int ox = 0, oy = 0;
        if (!m_x.AreaOrigin(m_window.get(), &ox, &oy)) return false;
        const tk::CRect r =
            m_page->webView()->ConvertRectToView(m_page->webView()->Bounds(), nullptr);
        const int top = oy + static_cast<int>(m_window->ContentSize().height - r.MaxY());
        return RunUntil(
            [&] {
                XServer::Shot shot;
                return m_x.Grab(ox + static_cast<int>(r.MinX()) + x, top + y, 1, 1, &shot) &&
                       shot.Pixel(0, 0) == nColour;
            },
            60);
    }
    std::string Eval(const std::string& script) {
        return m_page->webView()->EvaluateScriptAndWait(script, 20);
    }
    std::string Text(const char* pszId) {
        return Eval(std::string("document.getElementById('") + pszId + "').textContent");
    }
    // Waits until the element shows the text (the answers come later).
    bool Shows(const char* pszId, const std::string& text) {
        return RunUntil([&] { return Text(pszId) == text; }, 60);
    }

    ScratchHome m_home;
    tk::CRunLoopMainThread m_mainThread;
    platform::IMainThread* m_pOldMain = nullptr;
    QuotePeer m_peer;
    std::shared_ptr<SessionMgrBridge> m_session;
    std::unique_ptr<platform::CSharedObjects> m_shared;
    std::shared_ptr<CustomSetting> m_custom;
    FrameConfigInfo m_config;
    NewsSdk m_sdk;
    std::unique_ptr<QimJyCoreV2> m_core;
    tk::TRef<QimWebViewController> m_page;
    tk::TRef<tk::CWindow> m_window;
    XServer m_x;
    int m_nF10 = 0;
};

TEST_F(NewsPageGtkTest, ShowsItsQueryLinksCountsAndCompanyNote) {
    ShowNewsTab("600000", 1);
    EXPECT_EQ(m_page->webView()->Url().rfind("file://" + Home() + "webApp/app/zx/index.html?", 0),
              0u);
    EXPECT_EQ(Eval("document.body.className"), "black");
    EXPECT_EQ(Eval("getComputedStyle(document.body).backgroundColor"), "rgb(22, 23, 27)");
    EXPECT_EQ(Text("qsid"), "0");
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('ul.links a'))"
                   ".map(a => a.getAttribute('href')).join(' ')"),
              "http://qim.local/breed_1#x999999 http://qim.local/breed_0#x399001 "
              "http://qim.local/breed_0#x399006 http://qim.local/F11");

    // Nobody logged in; the counts and the note from quote_peer, the note
    // as text.
    EXPECT_TRUE(Shows("account", "未登录交易")) << Text("account");
    EXPECT_TRUE(Shows("sgsl", "7")) << Text("sgsl");
    EXPECT_EQ(Text("xgsl"), "3");
    EXPECT_EQ(Text("zqsl"), "21");
    EXPECT_TRUE(Shows("company", kNote)) << Text("company");
    EXPECT_EQ(Eval("String(document.getElementById('company').children.length)"), "0");
    EXPECT_EQ(Text("security"), "600000");
    // The block asked by its name, which the engine hands on percent-encoded.
    std::vector<std::string> blocks;
    for (const peer::JournalEntry& e : m_peer.Journal())
        if ((e.Command() == 9908 || e.Command() == 9918) && e.option.size() >= 2 &&
            peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data())) == 4632)
            blocks.push_back(e.body);
    EXPECT_EQ(blocks,
              std::vector<std::string>{QimWebViewHelp::XmlBlockRequest("600000", 1, "公司概况")});
    // The page told the bridge the height of what it shows.
    EXPECT_TRUE(RunUntil(
        [&] {
            return std::to_string(m_page->webhelp()->nwebheight) ==
                   Eval("String(document.body.offsetHeight)");
        },
        60))
        << m_page->webhelp()->nwebheight;
    EXPECT_GT(m_page->webhelp()->nwebheight, 100);

    // On the screen: the dark page where the web view lies.
    EXPECT_TRUE(ScreenShows(4, 4, 0x16171b));

    // An index link clicked with the mouse switches the security; the page
    // stays.
    int ox = 0, oy = 0;
    ASSERT_TRUE(m_x.AreaOrigin(m_window.get(), &ox, &oy));
    const CValue rect = qim::bridge::JsonTextToValue(
        Eval("JSON.stringify(document.getElementById('idx399001').getBoundingClientRect())"));
    ASSERT_TRUE(rect.IsDictionary());
    m_x.Click(ox + static_cast<int>(rect.Get("left").AsReal()) + 6,
              oy + static_cast<int>(rect.Get("top").AsReal() + rect.Get("height").AsReal() / 2));
    ASSERT_TRUE(RunUntil([&] { return !m_sdk.switches.empty(); }, 60));
    EXPECT_EQ(m_sdk.switches, std::vector<std::string>{"399001 0"});
    Eval("document.getElementById('idx999999').click(); 1");
    ASSERT_TRUE(RunUntil([&] { return m_sdk.switches.size() == 2; }, 60));
    EXPECT_EQ(m_sdk.switches.back(), "999999 1");
    Eval("document.getElementById('idx399006').click(); 1");
    ASSERT_TRUE(RunUntil([&] { return m_sdk.switches.size() == 3; }, 60));
    EXPECT_EQ(m_sdk.switches.back(), "399006 0");
    Eval("document.getElementById('f10').click(); 1");
    EXPECT_TRUE(RunUntil([&] { return m_nF10 == 1; }, 60));
    EXPECT_EQ(Text("account"), "未登录交易");

    // The white scheme.
    m_custom->setSkin_foldername("white");
    m_page->changeScheme();
    ASSERT_TRUE(RunUntil([&] { return Eval("document.body.className") == "white"; }, 60));
    EXPECT_EQ(Eval("getComputedStyle(document.body).backgroundColor"), "rgb(255, 255, 255)");
    EXPECT_TRUE(ScreenShows(4, 4, 0xffffff));
}

TEST_F(NewsPageGtkTest, ShowsTheLoggedInAccount) {
    std::filesystem::create_directories(Home() + "jycfg");
    std::filesystem::create_directories(Home() + "docs");
    ASSERT_TRUE(ScratchDir::Write(Home() + "jycfg/eTrade.xml", kWebTestBrokers));
    m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), Home() + "docs/"});
    ASSERT_TRUE(m_core->LoadTradeXMLFile());
    auto client = std::make_shared<QimTC50ClientInfo>();
    client->sessionid = 1;
    client->qsid = 12;
    ZHInfo khh;
    khh.account = "K'1<b>";
    client->setKhh(khh);
    ZHInfo main;
    main.account = "Z200";
    client->setMainzjzh(main);
    auto holders = std::make_shared<std::vector<GDInfoPtr>>();
    for (const char* psz : {"A100", "0200"}) {
        auto gd = std::make_shared<GDInfo>();
        gd->zhlb = holders->empty() ? 1 : 0;
        gd->gddm = psz;
        holders->push_back(gd);
    }
    client->gdinfo = holders;
    ASSERT_TRUE(m_core->AddClient(client));
    QimJyCoreV2::SetSharedInstance(m_core.get());

    ShowNewsTab("600000", 1);
    EXPECT_EQ(Text("qsid"), "12");
    ASSERT_TRUE(RunUntil(
        [&] { return Eval("document.getElementById('account').dataset.state") == "account"; }, 60));
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('#account div'))"
                   ".map(d => d.textContent).join('|')"),
              "客户号：K'1<b>|资金账号：Z200|股东账号：A100|股东账号：0200");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GLib and the web engine's network session, too, keep the cache and
    // data folders of their first use for the process: made here, in the
    // run's folder (the network process writes there after a test ends).
    RunFolders folders;
    setenv("XDG_CACHE_HOME", (folders / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (folders / "data").c_str(), 1);
    if (const tk::CWebKitLib* pWk = tk::WebKitLib()) pWk->webkit_network_session_get_default();
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment());
    return RUN_ALL_TESTS();
}
