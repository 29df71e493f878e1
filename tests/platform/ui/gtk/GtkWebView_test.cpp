// Web views on WebKitGTK under Xvfb: a page's button that navigates to a
// scheme of the program is caught by the navigation policy, scripts return
// their values, a request for a new window goes to the new-window policy,
// and a page whose process ends is shown again. Nothing is fetched from a
// network: pages are HTML texts.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/controls/WebView.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/support/ScratchDir.h"

namespace {

using tk::CRect;

class Policy : public tk::IWebPolicyDelegate, public tk::IWebFrameLoadDelegate {
public:
    tk::EWebPolicy DecidePolicyForNavigation(tk::CWebView*, const std::string& strUrl,
                                             tk::EWebNavigationType, bool) override {
        navigations.push_back(strUrl);
        // The page's calls into the program are taken here, never loaded.
        return strUrl.rfind("qim-frame:", 0) == 0 ? tk::kWebPolicyIgnore : tk::kWebPolicyUse;
    }
    tk::EWebPolicy DecidePolicyForNewWindow(tk::CWebView*, const std::string& strUrl,
                                            const std::string&) override {
        newWindows.push_back(strUrl);
        return tk::kWebPolicyIgnore;
    }
    void DidFinishLoad(tk::CWebView*) override { ++nFinished; }
    void DidFailLoad(tk::CWebView*, const std::string& s) override { failures.push_back(s); }

    std::vector<std::string> navigations, newWindows, failures;
    int nFinished = 0;
};

constexpr const char* kPage =
    "<html><body style='margin:0'>"
    "<button id='b' style='position:absolute;left:0;top:0;width:120px;height:60px' "
    "onclick=\"location.href='qim-frame:OpenUrl?code=600000'\">open</button>"
    "<script>document.title='行情'; var n = 41;</script>"
    "</body></html>";

// Counts the wheel events the page passes on.
class CountingWebView : public tk::CWebView {
public:
    using CWebView::CWebView;
    void ScrollWheel(const tk::CEvent& e) override {
        ++nWheels;
        fLastDeltaY = e.fDeltaY;
    }
    int nWheels = 0;
    double fLastDeltaY = 0;
};

// Whether the web engine's library is mapped into this process.
bool EngineMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libwebkitgtk") != std::string::npos) return true;
    return false;
}

// The process that started process pid; 0 when it is gone.
pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    size_t n = text.rfind(')');
    if (n == std::string::npos) return 0;
    std::string state;
    pid_t parent = 0;
    std::istringstream(text.substr(n + 1)) >> state >> parent;
    return parent;
}

// The engine's page processes below this process (by the name it gives them).
std::vector<pid_t> PageProcesses() {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        if (command.rfind("WebKitWebProces", 0) != 0) continue;
        const pid_t pid = std::stoi(name);
        for (pid_t p = ParentOf(pid); p > 1; p = ParentOf(p)) {
            if (p == getpid()) {
                pids.push_back(pid);
                break;
            }
        }
    }
    return pids;
}

// Runs alone in a process of its own (its CTest entry): the engine is not
// loaded by a window and the toolkit, only by the first web view, which then
// shows a page.
TEST(GtkWebEngineLoad, TheFirstWebViewLoadsTheEngine) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300), tk::kStyleTitled);
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 20));
#ifndef QIM_WEBKIT_LINKED  // the sanitizer build links it (platform/ui/gtk)
    EXPECT_FALSE(EngineMapped());
#endif

    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(20, 20, 300, 200));
    ASSERT_TRUE(web->HasEngine());
    EXPECT_TRUE(EngineMapped());
    Policy policy;
    web->SetFrameLoadDelegate(&policy);
    web->LoadHtmlString(kPage, "http://qim.invalid/");
    ASSERT_TRUE(RunUntil([&] { return policy.nFinished > 0 || !policy.failures.empty(); }, 60));
    EXPECT_TRUE(policy.failures.empty());
    bool bOk = false;
    EXPECT_EQ(web->EvaluateScriptAndWait("n + 1", 20, &bOk), "42");
}

