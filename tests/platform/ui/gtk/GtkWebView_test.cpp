// Web views on WebKitGTK under Xvfb: a page's button that navigates to a
// scheme of the program is caught by the navigation policy, scripts return
// their values, and a request for a new window goes to the new-window
// policy. Nothing is fetched from a network: pages are HTML texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/WebView.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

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

}  // namespace
