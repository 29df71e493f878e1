// The main-thread check, for every layer: the toolkit's entries and the
// objects above it whose headers say "main thread" (the core bridge, the
// quote channels and hub, the configuration objects, the quote login).
//
// The main thread is the thread that started the process (static
// initialisation runs there); platform::IMainThread's installed loop runs on
// it. A failed check never goes on: a debug build stops the process with a
// message that names the function and the thread; a release build refuses
// the call (nothing changes; a function with a result gives its empty one)
// and reports it on standard error and in the log, once per function. Tests
// select the action (SetThreadCheckAction), so a call from a worker stops in
// every build type's tests.
//
// An entry that any thread may call says so in its header and has no check.
#pragma once

namespace platform {

namespace detail {
// True on the main thread only (set there during static initialisation): a
// check is one thread-local load, cheap enough for entries called per answer.
extern thread_local constinit bool t_bMainThread;
}  // namespace detail

// Whether the caller runs on the main thread. Any thread.
inline bool IsMainThread() {
    return detail::t_bMainThread;
}

// What a failed check does.
enum EThreadCheckAction : int {
    kThreadCheckStop = 0,    // stop the process (debug builds)
    kThreadCheckRefuse = 1,  // refuse the call and report it (release builds)
};

// For tests only: selects what a failed check does in this build (stop in
// debug builds, refuse in release builds until set), and forgets which
// functions have been reported. Any thread.
void SetThreadCheckAction(EThreadCheckAction nAction);
EThreadCheckAction ThreadCheckAction();
// How many failed checks have been reported (each function once) since the
// process started or the action was last set. Any thread.
int ThreadCheckReportCount();

// Where reports go besides standard error: the log file installs itself
// here (a plain function, so that it may be set during static
// initialisation). Null: standard error only. Any thread.
using ThreadCheckLog = void (*)(const char* pszText);
void SetThreadCheckLog(ThreadCheckLog pfnLog);

// The rare path of a check: stops the process, or reports (once for
// pszFunction) and returns false.
[[gnu::cold]] bool ThreadCheckFailed(const char* pszFunction);
// The same for a call that lacks what it needs (a text measurement with no
// measurer installed): pszReason says what.
bool CheckFailed(const char* pszFunction, const char* pszReason);

// True on the main thread; otherwise see ThreadCheckFailed.
inline bool CheckMainThread(const char* pszFunction) {
    return __builtin_expect(IsMainThread(), true) || ThreadCheckFailed(pszFunction);
}

}  // namespace platform

// Checks the thread at an entry: off the main thread the function returns
// at once (with the value given, for a function with a result).
#define TK_CHECK_MAIN_THREAD(...)                                                  \
    do {                                                                           \
        if (!::platform::CheckMainThread(__PRETTY_FUNCTION__)) return __VA_ARGS__; \
    } while (0)
