#include "platform/ui/RunLoop.h"

#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/ui/MainThread.h"

namespace tk {

namespace {

constexpr double kMinInterval = 0.0001;

std::atomic<CRunLoop*> g_pMainLoop{nullptr};
// Held by PostToMain for its whole post and by whoever replaces the main
// loop, so that a worker's post never reaches a loop already replaced.
std::mutex g_mainPostLock;

}  // namespace

static CRunLoop& DefaultMainLoop();

void CTimer::Invalidate() {
    if (!m_bValid) return;
    if (m_pLoop && !m_pLoop->OnOwnThread(__PRETTY_FUNCTION__)) return;
    m_bValid = false;
    if (m_pLoop) m_pLoop->Remove(this);
    m_pLoop = nullptr;
    if (!m_bFiring) m_fn = nullptr;  // while firing, the runner drops it afterwards
}

void CTimer::Fire() {
    if (!m_bValid || m_bFiring) return;
    if (m_pLoop && !m_pLoop->OnOwnThread(__PRETTY_FUNCTION__)) return;
    std::function<void(CTimer&)> fn = std::move(m_fn);
    m_bFiring = true;
    fn(*this);
    m_bFiring = false;
    if (m_bValid && m_bRepeats)
        m_fn = std::move(fn);
    else
        Invalidate();
}

CRunLoop::CRunLoop(IClock* pClock)
    : m_pClock(pClock ? pClock : &CSystemClock::Instance()), m_owner(std::this_thread::get_id()) {}

// The default main loop, made on first use (possibly by another thread that
// posts to it); it belongs to the main thread all the same.
static CRunLoop& DefaultMainLoop() {
    static CRunLoop* s_pLoop = new CRunLoop(nullptr);  // lives for the process
    return *s_pLoop;
}

bool CRunLoop::OnOwnThread(const char* pszFunction) const {
    bool bOwn = this == &DefaultMainLoop() ? IsMainThread() : std::this_thread::get_id() == m_owner;
    return bOwn || ThreadCheckFailed(pszFunction);
}

CRunLoop::~CRunLoop() {
    // Timers that outlive the loop become invalid; their callbacks go now.
    auto timers = std::move(m_timers);
    for (auto& [key, pTimer] : timers) {
        pTimer->m_pLoop = nullptr;
        pTimer->Invalidate();
    }
    CRunLoop* pSelf = this;
    {
        std::lock_guard<std::mutex> lk(g_mainPostLock);
        g_pMainLoop.compare_exchange_strong(pSelf, nullptr);
    }
}

CRunLoop& CRunLoop::Main() {
    CRunLoop* p = g_pMainLoop.load(std::memory_order_acquire);
    return p ? *p : DefaultMainLoop();
}

CRunLoop* CRunLoop::SetMain(CRunLoop* pLoop) {
    std::lock_guard<std::mutex> lk(g_mainPostLock);
    return g_pMainLoop.exchange(pLoop, std::memory_order_acq_rel);
}

std::shared_ptr<CTimer> CRunLoop::ScheduleTimer(double fInterval, bool bRepeats,
                                                std::function<void(CTimer&)> fn) {
    std::shared_ptr<CTimer> pTimer(new CTimer());
    if (!OnOwnThread(__PRETTY_FUNCTION__)) {
        pTimer->m_bValid = false;  // refused: a timer that never fires
        return pTimer;
    }
    pTimer->m_pLoop = this;
    pTimer->m_fn = std::move(fn);
    pTimer->m_fInterval =
        std::isfinite(fInterval) ? std::max(fInterval, kMinInterval) : kMinInterval;
    pTimer->m_bRepeats = bRepeats;
    Insert(pTimer, Now() + pTimer->m_fInterval);
    return pTimer;
}

void CRunLoop::PerformAfterDelay(double fDelay, const void* pTarget, std::function<void()> fn) {
    if (!OnOwnThread(__PRETTY_FUNCTION__)) return;
    auto pTimer = ScheduleTimer(fDelay, false, [fn = std::move(fn)](CTimer&) { fn(); });
    pTimer->m_pOwner = pTarget;
}

void CRunLoop::CancelPerforms(const void* pTarget) {
    if (!OnOwnThread(__PRETTY_FUNCTION__)) return;
    std::vector<std::shared_ptr<CTimer>> victims;
    for (auto& [key, pTimer] : m_timers)
        if (pTimer->m_pOwner == pTarget && pTarget != nullptr) victims.push_back(pTimer);
    for (auto& pTimer : victims)
        pTimer->Invalidate();
}

void CRunLoop::Insert(const std::shared_ptr<CTimer>& pTimer, double fFireTime) {
    pTimer->m_fFireTime = fFireTime;
    pTimer->m_nSeq = m_nNextSeq++;
    m_timers.emplace(TimerKey{fFireTime, pTimer->m_nSeq}, pTimer);
}

void CRunLoop::Remove(CTimer* pTimer) {
    m_timers.erase({pTimer->m_fFireTime, pTimer->m_nSeq});
}

void CRunLoop::PostToMain(std::function<void()> fn) {
    std::lock_guard<std::mutex> lk(g_mainPostLock);
    Main().Post(std::move(fn));
}

void CRunLoop::Post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_posted.push_back(std::move(fn));
    }
    m_cv.notify_one();
    if (m_pWaiter) m_pWaiter->Wake();
}

