#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "ZeqTrace.h"

// How the share track reads the values the application and the encoder
// give it.
namespace zeq {
namespace share_values {

// A frame rate as an integer: truncated toward zero, saturated, NaN as 0.
[[nodiscard]] inline int32_t TruncatedFps(float fps)
{
    if (std::isnan(fps))
        return 0;
    if (fps >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (fps <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(fps);
}

// Whether a result is a failure; the "nothing done" codes are not.
[[nodiscard]] inline bool Failed(int32_t result) { return (static_cast<uint32_t>(result) & 0xF000u) != 0; }

// An option's value read from the caller's bytes, which need not be aligned.
template <class V>
[[nodiscard]] V ValueOf(const void* pValue)
{
    V value{};
    std::memcpy(&value, pValue, sizeof value);
    return value;
}

// The prefix of an option's lines: the class, the option's name in
// parentheses.
[[nodiscard]] inline std::string OptionPrefix(const char* name)
{
    return std::string("CZeqLocalScreenShareTrackNew::SetOption(") + name + ")";
}

// The size (an exact match), then the pointer, of an option's value; each
// refusal is traced after `prefix` with the size the option needs.
[[nodiscard]] inline bool SizeAndPointerValid(const std::string& prefix, const void* pValue, uint32_t uSize,
                                              uint32_t uRequired, const void* track)
{
    if (uSize != uRequired) {
        ZEQ_TRACE_ERROR_LINE(prefix << ", Invalid argument, uSize = " << uRequired << self(track));
        return false;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(prefix << ", Invalid argument, pValue = NULL" << self(track));
        return false;
    }
    return true;
}

} // namespace share_values
} // namespace zeq
