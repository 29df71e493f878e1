// The clock of the process: seconds on a scale that never goes back (for
// intervals, time-outs and run-loop timers) and the wall-clock time (what a
// log line or a stamp shows). The system clock serves by default; tests
// install a fake one that moves only when told, so that time rules run
// without sleeping. Only the standard library is used here.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>

namespace platform {

constexpr double kForever = std::numeric_limits<double>::infinity();

class IClock {
public:
    virtual ~IClock() = default;

    // Seconds on a scale that never goes back; meaningful as differences.
    // Any thread may call it.
    virtual double Now() const = 0;
    // Wall-clock time since 1970: whole seconds (what time() gives) and
    // milliseconds. Any thread.
    virtual int64_t WallSeconds() const = 0;
    virtual int64_t WallMs() const = 0;
    // Called by a run loop with lk held on cv's mutex: returns once fnWake()
    // holds or fDeadline (kForever: none) has come. The fake clock does not
    // wait for a finite deadline: it moves its time there.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                           double fDeadline, const std::function<bool()>& fnWake) = 0;
};

// The monotonic and wall clocks of the system; one process-wide object.
class CSystemClock : public IClock {
public:
    static CSystemClock& Instance();
    double Now() const override;
    int64_t WallSeconds() const override;
    int64_t WallMs() const override;
    void WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, double fDeadline,
                   const std::function<bool()>& fnWake) override;
};

// A clock that moves only when told: by Advance and SetNow, and by a run
// loop that would otherwise wait for its next timer. Its wall time starts at
// nWallStartMs (or where SetWallMs puts it) and moves by the same steps.
// Any thread may read it.
class CFakeClock : public IClock {
public:
    explicit CFakeClock(double fStart = 1000.0, int64_t nWallStartMs = 0)
        : m_fNow(fStart), m_fWallBase(fStart), m_nWallBaseMs(nWallStartMs) {}

    double Now() const override { return m_fNow.load(); }
    int64_t WallSeconds() const override;
    int64_t WallMs() const override;
    void Advance(double fSeconds);
    void SetNow(double fNow) { m_fNow.store(fNow); }
    // The wall time is nMs from now on (moving with the clock afterwards).
    void SetWallMs(int64_t nMs);
    void WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, double fDeadline,
                   const std::function<bool()>& fnWake) override;

private:
    std::atomic<double> m_fNow;
    mutable std::mutex m_wallLock;
    double m_fWallBase;     // Now() when the wall time was m_nWallBaseMs; guarded by m_wallLock
    int64_t m_nWallBaseMs;  // guarded by m_wallLock
};

// The process-wide current clock: the system clock unless one is installed.
// Every time rule of the core reads it.
IClock& CurrentClock();
// Installs pClock (not owned; null restores the system clock) and returns
// the one installed before. Meant for start-up and tests.
IClock* SetCurrentClock(IClock* pClock);

}  // namespace platform
