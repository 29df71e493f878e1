// The page-script bridge in a real web view (WebKitGTK under Xvfb): a page
// of the program's web folder asking for a local file gets its text intact;
// the same command from a page that http_peer serves, with a path that
// leaves the folder, through a link leading out, or with a callback that is
// no function name runs no script.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "platform/SharedObjects.h"
#include "platform/TextConv.h"
#include "platform/ui/controls/WebView.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

// Hands the page's "js-frame:" addresses to the hub, as the pages do.
class Bridge : public tk::IWebPolicyDelegate, public tk::IWebFrameLoadDelegate {
public:
    explicit Bridge(QimCore* pCore) : m_pCore(pCore) {}
    tk::EWebPolicy DecidePolicyForNavigation(tk::CWebView* pView, const std::string& strUrl,
                                             tk::EWebNavigationType, bool) override {
        if (strUrl.rfind("js-frame", 0) != 0) return tk::kWebPolicyUse;
        addresses.push_back(strUrl);
        m_pCore->webView(pView, strUrl);
        return tk::kWebPolicyIgnore;
    }
    void DidFinishLoad(tk::CWebView*) override { ++nFinished; }
    void DidFailLoad(tk::CWebView*, const std::string& s) override { failures.push_back(s); }

    std::vector<std::string> addresses;
    std::vector<std::string> failures;
    int nFinished = 0;

private:
    QimCore* m_pCore;
};

// The page's callback records what it is given.
constexpr char kPageScript[] =
    "window.calls = [];"
    "window.got = function(path, a, b, text) { calls.push([path, a, b, text]); };"
    "window.app = {page: {got: function(path, a, b, text) { calls.push(['app', text]); }}};"
    "1";

// The argument field of an address whose file name is the field itself.
constexpr char kArgs[] = "%5B%7B%7D%5D";                            // [{}]
constexpr char kMissingArgs[] = "%5B%7B%22m%22%3A1%7D%5D";          // [{"m":1}]
constexpr char kLinkArgs[] = "%5B%7B%22l%22%3A1%7D%5D";             // [{"l":1}]
constexpr char kUpDir[] = "%5B%7B%22a%22%3A%22";                    // [{"a":"
constexpr char kUpArgs[] = "%5B%7B%22a%22%3A%22/../../x%22%7D%5D";  // [{"a":"/../../x"}]
constexpr char kUpFile[] = "x%22%7D%5D";

class PageScriptGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        QimUtil::SetUseDocumentPath(1);
        mkdir(m_home.DataHome().c_str(), 0700);
        mkdir((m_home.DataHome() + "qim").c_str(), 0700);
        for (const char* psz : {"", "config", "syscfg", "webApp"})
            mkdir((Home() + psz).c_str(), 0700);
        m_web = QimUtil::GetWebPath();
        mkdir(m_web.c_str(), 0700);
        qim::bridge::SessionMgr::CreateInstance();
        m_core = std::make_unique<QimCore>();
        m_bridge = std::make_unique<Bridge>(m_core.get());
        m_window = tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300), tk::kStyleTitled);
        m_view = AddNewSubview<tk::CWebView>(m_window->ContentView(), CRect(0, 0, 300, 200));
        m_view->SetPolicyDelegate(m_bridge.get());
        m_view->SetFrameLoadDelegate(m_bridge.get());
        m_window->MakeKeyAndOrderFront();
    }
    void TearDown() override {
        m_window->Close();
        m_window = nullptr;
        m_core.reset();
        qim::bridge::SessionMgr::DestroyInstance();
    }
    std::string Home() const { return m_home.DataHome() + "qim/home/"; }

    void Load(const std::string& url) {
        const int n = m_bridge->nFinished;
        m_view->LoadUrl(url);
        ASSERT_TRUE(
            RunUntil([&] { return m_bridge->nFinished > n || !m_bridge->failures.empty(); }, 60));
        ASSERT_TRUE(m_bridge->failures.empty()) << m_bridge->failures.front();
        bool bOk = false;
        m_view->EvaluateScriptAndWait(kPageScript, 20, &bOk);
        ASSERT_TRUE(bOk);
    }
    // Navigates the page to the address and waits until the hub has seen
    // it; then every script the hub asked for has been queued before the
    // next one of the test.
    void Ask(const std::string& address) {
        const size_t n = m_bridge->addresses.size();
        m_view->EvaluateScript("location.href = " + Quoted(address) + "; 1", nullptr);
        ASSERT_TRUE(RunUntil([&] { return m_bridge->addresses.size() > n; }, 20));
        EXPECT_EQ(m_bridge->addresses.back(), address);
    }
    std::string Calls() { return m_view->EvaluateScriptAndWait("JSON.stringify(calls)", 20); }

    static std::string Quoted(const std::string& s) {
        std::string out = "'";
        for (char c : s) {
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            if (c == '\'' || c == '\\') out += '\\';
            out += c;
        }
        return out + "'";
    }

    ScratchHome m_home;
    std::string m_web;
    std::unique_ptr<QimCore> m_core;
    std::unique_ptr<Bridge> m_bridge;
    tk::TRef<tk::CWindow> m_window;
    tk::CWebView* m_view = nullptr;
};

