#pragma once
#include <cstdint>

// The plain heap allocations the benchmark program has made so far (every
// operator new is counted).
uint64_t BenchAllocations();
