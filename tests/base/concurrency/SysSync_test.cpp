/*
 * Checks critical sections, the Interlocked functions and per-thread identity by running several
 * threads against shared variables. RunThreads starts the workers and joins them before it
 * returns, so a test can read plain results afterwards without a lock. The counting tests rest on
 * exact totals: one lost or doubled update changes the sum or leaves a wrong tally for some value.
 * Single-threaded steps pin down which value, old or new, an Interlocked function returns.
 */
#include <errno.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/sys/SysApi.h"

namespace {

// With the rounds below this gives 8 * 20000 = 160000 operations per test, well inside the range
// of a LONG.
constexpr int kSyncThreads = 8;
constexpr int kSyncRounds = 20000;

// Passes the thread's index from 0 to nThreads - 1 to fn. Each thread gets its own copy of fn, but
// the lambdas capture by reference, so the copies work on the same variables.
template <typename Fn>
void RunThreads(int nThreads, Fn fn) {
    std::vector<std::thread> threads;
    for (int i = 0; i < nThreads; i++)
        threads.emplace_back(fn, i);
    for (auto& t : threads)
        t.join();
}

TEST(CriticalSection, OwnerReentersAndOthersWaitForTheLastLeave) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);  // a recursive section lets its owner in again

    std::atomic<bool> bEntered{false};
    std::thread other([&] {
        EnterCriticalSection(&cs);
        bEntered = true;
        LeaveCriticalSection(&cs);
    });
    // Takes the depth from 2 to 1; the section stays owned by this thread.
    LeaveCriticalSection(&cs);
    // One enter is still open: the other thread must not get in, however
    // long it is given.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bEntered);
    LeaveCriticalSection(&cs);
    // The join makes sure the other thread has left the section before it is deleted.
    other.join();
    EXPECT_TRUE(bEntered);
    DeleteCriticalSection(&cs);
}

// Every thread adds to a plain counter inside the section; any gap in the
// exclusion loses increments (and ThreadSanitizer reports the race).
void CheckExclusion(BOOL bRecursive) {
    CRITICAL_SECTION cs;
    clibInitCriticalSection(bRecursive, &cs);
    long nCounter = 0;
    RunThreads(kSyncThreads, [&](int) {
        for (int i = 0; i < kSyncRounds; i++) {
            EnterCriticalSection(&cs);
            // The nested enter is made for the recursive kind alone; the plain kind is not asked
            // to let its owner in twice.
            if (bRecursive) EnterCriticalSection(&cs);
            // Read and write are separate steps so that a gap shows: two threads that both read 5
            // would both write 6, and one increment would be gone.
            long n = nCounter;
            nCounter = n + 1;
            if (bRecursive) LeaveCriticalSection(&cs);
            LeaveCriticalSection(&cs);
        }
    });
    EXPECT_EQ(nCounter, static_cast<long>(kSyncThreads) * kSyncRounds);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSection, RecursiveSectionExcludesOtherThreads) {
    CheckExclusion(TRUE);
}

TEST(CriticalSection, PlainSectionExcludesOtherThreads) {
    CheckExclusion(FALSE);
}

TEST(Interlocked, IncrementAndDecrementCountsExactly) {
    volatile LONG nUp = 0;
    volatile LONG nBalance = 0;
    RunThreads(kSyncThreads, [&](int) {
        for (int i = 0; i < kSyncRounds; i++) {
            InterlockedIncrement(&nUp);
            InterlockedIncrement(&nBalance);
            InterlockedDecrement(&nBalance);
        }
    });
    EXPECT_EQ(nUp, kSyncThreads * kSyncRounds);
    EXPECT_EQ(nBalance, 0);
}

// Each returned value is handed out once: increments return the new value,
// exchange-add the previous one.
TEST(Interlocked, ReturnedValuesAreUnique) {
    volatile LONG nIncrement = 0;
    volatile LONG nAdd = 0;
    const int nTotal = kSyncThreads * kSyncRounds;
    // New values run from 1 to 160000, so index 0 of seenNew stays unused. Previous values of an
    // add of 2 run 0, 2, 4 up to 319998, which needs twice the room. The tallies start at zero.
    std::vector<std::atomic<int>> seenNew(nTotal + 1), seenOld(2 * nTotal);
    RunThreads(kSyncThreads, [&](int) {
        for (int i = 0; i < kSyncRounds; i++) {
            LONG n = InterlockedIncrement(&nIncrement);
            // A value out of range is not counted, which keeps the index valid; it then shows up
            // as a tally missing elsewhere.
            if (n >= 1 && n <= nTotal) seenNew[n]++;
            LONG nOld = InterlockedExchangeAdd(&nAdd, 2);
            if (nOld >= 0 && nOld < 2 * nTotal) seenOld[nOld]++;
        }
    });
    for (int i = 1; i <= nTotal; i++)
        ASSERT_EQ(seenNew[i], 1) << i;
    for (int i = 0; i < 2 * nTotal; i++)
        ASSERT_EQ(seenOld[i], i % 2 == 0 ? 1 : 0) << i;
    EXPECT_EQ(nAdd, 2 * nTotal);
}

