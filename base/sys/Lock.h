// Locks over critical sections and counting events: the scoped lock used
// throughout the core, an admission lock that lets a bounded number of
// callers run and a bounded number wait, and a reader-writer lock that
// counts read locks per thread.
#pragma once

#include <unordered_map>

#include "base/sys/Event.h"
#include "base/sys/SysApi.h"

// Holds a critical section (not owned) for its lifetime. Used on the stack by
// one thread: the one guard idiom over the base's locks.
class SCOPED_CAPABILITY CAutoLock {
public:
    // Remembers the section and, when it is not NULL, enters it. An address
    // below 0x10000 is reported and neither entered nor remembered.
    explicit CAutoLock(LPCRITICAL_SECTION pLock) ACQUIRE(*pLock);
    virtual ~CAutoLock() RELEASE() NO_THREAD_SAFETY_ANALYSIS { Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

    // Leaves the section held, if any, and forgets it.
    void Unlock() RELEASE() NO_THREAD_SAFETY_ANALYSIS {
        if (m_pLock != nullptr) {
            LeaveCriticalSection(m_pLock);
            m_pLock = nullptr;
        }
    }
    // Remembers and enters a section; only while none is held.
    void Lock(LPCRITICAL_SECTION pLock) ACQUIRE(*pLock);

private:
    LPCRITICAL_SECTION m_pLock;
};

// Results of CParallelLock::Enter and CParallelLock::WaitForSlot.
enum {
    PLOCK_RUN = 0,        // the caller may run (and must Leave)
    PLOCK_TIMEOUT = 1,    // no place within the wait time, or waiting not allowed
    PLOCK_CANCELLED = 2,  // CancelWaiters ended the wait
    PLOCK_BAD_EVENT = 3,  // the wait returned an unexpected event
    PLOCK_FULL = 4,       // nMaxEntered callers are already inside or waiting
};

// Lets at most nMaxRunning callers run and at most nMaxEntered be inside or
// waiting. Any thread may call every operation.
class CParallelLock {
public:
    // nWaitMs: how long a caller waits for a place (0: not at all, -1: no limit).
    CParallelLock(int nMaxEntered, int nMaxRunning, int nWaitMs);
    virtual ~CParallelLock();
    CParallelLock(const CParallelLock&) = delete;
    CParallelLock& operator=(const CParallelLock&) = delete;

    // One of the PLOCK_ results; only PLOCK_RUN must be paired with Leave.
    int Enter();
    // The waiting part of Enter for a caller already counted as entered:
    // PLOCK_TIMEOUT at once when waiting is not allowed; otherwise PLOCK_RUN,
    // PLOCK_TIMEOUT, PLOCK_CANCELLED or PLOCK_BAD_EVENT. The entered count is
    // left alone.
    int WaitForSlot();
    // Gives the place back and wakes one waiter.
    void Leave();
    // Makes the waiters give up with PLOCK_CANCELLED.
    void CancelWaiters();

    int GetEnteredCount() const;
    int GetRunningCount() const;

private:
    enum { kEventCancel = 0, kEventFreed = 1 };

    // Under the section: takes a running place when one is free.
    bool TryRun();

    mutable CRITICAL_SECTION m_cs;  // recursive; guards the two counters
    const int m_nMaxEntered;
    const int m_nMaxRunning;
    const int m_nWaitMs;
    int m_nEntered;
    int m_nRunning;
    CMultiEvent m_events;
};

// A reader-writer lock with writer preference. The write lock is a recursive
// critical section, so its holder may take further write and read locks, and
// a thread that holds every read lock may take the write lock. Read locks are
// counted per thread. Waits run in slices of one second, so a waiter notices
// a release within a second even when the wake-up went to another waiter.
// Any thread may call every operation.
class CRWLock {
public:
    CRWLock();
    virtual ~CRWLock();
    CRWLock(const CRWLock&) = delete;
    CRWLock& operator=(const CRWLock&) = delete;

    // TRUE: the write lock; FALSE: a read lock.
    void Lock(BOOL bExclusive);
    // Releases what Lock took with the same flag. A read unlock by a thread
    // that holds no read lock is reported and changes nothing.
    void Unlock(BOOL bExclusive);

    int GetReadLockCount() const;  // all threads together

private:
    static constexpr int kWaitSliceMs = 1000;
    static constexpr size_t kReadCountSlots = 256;  // threads counted before the map grows

    DWORD OwnReadCount(DWORD_PTR nThreadId) const;  // under m_cs

    BOOL m_bWriterPreference;  // TRUE; nothing changes it
    // Thread id -> read locks held; guarded by m_cs.
    std::unordered_map<DWORD_PTR, DWORD> m_mapReadLockCount;
    int m_nReadLocks;               // guarded by m_cs
    int m_nWritersWaiting;          // guarded by m_cs
    int m_nReadersWaiting;          // guarded by m_cs
    DWORD_PTR m_nWriter;            // thread holding the write lock, 0 for none; guarded by m_cs
    int m_nWriteDepth;              // guarded by m_cs
    mutable CRITICAL_SECTION m_cs;  // the write lock itself
    CSingleEvent m_evReadReleased;
    CSingleEvent m_evWriteReleased;
};
