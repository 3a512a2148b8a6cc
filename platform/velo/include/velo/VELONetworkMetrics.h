#pragma once
#include <cstddef>
#include <cstdint>

namespace velo {

// One block of aggregated metrics of the stack (its fields are the stack's).
struct NetworkMetricBlock {
    uint8_t aData[192];
};

// One graded entry: a state (0 to 3 are the states callers know), a value,
// 16 bytes of detail and a floating-point measure.
struct NetworkMetricEntry {
    uint32_t uState;
    int32_t iValue;
    uint8_t aDetail[16];
    double dValue;
};

constexpr uint32_t kNetworkMetricEntries = 10;

// The process-wide network metrics of the stack.
struct AggregateNetworkMetricStats {
    NetworkMetricBlock aBlocks[6];
    double dMeasure;
    float fRatio;
    uint8_t bFlag;
    uint8_t aReserved[3];
    NetworkMetricEntry aEntries[kNetworkMetricEntries];
};
static_assert(sizeof(NetworkMetricEntry) == 32, "metric entries are 32 bytes");
static_assert(sizeof(AggregateNetworkMetricStats) == 1488, "aggregate metrics are 1488 bytes");
static_assert(offsetof(AggregateNetworkMetricStats, dMeasure) == 1152, "measure at 1152");
static_assert(offsetof(AggregateNetworkMetricStats, fRatio) == 1160, "ratio at 1160");
static_assert(offsetof(AggregateNetworkMetricStats, bFlag) == 1164, "flag at 1164");
static_assert(offsetof(AggregateNetworkMetricStats, aEntries) == 1168, "entries at 1168");

// Fills `stats` with the metrics the stack has gathered, read against the
// caller's input bytes. 0 when metrics were written; the stack writes
// nothing and answers non-zero when it has none.
int32_t VELOGetNetworkMetrics(AggregateNetworkMetricStats& stats, const uint8_t* data, uint32_t length);

// The stack's process-wide grading of the network.
class CNetworkIndicator {
public:
    enum NetworkDirection : int32_t {
        NetworkDirection_Send = 0,
        NetworkDirection_Receive = 1,
        NetworkDirection_Both = 2,
    };
    // The stack's grade for one direction: 10, 20, 30, 35, 40, 45 or 50 from
    // worst to best, 0 when it has no grade.
    static int32_t GetNetworkIndex(NetworkDirection direction);
};

} // namespace velo
