#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/MainThread.h"

namespace tk {

namespace {

// A step this close to the end is the end: the timer's grid of 1/rate
// seconds rarely sums to the duration exactly.
constexpr double kEndSlack = 1e-9;

double Clamp01(double p) {
    if (!(p > 0)) return 0;  // also NaN
    return p < 1 ? p : 1;
}

}  // namespace

double AnimationCurveValue(EAnimationCurve nCurve, double p) {
    p = Clamp01(p);
    switch (nCurve) {
        case kAnimationEaseIn:
            return p * p;
        case kAnimationEaseOut:
            return 1 - (1 - p) * (1 - p);
        case kAnimationLinear:
            return p;
        case kAnimationEaseInOut:
            break;
    }
    return p * p * (3 - 2 * p);
}

CAnimation::CAnimation(double fDuration, EAnimationCurve nCurve) : m_nCurve(nCurve) {
    SetDuration(fDuration);
}

CAnimation::~CAnimation() {
    if (m_pTimer) m_pTimer->Invalidate();
}

void CAnimation::SetDuration(double fSeconds) {
    TK_CHECK_MAIN_THREAD();
    if (m_bRunning) return;
    m_fDuration = std::isfinite(fSeconds) && fSeconds > 0 ? fSeconds : 0;
}

void CAnimation::SetFrameRate(double fRate) {
    TK_CHECK_MAIN_THREAD();
    if (std::isfinite(fRate) && fRate > 0) m_fFrameRate = fRate;
}

void CAnimation::SetCurrentProgress(double fProgress) {
    TK_CHECK_MAIN_THREAD();
    m_fProgress = Clamp01(fProgress);
    if (m_fnProgress) {
        TRef<CAnimation> keep(this);  // the callback may drop the last outside reference
        m_fnProgress(*this, m_fProgress);
    }
}

void CAnimation::Start() {
    TK_CHECK_MAIN_THREAD();
    if (m_bRunning) return;
    TRef<CAnimation> keep(this);
    if (m_fProgress >= 1) m_fProgress = 0;
    m_bRunning = true;
    m_fStartProgress = m_fProgress;
    CRunLoop& loop = CRunLoop::Main();
    m_fStartTime = loop.Now();
    if (m_fDuration <= 0) {
        SetCurrentProgress(1);
        if (m_bRunning) End(true);
        return;
    }
    // The timer holds the animation until it is invalidated (End).
    m_pTimer = loop.ScheduleTimer(1 / m_fFrameRate, true, [keep](CTimer&) { keep->Step(); });
    if (m_nBlocking == kAnimationBlocking) loop.RunUntil([this] { return !m_bRunning; });
}

void CAnimation::Stop() {
    TK_CHECK_MAIN_THREAD();
    if (m_bRunning) End(false);
}

void CAnimation::Step() {
    if (!m_bRunning) return;
    TRef<CAnimation> keep(this);
    double fElapsed = CRunLoop::Main().Now() - m_fStartTime;
    double p = m_fStartProgress + fElapsed / m_fDuration;
    if (p >= 1 - kEndSlack) p = 1;
    SetCurrentProgress(p);
    // The callback may have stopped it, or stopped and started it again.
    if (m_bRunning && p >= 1 && m_fProgress >= 1) End(true);
}

void CAnimation::End(bool bReachedEnd) {
    TRef<CAnimation> keep(this);  // the timer's reference goes with the timer
    m_bRunning = false;
    if (m_pTimer) m_pTimer->Invalidate();
    m_pTimer = nullptr;
    EndCallback& fn = bReachedEnd ? m_fnDidEnd : m_fnDidStop;
    if (fn) {
        EndCallback call = fn;  // the callback may replace itself
        call(*this);
    }
}

}  // namespace tk
