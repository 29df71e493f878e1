// Clang's thread-safety annotations under short names: which lock guards a
// member, which locks a function needs or takes, and the order of locks.
// Other compilers see nothing. The libraries that call qim_lock_checks
// (cmake/Qim.cmake) are built with -Wthread-safety -Werror=thread-safety
// under clang (scripts/test.sh), so a rule written here and broken there
// fails the run.
#pragma once

#if defined(__clang__)
#define QIM_TSA(x) __attribute__((x))
#else
#define QIM_TSA(x)
#endif

#define CAPABILITY(x) QIM_TSA(capability(x))
#define SCOPED_CAPABILITY QIM_TSA(scoped_lockable)
#define GUARDED_BY(x) QIM_TSA(guarded_by(x))
#define PT_GUARDED_BY(x) QIM_TSA(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) QIM_TSA(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) QIM_TSA(acquired_after(__VA_ARGS__))
#define REQUIRES(...) QIM_TSA(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) QIM_TSA(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QIM_TSA(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) QIM_TSA(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) QIM_TSA(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) QIM_TSA(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS QIM_TSA(no_thread_safety_analysis)

#include <mutex>

// std::mutex and std::recursive_mutex as capabilities: the analysis cannot
// see the standard library's own types (libstdc++ carries no annotations),
// so a lock of the standard library that guards fields is one of these.
template <class M>
class CAPABILITY("mutex") TStdMutex {
public:
    void lock() ACQUIRE() { m_m.lock(); }
    void unlock() RELEASE() { m_m.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return m_m.try_lock(); }
    // For the analysis only: states that the calling thread holds the lock
    // where the code shows it but the analysis cannot (a callback called
    // under it); checks nothing.
    void AssertHeld() const QIM_TSA(assert_capability(this)) {}

private:
    M m_m;
};
using CMutex = TStdMutex<std::mutex>;
using CRecursiveMutex = TStdMutex<std::recursive_mutex>;

// Holds the lock for its scope (std::lock_guard).
template <class M>
class SCOPED_CAPABILITY TMutexLock {
public:
    explicit TMutexLock(M& m) ACQUIRE(m) : m_m(m) { m.lock(); }
    ~TMutexLock() RELEASE() { m_m.unlock(); }
    TMutexLock(const TMutexLock&) = delete;
    TMutexLock& operator=(const TMutexLock&) = delete;

private:
    M& m_m;
};
using CMutexLock = TMutexLock<CMutex>;
using CRecursiveMutexLock = TMutexLock<CRecursiveMutex>;

// Holds the lock from construction, may leave and take it again, and
// leaves it at the end of its scope if held (std::unique_lock); a
// std::condition_variable_any waits on it.
template <class M>
class SCOPED_CAPABILITY TMutexUniqueLock {
public:
    explicit TMutexUniqueLock(M& m) ACQUIRE(m) : m_m(m) {
        m.lock();
        m_bHeld = true;
    }
    ~TMutexUniqueLock() RELEASE() {
        if (m_bHeld) m_m.unlock();
    }
    TMutexUniqueLock(const TMutexUniqueLock&) = delete;
    TMutexUniqueLock& operator=(const TMutexUniqueLock&) = delete;
    void lock() ACQUIRE() {
        m_m.lock();
        m_bHeld = true;
    }
    void unlock() RELEASE() {
        m_bHeld = false;
        m_m.unlock();
    }

private:
    M& m_m;
    bool m_bHeld = false;
};
using CMutexUniqueLock = TMutexUniqueLock<CMutex>;
