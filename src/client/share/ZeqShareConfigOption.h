#pragma once
#include <cstdint>

#include "zeq/ZeqShareFramework.h"

namespace zeq {

// The share configuration options the library acts on itself; every other
// id is the framework's and travels unread.
constexpr int32_t SHARE_CONFIG_SET_CAPTURE_MAX_FS = 11;
constexpr int32_t SHARE_CONFIG_SET_NORMAL_SHARE_CAPTURE_MAX_FPS = 13;
constexpr int32_t SHARE_CONFIG_SET_MAX_SHARING_VIDEO_QUALITY = 17;
constexpr int32_t SHARE_CONFIG_ENABLE_ADJUST_RESOLUTION_BY_UPLINK = static_cast<int32_t>(0x80000001u);
constexpr int32_t SHARE_CONFIG_ENABLEAUTOCONTENTMIDDLESTATE = static_cast<int32_t>(0x80000002u);
constexpr int32_t SHARE_CONFIG_SWITCH_LOCAL_TRACK_CAPTURER = static_cast<int32_t>(0x80000010u);
constexpr int32_t SHARE_CONFIG_SET_MAX_RESOLUTION = static_cast<int32_t>(0x80000020u);

// True when `pValue` is given and `uSize` is the size the option's id
// requires (up to 1024 bytes for the ids whose value is a block); every
// id outside the table is invalid. The one validity table of the library,
// for the capture engine and the share track alike.
[[nodiscard]] bool IsValidShareConfigOption(ZeqShareConfigOption eOption, const void* pValue, uint32_t uSize);

} // namespace zeq
