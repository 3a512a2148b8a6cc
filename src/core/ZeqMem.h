#pragma once
#include "zeq/IZeqUnknown.h"

namespace zeq {

// The root of the library's reference-counted memory blocks.
class CZeqMem : public IZeqUnknown {};

} // namespace zeq
