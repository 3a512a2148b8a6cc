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

#include "zeq/ZeqShareFramework.h"

namespace zeq {

// ZeqTrackOption_SetShareOption: one share configuration value.
struct ZeqShareTrackOptionData {
    ZeqShareConfigOption eOption;
    void* pValue;
    uint32_t uSize;
};
static_assert(sizeof(ZeqShareTrackOptionData) == 24, "share option records are 24 bytes");
static_assert(offsetof(ZeqShareTrackOptionData, pValue) == 8, "value at 8");
static_assert(offsetof(ZeqShareTrackOptionData, uSize) == 16, "size at 16");

// ZeqTrackOption_ConfigSourceInfo: the shared source as the application
// sees it.
struct _tagShareSourceInfo {
    int32_t width;
    int32_t height;
    float fps;
    uint32_t uReserved;
};
static_assert(sizeof(_tagShareSourceInfo) == 16, "source information records are 16 bytes");

} // namespace zeq
