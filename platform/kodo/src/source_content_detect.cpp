/*
 * Turns two switches and a run of luma planes into reports: a tick for each second of media time,
 * and each newly decided content type. OnParam and Feed share the switches, the count and the
 * detector under one mutex.
 */
#include "source_content_detect.h"

#include "corekit/clock.h"
#include "kodo/VyrShareSourceParams.h"

namespace kodo {

namespace {

constexpr uint64_t kMqeIntervalMs = 1000;

} // namespace

uint64_t ContentClockMs()
{
    const unsigned long long mock = corekit::get_mock_time();
    const long long micros =
        mock != corekit::kMockTimeUnset ? static_cast<long long>(mock) : corekit::low_tick_policy::now();
    return static_cast<uint64_t>(micros) / 1000;
}

void CSourceContentDetect::OnParam(int32_t param, int64_t value)
{
    if (param != VYR_VIDEO_CONTENT_DETECT && param != kParamContentDetectStatus)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool wasRunning = Running();
    if (param == VYR_VIDEO_CONTENT_DETECT) {
        m_enabled = value != 0;
        if (!m_enabled)
            m_counting = false;
    } else {
        // Any value but 1 stops the detector, while the media seconds go on being counted.
        m_allowed = value == 1;
    }
    if (wasRunning != Running())
        m_detector.Reset();
}

ContentReports CSourceContentDetect::Feed(const uint8_t* luma, uint32_t width, uint32_t height, size_t stride,
                                          uint64_t timestampMs)
{
    ContentReports reports;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_enabled)
        return reports;
    // A timestamp before the second being counted starts a new count.
    if (!m_counting || timestampMs < m_secondStartMs) {
        m_counting = true;
        m_secondStartMs = timestampMs;
    } else if (timestampMs - m_secondStartMs >= kMqeIntervalMs) {
        // The next second starts at this picture, not at a multiple of 1000: after a start at 0, a
        // picture at 1023 reports, and the next report waits for 2023 or later.
        m_secondStartMs = timestampMs;
        reports.mqeInfo = true;
    }
    if (!m_allowed)
        return reports;
    reports.type = m_detector.Feed(luma, width, height, stride);
    if (reports.type != 0)
        reports.detectionMs = ContentClockMs();
    return reports;
}

} // namespace kodo
