#include "platform/ui/Clock.h"

#include <chrono>
#include <cmath>

namespace tk {

CSystemClock& CSystemClock::Instance() {
    static CSystemClock s_clock;
    return s_clock;
}

double CSystemClock::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void CSystemClock::WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                             double fDeadline, const std::function<bool()>& fnWake) {
    using namespace std::chrono;
    if (!std::isfinite(fDeadline)) {
        cv.wait(lk, fnWake);
        return;
    }
    // A deadline far off is waited for in slices, so the conversion to the
    // clock's integer ticks cannot overflow.
    constexpr double kMaxSlice = 3600.0;
    while (!fnWake()) {
        double fLeft = fDeadline - Now();
        if (fLeft <= 0) return;
        cv.wait_for(lk, duration<double>(std::min(fLeft, kMaxSlice)));
    }
}

void CFakeClock::WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                           double fDeadline, const std::function<bool()>& fnWake) {
    if (fnWake()) return;
    if (!std::isfinite(fDeadline)) {
        cv.wait(lk, fnWake);  // only another thread's post can wake a loop with no timers
        return;
    }
    if (fDeadline > Now()) SetNow(fDeadline);
}

}  // namespace tk
