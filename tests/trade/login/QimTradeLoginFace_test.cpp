// The start-up face and the quote login's window: what they ask of the
// shell for the start-up login and for later ones, the broker id from the
// settings, the status texts kept, and the window's flags and installation.
#include "trade/login/QimTradeLoginFace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScratchHome.h"
#include "tests/support/ThreadChecks.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/login/QimQuoteLoginWindow.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/sdk/QimTradeSeams.h"

namespace {

// Records the shell operations the face reaches.
class RecordingShell : public FakeSdkDelegate {
public:
    std::vector<std::string> calls;
    void ShowMainWindow() override { calls.push_back("ShowMainWindow"); }
    void CheckPopUpInfo() override { calls.push_back("CheckPopUpInfo"); }
    void TerminateApplication() override { calls.push_back("terminate"); }
};

class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOld = GetQimTradeLoginWindowController();
        QimInstallQuoteLoginWindow(&shell);
    }
    void TearDown() override {
        QimRemoveQuoteLoginWindow(&shell);
        SetQimTradeLoginWindowController(m_pOld);
    }
    QimQuoteLoginWindow& Window() { return QimQuoteLoginWindow::sharedInstance(); }

    RecordingShell shell;

private:
    IQimTradeLoginWindowController* m_pOld = nullptr;
};

// The start-up login (mode 1) against a later one (mode 0): leaving ends
// the program only at start-up; the quotes being ready turn the start-up
// flag off and show the main window once, and always check the pop-ups.
TEST_F(LoginWindowTest, FaceAnswersTheStartupLoginAndLaterOnes) {
    struct Case {
        int32_t nMode;
        bool bPass;  // OnLoginPass, else logoutsys
        std::vector<std::string> calls;
    } cases[] = {
        {1, false, {"terminate"}},
        {0, false, {}},
        {1, true, {"ShowMainWindow", "CheckPopUpInfo"}},
        {0, true, {"CheckPopUpInfo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMode) + (c.bPass ? " pass" : " quit"));
        shell.calls.clear();
        Window().SetLoginMode(c.nMode);
        QimStartupLoginFace& face = Window().Face();
        EXPECT_EQ(face.m_bmainlogin(), c.nMode != 0);
        if (c.bPass)
            face.OnLoginPass();
        else
            face.logoutsys();
        EXPECT_EQ(shell.calls, c.calls);
        // Passing ends the start-up login, in the window and the face.
        EXPECT_EQ(Window().m_bmainlogin(), c.nMode != 0 && !c.bPass);
        EXPECT_EQ(face.m_bmainlogin(), Window().m_bmainlogin());
    }
    // A second pass after the start-up one shows nothing again.
    Window().SetLoginMode(1);
    Window().Face().OnLoginPass();
    shell.calls.clear();
    Window().Face().OnLoginPass();
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"CheckPopUpInfo"}));
}

TEST(StartupLoginFace, TipsKeptInOrderAndBrokerIdFromTheSettings) {
    QimStartupLoginFace face(nullptr);
    face.SetTipsText("正在获取服务器信息......");
    face.SetTipsText("two\nlines");
    face.SetTipsText("");
    EXPECT_EQ(face.Tips(),
              (std::vector<std::string>{"正在获取服务器信息......", "two\nlines", ""}));
    EXPECT_EQ(face.LastTips(), "");
    // Without a shell, leaving and passing change only the face.
    face.setM_bmainlogin(true);
    face.logoutsys();
    face.OnLoginPass();
    EXPECT_FALSE(face.m_bmainlogin());

    // Without settings: the broker selection's default.
    EXPECT_EQ(face.selectQsid(), 999u);
    ScratchHome home;
    auto custom = std::make_shared<CustomSetting>();
    EXPECT_EQ(face.selectQsid(), 999u);
    face.SetCustomSetting(custom);
    EXPECT_EQ(face.selectQsid(), static_cast<uint64_t>(custom->m_ncurqsid()));
    custom->setM_ncurqsid(2147483647);
    EXPECT_EQ(face.selectQsid(), 2147483647u);
}

TEST_F(LoginWindowTest, WindowHasNoWindowNoTradeLoginAndIsInstalledForItsShell) {
    EXPECT_EQ(GetQimTradeLoginWindowController(), &Window());
    EXPECT_EQ(Window().Shell(), &shell);
    EXPECT_EQ(Window().window(), nullptr);
    EXPECT_FALSE(Window().IsJyLogin());
    Window().ResetLoginflag();
    EXPECT_FALSE(Window().IsJyLogin());
    // No host table: no quote half, and the extended login does nothing.
    QimQuoteHosts* pOldHosts = QimQuoteHosts::Shared();
    QimQuoteHosts::SetShared(nullptr);
    EXPECT_EQ(Window().QuoteLogin(), nullptr);
    Window().LoginSfHq();
    QimQuoteHosts::SetShared(pOldHosts);

    // Another shell's removal leaves the installation alone.
    RecordingShell other;
    QimRemoveQuoteLoginWindow(&other);
    EXPECT_EQ(GetQimTradeLoginWindowController(), &Window());
    QimRemoveQuoteLoginWindow(&shell);
    EXPECT_EQ(GetQimTradeLoginWindowController(), nullptr);
    EXPECT_EQ(Window().Shell(), nullptr);
    QimInstallQuoteLoginWindow(&shell);
}

// The quote login's window and its face belong to the main thread: from a
// worker a call stops where failed checks stop.
using LoginWindowDeathTest = LoginWindowTest;

TEST_F(LoginWindowDeathTest, EntriesStopOffTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QimQuoteLoginWindow& window = Window();
    QimStartupLoginFace& face = window.Face();
    EXPECT_DEATH(StopOnWorker([&] { window.SetLoginMode(1); }),
                 StoppedOffMainThread("SetLoginMode"));
    EXPECT_DEATH(StopOnWorker([&] { window.LoginSfHq(); }), StoppedOffMainThread("LoginSfHq"));
    EXPECT_DEATH(StopOnWorker([&] { face.SetTipsText("x"); }), StoppedOffMainThread("SetTipsText"));
}

}  // namespace
