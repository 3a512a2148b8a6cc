#pragma once
#include <cstdint>

#include "velo/VELONetworkMetrics.h"

// Test controls of the stack's metrics, grading and global options. Not for
// production callers.
namespace velo {
namespace testing {

// VELOGetNetworkMetrics writes these from now on (and answers 0) until
// cleared; without them it writes nothing and fails.
void SetNetworkMetrics(const AggregateNetworkMetricStats& stats);
void ClearNetworkMetrics();
// The input length the last VELOGetNetworkMetrics call received.
uint32_t LastMetricsInputLength();

// The grade CNetworkIndicator::GetNetworkIndex answers from now on, and
// the direction it was last asked for (-1 before any call).
void SetNetworkGrade(int32_t grade);
int32_t LastGradedDirection();

// The next VELOSetOption / VELOGetOption answers `result` without effect.
void FailNextOption(int32_t result);
// Forgets every stored option.
void ResetOptions();

} // namespace testing
} // namespace velo
