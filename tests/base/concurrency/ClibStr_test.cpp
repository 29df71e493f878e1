// Strings sharing blocks across threads: reference counts change atomically,
// a block is freed exactly once, and copy on write never touches a block
// another thread still reads. Run under ThreadSanitizer.
#include "base/str/ClibStr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

TEST(ClibStrThreads, SharedBlockCopiedChangedAndReleasedEverywhere) {
    for (int nLen : {10, 100, 300, 700}) {  // three pools and the heap
        const TClibStr original('s', nLen);
        const std::string want(static_cast<size_t>(nLen), 's');
        std::vector<std::thread> threads;
        std::atomic<int> nBad{0};
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 2000; ++i) {
                    TClibStr copy(original);
                    TClibStr other;
                    other = copy;
                    other += static_cast<char>('a' + t);  // un-shares
                    if (i % 3 == 0) other.Format("%s|%d", copy.Str(), i);
                    if (copy.Str() != original.Str() || want != copy.Str()) ++nBad;
                }
            });
        }
        for (auto& th : threads)
            th.join();
        EXPECT_EQ(nBad.load(), 0);
        EXPECT_EQ(original.GetData()->nRefs, 1);
    }
}

// One thread makes the strings, others drop the last references: blocks go
// back to their pools from threads that never allocated them.
TEST(ClibStrThreads, BlocksReleasedOnOtherThreads) {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<TClibStr> queue;
    bool bDone = false;
    std::atomic<long> nReceived{0};

    std::vector<std::thread> consumers;
    for (int t = 0; t < kThreads - 1; ++t) {
        consumers.emplace_back([&] {
            for (;;) {
                TClibStr s;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    cv.wait(lock, [&] { return bDone || !queue.empty(); });
                    if (queue.empty()) return;
                    s = queue.front();
                    queue.pop_front();
                }
                nReceived += s.GetLength();
                s += "x";  // may still be shared with the producer's copy
            }
        });
    }
    long nSent = 0;
    {
        std::vector<TClibStr> kept;  // the producer keeps some copies alive a while
        for (int i = 0; i < 20000; ++i) {
            TClibStr s('p', 1 + (i * 37) % 900);
            nSent += s.GetLength();
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(s);
            }
            cv.notify_one();
            if (i % 5 == 0) kept.push_back(s);
            if (kept.size() > 64) kept.clear();
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        bDone = true;
    }
    cv.notify_all();
    for (auto& th : consumers)
        th.join();
    EXPECT_EQ(nReceived.load(), nSent);
}

// Many threads drop their references to one block at the same moment; the
// block must be returned exactly once (a second return would corrupt the
// pool's free list, which the checks below and the sanitizers would see).
TEST(ClibStrThreads, LastReferenceDroppedConcurrently) {
    for (int round = 0; round < 200; ++round) {
        std::vector<TClibStr> copies;
        {
            TClibStr s('r', 50 + round % 3 * 200);
            copies.assign(kThreads, s);
        }
        std::atomic<int> nReady{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                ++nReady;
                while (nReady.load() < kThreads) {
                }
                copies[static_cast<size_t>(t)].Empty();
            });
        }
        for (auto& th : threads)
            th.join();
    }
    TClibStr a('a', 60);
    TClibStr b('b', 60);
    EXPECT_NE(a.Str(), b.Str());
    EXPECT_EQ(std::string(a.Str()), std::string(60, 'a'));
}

}  // namespace
