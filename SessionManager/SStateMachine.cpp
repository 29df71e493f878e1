/*
 * Runs events against a constant table of rows. ProcessEvent finds the row for the event in the
 * current state, calls its handler through OnTransition, and maps the result to a next state and a
 * follow-up event, which it processes by calling itself. QueueEvent parks events on a row; they
 * run when a chain ends with status 0 in that row's state, or when RunQueuedEvents is called for
 * it. State, run counts and queues share m_lock, which is let go before a handler is called. Init
 * must bind a table before a lookup can succeed.
 */
#include "SessionManager/SStateMachine.h"

#include "SessionManager/AppCore.h"
#include "base/sys/Lock.h"

namespace qim::mobile {

namespace {
constexpr int kQueueBlockSize = 10;
}  // namespace

CSStateMachine::CSStateMachine()
    : m_pTable(nullptr), m_nRowCount(0), m_nState(-1), m_nPrevState(-1), m_pSlots(nullptr) {
    clibInitCriticalSection(TRUE, &m_lock);
}

CSStateMachine::CSStateMachine(const STransitionRow* pTable, WORD nRowCount, int nInitialState)
    : CSStateMachine() {
    Init(pTable, nRowCount, nInitialState);
}

CSStateMachine::~CSStateMachine() {
    if (m_pSlots != nullptr) {
        for (int i = 0; i < m_nRowCount; ++i)
            FreeQueue(m_pSlots[i].pQueue);
        delete[] m_pSlots;
    }
    DeleteCriticalSection(&m_lock);
}

void CSStateMachine::FreeQueue(TClibList<void*>* pQueue) {
    if (pQueue == nullptr) return;
    while (pQueue->GetCount() > 0)
        delete static_cast<SQueuedEvent*>(pQueue->RemoveHead());
    delete pQueue;
}

void CSStateMachine::Init(const STransitionRow* pTable, WORD nRowCount, int nInitialState) {
    CAutoLock lock(&m_lock);
    if (m_pTable != nullptr || pTable == nullptr) return;
    m_pTable = pTable;
    m_nRowCount = nRowCount;
    m_nState = nInitialState;
    // The parentheses zero the slots, so rows without a queue hold a null pointer, which FreeQueue
    // and QueuedEventCount accept, and run counts start at 0.
    m_pSlots = new STransitionSlot[nRowCount]();
    for (int i = 0; i < nRowCount; ++i)
        if (pTable[i].nMode == kRowQueueable)
            m_pSlots[i].pQueue = new TClibList<void*>(kQueueBlockSize);
}

int CSStateMachine::FindRow(int nEvent, int nState) const {
    if (nState == -1) nState = m_nState;
    for (int i = 0; i < m_nRowCount; ++i)
        if (m_pTable[i].nEvent == nEvent && m_pTable[i].nState == nState) return i;
    return -1;
}

int CSStateMachine::FindTransition(int nEvent, int nState) {
    CAutoLock lock(&m_lock);
    return FindRow(nEvent, nState);
}

int CSStateMachine::GetCurrentState() {
    CAutoLock lock(&m_lock);
    return m_nState;
}

int CSStateMachine::GetPrevState() {
    CAutoLock lock(&m_lock);
    return m_nPrevState;
}

void CSStateMachine::SetState(int nState) {
    CAutoLock lock(&m_lock);
    if (nState == m_nState) return;  // staying does not re-arm run-once rows
    m_nPrevState = m_nState;
    m_nState = nState;
    for (int i = 0; i < m_nRowCount; ++i)
        if (m_pTable[i].nMode == kRowOnce && m_pTable[i].nState == nState)
            m_pSlots[i].nRunCount = 0;
}

int CSStateMachine::ProcessEvent(int nEvent, void* pJob) {
    CAutoLock lock(&m_lock);
    int nRow = FindRow(nEvent, -1);
    if (nRow < 0) return kCoreNoTransition;
    const STransitionRow* pRow = &m_pTable[nRow];
    if (pRow->pfnHandler == nullptr) return kCoreBadPointer;
    if (pRow->nMode == kRowOnce && m_pSlots[nRow].nRunCount != 0) return kCoreReentered;
    int nState = m_nState;
    // pRow stays usable without the lock, since the table is constant and bound once. nState was
    // copied above because another thread may change m_nState while the handler runs.
    lock.Unlock();

    int nResult = OnTransition(pRow->pfnHandler, nEvent, nState, pJob);

    lock.Lock(&m_lock);
    // The handler may have moved the machine: the bookkeeping follows the
    // state that is current now.
    nRow = FindRow(nEvent, -1);
    if (nRow < 0) return kCoreNoTransition;
    pRow = &m_pTable[nRow];
    // The count goes to the row found after the handler. If the handler moved the machine from
    // state 1 to state 2, the event's row in state 2 is counted and its outcomes are searched.
    ++m_pSlots[nRow].nRunCount;
    const STransitionNext* pNext = nullptr;
    for (int i = 0; i < pRow->nNextCount && i < kRowOutcomes; ++i) {
        if (pRow->aNext[i].nResult == nResult) {
            pNext = &pRow->aNext[i];
            break;
        }
    }
    // A result that no outcome answers ends the chain with 0: this call neither changes the state
    // nor runs parked events.
    if (pNext == nullptr) return kCoreOk;
    SetState(pNext->nNextState);
    lock.Unlock();

    int nChain = ProcessEvent(pNext->nNextEvent, pJob);
    if (nChain != kCoreOk) return nChain;
    // The state is read afresh, since the follow-up chain may have moved on from nNextState.
    return RunQueuedEvents(GetCurrentState());
}

int CSStateMachine::QueueEvent(int nEvent, int nState, void* pJob) {
    CAutoLock lock(&m_lock);
    int nRow = FindRow(nEvent, nState);
    if (nRow < 0) return kCoreNoTransition;
    if (m_pTable[nRow].nMode != kRowQueueable) return kCoreNotQueueable;
    if (m_pSlots[nRow].pQueue == nullptr) return kCoreBadPointer;
    m_pSlots[nRow].pQueue->AddTail(
        new SQueuedEvent{nEvent, nState == -1 ? m_nState : nState, pJob});
    return kCoreOk;
}

int CSStateMachine::QueuedEventCount(int nEvent, int nState) {
    CAutoLock lock(&m_lock);
    const int nRow = FindRow(nEvent, nState);
    if (nRow < 0 || m_pSlots[nRow].pQueue == nullptr) return 0;
    return static_cast<int>(m_pSlots[nRow].pQueue->GetCount());
}

int CSStateMachine::RunQueuedEvents(int nState) {
    for (int i = 0; i < m_nRowCount; ++i) {
        if (m_pTable[i].nMode != kRowQueueable || m_pTable[i].nState != nState) continue;
        // Take the row's events out under the lock, run them outside it.
        TClibList<void*> pending(kQueueBlockSize);
        {
            CAutoLock lock(&m_lock);
            TClibList<void*>* pQueue = m_pSlots[i].pQueue;
            if (pQueue == nullptr) return kCoreBadPointer;
            // Emptying the queue first means that an event which a handler parks on this row
            // during the run waits for a later run.
            while (pQueue->GetCount() > 0)
                pending.AddTail(pQueue->RemoveHead());
        }
        int nResult = kCoreOk;
        while (pending.GetCount() > 0) {
            auto* pEvent = static_cast<SQueuedEvent*>(pending.RemoveHead());
            if (nResult == kCoreOk) nResult = ProcessEvent(pEvent->nEvent, pEvent->pJob);
            delete pEvent;  // after a failure the rest are dropped unrun
        }
        if (nResult != kCoreOk) return nResult;
    }
    return kCoreOk;
}

int CSStateMachine::RunQueuedEventsAs(int nState) {
    int nBefore = GetCurrentState();
    {
        CAutoLock lock(&m_lock);
        // Written directly and not through SetState, so m_nPrevState and the run counts stay as
        // they were.
        m_nState = nState;
    }
    RunQueuedEvents(nState);
    CAutoLock lock(&m_lock);
    // Replaces whatever state the parked events led to.
    m_nState = nBefore;
    return kCoreOk;
}

}  // namespace qim::mobile
