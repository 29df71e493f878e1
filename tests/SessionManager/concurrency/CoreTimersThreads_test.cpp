// The core's timer pass with other threads: a callback runs without the
// pass's lock, so another thread sets a timer meanwhile (a thread that holds
// locks a callback may want), while killing the timer being called waits
// for its call to end (its object may go once KillTimer returns).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SessionManager/AppCore.h"
#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;

// Holds its call until released.
class HeldTimer : public IMBTimer {
public:
    void OnTimer(uint32_t) override {
        bEntered.store(true);
        while (!bReleased.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bDone.store(true);
    }
    std::atomic<bool> bEntered{false}, bReleased{false}, bDone{false};
};

class IdleTimer : public IMBTimer {
public:
    void OnTimer(uint32_t) override {}
};

// True once the flag is set, false after ten seconds.
bool WaitFor(const std::atomic<bool>& bFlag) {
    for (int i = 0; i < 1000 && !bFlag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return bFlag.load();
}

TEST(CoreTimersThreads, CallbackRunsWithoutThePassLockAndKillWaitsForIt) {
    FakeClockScope clock;
    CAppCore core;
    HeldTimer held;
    const uint32_t nHeld = core.SetTimer(0, &held, true);
    clock.Advance(1);
    std::thread pass([&] { core.RunMainTimers(); });
    ASSERT_TRUE(WaitFor(held.bEntered));

    IdleTimer idle;
    std::atomic<bool> bSet{false};
    std::thread setter([&] {
        core.SetTimer(5, &idle, true);
        bSet.store(true);
    });
    const bool bSetDuringCall = WaitFor(bSet);
    EXPECT_TRUE(bSetDuringCall);
    if (!bSetDuringCall) {
        held.bReleased.store(true);
        setter.join();
        pass.join();
        return;
    }
    // A second pass meanwhile does nothing (the held call is not made twice).
    core.RunMainTimers();

    std::atomic<bool> bKilled{false};
    std::thread killer([&] {
        core.KillTimer(nHeld);
        bKilled.store(held.bDone.load());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.bReleased.store(true);
    killer.join();
    setter.join();
    pass.join();
    EXPECT_TRUE(bKilled.load());  // KillTimer returned only after the call ended
    EXPECT_EQ(core.GetTimerCount(true), 1);
}

}  // namespace
