// The trading idle lock on a real display (Xvfb): a trade core with the
// demo account logged in and the lock limit at 0 minutes, and a GTK window
// standing for the trading composite page, whose trade pages (one plain
// view here) the page covers with the lock screen on "MSG_JY_LOCKED" and
// shows again on "MSG_UNLOCK_OK". At the core's first run (1 s after it is
// made) the lock screen is there: the server's pixels at its password
// field, its three buttons and its background equal the headless drawing
// of the same window. A wrong password typed through XTEST and "确定"
// clicked leave it locked with the count of tries told; the demo password
// and "确定" remove the lock screen (the trade pages show again), and the
// core is unlocked with its idle time restarted.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/GtkShippedScope.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/LockScreen.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

constexpr int kSameColour = 2;
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr const char* kDemoPassword = "demo2468";
constexpr const char* kWrongPassword = "wrong135";
const tk::CColor kPagesColour{0.2, 0.55, 0.3};

class IdleLockGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_TRUE(m_scope.Open(0, &strError)) << strError;
        m_scope.OwnSharedObjects();
        QimColorSet::sharedInstance();
        m_nOldLimit = ControllerCustomSetting::sharedInstance().nJYLockTime();
        ControllerCustomSetting::sharedInstance().setNJYLockTime(0);
        ASSERT_TRUE(x.IsOpen());

        // The trading page: the trade pages, covered while trading is locked.
        window = tk::MakeRef<tk::CWindow>(CRect(100, 100, kWidth, kHeight));
        pages = tk::MakeRef<tk::CView>(CRect(0, 0, kWidth, kHeight));
        pages->SetBackgroundColor(kPagesColour);
        window->SetContentView(pages.get());
        tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
        m_observers.push_back(center.AddObserver(this, "MSG_JY_LOCKED", nullptr,
                                                 [this](const tk::CNotification&) { Cover(); }));
        m_observers.push_back(center.AddObserver(this, "MSG_UNLOCK_OK", nullptr,
                                                 [this](const tk::CNotification&) { Uncover(); }));
        window->MakeKeyAndOrderFront();
        ASSERT_TRUE(WaitPainted(window.get()));

        // The demo account logged in on a core made now: its first run is
        // 1 s away.
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{m_docs.Path(), m_docs.Path()});
        SetQimJyCoreV2(core.get());
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = 1;
        client->qsid = 999;
        client->inputsave.account = "DEMO01";
        client->inputsave.setPassword(kDemoPassword);
        ZHInfo main;
        main.account = "Z1";
        client->setMainzjzh(main);
        ASSERT_TRUE(core->AddClient(client));
    }
    void TearDown() override {
        for (uint64_t n : m_observers)
            tk::CNotificationCenter::Default().Remove(n);
        if (window) window->Close();
        lock = nullptr;
        pages = nullptr;
        window = nullptr;
        SetQimJyCoreV2(nullptr);
        core.reset();
        ControllerCustomSetting::sharedInstance().setNJYLockTime(m_nOldLimit);
        m_scope.Close();
    }

    void Cover() {
        if (lock) return;  // the core tells it again every 5 s
        lock = tk::MakeRef<LockScreen>(pages->Bounds(), nullptr, 0);
        pages->AddSubview(lock.get());
        lock->onviewWillAppear();
    }
    void Uncover() {
        if (!lock) return;
        lock->RemoveFromSuperview();
        lock = nullptr;
    }

    // The screen's point of a subview's centre (the window's coordinates
    // have y up; the screen's down).
    void CentreOf(tk::CView* pView, int* px, int* py) {
        const CRect r = pView->ConvertRectToView(pView->Bounds(), nullptr);
        *px = static_cast<int>(r.origin.x + r.size.width / 2);
        *py = static_cast<int>(kHeight - (r.origin.y + r.size.height / 2));
    }
    void ClickOn(tk::CView* pView) {
        int ox = 0, oy = 0, cx = 0, cy = 0;
        ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
        CentreOf(pView, &cx, &cy);
        x.Click(ox + cx, oy + cy);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            const char sz[2] = {c, '\0'};
            x.Key(XStringToKeysym(sz));
        }
        XSync(x.XDisplay(), False);
    }
    // Types the text into the lock screen's field and clicks "确定";
    // answers an alert it shows with its default button, noting its text.
    void TryPassword(const std::string& text) {
        ClickOn(lock->passwordText());
        ASSERT_TRUE(RunUntil([&] { return window->FirstResponder() == lock->passwordText(); }));
        Type(text);
        ASSERT_TRUE(RunUntil([&] {
            return lock->passwordText()->StringValue().size() == text.size();
        })) << lock->passwordText()->StringValue().size();
        std::shared_ptr<tk::CTimer> answer =
            tk::CRunLoop::Main().ScheduleTimer(0.05, true, [this](tk::CTimer&) {
                if (lock && lock->CurrentAlert() != nullptr) {
                    alerts.push_back(lock->CurrentAlert()->InformativeText());
                    lock->CurrentAlert()->Finish(tk::kAlertDefaultReturn);
                }
            });
        const size_t nAlerts = alerts.size();
        ClickOn(lock->doneButton());
        RunUntil([&] { return !lock || alerts.size() > nAlerts; }, 5);
        answer->Invalidate();
    }

    XServer x;
    std::unique_ptr<QimJyCoreV2> core;
    tk::TRef<tk::CWindow> window;
    tk::TRef<tk::CView> pages;
    tk::TRef<LockScreen> lock;
    std::vector<std::string> alerts;

