#include "base/sys/LiteThread.h"

#include <climits>
#include <cstring>

#include "base/clib/Verify.h"
#include "base/rsm/SysRSManager.h"

namespace {

constexpr int kMsPerSecond = 1000;
constexpr int kExitCodeAbandoned = -1;

void InitRecord(THREAD_RECORD* pRecord, int nThreadType, const char* pszName) {
    pRecord->nThreadType = nThreadType;
    if (pszName != nullptr)
        std::strncpy(pRecord->szThreadName, pszName, sizeof(pRecord->szThreadName) - 1);
}

// Waits for the exit event as Stop's time-out says: TRUE when the thread is
// to be joined, FALSE when it must be abandoned.
template <typename WaitExit>
BOOL AwaitExit(int nTimeoutSec, WaitExit fnWaitExit) {
    if (nTimeoutSec == 0 || nTimeoutSec == -1) return TRUE;
    int nTimeoutMs = nTimeoutSec > INT_MAX / kMsPerSecond ? INT_MAX : nTimeoutSec * kMsPerSecond;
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
    pRecord->hThread = 0;
    return bAnswered;
}

}  // namespace

THREAD_RECORD::THREAD_RECORD()
    : nThreadType(0),
      hThread(0),
      tHeartbeat(0),
      nThreadId(0),
      bBusy(0),
      tWorkStart(0),
      anWorkValue{0, 0},
      nWorkKind(0),
      szWorkName{},
      anWorkCount{0, 0, 0},
      szThreadName{},
      bPausable(1),
      bQuit(0),
      pGroup(nullptr),
      cbSize(static_cast<int32_t>(sizeof(THREAD_RECORD))),
      bPaused(0),
      bMarked(0) {}

CLiteThread::CLiteThread(int nThreadType, const char* pszName, CMultiEvent* pStopEvents)
    : m_pStopEvents(pStopEvents) {
    InitRecord(&m_record, nThreadType, pszName);
}

BOOL CLiteThread::Start(ISysRSManager* pManager, CLIBTHREADPROC pfnThreadProc, void* pParam) {
    CLIB_VERIFY_TEXT(pManager != nullptr, "pISysRSManager != NULL");
    if (pManager == nullptr) return FALSE;
    return pManager->CreateThread(&m_record, pfnThreadProc, pParam);
}

void CLiteThread::RequestStop() {
    if (m_pStopEvents != nullptr) {
        m_pStopEvents->SetEvent(0, TRUE, 1);
    } else {
        m_evStop.SetEvent(TRUE, 1);
    }
}

BOOL CLiteThread::Stop(ISysRSManager* pManager, int nTimeoutSec) {
    if (m_record.hThread == 0) return TRUE;
    CLIB_VERIFY_TEXT(pManager != nullptr, "pISysRSManager != NULL");
    if (pManager == nullptr) return FALSE;
    m_evStop.SetEvent(FALSE, 1);
    BOOL bAnswered = AwaitExit(nTimeoutSec, [this](int nMs) { return m_evExit.WaitEvent(nMs); });
    BOOL bResult = FinishStop(pManager, &m_record, bAnswered);
    m_evExit.ResetEvent();
    m_evStop.ResetEvent();
    return bResult;
}

CLiteThreadEx::CLiteThreadEx(int nExitEvents, int nStopEvents, int nReserved, int nThreadType,
                             const char* pszName)
    : m_evExits(nExitEvents, nReserved), m_evStops(nStopEvents, nReserved) {
    InitRecord(&m_record, nThreadType, pszName);
}

BOOL CLiteThreadEx::Start(ISysRSManager* pManager, CLIBTHREADPROC pfnThreadProc, void* pParam) {
    CLIB_VERIFY_TEXT(pManager != nullptr, "pISysRSManager != NULL");
    if (pManager == nullptr) return FALSE;
    return pManager->CreateThread(&m_record, pfnThreadProc, pParam);
}

BOOL CLiteThreadEx::Stop(ISysRSManager* pManager, int nTimeoutSec) {
    if (m_record.hThread == 0) return TRUE;
    CLIB_VERIFY_TEXT(pManager != nullptr, "pISysRSManager != NULL");
    if (pManager == nullptr) return FALSE;
    m_evStops.SetEvent(0, FALSE, 1);
    BOOL bAnswered =
        AwaitExit(nTimeoutSec, [this](int nMs) { return m_evExits.WaitEvent(0, nMs); });
    BOOL bResult = FinishStop(pManager, &m_record, bAnswered);
    m_evExits.TakeEvent(0);
    m_evStops.TakeEvent(0);
    return bResult;
}
