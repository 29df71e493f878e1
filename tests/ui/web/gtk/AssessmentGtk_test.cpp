// The shipped risk-assessment page in its window, in a real web view
// (WebKitGTK under Xvfb): the customer's ten answers give the level, the
// page saves them through the client into the home's "user/fxcp.json",
// the window opened again shows them, and "完成评测" ends the assessment:
// the opener hears "qimSDXCheckOK" and the window closes. Finishing with
// questions left open ends nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainThread.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/util/QimUtil.h"
#include "ui/web/LoginSDXWindowController.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController_fxcp.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using platform::CValue;

class Opener : public QimVCProtocol {
public:
    std::vector<std::string> messages;
    void OnPushVC(const CValue& msg) override { messages.push_back(msg.Get("MSGTYPE").AsText()); }
};

class AssessmentGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_home.MakeProgramHome();
        ASSERT_EQ(QimUtil::GetHomePath(), Home());
        const std::string page =
            ScratchDir::Read(std::string(QIM_SHIPPED_HOME) + "/webApp/app/sdx/fxcp.html");
        ASSERT_FALSE(page.empty());
        std::error_code ec;
        std::filesystem::create_directories(Home() + "webApp/app/sdx", ec);
        ASSERT_TRUE(ScratchDir::Write(Home() + "webApp/app/sdx/fxcp.html", page));
        m_client = std::make_shared<QimTC50ClientInfo>();
        m_client->inputsave.account = "A1";
    }
    void TearDown() override {
        m_window = nullptr;
        RunUntil([] { return false; }, 0.2);
        platform::SetMainThread(m_pOldMain);
    }
    std::string Home() const { return m_home.DataHome() + "qim/home/"; }

    // The window as the trade login opens it, once the page has read its
    // saved answers.
    void Open() {
        m_window = tk::MakeRef<LoginSDXWindowController>(m_client, &m_sdk);
        m_window->vcdelegate = &m_opener;
        ASSERT_NE(m_window->fxcpvc(), nullptr);
        ASSERT_TRUE(m_window->fxcpvc()->webView()->HasEngine());
        ASSERT_TRUE(RunUntil(
            [&] { return Eval("String(document.body.getAttribute('data-loaded'))") == "1"; }, 60));
    }
    std::string Eval(const std::string& script) {
        return m_window->fxcpvc()->webView()->EvaluateScriptAndWait(script, 20);
    }
    std::string Text(const char* pszId) {
        return Eval(std::string("document.getElementById('") + pszId + "').textContent");
    }
    void Click(const std::string& id) {
        Eval("document.getElementById('" + id + "').click(); 'ok'");
    }
    // The ids of the checked answers, in question order ("-" for none).
    std::string Checked() {
        return Eval(
            "Array.from({length: 10}, function (_, i) {"
            "  var b = document.querySelector('input[name=q' + i + ']:checked');"
            "  return b ? b.id : '-'; }).join(',')");
    }

    ScratchHome m_home;
    tk::CRunLoopMainThread m_mainThread;
    platform::IMainThread* m_pOldMain = nullptr;
    FakeSdkDelegate m_sdk;
    Opener m_opener;
    std::shared_ptr<QimTC50ClientInfo> m_client;
    tk::TRef<LoginSDXWindowController> m_window;
};

TEST_F(AssessmentGtkTest, AnswersSavedShownAgainAndFinished) {
    Open();
    EXPECT_EQ(Text("result"), "请回答全部问题");
    EXPECT_EQ(Checked(), "-,-,-,-,-,-,-,-,-,-");

    // Nine answers: the level waits for the tenth, and finishing ends
    // nothing.
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        const std::string id = "q" + std::to_string(i) + "_" + std::to_string(i % 4);
        expected += (i > 0 ? "," : "") + id;
        if (i == 9) {
            EXPECT_EQ(Text("result"), "请回答全部问题");
            Click("finish");
            RunUntil([] { return false; }, 0.5);
            EXPECT_TRUE(m_opener.messages.empty());
            EXPECT_TRUE(m_window->Window()->IsVisible());
        }
        Click(id);
    }
    // Scores 1 2 3 4 1 2 3 4 1 2: 23 of 40 points.
    EXPECT_EQ(Text("result"), "评估结果：C3 平衡型");

    Click("save");
    ASSERT_TRUE(RunUntil(
        [&] {
            return Eval("String(document.getElementById('result').getAttribute('data-saved'))") ==
                   "1";
        },
        60));
    const std::string saved = ScratchDir::Read(Home() + "user/fxcp.json");
    EXPECT_NE(saved.find("\"answers\":[1,2,3,4,1,2,3,4,1,2]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("C3"), std::string::npos) << saved;

    // Opened again, the window shows the saved answers and level.
    m_window->Close();
    m_window = nullptr;
    Open();
    EXPECT_EQ(Checked(), expected);
    EXPECT_EQ(Text("result"), "评估结果：C3 平衡型");
    EXPECT_TRUE(m_opener.messages.empty());

    Click("finish");
    ASSERT_TRUE(RunUntil([&] { return !m_opener.messages.empty(); }, 60));
    EXPECT_EQ(m_opener.messages, std::vector<std::string>{"qimSDXCheckOK"});
    EXPECT_TRUE(m_window->m_checkok());
    EXPECT_TRUE(RunUntil([&] { return !m_window->Window()->IsVisible(); }, 10));
}

}  // namespace
