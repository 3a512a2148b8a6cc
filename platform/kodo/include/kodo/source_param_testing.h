#pragma once
#include <cstdint>

// Test controls of the kodo stand-in's source-channel settings. Not for
// production callers.
namespace kodo {
namespace testing {

// Every source channel answers SetParams of `param` with `code` and keeps
// nothing; a code of 0 switches this off.
void FailSourceParam(int32_t param, int32_t code);
// Every source channel answers SetConfigParams with `code` and keeps
// nothing; 0 switches this off.
void FailSourceConfigWrites(int32_t code);

} // namespace testing
} // namespace kodo
