// The web page: the address of every page kind with its parameters and
// placeholders, the broker id it carries, when it reloads, its size
// reports, its navigation policy through the bridge, the scheme, the
// scroll view and its quote channel registrations.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "platform/SharedObjects.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/web/WebBridgeFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/web/QimWebCalls.h"
#include "ui/web/QimWebViewController.h"
#include "ui/web/RegisterWebClasses.h"
#include "ui/widgets/SkinScrollView.h"

using platform::CValue;

namespace {

// The agent of pages loaded as the program's own kinds. Tests compare the full text, so a change
// to the order or spacing of the parts fails them.
const std::string kPageAgent =
    std::string(QimWebViewController::kFallbackAgent) + " QimIOS/1.00 iPhoneSimulator";
const std::string kBrowserAgent =
    std::string(QimWebViewController::kFallbackAgent) + " Version/7.0 Safari/9537.53";

// Pages are built against a real settings object and, where a test asks for it through
// InstallCore(), a trade core. Without that call there is no core and addresses carry qsid=0.
class WebPageTest : public WebBridgeTest {
protected:
    void SetUp() override {
        WebBridgeTest::SetUp();
        // The address that replaces the cloud marker in NetURL and SafariURL items.
        m_sdk.cloud = "127.0.0.1:7709";
        m_pShared = std::make_unique<platform::CSharedObjects>();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        m_custom->setSkin_foldername("black");
        // Set as 5 and seen in the addresses as refresh=5000, that is 5 × 1000.
        m_custom->setNHQReflushTime(5);
        // The scheme belongs to the process and not to the page, so the old one is kept here and
        // put back in TearDown().
        m_nScheme = QimUtil::GetSkinScheme();
        QimUtil::SetSkinScheme(0);
    }
    void TearDown() override {
        QimUtil::SetSkinScheme(m_nScheme);
        // The shared pointer is cleared before the core it names is destroyed. Pending loop work
        // runs while the shared objects still exist, and the base, which owns the home and the
        // loop, goes last.
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        m_custom.reset();
        m_loop.Loop().RunPending();
        m_pShared.reset();
        WebBridgeTest::TearDown();
    }

    // A trade core with the broker 7 selected and nobody logged in.
    QimJyCoreV2& InstallCore() {
        // The broker file has to be in place before the core loads it. The returned reference is
        // good until TearDown() or a second call, either of which destroys the core.
        Put(m_strHome + "jycfg/eTrade.xml", kWebTestBrokers);
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{m_strHome, m_home / "docs/"});
        EXPECT_TRUE(m_core->LoadTradeXMLFile());
        QimJyCoreV2::SetSharedInstance(m_core.get());
        return *m_core;
    }
    void LogIn(uint64_t nQsid) {
        // Works only after InstallCore(), since it uses m_core directly. The client's broker id
        // then takes the place of the selected broker in the addresses.
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = 1;
        client->qsid = nQsid;
        ASSERT_TRUE(m_core->AddClient(client));
    }

    static CValue Item(const std::string& type, const std::string& runTag,
                       const std::string& id = "x", const std::string& encode = "") {
        CValue item = CValue::Dictionary();
        item.Set("type", CValue::Text(type));
        item.Set("runTag", CValue::Text(runTag));
        item.Set("itemID", CValue::Text(id));
        // An empty encode leaves the key out altogether, so pages see an item without strencode
        // and not one with an empty text.
        if (!encode.empty()) item.Set("strencode", CValue::Text(encode));
        return item;
    }

    // A page of the item with its view loaded (its first load started).
    tk::TRef<QimWebViewController> MakePage(const CValue& item, bool bHori = false,
                                            QimMacBaseViewController* pParent = nullptr) {
        // The flag, the parent and the container are set before View(), because that call builds
        // the views and starts the first load, whose address may already need the parent's
        // security. The load is still running on return; a test that needs it finished runs the
        // loop.
        auto page =
            tk::MakeRef<QimWebViewController>(QimPageInit{&m_sdk, item, CValue(), std::nullopt});
        page->setM_bhoriflag(bHori);
        page->setParentvc(pParent);
        page->setVcdelegate(&m_container);
        page->View();
        return page;
    }

