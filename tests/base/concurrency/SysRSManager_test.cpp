// The resource manager's daemon and buffer pools with real threads.
#include "base/rsm/SysRSManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "base/clib/LogFile.h"
#include "tests/support/ScratchDir.h"

#include "tests/base/concurrency/MsSince.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ASSERT_TRUE returns from this helper alone, so when RebuildPools fails the calling test is
// marked failed but still runs on. The setters come first because SetBufferSize by itself builds
// no pools.
void SetUpAsTheEngine(CSysRSManager& rsm) {
    rsm.SetBufferSize(65536);
    rsm.SetPoolParams(0, 10000);
    rsm.SetHeapQuota(375);
    rsm.SetSpreadHeapQuota(1500);
    ASSERT_TRUE(rsm.RebuildPools());
}

// GetNextThread returns the record at pos and moves pos on, to null after the last one. The daemon
// is recognised by the address of its record.
bool DaemonListed(CSysRSManager& rsm) {
    for (TClibPosition pos = rsm.GetFirstThreadPosition(); pos != nullptr;) {
        if (rsm.GetNextThread(pos) == rsm.GetDaemon()->GetRecord()) return true;
    }
    return false;
}

TEST(RSManagerDaemon, CyclesOnceASecondAndStopsWithinASecond) {
    CSysRSManager rsm("/tmp");
    SetUpAsTheEngine(rsm);
    INDICATOR_FLOW* pSent = rsm.GetFlowIndicator(CSysRSManager::IND_NIO_E0_SENT);
    INDICATOR_LV* pThreads = rsm.GetLevelIndicator(CSysRSManager::IND_THREADS);
    std::atomic<bool> bStop{false};
    // Traffic has to keep flowing while the daemon cycles, or nPeakChange could stay at 0 and the
    // check below would fail.
    std::thread counter([&] {
        while (!bStop) {
            clibIndicatorAdd(pSent, 10);
            std::this_thread::sleep_for(1ms);
        }
    });
    ASSERT_TRUE(rsm.StartDaemon());
    EXPECT_TRUE(DaemonListed(rsm));
    // The daemon's own work counts as a busy thread: two cycles in ~2 s.
    auto start = Clock::now();
    // The 5 s limit ends the wait if the daemon does not cycle. The lower bound of 1500 ms further
    // down catches a daemon that cycles faster than about once a second.
    while (pThreads->nTotal.load() < 2 && MsSince(start) < 5000)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(pThreads->nTotal.load(), 2u);
    EXPECT_GE(MsSince(start), 1500);
    EXPECT_GT(pSent->nPeakChange.load(), 0u);
    int64_t nDiskSize = 0;
    rsm.GetDiskStat(&nDiskSize, nullptr, nullptr);
    EXPECT_GT(nDiskSize, 0);

    start = Clock::now();
    // The 5 is a limit in seconds, not a delay: a daemon that ends normally is gone after at most
    // about one cycle.
    EXPECT_TRUE(rsm.StopDaemon(5));
    EXPECT_LT(MsSince(start), 1100);
    EXPECT_FALSE(rsm.GetDaemon()->IsRunning());
    EXPECT_FALSE(DaemonListed(rsm));
    // The feeding thread uses bStop and pSent by reference, so it is joined before they go out of
    // scope.
    bStop = true;
    counter.join();

    // It can be started again.
    ASSERT_TRUE(rsm.StartDaemon());
    EXPECT_TRUE(rsm.StopDaemon(5));
}

// A daemon that hangs on its way out.
class StuckManager : public CSysRSManager {
public:
    StuckManager() : CSysRSManager("") {}
    // Runs on the daemon thread and holds it there until the test sets m_bRelease; the base class
    // does its own end-of-thread work only afterwards.
    void OnThreadEnd(IThdCtx* pCtx) override {
        while (!m_bRelease)
            std::this_thread::sleep_for(5ms);
        CSysRSManager::OnThreadEnd(pCtx);
    }
    // Written by the test thread while the daemon thread polls it, hence atomic.
    std::atomic<bool> m_bRelease{false};
};

