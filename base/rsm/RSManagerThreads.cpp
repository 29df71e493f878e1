// The resource manager's thread registry: creation, busy accounting, pause
// and resume, joining and abandoning, zombies and thread hooks.
#include <strings.h>

#include <climits>
#include <cstring>

#include "base/clib/DateTime.h"
#include "base/clib/Verify.h"
#include "base/rsm/SysRSManager.h"
#include "base/sys/Lock.h"
#include "platform/MonotonicClock.h"

namespace {

// Pausing is polled, not signalled, so a resumed thread may go on sleeping for up to about 50 ms
// before it notices.
constexpr int kPausePollMs = 50;
constexpr int kMsPerSecond = 1000;
constexpr int kExitCodeAbandoned = -1;

// Gives the context-taking operations one test for both a NULL context and a context without a
// record.
THREAD_RECORD* RecordOf(IThdCtx* pCtx) {
    return pCtx != nullptr ? pCtx->GetThreadRecord() : nullptr;
}

// Waits for the exit event as Stop's time-out says: TRUE when the thread is
// to be joined, FALSE when it must be abandoned.
template <typename WaitExit>
BOOL AwaitExit(int nTimeoutSec, WaitExit fnWaitExit) {
    // 0 and -1 both mean no limit: the exit event is not waited for at all, and the join that
    // follows does the waiting.
    if (nTimeoutSec == 0 || nTimeoutSec == -1) return TRUE;
    // The limit is tested before multiplying, so the product cannot exceed an int: 5 gives 5000
    // ms, while 2147484 with a 32-bit int gives INT_MAX.
    int nTimeoutMs = nTimeoutSec > INT_MAX / kMsPerSecond ? INT_MAX : nTimeoutSec * kMsPerSecond;
    // Catches negative time-outs other than -1: -2 becomes -2000 and then 0, so the event is only
    // polled.
    if (nTimeoutMs < 0) nTimeoutMs = 0;
    return fnWaitExit(nTimeoutMs);
}

// The end of both Stop forms: join or abandon, then the handle is gone.
BOOL FinishStop(ISysRSManager* pManager, THREAD_RECORD* pRecord, BOOL bAnswered) {
    if (bAnswered) {
        pManager->JoinThread(pRecord);
    } else {
        pManager->AbandonThread(pRecord, kExitCodeAbandoned);
    }
    // A zero handle marks the thread as stopped; a second Stop sees it and returns TRUE at once.
    pRecord->hThread = 0;
    return bAnswered;
}

}  // namespace

// A type without a case here is counted in IND_THREADS alone. BeginThreadWork and EndThreadWork
// both look the indicator up, so a record's type must not change between them or the two would
// touch different counters.
INDICATOR_LV* CSysRSManager::KindIndicator(int nThreadType) {
    switch (nThreadType) {
        case THREAD_TYPE_S:
            return &m_aLevels[IND_STHREADS];
        case THREAD_TYPE_R:
            return &m_aLevels[IND_RTHREADS];
        case THREAD_TYPE_N:
            return &m_aLevels[IND_NTHREADS];
        case THREAD_TYPE_C:
            return &m_aLevels[IND_CTHREADS];
        case THREAD_TYPE_P:
            return &m_aLevels[IND_PTHREADS];
        default:
            return nullptr;
    }
}

BOOL CSysRSManager::CreateThread(THREAD_RECORD* pRecord, CLIBTHREADPROC pfnThreadProc,
                                 void* pParam) {
    if (pRecord == nullptr) return FALSE;
    // Set before the thread exists, so this value cannot overwrite a later heartbeat from the
    // thread itself.
    pRecord->tHeartbeat = clibGetTimeMs();
    DWORD_PTR hThread = 0;
    if (clibCreateThread(pfnThreadProc, pParam, &hThread) == 0) return FALSE;
    pRecord->hThread = hThread;
    // The handle's value doubles as the id that PauseThread, SetThreadFlag and ResumeThread search
    // for.
    pRecord->nThreadId = hThread;
    CAutoLock lock(&m_csMain);
    m_lstThreads.AddTail(pRecord);
    return TRUE;
}

// EndThreadWork leaves bBusy set, so a work loop calls this after it, as DaemonProc does.
void CSysRSManager::SetThreadIdle(IThdCtx* pCtx) {
    if (THREAD_RECORD* pRecord = RecordOf(pCtx)) pRecord->bBusy = 0;
}

