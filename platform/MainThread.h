// The main thread as the core reaches it: calls posted to it without
// waiting, now or after a delay, and whether the caller is on it. The
// interface toolkit installs its main run loop here at start-up; tests
// install the same on a fake clock. One process-wide instance.
#pragma once

#include <functional>

namespace platform {

class IMainThread {
public:
    virtual ~IMainThread() = default;

    // Queues fn to run on the main thread; never waits. Any thread.
    virtual void Post(std::function<void()> fn) = 0;
    // Runs fn on the main thread fSeconds from now (by the current clock).
    // Any thread.
    virtual void PostAfterDelay(double fSeconds, std::function<void()> fn) = 0;
    // Whether the calling thread is the main thread.
    virtual bool IsMainThread() const = 0;
};

// The installed instance, or null while none is installed (a post then has
// nowhere to go and is dropped by its caller).
IMainThread* GetMainThread();
// Installs pMainThread (not owned; null removes it) and returns the one
// installed before. Meant for start-up and tests.
IMainThread* SetMainThread(IMainThread* pMainThread);

}  // namespace platform
