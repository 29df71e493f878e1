// Calls made off the main thread, for the tests of the main-thread checks
// (platform/ThreadCheck.h): a death test's statement stops the process in
// every build type, and a refused call is seen in its result.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/ThreadCheck.h"

// Runs fn on a worker of its own and waits for it.
inline void RunOnWorker(const std::function<void()>& fn) {
    std::thread worker(fn);
    worker.join();
}

// For a death test's statement: failed checks stop, and fn runs on a worker.
inline void StopOnWorker(const std::function<void()>& fn) {
    platform::SetThreadCheckAction(platform::kThreadCheckStop);
    RunOnWorker(fn);
}

// What a stopping check writes for the function.
inline std::string StoppedOffMainThread(const std::string& function) {
    return function + ".* called on thread [0-9]+ .*not on the main thread; stopping";
}

// Selects what a failed check does for the scope, and the action in force
// before it afterwards.
class CheckActionScope {
public:
    explicit CheckActionScope(platform::EThreadCheckAction nAction)
        : m_nBefore(platform::ThreadCheckAction()) {
        platform::SetThreadCheckAction(nAction);
    }
    ~CheckActionScope() { platform::SetThreadCheckAction(m_nBefore); }
    CheckActionScope(const CheckActionScope&) = delete;
    CheckActionScope& operator=(const CheckActionScope&) = delete;

private:
    platform::EThreadCheckAction m_nBefore;
};
