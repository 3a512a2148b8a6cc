/*
 * Estimates which RTP timestamp belongs to a wall-clock moment, from the send times and timestamps
 * of packets. Note keeps as anchor the packet sent earliest for its timestamp, in the current
 * window and the one before; TimestampAt extrapolates from the better of the two at the clock
 * rate.
 */
#include "media_clock.h"

namespace velo {

namespace {
constexpr int64_t kNtpSecond = int64_t{1} << 32;
// Timestamps that disagree with the wall clock by more than this start a
// new timeline rather than a better estimate.
constexpr int64_t kJump = kNtpSecond;

// RTP units of a clock of `clockRate` Hz in NTP units.
int64_t UnitsToNtp(int64_t units, uint32_t clockRate)
{
    return units / clockRate * kNtpSecond + units % clockRate * kNtpSecond / clockRate;
}
} // namespace

int64_t CMediaClock::EarlierBy(const Anchor& anchor, uint64_t ntp, uint32_t timestamp) const
{
    // The signed 32-bit difference survives timestamp wrap. At 90000 Hz, 9000 units (100 ms) of
    // media against 80 ms of wall time gives +20 ms: sent earlier than the anchor predicts.
    const int64_t media = UnitsToNtp(static_cast<int32_t>(timestamp - anchor.uTimestamp), m_uClockRate);
    const int64_t wall = static_cast<int64_t>(ntp - anchor.uNtp);
    return media - wall;
}

const CMediaClock::Anchor& CMediaClock::Best() const
{
    if (!m_previous.bSet)
        return m_current;
    return EarlierBy(m_previous, m_current.uNtp, m_current.uTimestamp) > 0 ? m_current : m_previous;
}

void CMediaClock::Note(uint64_t sendNtp, uint32_t timestamp, uint32_t clockRate)
{
    m_uLastTimestamp = timestamp;
    if (clockRate == 0)
        return;
    const Anchor packet{true, sendNtp, timestamp};
    if (clockRate != m_uClockRate || !m_current.bSet) {
        m_uClockRate = clockRate;
        m_current = packet;
        m_previous = Anchor{};
        m_uWindowStart = sendNtp;
        return;
    }
    const int64_t earlier = EarlierBy(m_current, sendNtp, timestamp);
    if (earlier > kJump || earlier < -kJump) {
        m_current = packet;
        m_previous = Anchor{};
        m_uWindowStart = sendNtp;
        return;
    }
    const uint64_t window = (uint64_t{kWindowMs} << 32) / 1000;
    if (sendNtp - m_uWindowStart >= window) {
        // The old best stays as a fallback, so a delayed first packet of the new window does not
        // worsen the estimate; the next change of window drops it.
        m_previous = m_current;
        m_current = packet;
        m_uWindowStart = sendNtp;
        return;
    }
    if (earlier > 0)
        m_current = packet;
}

uint32_t CMediaClock::TimestampAt(uint64_t nowNtp) const
{
    if (m_uClockRate == 0 || !m_current.bSet)
        return m_uLastTimestamp;
    const Anchor& anchor = Best();
    const int64_t span = static_cast<int64_t>(nowNtp - anchor.uNtp);
    // Whole seconds and remainder are scaled apart: at 90000 Hz, span times rate would overflow 64
    // bits after about 6.6 hours.
    const int64_t units = span / kNtpSecond * m_uClockRate + (span % kNtpSecond) * m_uClockRate / kNtpSecond;
    return anchor.uTimestamp + static_cast<uint32_t>(units);
}

} // namespace velo