    // Whether the page started a load since the last load ended.
    bool Reloaded(QimWebViewController& page) {
        // A view is hidden from the start of a load until its end, so being hidden means that a
        // load is under way. The loop then finishes it, ready for the next question. If the page's
        // first load has not been finished before, it is what gets reported.
        const bool b = page.webView()->IsHidden();
        m_loop.Loop().RunPending();
        return b;
    }

    std::string Own(const std::string& rest) const {
        // The address of a page in the home's webApp/app/ folder, without any encoding.
        return "file://" + m_strHome + "webApp/app/" + rest;
    }

    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    std::unique_ptr<QimJyCoreV2> m_core;
    uint64_t m_nScheme = 0;
};

TEST_F(WebPageTest, AddressOfEveryPageKind) {
    m_custom->setSkin_foldername("white");
    // The strencode rows show the rule: absent, or read as the number 100, the address stays raw,
    // and "100 " with its blank still reads as 100. "1" and a number too large for an integer lead
    // to encoding, where a blank becomes %20 and % becomes %25, in the home's path as well.
    struct Row {
        const char* pszName;
        CValue item;
        std::optional<std::string> code;  // the current security, on market 1
        std::string url;                  // loaded, or "" for none
        bool bBrowser = false;            // opened in the default browser instead
    } rows[] = {
        {"JyURL", Item("JyURL", "a.html"), {}, Own("a.html?color=white&qsid=12&refresh=5000")},
        {"run tag with a query",
         Item("JyURL", "a.html?x=1"),
         {},
         Own("a.html?x=1&color=white&qsid=12&refresh=5000")},
        {"LocalURL2 has no folder",
         Item("LocalURL2", "/p/b.html"),
         {},
         "file:///p/b.html?color=white&qsid=12&refresh=5000"},
        {"LocalURL2 remote",
         Item("LocalURL2", "http://127.0.0.1/b.html?y=2"),
         {},
         "http://127.0.0.1/b.html?y=2&color=white&qsid=12&refresh=5000"},
        {"LocalURL with a security", Item("LocalURL", "zx/index.html"), "600000",
         Own("zx/index.html?color=white&code=600000&setcode=1&qsid=12&refresh=5000")},
        {"LocalURL without",
         Item("LocalURL", "zx/index.html"),
         {},
         Own("zx/index.html?color=white&qsid=12&refresh=5000")},
        {"WEB item", Item("", "w.html", "WEB"), "000001",
         Own("w.html?color=white&code=000001&setcode=1&qsid=12&refresh=5000")},
        {"markers replaced", Item("JyURL", "s.html?c=#CODE#&m=#SETCODE#&d=#CODE#"), "600000",
         Own("s.html?c=600000&m=1&d=600000&color=white&qsid=12&refresh=5000")},
        {"#SETCODE# alone kept", Item("JyURL", "s.html?m=#SETCODE#"), "600000",
         Own("s.html?m=#SETCODE#&color=white&qsid=12&refresh=5000")},
        {"#CODE# without security kept",
         Item("JyURL", "s.html?c=#CODE#"),
         {},
         Own("s.html?c=#CODE#&color=white&qsid=12&refresh=5000")},
        {"LocalURL3 other id", Item("LocalURL3", "c.html", "other"), {}, ""},
        {"LocalURL3 company page", Item("LocalURL3", "c.html", "ggcbl"), {}, ""},
        {"NetURL with the cloud address",
         Item("NetURL", "http://##qimcloudaddress_tp##/n.html?h=##qimcloudaddress_tp##"),
         {},
         "http://127.0.0.1:7709/n.html?h=127.0.0.1:7709"},
        {"strencode empty",
         Item("JyURL", "新 b.html"),
         {},
         Own("新 b.html?color=white&qsid=12&refresh=5000")},
        {"strencode 100",
         Item("JyURL", "新 b.html", "x", "100"),
         {},
         Own("新 b.html?color=white&qsid=12&refresh=5000")},
        {"strencode read as a number",
         Item("JyURL", "新 b.html", "x", "100 "),
         {},
         Own("新 b.html?color=white&qsid=12&refresh=5000")},
        {"strencode beyond every integer",
         Item("JyURL", "b%.html", "x", "99999999999999999999999"),
         {},
         "file://" + PercentEncodeQuery(m_strHome) +
             "webApp/app/b%25.html?color=white&qsid=12&refresh=5000"},
        {"strencode other",
         Item("JyURL", "新 b%.html", "x", "1"),
         {},
         "file://" + PercentEncodeQuery(m_strHome) +
             "webApp/app/%E6%96%B0%20b%25.html?color=white&qsid=12&refresh=5000"},
        {"SafariURL",
         Item("SafariURL", "http://##qimcloudaddress_tp##/s.html"),
         {},
         "http://127.0.0.1:7709/s.html",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        // Making the page already starts one load, without a security. It is finished and its
        // calls are cleared, so that the checks below concern only the explicit load.
        auto page = MakePage(row.item);
        m_loop.Loop().RunPending();
        m_sdk.calls.clear();
        if (row.code) {
            // The address takes its security from the bridge object, so it is set there: 600000 on
            // market 1 gives code=600000&setcode=1 for a LocalURL item.
            page->webhelp()->curcode = *row.code;
            page->webhelp()->cursetcode = 1;
        }
        // The 12 becomes qsid=12. A run tag that already has a query is continued with &, so
        // a.html?x=1 turns into a.html?x=1&color=white and so on.
        page->LoadRequestWeb(12);
        if (row.bBrowser) {
            EXPECT_EQ(m_sdk.calls, std::vector<std::string>{"browser " + row.url});
            // A page for the browser hands its address over and leaves its own view without one.
            EXPECT_EQ(page->webView()->Url(), "");
        } else {
            EXPECT_EQ(page->webView()->Url(), row.url);
            EXPECT_TRUE(m_sdk.calls.empty());
        }
        // Hidden until the load ends; the browser's page never shows.
        EXPECT_TRUE(page->webView()->IsHidden());
        m_loop.Loop().RunPending();
        // Both LocalURL3 rows load nothing, yet the company page stays hidden and the other is
        // shown. The row is found by its name, compared as a std::string because comparing the
        // pointers would not compare the text.
        const bool bCompany = std::string(row.pszName) == "LocalURL3 company page";
        EXPECT_EQ(page->webView()->IsHidden(), row.bBrowser || bCompany);
    }
}

TEST_F(WebPageTest, AddressRecordedInTheBridgeBeforeEncoding) {
    auto local2 = MakePage(Item("LocalURL2", "/p/新.html", "x", "1"));
    EXPECT_EQ(local2->webhelp()->pageurl, "/p/新.html?color=black&qsid=0&refresh=5000");
    EXPECT_EQ(local2->webhelp()->m_weburl, "");
    auto jy = MakePage(Item("JyURL", "新.html", "x", "1"));
    EXPECT_EQ(jy->webhelp()->m_weburl,
              m_strHome + "webApp/app/新.html?color=black&qsid=0&refresh=5000");
    EXPECT_EQ(jy->webhelp()->pageurl, "");
}

TEST_F(WebPageTest, UserAgentByPageKind) {
    struct Row {
        const char* pszType;
        std::string agent;
    } rows[] = {
        {"JyURL", kPageAgent},     {"LocalURL", kPageAgent},     {"LocalURL2", kPageAgent},
        {"NetURL", kBrowserAgent}, {"SafariURL", kBrowserAgent},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszType);
        // Every kind gets the same run tag, so a difference in the agent can come only from the
        // type.
        auto page = MakePage(Item(row.pszType, "http://127.0.0.1/a.html"));
        EXPECT_EQ(page->webView()->CustomUserAgent(), row.agent);
        // Asked of the class and not of a page: the registered agent follows the page made last,
        // so each row replaces the one before.
        EXPECT_EQ(QimWebViewController::RegisteredUserAgent(), row.agent);
    }
}

