#pragma once
#include <cstdint>

#include "kodo/IVyrVideoSourceEvents.h"
#include "zeq/ZeqTrackEventRecords.h"

// The conversions that both video send tracks make of the send-track
// events before they reach the source channel.
namespace zeq {

// The engine's filter numbering: filtered 0, resumed 1, anything else 2.
[[nodiscard]] inline int32_t VyrFilterTypeOf(int32_t type)
{
    switch (type) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

// The uplink record widened to the engine's, with the maximum source
// bandwidth the channel reported last.
[[nodiscard]] inline kodo::VyrUpLinkStat VyrUpLinkStatOf(const ZeqTrackUpLinkStat& stat, uint32_t dwMaxBw)
{
    kodo::VyrUpLinkStat vyrStat{};
    vyrStat.loss_ratio = stat.loss_ratio;
    vyrStat.delay = stat.delay;
    vyrStat.jitter = stat.jitter;
    vyrStat.recv_rate = stat.recv_rate;
    vyrStat.dwEvaluateBandwidth = stat.dwEvaluateBandwidth;
    vyrStat.nCongestStatus = stat.nCongestStatus;
    vyrStat.dwUplinkMaxBandwidth = dwMaxBw;
    return vyrStat;
}

} // namespace zeq
