/*
 * Checks three locks with real threads: a scoped guard over a critical section, a lock that limits
 * how many callers may enter and how many may run, and a read/write lock that counts its readers
 * per thread. Atomic flags and counters show how far a helper thread has come, and short sleeps
 * give it time to block. Every helper is joined before the lock it uses is destroyed. Misuse is
 * checked by capturing the text of the failed verification.
 */
#include "base/sys/Lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/VerifyCapture.h"

namespace {

using namespace std::chrono_literals;

// True when the flag becomes set within the time given.
bool Becomes(const std::atomic<bool>& bFlag, std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (!bFlag) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(AutoLock, HoldsTheSectionUntilUnlockOrScopeEnd) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    std::atomic<bool> bEntered{false};
    std::thread other;
    {
        CAutoLock lock(&cs);
        other = std::thread([&] {
            CAutoLock inner(&cs);
            bEntered = true;
        });
        // Gives the other thread time to reach the section, so that an unset flag means blocked
        // and not merely late.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(bEntered);
    }
    // Joined only after the guard's scope has ended; inside it the join would wait for a thread
    // that waits for this one.
    other.join();
    EXPECT_TRUE(bEntered);

    {
        CAutoLock lock(&cs);
        lock.Unlock();
        lock.Unlock();  // nothing held any more
        // The guard can be used again after Unlock, and its destructor then releases this second
        // hold.
        lock.Lock(&cs);
    }
    bEntered = false;
    // Must be another thread: a critical section lets its owner enter again, so a try from this
    // one would prove nothing.
    std::thread([&] {
        CAutoLock inner(&cs);  // free again after the scope
        bEntered = true;
    }).join();
    EXPECT_TRUE(bEntered);
    DeleteCriticalSection(&cs);
}

TEST(AutoLock, NullHoldsNothingAndALowAddressIsReported) {
    {
        CAutoLock lock(nullptr);
        lock.Unlock();
    }
    VerifyCapture capture;
    { CAutoLock lock(reinterpret_cast<LPCRITICAL_SECTION>(static_cast<uintptr_t>(0x40))); }
    // 0x40 fits in the low 16 bits, so both the high half and the upper word of the low half are 0
    // and the check fails.
    EXPECT_TRUE(capture.Saw("(HIDWORD((DWORD_PTR)m_pLock)|HIWORD((DWORD_PTR)m_pLock))!=0"));
}

TEST(ParallelLock, OnePlaceWithoutWaitingRefusesASecondCallerAtOnce) {
    // The arguments are the most callers entered, the most running, and the wait in milliseconds.
    CParallelLock lock(1, 1, 0);
    EXPECT_EQ(lock.Enter(), PLOCK_RUN);
    int nSecond = -1;
    std::thread([&] { nSecond = lock.Enter(); }).join();
    EXPECT_EQ(nSecond, PLOCK_FULL);  // nMaxEntered 1: the runner fills it

    CParallelLock wide(2, 1, 0);
    EXPECT_EQ(wide.Enter(), PLOCK_RUN);
    std::thread([&] { nSecond = wide.Enter(); }).join();
    EXPECT_EQ(nSecond, PLOCK_TIMEOUT);  // may not wait
    // The refused caller gave its entry back, so only the runner is counted.
    EXPECT_EQ(wide.GetEnteredCount(), 1);
    EXPECT_EQ(wide.WaitForSlot(), PLOCK_TIMEOUT);
    wide.Leave();
    EXPECT_EQ(wide.GetRunningCount(), 0);
    EXPECT_EQ(wide.Enter(), PLOCK_RUN);
    wide.Leave();
}

TEST(ParallelLock, WaiterCountsAsEnteredAndGetsThePlaceOnLeave) {
    CParallelLock lock(2, 1, 5000);
    ASSERT_EQ(lock.Enter(), PLOCK_RUN);
    std::atomic<int> nWaiter{-1};
    std::thread waiter([&] { nWaiter = lock.Enter(); });
    // Waits until the second caller is counted as entered, since the next check needs the lock to
    // be full.
    while (lock.GetEnteredCount() < 2)
        std::this_thread::sleep_for(1ms);
    // Refused at once although 5 s of waiting are allowed: the limit on entries is tested before
    // any wait.
    EXPECT_EQ(lock.Enter(), PLOCK_FULL);  // one running, one waiting
    EXPECT_EQ(nWaiter, -1);
    lock.Leave();
    waiter.join();
    EXPECT_EQ(nWaiter, PLOCK_RUN);
    // The waiter took over the free place, so one still runs. Its thread has ended, and the main
    // thread leaves on its behalf.
    EXPECT_EQ(lock.GetRunningCount(), 1);
    lock.Leave();
    EXPECT_EQ(lock.GetEnteredCount(), 0);
}

TEST(ParallelLock, WaitTimesOutAndGivesBackItsEntry) {
    CParallelLock lock(2, 1, 100);
    ASSERT_EQ(lock.Enter(), PLOCK_RUN);
    int nWaiter = -1;
    std::thread([&] { nWaiter = lock.Enter(); }).join();
    EXPECT_EQ(nWaiter, PLOCK_TIMEOUT);
    EXPECT_EQ(lock.GetEnteredCount(), 1);
    lock.Leave();
}

TEST(ParallelLock, CancelEndsEveryWait) {
    // With -1 a wait has no limit, so here only a cancel can end it while the runner stays.
    CParallelLock lock(4, 1, -1);
    ASSERT_EQ(lock.Enter(), PLOCK_RUN);
    std::atomic<int> nCancelled{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] { nCancelled += lock.Enter() == PLOCK_CANCELLED ? 1 : 0; });
    while (lock.GetEnteredCount() < 3)
        std::this_thread::sleep_for(1ms);
    lock.CancelWaiters();  // one running: one cancel signal
    // Two waiters need two calls, as each call gives one signal here.
    lock.CancelWaiters();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(nCancelled, 2);
    // Both cancelled callers gave back their entries: 3 goes down to 1, the runner.
    EXPECT_EQ(lock.GetEnteredCount(), 1);
    lock.Leave();
}

