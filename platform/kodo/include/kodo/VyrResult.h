#pragma once
#include <cstdint>

namespace kodo {

// Results of the video engine's own numbering.
constexpr int32_t VYR_OK = 0;
constexpr int32_t VYR_E_FAIL = -1;
constexpr int32_t VYR_E_NOTIMPL = -2;
constexpr int32_t VYR_E_INVALIDARG = -3;
constexpr int32_t VYR_E_OUTOFMEMORY = -4;
constexpr int32_t VYR_E_NOTINIT = -5;
// Done before: nothing changed.
constexpr int32_t VYR_S_ALREADY = 1;

} // namespace kodo