int CRunLoop::RunPosted() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        batch.swap(m_posted);
        m_bWoken = false;
    }
    int n = 0;
    for (auto& fn : batch) {
        fn();
        ++n;
    }
    return n;
}

int CRunLoop::RunDueTimers(double fNow) {
    // Timers due at the start of the pass, in order; a timer scheduled by a
    // callback waits for the next pass even when already due.
    std::vector<std::shared_ptr<CTimer>> due;
    for (auto it = m_timers.begin(); it != m_timers.end() && it->first.first <= fNow; ++it)
        due.push_back(it->second);
    int n = 0;
    for (auto& pTimer : due) {
        // A nested run may have fired or rescheduled it meanwhile.
        if (!pTimer->m_bValid || pTimer->m_pLoop != this || pTimer->m_fFireTime > fNow) continue;
        // Out of the schedule while it fires, so that a nested run inside
        // the callback does not find it due again.
        Remove(pTimer.get());
        if (pTimer->m_bRepeats) {
            double fNext = pTimer->m_fFireTime + pTimer->m_fInterval;
            if (fNext <= fNow)  // late: keep the grid, skip the missed firings
                fNext +=
                    std::ceil((fNow - fNext) / pTimer->m_fInterval + 1e-9) * pTimer->m_fInterval;
            if (fNext <= fNow) fNext = fNow + pTimer->m_fInterval;
            Insert(pTimer, fNext);
        }
        pTimer->Fire();
        ++n;
    }
    return n;
}

int CRunLoop::RunPending() {
    if (!OnOwnThread(__PRETTY_FUNCTION__)) return 0;
    int n = RunPosted();
    return n + RunDueTimers(Now());
}

double CRunLoop::NextDeadline() const {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (!m_posted.empty()) return 0;
    }
    return m_timers.empty() ? kForever : m_timers.begin()->first.first;
}

void CRunLoop::Wait(double fDeadline) {
    if (m_pWaiter) {
        m_pWaiter->Wait(fDeadline);
        return;
    }
    std::unique_lock<std::mutex> lk(m_mutex);
    m_pClock->WaitUntil(lk, m_cv, fDeadline, [this] { return !m_posted.empty() || m_bWoken; });
    m_bWoken = false;
}

int CRunLoop::RunOnce(double fDeadline) {
    if (!OnOwnThread(__PRETTY_FUNCTION__)) return 0;
    double fNext = std::min(NextDeadline(), fDeadline);
    if (fNext > Now()) Wait(fNext);
    return RunPending();
}

bool CRunLoop::RunUntil(const std::function<bool()>& fnDone, double fDeadline) {
    if (!OnOwnThread(__PRETTY_FUNCTION__)) return false;
    ++m_nDepth;
    while (!fnDone() && Now() < fDeadline)
        RunOnce(fDeadline);
    --m_nDepth;
    return fnDone();
}

void CRunLoop::Run() {
    bool bStopped = false;
    bool* pOuter = std::exchange(m_pStopFlag, &bStopped);
    RunUntil([&] { return bStopped; });
    m_pStopFlag = pOuter;
}

void CRunLoop::Stop() {
    if (m_pStopFlag) *m_pStopFlag = true;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_bWoken = true;
    }
    m_cv.notify_one();
    if (m_pWaiter) m_pWaiter->Wake();
}

}  // namespace tk
