#pragma once

namespace zeq {

// The frame rate a camera track asks of a capability: 30 when the range
// holds it with room above, else the range's top.
[[nodiscard]] inline float PreferredCaptureFrameRate(float lowest, float highest)
{
    constexpr float kPreferred = 30.0f;
    return lowest <= kPreferred && kPreferred < highest ? kPreferred : highest;
}

} // namespace zeq
