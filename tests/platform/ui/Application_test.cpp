#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CApplication;
using tk::CRect;

// Logs what the application tells it; answers the last-window question
// with bQuitAfterLastWindow.
class LifeLog : public tk::IApplicationDelegate {
public:
    void ApplicationDidFinishLaunching() override { log.push_back("launched"); }
    void ApplicationWillTerminate() override {
        log.push_back("will-terminate");
        // A second request from inside the step changes nothing.
        CApplication::Shared().Terminate();
    }
    bool ApplicationShouldTerminateAfterLastWindowClosed() override {
        log.push_back("asked");
        return bQuitAfterLastWindow;
    }
    bool bQuitAfterLastWindow = true;
    std::vector<std::string> log;
};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : " ") + x;
    return s;
}

// Termination happens once per process, so each case that terminates runs
// in a process of its own: fn returns what went wrong (empty: nothing).
void ExpectInOwnProcess(const std::function<std::string()>& fn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string s = fn();
            std::fputs(s.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(s.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Ends what termination failed to end, a modal run at each firing, then
// the main run: on the fake clock the loop reaches it as soon as it has
// nothing else to do.
void GuardRun(FakeMainLoop& loop, std::string* pWhy) {
    loop.Loop().ScheduleTimer(3600, true, [&loop, pWhy](tk::CTimer&) {
        *pWhy += "a run did not end; ";
        CApplication::Shared().AbortModal();
        loop.Loop().Stop();
    });
}

std::string Expect(const std::string& strGot, const std::string& strWant, const char* pszWhat) {
    return strGot == strWant ? "" : std::string(pszWhat) + ": got '" + strGot + "'; ";
}

TEST(ApplicationLifeDeathTest, TerminateRunsItsStepOnceAndEndsTheRun) {
    ExpectInOwnProcess([] {
        FakeMainLoop loop;
        LifeLog life;
        CApplication& app = CApplication::Shared();
        app.SetApplicationDelegate(&life);
        app.FinishLaunching();
        app.FinishLaunching();
        std::string why;
        GuardRun(loop, &why);
        loop.Loop().Post([&] { app.Terminate(); });
        app.Run();
        app.Terminate();  // later calls do nothing either
        why += Expect(Joined(life.log), "launched will-terminate", "steps");
        if (!app.IsTerminating()) why += "not terminating; ";
        // Run after termination returns at once.
        app.Run();
        why += Expect(Joined(life.log), "launched will-terminate", "steps after a second run");
        return why;
    });
}

TEST(ApplicationLifeDeathTest, TerminateBeforeLaunchingSkipsLaunchAndRun) {
    // A signal during start-up: launching is not reported afterwards, and the
    // loop does not start.
    ExpectInOwnProcess([] {
        FakeMainLoop loop;
        LifeLog life;
        CApplication& app = CApplication::Shared();
        app.SetApplicationDelegate(&life);
        app.Terminate();
        app.FinishLaunching();
        std::string why;
        GuardRun(loop, &why);
        app.Run();
        why += Expect(Joined(life.log), "will-terminate", "steps");
        if (app.HasFinishedLaunching()) why += "launched after termination; ";
        return why;
    });
}

TEST(ApplicationLifeDeathTest, ClosingTheLastWindowTerminatesWhenTheDelegateAgrees) {
    ExpectInOwnProcess([] {
        FakeMainLoop loop;
        HeadlessScope headless;
        LifeLog life;
        CApplication& app = CApplication::Shared();
        app.SetApplicationDelegate(&life);
        tk::TRef<tk::CWindow> a = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
        tk::TRef<tk::CWindow> b = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
        a->MakeKeyAndOrderFront();
        b->MakeKeyAndOrderFront();
        std::string why;
        GuardRun(loop, &why);
        loop.Loop().Post([&] {
            a->Close();
            // One window is left: the delegate is not asked yet.
            loop.Loop().Post([&] {
                why += Expect(Joined(life.log), "", "after the first close");
                b->PerformClose();
            });
        });
        app.Run();
        why += Expect(Joined(life.log), "asked will-terminate", "steps");
        return why;
    });
}

TEST(ApplicationLifeDeathTest, TerminateEndsModalRunsAndTheMainRun) {
    ExpectInOwnProcess([] {
        FakeMainLoop loop;
        HeadlessScope headless;
        LifeLog life;
        CApplication& app = CApplication::Shared();
        app.SetApplicationDelegate(&life);
        tk::TRef<tk::CWindow> main = tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300));
        tk::TRef<tk::CWindow> dialog = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
        main->MakeKeyAndOrderFront();
        std::string why;
        GuardRun(loop, &why);
        loop.Loop().Post([&] {
            // Nested runs: an alert over a dialog; the signal arrives in the inner one.
            loop.Loop().Post([&] {
                loop.Loop().Post([&] { app.Terminate(); });
                int n = app.RunModalForWindow(main);
                life.log.push_back("inner " + std::to_string(n));
            });
            int n = app.RunModalForWindow(dialog);
            life.log.push_back("outer " + std::to_string(n));
        });
        app.Run();
        life.log.push_back("run returned");
        why += Expect(Joined(life.log), "will-terminate inner -1001 outer -1001 run returned",
                      "steps");
        return why;
    });
}

class ApplicationLife : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(app.IsTerminating());
        for (tk::CWindow* p : app.Windows())
            ASSERT_FALSE(p->IsVisible()) << "a window of another test is on screen";
        app.SetApplicationDelegate(&life);
    }
    void TearDown() override { app.SetApplicationDelegate(nullptr); }

    CApplication& app = CApplication::Shared();
    FakeMainLoop loop;
    HeadlessScope headless;
    LifeLog life;
};

TEST_F(ApplicationLife, LastWindowClosingLeavesTheProgramRunningWhenTheDelegateSaysNo) {
    life.bQuitAfterLastWindow = false;
    tk::TRef<tk::CWindow> w = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
    w->MakeKeyAndOrderFront();
    w->Close();
    loop.Loop().RunPending();
    EXPECT_EQ(Joined(life.log), "asked");
    EXPECT_FALSE(app.IsTerminating());
}

TEST_F(ApplicationLife, ClosesThatLeaveAWindowOnScreenAskNothing) {
    // A window that never showed, a login window that gives way to the main
    // window in the same callback, and a window closed beside another one.
    tk::TRef<tk::CWindow> hidden = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
    hidden->Close();
    loop.Loop().RunPending();
    EXPECT_EQ(Joined(life.log), "");

    tk::TRef<tk::CWindow> login = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
    tk::TRef<tk::CWindow> main = tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300));
    login->MakeKeyAndOrderFront();
    login->Close();
    main->MakeKeyAndOrderFront();
    loop.Loop().RunPending();
    EXPECT_EQ(Joined(life.log), "");

    tk::TRef<tk::CWindow> other = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
    other->OrderFront();
    other->Close();
    loop.Loop().RunPending();
    EXPECT_EQ(Joined(life.log), "");
    EXPECT_FALSE(app.IsTerminating());
    main->Close();
    app.SetApplicationDelegate(nullptr);  // the last close asks no one
    loop.Loop().RunPending();
    EXPECT_EQ(Joined(life.log), "");
}

}  // namespace