private:
    GtkShippedScope m_scope;
    ScratchDir m_docs;
    uint64_t m_nOldLimit = 5;
    std::vector<uint64_t> m_observers;
};

TEST_F(IdleLockGtkTest, IdleLockCoversThePagesUntilTheTradePassword) {
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
    const unsigned long pagesRgb = shelltest::Rgb(kPagesColour);
    {
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, kWidth, kHeight, &shot));
        EXPECT_LE(shelltest::Distance(shot.Pixel(kWidth / 2, 20), pagesRgb), kSameColour);
    }

    // The first run locks: the limit is 0 and the account is there.
    ASSERT_TRUE(RunUntil([&] { return lock != nullptr; }, 5));
    EXPECT_TRUE(core->IsTradeLocked());
    // The limit back to five minutes, so that the next runs leave the
    // unlocked pages alone while the test looks at them.
    ControllerCustomSetting::sharedInstance().setNJYLockTime(5);
    ASSERT_TRUE(WaitPainted(window.get()));
    {
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, kWidth, kHeight, &shot));
        shelltest::CWindowImage image(window.get());
        struct Point {
            const char* pszName;
            int x, y;
        };
        std::vector<Point> points;
        auto add = [&](const char* pszName, tk::CView* pView, int dx) {
            int cx = 0, cy = 0;
            CentreOf(pView, &cx, &cy);
            points.push_back({pszName, cx + dx, cy});
        };
        // The field's right part (the caret stands at its left), the
        // buttons' left edges (their texts in the middle), the background.
        add("field", lock->passwordText(), 80);
        add("ok", lock->doneButton(), -25);
        add("cancel", lock->cancelButton(), -25);
        add("quit", lock->closeButton(), -25);
        points.push_back({"background", kWidth / 2, 20});
        for (const Point& p : points) {
            SCOPED_TRACE(std::string(p.pszName) + " " + std::to_string(p.x) + "," +
                         std::to_string(p.y));
            EXPECT_LE(shelltest::Distance(shot.Pixel(p.x, p.y), image.Pixel(p.x, p.y)),
                      kSameColour);
        }
        // The pages are covered.
        EXPECT_GT(shelltest::Distance(shot.Pixel(kWidth / 2, 20), pagesRgb), kSameColour);
    }

    // A wrong password: still locked, four tries left.
    TryPassword(kWrongPassword);
    ASSERT_TRUE(lock);
    ASSERT_EQ(alerts.size(), 1u);
    char szWrong[160];
    std::snprintf(szWrong, sizeof szWrong, LockScreen::kWrongText, LockScreen::kMaxTries - 1);
    EXPECT_EQ(alerts[0], szWrong);
    EXPECT_EQ(lock->nerrornum(), 1);
    EXPECT_TRUE(core->IsTradeLocked());

    // The demo password: the pages show again and the idle time restarts.
    const int64_t nBefore = tk::CRunLoop::Main().Clock().WallSeconds();
    TryPassword(kDemoPassword);
    EXPECT_FALSE(lock);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(core->IsTradeLocked());
    EXPECT_GE(core->m_lastTradeOperationTime(), nBefore);
    ASSERT_TRUE(WaitPainted(window.get()));
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, kWidth, kHeight, &shot));
    for (int y : {20, kHeight / 2, kHeight - 20})
        EXPECT_LE(shelltest::Distance(shot.Pixel(kWidth / 2, y), pagesRgb), kSameColour) << y;
}

}  // namespace
