#include "velo/VELONetworkMetrics.h"

#include <atomic>
#include <mutex>
#include <string>

#include "corekit/testing.h"
#include "velo/network_testing.h"

namespace velo {

namespace {

constexpr int32_t kNoMetrics = -1;

struct MetricsState {
    std::mutex mutex;
    bool bHaveMetrics = false;
    AggregateNetworkMetricStats stats{};
    uint32_t uLastInputLength = 0;
};

// Never destroyed: metrics may be read while other static objects go away.
MetricsState& Metrics()
{
    static MetricsState* state = new MetricsState();
    return *state;
}

std::atomic<int32_t> g_grade{0};
std::atomic<int32_t> g_lastDirection{-1};

} // namespace

int32_t VELOGetNetworkMetrics(AggregateNetworkMetricStats& stats, const uint8_t* /*data*/, uint32_t length)
{
    corekit::testing::RecordCall("velo::VELOGetNetworkMetrics(" + std::to_string(length) + ")");
    MetricsState& state = Metrics();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.uLastInputLength = length;
    if (!state.bHaveMetrics)
        return kNoMetrics;
    stats = state.stats;
    return 0;
}

int32_t CNetworkIndicator::GetNetworkIndex(NetworkDirection direction)
{
    g_lastDirection.store(direction);
    return g_grade.load();
}

namespace testing {

void SetNetworkMetrics(const AggregateNetworkMetricStats& stats)
{
    MetricsState& state = Metrics();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.stats = stats;
    state.bHaveMetrics = true;
}

void ClearNetworkMetrics()
{
    MetricsState& state = Metrics();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.bHaveMetrics = false;
}

uint32_t LastMetricsInputLength()
{
    MetricsState& state = Metrics();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.uLastInputLength;
}

void SetNetworkGrade(int32_t grade) { g_grade.store(grade); }
int32_t LastGradedDirection() { return g_lastDirection.load(); }

} // namespace testing
} // namespace velo
