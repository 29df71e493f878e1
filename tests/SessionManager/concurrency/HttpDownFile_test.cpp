// The range downloader's worker against callers on other threads: jobs
// queued from several threads at once all arrive, and a downloader deleted
// while a job is in flight delivers nothing after its destruction began.
#include "SessionManager/HttpDownFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/support/HttpPeer.h"

namespace {

using qim::mobile::CDownNotify;
using qim::mobile::CHttpDownFile;

class CountingNotify : public CDownNotify {
public:
    void RangeNotify(int nJobId, const char*, int nStatus, const char*, int, const BYTE*,
                     int) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_ids.insert(nJobId);
        if (nStatus == 200) ++m_nOk;
        if (m_bGone.load()) ++m_nAfterGone;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_ids.size();
    }
    std::mutex m_lock;
    std::set<int> m_ids;
    int m_nOk = 0;
    std::atomic<bool> m_bGone{false};
    int m_nAfterGone = 0;
};

TEST(HttpDownFileThreads, JobsFromManyThreadsAndDeletionInFlight) {
    HttpPeer peer;
    ASSERT_TRUE(peer.Start({"delay=0", "delay=300"}));
    const std::string fast = "127.0.0.1:" + std::to_string(peer.Port(0));
    const std::string slow = "127.0.0.1:" + std::to_string(peer.Port(1));
    CSysRSManager manager(nullptr);
    CountingNotify notify;
    {
        CHttpDownFile down(&notify, &manager, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&down, &fast] {
                for (int i = 0; i < 5; ++i)
                    down.AddRangeJob(fast.c_str(), "/hello", 0, 5);
            });
        }
        for (std::thread& th : threads)
            th.join();
        for (int i = 0; i < 3000 && notify.Count() < 20; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(notify.Count(), 20u);
        EXPECT_EQ(notify.m_nOk, 20);
        // A slow answer in flight when the downloader goes.
        down.AddRangeJob(slow.c_str(), "/hello", 0, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    notify.m_bGone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::lock_guard<std::mutex> lock(notify.m_lock);
    EXPECT_EQ(notify.m_nAfterGone, 0);
}

}  // namespace
