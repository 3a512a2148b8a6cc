#pragma once
// Every plain heap allocation of the benchmark program is counted, so that
// a benchmark can report the allocations of a path per call.
#include <cstdint>

namespace zeqbench {

uint64_t Allocations();

} // namespace zeqbench
