// A timed animation on the main run loop's clock. Once started it steps at
// its frame rate on a repeating timer of the main loop and, at each step,
// calls SetCurrentProgress with the linear progress: the time run so far
// over the duration, from where it started up to exactly 1 at the end. The
// curve shapes CurrentValue, which is what a caller usually draws from.
//
// A blocking animation's Start returns only when it has ended or been
// stopped: it runs the main loop nested until then, so other timers and
// posted tasks keep running meanwhile. A non-blocking one returns at once.
//
// Ownership: reference counted (tk::MakeRef). A running animation is held
// by its timer, so it runs to its end even when the caller has let it go;
// Stop or the end lets it go again. The callbacks are owned by the
// animation (not what they capture beyond that). Main thread only; a call
// from another thread is a failed thread check and does nothing.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/RefObject.h"
#include "platform/ui/RunLoop.h"

namespace tk {

// How CurrentValue follows the linear progress p.
enum EAnimationCurve : int {
    kAnimationEaseInOut = 0,  // slow at both ends: 3p² − 2p³
    kAnimationEaseIn = 1,     // slow at the start: p²
    kAnimationEaseOut = 2,    // slow at the end: 1 − (1 − p)²
    kAnimationLinear = 3,     // p
};

enum EAnimationBlockingMode : int {
    kAnimationBlocking = 0,     // Start returns when the animation is over
    kAnimationNonblocking = 1,  // Start returns at once
};

// The curve's value at linear progress p (kept to 0 … 1).
double AnimationCurveValue(EAnimationCurve nCurve, double p);

class CAnimation : public CRefObject {
public:
    static constexpr double kDefaultFrameRate = 60;  // steps per second

    using ProgressCallback = std::function<void(CAnimation&, double fProgress)>;
    using EndCallback = std::function<void(CAnimation&)>;

    // fDuration seconds (a negative or non-finite one counts as 0); a
    // non-blocking ease-in-out animation at 60 steps per second.
    explicit CAnimation(double fDuration = 0, EAnimationCurve nCurve = kAnimationEaseInOut);
    ~CAnimation() override;

    double Duration() const { return m_fDuration; }
    void SetDuration(double fSeconds);  // ignored while running
    EAnimationCurve Curve() const { return m_nCurve; }
    void SetCurve(EAnimationCurve nCurve) { m_nCurve = nCurve; }
    // Steps per second; a value that is not positive and finite is ignored.
    // A running animation keeps its step until it is started again.
    double FrameRate() const { return m_fFrameRate; }
    void SetFrameRate(double fRate);
    EAnimationBlockingMode BlockingMode() const { return m_nBlocking; }
    void SetBlockingMode(EAnimationBlockingMode nMode) { m_nBlocking = nMode; }

    // Called from SetCurrentProgress at every step, after the progress is
    // stored.
    void SetProgressCallback(ProgressCallback fn) { m_fnProgress = std::move(fn); }
    // Called once when the progress has reached 1; not after Stop.
    void SetDidEndCallback(EndCallback fn) { m_fnDidEnd = std::move(fn); }
    // Called when Stop ends a running animation before its end.
    void SetDidStopCallback(EndCallback fn) { m_fnDidStop = std::move(fn); }

    // Starts from the current progress (from 0 when it is 1, so an animation
    // that ran to its end starts over). Nothing when already running. A
    // duration of 0 steps straight to 1 and ends inside Start.
    void Start();
    // Ends a running animation where it is (the progress stays); nothing
    // otherwise. May be called from the progress callback.
    void Stop();
    bool IsAnimating() const { return m_bRunning; }

    // The linear progress, 0 … 1.
    double CurrentProgress() const { return m_fProgress; }
    // The progress through the curve.
    double CurrentValue() const { return AnimationCurveValue(m_nCurve, m_fProgress); }
    // Stores the progress (kept to 0 … 1) and calls the progress callback.
    // The animation calls it at every step; a subclass adds its own report
    // and calls this one first. Setting it from outside does not start or
    // stop anything.
    virtual void SetCurrentProgress(double fProgress);

private:
    void Step();
    void End(bool bReachedEnd);

    double m_fDuration = 0;
    EAnimationCurve m_nCurve;
    double m_fFrameRate = kDefaultFrameRate;
    EAnimationBlockingMode m_nBlocking = kAnimationNonblocking;
    ProgressCallback m_fnProgress;
    EndCallback m_fnDidEnd;
    EndCallback m_fnDidStop;

    double m_fProgress = 0;
    double m_fStartTime = 0;      // the loop's time at Start
    double m_fStartProgress = 0;  // the progress at Start
    bool m_bRunning = false;
    std::shared_ptr<CTimer> m_pTimer;  // while running; holds a reference to this
};

}  // namespace tk
