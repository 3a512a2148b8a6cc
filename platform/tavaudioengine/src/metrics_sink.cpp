/*
 * Stores a copy of each accepted metric record in the order pushed, until Clear drops them all.
 * Pushes run through JournaledCall whether they are accepted or refused, and one mutex guards the
 * list, so Pushed hands out a copy rather than a reference.
 */
#include "metrics_sink.h"

#include "engine_calls_journal.h"

namespace tavaudioengine {
namespace detail {

namespace {
// A record at most this long is kept; a metric record is a few bytes.
constexpr uint32_t kMaxRecord = 4096;
} // namespace

int32_t CMetricsSink::PushMetricsData(int32_t metricId, const void* record, uint32_t* size)
{
    // Taken before size is checked, so a null size reaches the journal as -1 and stays distinct
    // from a length of 0.
    const int64_t length = size ? static_cast<int64_t>(*size) : -1;
    return JournaledCall(
        "CTavAudioMetricsDataSinkInterface::", "PushMetricsData",
        [&] {
            if (!record || !size || *size == 0 || *size > kMaxRecord)
                return -1;
            const auto* bytes = static_cast<const uint8_t*>(record);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pushed.push_back(testing::PushedMetric{metricId, std::vector<uint8_t>(bytes, bytes + *size)});
            return 0;
        },
        metricId, length);
}

std::vector<testing::PushedMetric> CMetricsSink::Pushed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pushed;
}

void CMetricsSink::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pushed.clear();
}

} // namespace detail
} // namespace tavaudioengine
