#include "base/sys/LiteThread.h"

#include <cstring>

namespace {

void InitRecord(THREAD_RECORD* pRecord, int nThreadType, const char* pszName) {
    pRecord->nThreadType = nThreadType;
    if (pszName != nullptr)
        std::strncpy(pRecord->szThreadName, pszName, sizeof(pRecord->szThreadName) - 1);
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

void CLiteThread::RequestStop() {
    if (m_pStopEvents != nullptr) {
        m_pStopEvents->SetEvent(0, TRUE, 1);
    } else {
        m_evStop.SetEvent(TRUE, 1);
    }
}

CLiteThreadEx::CLiteThreadEx(int nExitEvents, int nStopEvents, int nReserved, int nThreadType,
                             const char* pszName)
    : m_evExits(nExitEvents, nReserved), m_evStops(nStopEvents, nReserved) {
    InitRecord(&m_record, nThreadType, pszName);
}