void CSysRSManager::ThreadHeartbeat(IThdCtx* pCtx) {
    if (THREAD_RECORD* pRecord = RecordOf(pCtx)) pRecord->tHeartbeat = clibGetTimeMs();
}

void CSysRSManager::BeginThreadWork(IThdCtx* pCtx, WORD nWorkKind, const char* pszWorkName) {
    THREAD_RECORD* pRecord = RecordOf(pCtx);
    if (pRecord == nullptr) return;
    // The wait comes before any counting, so a paused thread does not show up in the busy figures.
    // Its heartbeat is not refreshed while it waits here.
    while (pRecord->bPausable && pRecord->bPaused)
        platform::SleepMs(kPausePollMs);
    int64_t nNowMs = clibGetTimeMs();
    pRecord->tHeartbeat = nNowMs;
    if (THREAD_GROUP* pGroup = pRecord->pGroup) {
        // fetch_add returns the old count; adding 1 gives the count including this thread.
        LONG nBusy = pGroup->nBusy.fetch_add(1) + 1;
        LONG nPeak = pGroup->nPeak.load();
        // Raises the peak without a lock. A failed exchange reloads nPeak: with nBusy 5 and a peak
        // of 3, if another thread stores 4 first, the loop retries and stores 5; if it stored 6,
        // the loop ends and 6 stays.
        while (nBusy > nPeak && !pGroup->nPeak.compare_exchange_weak(nPeak, nBusy)) {
        }
    }
    clibIndicatorEnter(&m_aLevels[IND_THREADS]);
    if (INDICATOR_LV* pKind = KindIndicator(pRecord->nThreadType)) clibIndicatorEnter(pKind);
    pRecord->tWorkStart = nNowMs;
    pRecord->anWorkValue[0] = 0;
    pRecord->anWorkValue[1] = 0;
    std::memset(pRecord->anWorkCount, 0, sizeof(pRecord->anWorkCount));
    pRecord->nWorkKind = nWorkKind;
    // The whole field is cleared and at most its size less one is copied, so a name that is too
    // long is cut but still terminated.
    std::memset(pRecord->szWorkName, 0, sizeof(pRecord->szWorkName));
    if (pszWorkName != nullptr)
        std::strncpy(pRecord->szWorkName, pszWorkName, sizeof(pRecord->szWorkName) - 1);
    // Set once the fields that describe the work are filled in.
    pRecord->bBusy = 1;
    pCtx->OnBeginWork();
}

// Undoes the counting of one BeginThreadWork, so the calls must pair up; an extra call would push
// the group and indicator counts too low. The peak is left as it is.
void CSysRSManager::EndThreadWork(IThdCtx* pCtx) {
    THREAD_RECORD* pRecord = RecordOf(pCtx);
    CLIB_VERIFY(pRecord != nullptr);
    if (pRecord == nullptr) return;
    // Runs while the thread is still counted busy, the mirror of OnBeginWork, which runs after the
    // counting.
    pCtx->OnEndWork();
    if (pRecord->pGroup != nullptr) pRecord->pGroup->nBusy.fetch_sub(1);
    clibIndicatorLeave(&m_aLevels[IND_THREADS]);
    if (INDICATOR_LV* pKind = KindIndicator(pRecord->nThreadType)) clibIndicatorLeave(pKind);
}

void CSysRSManager::JoinThread(THREAD_RECORD* pRecord) {
    if (pRecord == nullptr || pRecord->hThread == 0) return;
    // The wait is made outside m_csMain because the ending thread may still need it: the daemon
    // takes it in CleanZombies, and holding it here would leave both waiting for ever.
    clibJoinThread(pRecord->hThread, nullptr);
    {
        CAutoLock lock(&m_csMain);
        m_lstThreads.RemoveValue(pRecord);
    }
    // With the thread gone, the record is cleared so that its old id no longer matches and it can
    // be started again.
    pRecord->bQuit = 0;
    pRecord->nThreadId = 0;
    pRecord->tHeartbeat = 0;
    pRecord->hThread = 0;
}

