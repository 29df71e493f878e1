// The bridge's call classes in a real web view (WebKitGTK under Xvfb): our
// test page (tests/ui/web/fixtures/calls.html) makes one call of each class
// (the configuration item as quote data, the user information as an
// account call, the page's wanted height as an any-page call), shown as an
// own page of the home's webApp/app/, as the cached company page of the
// current security and as a remote page that http_peer serves on
// 127.0.0.1. The page's DOM shows what came back: the own page gets every
// answer, the cached one all but the account's, the remote page only the
// any-page call's outcome (its new height, which the container gives it).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using platform::CValue;

constexpr int kAskedHeight = 321;

class ConfigSdk : public FakeSdkDelegate {
public:
    FrameConfigInfo* pConfig = nullptr;
    FrameConfigInfo* fci() override { return pConfig; }
};

// The page's container: gives the page the height it asks for, as the
// main window's tab does.
class Container : public QimVCProtocol {
public:
    tk::CView* pPageView = nullptr;
    void OnPushVC(const CValue& msg) override {
        if (msg.Get("MSGTYPE").AsText() != "ResizeWeb" || pPageView == nullptr) return;
        const auto nHeight = msg.Get("WEBHEIGHT").AsInteger();
        if (nHeight <= 0) return;
        tk::CRect r = pPageView->Frame();
        r.size.height = static_cast<double>(nHeight);
        pPageView->SetFrame(r);
    }
};

class CallClassesGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_home.MakeProgramHome();
        ASSERT_EQ(QimUtil::GetHomePath(), Home());
        const std::string page = ScratchDir::Read(std::string(QIM_WEB_FIXTURES) + "/calls.html");
        ASSERT_FALSE(page.empty());
        std::error_code ec;
        std::filesystem::create_directories(Home() + "webApp/app/t", ec);
        ASSERT_TRUE(ScratchDir::Write(Home() + "webApp/app/t/calls.html", page));
        std::filesystem::create_directories(Home() + "webApp/webs/web_cache", ec);
        ASSERT_TRUE(ScratchDir::Write(Home() + "webApp/webs/web_cache/1_600000.htm", page));
        ASSERT_TRUE(ScratchDir::Write(m_files / "calls.html", page));
        ASSERT_TRUE(m_peer.Start({"files=" + m_files.Path()}));

        qim::bridge::SessionMgr::CreateInstance();
        m_shared = std::make_unique<platform::CSharedObjects>();
        ASSERT_NE(QimCore::sharedInstanceios(&m_sdk), nullptr);
        m_config.LoadXmlText(
            "<Root><UI><Nav><Frame FirstItem=\"ZXCOMBO\">"
            "<Item ID=\"ZXCOMBO\" Title=\"资讯\" Type=\"LocalURL\" RunTag=\"zx/index.html\"/>"
            "</Frame></Nav></UI></Root>");
        m_sdk.pConfig = &m_config;
    }
    void TearDown() override {
        if (m_window) m_window->Close();
        m_window = nullptr;
        m_page = nullptr;
        RunUntil([] { return false; }, 0.2);
        m_shared.reset();
        qim::bridge::SessionMgr::DestroyInstance();
        platform::SetMainThread(m_pOldMain);
    }
    std::string Home() const { return m_home.DataHome() + "qim/home/"; }

    // The page of the item in a window on 600000, once the test page's
    // script is in.
    void Show(const std::string& type, const std::string& runTag, const std::string& id) {
        CValue item = CValue::Dictionary();
        item.Set("type", CValue::Text(type));
        item.Set("runTag", CValue::Text(runTag));
        item.Set("itemID", CValue::Text(id));
        m_page =
            tk::MakeRef<QimWebViewController>(QimPageInit{&m_sdk, item, CValue(), std::nullopt});
        m_window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, 500, 460), tk::kStyleTitled);
        m_window->ContentView()->AddSubview(m_page->View());
        m_page->View()->SetFrame(tk::CRect(0, 0, 500, 460));
        m_container.pPageView = m_page->View();
        m_page->setVcdelegate(&m_container);
        m_window->MakeKeyAndOrderFront();
        ASSERT_TRUE(m_page->webView()->HasEngine());
        CValue info = CValue::Dictionary();
        info.Set("ZQCODE", CValue::Text("600000"));
        info.Set("ZQSETCODE", CValue::Integer(1));
        CValue arr = CValue::Array();
        arr.Append(info);
        m_page->InitWithGGInfos(arr);
        ASSERT_TRUE(RunUntil(
            [&] {
                return Eval(
                           "typeof runCalls === 'function' && document.readyState === "
                           "'complete' ? 'yes' : 'no'") == "yes";
            },
            60))
            << Eval(
                   "document.readyState + ' ' + location.href + ' ' + document.title + ' [' + "
                   "(document.body ? document.body.innerText.slice(0, 300) : '') + ']'")
            << " (view at " << m_page->webView()->Url() << ")";
    }
    std::string Eval(const std::string& script) {
        return m_page->webView()->EvaluateScriptAndWait(script, 20);
    }
    std::string Text(const char* pszId) {
        return Eval(std::string("document.getElementById('") + pszId + "').textContent");
    }

    ScratchHome m_home;
    ScratchDir m_files;
    HttpPeer m_peer;
    tk::CRunLoopMainThread m_mainThread;
    platform::IMainThread* m_pOldMain = nullptr;
    std::unique_ptr<platform::CSharedObjects> m_shared;
    FrameConfigInfo m_config;
    ConfigSdk m_sdk;
    Container m_container;
    tk::TRef<QimWebViewController> m_page;
    tk::TRef<tk::CWindow> m_window;
};

TEST_F(CallClassesGtkTest, OriginRuleSeenFromThePages) {
    struct Case {
        const char* what;
        std::string type;
        std::string runTag;
        std::string id;
        std::string addressHead;
        std::string quote;
        std::string account;
    };
    const std::string remote =
        "http://127.0.0.1:" + std::to_string(m_peer.Port(0)) + "/files/calls.html";
    const Case cases[] = {
        {"own page", "JyURL", "t/calls.html", "CALLS",
         "file://" + Home() + "webApp/app/t/calls.html?", "资讯", "UseFT,UseZLDH,jylx,qsid"},
        {"cached page", "LocalURL3", "", QimWebViewController::kCompanyPageId,
         "file://" + Home() + "webApp/webs/web_cache/1_600000.htm", "资讯", "none"},
        {"remote page", "NetURL", remote, "CALLS", remote, "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.type, c.runTag, c.id);
        EXPECT_EQ(m_page->webView()->Url().rfind(c.addressHead, 0), 0u) << m_page->webView()->Url();
        ASSERT_EQ(Eval("String(runCalls(" + std::to_string(kAskedHeight) + "))"), "1");
        // The any-page call goes last: once its outcome shows, the bridge
        // has decided on the two before it.
        EXPECT_TRUE(RunUntil([&] { return Text("any") == std::to_string(kAskedHeight); }, 60))
            << Text("any");
        // An answer comes with the call's decision; those given show by now
        // or soon after.
        EXPECT_TRUE(
            RunUntil([&] { return Text("quote") == c.quote && Text("account") == c.account; }, 60));
        EXPECT_EQ(Text("quote"), c.quote);
        EXPECT_EQ(Text("account"), c.account);
        m_window->Close();
        m_window = nullptr;
        m_page = nullptr;
    }
}

}  // namespace