TEST_F(WebPageTest, BrokerIdRule) {
    auto page = MakePage(Item("JyURL", "a.html"));
    // Loads with the given id and cuts the value out of the new address. In
    // ...&qsid=7&refresh=5000 the next & lies 6 characters after the start of "qsid=", and 6 - 5
    // leaves one character, "7". The cut relies on another parameter following.
    auto qsid = [&](int32_t n) {
        page->LoadRequestWeb(n);
        const std::string& url = page->webView()->Url();
        const size_t nAt = url.find("qsid=");
        return url.substr(nAt + 5, url.find('&', nAt) - nAt - 5);
    };
    // No trade core: no broker.
    EXPECT_EQ(qsid(-1), "0");
    QimJyCoreV2& core = InstallCore();
    ASSERT_TRUE(core.GetCurrentQSInfoRecord());
    // Both -1 and 0 mean that the caller names no broker, and the selected one, 7, is used. Any
    // positive id, such as 3, is taken as it is.
    EXPECT_EQ(qsid(-1), "7");
    EXPECT_EQ(qsid(0), "7");
    EXPECT_EQ(qsid(3), "3");
    // A logged-in client outranks the selected broker: 12 now replaces 7 for the same two calls.
    LogIn(12);
    EXPECT_EQ(qsid(-1), "12");
    EXPECT_EQ(qsid(0), "12");

    // This call loads with broker 999 even though a client of broker 12 is logged in. The JyURL
    // address leaves the security out, while the LocalURL address below carries it.
    page->InitWithGGInfos2(Securities("600000", 1));
    EXPECT_EQ(page->webView()->Url(), Own("a.html?color=black&qsid=999&refresh=5000"));
    auto local = MakePage(Item("LocalURL", "zx/index.html"));
    local->InitWithGGInfos2(Securities("600000", 1));
    EXPECT_EQ(local->webView()->Url(),
              Own("zx/index.html?color=black&code=600000&setcode=1&qsid=999&refresh=5000"));
}

