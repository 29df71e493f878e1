#include "base/sys/Event.h"

#include <errno.h>

#include <cstring>

#include "platform/MonotonicClock.h"

namespace {

constexpr int kPollStepMs = 50;

DWORD SignalsToAdd(int nCount) {
    return nCount > 0 ? static_cast<DWORD>(nCount) : 1;
}

// Looks at *pnCount every 50 ms until it is above 0 or the time-out passed.
BOOL PollCount(pthread_mutex_t* pMutex, const DWORD* pnCount, int nTimeoutMs) {
    if (nTimeoutMs <= 0) return FALSE;
    for (int nWaitedMs = 0;;) {
        pthread_mutex_lock(pMutex);
        bool bSignalled = *pnCount > 0;
        pthread_mutex_unlock(pMutex);
        if (bSignalled) return TRUE;
        // Pollers never sleep on the condition: a single wake-up meant for a
        // waiter must not be spent on someone who takes nothing.
        platform::SleepMs(kPollStepMs);
        nWaitedMs += kPollStepMs;
        if (nWaitedMs >= nTimeoutMs) return FALSE;
    }
}

// The shared wait loop of both event kinds: fnTake runs under the mutex and
// returns what it took (-1 for nothing); waits end at the deadline.
template <typename Fn>
int WaitTaking(pthread_mutex_t* pMutex, pthread_cond_t* pCond, int nTimeoutMs, Fn fnTake) {
    int64_t nDeadlineMs = platform::DeadlineAfterMs(nTimeoutMs);
    pthread_mutex_lock(pMutex);
    int nTaken;
    for (;;) {
        nTaken = fnTake();
        if (nTaken != -1) break;
        int nError = platform::WaitCondUntil(pCond, pMutex, nDeadlineMs);
        if (nError != 0) {
            // A signal may have come with the time-out; it counts.
            nTaken = nError == ETIMEDOUT ? fnTake() : -1;
            break;
        }
    }
    pthread_mutex_unlock(pMutex);
    return nTaken;
}

}  // namespace

CSingleEvent::CSingleEvent() : m_nCount(0) {
    pthread_mutex_init(&m_mutex, nullptr);
    platform::InitMonotonicCond(&m_cond);
}

CSingleEvent::~CSingleEvent() {
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_mutex);
}

BOOL CSingleEvent::SetEvent(BOOL bBroadcast, int nCount) {
    DWORD nAdd = SignalsToAdd(nCount);
    pthread_mutex_lock(&m_mutex);
    m_nCount += nAdd;
    // More than one signal wakes everyone: a single wake-up would leave the
    // other signals unclaimed while waiters sleep.
    if (bBroadcast || nAdd > 1) {
        pthread_cond_broadcast(&m_cond);
    } else {
        pthread_cond_signal(&m_cond);
    }
    pthread_mutex_unlock(&m_mutex);
    return TRUE;
}

BOOL CSingleEvent::WaitEvent(int nTimeoutMs) {
    return WaitTaking(&m_mutex, &m_cond, nTimeoutMs, [this] {
               if (m_nCount == 0) return -1;
               --m_nCount;
               return 0;
           }) == 0;
}

BOOL CSingleEvent::PollEvent(int nTimeoutMs) {
    return PollCount(&m_mutex, &m_nCount, nTimeoutMs);
}

void CSingleEvent::ResetEvent() {
    pthread_mutex_lock(&m_mutex);
    m_nCount = 0;
    pthread_mutex_unlock(&m_mutex);
}

CMultiEvent::CMultiEvent(int nEvents, int nReserved)
    : m_nEvents(nEvents < 0 ? 0 : (nEvents > kMaxEvents ? kMaxEvents : nEvents)),
      m_nReserved(nReserved) {
    std::memset(m_anCount, 0, sizeof(m_anCount));
    pthread_mutex_init(&m_mutex, nullptr);
    platform::InitMonotonicCond(&m_cond);
}

CMultiEvent::~CMultiEvent() {
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_mutex);
}

BOOL CMultiEvent::SetEvent(int nIndex, BOOL /*bBroadcast*/, int nCount) {
    if (!IsValid(nIndex)) return FALSE;
    pthread_mutex_lock(&m_mutex);
    m_anCount[nIndex] += SignalsToAdd(nCount);
    pthread_cond_broadcast(&m_cond);
    pthread_mutex_unlock(&m_mutex);
    return TRUE;
}

int CMultiEvent::TakeLowest() {
    for (int i = 0; i < m_nEvents; ++i) {
        if (m_anCount[i] > 0) {
            --m_anCount[i];
            return i;
        }
    }
    return -1;
}

int CMultiEvent::WaitForAny(int nTimeoutMs) {
    if (m_nEvents == 0) return -1;
    return WaitTaking(&m_mutex, &m_cond, nTimeoutMs, [this] { return TakeLowest(); });
}

int CMultiEvent::WaitForAnyOf(const int* pIndexes, int nCount, int nTimeoutMs) {
    if (m_nEvents == 0) return -1;
    if (pIndexes == nullptr) nCount = 0;
    return WaitTaking(&m_mutex, &m_cond, nTimeoutMs, [&] {
        for (int i = 0; i < nCount; ++i) {
            int nIndex = pIndexes[i];
            if (IsValid(nIndex) && m_anCount[nIndex] > 0) {
                --m_anCount[nIndex];
                return nIndex;
            }
        }
        return -1;
    });
}

BOOL CMultiEvent::WaitEvent(int nIndex, int nTimeoutMs) {
    if (!IsValid(nIndex)) return FALSE;
    return WaitTaking(&m_mutex, &m_cond, nTimeoutMs, [&] {
               if (m_anCount[nIndex] == 0) return -1;
               --m_anCount[nIndex];
               return nIndex;
           }) == nIndex;
}

BOOL CMultiEvent::WaitForAll(int nTimeoutMs) {
    if (m_nEvents == 0) return FALSE;
    return WaitTaking(&m_mutex, &m_cond, nTimeoutMs, [this] {
               for (int i = 0; i < m_nEvents; ++i) {
                   if (m_anCount[i] == 0) return -1;
               }
               for (int i = 0; i < m_nEvents; ++i)
                   --m_anCount[i];
               return 0;
           }) == 0;
}

BOOL CMultiEvent::PollEvent(int nIndex, int nTimeoutMs) {
    if (!IsValid(nIndex)) return FALSE;
    return PollCount(&m_mutex, &m_anCount[nIndex], nTimeoutMs);
}

void CMultiEvent::TakeEvent(int nIndex) {
    if (!IsValid(nIndex)) return;
    pthread_mutex_lock(&m_mutex);
    if (m_anCount[nIndex] > 0) --m_anCount[nIndex];
    pthread_mutex_unlock(&m_mutex);
}
