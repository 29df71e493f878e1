// The toolkit's thread rule.
//
// Every toolkit call is made on the main thread (the thread that started the
// process; static initialisation runs there), with these exceptions, which
// any thread may make: CRunLoop::Post, CRunLoop::PostToMain and
// CRunLoop::Main; IsMainThread; reference counts (AddRef, Release, copies
// and drops of TRef) and copies and drops of TWeakRef; the data of a CImage;
// and CNotificationCenter::Post, which delivers on the posting thread (an
// observer that touches views is then caught by their checks).
//
// Every entry that changes toolkit state checks the thread. A failed check
// never goes on: a debug build stops the process with a message that names
// the function and the thread; a release build refuses the call (nothing
// changes; a function with a result gives its empty one) and reports it on
// standard error and in the log, once per function.
//
// The road in from another thread (an engine completion, a worker's result):
// copy the data into a closure that holds a weak reference to the view, post
// it to the main loop, and there do nothing when the view is gone. The core
// posts through platform::IMainThread, which is the same loop.
//
//     tk::TWeakRef<CQuoteView> weak(pView);  // made on the main thread
//     ...
//     // on the worker:
//     tk::CRunLoop::PostToMain([weak, quote = std::move(quote)] {
//         if (tk::TRef<CQuoteView> p = weak.Get()) p->ShowQuote(quote);
//     });
#pragma once

namespace tk {

// Whether the caller runs on the main thread. Any thread.
bool IsMainThread();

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

// The rare path of a check: stops the process, or reports (once for
// pszFunction) and returns false.
bool ThreadCheckFailed(const char* pszFunction);
// The same for a call that lacks what it needs (TextMeasurer with none
// installed): pszReason says what.
bool ToolkitCheckFailed(const char* pszFunction, const char* pszReason);

// True on the main thread; otherwise see ThreadCheckFailed.
inline bool CheckMainThread(const char* pszFunction) {
    return IsMainThread() || ThreadCheckFailed(pszFunction);
}

}  // namespace tk

// Checks the thread at an entry: off the main thread the function returns
// at once (with the value given, for a function with a result).
#define TK_CHECK_MAIN_THREAD(...)                                            \
    do {                                                                     \
        if (!::tk::CheckMainThread(__PRETTY_FUNCTION__)) return __VA_ARGS__; \
    } while (0)
