// What a playback channel measures while it takes packets and plays them:
// the interarrival jitter from the packets' arrival, the capture-to-playout
// delay on the playout clock (the playback device's blocks), and the power
// of its decoded frames and of its blocks.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "playback_channel.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr double kFloorDb = -127.0;

uint32_t Ms(uint64_t us) { return static_cast<uint32_t>(std::min<uint64_t>((us + 500) / 1000, 0xFFFFFFFFu)); }
} // namespace

// RFC 3550, section 6.4.1: the transit time of each packet (its arrival
// at the receive side less its RTP timestamp, in ticks of its codec's
// clock), and J += (|D| - J) / 16 of the difference between two transits,
// kept in 1/16 ticks. Every packet that arrives counts, in time or late;
// only a copy of one already here does not.
void CPlaybackChannel::MeasureArrival(uint64_t arrivalUs, uint32_t rtpTimestamp)
{
    if (m_uClock == 0)
        return;
    const auto arrival = static_cast<int64_t>(arrivalUs * m_uClock / 1000000);
    // Both clocks wrap at 32 bits of ticks; the transit is their 32-bit
    // difference.
    const int64_t transit = static_cast<int32_t>(static_cast<uint32_t>(arrival) - rtpTimestamp);
    if (m_bHaveTransit) {
        const uint64_t d16 = static_cast<uint64_t>(std::llabs(transit - m_iLastTransit)) * 16;
        m_uJitter16 =
            d16 >= m_uJitter16 ? m_uJitter16 + (d16 - m_uJitter16) / 16 : m_uJitter16 - (m_uJitter16 - d16) / 16;
    }
    m_bHaveTransit = true;
    m_iLastTransit = transit;
}

// The first sample of the frame plays once the audio made before it in
// this block and what the channel holds decoded have played; what it
// plays was captured the codec's look-ahead before the frame's capture
// time, and comes out of the rate converter its filter's delay later.
void CPlaybackChannel::MeasurePlayout(const BufferedPacket& packet, uint32_t lookaheadTicks)
{
    if (packet.uCaptureUs == 0 || m_uLastBlockUs == 0)
        return;
    const uint64_t playUs = m_uLastBlockUs +
                            (m_uBlockProduced + m_resampler.delayFrames()) * 1000000ull / m_uDeviceRate +
                            TicksToUs(m_uPcmLength) + TicksToUs(lookaheadTicks);
    if (playUs < packet.uCaptureUs)
        return;
    const uint64_t delay = playUs - packet.uCaptureUs;
    m_uDelayLastUs = delay;
    m_uDelayMinUs = m_uDelayCount == 0 ? delay : std::min(m_uDelayMinUs, delay);
    m_uDelayMaxUs = std::max(m_uDelayMaxUs, delay);
    m_uDelaySumUs += delay;
    ++m_uDelayCount;
}

void CPlaybackChannel::MeasureFrame(const int16_t* samples, size_t count)
{
    if (count == 0)
        return;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    const double power = sum / static_cast<double>(count);
    m_dLastPower = power;
    m_dMaxPower = m_bHaveFrame ? std::max(m_dMaxPower, power) : power;
    m_dMinPower = m_bHaveFrame ? std::min(m_dMinPower, power) : power;
    m_bHaveFrame = true;
}

void CPlaybackChannel::MeasureBlock(size_t count)
{
    m_fLevelDb.store(GetPowerdB(m_block.data(), static_cast<unsigned>(count), 1.0f));
}

void CPlaybackChannel::Jitter(TavAEPlayChannelJitter& jitter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    jitter = TavAEPlayChannelJitter{};
    const uint64_t jitterTicks = m_uJitter16 / 16;
    jitter.SetWord(kTavAEJitterInterarrivalMs, Ms(TicksToUs(jitterTicks)));
    jitter.SetWord(kTavAEJitterPacketsReceived, m_uPacketsTaken);
    jitter.SetWord(kTavAEJitterPacketsLost, m_uPacketsLost);
    jitter.SetWord(kTavAEJitterPacketsLate, m_uPacketsLate);
    jitter.SetWord(kTavAEJitterCurrentDelayMs, m_bStarted ? Ms(TicksToUs(BufferedTicks())) : 0);
    jitter.SetWord(kTavAEJitterTargetDelayMs, TargetMs());
    jitter.SetWord(kTavAEJitterFrameMs, Ms(TicksToUs(m_uFrameTicks)));
    jitter.SetWord(kTavAEJitterConcealedMs, Ms(m_uLossConcealedUs + m_uBufferConcealedUs));
    jitter.SetWord(kTavAEJitterPacketsDuplicate, m_uPacketsDuplicate);
    jitter.SetWord(kTavAEJitterPacketsDiscarded, m_uPacketsDiscarded);
    jitter.SetWord(kTavAEJitterPacketsBeyond, m_uPacketsBeyond);
    jitter.SetWord(kTavAEJitterDiscardedMs, Ms(m_uDiscardedUs));
    jitter.SetWord(kTavAEJitterLateMs, Ms(m_uLateUs));
}

void CPlaybackChannel::EndToEndDelay(uint32_t& last, uint32_t& mean, uint32_t& smallest, uint32_t& largest)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    last = Ms(m_uDelayLastUs);
    mean = m_uDelayCount ? Ms(m_uDelaySumUs / m_uDelayCount) : 0;
    smallest = Ms(m_uDelayMinUs);
    largest = Ms(m_uDelayMaxUs);
}

double CPlaybackChannel::FrameSnrDb()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bHaveFrame || m_dMaxPower <= 0.0)
        return kFloorDb;
    if (m_dMinPower <= 0.0)
        return -kFloorDb; // a frame of digital silence: no noise measured
    return std::min(-kFloorDb, 10.0 * std::log10(m_dMaxPower / m_dMinPower));
}

uint32_t CPlaybackChannel::Energy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint32_t>(std::min(m_dLastPower, 4294967295.0));
}

} // namespace detail
} // namespace tavaudioengine
