#include "platform/ui/RunLoopMainThread.h"

#include <utility>

#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"

namespace tk {

void CRunLoopMainThread::Post(std::function<void()> fn) {
    CRunLoop::Main().Post(std::move(fn));
}

void CRunLoopMainThread::PostAfterDelay(double fSeconds, std::function<void()> fn) {
    // Timers belong to the loop's own thread; from elsewhere the delay is
    // scheduled by a post, counted from when the loop takes it.
    if (tk::IsMainThread()) {
        CRunLoop::Main().PerformAfterDelay(fSeconds, nullptr, std::move(fn));
        return;
    }
    CRunLoop::Main().Post([fSeconds, fn = std::move(fn)]() mutable {
        CRunLoop::Main().PerformAfterDelay(fSeconds, nullptr, std::move(fn));
    });
}

bool CRunLoopMainThread::IsMainThread() const {
    return tk::IsMainThread();
}

}  // namespace tk