// Unlike JoinThread, this clears only the handle; the id, the quit flag and the heartbeat keep
// their values.
void CSysRSManager::AbandonThread(THREAD_RECORD* pRecord, int nExitCode) {
    if (pRecord == nullptr || pRecord->hThread == 0) return;
    {
        // The lock's scope must end before AddZombieThread, which takes the same non-recursive
        // section.
        CAutoLock lock(&m_csMain);
        m_lstThreads.RemoveValue(pRecord);
    }
    AddZombieThread(pRecord->hThread, nExitCode);
    pRecord->hThread = 0;
}

void CSysRSManager::AddZombieThread(DWORD_PTR hThread, int) {
    CAutoLock lock(&m_csMain);
    m_lstZombies.AddTail(hThread);
}

void CSysRSManager::CleanZombies(BOOL bAll) {
    CAutoLock lock(&m_csMain);
    for (TClibPosition pos = m_lstZombies.GetHeadPosition(); pos != nullptr;) {
        // GetNext moves pos on before anything is removed, so RemoveAt never takes away the node
        // the walk continues from.
        TClibPosition posThis = pos;
        DWORD_PTR hThread = m_lstZombies.GetNext(pos);
        if (bAll) {
            clibCloseThreadHandle(hThread);
            m_lstZombies.RemoveAt(posThis);
        } else if (clibIsThreadEnded(hThread)) {
            m_lstZombies.RemoveAt(posThis);
        }
    }
}

int CSysRSManager::GetZombieCount() {
    CAutoLock lock(&m_csMain);
    return m_lstZombies.GetCount();
}

THREAD_RECORD* CSysRSManager::GetNextThread(TClibPosition& rPosition) {
    return m_lstThreads.GetNext(rPosition);
}

THREAD_RECORD* CSysRSManager::FindThreadById(DWORD_PTR nThreadId) {
    for (TClibPosition pos = m_lstThreads.GetHeadPosition(); pos != nullptr;) {
        THREAD_RECORD* pRecord = m_lstThreads.GetNext(pos);
        // A record that is not pausable is passed over even when its id matches, so pausing,
        // marking and resuming such a thread silently do nothing.
        if (pRecord->nThreadId == nThreadId && pRecord->bPausable) return pRecord;
    }
    return nullptr;
}

void CSysRSManager::PauseThread(DWORD_PTR nThreadId) {
    CAutoLock lock(&m_csMain);
    if (THREAD_RECORD* pRecord = FindThreadById(nThreadId)) pRecord->bPaused = 1;
}

void CSysRSManager::SetThreadFlag(DWORD_PTR nThreadId) {
    CAutoLock lock(&m_csMain);
    if (THREAD_RECORD* pRecord = FindThreadById(nThreadId)) pRecord->bMarked = 1;
}

void CSysRSManager::ResumeThread(DWORD_PTR nThreadId) {
    CAutoLock lock(&m_csMain);
    if (THREAD_RECORD* pRecord = FindThreadById(nThreadId)) {
        pRecord->bPaused = 0;
        pRecord->bMarked = 0;
    }
}

CSysRSManager::THREAD_HOOK* CSysRSManager::FindHook(const char* pszName, TClibPosition* pPosition) {
    if (pszName == nullptr) return nullptr;
    for (TClibPosition pos = m_lstHooks.GetHeadPosition(); pos != nullptr;) {
        // Kept because GetNext advances pos, while RemoveThreadHook needs the position of the
        // match itself.
        TClibPosition posThis = pos;
        THREAD_HOOK* pHook = m_lstHooks.GetNext(pos);
        if (strcasecmp(pHook->strName.Str(), pszName) == 0) {
            if (pPosition != nullptr) *pPosition = posThis;
            return pHook;
        }
    }
    return nullptr;
}

BOOL CSysRSManager::AddThreadHook(const char* pszName, void* pUserData, PFN_THREADHOOK pfnOnStart,
                                  PFN_THREADHOOK pfnOnEnd) {
    // Search and append share one lock, so two threads cannot both add a hook of the same name.
    CAutoLock lock(&m_csMain);
    if (FindHook(pszName, nullptr) != nullptr) return FALSE;
    THREAD_HOOK* pHook = new THREAD_HOOK{TClibStr(pszName), pUserData, pfnOnStart, pfnOnEnd};
    m_lstHooks.AddTail(pHook);
    return TRUE;
}

BOOL CSysRSManager::RemoveThreadHook(const char* pszName) {
    THREAD_HOOK* pHook;
    {
        CAutoLock lock(&m_csMain);
        TClibPosition pos = nullptr;
        pHook = FindHook(pszName, &pos);
        if (pHook == nullptr) return FALSE;
        m_lstHooks.RemoveAt(pos);
    }
    // The hook is already unlinked, so it can be freed after the section is left.
    delete pHook;
    return TRUE;
}

