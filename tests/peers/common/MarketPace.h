// The pace of a market walk that two peers share (--market-start=SECONDS,
// seconds since the epoch): the walk stands at the step of the whole seconds
// since that start, so quote_peer's market and trading_peer's centre show
// the same prices at the same moment, however far apart they started and
// however long each step took. Each peer wakes at the start's whole
// seconds and takes the steps due.
//
// Threads: one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace peer {

class MarketPace {
public:
    using Clock = std::chrono::system_clock;
    // A start more than a day back is refused: its catching up would
    // outlast the peer's start.
    static constexpr int64_t kMaxBehind = 24 * 3600;

    explicit MarketPace(int64_t nStart)
        : m_start(Clock::from_time_t(static_cast<time_t>(nStart))) {}

    // The steps due at now since the last call (all of them since the
    // start on the first): none before the start.
    long Take(Clock::time_point now) {
        const auto nSeconds =
            std::chrono::duration_cast<std::chrono::seconds>(now - m_start).count();
        if (nSeconds <= m_nTaken) return 0;
        const long nDue = static_cast<long>(nSeconds - m_nTaken);
        m_nTaken = nSeconds;
        return nDue;
    }
    // When the next step falls due.
    Clock::time_point Next() const { return m_start + std::chrono::seconds(m_nTaken + 1); }

    // A start of digits no later than now and at most kMaxBehind before it.
    static bool ParseStart(const std::string& text, int64_t* pnStart) {
        if (text.empty() || text.size() > 12 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int64_t n = std::strtoll(text.c_str(), nullptr, 10);
        const int64_t nNow = static_cast<int64_t>(std::time(nullptr));
        if (n > nNow || nNow - n > kMaxBehind) return false;
        *pnStart = n;
        return true;
    }

private:
    Clock::time_point m_start;
    int64_t m_nTaken = 0;  // whole seconds of steps taken
};

}  // namespace peer
