#pragma once
#include <cstdint>

namespace zeqbench {

// The plain heap allocations the benchmark program has made so far (its
// operator new is replaced and counts them).
uint64_t HeapAllocations();

} // namespace zeqbench
