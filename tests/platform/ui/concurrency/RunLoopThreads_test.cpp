// Posting to the main loop from other threads, and notifications posted on
// other threads (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ui/Clock.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"

namespace {

TEST(RunLoopThreads, PostsFromManyThreadsAllRunOnTheLoopThread) {
    tk::CFakeClock clock;
    tk::CRunLoop loop(&clock);
    constexpr int kThreads = 4, kPosts = 250;
    const std::thread::id mainId = std::this_thread::get_id();
    int nRan = 0;  // touched only on the loop's thread
    bool bAllOnMain = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i)
                loop.Post([&] {
                    ++nRan;
                    bAllOnMain = bAllOnMain && std::this_thread::get_id() == mainId;
                });
        });
    // The loop waits for posts (no timers, so the fake clock cannot jump).
    loop.RunUntil([&] { return nRan == kThreads * kPosts; });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(nRan, kThreads * kPosts);
    EXPECT_TRUE(bAllOnMain);
}

TEST(RunLoopThreads, TimersAndPostsInterleaveWhileTheClockSteps) {
    tk::CFakeClock clock;
    tk::CRunLoop loop(&clock);
    std::atomic<bool> bStop{false};
    int nTicks = 0, nPosts = 0;
    auto tick = loop.ScheduleTimer(0.1, true, [&](tk::CTimer&) { ++nTicks; });
    std::thread poster([&] {
        while (!bStop.load())
            loop.Post([&] { ++nPosts; });
    });
    loop.RunUntil([&] { return nTicks >= 80 && nPosts >= 10; });
    bStop = true;
    poster.join();
    loop.RunPending();
    tick->Invalidate();
    EXPECT_GE(nTicks, 80);
    EXPECT_GE(nPosts, 10);
}

TEST(NotificationThreads, DeliveredOnThePostingThreadWhileObserversComeAndGo) {
    tk::CNotificationCenter nc;
    std::atomic<int> nDelivered{0};
    std::atomic<bool> bWrongThread{false};
    int owner = 0;
    nc.AddObserver(&owner, "TICK", nullptr, [&](const tk::CNotification& n) {
        if (*static_cast<const std::thread::id*>(n.object) != std::this_thread::get_id())
            bWrongThread = true;
        ++nDelivered;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            std::thread::id me = std::this_thread::get_id();
            for (int i = 0; i < 200; ++i)
                nc.Post("TICK", &me);
        });
    // Observers registered and removed meanwhile, on this thread.
    for (int i = 0; i < 200; ++i) {
        int transient = 0;
        nc.AddObserver(&transient, "TICK", nullptr, [](const tk::CNotification&) {});
        nc.RemoveObserver(&transient);
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(nDelivered.load(), 600);
    EXPECT_FALSE(bWrongThread.load());
}

// A worker posting to the main loop while tests install their own main
// loops and destroy them: no post reaches a loop once it is replaced (under
// the sanitizers a post into a destroyed loop is a use after free).
TEST(RunLoopThreads, PostsToMainNeverReachAReplacedLoop) {
    std::atomic<bool> bStop{false};
    std::atomic<int> nPosted{0};
    std::thread worker([&] {
        while (!bStop.load()) {
            tk::CRunLoop::PostToMain([] {});
            nPosted.fetch_add(1);
            std::this_thread::yield();
        }
    });
    tk::CRunLoop* pOuter = nullptr;
    for (int i = 0; i < 200; ++i) {
        tk::CFakeClock clock;
        auto pLoop = std::make_unique<tk::CRunLoop>(&clock);
        pOuter = tk::CRunLoop::SetMain(pLoop.get());
        // Let the worker post into this one for a moment.
        const int nBefore = nPosted.load();
        while (nPosted.load() < nBefore + 3)
            std::this_thread::yield();
        tk::CRunLoop::SetMain(pOuter);
        pLoop.reset();
    }
    bStop.store(true);
    worker.join();
    // What went to the default loop afterwards is dropped with it.
    EXPECT_GE(nPosted.load(), 600);
}

}  // namespace
