#pragma once
#include <cstdint>

// Test controls of the kodo stand-in. Not for production callers.
namespace kodo {
namespace testing {

// KodoVyrInit calls not yet matched by KodoVyrUninit.
int InitDepth();
// Sample allocators and samples alive.
int LiveAllocators();
int LiveSamples();

} // namespace testing
} // namespace kodo
