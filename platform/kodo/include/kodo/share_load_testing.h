#pragma once
#include <cstdint>

// Test control of the source channel's load report of a share. Not for
// production callers.
namespace kodo {
namespace testing {

// Every source channel takes `microseconds` as the time it spent encoding
// each picture, in place of what its clock measures, so that its load
// reports follow the picture timestamps alone; a negative value (the
// default) measures again.
void FixSourceEncodeTime(int64_t microseconds);

} // namespace testing
} // namespace kodo
