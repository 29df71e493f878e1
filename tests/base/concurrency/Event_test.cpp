/*
 * Exercises a single event and an indexed set of up to 63 events as counted signals: setting adds
 * to a count, a successful wait takes one away, and a poll only looks. Waits are given in
 * milliseconds, with 0 returning at once, and a wait on several events yields the index taken or
 * -1. Tests that need a sleeping waiter allow it 50 ms before they signal, and lower time bounds
 * sit a little under the nominal wait. Each test has its own event object, so no signal carries
 * over to the next.
 */
#include "base/sys/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/base/concurrency/MsSince.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(SingleEvent, CountOfThreeReleasesThreeWaitersAndTheFourthTimesOut) {
    CSingleEvent event;
    std::atomic<int> nReleased{0};
    std::vector<std::thread> waiters;
    // The waiters sleep before the signal comes: one SetEvent must wake all
    // three, not only one of them.
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] { nReleased += event.WaitEvent(5000) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(event.SetEvent(FALSE, 3));
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(nReleased, 3);

    // The three releases used up the count of three, so this wait finds nothing and must last its
    // 100 ms.
    auto start = Clock::now();
    EXPECT_FALSE(event.WaitEvent(100));
    EXPECT_GE(MsSince(start), 90);
}

TEST(SingleEvent, SignalsAreCountedAndResetDropsThem) {
    CSingleEvent event;
    event.SetEvent(FALSE, 0);  // 0 or less adds one
    event.SetEvent(FALSE, -4);
    event.SetEvent(TRUE, 2);
    // 1 + 1 + 2 makes four signals: the broadcast flag does not change how many are added.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(event.WaitEvent(0)) << i;
    EXPECT_FALSE(event.WaitEvent(0));

    event.SetEvent(FALSE, 5);
    event.ResetEvent();
    EXPECT_FALSE(event.WaitEvent(0));
}

TEST(SingleEvent, BroadcastWakesEveryWaiterButOnlyOneTakesTheSignal) {
    CSingleEvent event;
    std::atomic<int> nReleased{0};
    std::vector<std::thread> waiters;
    // The three losers leave through their 300 ms time-out, so the joins need no further signal.
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] { nReleased += event.WaitEvent(300) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    event.SetEvent(TRUE, 1);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(nReleased, 1);
}

TEST(SingleEvent, PollLooksEveryFiftyMsAndTakesNothing) {
    CSingleEvent event;
    auto start = Clock::now();
    EXPECT_FALSE(event.PollEvent(120));  // looks at 0, 50 and 100 ms
    int64_t nElapsed = MsSince(start);
    // The poll overshoots its limit: after the look at 100 ms it sleeps one more whole step and
    // gives up near 150 ms, not at 120.
    EXPECT_GE(nElapsed, 145);
    EXPECT_LT(nElapsed, 400);

    start = Clock::now();
    EXPECT_FALSE(event.PollEvent(0));
    EXPECT_FALSE(event.PollEvent(-1));
    EXPECT_LT(MsSince(start), 20);

    event.SetEvent();
    EXPECT_TRUE(event.PollEvent(120));
    EXPECT_TRUE(event.PollEvent(120));  // still signalled
    // Both polls left the one signal in place; the first wait takes it and the second finds none.
    EXPECT_TRUE(event.WaitEvent(0));
    EXPECT_FALSE(event.WaitEvent(0));
}

TEST(SingleEvent, PollNoticesASignalWithinAStep) {
    CSingleEvent event;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        event.SetEvent();
    });
    auto start = Clock::now();
    // The signal comes at about 60 ms, so the next look sees it long before the 5 s run out.
    EXPECT_TRUE(event.PollEvent(5000));
    EXPECT_LT(MsSince(start), 1000);
    setter.join();
}

TEST(MultiEvent, NumberOfEventsIsClampedTo63) {
    struct Case {
        int nAsked;
        int nHas;
    } cases[] = {{100, 63}, {63, 63}, {2, 2}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        CMultiEvent events(c.nAsked, 0);
        EXPECT_EQ(events.GetEventCount(), c.nHas) << c.nAsked;
    }
    // Asked for 100, the set holds indexes 0 to 62: 62 is the last valid one, 63 the first
    // refused.
    CMultiEvent events(100, 0);
    EXPECT_FALSE(events.SetEvent(63));
    EXPECT_FALSE(events.SetEvent(-1));
    EXPECT_TRUE(events.SetEvent(62));
    EXPECT_FALSE(events.WaitEvent(63, 0));
    EXPECT_FALSE(events.PollEvent(63, 100));
    EXPECT_TRUE(events.WaitEvent(62, 0));

    CMultiEvent none(0, 0);
    EXPECT_EQ(none.WaitForAny(0), -1);
    int anIndexes[] = {0};
    EXPECT_EQ(none.WaitForAnyOf(anIndexes, 1, 0), -1);
    EXPECT_FALSE(none.WaitForAll(0));
}

