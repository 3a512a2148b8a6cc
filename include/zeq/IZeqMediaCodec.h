#pragma once
#include "zeq/IZeqUnknown.h"

namespace zeq {

// A codec description (IID_IZeqMediaCodec). Tracks hold one reference on the
// codec they are given; the describing operations come with the codec lists.
class IZeqMediaCodec : public IZeqUnknown {
};

} // namespace zeq
