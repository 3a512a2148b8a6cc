#pragma once
#include <cstddef>
#include <cstdint>

// What a listen channel's IVyrVideoMetricsGetter::GetMetrics writes, one
// record per kind; a buffer smaller than the kind's record is refused.
namespace kodo {

// MetricsGetter_Common
struct ListenMetricsCommon {
    uint64_t packetsReceived;
    uint64_t bytesReceived;
    uint64_t accessUnits;
    uint64_t picturesDecoded;
    uint64_t picturesDropped;
    uint64_t picturesDelivered;
    uint32_t width;
    uint32_t height;
};
static_assert(sizeof(ListenMetricsCommon) == 56, "common metrics are 56 bytes");
static_assert(offsetof(ListenMetricsCommon, width) == 48, "size at 48");

// MetricsGetter_VideoCacheDuration
struct ListenMetricsCacheDuration {
    uint32_t queuedMs; // media time between the oldest and newest queued access unit
};
static_assert(sizeof(ListenMetricsCacheDuration) == 4, "cache duration is 4 bytes");

// MetricsGetter_VideoIDR
struct ListenMetricsIdr {
    uint64_t keyFramesReceived;
    uint64_t lastKeyFrameMs; // corekit's clock when the last one was decoded; 0 before
};
static_assert(sizeof(ListenMetricsIdr) == 16, "key-frame metrics are 16 bytes");

} // namespace kodo