TEST_F(WebPageTest, FollowingTheSecurity) {
    auto parent = tk::MakeRef<QimEmptyPage>(QimPageInit{&m_sdk, CValue(), CValue(), std::nullopt});
    // The parent's security is set before the page is made, since the page takes it over for its
    // very first address.
    parent->curcode = "000001";
    parent->cursetcode = 0;
    auto page = MakePage(Item("LocalURL", "zx/index.html"), false, parent.get());
    EXPECT_EQ(page->webView()->Url(),
              Own("zx/index.html?color=black&code=000001&setcode=0&qsid=0&refresh=5000"));
    // Checks that the first load was started and also finishes it. Without this step the next
    // Reloaded() would report the first load and not a new one.
    ASSERT_TRUE(Reloaded(*page));

    // The security already shown: no reload, as number or as text.
    page->InitWithGGInfos(Securities("000001", 0));
    EXPECT_FALSE(Reloaded(*page));
    CValue asText = CValue::Array();
    asText.Append(Security("000001", CValue::Text("0")));
    page->InitWithGGInfos(asText);
    EXPECT_FALSE(Reloaded(*page));
    page->InitWithGGInfos(CValue::Array());
    EXPECT_FALSE(Reloaded(*page));
    // The code is the same but the market changes from 0 to 1, which makes it another security and
    // so causes a reload.
    page->InitWithGGInfos(Securities("000001", 1));
    EXPECT_TRUE(Reloaded(*page));
    EXPECT_EQ(page->webView()->Url(),
              Own("zx/index.html?color=black&code=000001&setcode=1&qsid=0&refresh=5000"));

    // The pop-up windows' call reloads even for the same security.
    page->InitWithGGInfos2(Securities("000001", 1));
    EXPECT_TRUE(Reloaded(*page));
    // An empty list names no security, and even the call that otherwise always loads then does
    // nothing.
    page->InitWithGGInfos2(CValue::Array());
    EXPECT_FALSE(Reloaded(*page));

    // Page messages set the security; only "GGVIEW" reloads.
    CValue msg = CValue::Dictionary();
    msg.Set("MSGTYPE", CValue::Text("GGINFO"));
    msg.Set("PARAM0", Security("600519", CValue::Integer(1)));
    // The security is stored in the bridge but the address is left alone, so until the next load
    // the view still shows the former one.
    page->OnPushVC(msg);
    EXPECT_FALSE(Reloaded(*page));
    EXPECT_EQ(page->webhelp()->curcode, "600519");
    EXPECT_EQ(page->webhelp()->cursetcode, 1u);
    msg.Set("MSGTYPE", CValue::Text("GGVIEW"));
    msg.Set("PARAM0", Security("300750", CValue::Integer(0)));
    page->OnPushVC(msg);
    EXPECT_TRUE(Reloaded(*page));
    EXPECT_EQ(page->webView()->Url(),
              Own("zx/index.html?color=black&code=300750&setcode=0&qsid=0&refresh=5000"));
    // A GGVIEW message without a security is not ignored: it clears the current one and reloads,
    // and the new address has neither code nor setcode.
    CValue bare = CValue::Dictionary();
    bare.Set("MSGTYPE", CValue::Text("GGVIEW"));
    page->OnPushVC(bare);
    EXPECT_TRUE(Reloaded(*page));
    EXPECT_EQ(page->webhelp()->curcode, "");
    EXPECT_EQ(page->webView()->Url(), Own("zx/index.html?color=black&qsid=0&refresh=5000"));

    // A new item is loaded by the caller's next call.
    page->ReInitItem(Item("NetURL", "http://127.0.0.1/n.html"));
    EXPECT_FALSE(Reloaded(*page));
    page->InitWithGGInfos2(Securities("600000", 1));
    EXPECT_EQ(page->webView()->Url(), "http://127.0.0.1/n.html");
}

