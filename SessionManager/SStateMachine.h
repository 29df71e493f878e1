// CSStateMachine: the table-driven state machine under every network session
// of the core. A constant table of transition rows says, for an event in a
// state, which handler runs, whether the row may run again, whether the event
// may be parked for later, and how the handler's result picks the next state
// and a follow-up event. The base owns lookup, dispatch, chaining, run counts
// and the queues of parked events; the derived class owns the table, the
// handlers and the meaning of events and states.
//
// Threads: any thread may call every operation. One recursive lock guards
// the state, the run counts and the queues; it is released around every
// handler call and every follow-up event, so handlers never run under it and
// may re-enter the machine on their thread, and two threads may run handlers
// of one machine at once (the derived class guards its own data). Results
// are indexes of the core's result table (CoreResultText): 0 done, 8 a row
// without handler or queue, 14 no row for the event in the state, 16 parking
// on a row that does not allow it, 17 a run-once row that has run already.
#pragma once

#include "base/coll/ClibList.h"
#include "base/sys/SysApi.h"

namespace qim::mobile {

class CSStateMachine;

// Identifies one handler of the derived class (a member of it, cast to the
// base); null for a row without handler.
typedef int (CSStateMachine::*PFN_TRANSITION)(int nEvent, int nState, void* pJob);

// Row modes.
enum {
    kRowOnce = 0,       // at most once per entry into its state
    kRowRepeat = 1,     // every time
    kRowQueueable = 2,  // every time, and the event may be parked on the row
};
constexpr int kRowOutcomes = 3;

struct STransitionNext {
    int nResult;     // the handler's result this outcome answers
    int nNextEvent;  // processed once nNextState is entered
    int nNextState;
};

// One row of a constant table. (nEvent, nState) identifies it; of two rows
// with the same pair the first wins.
struct STransitionRow {
    int nEvent;
    int nState;
    PFN_TRANSITION pfnHandler;
    int nMode;  // kRow*
    STransitionNext aNext[kRowOutcomes];
    WORD nNextCount;  // outcomes in use, 0 to 3
};

class CSStateMachine {
public:
    CSStateMachine();
    CSStateMachine(const STransitionRow* pTable, WORD nRowCount, int nInitialState);
    // Frees the row queues (parked jobs are not touched) and the slots.
    virtual ~CSStateMachine();
    CSStateMachine(const CSStateMachine&) = delete;
    CSStateMachine& operator=(const CSStateMachine&) = delete;

    // Binds the table (not owned) and the initial state once; later calls do
    // nothing.
    void Init(const STransitionRow* pTable, WORD nRowCount, int nInitialState);
    // The index of the first row for the event in the state (-1: the
    // current state), or -1.
    int FindTransition(int nEvent, int nState);
    // Runs the event in the current state; a matching outcome enters its
    // state and runs its follow-up event with the same job, then the events
    // parked in the state reached. 0, 8, 14 or 17 (a chain returns the status
    // of its last step; tables end chains on a handler-less row, 8).
    int ProcessEvent(int nEvent, void* pJob);
    // Parks the event on the row (event, state; -1: the current state) of
    // mode 2; runs nothing. 0, 8, 14 or 16. The job is not owned: whoever
    // parks it keeps it alive until it has run.
    int QueueEvent(int nEvent, int nState, void* pJob);
    // Runs the parked events of every mode-2 row of the state, in table and
    // parking order, each in whatever state is current then. The first
    // non-zero result is returned and the rest of that row's queue dropped.
    int RunQueuedEvents(int nState);
    // RunQueuedEvents(nState) in state nState, then the state that was
    // current before comes back. Always 0.
    int RunQueuedEventsAs(int nState);
    // How many events are parked on the row (event, state); 0 for no row.
    int QueuedEventCount(int nEvent, int nState);
    int GetCurrentState();
    int GetPrevState();

protected:
    // Calls the handler the identifier names; 1 for one it does not know.
    virtual int OnTransition(PFN_TRANSITION pfnHandler, int nEvent, int nState, void* pJob) = 0;
    // Enters the state; entering another state re-arms its run-once rows.
    void SetState(int nState);

private:
    struct SQueuedEvent {
        int nEvent;
        int nState;  // as parked; not used when run
        void* pJob;
    };
    struct STransitionSlot {
        TClibList<void*>* pQueue;  // SQueuedEvent*, owned; mode-2 rows only
        int nRunCount;
    };

    int FindRow(int nEvent, int nState) const REQUIRES(m_lock);
    static void FreeQueue(TClibList<void*>* pQueue);

    const STransitionRow* m_pTable;  // not owned; set once
    WORD m_nRowCount;
    int m_nState GUARDED_BY(m_lock);
    int m_nPrevState GUARDED_BY(m_lock);
    STransitionSlot* m_pSlots GUARDED_BY(m_lock);  // owned
    CRITICAL_SECTION m_lock;                       // recursive
};

}  // namespace qim::mobile
