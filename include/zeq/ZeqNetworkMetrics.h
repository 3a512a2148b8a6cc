#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// One graded entry of the network metrics: a state from 0 to 3, a value,
// 16 bytes of detail and a measure, all as the RTP stack reports them.
struct ZeqNetworkMetricEntry {
    uint32_t uState;
    int32_t iValue;
    uint8_t aDetail[16];
    double dValue;
};

constexpr uint32_t kZeqNetworkMetricEntries = 9;

// What ZeqGetNetworkMetrics fills: the RTP stack's aggregated metrics (the
// six blocks and the fields after them are the stack's) and nine entries.
struct ZeqNetworkMetrics {
    uint8_t aMetricBlocks[6][192];
    double dMeasure;
    float fRatio;
    uint8_t bFlag;
    uint8_t aReserved[3];
    ZeqNetworkMetricEntry aEntries[kZeqNetworkMetricEntries];
};
static_assert(sizeof(ZeqNetworkMetricEntry) == 32, "metric entries are 32 bytes");
static_assert(offsetof(ZeqNetworkMetricEntry, iValue) == 4, "entry value at 4");
static_assert(offsetof(ZeqNetworkMetricEntry, aDetail) == 8, "entry detail at 8");
static_assert(offsetof(ZeqNetworkMetricEntry, dValue) == 24, "entry measure at 24");
static_assert(sizeof(ZeqNetworkMetrics) == 1456, "network metrics are 1456 bytes");
static_assert(offsetof(ZeqNetworkMetrics, dMeasure) == 1152, "measure at 1152");
static_assert(offsetof(ZeqNetworkMetrics, fRatio) == 1160, "ratio at 1160");
static_assert(offsetof(ZeqNetworkMetrics, bFlag) == 1164, "flag at 1164");
static_assert(offsetof(ZeqNetworkMetrics, aEntries) == 1168, "entries at 1168");

} // namespace zeq