TEST(ParallelLock, NeverMoreRunnersThanAllowed) {
    constexpr int kThreads = 8;
    // As many entries as threads and no time limit: no caller can be refused or time out, so each
    // Enter must return PLOCK_RUN.
    CParallelLock lock(kThreads, 2, -1);
    std::atomic<int> nInside{0};
    std::atomic<int> nPeak{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 200; ++n) {
                ASSERT_EQ(lock.Enter(), PLOCK_RUN);
                int nNow = ++nInside;
                int nOld = nPeak;
                // Raises the peak without a lock: a failed exchange loads the current peak into
                // nOld, and the loop ends once the peak is at least nNow.
                while (nNow > nOld && !nPeak.compare_exchange_weak(nOld, nNow)) {
                }
                --nInside;
                lock.Leave();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_LE(nPeak, 2);
    EXPECT_EQ(lock.GetEnteredCount(), 0);
    EXPECT_EQ(lock.GetRunningCount(), 0);
}

TEST(RWLock, HolderOfEveryReadLockTakesTheWriteLock) {
    CRWLock lock;
    lock.Lock(FALSE);
    lock.Lock(FALSE);
    EXPECT_EQ(lock.GetReadLockCount(), 2);
    lock.Lock(TRUE);   // returns at once: no other reader
    lock.Lock(TRUE);   // recursive
    lock.Lock(FALSE);  // the writer may read as well
    lock.Unlock(FALSE);
    lock.Unlock(TRUE);
    lock.Unlock(TRUE);
    // The two read locks taken before the write lock are still held and have to be released one by
    // one.
    lock.Unlock(FALSE);
    lock.Unlock(FALSE);
    EXPECT_EQ(lock.GetReadLockCount(), 0);
}

TEST(RWLock, WriterWaitsForAnotherThreadsReadLock) {
    CRWLock lock;
    lock.Lock(FALSE);
    lock.Lock(FALSE);
    std::atomic<bool> bReaderIn{false};
    std::atomic<bool> bReleaseReader{false};
    std::thread reader([&] {
        lock.Lock(FALSE);
        bReaderIn = true;
        while (!bReleaseReader)
            std::this_thread::sleep_for(1ms);
        lock.Unlock(FALSE);
    });
    ASSERT_TRUE(Becomes(bReaderIn, 5000ms));

    std::atomic<bool> bWriterIn{false};
    std::thread writer([&] {
        lock.Lock(TRUE);  // the main thread's reads do not count for it
        bWriterIn = true;
        lock.Unlock(TRUE);
    });
    // With the main thread's two reads gone, only the reader thread's lock still keeps the writer
    // out.
    lock.Unlock(FALSE);
    lock.Unlock(FALSE);
    EXPECT_FALSE(Becomes(bWriterIn, 100ms));
    bReleaseReader = true;
    EXPECT_TRUE(Becomes(bWriterIn, 3000ms));
    reader.join();
    writer.join();
}

TEST(RWLock, WaitingWriterGoesBeforeNewReadersButNotBeforeReadersAlreadyIn) {
    CRWLock lock;
    std::atomic<bool> bReaderIn{false};
    std::atomic<bool> bReleaseReader{false};
    std::atomic<bool> bSecondReadTaken{false};
    std::thread reader([&] {
        lock.Lock(FALSE);
        bReaderIn = true;
        while (!bReleaseReader)
            std::this_thread::sleep_for(1ms);
        // A writer waits by now: a further read lock of a reader already in
        // must not wait for it (the writer waits for this very reader).
        lock.Lock(FALSE);
        // Reached only if the second read lock was granted; otherwise reader and writer would wait
        // for each other for ever.
        bSecondReadTaken = true;
        lock.Unlock(FALSE);
        lock.Unlock(FALSE);
    });
    ASSERT_TRUE(Becomes(bReaderIn, 5000ms));

    std::atomic<int> nOrder{0};
    std::atomic<int> nWriterAt{0};
    std::atomic<int> nNewReaderAt{0};
    std::thread writer([&] {
        lock.Lock(TRUE);
        nWriterAt = ++nOrder;
        std::this_thread::sleep_for(20ms);
        lock.Unlock(TRUE);
    });
    std::this_thread::sleep_for(50ms);  // the writer is waiting now
    std::thread newReader([&] {
        lock.Lock(FALSE);
        nNewReaderAt = ++nOrder;
        lock.Unlock(FALSE);
    });
    std::this_thread::sleep_for(50ms);
    // The first reader is still in, the writer waits for it and the new reader waits behind the
    // writer, so nobody has taken a number yet.
    EXPECT_EQ(nOrder, 0);
    bReleaseReader = true;
    EXPECT_TRUE(Becomes(bSecondReadTaken, 3000ms));
    reader.join();
    writer.join();
    newReader.join();
    // The writer came first and the new reader second, though a read lock was already held when
    // the new reader asked.
    EXPECT_EQ(nWriterAt, 1);
    EXPECT_EQ(nNewReaderAt, 2);
}

TEST(RWLock, ReadUnlockWithoutReadLockIsReportedAndChangesNothing) {
    CRWLock lock;
    lock.Lock(FALSE);
    VerifyCapture capture;
    // Read locks are counted per thread id: the main thread's lock does not entitle this thread to
    // unlock, and the count stays 1.
    std::thread([&] { lock.Unlock(FALSE); }).join();
    EXPECT_TRUE(capture.Saw("m_mapReadLockCount.Lookup((DWORD_PTR)nThreadId,dwReadLockCount)"));
    EXPECT_EQ(lock.GetReadLockCount(), 1);
    lock.Unlock(FALSE);
    EXPECT_EQ(lock.GetReadLockCount(), 0);
}

TEST(RWLock, WritersExcludeEveryoneReadersShare) {
    CRWLock lock;
    long nValue = 0;  // plain: ThreadSanitizer sees any gap in the exclusion
    std::atomic<long> nReadsSeen{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 300; ++n) {
                lock.Lock(TRUE);
                ++nValue;
                lock.Unlock(TRUE);
            }
        });
        threads.emplace_back([&] {
            for (int n = 0; n < 300; ++n) {
                lock.Lock(FALSE);
                // The condition holds for each read, so the total is just the number of reads;
                // what matters is reading nValue under the shared lock.
                nReadsSeen += nValue >= 0 ? 1 : 0;
                lock.Unlock(FALSE);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Four writers with 300 increments each make 1200; two writers inside at once could lose some.
    EXPECT_EQ(nValue, 4 * 300);
    EXPECT_EQ(nReadsSeen, 4 * 300);
    EXPECT_EQ(lock.GetReadLockCount(), 0);
}

}  // namespace