TEST(RSManagerDaemon, ADaemonThatDoesNotStopIsAbandonedAndLogged) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string logPath = dir / "daemon.log";
    clibLogFile((std::string("open:") + logPath).c_str());

    StuckManager rsm;
    ASSERT_TRUE(rsm.StartDaemon());
    // Copied before the stop, because StopDaemon gives the thread up and the test has to join it
    // by itself at the end.
    DWORD_PTR hDaemon = rsm.GetDaemon()->GetRecord()->hThread;
    auto start = Clock::now();
    EXPECT_TRUE(rsm.StopDaemon(1));  // TRUE all the same
    EXPECT_GE(MsSince(start), 900);
    EXPECT_FALSE(rsm.GetDaemon()->IsRunning());
    EXPECT_EQ(rsm.GetZombieCount(), 1);

    // 关闭定时器线程时目标线程无响应。
    EXPECT_EQ(ScratchDir::Read(logPath),
              "\xb9\xd8\xb1\xd5\xb6\xa8\xca\xb1\xc6\xf7\xcf\xdf\xb3\xcc\xca\xb1\xc4\xbf\xb1\xea"
              "\xcf\xdf\xb3\xcc\xce\xde\xcf\xec\xd3\xa6\xa1\xa3");

    // Release comes before the join, which would otherwise wait forever. Both happen while rsm is
    // alive, since the daemon is still inside its OnThreadEnd.
    rsm.m_bRelease = true;
    EXPECT_TRUE(clibJoinThread(hDaemon, nullptr));
}

TEST(RSManagerPools, BuffersFromManyThreadsStayApartAndAllComeBack) {
    CSysRSManager rsm("");
    SetUpAsTheEngine(rsm);
    ASSERT_TRUE(rsm.StartDaemon());
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    const DWORD sizes[] = {100, 900, 3000, 12000, 60000, 80000};
    std::atomic<int> nBad{0};
    std::atomic<bool> bDone{false};
    // Reads the pool statistics while the workers allocate and free, so that the two overlap.
    std::thread reader([&] {
        HEAPLIST_INFO info[8];
        while (!bDone) {
            rsm.GetHeapListInfo(info, 8);
            int nUsed, nFree, nMax;
            rsm.GetPoolStat(1, &nUsed, &nFree, &nMax);
            std::this_thread::sleep_for(1ms);
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                // Neighbouring threads ask for different sizes in the same round: in round 0
                // thread 0 wants 100 bytes and thread 5 wants 80000, which is too big for the
                // pools and comes from the heap.
                DWORD nWant = sizes[(t + r) % 6];
                int nClass;
                DWORD nSize;
                void* p = rsm.AllocBuffer(nWant, &nClass, &nSize);
                if (p == nullptr || nSize < nWant) {
                    ++nBad;
                    continue;
                }
                // The thread number is the fill pattern, so a byte written by another thread shows
                // up in the check below.
                std::memset(p, t, nWant);
                if (r % 3 == 0) {
                    rsm.GrowBuffer(&nClass, &p, &nSize, nWant * 2, nWant);
                } else if (r % 3 == 1) {
                    // Just the first half has to survive the fit, so nWant is halved for the check
                    // too. In rounds where r % 3 is 2 the buffer stays as it was.
                    rsm.FitBuffer(&nClass, &p, &nSize, nWant / 2);
                    nWant /= 2;
                }
                const BYTE* b = static_cast<const BYTE*>(p);
                // Samples every 97th byte: for nWant 100 these are bytes 0 and 97.
                for (DWORD i = 0; i < nWant; i += 97) {
                    if (b[i] != t) {
                        ++nBad;
                        break;
                    }
                }
                rsm.FreeBuffer(&nClass, &p, &nSize);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    bDone = true;
    reader.join();
    EXPECT_TRUE(rsm.StopDaemon(5));
    EXPECT_EQ(nBad, 0);
    for (int i = 0; i < kPoolClasses; ++i) {
        // Starts at -1 so that a call that writes nothing does not pass for an empty pool.
        int nUsed = -1;
        rsm.GetPoolStat(i, &nUsed, nullptr, nullptr);
        EXPECT_EQ(nUsed, 0) << i;
    }
}

}  // namespace
