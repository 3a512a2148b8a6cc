#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqResult.h"

namespace zeq {

// A result with the engine's own error code beside it.
struct _tagZeqResultEx {
    ZEQRESULT result;
    uint8_t aReserved[4];
    int64_t extError;
};
static_assert(sizeof(_tagZeqResultEx) == 16, "extended results are 16 bytes");
static_assert(offsetof(_tagZeqResultEx, extError) == 8, "engine error at 8");

} // namespace zeq
