#pragma once
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// "[Audio]" ... "[Gamestate]", "[Unknown]" for any other value.
[[nodiscard]] const char* ZeqSessionTypeLabel(int sessionType);

// Bytes one row of a raw picture takes at least (planar layouts: the luma
// row); 0 for types without a row layout.
[[nodiscard]] int ZeqVideoRawRowBytes(int rawType, int width);

} // namespace zeq