TEST_F(WebPageTest, SchemeChangeReloadsAndRepaints) {
    auto page = MakePage(Item("JyURL", "a.html"));
    m_loop.Loop().RunPending();
    EXPECT_EQ(page->scrollView()->knobStyle(), ESkinKnobStyle::kLight);
    // Two settings work together: the folder name supplies color=white in the address, the scheme
    // number the painted colours. Both are changed before changeScheme(), which reads them.
    m_custom->setSkin_foldername("white");
    QimUtil::SetSkinScheme(1);
    page->changeScheme();
    EXPECT_TRUE(Reloaded(*page));
    EXPECT_EQ(page->webView()->Url(), Own("a.html?color=white&qsid=0&refresh=5000"));
    EXPECT_EQ(page->scrollView()->knobStyle(), ESkinKnobStyle::kDark);
    // Fetched after the switch, so this is the new scheme's colour. The page's view, the web view
    // and the scroll view must agree on it, or a border would show around the page.
    const tk::CColor grid = QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor");
    EXPECT_EQ(page->View()->BackgroundColor(), grid);
    EXPECT_EQ(page->webView()->BackgroundColor(), grid);
    EXPECT_EQ(page->scrollView()->BackgroundColor(), grid);
}

TEST_F(WebPageTest, SizeReports) {
    // Builds the expected text with the bridge's own JSON writer, so the comparison does not
    // depend on how the writer orders or spaces the keys.
    const auto resize = [](int64_t nHeight) {
        CValue msg = CValue::Dictionary();
        msg.Set("MSGTYPE", CValue::Text("ResizeWeb"));
        msg.Set("WEBHEIGHT", CValue::Integer(nHeight));
        return "message " + qim::bridge::ValueToJsonText(msg);
    };
    auto page = MakePage(Item("JyURL", "a.html"));
    auto company = MakePage(Item("LocalURL3", "", "ggcbl"));
    // Whatever was sent while the pages were made is dropped; only the two reports that follow are
    // compared.
    m_sdk.calls.clear();
    page->ViewDidAppear();
    company->ViewDidAppear();
    // Each page reports once on appearing and in the order of the calls: 480 for an ordinary page,
    // 1200 for the company page.
    EXPECT_EQ(m_sdk.calls, (std::vector<std::string>{resize(480), resize(1200)}));
    // A page without a container reports to nobody.
    m_sdk.calls.clear();
    page->setVcdelegate(nullptr);
    page->ViewDidAppear();
    EXPECT_TRUE(m_sdk.calls.empty());
}

