// The login window on a real display (Xvfb) over the shipped home: shown at
// start, the server's pixels at the banner, the mode buttons, the row
// labels, the code's picture and the bottom buttons equal the headless
// drawing of the same window; an account typed through XTEST reaches the
// form and its trading half; "取 消" clicked through the server ends the
// start-up login (the shell told to terminate) and closes the window. The
// broker list over the shipped broker file, on the screen as its headless
// drawing: the second broker's row and "确 定" clicked through the server,
// the form shows that broker.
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
#include "ui/widgets/QimWindowController.h"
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
        QimWindowRunner::ResetSharedInstances();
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

// A view's centre in its window's drawing area, pixels from the top left.
void CentreIn(tk::CWindow* pWindow, tk::CView* pView, int* px, int* py) {
    const tk::CRect r = pView->ConvertRectToView(pView->Bounds(), nullptr);
    *px = static_cast<int>(r.origin.x + r.size.width / 2);
    *py = static_cast<int>(pWindow->ContentSize().height - (r.origin.y + r.size.height / 2));
}

// The pixels of a view's rectangle on the screen that differ from the
// headless drawing of its window, and those that are not the background
// (its top left pixel) there.
struct AreaCount {
    int nDiffer = 0;
    int nInked = 0;
};
AreaCount CompareArea(XServer& x, tk::CWindow* pWindow, tk::CView* pView) {
    AreaCount count;
    int ox = 0, oy = 0;
    if (!x.AreaOrigin(pWindow, &ox, &oy)) return {-1, 0};
    const tk::CRect r = pView->ConvertRectToView(pView->Bounds(), nullptr);
    const int left = static_cast<int>(r.origin.x);
    const int top = static_cast<int>(pWindow->ContentSize().height - r.origin.y - r.size.height);
    const int w = static_cast<int>(r.size.width), h = static_cast<int>(r.size.height);
    XServer::Shot shot;
    if (!x.Grab(ox + left, oy + top, w, h, &shot)) return {-1, 0};
    shelltest::CWindowImage image(pWindow);
    const unsigned long back = shot.Pixel(0, 0);
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            count.nDiffer += shelltest::Distance(shot.Pixel(px, py),
                                                 image.Pixel(left + px, top + py)) > kSameColour;
            count.nInked += shelltest::Distance(shot.Pixel(px, py), back) > 40;
        }
    }
    return count;
}

TEST_F(LoginWindowGtkTest, BrokerListChosenOnTheScreen) {
    login->ShowAtStart();
    tk::CWindow* pWindow = login->window();
    ASSERT_TRUE(WaitPainted(pWindow));
    QimTradeLoginForm* form = login->LoginForm();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(core->GetAllQsNum(), 2u) << "the shipped broker file";
    EXPECT_EQ(form->qsTagLabel->StringValue(), "演示证券");

    // The list, as "确定" to the broker-change question leaves it.
    form->SelQsButtonClick2();
    tk::CWindow* pSheet = pWindow->AttachedSheet();
    ASSERT_NE(pSheet, nullptr);
    ASSERT_TRUE(form->m_selqsview);
    ASSERT_TRUE(WaitPainted(pSheet));
    tk::CTableView* pTable = form->m_selqsview->tableView();
    tk::CView* pRow = pTable->ViewAtColumn(0, 1, true);
    ASSERT_NE(pRow, nullptr);
    {
        SCOPED_TRACE("the second broker's row");
        const AreaCount c = CompareArea(x, pSheet, pRow);
        EXPECT_EQ(c.nDiffer, 0);
        EXPECT_GT(c.nInked, 20) << "no text in the row";
    }
    int sx = 0, sy = 0, cx = 0, cy = 0;
    ASSERT_TRUE(x.AreaOrigin(pSheet, &sx, &sy));
    CentreIn(pSheet, pRow, &cx, &cy);
    x.Click(sx + cx, sy + cy);
    ASSERT_TRUE(RunUntil([&] { return pTable->SelectedRow() == 1; })) << pTable->SelectedRow();
    CentreIn(pSheet, form->m_selqsview->okLabel(), &cx, &cy);
    x.Click(sx + cx, sy + cy);

    // The form for the chosen broker, on the screen.
    ASSERT_TRUE(RunUntil([&] { return form->qsTagLabel->StringValue() == "示范证券"; }));
    EXPECT_EQ(pWindow->AttachedSheet(), nullptr);
    EXPECT_EQ(custom->m_ncurqsid(), 998);
    EXPECT_EQ(login->TradingHalf()->selectQsid, 998u);
    ASSERT_TRUE(form->yyb_Combobox);
    EXPECT_EQ(form->yyb_Combobox->StringValue(), "示范营业部");
    ASSERT_TRUE(WaitPainted(pWindow));
    {
        SCOPED_TRACE("the broker line");
        const AreaCount c = CompareArea(x, pWindow, form->qsTagLabel.get());
        EXPECT_EQ(c.nDiffer, 0);
        EXPECT_GT(c.nInked, 20) << "no broker on the form";
    }
}

}  // namespace
