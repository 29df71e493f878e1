#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {

namespace {
std::atomic<IClock*> g_pCurrent{nullptr};
}  // namespace

CSystemClock& CSystemClock::Instance() {
    static CSystemClock s_clock;
    return s_clock;
}

double CSystemClock::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int64_t CSystemClock::WallSeconds() const {
    // time() reads the kernel's second count without the fine clock, which
    // costs several times more on virtual machines; the quote path reads
    // this once per record.
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t CSystemClock::WallMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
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

int64_t CFakeClock::WallMs() const {
    std::lock_guard<std::mutex> lock(m_wallLock);
    return m_nWallBaseMs + static_cast<int64_t>(std::floor((Now() - m_fWallBase) * 1000.0 + 0.5));
}

int64_t CFakeClock::WallSeconds() const {
    int64_t nMs = WallMs();
    return nMs >= 0 ? nMs / 1000 : -((999 - nMs) / 1000);  // floor for times before 1970
}

void CFakeClock::Advance(double fSeconds) {
    m_fNow.store(m_fNow.load() + fSeconds);
}

void CFakeClock::SetWallMs(int64_t nMs) {
    std::lock_guard<std::mutex> lock(m_wallLock);
    m_fWallBase = Now();
    m_nWallBaseMs = nMs;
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

IClock& CurrentClock() {
    IClock* p = g_pCurrent.load(std::memory_order_acquire);
    return p ? *p : CSystemClock::Instance();
}

IClock* SetCurrentClock(IClock* pClock) {
    return g_pCurrent.exchange(pClock, std::memory_order_acq_rel);
}

}  // namespace platform
