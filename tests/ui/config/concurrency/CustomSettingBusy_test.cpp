// The chart views' busy guard of the user settings record taken from several
// threads at once: never two requests inside, and every refused request
// leaves the mark as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/ScratchHome.h"
#include "ui/config/CustomSetting.h"

namespace {

TEST(CustomSettingBusy, OneRequestInsideAtATime) {
    ScratchHome scratch;
    CustomSetting record;
    std::atomic<int> inside{0};
    std::atomic<int> entered{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (!record.EnterBusy()) continue;
                if (inside.fetch_add(1) != 0) overlap = true;
                ++entered;
                inside.fetch_sub(1);
                record.LeaveBusy();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlap);
    EXPECT_GT(entered.load(), 0);
    EXPECT_EQ(record.m_lockflag(), 0);
}

}  // namespace
