#pragma once
#include <mutex>
#include <vector>

#include "tavaudioengine/CTavAudioMetricsDataSinkInterface.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

// The metrics sink of one engine: it keeps every record pushed to it.
class CMetricsSink : public CTavAudioMetricsDataSinkInterface {
public:
    int32_t PushMetricsData(int32_t metricId, const void* record, uint32_t* size) override;

    std::vector<testing::PushedMetric> Pushed() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<testing::PushedMetric> m_pushed;
};

} // namespace detail
} // namespace tavaudioengine
