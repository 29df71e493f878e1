// Alerts, sheets, nested modal runs and window controllers closing on Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/WindowController.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;

// Counts the presses that reach it. Laid over a whole window, it shows whether that window's input
// is being held back: the count stays at 0 while it is.
class PressLog : public tk::CView {
public:
    using CView::CView;
    void MouseDown(const tk::CEvent&) override { ++nPresses; }
    int nPresses = 0;
};

// Records the keys that travel past the window as far as the application's delegate.
class AppDelegate : public tk::CResponder {
public:
    // Does not call the base class, so a key that gets here stops here.
    void KeyDown(const tk::CEvent& e) override { keys.push_back(e.nKeyCode); }
    std::vector<int> keys;
};

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be in place before a test sends keys, since the Esc test reads what the
        // application's delegate received.
        tk::CApplication::Shared().SetDelegate(app);
        // A run the test fails to end must not wait for ever on the fake clock.
        watchdog = loop.Loop().ScheduleTimer(600, true, [](tk::CTimer&) {
            ADD_FAILURE() << "a modal run did not end";
            tk::CApplication::Shared().AbortModal();
        });
    }
    // The application object is shared between tests, and TearDown runs before the fixture's
    // members are destroyed, so the delegate is taken out while app still exists.
    void TearDown() override { tk::CApplication::Shared().SetDelegate(nullptr); }
    // Sends a key to the key window fSeconds from now (on the fake clock).
    void KeyLater(double fSeconds, uint16_t nKey) {
        // The key window is looked up when the timer fires and not when the key is queued, so
        // KeyLater can be called before the modal run has shown its window.
        loop.Loop().PerformAfterDelay(fSeconds, nullptr, [nKey] {
            tk::CWindow* p = tk::CApplication::Shared().KeyWindow();
            // A failure leaves just this callback; the modal run goes on until something else ends
            // it, at the latest the watchdog.
            ASSERT_NE(p, nullptr);
            tk::CHeadlessWindowHost::Of(p)->KeyDown(nKey, "");
        });
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    tk::TRef<AppDelegate> app = tk::MakeRef<AppDelegate>();
    std::shared_ptr<tk::CTimer> watchdog;
};

TEST_F(ModalTest, AnAlertRunsUntilAButtonAndReturnsItsResult) {
    struct Case {
        uint16_t nKey;
        int nResult;
    };
    for (Case c : {Case{tk::kKeyReturn, tk::kAlertDefaultReturn},
                   Case{tk::kKeyEscape, tk::kAlertAlternateReturn}}) {
        auto alert =
            tk::CAlert::AlertWithMessage("提示", "确定", "取消", "", "你确定要退出交易系统吗？");
        double fStart = loop.Clock().Now();
        // Queued before RunModal, which does not return until the key ends it; the loop moves the
        // fake clock on to 2 s meanwhile.
        KeyLater(2, c.nKey);
        EXPECT_EQ(alert->RunModal(), c.nResult);
        EXPECT_GE(loop.Clock().Now(), fStart + 2);  // the call waited for the key
        EXPECT_FALSE(alert->Window()->IsVisible());
    }
    // The newer form counts from 1000; a click on the second button.
    tk::TRef<tk::CAlert> alert = tk::MakeRef<tk::CAlert>();
    alert->SetMessageText("请输入分组名称");
    alert->AddButton("确定");
    alert->AddButton("取消");
    loop.Loop().PerformAfterDelay(1, nullptr, [&] {
        auto* host = tk::CHeadlessWindowHost::Of(alert->Window());
        // Converting to nullptr gives window coordinates. The click goes to the middle of the
        // button's real rectangle, so the test does not depend on how the alert lays out its
        // buttons.
        tk::CRect r =
            alert->Buttons()[1]->ConvertRectToView(alert->Buttons()[1]->Bounds(), nullptr);
        host->MouseDown({r.MidX(), r.MidY()});
        host->MouseUp({r.MidX(), r.MidY()});
    });
    EXPECT_EQ(alert->RunModal(), tk::kAlertSecondButtonReturn);
}