TEST(GtkWebView, PolicyHooksScriptsAndNewWindows) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300), tk::kStyleTitled);
    auto* web = AddNewSubview<CountingWebView>(window->ContentView(), CRect(20, 20, 300, 200));
    ASSERT_TRUE(web->HasEngine());
    Policy policy;
    web->SetPolicyDelegate(&policy);
    web->SetFrameLoadDelegate(&policy);
    window->MakeKeyAndOrderFront();
    web->LoadHtmlString(kPage, "http://qim.invalid/");
    ASSERT_TRUE(RunUntil([&] { return policy.nFinished > 0 || !policy.failures.empty(); }, 60));
    ASSERT_TRUE(policy.failures.empty()) << policy.failures.front();
    EXPECT_TRUE(RunUntil([&] { return web->Title() == "行情"; }, 20)) << web->Title();

    bool bOk = false;
    EXPECT_EQ(web->EvaluateScriptAndWait("n + 1", 20, &bOk), "42");
    EXPECT_TRUE(bOk);
    EXPECT_EQ(web->EvaluateScriptAndWait("document.title", 20, &bOk), "行情");
    EXPECT_EQ(web->EvaluateScriptAndWait("({a: [1, 2]})", 20, &bOk), "{\"a\":[1,2]}");
    web->EvaluateScriptAndWait("no_such_function()", 20, &bOk);
    EXPECT_FALSE(bOk);

    // A real click on the button, through the server.
    ASSERT_TRUE(WaitPainted(window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    size_t nBefore = policy.navigations.size();
    bool bCaught = false;
    for (int nTry = 0; nTry < 20 && !bCaught; ++nTry) {
        // The web view's top left lies at (20, 80) from the window's top
        // left; the button fills the page's first 120 × 60 points.
        x.Click(ox + 20 + 40, oy + 80 + 20);
        bCaught = RunUntil([&] { return policy.navigations.size() > nBefore; }, 1);
    }
    ASSERT_TRUE(bCaught);
    EXPECT_EQ(policy.navigations.back(), "qim-frame:OpenUrl?code=600000");
    // Ignored: the page stays.
    EXPECT_EQ(web->EvaluateScriptAndWait("document.getElementById('b').textContent", 20), "open");

    // The wheel over the page reaches the toolkit view as well (button 5:
    // down, a negative delta).
    x.Click(ox + 200, oy + 150, 5);
    ASSERT_TRUE(RunUntil([&] { return web->nWheels > 0; }, 10));
    EXPECT_LT(web->fLastDeltaY, 0);

    // A new window asked for by the page goes to the new-window policy.
    web->EvaluateScript("window.open('qim-frame:popup', 'pop'); 1", nullptr);
    ASSERT_TRUE(RunUntil([&] { return !policy.newWindows.empty(); }, 20));
    EXPECT_EQ(policy.newWindows.front(), "qim-frame:popup");
    window->Close();
}

// A page whose process is killed is loaded again and runs its script anew:
// a page's text, again after a second end once the reload had finished, and
// a page of an address.
TEST(GtkWebView, APageWhoseProcessEndsIsLoadedAgain) {
    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "page.html", kPage));
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300), tk::kStyleTitled);
    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(20, 20, 300, 200));
    ASSERT_TRUE(web->HasEngine());
    Policy policy;
    web->SetFrameLoadDelegate(&policy);
    window->MakeKeyAndOrderFront();
    web->LoadHtmlString(kPage, "http://qim.invalid/");
    ASSERT_TRUE(RunUntil([&] { return policy.nFinished > 0 || !policy.failures.empty(); }, 60));
    for (int nEnd = 1; nEnd <= 3; ++nEnd) {
        SCOPED_TRACE(nEnd);
        if (nEnd == 3) {
            const int nBefore = policy.nFinished;
            web->LoadUrl("file://" + dir / "page.html");
            ASSERT_TRUE(RunUntil([&] { return policy.nFinished > nBefore; }, 60));
        }
        EXPECT_EQ(web->EvaluateScriptAndWait("n = 5; n", 20), "5");
        const int nFinished = policy.nFinished;
        const std::vector<pid_t> pids = PageProcesses();
        ASSERT_FALSE(pids.empty());
        for (pid_t pid : pids)
            kill(pid, SIGKILL);
        ASSERT_TRUE(
            RunUntil([&] { return policy.nFinished > nFinished || !policy.failures.empty(); }, 60));
        EXPECT_TRUE(policy.failures.empty()) << policy.failures.front();
        EXPECT_EQ(web->EvaluateScriptAndWait("n + 1", 20), "42");
        EXPECT_EQ(web->Url().rfind(nEnd == 3 ? "file://" : "http://qim.invalid/", 0), 0u)
            << web->Url();
    }
    window->Close();
}

