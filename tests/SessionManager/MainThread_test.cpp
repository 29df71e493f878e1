// The core's main thread over the toolkit's main run loop on a fake clock:
// posts run on the loop's next pass, delayed posts when the clock gets there,
// posts from other threads on the main thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/MainThread.h"
#include "platform/ui/Clock.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"

namespace {

TEST(RunLoopMainThread, PostsAndDelayedPostsRunOnTheMainLoop) {
    tk::CFakeClock clock;
    tk::CRunLoop loop(&clock);
    tk::CRunLoop* pOldLoop = tk::CRunLoop::SetMain(&loop);
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOld = platform::SetMainThread(&mainThread);
    ASSERT_EQ(platform::GetMainThread(), &mainThread);

    std::vector<int> ran;
    EXPECT_TRUE(platform::GetMainThread()->IsMainThread());
    platform::GetMainThread()->PostAfterDelay(2.0, [&] { ran.push_back(2); });
    platform::GetMainThread()->Post([&] { ran.push_back(1); });
    bool bOffMain = true;
    std::thread other([&] {
        bOffMain = !platform::GetMainThread()->IsMainThread();
        platform::GetMainThread()->PostAfterDelay(1.0, [&] { ran.push_back(3); });
    });
    other.join();
    EXPECT_TRUE(bOffMain);
    EXPECT_TRUE(ran.empty());  // nothing runs before the loop does
    loop.RunPending();
    EXPECT_EQ(ran, std::vector<int>({1}));
    clock.Advance(1.5);
    loop.RunPending();
    EXPECT_EQ(ran, std::vector<int>({1, 3}));
    loop.RunUntil([&] { return ran.size() == 3; }, clock.Now() + 5);
    EXPECT_EQ(ran, std::vector<int>({1, 3, 2}));

    platform::SetMainThread(pOld);
    tk::CRunLoop::SetMain(pOldLoop);
}

}  // namespace
