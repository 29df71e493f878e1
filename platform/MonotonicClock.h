// Time-outs on a clock that never jumps (in place of deadlines on the wall
// clock, which a time change would stretch or cut short).
#pragma once

#include <pthread.h>

#include <cstdint>

namespace platform {

// Milliseconds of the monotonic clock; meaningful only as differences.
int64_t MonotonicMs();

// The deadline nTimeoutMs from now on that clock; -1 (no limit) gives
// kNoDeadline, other negative values a deadline already passed.
constexpr int64_t kNoDeadline = INT64_MAX;
int64_t DeadlineAfterMs(int nTimeoutMs);

// Initialises a condition variable whose timed waits run on the monotonic
// clock.
void InitMonotonicCond(pthread_cond_t* pCond);

// Waits on the condition (the mutex held) until it is signalled or the
// deadline passes; kNoDeadline waits without limit. Returns 0, ETIMEDOUT or
// another error number of the wait.
int WaitCondUntil(pthread_cond_t* pCond, pthread_mutex_t* pMutex, int64_t nDeadlineMs);

// Sleeps the calling thread for nMs milliseconds (resuming after signals).
void SleepMs(int nMs);

}  // namespace platform