TEST_F(ModalTest, ASheetDoesNotBlockAndHoldsItsWindowsInput) {
    HeadlessWindow window(CRect(0, 0, 400, 300));
    // Covers the whole window, so a press at any point inside it would be counted if it got
    // through.
    auto* log = AddNewSubview<PressLog>(window->ContentView(), CRect(0, 0, 400, 300));
    tk::TRef<tk::CAlert> alert = tk::MakeRef<tk::CAlert>();
    alert->SetMessageText("请输入分组名称");
    alert->AddButton("确定");
    alert->AddButton("取消");
    tk::TRef<tk::CTextField> field = tk::MakeRef<tk::CTextField>(CRect(0, 0, 200, 24));
    alert->SetAccessoryView(field);
    alert->SetInitialFirstResponder(field);
    std::vector<int> results;
    // The callback writes to results by reference, so results must outlive the sheet.
    alert->BeginSheetModalForWindow(window.operator->(), [&](int n) { results.push_back(n); });
    EXPECT_TRUE(results.empty());  // returned at once
    EXPECT_EQ(window->AttachedSheet(), alert->Window());
    EXPECT_EQ(alert->Window()->FirstResponder(), field.get());
    window.Host().MouseDown({100, 100});
    EXPECT_EQ(log->nPresses, 0);  // the window's input waits for the sheet
    // Typing goes to the accessory field; Return clicks the default button.
    auto* sheetHost = tk::CHeadlessWindowHost::Of(alert->Window());
    sheetHost->KeyDown(tk::kKeyA, "a");
    sheetHost->KeyDown(tk::kKeyReturn, "\r");
    // Comparing the whole vector also shows that the callback ran exactly once.
    EXPECT_EQ(results, std::vector<int>{tk::kAlertFirstButtonReturn});
    EXPECT_EQ(field->StringValue(), "a");
    EXPECT_EQ(window->AttachedSheet(), nullptr);
    // The same press as before now gets through, so it was the sheet that held it back.
    window.Host().MouseDown({100, 100});
    EXPECT_EQ(log->nPresses, 1);
}

// At 1 s the inner run starts inside a callback of the outer one; at 2 s inner is closed and its
// run returns; at 3 s the outer run is stopped with 7.
TEST_F(ModalTest, NestedModalWindowsReturnWhenClosed) {
    HeadlessWindow main(CRect(0, 0, 400, 300));
    auto* log = AddNewSubview<PressLog>(main->ContentView(), CRect(0, 0, 400, 300));
    tk::TRef<tk::CWindow> outer = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
    tk::TRef<tk::CWindow> inner = tk::MakeRef<tk::CWindow>(CRect(0, 0, 100, 50));
    std::vector<std::string> order;
    loop.Loop().PerformAfterDelay(1, nullptr, [&] {
        main.Host().MouseDown({10, 10});  // held back: another window runs modally
        // The text is put together only after the nested run returns, so "inner -1001" lands
        // behind "close inner" although this callback started first.
        order.push_back("inner " +
                        std::to_string(tk::CApplication::Shared().RunModalForWindow(inner)));
    });
    loop.Loop().PerformAfterDelay(2, nullptr, [&] {
        order.push_back("close inner");
        inner->PerformClose();
    });
    loop.Loop().PerformAfterDelay(3, nullptr, [&] {
        order.push_back("stop outer");
        // The code is set before the window closes, so the outer run reports 7 and not the -1001
        // that a plain close gives for inner.
        tk::CApplication::Shared().StopModalWithCode(7);
        outer->Close();
    });
    order.push_back("outer " + std::to_string(tk::CApplication::Shared().RunModalForWindow(outer)));
    EXPECT_EQ(order,
              (std::vector<std::string>{"close inner", "inner -1001", "stop outer", "outer 7"}));
    EXPECT_EQ(log->nPresses, 0);
    // Repeats the press made at 1 s; with both runs over it is counted.
    main.Host().MouseDown({10, 10});
    EXPECT_EQ(log->nPresses, 1);
}

TEST_F(ModalTest, EscClosesOnlyWindowsThatDoNotRunModally) {
    tk::TRef<tk::CWindowController> runner = tk::MakeRef<tk::CWindowController>();
    runner->SetClosesOnEscape(true);
    runner->ShowWindow();
    // Shown without a modal run, the window takes Esc itself and closes, so the application's
    // delegate sees no key.
    tk::CHeadlessWindowHost::Of(runner->Window())->KeyDown(tk::kKeyEscape, "\x1b");
    EXPECT_FALSE(runner->Window()->IsVisible());
    EXPECT_TRUE(app->keys.empty());
    // Run modally, Esc goes on to the application; closing ends the run.
    KeyLater(1, tk::kKeyEscape);
    // Runs 1 s after the Esc. The window must still be up, and Close is what ends the run.
    loop.Loop().PerformAfterDelay(2, nullptr, [&] {
        EXPECT_TRUE(runner->Window()->IsVisible());
        runner->Close();
    });
    EXPECT_EQ(tk::CApplication::Shared().RunModalForWindow(runner->Window()),
              tk::kModalResponseAbort);
    // One entry: the first Esc was used up by the window, the second came through.
    EXPECT_EQ(app->keys, std::vector<int>{tk::kKeyEscape});
}

}  // namespace
