#pragma once
#include <cstdint>

// Test controls of the velo stand-in. Not for production callers.
namespace velo {
namespace testing {

// The next VELOInit / VELOUninit answers `result` without changing anything.
void FailNextInit(int32_t result);
void FailNextUninit(int32_t result);
// VELOInit calls not yet matched by VELOUninit.
int InitDepth();
// Session clients alive.
int LiveSessionClients();

} // namespace testing
} // namespace velo
