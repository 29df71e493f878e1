// The run loop of a thread (the main thread's in practice): timers, delayed
// performs, tasks posted from any thread, and nested runs for modal loops.
// Under GTK the same loop is driven from the GLib main context through a
// waiter (IRunLoopWaiter) and NextDeadline / RunPending. A loop's functions
// are called on its own thread, but Post (and PostToMain, Main), which any
// thread may call; MainThread.h has the rule and what a failed check does.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/Clock.h"

namespace tk {

class CRunLoop;

// A one-shot or repeating timer. The loop holds it, and the callback with
// everything the callback captured (its target), until it is invalidated; a
// one-shot timer is invalidated once it has fired. Main-thread object: its
// functions are called on its loop's thread.
class CTimer {
public:
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Stops the timer for good and drops the callback. Safe from inside the
    // callback itself.
    void Invalidate();
    bool IsValid() const { return m_bValid; }
    bool Repeats() const { return m_bRepeats; }
    double Interval() const { return m_fInterval; }
    double FireTime() const { return m_fFireTime; }
    // Runs the callback now without changing the schedule of a repeating
    // timer; a one-shot timer is invalidated afterwards.
    void Fire();

private:
    friend class CRunLoop;
    CTimer() = default;

    CRunLoop* m_pLoop = nullptr;  // not owned; null once invalid
    std::function<void(CTimer&)> m_fn;
    const void* m_pOwner = nullptr;  // the target of a delayed perform, for cancelling
    double m_fInterval = 0;
    double m_fFireTime = 0;
    uint64_t m_nSeq = 0;  // order among timers due at the same time
    bool m_bRepeats = false;
    bool m_bValid = true;
    bool m_bFiring = false;  // the callback is running; m_fn is held aside
};

// Replaces the loop's own waiting (a condition variable on its clock) when a
// host loop such as GLib's does the waiting.
class IRunLoopWaiter {
public:
    virtual ~IRunLoopWaiter() = default;
    // Returns at fDeadline (kForever: none) or after Wake, whichever is first.
    virtual void Wait(double fDeadline) = 0;
    // Any thread: makes a Wait in progress, or the next one, return.
    virtual void Wake() = 0;
};

class CRunLoop {
public:
    // The loop belongs to the thread that creates it. pClock (not owned)
    // drives its timers; the system clock when null.
    explicit CRunLoop(IClock* pClock = nullptr);
    ~CRunLoop();
    CRunLoop(const CRunLoop&) = delete;
    CRunLoop& operator=(const CRunLoop&) = delete;

    // The main thread's loop: the one installed with SetMain, else one on the
    // system clock created on first use. Any thread may call Main to post.
    static CRunLoop& Main();
    // Installs pLoop (not owned; null restores the default) as the main loop
    // and returns the one installed before. Tests install a loop on a fake
    // clock so that everything scheduled on the main loop steps with it.
    static CRunLoop* SetMain(CRunLoop* pLoop);
    // Posts to the main loop (any thread; does not wait). The loop posted to
    // is the main one for the whole post: a loop replaced by SetMain or
    // destroyed meanwhile is never reached after that.
    static void PostToMain(std::function<void()> fn);

    IClock& Clock() const { return *m_pClock; }
    double Now() const { return m_pClock->Now(); }

    // A timer that first fires fInterval seconds from now; a repeating one
    // then every fInterval seconds on the same grid (a late loop fires it
    // once, not once per missed interval). Intervals below 0.1 ms count as
    // 0.1 ms.
    std::shared_ptr<CTimer> ScheduleTimer(double fInterval, bool bRepeats,
                                          std::function<void(CTimer&)> fn);
    // Runs fn once after fDelay seconds (0: on the next pass of the loop).
    // pTarget (may be null) names it for CancelPerforms.
    void PerformAfterDelay(double fDelay, const void* pTarget, std::function<void()> fn);
    // Drops every delayed perform of pTarget that has not run yet.
    void CancelPerforms(const void* pTarget);

    // Queues fn to run on this loop's thread. Any thread; never waits.
    void Post(std::function<void()> fn);

    // Runs the tasks posted so far and the timers due now, once; never waits.
    // Returns how many callbacks ran.
    int RunPending();
    // Waits until work is due, a task is posted or fDeadline comes, then runs
    // what is pending. Returns how many callbacks ran.
    int RunOnce(double fDeadline = kForever);
    // Runs until fnDone() holds or fDeadline has come; returns fnDone().
    // May be called from inside a callback (a nested run).
    bool RunUntil(const std::function<bool()>& fnDone, double fDeadline = kForever);
    // Runs until Stop is called from a callback on this loop.
    void Run();
    // Makes the innermost Run return after the current callback (this
    // loop's thread).
    void Stop();
    // How many runs are active (nested runs count each).
    int Depth() const { return m_nDepth; }

    // The earliest fire time of a valid timer; 0 when a task is posted;
    // kForever when there is nothing.
    double NextDeadline() const;
    // Installs a waiter (not owned; null: the loop's own waiting).
    void SetWaiter(IRunLoopWaiter* pWaiter) { m_pWaiter = pWaiter; }

private:
    friend class CTimer;
    using TimerKey = std::pair<double, uint64_t>;  // fire time, sequence

    void Insert(const std::shared_ptr<CTimer>& pTimer, double fFireTime);
    void Remove(CTimer* pTimer);
    int RunPosted();
    int RunDueTimers(double fNow);
    void Wait(double fDeadline);
    // Whether the caller runs on the loop's thread (the main thread for the
    // main loop); otherwise a failed thread check.
    bool OnOwnThread(const char* pszFunction) const;

    IClock* m_pClock;
    std::thread::id m_owner;  // the thread the loop belongs to
    IRunLoopWaiter* m_pWaiter = nullptr;
    std::map<TimerKey, std::shared_ptr<CTimer>> m_timers;
    uint64_t m_nNextSeq = 1;
    int m_nDepth = 0;
    bool* m_pStopFlag = nullptr;  // the innermost Run's flag

    mutable std::mutex m_mutex;  // guards m_posted and m_bWoken
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_posted;  // guarded by m_mutex
    bool m_bWoken = false;                       // guarded by m_mutex
};

}  // namespace tk