TEST_F(PageScriptGtkTest, LocalFilesReachOnlyTheWebFolderPages) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    ASSERT_TRUE(m_view->HasEngine());
    const std::string text = "行情 \"quoted\" 'single' back\\slash </script><b>x</b>\nline2";
    std::string gb;
    ASSERT_TRUE(platform::EncodeText(text, platform::TextEncoding::kGb18030, &gb));
    ASSERT_TRUE(ScratchDir::Write(m_web + "/" + kArgs, gb));
    ASSERT_TRUE(ScratchDir::Write(m_web + "/index.html", "<html><body>page</body></html>"));
    // Outside the folder: reached by "..", and by a link inside it.
    ASSERT_EQ(mkdir((m_web + "/" + kUpDir).c_str(), 0700), 0);
    ASSERT_TRUE(ScratchDir::Write(Home() + "webApp/" + kUpFile, "outside"));
    ASSERT_TRUE(ScratchDir::Write(Home() + "secret.txt", "secret"));
    ASSERT_EQ(symlink((Home() + "secret.txt").c_str(), (m_web + "/" + kLinkArgs).c_str()), 0);

    Load("file://" + m_web + "/index.html");
    // Refused first: nothing runs, so nothing is recorded before the file
    // asked for properly arrives.
    Ask(std::string("js-frame:alert(1);got;;x;;y;;LoadLocalFile;;") + kArgs);
    Ask(std::string("js-frame:got;;x;;y;;LoadLocalFile;;") + kUpArgs);
    Ask(std::string("js-frame:got;;x;;y;;LoadLocalFile;;") + kLinkArgs);
    EXPECT_EQ(Calls(), "[]");

    Ask(std::string("js-frame:got;;x;;y;;LoadLocalFile;;") + kArgs);
    const std::string expected =
        "[[\"" + std::string(kArgs) +
        "\",\"\",\"\",\"行情 \\\"quoted\\\" 'single' back\\\\slash </script><b>x</b>\\nline2\"]]";
    ASSERT_TRUE(RunUntil([&] { return Calls() != "[]"; }, 20));
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(
        m_view->EvaluateScriptAndWait("calls[0][3] === " + Quoted(text) + " ? 'same' : 'no'", 20),
        "same");

    // A dotted callback, and a file that is not there: the empty text.
    m_view->EvaluateScriptAndWait("calls = []; 1", 20);
    Ask(std::string("js-frame:app.page.got;;x;;y;;LoadLocalFile;;") + kMissingArgs);
    ASSERT_TRUE(RunUntil([&] { return Calls() != "[]"; }, 20));
    EXPECT_EQ(Calls(), "[[\"app\",\"\"]]");

    // The same command from a page that is not the program's own.
    HttpPeer peer;
    ScratchDir files;
    ASSERT_TRUE(ScratchDir::Write(files / "page.html", "<html><body>foreign</body></html>"));
    ASSERT_TRUE(peer.Start({"files=" + files.Path()}));
    Load("http://127.0.0.1:" + std::to_string(peer.Port(0)) + "/files/page.html");
    ASSERT_EQ(m_view->EvaluateScriptAndWait("document.body.textContent", 20), "foreign");
    Ask(std::string("js-frame:got;;x;;y;;LoadLocalFile;;") + kArgs);
    EXPECT_EQ(Calls(), "[]");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment());
    // The run owns the shared objects the tests make (the skin's sets, ...).
    platform::CSharedObjects owner;
    return RUN_ALL_TESTS();
}
