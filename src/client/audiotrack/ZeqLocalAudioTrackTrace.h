#pragma once
#include <cstdint>

#include "ZeqTrace.h"

namespace zeq {

// " [cid=<call id>]", which lines of the audio tracks carry before the
// object suffix.
struct TrackCid {
    uint32_t callId;
};

inline CZeqTraceLine& operator<<(CZeqTraceLine& line, TrackCid cid) { return line << " [cid=" << cid.callId << "]"; }

} // namespace zeq