void CSysRSManager::OnThreadStart(IThdCtx* pCtx, void* pParam) {
    if (pCtx != nullptr) pCtx->OnThreadStart(pParam);
    // Hooks are added before threads run; the list is read without the section.
    for (TClibPosition pos = m_lstHooks.GetHeadPosition(); pos != nullptr;) {
        THREAD_HOOK* pHook = m_lstHooks.GetNext(pos);
        if (pHook->pfnOnStart != nullptr) pHook->pfnOnStart(pHook->pUserData);
    }
}

void CSysRSManager::OnThreadEnd(IThdCtx* pCtx) {
    for (TClibPosition pos = m_lstHooks.GetHeadPosition(); pos != nullptr;) {
        THREAD_HOOK* pHook = m_lstHooks.GetNext(pos);
        if (pHook->pfnOnEnd != nullptr) pHook->pfnOnEnd(pHook->pUserData);
    }
    // The context comes last here and first in OnThreadStart, so the hooks' callbacks run inside
    // the context's own start and end.
    if (pCtx != nullptr) pCtx->OnThreadEnd();
}

// --- Lite threads ---------------------------------------------------------
// The start and stop of CLiteThread and CLiteThreadEx (base/sys/LiteThread.h)
// go through the manager, so their bodies live here, above sys.

BOOL CLiteThread::Start(ISysRSManager* pManager, CLIBTHREADPROC pfnThreadProc, void* pParam) {
    CLIB_VERIFY_TEXT(pManager != nullptr, "pISysRSManager != NULL");
    if (pManager == nullptr) return FALSE;
    // The manager's list keeps the address of m_record until the thread is joined or abandoned, so
    // this object must stay in place until Stop.
    return pManager->CreateThread(&m_record, pfnThreadProc, pParam);
}

BOOL CLiteThread::Stop(ISysRSManager* pManager, int nTimeoutSec) {
    // Comes before the manager check, so stopping a thread that is not running succeeds even with
    // a NULL manager.
    if (m_record.hThread == 0) return TRUE;
    CLIB_VERIFY_TEXT(pManager != nullptr, "pISysRSManager != NULL");
    if (pManager == nullptr) return FALSE;
    // Must precede the wait: the thread leaves its loop on this event and then sets m_evExit, as
    // DaemonProc shows.
    m_evStop.SetEvent(FALSE, 1);
    BOOL bAnswered = AwaitExit(nTimeoutSec, [this](int nMs) { return m_evExit.WaitEvent(nMs); });
    BOOL bResult = FinishStop(pManager, &m_record, bAnswered);
    // Both events are cleared for the next Start; a stop event still set would end a loop like the
    // daemon's at its first wait.
    m_evExit.ResetEvent();
    m_evStop.ResetEvent();
    return bResult;
}

BOOL CLiteThreadEx::Start(ISysRSManager* pManager, CLIBTHREADPROC pfnThreadProc, void* pParam) {
    CLIB_VERIFY_TEXT(pManager != nullptr, "pISysRSManager != NULL");
    if (pManager == nullptr) return FALSE;
    return pManager->CreateThread(&m_record, pfnThreadProc, pParam);
}

// Follows the same steps as CLiteThread::Stop, but through event sets, where this thread uses
// index 0 of both m_evStops and m_evExits. FALSE means that the thread was abandoned or the
// manager was NULL.
BOOL CLiteThreadEx::Stop(ISysRSManager* pManager, int nTimeoutSec) {
    if (m_record.hThread == 0) return TRUE;
    CLIB_VERIFY_TEXT(pManager != nullptr, "pISysRSManager != NULL");
    if (pManager == nullptr) return FALSE;
    m_evStops.SetEvent(0, FALSE, 1);
    BOOL bAnswered =
        AwaitExit(nTimeoutSec, [this](int nMs) { return m_evExits.WaitEvent(0, nMs); });
    BOOL bResult = FinishStop(pManager, &m_record, bAnswered);
    // TakeEvent on index 0 stands where CLiteThread resets its events, after the join or
    // abandonment.
    m_evExits.TakeEvent(0);
    m_evStops.TakeEvent(0);
    return bResult;
}
