// Threads on one cache file: a second opener waits for the first one's
// close, and many openers of shared and user caches keep counts and
// contents whole.
#include "net/trading/TcCacheFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

TEST(TcCacheFilesThreads, ASecondOpenerWaitsForTheClose) {
    ScratchDir dir;
    CTcCacheFiles files(dir.Path().c_str());
    CTcCacheStorage* pFirst = files.OpenEntryCache(1, 1);
    ASSERT_NE(pFirst, nullptr);
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bClosed{false};
    std::atomic<bool> bSawClose{false};
    std::atomic<int> nSeen{0};
    std::thread second([&] {
        bStarted = true;
        CTcCacheStorage* pSecond = files.OpenEntryCache(1, 1);
        bSawClose = bClosed.load();
        nSeen = pSecond->GetInt(0, 0);
        files.CloseCacheStorage(pSecond);
    });
    while (!bStarted)
        std::this_thread::yield();
    // Give the second opener time to reach the lock; it must not get past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pFirst->SetInt(0, 7);
    bClosed = true;
    files.CloseCacheStorage(pFirst);
    second.join();
    EXPECT_TRUE(bSawClose);
    EXPECT_EQ(nSeen, 7);
}

TEST(TcCacheFilesThreads, ManyOpenersKeepCountsAndContent) {
    ScratchDir dir;
    CTcCacheFiles files(dir.Path().c_str());
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&files, t] {
            for (int r = 0; r < kRounds; ++r) {
                CTcCacheStorage* pShared = files.OpenBranchCache(9, 9);
                pShared->SetInt(0, pShared->GetInt(0, 0) + 1);
                files.CloseCacheStorage(pShared);
                // Two accounts shared by pairs of threads: user caches come
                // and go while others open them.
                CTcCacheStorage* pUser = files.OpenUserCache(9, 9, t % 2 == 0 ? "even" : "odd");
                pUser->SetInt(1, pUser->GetInt(1, 0) + 1);
                files.CloseCacheStorage(pUser);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    CTcCacheStorage* pShared = files.OpenBranchCache(9, 9);
    EXPECT_EQ(pShared->GetInt(0, 0), kThreads * kRounds);
    files.CloseCacheStorage(pShared);
    for (const char* pszAccount : {"even", "odd"}) {
        CTcCacheStorage* pUser = files.OpenUserCache(9, 9, pszAccount);
        EXPECT_EQ(pUser->GetInt(1, 0), kThreads / 2 * kRounds) << pszAccount;
        files.CloseCacheStorage(pUser);
    }
}

}  // namespace
