#include "source_frame_gate.h"

#include <algorithm>

namespace kodo {

namespace {

// Timestamps are whole milliseconds: one of rounding is allowed, so that
// pictures at 30 frames/s meet a rate of 15 every second time.
constexpr double kRoundingMs = 1.0;

// A frame rate that sets an interval (not NaN, not 0 or less, not huge).
[[nodiscard]] bool SetsInterval(float frameRate) { return frameRate > 0 && frameRate < 1e6f; }

[[nodiscard]] double IntervalMs(float frameRate) { return 1000.0 / static_cast<double>(frameRate); }

} // namespace

bool CFrameIntervalGate::Due(uint64_t ms, float frameRate) const
{
    if (!m_started || ms < m_lastMs || !SetsInterval(frameRate))
        return true;
    return static_cast<double>(ms) + kRoundingMs >= m_dueMs + IntervalMs(frameRate);
}

void CFrameIntervalGate::Taken(uint64_t ms, float frameRate)
{
    const double now = static_cast<double>(ms);
    const bool follows = m_started && ms >= m_lastMs && SetsInterval(frameRate);
    m_started = true;
    m_lastMs = ms;
    if (!follows) {
        m_dueMs = now;
        return;
    }
    // The count goes on from where this picture was due, or from the
    // picture itself when it came early (within the rounding), so that
    // pictures a little faster than the rate do not pile up a lead; one a
    // whole interval late (after a pause, or at a new rate) starts the
    // count from itself.
    const double due = m_dueMs + IntervalMs(frameRate);
    m_dueMs = now - due >= IntervalMs(frameRate) ? now : std::min(due, now);
}

} // namespace kodo
