// How a playback channel adapts its delay: a packet that comes after its
// playout time makes the target delay grow by its lateness and a frame, so
// that the packets after it are held; a delay the stream no longer needs
// is taken out slowly, by playing frames a little faster.
#include <algorithm>
#include <cmath>
#include <limits>

#include "playback_channel.h"

namespace tavaudioengine {
namespace detail {

namespace {
// The window over which the buffer's smallest delay is watched: a second
// of 10 ms blocks.
constexpr uint32_t kAdaptWindowBlocks = 100;
// At most this much of the grown delay goes in one window.
constexpr uint32_t kShrinkMsPerWindow = 20;
// A frame is shortened by at most 1/50 of its length (20 ms a second):
// played 2 % faster, which a listener hardly hears.
constexpr size_t kShortenShare = 50;

int32_t TicksAfter(uint32_t b, uint32_t a) { return static_cast<int32_t>(b - a); }
} // namespace

// A packet `behind` ticks behind the play position. When nothing after it
// has played yet, the play position moves back to it: the audio concealed
// meanwhile becomes the longer delay, and the packet plays. Otherwise it is
// refused, and the longer delay is put in before the next audio.
bool CPlaybackChannel::HoldLate(const TavAERecvPacket& packet, uint32_t behind)
{
    const uint32_t maxTicks = static_cast<uint32_t>(uint64_t{MaxMs()} * m_uClock / 1000);
    if (uint64_t{BufferedTicks()} + behind > maxTicks)
        return false;
    GrowTarget(behind);
    if (CanMoveBackTo(packet))
        return true;
    m_iAdjustTicks = std::max<int64_t>(m_iAdjustTicks, behind);
    return false;
}

bool CPlaybackChannel::CanMoveBackTo(const TavAERecvPacket& packet) const
{
    if (m_bHaveLast &&
        (!SequenceBefore(m_uLastSequence, packet.uSequence) || TicksAfter(packet.uRtpTimestamp, m_uLastEnd) < 0))
        return false;
    return m_buffer.Empty() || SequenceBefore(packet.uSequence, m_buffer.Front().uSequence);
}

// The delay that would have held the packet, and a frame more.
void CPlaybackChannel::GrowTarget(uint32_t behind)
{
    m_bLateInWindow = true;
    const uint64_t needed = uint64_t{BufferedTicks()} + behind + m_uFrameTicks;
    const auto neededMs = static_cast<uint32_t>(std::min<uint64_t>((needed * 1000 + m_uClock - 1) / m_uClock, MaxMs()));
    const uint32_t target = TargetMs();
    if (neededMs > target)
        m_uGrownMs += neededMs - target;
}

// Once a window: when no packet came late in it and the buffer always held
// more than a frame, what it held beyond that frame is more delay than the
// stream needs, and what late packets added goes again, slowly.
void CPlaybackChannel::AdaptDelay()
{
    m_uLowWaterTicks = std::min(m_uLowWaterTicks, BufferedTicks());
    if (++m_uWindowBlocks < kAdaptWindowBlocks)
        return;
    if (m_uGrownMs > 0 && !m_bLateInWindow && m_iAdjustTicks == 0 && m_uLowWaterTicks > m_uFrameTicks) {
        const auto spareMs = static_cast<uint32_t>(TicksToUs(m_uLowWaterTicks - m_uFrameTicks) / 1000);
        const uint32_t shrinkMs = std::min({m_uGrownMs, spareMs, kShrinkMsPerWindow});
        m_uGrownMs -= shrinkMs;
        m_uShrinkTicks += static_cast<uint32_t>(uint64_t{shrinkMs} * m_uClock / 1000);
    }
    ResetAdaptWindow();
}

void CPlaybackChannel::ResetAdaptWindow()
{
    m_uLowWaterTicks = std::numeric_limits<uint32_t>::max();
    m_uWindowBlocks = 0;
    m_bLateInWindow = false;
}

// Plays a decoded frame a little faster while delay is to be taken out:
// `count` samples resampled in place onto fewer, linearly between
// neighbours, its first and last sample kept so that it joins its
// neighbours. The samples left.
size_t CPlaybackChannel::Shorten(int16_t* samples, size_t count)
{
    const size_t drop = std::min<size_t>(m_uShrinkTicks, count / kShortenShare);
    if (drop == 0)
        return count;
    const size_t kept = count - drop;
    const double step = static_cast<double>(count - 1) / static_cast<double>(kept - 1);
    for (size_t i = 0; i < kept; ++i) {
        // Reading ahead of the writing, so that in place is safe.
        const double at = step * static_cast<double>(i);
        const auto below = static_cast<size_t>(at);
        const size_t above = std::min(below + 1, count - 1);
        const double part = at - static_cast<double>(below);
        samples[i] = static_cast<int16_t>(std::lround(static_cast<double>(samples[below]) * (1.0 - part) +
                                                      static_cast<double>(samples[above]) * part));
    }
    m_uShrinkTicks -= static_cast<uint32_t>(drop);
    return kept;
}

} // namespace detail
} // namespace tavaudioengine