TEST(Interlocked, CompareExchangeSemantics) {
    volatile LONG n = 5;
    // The arguments are target, new value and expected value; the result is what the target held
    // before, whether or not the store took place.
    EXPECT_EQ(InterlockedCompareExchange(&n, 7, 5), 5);  // equal: stored
    EXPECT_EQ(n, 7);
    EXPECT_EQ(InterlockedCompareExchange(&n, 9, 5), 7);  // not equal: unchanged
    EXPECT_EQ(n, 7);
    EXPECT_EQ(InterlockedExchange(&n, -1), 7);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(InterlockedExchangeAdd(&n, 10), -1);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(InterlockedDecrement(&n), 8);
    EXPECT_EQ(InterlockedIncrement(&n), 9);
}

TEST(Interlocked, CompareExchangeHasOneWinner) {
    volatile LONG nSlot = 0;
    std::atomic<int> nWinners{0};
    std::atomic<int> nWinner{-1};
    RunThreads(kSyncThreads, [&](int id) {
        // id + 1 is stored because thread 0 would otherwise write 0 and leave the slot looking
        // free for a second winner.
        if (InterlockedCompareExchange(&nSlot, id + 1, 0) == 0) {
            nWinners++;
            nWinner = id;
        }
    });
    EXPECT_EQ(nWinners, 1);
    EXPECT_EQ(nSlot, nWinner + 1);
}

TEST(Interlocked, CompareExchangeLoopCountsExactly) {
    volatile LONG nCounter = 0;
    RunThreads(kSyncThreads, [&](int) {
        for (int i = 0; i < kSyncRounds; i++) {
            LONG nSeen;
            // If the counter moves between the read and the exchange, the exchange returns
            // something other than nSeen and the loop tries again: after reading 5, a counter
            // already at 6 returns 6 and stays unchanged.
            do {
                nSeen = InterlockedCompareExchange(&nCounter, 0, 0);  // a full-barrier read
            } while (InterlockedCompareExchange(&nCounter, nSeen + 1, nSeen) != nSeen);
        }
    });
    EXPECT_EQ(nCounter, kSyncThreads * kSyncRounds);
}

// Exchange passes values along: every value put in comes out exactly once,
// either as some exchange's previous value or as the final one.
TEST(Interlocked, ExchangeLosesNoValue) {
    volatile LONG nSlot = 0;
    const int nTotal = kSyncThreads * kSyncRounds;
    std::vector<std::atomic<int>> seen(nTotal + 1);
    RunThreads(kSyncThreads, [&](int id) {
        for (int i = 0; i < kSyncRounds; i++) {
            // Gives each put its own number from 1 to 160000: thread 1 starts at 20001, right
            // after thread 0's last value, 20000.
            LONG nPut = id * kSyncRounds + i + 1;
            LONG nOld = InterlockedExchange(&nSlot, nPut);
            if (nOld >= 0 && nOld <= nTotal) seen[nOld]++;
        }
    });
    // The last value put in is not returned by an exchange, so it is counted here. The initial 0
    // came out of the first exchange, which is why the tally runs from 0.
    seen[nSlot]++;
    for (int i = 0; i <= nTotal; i++)
        ASSERT_EQ(seen[i], 1) << i;
}

TEST(ThreadIdentity, LastErrorAndIdAreThreadOwn) {
    errno = EINTR;
    DWORD_PTR nMain = GetCurrentThreadId();
    DWORD_PTR nOther = 0;
    DWORD nOtherError = 0;
    std::thread t([&] {
        errno = ENOENT;
        // Read straight after errno is set, since a later library call may change errno.
        nOtherError = GetLastError();
        nOther = GetCurrentThreadId();
    });
    t.join();
    EXPECT_EQ(nOtherError, static_cast<DWORD>(ENOENT));
    // The other thread's ENOENT must not have replaced the EINTR set here before it started.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINTR));
    EXPECT_NE(nOther, nMain);
    EXPECT_EQ(GetCurrentThreadId(), nMain);
}

}  // namespace
