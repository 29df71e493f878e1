// The quote-host probe shared by the login's fastest-host search and the
// host speed test: the base-data body (function 4623) and its request, the
// collector of the answer, and the bounded blocking steps a probe thread
// takes (connect through the connect filter, send, read the answer), each
// waiting at most a bound (10 s unless the caller says otherwise), and the
// race that joins the probe threads of one search or test.
//
// Threads: any thread; the probe keeps no state between calls, a race
// keeps its own under its lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/sys/ThreadSafety.h"

namespace platform {
class IClock;
}

// Collects one probe answer: the 16-byte answer header, whose 16-bit value
// at offset 12 is the body length, and then exactly that many bytes.
class QimHqProbeAnswer {
public:
    enum class EState { kNeedMore, kComplete, kFailed };
    static constexpr size_t kBufferSize = 10240;
    static constexpr int kMaxShortReads = 10;

    // Bytes one read may still take.
    size_t Room() const { return kBufferSize - m_bytes.size(); }
    // One read's bytes; 0 bytes: the host closed. A read that fills the
    // buffer, the 11th read still short of the header, or bytes past the
    // announced total fail the answer.
    EState Add(const uint8_t* pData, size_t nLength);
    EState State() const { return m_state; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
    int m_nShortReads = 0;
    EState m_state = EState::kNeedMore;
};

class QimHqProbe {
public:
    // The bound of each wait: connect, writable, answer.
    static constexpr double kWaitSeconds = 10.0;

    // The probe: the channel's 10-byte request header and the body; empty
    // unless the body has 70 bytes.
    static std::vector<uint8_t> MakeProbeRequest(const std::vector<uint8_t>& body);
    // The 70-byte base-data body for a broker id and version text; empty
    // when the id has more than 10 digits.
    static std::vector<uint8_t> MakeBaseDataBody(uint64_t nQsid, const std::string& strVersion);
    // The build's short version text, and its value as the body writes it
    // (times 1000 in single precision, cut toward zero: "7.05" gives 7050).
    static std::string ClientVersionText();
    static int32_t ClientVersionNumber(const std::string& strVersion);

    // A blocking TCP socket to the host, connected within fWait seconds
    // through the connect filter, or -1. The address is chosen as the
    // quote channel chooses it: the resolver's IPv6 result; the configured
    // address when the resolver hands it back; for a dotted IPv4 literal the
    // resolver does not answer, its NAT64 form first and then the literal.
    // *pfSeconds: steady seconds from the start of the connect that
    // succeeded to its end. The caller closes the socket.
    static int Connect(const std::string& strAddr, int nPort, double* pfSeconds,
                       double fWait = kWaitSeconds);
    // Sends the whole request; false on an error or a socket not writable
    // within fWait seconds.
    static bool SendAll(int fd, const std::vector<uint8_t>& request, double fWait = kWaitSeconds);
    // Reads one answer within fWait seconds; true when it is complete and
    // nothing follows it.
    static bool ReceiveAnswer(int fd, double fWait = kWaitSeconds);
    // Steady seconds (the probe's times are differences of these).
    static double SteadySeconds();
};

// One race of probe threads, one per host: the counter of threads still to
// report (minus their number), the condition that joins them and the result
// thread, the run-loop timer's signal and the decision. Shared by them all
// until the last one ends; a new race is a new object, so a late thread of
// an earlier one never touches it.
struct QimHqProbeRace {
    explicit QimHqProbeRace(bool bRunningAtFirst = false) : bRunning(bRunningAtFirst) {}

    CMutex lock;
    std::condition_variable_any _myHqCondition;  // waited on under lock
    int32_t _threadCount GUARDED_BY(lock) = 0;
    bool bTimerFired GUARDED_BY(lock) = false;  // the run-loop timer's signal
    // The main loop's clock (its timer's too) and the whole seconds on it
    // when the race began.
    const platform::IClock* pClock = nullptr;
    double fStart = 0;
    std::atomic<bool> bRunning;        // until the result thread decides
    std::atomic<int32_t> nWinner{-2};  // the decision (-2: not yet)

    // Before the threads start: nThreads of them to report.
    void SetThreads(int32_t nThreads) EXCLUDES(lock);
    // A probe thread has ended.
    void ThreadEnded();
    // The timer: wakes the result thread while the race runs.
    void Signal();
    // The result thread's wait: until at most nLeft probe threads still
    // run, or, at a wake-up, the whole seconds on the clock are more than
    // nDecideAfter past the start.
    void AwaitDecision(int32_t nLeft, int64_t nDecideAfter);
    // The decision: stored, and the race no longer runs.
    void Decide(int32_t nBest);
};
