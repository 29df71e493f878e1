// Ending the program under GTK: a termination signal, the quit item of the
// main menu and the window manager closing the last window all go through
// CApplication::Terminate on the main loop, and the run returns. Termination
// happens once per process, so each case runs in a process of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/controls/Menu.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CApplication;
using tk::CRect;

class Life : public tk::IApplicationDelegate {
public:
    void ApplicationWillTerminate() override { ++nWillTerminate; }
    bool ApplicationShouldTerminateAfterLastWindowClosed() override { return true; }
    int nWillTerminate = 0;
};

// fn returns what went wrong (empty: nothing); it runs in a new process of
// this binary, which opens the backend afresh.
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

// Runs the application until termination ends the run, a minute at most;
// what went wrong when it did not end, or ended without the termination
// step run once.
std::string RunToTermination(const Life& life) {
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    bool bTimedOut = false;
    auto guard = loop.ScheduleTimer(60, false, [&](tk::CTimer&) {
        bTimedOut = true;
        loop.Stop();
    });
    CApplication::Shared().Run();
    guard->Invalidate();
    std::string why;
    if (bTimedOut) why += "the run did not end; ";
    if (life.nWillTerminate != 1)
        why += "will-terminate ran " + std::to_string(life.nWillTerminate) + " times; ";
    return why;
}

bool HasDefaultAction(int nSignal) {
    struct sigaction now;
    return sigaction(nSignal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
}

TEST(GtkApplicationDeathTest, SigtermEndsTheRunThroughTerminate) {
    ExpectInOwnProcess([] {
        Life life;
        CApplication::Shared().SetApplicationDelegate(&life);
        tk::TRef<tk::CWindow> main = tk::MakeRef<tk::CWindow>(CRect(0, 0, 300, 200));
        main->MakeKeyAndOrderFront();
        tk::CRunLoop::Main().Post([] { raise(SIGTERM); });
        std::string why = RunToTermination(life);
        // A second signal would kill: the program is not stuck behind a hanging step.
        if (!HasDefaultAction(SIGTERM) || !HasDefaultAction(SIGINT))
            why += "the signals keep a handler after the first one; ";
        return why;
    });
}

TEST(GtkApplicationDeathTest, TheQuitItemOfTheMainMenuEndsTheRun) {
    ExpectInOwnProcess([] {
        Life life;
        CApplication::Shared().SetApplicationDelegate(&life);
        tk::TRef<tk::CMenu> bar = tk::MakeRef<tk::CMenu>();
        tk::TRef<tk::CMenu> appMenu = tk::MakeRef<tk::CMenu>("qim");
        appMenu->AddItem("退出", [](tk::CMenuItem*) { CApplication::Shared().Terminate(); });
        bar->AddItem("qim", nullptr)->SetSubmenu(appMenu);
        tk::SetMainMenu(bar);
        tk::TRef<tk::CWindow> main = tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300));
        main->MakeKeyAndOrderFront();
        if (!WaitPainted(main)) return std::string("the window did not paint");
        GtkWidget* pNative = GTK_WIDGET(tk::CGtkWindowHost::Of(main)->NativeWindow());
        tk::CRunLoop::Main().Post(
            [pNative] { gtk_widget_activate_action(pNative, "tkmenu.item-0", nullptr); });
        return RunToTermination(life);
    });
}

TEST(GtkApplicationDeathTest, TheWindowManagerClosingTheLastWindowEndsTheRun) {
    ExpectInOwnProcess([] {
        Life life;
        CApplication::Shared().SetApplicationDelegate(&life);
        tk::TRef<tk::CWindow> main = tk::MakeRef<tk::CWindow>(CRect(0, 0, 300, 200));
        main->MakeKeyAndOrderFront();
        if (!WaitPainted(main)) return std::string("the window did not paint");
        GtkWindow* pNative = tk::CGtkWindowHost::Of(main)->NativeWindow();
        // What the close button asks for: GTK's close request.
        tk::CRunLoop::Main().Post([pNative] { gtk_window_close(pNative); });
        std::string why = RunToTermination(life);
        if (main->IsVisible()) why += "the window is still visible; ";
        return why;
    });
}

}  // namespace
