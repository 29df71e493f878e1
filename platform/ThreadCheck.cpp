/*
 * Keeps the per-thread mark that the inline checks read and carries out what a failed check does.
 * Static initialisation sets the mark on its own thread; threads started later begin with false. A
 * failure reaches CheckFailed, which either aborts or reports the function's name once, and
 * SetThreadCheckAction chooses between the two and starts the reporting afresh.
 */
#include "platform/ThreadCheck.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace platform {

namespace {

// Marks the process's first thread, on which static initialisation runs.
[[maybe_unused]] const bool g_bMarked = [] {
    detail::t_bMainThread = true;
    return true;
}();

#ifdef NDEBUG
constexpr EThreadCheckAction kDefaultAction = kThreadCheckRefuse;
#else
constexpr EThreadCheckAction kDefaultAction = kThreadCheckStop;
#endif

std::atomic<int> g_nAction{kDefaultAction};
std::atomic<int> g_nReports{0};
std::atomic<ThreadCheckLog> g_pfnLog{nullptr};

std::mutex& ReportedMutex() {
    static auto* s_p = new std::mutex();  // lives for the process
    return *s_p;
}
// The functions reported since the action was set; guarded by ReportedMutex.
std::set<std::string>& Reported() {
    static auto* s_p = new std::set<std::string>();
    return *s_p;
}

std::string ThreadName() {
    // Stays empty if the name cannot be read, so the message shows empty quotes.
    char szName[32] = "";
    pthread_getname_np(pthread_self(), szName, sizeof szName);
    return szName;
}

}  // namespace

namespace detail {
thread_local constinit bool t_bMainThread = false;
}  // namespace detail

void SetThreadCheckAction(EThreadCheckAction nAction) {
    // The count and the set change under one lock, so the count stays the number of names in the
    // set.
    std::lock_guard<std::mutex> lock(ReportedMutex());
    g_nAction = nAction;
    g_nReports = 0;
    Reported().clear();
}

EThreadCheckAction ThreadCheckAction() {
    return EThreadCheckAction(g_nAction.load());
}

int ThreadCheckReportCount() {
    return g_nReports.load();
}

void SetThreadCheckLog(ThreadCheckLog pfnLog) {
    g_pfnLog.store(pfnLog);
}

bool ThreadCheckFailed(const char* pszFunction) {
    return CheckFailed(pszFunction, "not on the main thread");
}

bool CheckFailed(const char* pszFunction, const char* pszReason) {
    char szText[768];
    std::snprintf(szText, sizeof szText, "qim: %s called on thread %lu \"%s\", %s; %s\n",
                  pszFunction, static_cast<unsigned long>(pthread_self()), ThreadName().c_str(),
                  pszReason,
                  g_nAction.load() == kThreadCheckStop ? "stopping" : "the call is refused");
    if (g_nAction.load() == kThreadCheckStop) {
        std::fputs(szText, stderr);
        std::abort();
    }
    {
        std::lock_guard<std::mutex> lock(ReportedMutex());
        // A name already in the set ends here: 100 failures in one function print one message and
        // count once.
        if (!Reported().insert(pszFunction).second) return false;
        ++g_nReports;
    }
    std::fputs(szText, stderr);
    // Called with the lock released, so a log function that itself fails a check does not deadlock
    // here.
    if (ThreadCheckLog pfnLog = g_pfnLog.load()) pfnLog(szText);
    return false;
}

}  // namespace platform
