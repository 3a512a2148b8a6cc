#pragma once
#include <cstdint>

#include "zeq/ZeqShareFramework.h"

namespace deskcast {

// Capture statistics a test makes a capturer report instead of what it
// measures: the capture frame rate and the load flag, which the record
// carries in the low byte of its last field.
struct StatisticsOverride {
    bool set = false;
    float fps = 0.0f;
    uint8_t loadFlag = 0;
};

// Applies the capturer's own override, or else the one for every
// capturer, to what the capturer measured.
void ApplyStatisticsOverride(const StatisticsOverride& own, const StatisticsOverride& all,
                             zeq::_tagScreenShareCaptureStatistics& stats);

} // namespace deskcast