// Red over the view's frame on the server's screen, and not outside it
// (a band of 2 pixels at the frame's edges is not judged). The frame is in
// the content view's coordinates (y up from the bottom).
::testing::AssertionResult RedExactlyOver(XServer& x, tk::CWindow* pWindow, const CRect& rFrame) {
    int ox = 0, oy = 0;
    if (!x.AreaOrigin(pWindow, &ox, &oy)) return ::testing::AssertionFailure() << "no origin";
    tk::CSize size = pWindow->ContentSize();
    XServer::Shot shot;
    if (!x.Grab(ox, oy, int(size.width), int(size.height), &shot))
        return ::testing::AssertionFailure() << "no screenshot";
    double fTop = size.height - rFrame.MaxY();
    int nWrongInside = 0, nRedOutside = 0;
    for (int py = 0; py < int(size.height); py += 3)
        for (int px = 0; px < int(size.width); px += 3) {
            double dx = std::min(std::fabs(px - rFrame.MinX()), std::fabs(px - rFrame.MaxX()));
            double dy = std::min(std::fabs(py - fTop), std::fabs(py - fTop - rFrame.Height()));
            bool bInX = px > rFrame.MinX() && px < rFrame.MaxX();
            bool bInY = py > fTop && py < fTop + rFrame.Height();
            if ((bInY && dx < 2) || (bInX && dy < 2)) continue;  // the edge band
            bool bRed = shot.Pixel(px, py) == 0xFF0000;
            if (bInX && bInY && !bRed) ++nWrongInside;
            if (!(bInX && bInY) && bRed) ++nRedOutside;
        }
    if (nWrongInside == 0 && nRedOutside == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << nWrongInside << " samples inside are not red, " << nRedOutside << " outside are";
}

TEST(GtkWebView, ThePageCoversExactlyItsViewWhenItShrinksAndGrows) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300), tk::kStyleTitled);
    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(20, 20, 300, 200));
    Policy policy;
    web->SetFrameLoadDelegate(&policy);
    window->MakeKeyAndOrderFront();
    web->LoadHtmlString("<html><body style='margin:0;background:#ff0000'></body></html>");
    ASSERT_TRUE(RunUntil([&] { return policy.nFinished > 0 || !policy.failures.empty(); }, 60));
    for (CRect r : {CRect(20, 20, 300, 200), CRect(60, 100, 200, 150), CRect(20, 20, 300, 200)}) {
        SCOPED_TRACE(testing::Message()
                     << r.MinX() << "," << r.MinY() << " " << r.Width() << "x" << r.Height());
        web->SetFrame(r);
        // The engine paints in its own time: wait for the screen to settle.
        ::testing::AssertionResult result = ::testing::AssertionFailure();
        RunUntil(
            [&] {
                WaitPainted(window);
                result = RedExactlyOver(x, window, r);
                return bool(result);
            },
            20);
        EXPECT_TRUE(result);
    }
    window->Close();
}

// A page that arrives after the window's last paint shows by itself: the
// engine's view became visible inside a paint of the window (where the
// toolkit places it), and a view shown there was left waiting for a frame
// that nothing asked for until the window next changed.
TEST(GtkWebView, APageShowsWithoutTheWindowPaintingAgain) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300), tk::kStyleTitled);
    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(20, 20, 300, 200));
    Policy policy;
    web->SetFrameLoadDelegate(&policy);
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    web->LoadHtmlString("<html><body style='margin:0;background:#ff0000'></body></html>");
    ASSERT_TRUE(RunUntil([&] { return policy.nFinished > 0 || !policy.failures.empty(); }, 60));
    // No paint of the window asked for from here on.
    GdkDisplay* d = gdk_display_get_default();
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    RunUntil(
        [&] {
            XSync(gdk_x11_display_get_xdisplay(d), False);
            result = RedExactlyOver(x, window, CRect(20, 20, 300, 200));
            return bool(result);
        },
        20);
    EXPECT_TRUE(result);
    window->Close();
}

// The page's key order, which the engine loses when it draws without
// compositing (as under GDK_DEBUG=gl-disable, which the tests set).
constexpr const char* kObject = "({code:'600519', up:true, name:'贵州茅台', z:1, a:[1,{y:2,b:3}]})";
constexpr const char* kObjectJson =
    "{\"code\":\"600519\",\"up\":true,\"name\":\"贵州茅台\",\"z\":1,\"a\":[1,{\"y\":2,\"b\":3}]}";

