// Critical sections, interlocked counters and thread identity.
#include <errno.h>

#include "base/clib/Verify.h"
#include "base/sys/SysApi.h"

extern "C" void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    clibInitCriticalSection(TRUE, lpCriticalSection);
}

extern "C" void clibInitCriticalSection(BOOL bRecursive, LPCRITICAL_SECTION lpCriticalSection) {
    if (!bRecursive) {
        pthread_mutex_init(lpCriticalSection, nullptr);
        return;
    }
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    CLIB_VERIFY_TEXT(0 == pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE),
                     "0==pthread_mutexattr_settype(&attr,PTHREAD_MUTEX_RECURSIVE)");
    pthread_mutex_init(lpCriticalSection, &attr);
    pthread_mutexattr_destroy(&attr);
}

extern "C" void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CLIB_VERIFY_TEXT(0 == pthread_mutex_lock(lpCriticalSection),
                     "0==pthread_mutex_lock(lpCriticalSection)");
}

extern "C" void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CLIB_VERIFY_TEXT(0 == pthread_mutex_unlock(lpCriticalSection),
                     "0==pthread_mutex_unlock(lpCriticalSection)");
}

extern "C" void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    pthread_mutex_destroy(lpCriticalSection);
}

extern "C" LONG InterlockedCompareExchange(volatile LONG* pTarget, LONG lExchange,
                                           LONG lComparand) {
    LONG lExpected = lComparand;
    __atomic_compare_exchange_n(pTarget, &lExpected, lExchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return lExpected;
}

extern "C" LONG InterlockedExchange(volatile LONG* pTarget, LONG lValue) {
    return __atomic_exchange_n(pTarget, lValue, __ATOMIC_SEQ_CST);
}

extern "C" LONG InterlockedExchangeAdd(volatile LONG* pTarget, LONG lAddend) {
    return __atomic_fetch_add(pTarget, lAddend, __ATOMIC_SEQ_CST);
}

extern "C" LONG InterlockedIncrement(volatile LONG* pTarget) {
    return __atomic_add_fetch(pTarget, 1, __ATOMIC_SEQ_CST);
}

extern "C" LONG InterlockedDecrement(volatile LONG* pTarget) {
    return __atomic_sub_fetch(pTarget, 1, __ATOMIC_SEQ_CST);
}

extern "C" DWORD GetLastError() {
    return static_cast<DWORD>(errno);
}

extern "C" DWORD_PTR GetCurrentThreadId() {
    return static_cast<DWORD_PTR>(pthread_self());
}
