#include "source_load_measure.h"

#include <atomic>

#include "kodo/share_load_testing.h"

namespace kodo {

namespace {

constexpr uint64_t kWindowMs = 2000;
constexpr uint64_t kReportSpacingMs = 5000;
constexpr double kBusyLoad = 0.8;
constexpr double kRoomLoad = 0.3;
constexpr double kMicrosPerMs = 1000;

std::atomic<int64_t> g_fixedEncodeMicros{-1};

} // namespace

int32_t CSourceLoadMeasure::Measure(uint64_t timestampMs, uint64_t encodeMicros)
{
    if (const int64_t fixed = g_fixedEncodeMicros.load(); fixed >= 0)
        encodeMicros = static_cast<uint64_t>(fixed);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A timestamp before the window starts a new stream.
    if (!m_started || timestampMs < m_windowStartMs || timestampMs < m_lastReportMs) {
        m_started = true;
        m_windowStartMs = m_lastReportMs = timestampMs;
        m_encodeMicros = 0;
    }
    m_encodeMicros += encodeMicros;
    const uint64_t windowMs = timestampMs - m_windowStartMs;
    if (windowMs < kWindowMs)
        return 0;
    // The share of the window's media time the encoder was busy: each
    // picture's encode time against the interval to the one before.
    const double load = static_cast<double>(m_encodeMicros) / (static_cast<double>(windowMs) * kMicrosPerMs);
    m_windowStartMs = timestampMs;
    m_encodeMicros = 0;
    const int32_t status = load > kBusyLoad ? kShareDpcBusy : load < kRoomLoad ? kShareDpcRoom : 0;
    if (status == 0 || timestampMs - m_lastReportMs < kReportSpacingMs)
        return 0;
    m_lastReportMs = timestampMs;
    return status;
}

namespace testing {

void FixSourceEncodeTime(int64_t microseconds) { g_fixedEncodeMicros.store(microseconds < 0 ? -1 : microseconds); }

} // namespace testing

} // namespace kodo
