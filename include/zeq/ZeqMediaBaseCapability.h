#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// The head every capability record of a media information object begins
// with. The caller fills in the media type before asking for a record; each
// media kind's record continues with fields of its own.
struct ZeqMediaBaseCapability {
    uint32_t eMediaType; // a ZeqMediaType
};
static_assert(sizeof(ZeqMediaBaseCapability) == 4, "the capability head is 4 bytes");

} // namespace zeq
