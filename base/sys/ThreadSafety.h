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
