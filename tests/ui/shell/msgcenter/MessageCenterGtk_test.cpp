// The broker message page in WebKitGTK under Xvfb: a pushed text holding a
// script shows with the script not run, an address entry loads http_peer's
// page, a link with a target to http_peer goes to the (recording) browser
// on a real click, and a "file:" link with a target opens nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/WebView.h"
#include "platform/ui/controls/Workspace.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/shell/MessageCenter.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

constexpr char kPeerPage[] = "<html><head><title>peer</title></head><body>peer page</body></html>";

void Push(const std::string& text, const std::string& type = std::string()) {
    platform::CValue data = platform::CValue::Dictionary();
    data.Set(MessageCenter::kObject, platform::CValue::Text(text));
    if (!type.empty()) data.Set(MessageCenter::kMsgType, platform::CValue::Text(type));
    tk::CNotificationCenter::Default().Post(
        tk::CNotification("MSG_POPUP_INFO", nullptr, {}, std::move(data)));
}

// The main view fills the screen's left 1200 points: the message window
// goes on screen, at its right edge.
class Sdk : public FakeSdkDelegate {
public:
    tk::CRect GetMainViewFrame() override { return CRect(0, 100, 1200, 800); }
};

class MessageCenterGtk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.IsOpen());
        tk::SetDefaultAppOpener([this](const std::string& s) {
            opened.push_back(s);
            return true;
        });
        ASSERT_TRUE(ScratchDir::Write(files / "page.html", kPeerPage));
        ASSERT_TRUE(peer.Start({"files=" + files.Path()}));
        runner = QimWindowController::initModalWindow();
        page = tk::MakeRef<MessageCenter>(&sdk);
        page->setM_window(runner.get());
        page->setM_bmainframeflag(true);
    }
    void TearDown() override {
        if (runner) runner->CloseWindow();
        page = nullptr;
        runner = nullptr;
        tk::SetDefaultAppOpener(nullptr);
    }
    std::string PeerUrl() {
        return "http://127.0.0.1:" + std::to_string(peer.Port(0)) + "/files/page.html";
    }
    // Pushes a message and waits until the web view has loaded it.
    ::testing::AssertionResult PushAndLoad(const std::string& text,
                                           const std::string& type = std::string()) {
        Push(text, type);
        tk::CWebView* web = page->m_webView();
        if (web == nullptr || !web->HasEngine()) return ::testing::AssertionFailure() << "no web";
        if (!RunUntil([&] { return !web->IsLoading(); }, 60))
            return ::testing::AssertionFailure() << "still loading";
        return ::testing::AssertionSuccess();
    }

    XServer x;
    Sdk sdk;
    ScratchDir files;
    HttpPeer peer;
    std::vector<std::string> opened;
    tk::TRef<QimWindowController> runner;
    tk::TRef<MessageCenter> page;
};

TEST_F(MessageCenterGtk, PushedScriptsDoNotRunButMarkupShows) {
    ASSERT_TRUE(PushAndLoad(
        "<title>原题</title><b id='m'>委托</b>。<script>document.title='被改'</script>"));
    tk::CWebView* web = page->m_webView();
    ASSERT_TRUE(RunUntil([&] { return !web->Title().empty(); }, 20));
    EXPECT_EQ(web->Title(), "原题");
    EXPECT_FALSE(web->ScriptsEnabled());
}

TEST_F(MessageCenterGtk, AddressEntryLoadsThePeersPage) {
    ASSERT_TRUE(PushAndLoad(PeerUrl(), "HTTPREQUEST"));
    tk::CWebView* web = page->m_webView();
    EXPECT_TRUE(web->ScriptsEnabled());
    EXPECT_EQ(web->Url(), PeerUrl());
    EXPECT_TRUE(RunUntil([&] { return web->Title() == "peer"; }, 20)) << web->Title();
    EXPECT_EQ(page->m_numtip()->StringValue(), "1/1");
}

TEST_F(MessageCenterGtk, LinksWithATargetOpenOnlyWebPagesInTheBrowser) {
    // Three links across the top of the page: the peer, "file:", the peer
    // again with a query.
    auto link = [](const std::string& url, int nLeft) {
        return "<a href='" + url +
               "' target='_blank' style='position:absolute;left:" + std::to_string(nLeft) +
               "px;top:0;width:160px;height:120px;display:block'>" + std::to_string(nLeft) + "</a>";
    };
    const std::string second = PeerUrl() + "?2";
    ASSERT_TRUE(PushAndLoad(link(PeerUrl(), 0) + link("file:///etc/hostname", 200) +
                            link(second, 400) + "<title>links</title>"));
    tk::CWindow* window = runner->myWindow();
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    // The web view's top left in the window, counted from the top.
    const tk::CRect r = page->m_webView()->Frame();
    const int wx = ox + int(r.origin.x);
    const int wy = oy + int(window->ContentSize().height - r.origin.y - r.size.height);

    // The first click may only focus the page: click until the browser is
    // asked.
    bool bOpened = false;
    for (int nTry = 0; nTry < 20 && !bOpened; ++nTry) {
        x.Click(wx + 80, wy + 60);
        bOpened = RunUntil([&] { return !opened.empty(); }, 1);
    }
    ASSERT_TRUE(bOpened);
    // "file:" opens nothing: the click after it is the next to arrive.
    x.Click(wx + 280, wy + 60);
    x.Click(wx + 480, wy + 60);
    ASSERT_TRUE(RunUntil([&] { return opened.size() >= 2; }, 20));
    EXPECT_EQ(opened, (std::vector<std::string>{PeerUrl(), second}));
    // The message stays shown.
    EXPECT_EQ(page->m_webView()->Url(), "about:blank");
    EXPECT_EQ(page->m_webView()->Title(), "links");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment());
    // The run owns the shared objects the tests make (the skin's sets, ...).
    platform::CSharedObjects owner;
    return RUN_ALL_TESTS();
}
