// Counting events. A signal adds to a count; a wait takes one signal when the
// count is above 0 and otherwise sleeps until a signal comes or the time-out
// (milliseconds, -1 for no limit) passes. Waiters re-check their condition
// after every wake-up, so only those that find a count take it. Time-outs
// run on the monotonic clock. Every operation may be called from any thread.
#pragma once

#include <pthread.h>

#include "base/sys/Types.h"

// One counting event.
class CSingleEvent {
public:
    CSingleEvent();
    virtual ~CSingleEvent();
    CSingleEvent(const CSingleEvent&) = delete;
    CSingleEvent& operator=(const CSingleEvent&) = delete;

    // Adds nCount signals (1 for a value of 0 or less) and wakes every waiter
    // with bBroadcast or more than one signal, otherwise one waiter.
    // Returns TRUE.
    BOOL SetEvent(BOOL bBroadcast = FALSE, int nCount = 1);
    // TRUE with one signal taken; FALSE when the time-out passes first or
    // the wait fails.
    BOOL WaitEvent(int nTimeoutMs);
    // Looks at the count every 50 ms without taking a signal: TRUE as soon as
    // it is above 0, FALSE once the time-out has passed (at once for a
    // time-out of 0 or less).
    BOOL PollEvent(int nTimeoutMs);
    // Drops every signal.
    void ResetEvent();

private:
    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
    DWORD m_nCount;  // guarded by m_mutex
};

// Up to 63 counting events that one thread can wait on together, sharing
// one mutex and one condition variable. Indexes run from 0 to
// GetEventCount() - 1.
class CMultiEvent {
public:
    static constexpr int kMaxEvents = 63;

    // nEvents is clamped to 0..63. nReserved is kept and used by nothing.
    CMultiEvent(int nEvents, int nReserved);
    virtual ~CMultiEvent();
    CMultiEvent(const CMultiEvent&) = delete;
    CMultiEvent& operator=(const CMultiEvent&) = delete;

    int GetEventCount() const { return m_nEvents; }

    // FALSE for an invalid index; otherwise adds nCount signals (1 for 0 or
    // less) to that event and returns TRUE. All waiters wake whatever
    // bBroadcast says: a waiter woken for another index would swallow the
    // wake-up.
    BOOL SetEvent(int nIndex, BOOL bBroadcast = FALSE, int nCount = 1);
    // The lowest index with a signal, that signal taken; -1 on time-out or
    // when there are no events.
    int WaitForAny(int nTimeoutMs);
    // The first index of the list (invalid ones skipped) with a signal, that
    // signal taken; -1 on time-out or when there are no events. An empty
    // list waits out the time-out.
    int WaitForAnyOf(const int* pIndexes, int nCount, int nTimeoutMs);
    // FALSE for an invalid index; TRUE with one signal of that event taken,
    // FALSE on time-out.
    BOOL WaitEvent(int nIndex, int nTimeoutMs);
    // Waits until every event has a signal and takes one of each; FALSE on
    // time-out (nothing taken) or when there are no events.
    BOOL WaitForAll(int nTimeoutMs);
    // As CSingleEvent::PollEvent for one event; FALSE for an invalid index.
    BOOL PollEvent(int nIndex, int nTimeoutMs);
    // Takes one signal of the event when it has any; nothing else happens.
    void TakeEvent(int nIndex);

private:
    bool IsValid(int nIndex) const { return nIndex >= 0 && nIndex < m_nEvents; }
    int TakeLowest();

    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
    int m_nEvents;
    [[maybe_unused]] int m_nReserved;
    DWORD m_anCount[kMaxEvents + 1];  // guarded by m_mutex
};
