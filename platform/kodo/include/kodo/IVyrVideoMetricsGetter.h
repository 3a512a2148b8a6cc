#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"

namespace kodo {

constexpr VyrInterfaceId VYRIID_IVyrVideoMetricsGetter = {
    0x5b2e7c90, 0x41d3, 0x4a8e, {0x8f, 0x12, 0x6d, 0x03, 0xbe, 0x57, 0x29, 0xc4}, 0};

// The metrics of a video channel as text, reached through the channel's
// interface query.
class IVyrVideoMetricsGetter : public IVyrUnknown {
public:
    enum MetricsKind : int32_t {
        MetricsGetter_Common = 0,
        MetricsGetter_VideoCacheDuration = 1,
        MetricsGetter_VideoIDR = 2,
    };
    // Writes the metrics of `kind` into `buffer` as a terminated text of at
    // most `size` bytes; a failure for a null buffer, too small a buffer or
    // a kind the channel does not keep.
    virtual int32_t GetMetrics(int32_t kind, char* buffer, uint32_t size) = 0;
};

} // namespace kodo
