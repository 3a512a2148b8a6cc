#pragma once
#include <cstdint>

namespace zeq {

// The wall-clock time in milliseconds (gettimeofday: seconds x 1000 plus
// microseconds / 1000, truncated).
uint64_t get_tickcount_ms_HP();

} // namespace zeq
