#pragma once
#include "zeq/IZeqUnknown.h"

namespace zeqtest {

// The video engine's sample interface id as an application asks a picture
// package for it: the library's 16-byte form, 8abf343d-0e11-4825-a0b5-d9eb5e96a529.
inline _tagUUID VideoSampleId() { return {0x8abf343d, 0x0e11, 0x4825, {0xa0, 0xb5, 0xd9, 0xeb, 0x5e, 0x96, 0xa5, 0x29}}; }

} // namespace zeqtest
