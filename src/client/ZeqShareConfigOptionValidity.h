#pragma once
#include <cstdint>

#include "zeq/ZeqShareFramework.h"

namespace zeq {

// True when `pValue` is not null and `uSize` is the size share
// configuration option `eOption` requires; every unknown id is invalid.
[[nodiscard]] bool IsValidShareConfigOption(ZeqShareConfigOption eOption, const void* pValue, uint32_t uSize);

} // namespace zeq
