#pragma once
#include <cstdint>

#include "ZeqStopwatch.h"

namespace zeq {

// Milliseconds of the low-resolution tick, or of the test clock while set:
// the clock a share's content changes and the engine's reports about them
// are taken with.
inline uint64_t ShareClockMs() { return static_cast<uint64_t>(timer_fact<corekit::low_tick_policy>::now()) / 1000; }

} // namespace zeq
