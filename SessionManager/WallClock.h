// The wall clock as the core's services read it: the platform's current clock,
// so that a test's clock governs them. Any thread.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace qim::mobile {

// The market's clock runs at UTC+8.
constexpr int kUtcToMarket = 28800;

// Seconds since the epoch.
inline int64_t WallNow() {
    return ::platform::CurrentClock().WallSeconds();
}

// Milliseconds since the epoch.
inline int64_t NowMs() {
    return ::platform::CurrentClock().WallMs();
}

}  // namespace qim::mobile
