// The clock the run loop and event time stamps read: the system's monotonic
// clock, or a fake one that tests step by hand so that time-outs and
// throttles run without sleeping.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

namespace tk {

constexpr double kForever = std::numeric_limits<double>::infinity();

class IClock {
public:
    virtual ~IClock() = default;

    // Seconds on a scale that never goes back; meaningful as differences.
    // Any thread may call it.
    virtual double Now() const = 0;
    // Called by a run loop with lk held on cv's mutex: returns once fnWake()
    // holds or fDeadline (kForever: none) has come. The fake clock does not
    // wait for a finite deadline: it moves its time there.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                           double fDeadline, const std::function<bool()>& fnWake) = 0;
};

// The monotonic clock of the system; one process-wide object.
class CSystemClock : public IClock {
public:
    static CSystemClock& Instance();
    double Now() const override;
    void WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, double fDeadline,
                   const std::function<bool()>& fnWake) override;
};

// A clock that moves only when told: by Advance and SetNow, and by a run
// loop that would otherwise wait for its next timer. Any thread may read it.
class CFakeClock : public IClock {
public:
    explicit CFakeClock(double fStart = 1000.0) : m_fNow(fStart) {}

    double Now() const override { return m_fNow.load(); }
    void Advance(double fSeconds) { m_fNow.store(m_fNow.load() + fSeconds); }
    void SetNow(double fNow) { m_fNow.store(fNow); }
    void WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, double fDeadline,
                   const std::function<bool()>& fnWake) override;

private:
    std::atomic<double> m_fNow;
};

}  // namespace tk
