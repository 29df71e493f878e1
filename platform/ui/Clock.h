// The clock the run loop and event time stamps read is the process clock of
// platform/Clock.h; the toolkit keeps its names for it.
#pragma once

#include "platform/Clock.h"

namespace tk {

using platform::kForever;
using IClock = platform::IClock;
using CSystemClock = platform::CSystemClock;
using CFakeClock = platform::CFakeClock;

}  // namespace tk