TEST_F(WebPageTest, NavigationGoesThroughTheBridge) {
    auto page = MakePage(Item("JyURL", "t/page.html"));
    // The load has to be over before the links are tried, because the bridge judges a call by the
    // page that the view shows.
    m_loop.Loop().RunPending();
    m_sdk.calls.clear();
    // Ignore means that the bridge has dealt with the address and the view must stay where it is;
    // Use lets the view go there. A qimOpenPDF call with no arguments is among the addresses left
    // to the view.
    struct Row {
        std::string url;
        tk::EWebPolicy ePolicy;
    } rows[] = {
        {"http://qim.local/F11", tk::kWebPolicyIgnore},
        {"http://qim.local/https://example.com/", tk::kWebPolicyIgnore},
        {WebCall("qimYhtLogin", "{}"), tk::kWebPolicyIgnore},
        {WebCall("qimOpenPDF", "{}"), tk::kWebPolicyUse},
        {"https://example.com/a.html", tk::kWebPolicyUse},
        {"file:///tmp/x.html", tk::kWebPolicyUse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(page->webView()->DecideNavigation(row.url, tk::kWebNavigationLinkClicked, true),
                  row.ePolicy);
    }
    // The calls reached the page's container and the browser.
    EXPECT_EQ(m_sdk.calls.size(), 3u);
    EXPECT_FALSE(page->webView()->UIDelegate()->AllowsContextMenu(page->webView()));
}

TEST_F(WebPageTest, ScrollViewAndWheel) {
    // The second argument asks for the horizontal layout, which gives the page a horizontal
    // scroller and no vertical one.
    auto page = MakePage(Item("NetURL", "http://127.0.0.1/a.html"), true);
    EXPECT_TRUE(page->scrollView()->HasHorizontalScroller());
    EXPECT_FALSE(page->scrollView()->HasVerticalScroller());
    EXPECT_EQ(page->scrollView()->DocumentView(), page->webView());
    // The web view knows its page as the gate for wheel events, which is how a wheel over the web
    // content reaches the page further down.
    EXPECT_EQ(page->webView()->m_scrollgate(), page.get());

    // A news page leaves 30 points free below its scroll view.
    auto news = tk::MakeRef<QimWebViewController>(
        QimPageInit{&m_sdk, Item("LocalURL", "zx/index.html"), CValue(), std::nullopt});
    news->setM_bzixunflag(true);
    news->View()->SetFrame(tk::CRect(0, 0, 800, 600));
    news->View()->LayoutIfNeeded();
    // 600 - 30 = 570 for the scroll view, and the web view fills what the scroll view shows.
    EXPECT_EQ(news->scrollView()->Frame(), tk::CRect(0, 0, 800, 570));
    EXPECT_EQ(news->webView()->Frame().size, news->scrollView()->ContentView()->Bounds().size);
    EXPECT_FALSE(news->scrollView()->HasHorizontalScroller());

    // Wheel events count as user activity for the trading lock.
    QimJyCoreV2& core = InstallCore();
    // The clock is moved before each event. Otherwise the second check could pass on the time
    // stored by the first. The two events take different ways in, through the web view and
    // directly to the page.
    m_loop.Clock().Advance(100);
    tk::CEvent wheel;
    wheel.nType = tk::kEventScrollWheel;
    page->webView()->ScrollWheel(wheel);
    EXPECT_EQ(core.m_lastTradeOperationTime(), m_loop.Clock().WallSeconds());
    m_loop.Clock().Advance(100);
    page->ScrollWheel(wheel);
    EXPECT_EQ(core.m_lastTradeOperationTime(), m_loop.Clock().WallSeconds());
}

TEST_F(WebPageTest, ChannelRegistrationsGoWithThePage) {
    // The channels are locals declared outside the inner block, so they outlive the page that
    // registers with them and can still be counted after it is gone.
    EComm main;
    EComm second;
    m_sdk.pMainComm = &main;
    m_sdk.pSecondComm = &second;
    {
        auto page = MakePage(Item("JyURL", "a.html"));
        EXPECT_EQ(main.areceiver()->Count(), 1u);
        EXPECT_EQ(second.areceiver()->Count(), 1u);
        EXPECT_GT(page->nwindindex, 0);
        EXPECT_GT(page->nsfwindindex, 0);
        // Finishes the load while the page still exists, so that no pending work is left to hold
        // on to it when the block ends.
        m_loop.Loop().RunPending();
    }
    // Ending the block releases the page, and both registrations must go with it, or the channels
    // would go on calling a page that no longer exists.
    EXPECT_EQ(main.areceiver()->Count(), 0u);
    EXPECT_EQ(second.areceiver()->Count(), 0u);
    // The service object lives longer than this function, so it must not keep the addresses of the
    // two locals.
    m_sdk.pMainComm = nullptr;
    m_sdk.pSecondComm = nullptr;
}

// The shipped interface configuration's news tab: its tab, a "LocalURL"
// item whose page is our news page in the home's webApp/app/, given the scheme, the
// broker and the current security in its query; the page and the files it
// names are shipped, and none of them names an address outside the
// computer (the internal links' pseudo host aside).
TEST_F(WebPageTest, ShippedNewsTabShowsTheNewsPage) {
    const std::string shipped = QIM_SHIPPED_HOME;
    FrameConfigInfo config;
    // The item is read from the shipped configuration instead of being written out here, so a
    // change to the shipped tab is noticed by this test.
    config.LoadXmlText(ScratchDir::Read(shipped + "/syscfg/UIConfig.xml"));
    const QimItemRef pNews = config.GetUIItem("ZXCOMBO");
    ASSERT_TRUE(pNews);
    EXPECT_EQ(pNews->templateName(), "Custom");
    const QimItemRef pItem = FrameConfigInfo::GetChildItem(pNews, "ZXHOME");
    ASSERT_TRUE(pItem);
    EXPECT_EQ(pItem->type(), "LocalURL");
    EXPECT_EQ(pItem->runTag(), "zx/index.html");
    // The home holds what the program ships.
    const std::filesystem::path folder = shipped + "/webApp/app/zx";
    // The loop copies one level of the folder, so it expects plain files in it. The page is then
    // loaded from the test's home like any own page.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        Put(m_strHome + "webApp/app/zx/" + entry.path().filename().string(),
            ScratchDir::Read(entry.path().string()));

    QimPageClassTable& table = QimPageClassTable::Shared();
    // The class table is shared by the whole process. It is emptied before and after use, so the
    // result depends neither on earlier tests nor affects later ones.
    table.ResetForTests();
    RegisterWebClasses();
    tk::TRef<QimMacBaseViewController> made =
        table.Create(QimWebViewController::kClassName,
                     QimPageInit{&m_sdk, qimitem::ToValue(*pItem), CValue(), std::nullopt});
    table.ResetForTests();
    // A plain pointer into the object that made keeps alive; it is null if the table produced some
    // other class.
    auto* page = dynamic_cast<QimWebViewController*>(made.get());
    ASSERT_NE(page, nullptr);
    page->setVcdelegate(&m_container);
    page->View();
    EXPECT_EQ(page->webView()->Url(), Own("zx/index.html?color=black&qsid=0&refresh=5000"));
    EXPECT_EQ(page->webView()->CustomUserAgent(), kPageAgent);

    // From here on there is a broker, so the next address has qsid=7 where the first had qsid=0.
    // The colour and the security change in the same load.
    InstallCore();
    m_custom->setSkin_foldername("white");
    page->InitWithGGInfos(Securities("600000", 1));
    EXPECT_EQ(page->webView()->Url(),
              Own("zx/index.html?color=white&code=600000&setcode=1&qsid=7&refresh=5000"));
    // An own page: the bridge takes its account and quote calls.
    EXPECT_EQ(page->webhelp()->PageOrigin(), EWebPageOrigin::kOwn);

    const std::string html = ScratchDir::Read((folder / "index.html").string());
    // Each name is looked for with its quotes, as the page's attributes write it, and must also be
    // a real file beside the page.
    for (const char* pszFile : {"index.js", "index.css"}) {
        SCOPED_TRACE(pszFile);
        EXPECT_NE(html.find(std::string("\"") + pszFile + "\""), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / pszFile));
    }
    // Every address in the files: the internal prefix, or none at all.
    const std::regex address(R"(([a-zA-Z][a-zA-Z0-9+.-]*:)?//[^\s"'()<>]*)");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = ScratchDir::Read(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), address);
             it != std::sregex_iterator(); ++it) {
            // The match ends at a blank, so a comment like "// note" is found as the bare two
            // slashes and skipped. An address without a scheme, such as //host/x, keeps its host
            // and goes on to the check.
            const std::string found = it->str();
            // Comments of the script and style files ("// ...") hold no host.
            if (found.rfind("//", 0) == 0 && (found.size() == 2 || found[2] == ' ')) continue;
            EXPECT_EQ(found.rfind(kInternalPrefix, 0), 0u) << found;
        }
    }
    // The three indexes and the company information as internal links.
    for (const char* pszLink : {"breed_1#x999999", "breed_0#x399001", "breed_0#x399006", "F11"})
        EXPECT_NE(html.find(std::string(kInternalPrefix) + pszLink + "\""), std::string::npos)
            << pszLink;
}

TEST_F(WebPageTest, PageClassRegistration) {
    QimPageClassTable& table = QimPageClassTable::Shared();
    table.ResetForTests();
    // The placeholders go in first, so that the next step shows the real class taking over an
    // entry that already exists.
    RegisterEmptyPageClasses();
    ASSERT_TRUE(table.IsPlaceholder(QimWebViewController::kClassName));
    RegisterWebClasses();
    EXPECT_FALSE(table.IsPlaceholder(QimWebViewController::kClassName));
    tk::TRef<QimMacBaseViewController> page =
        table.Create(QimWebViewController::kClassName,
                     QimPageInit{&m_sdk, Item("JyURL", "a.html"), CValue(), std::nullopt});
    ASSERT_NE(dynamic_cast<QimWebViewController*>(page.get()), nullptr);
    // Callers that know the page only through the web page interface must be able to reach it from
    // the base class pointer.
    EXPECT_NE(dynamic_cast<IQimWebPage*>(page.get()), nullptr);
    EXPECT_EQ(page->ClassName(), QimWebViewController::kClassName);
    // Leaves the shared table empty, so the classes registered here do not reach other tests.
    table.ResetForTests();
}

}  // namespace
