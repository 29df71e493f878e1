// The request index taken from several threads at once: every value comes
// out once, as the quote fetches and the views match answers by it.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "tests/support/ScratchHome.h"
#include "ui/quote/hub/QimCore.h"

namespace {

TEST(QimCoreLockIndex, ThreadsNeverShareAnIndex) {
    ScratchHome scratch;
    QimCore hub;
    constexpr int kThreads = 4;
    constexpr int kEach = 5000;
    std::vector<std::vector<int64_t>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&hub, &got, t] {
            for (int i = 0; i < kEach; ++i)
                got[t].push_back(hub.GetLockIndex());
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<int64_t> all;
    for (const std::vector<int64_t>& list : got) {
        // One thread's values rise: the counter only moves forward.
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_LT(list[i - 1], list[i]);
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 0);
    EXPECT_EQ(*all.rbegin(), kThreads * kEach - 1);
    EXPECT_EQ(hub.GetLockIndex(), kThreads * kEach);
}

}  // namespace
