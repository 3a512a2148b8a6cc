#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// ZeqTrackOption_ConfigShareSpcFpsInfo: `count` entries of 20 bytes each,
// which the track passes on to the encoder unread.
struct _tagShareSpcFpsInfo {
    uint32_t count;
    uint8_t* entries;
};
static_assert(sizeof(_tagShareSpcFpsInfo) == 16, "frame-rate tables are 16 bytes");
static_assert(offsetof(_tagShareSpcFpsInfo, entries) == 8, "entries at 8");
constexpr uint32_t kZeqShareSpcFpsEntrySize = 20;

} // namespace zeq
