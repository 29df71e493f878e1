#include "platform/MonotonicClock.h"

#include <errno.h>
#include <time.h>

namespace platform {

int64_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t DeadlineAfterMs(int nTimeoutMs) {
    if (nTimeoutMs == -1) return kNoDeadline;
    return MonotonicMs() + nTimeoutMs;
}

void InitMonotonicCond(pthread_cond_t* pCond) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(pCond, &attr);
    pthread_condattr_destroy(&attr);
}

int WaitCondUntil(pthread_cond_t* pCond, pthread_mutex_t* pMutex, int64_t nDeadlineMs) {
    if (nDeadlineMs == kNoDeadline) return pthread_cond_wait(pCond, pMutex);
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(nDeadlineMs / 1000);
    ts.tv_nsec = static_cast<long>(nDeadlineMs % 1000) * 1000000;
    if (ts.tv_nsec < 0) {  // a deadline before the clock's origin
        ts.tv_sec -= 1;
        ts.tv_nsec += 1000000000;
    }
    return pthread_cond_timedwait(pCond, pMutex, &ts);
}

void SleepMs(int nMs) {
    if (nMs <= 0) return;
    struct timespec ts;
    ts.tv_sec = nMs / 1000;
    ts.tv_nsec = static_cast<long>(nMs % 1000) * 1000000;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
