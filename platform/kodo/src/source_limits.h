#pragma once
#include <cstdint>

#include "kodo/testing.h"

namespace kodo {

// What the quality level (parameters 3 and 37) and the encoder capability
// (parameter 20) allow the encoder: a box the picture is scaled into, a
// largest frame in macroblocks, a top bit rate and frame rate. 0 is no
// limit.
struct SourceLimits {
    uint32_t boxWidth = 0;
    uint32_t boxHeight = 0;
    uint32_t maxFS = 0;
    uint32_t maxBitRate = 0;
    uint32_t maxFPS = 0;
};

[[nodiscard]] SourceLimits SourceLimitsOf(const testing::SourceChannelReport& report);

// Scales `width` x `height` down, keeping its shape and even sides, until
// the limits take it.
void FitSourceLimits(const SourceLimits& limits, uint32_t& width, uint32_t& height);

// Holds a bit rate (bits per second) and a frame rate to the limits.
void CapSourceRate(const SourceLimits& limits, uint32_t& bitrate, float& frameRate);

} // namespace kodo