TEST(MultiEvent, WaitForAnyTakesTheLowestAndAnyOfFollowsTheList) {
    CMultiEvent events(8, 0);
    events.SetEvent(5);
    events.SetEvent(2);
    EXPECT_EQ(events.WaitForAny(0), 2);
    EXPECT_TRUE(events.PollEvent(5, 50));  // 5 is left signalled
    EXPECT_EQ(events.WaitForAny(0), 5);
    EXPECT_EQ(events.WaitForAny(0), -1);

    events.SetEvent(5);
    events.SetEvent(2);
    int anList[] = {99, 5, 2};  // an invalid index is skipped
    // The order of the list decides, so 5 goes before 2, where WaitForAny above took 2 first.
    EXPECT_EQ(events.WaitForAnyOf(anList, 3, 0), 5);
    EXPECT_EQ(events.WaitForAnyOf(anList, 3, 0), 2);
    EXPECT_EQ(events.WaitForAnyOf(anList, 3, 0), -1);

    events.SetEvent(1);
    auto start = Clock::now();
    EXPECT_EQ(events.WaitForAnyOf(anList, 0, 100), -1);  // an empty list waits it out
    EXPECT_GE(MsSince(start), 90);
    EXPECT_TRUE(events.WaitEvent(1, 0));
}

TEST(MultiEvent, WaitForAllTakesOneOfEachOrNothing) {
    CMultiEvent events(3, 0);
    events.SetEvent(0);
    events.SetEvent(2);
    auto start = Clock::now();
    // Event 1 has no signal, so the wait fails as a whole and must not use up those of 0 and 2.
    EXPECT_FALSE(events.WaitForAll(100));
    EXPECT_GE(MsSince(start), 90);
    EXPECT_TRUE(events.WaitEvent(0, 0));  // nothing was taken
    EXPECT_TRUE(events.WaitEvent(2, 0));

    events.SetEvent(0, FALSE, 2);
    events.SetEvent(1);
    events.SetEvent(2);
    EXPECT_TRUE(events.WaitForAll(0));
    // Event 0 had two signals and gave one to WaitForAll, so one is left; event 1 had only one.
    EXPECT_TRUE(events.WaitEvent(0, 0));
    EXPECT_FALSE(events.WaitEvent(1, 0));
}

TEST(MultiEvent, TakeEventDropsOneSignal) {
    CMultiEvent events(2, 0);
    events.SetEvent(1, FALSE, 2);
    events.TakeEvent(1);
    events.TakeEvent(0);   // nothing to take
    events.TakeEvent(40);  // invalid
    EXPECT_TRUE(events.WaitEvent(1, 0));
    EXPECT_FALSE(events.WaitEvent(1, 0));
    EXPECT_FALSE(events.WaitEvent(0, 0));
}

TEST(MultiEvent, ASignalReachesTheWaiterOfItsIndex) {
    // Two threads wait on different events; a signal without broadcast for
    // one of them must reach that one even when the other wakes first.
    CMultiEvent events(2, 0);
    std::atomic<bool> bGot0{false};
    std::atomic<bool> bGot1{false};
    std::thread t0([&] { bGot0 = events.WaitEvent(0, 3000); });
    std::thread t1([&] { bGot1 = events.WaitEvent(1, 3000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto start = Clock::now();
    events.SetEvent(1, FALSE, 1);
    // If t0 swallowed the signal meant for event 1, t1 would run into its 3 s time-out and report
    // FALSE.
    t1.join();
    EXPECT_TRUE(bGot1);
    EXPECT_LT(MsSince(start), 1000);
    events.SetEvent(0, FALSE, 1);
    t0.join();
    EXPECT_TRUE(bGot0);
}

TEST(MultiEvent, ManyProducersAndConsumersLoseNoSignal) {
    constexpr int kThreads = 4;
    constexpr int kSignals = 2000;
    CMultiEvent events(4, 0);
    std::atomic<int> nTaken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Each producer starts at another index and goes round the four events, 500 signals to
            // each.
            for (int n = 0; n < kSignals; ++n)
                events.SetEvent((i + n) % 4);
        });
        threads.emplace_back([&] {
            for (int n = 0; n < kSignals; ++n) {
                // The consumers make 4 * 2000 = 8000 waits, exactly as many as there are signals.
                // A lost one would cost a 5 s wait and leave nTaken short.
                if (events.WaitForAny(5000) >= 0) ++nTaken;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(nTaken, kThreads * kSignals);
    EXPECT_EQ(events.WaitForAny(0), -1);
}

}  // namespace
