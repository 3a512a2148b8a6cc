// How a playback channel adapts its delay: a packet that comes after its
// playout time makes the target delay grow by its lateness and a frame, so
// that the packets after it are held; a delay the stream no longer needs
// is taken out as fast as a listener does not hear it: voiced frames play
// a few percent faster, silent ones are cut short or left out.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "playback_channel.h"

namespace tavaudioengine {
namespace detail {

namespace {
// The window over which the buffer's smallest delay is watched: a second
// of 10 ms blocks.
constexpr uint32_t kAdaptWindowBlocks = 100;
// A voiced frame is shortened by at most 1/20 of its length (50 ms a
// second): played 5 % faster, the classic limit of time-scaling that a
// listener does not notice.
constexpr size_t kShortenShare = 20;
// A decoded frame whose samples all lie within this of zero is silence,
// which can go whole.
constexpr int kSilentPeak = 32;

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
    m_uShrinkTicks = 0; // the stream needs more delay, not less
    const uint64_t needed = uint64_t{BufferedTicks()} + behind + m_uFrameTicks;
    const auto neededMs = static_cast<uint32_t>(std::min<uint64_t>((needed * 1000 + m_uClock - 1) / m_uClock, MaxMs()));
    const uint32_t target = TargetMs();
    if (neededMs > target)
        m_uGrownMs += neededMs - target;
}

// Once a window without a late packet: when the buffer always held more
// than a frame, what late packets added to the target goes again as far as
// the buffer could spare it; and whatever the buffer held above the target
// all the window long is more delay than the stream needs, to be taken out
// of the frames that follow (at the pace shortening allows).
void CPlaybackChannel::AdaptDelay()
{
    m_uLowWaterTicks = std::min(m_uLowWaterTicks, BufferedTicks());
    if (++m_uWindowBlocks < kAdaptWindowBlocks)
        return;
    if (!m_bLateInWindow && m_iAdjustTicks == 0 && m_uLowWaterTicks > m_uFrameTicks) {
        const auto spareMs = static_cast<uint32_t>(TicksToUs(m_uLowWaterTicks - m_uFrameTicks) / 1000);
        m_uGrownMs -= std::min(m_uGrownMs, spareMs);
        const uint32_t target = TargetTicks();
        m_uShrinkTicks = m_uLowWaterTicks > target ? m_uLowWaterTicks - target : 0;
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
    if (m_uShrinkTicks == 0)
        return count;
    const bool silent = std::all_of(samples, samples + count, [](int16_t v) { return std::abs(v) <= kSilentPeak; });
    if (silent)
        return count - ShortenSilence(static_cast<uint32_t>(count));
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

// Of `ticks` of silence, what shortening takes out (all of it, if the
// delay to go is that long).
uint32_t CPlaybackChannel::ShortenSilence(uint32_t ticks)
{
    const uint32_t drop = std::min(m_uShrinkTicks, ticks);
    m_uShrinkTicks -= drop;
    return drop;
}

} // namespace detail
} // namespace tavaudioengine