TEST(GtkWebView, ScriptResultsKeepThePagesKeyOrderUnderAStrictPolicyToo) {
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 300, 200), tk::kStyleTitled);
    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(0, 0, 300, 200));
    Policy policy;
    web->SetFrameLoadDelegate(&policy);
    window->MakeKeyAndOrderFront();
    const char* pages[] = {
        "<html><body><script>var n = 41;</script></body></html>",
        // Scripts of the page's own origin only: no eval, no inline script.
        "<html><head><meta http-equiv='Content-Security-Policy' content=\"script-src 'self'\">"
        "</head><body>strict</body></html>",
    };
    for (const char* pszPage : pages) {
        SCOPED_TRACE(pszPage);
        policy.nFinished = 0;
        web->LoadHtmlString(pszPage, "http://qim.invalid/");
        ASSERT_TRUE(RunUntil([&] { return policy.nFinished > 0 || !policy.failures.empty(); }, 60));
        struct Case {
            const char* script;
            const char* expected;
        };
        const Case cases[] = {
            {kObject, kObjectJson},
            {"'浦发银行'", "浦发银行"},
            {"\"{\\\"b\\\":1}\"", "{\"b\":1}"},  // a string that looks like JSON stays a string
            {"6 * 7", "42"},
            {"[3, 'x', null]", "[3,\"x\",null]"},
            {"void 0", ""},
            {"var x = 6; x * 7", "42"},  // statements run as they are
            {"(function () { return {b: 1, a: 2}; })()", "{\"b\":1,\"a\":2}"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.script);
            bool bOk = false;
            EXPECT_EQ(web->EvaluateScriptAndWait(c.script, 20, &bOk), c.expected);
            EXPECT_TRUE(bOk);
        }
        for (int nRun = 0; nRun < 5; ++nRun)
            EXPECT_EQ(web->EvaluateScriptAndWait(kObject, 20), kObjectJson) << "run " << nRun;
    }
    window->Close();
}

TEST(GtkWebView, ClearingWebsiteDataDropsThePagesCookies) {
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 300, 200), tk::kStyleTitled);
    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(0, 0, 300, 200));
    Policy policy;
    web->SetFrameLoadDelegate(&policy);
    window->MakeKeyAndOrderFront();
    auto Load = [&] {
        policy.nFinished = 0;
        web->LoadHtmlString("<html><body>cookies</body></html>", "http://qim.invalid/");
        return RunUntil([&] { return policy.nFinished > 0 || !policy.failures.empty(); }, 60);
    };
    ASSERT_TRUE(Load());
    web->EvaluateScriptAndWait("document.cookie = 'session=42; max-age=3600'", 20);
    // The engine keeps it across loads.
    ASSERT_TRUE(Load());
    ASSERT_EQ(web->EvaluateScriptAndWait("document.cookie", 20), "session=42");

    int nDone = 0;
    bool bOk = false;
    std::string strError;
    tk::CWebView::ClearWebsiteData([&](bool b, const std::string& s) {
        ++nDone;
        bOk = b;
        strError = s;
    });
    ASSERT_TRUE(RunUntil([&] { return nDone > 0; }, 60));
    EXPECT_TRUE(bOk) << strError;
    ASSERT_TRUE(Load());
    EXPECT_EQ(web->EvaluateScriptAndWait("document.cookie", 20), "");
    EXPECT_EQ(nDone, 1);
    window->Close();
}

TEST(GtkWebView, PageScriptsOffLeaveTheMarkupAndTheProgramsScripts) {
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 300, 200), tk::kStyleTitled);
    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(0, 0, 300, 200));
    Policy policy;
    web->SetFrameLoadDelegate(&policy);
    window->MakeKeyAndOrderFront();
    constexpr const char* kScripted =
        "<html><head><title>公告</title></head>"
        "<body onload=\"document.body.setAttribute('data-loaded', '1')\">"
        "<p id='p'>第一行<br>第二行</p>"
        "<script>document.title = '已改';</script></body></html>";
    struct Case {
        bool bScripts;
        const char* title;
        const char* loaded;  // what the body's onload attribute left
    };
    const Case cases[] = {{false, "公告", ""}, {true, "已改", "1"}, {false, "公告", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bScripts);
        web->SetScriptsEnabled(c.bScripts);
        EXPECT_EQ(web->ScriptsEnabled(), c.bScripts);
        policy.nFinished = 0;
        web->LoadHtmlString(kScripted, "http://qim.invalid/");
        ASSERT_TRUE(RunUntil([&] { return policy.nFinished > 0 || !policy.failures.empty(); }, 60));
        ASSERT_TRUE(policy.failures.empty()) << policy.failures.front();
        // The page's inline script and onload ran (or not) before the load
        // finished; the program's own scripts answer either way.
        bool bOk = false;
        EXPECT_EQ(web->EvaluateScriptAndWait("document.title", 20, &bOk), c.title);
        EXPECT_TRUE(bOk);
        EXPECT_EQ(web->EvaluateScriptAndWait("document.body.getAttribute('data-loaded') || ''", 20),
                  c.loaded);
        EXPECT_EQ(web->EvaluateScriptAndWait("document.getElementById('p').childNodes.length", 20),
                  "3");  // the markup with its line break still renders
        EXPECT_TRUE(RunUntil([&] { return web->Title() == c.title; }, 20)) << web->Title();
    }
    window->Close();
}

}  // namespace
