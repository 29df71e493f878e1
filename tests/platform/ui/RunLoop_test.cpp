#include "platform/ui/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CTimer;

class RunLoopTest : public ::testing::Test {
protected:
    FakeMainLoop main;
    tk::CFakeClock& clock = main.Clock();
    tk::CRunLoop& loop = main.Loop();
    double t0 = clock.Now();
};

TEST_F(RunLoopTest, OneShotAndRepeatingTimersFollowTheClock) {
    std::vector<std::string> fired;
    auto once = loop.ScheduleTimer(8.0, false, [&](CTimer&) { fired.push_back("timeout"); });
    auto tick = loop.ScheduleTimer(2.0, true, [&](CTimer&) { fired.push_back("tick"); });
    EXPECT_EQ(loop.NextDeadline(), t0 + 2.0);
    clock.Advance(1.5);
    EXPECT_EQ(loop.RunPending(), 0);
    clock.Advance(0.5);
    EXPECT_EQ(loop.RunPending(), 1);
    clock.Advance(5.5);  // t = 7.5: ticks at 4 and 6 were missed; one firing only
    loop.RunPending();
    EXPECT_EQ(tick->FireTime(), t0 + 8.0);  // still on the 2-second grid
    clock.Advance(0.5);                     // t = 8: the time-out and the tick
    loop.RunPending();
    EXPECT_EQ(fired, (std::vector<std::string>{"tick", "tick", "timeout", "tick"}));
    EXPECT_FALSE(once->IsValid());
    EXPECT_TRUE(tick->IsValid());
    tick->Invalidate();
    EXPECT_EQ(loop.NextDeadline(), tk::kForever);
}

TEST_F(RunLoopTest, ATimerKeepsItsTargetUntilInvalidated) {
    auto pTarget = std::make_shared<int>(0);
    std::weak_ptr<int> watch = pTarget;
    auto timer = loop.ScheduleTimer(1.0, true, [p = pTarget](CTimer&) { ++*p; });
    pTarget.reset();
    clock.Advance(3.0);
    loop.RunPending();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(*watch.lock(), 1);
    timer->Invalidate();
    EXPECT_TRUE(watch.expired());

    // A timer invalidating itself from its callback, and a one-shot timer,
    // let their targets go once they are done.
    auto pSelfStop = std::make_shared<int>(0);
    watch = pSelfStop;
    loop.ScheduleTimer(0.5, true, [p = pSelfStop](CTimer& t) {
        ++*p;
        t.Invalidate();
    });
    pSelfStop.reset();
    clock.Advance(0.5);
    loop.RunPending();
    EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, DelayedPerformsRunInOrderAndCanBeCancelled) {
    std::vector<int> ran;
    int target = 0;
    loop.PerformAfterDelay(0.1, &target, [&] { ran.push_back(1); });
    loop.PerformAfterDelay(0, nullptr, [&] { ran.push_back(0); });
    loop.PerformAfterDelay(0.1, nullptr, [&] { ran.push_back(2); });
    loop.PerformAfterDelay(0.2, &target, [&] { ran.push_back(3); });
    clock.Advance(0.0001);
    loop.RunPending();
    loop.CancelPerforms(&target);
    clock.Advance(1);
    loop.RunPending();
    EXPECT_EQ(ran, (std::vector<int>{0, 2}));
}

TEST_F(RunLoopTest, RunUntilMovesTheFakeClockToTheNextTimerWithoutSleeping) {
    bool bTimedOut = false;
    loop.ScheduleTimer(8.0, false, [&](CTimer&) { bTimedOut = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return bTimedOut; }));
    EXPECT_EQ(clock.Now(), t0 + 8.0);
    // A deadline with nothing to do: the clock jumps there and the run ends.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, clock.Now() + 0.1));
    EXPECT_NEAR(clock.Now(), t0 + 8.1, 1e-9);
}

TEST_F(RunLoopTest, StopEndsTheInnermostRun) {
    int nOuterTicks = 0;
    bool bInnerReturned = false;
    loop.PerformAfterDelay(1, nullptr, [&] {
        loop.PerformAfterDelay(1, nullptr, [&] { loop.Stop(); });
        loop.Run();  // nested; the timer above stops it
        bInnerReturned = true;
        loop.PerformAfterDelay(1, nullptr, [&] { loop.Stop(); });
    });
    auto tick = loop.ScheduleTimer(0.5, true, [&](CTimer&) { ++nOuterTicks; });
    loop.Run();
    EXPECT_TRUE(bInnerReturned);
    EXPECT_EQ(nOuterTicks, 6);  // 0.5 s ticks through 3 s, the nested run included
    tick->Invalidate();
    EXPECT_EQ(loop.Depth(), 0);
}

TEST_F(RunLoopTest, ModalRunOfAWindowEndsWhenItClosesWhileTimersGoOn) {
    tk::CApplication& app = tk::CApplication::Shared();
    int nTicks = 0;
    auto tick = loop.ScheduleTimer(1.0, true, [&](CTimer&) { ++nTicks; });
    // A "dialog" that closes itself after 3.5 s, from a timer of its own.
    tk::TRef<tk::CWindow> dialog = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 50, 50));
    loop.PerformAfterDelay(3.5, nullptr, [&] {
        EXPECT_EQ(app.ModalWindow(), dialog.get());
        dialog->Close();
    });
    EXPECT_EQ(app.RunModalForWindow(dialog), tk::kModalResponseAbort);
    EXPECT_EQ(nTicks, 3);
    EXPECT_EQ(app.ModalWindow(), nullptr);

    // StopModalWithCode gives its code; the window stays open.
    loop.PerformAfterDelay(1, nullptr, [&] { app.StopModalWithCode(7); });
    EXPECT_EQ(app.RunModalForWindow(dialog), 7);
    EXPECT_TRUE(dialog->IsVisible());

    // Nested modal runs end innermost first.
    tk::TRef<tk::CWindow> inner = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 20, 20));
    int nInnerCode = 0;
    loop.PerformAfterDelay(1, nullptr, [&] {
        loop.PerformAfterDelay(1, nullptr, [&] { app.StopModal(); });
        nInnerCode = app.RunModalForWindow(inner);
        app.AbortModal();
    });
    EXPECT_EQ(app.RunModalForWindow(dialog), tk::kModalResponseAbort);
    EXPECT_EQ(nInnerCode, tk::kModalResponseStop);
    tick->Invalidate();
    dialog->Close();
    inner->Close();
}

}  // namespace
