#include "base/sys/Lock.h"

#include "base/clib/Verify.h"

namespace {

// Addresses below this are small integers passed by mistake.
constexpr DWORD_PTR kLowestSectionAddress = 0x10000;

}  // namespace

CAutoLock::CAutoLock(LPCRITICAL_SECTION pLock) : m_pLock(nullptr) {
    Lock(pLock);
}

void CAutoLock::Lock(LPCRITICAL_SECTION pLock) {
    m_pLock = pLock;
    if (m_pLock == nullptr) return;
    bool bPlausible = reinterpret_cast<DWORD_PTR>(m_pLock) >= kLowestSectionAddress;
    CLIB_VERIFY_TEXT(bPlausible, "(HIDWORD((DWORD_PTR)m_pLock)|HIWORD((DWORD_PTR)m_pLock))!=0");
    // Entering such an address would only crash; hold nothing instead.
    if (!bPlausible) {
        m_pLock = nullptr;
        return;
    }
    EnterCriticalSection(m_pLock);
}

CParallelLock::CParallelLock(int nMaxEntered, int nMaxRunning, int nWaitMs)
    : m_nMaxEntered(nMaxEntered),
      m_nMaxRunning(nMaxRunning),
      m_nWaitMs(nWaitMs),
      m_nEntered(0),
      m_nRunning(0),
      m_events(2, 0) {
    InitializeCriticalSection(&m_cs);
}

CParallelLock::~CParallelLock() {
    DeleteCriticalSection(&m_cs);
}

bool CParallelLock::TryRun() {
    if (m_nRunning >= m_nMaxRunning) return false;
    ++m_nRunning;
    return true;
}

int CParallelLock::Enter() {
    {
        CAutoLock lock(&m_cs);
        if (m_nEntered >= m_nMaxEntered) return PLOCK_FULL;
        ++m_nEntered;
        if (TryRun()) return PLOCK_RUN;
    }
    int nResult = WaitForSlot();
    if (nResult != PLOCK_RUN) {
        CAutoLock lock(&m_cs);
        --m_nEntered;
    }
    return nResult;
}

int CParallelLock::WaitForSlot() {
    if (m_nWaitMs == 0) return PLOCK_TIMEOUT;
    for (;;) {
        switch (m_events.WaitForAny(m_nWaitMs)) {
            case kEventCancel:
                return PLOCK_CANCELLED;
            case -1:
                return PLOCK_TIMEOUT;
            case kEventFreed: {
                CAutoLock lock(&m_cs);
                if (TryRun()) return PLOCK_RUN;
                break;  // another caller took the place: wait again
            }
            default:
                return PLOCK_BAD_EVENT;
        }
    }
}

void CParallelLock::Leave() {
    CAutoLock lock(&m_cs);
    --m_nEntered;
    --m_nRunning;
    m_events.SetEvent(kEventFreed, FALSE, 1);
}

void CParallelLock::CancelWaiters() {
    CAutoLock lock(&m_cs);
    m_events.SetEvent(kEventCancel, TRUE, m_nRunning > 0 ? m_nRunning : 1);
}

int CParallelLock::GetEnteredCount() const {
    CAutoLock lock(&m_cs);
    return m_nEntered;
}

int CParallelLock::GetRunningCount() const {
    CAutoLock lock(&m_cs);
    return m_nRunning;
}

CRWLock::CRWLock()
    : m_bWriterPreference(TRUE),
      m_nReadLocks(0),
      m_nWritersWaiting(0),
      m_nReadersWaiting(0),
      m_nWriter(0),
      m_nWriteDepth(0) {
    m_mapReadLockCount.reserve(kReadCountSlots);
    InitializeCriticalSection(&m_cs);
}

CRWLock::~CRWLock() {
    DeleteCriticalSection(&m_cs);
}

DWORD CRWLock::OwnReadCount(DWORD_PTR nThreadId) const {
    auto it = m_mapReadLockCount.find(nThreadId);
    return it != m_mapReadLockCount.end() ? it->second : 0;
}

void CRWLock::Lock(BOOL bExclusive) {
    DWORD_PTR nThreadId = GetCurrentThreadId();
    EnterCriticalSection(&m_cs);
    if (bExclusive) {
        while (static_cast<DWORD>(m_nReadLocks) != OwnReadCount(nThreadId)) {
            // Signals left from releases nobody waited for must not cut the
            // wait short; releases need the section, so none is missed here.
            m_evReadReleased.ResetEvent();
            ++m_nWritersWaiting;
            LeaveCriticalSection(&m_cs);
            m_evReadReleased.WaitEvent(kWaitSliceMs);
            EnterCriticalSection(&m_cs);
            --m_nWritersWaiting;
        }
        // Return holding the section: it is the write lock.
        m_nWriter = nThreadId;
        ++m_nWriteDepth;
        return;
    }
    // A thread that already holds a read or the write lock never waits for
    // writers: they wait for it, and both would wait forever.
    bool bHolder = m_nWriter == nThreadId || OwnReadCount(nThreadId) > 0;
    while (m_bWriterPreference && m_nWritersWaiting > 0 && !bHolder) {
        m_evWriteReleased.ResetEvent();
        ++m_nReadersWaiting;
        LeaveCriticalSection(&m_cs);
        m_evWriteReleased.WaitEvent(kWaitSliceMs);
        EnterCriticalSection(&m_cs);
        --m_nReadersWaiting;
    }
    ++m_mapReadLockCount[nThreadId];
    ++m_nReadLocks;
    LeaveCriticalSection(&m_cs);
}

void CRWLock::Unlock(BOOL bExclusive) {
    if (bExclusive) {
        // The caller holds the section since Lock(TRUE).
        if (--m_nWriteDepth == 0) m_nWriter = 0;
        m_evWriteReleased.SetEvent(TRUE, m_nReadersWaiting > 0 ? m_nReadersWaiting : 1);
        LeaveCriticalSection(&m_cs);
        return;
    }
    DWORD_PTR nThreadId = GetCurrentThreadId();
    EnterCriticalSection(&m_cs);
    auto it = m_mapReadLockCount.find(nThreadId);
    bool bHeld = it != m_mapReadLockCount.end();
    CLIB_VERIFY_TEXT(bHeld, "m_mapReadLockCount.Lookup((DWORD_PTR)nThreadId,dwReadLockCount)");
    if (bHeld) {
        if (it->second <= 1) {
            m_mapReadLockCount.erase(it);
        } else {
            --it->second;
        }
        --m_nReadLocks;
        m_evReadReleased.SetEvent(FALSE, 1);
    }
    LeaveCriticalSection(&m_cs);
}

int CRWLock::GetReadLockCount() const {
    CAutoLock lock(&m_cs);
    return m_nReadLocks;
}
