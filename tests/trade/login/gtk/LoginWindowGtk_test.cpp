// The login window on a real display (Xvfb) over the shipped home: shown at
// start, the server's pixels at the banner, the mode buttons, the row
// labels, the code's picture and the bottom buttons equal the headless
// drawing of the same window; an account typed through XTEST reaches the
// form and its trading half; "取 消" clicked through the server ends the
// start-up login (the shell told to terminate) and closes the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/trade/login/gtk/LoginScreenPoints.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginForm.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "ui/config/CustomSetting.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

constexpr int kSameColour = 2;

using logintest::CentreOf;
using logintest::StartShell;

class LoginWindowGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_home = MakeShippedHome();
        ASSERT_EQ(UseShippedSkins(1), 2u);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        QimColorSet::sharedInstance();
        ASSERT_TRUE(x.IsOpen());
        std::string home = QimUtil::GetHomePath();
        if (!home.empty() && home.back() != '/') home += '/';
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, m_docs.Path()});
        ASSERT_TRUE(core->LoadTradeXMLFile());
        custom = std::make_shared<CustomSetting>();
        custom->setM_bsavejyzh(0);
        core->setM_custom(custom);
        login = QimInstallTradeLoginWindow(&shell, core.get(), nullptr, custom);
    }
    void TearDown() override {
        login.reset();
        core.reset();
        custom.reset();
        m_pShared.reset();
        m_home.reset();
        platform::SetMainThread(m_pOldMain);
    }
    XServer x;
    StartShell shell;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
    std::unique_ptr<QimTradeLoginWindowController> login;

private:
    tk::CRunLoopMainThread m_mainThread;
    platform::IMainThread* m_pOldMain = nullptr;
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    ScratchDir m_docs;
};

TEST_F(LoginWindowGtkTest, StartupWindowOnTheScreen) {
    login->ShowAtStart();
    tk::CWindow* pWindow = login->window();
    ASSERT_TRUE(WaitPainted(pWindow));
    QimTradeLoginForm* form = login->LoginForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->picture && form->picture->Image()) << "the banner of the shipped skin";
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(pWindow, &ox, &oy));
    {
        const int w = static_cast<int>(QimTradeLoginWindowController::kWidth);
        const int h = static_cast<int>(QimTradeLoginWindowController::kHeight);
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, w, h, &shot));
        shelltest::CWindowImage image(pWindow);
        for (const logintest::ScreenPoint& p : logintest::ScreenPoints(form)) {
            ASSERT_NE(p.pView, nullptr) << p.pszName;
            int cx = 0, cy = 0;
            CentreOf(p.pView, &cx, &cy);
            SCOPED_TRACE(std::string(p.pszName) + " " + std::to_string(cx + p.dx) + "," +
                         std::to_string(cy + p.dy));
            EXPECT_LE(shelltest::Distance(shot.Pixel(cx + p.dx, cy + p.dy),
                                          image.Pixel(cx + p.dx, cy + p.dy)),
                      kSameColour);
        }
    }

    // The account box has the focus: typed digits reach the form and the
    // trading half.
    ASSERT_TRUE(
        RunUntil([&] { return pWindow->FirstResponder() == form->account_Combobox.get(); }));
    for (const char* psz : {"1", "2", "3", "4"})
        x.Key(XStringToKeysym(psz));
    XSync(x.XDisplay(), False);
    ASSERT_TRUE(RunUntil([&] { return form->account_Combobox->StringValue() == "1234"; }))
        << form->account_Combobox->StringValue();
    EXPECT_EQ(login->TradingHalf()->accountText, "1234");

    // "取 消" ends the start-up login.
    int cx = 0, cy = 0;
    CentreOf(form->cancelButton.get(), &cx, &cy);
    x.Click(ox + cx, oy + cy);
    ASSERT_TRUE(RunUntil([&] { return !shell.calls.empty(); }));
    EXPECT_EQ(shell.calls, std::vector<std::string>{"terminate"});
    EXPECT_FALSE(pWindow->IsVisible());
}

}  // namespace
