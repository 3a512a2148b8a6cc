#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/IVyrVideoSourceChannelNotifySink.h"

namespace kodo {

// The uplink report of IVyrVideoSourceChannel::UpdateUpLinkStat.
struct VyrUpLinkStat {
    uint64_t loss_ratio;
    uint64_t delay;
    uint64_t jitter;
    uint64_t recv_rate;
    uint64_t dwEvaluateBandwidth; // bits per second
    uint64_t nCongestStatus;
    uint32_t dwUplinkMaxBandwidth; // 0: no ceiling
    uint32_t uReserved;
};
static_assert(sizeof(VyrUpLinkStat) == 56, "uplink reports are 56 bytes");
static_assert(offsetof(VyrUpLinkStat, dwEvaluateBandwidth) == 32, "evaluated bandwidth at 32");
static_assert(offsetof(VyrUpLinkStat, nCongestStatus) == 40, "congestion at 40");
static_assert(offsetof(VyrUpLinkStat, dwUplinkMaxBandwidth) == 48, "maximum bandwidth at 48");

} // namespace kodo
