// A playback channel's playout: the device's blocks, decoded, concealed and
// resampled from the jitter buffer.
#include <algorithm>

#include "playback_channel.h"
#include "playback_device.h"
#include "tavaudioengine/TavAEPayloadType.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr float kFullScale = 32768.0f;
constexpr uint32_t kBlockMs = 10;
constexpr float kUnityVolume = 65535.0f;
// More than a block needs even of the shortest pieces (2.5 ms).
constexpr int kMaxFramesPerBlock = 64;

int32_t TicksAfter(uint32_t b, uint32_t a) { return static_cast<int32_t>(b - a); }
} // namespace

void CPlaybackChannel::StartPlaying()
{
    ResolveOutage();
    m_bPlaying = true;
    m_uEmptyTicks = 0;
    m_iAdjustTicks = 0;
    m_uPcmLength = 0;
    m_uShrinkTicks = 0;
    ResetAdaptWindow();
    m_resampler.init(static_cast<int>(m_uClock), static_cast<int>(m_uDeviceRate));
}

void CPlaybackChannel::StopPlaying()
{
    EndConcealedRun();
    ClearOutage();
    Halt();
}

void CPlaybackChannel::Halt()
{
    m_bPlaying = false;
    m_bStarted = m_bStarted && !m_buffer.Empty();
    m_uPcmLength = 0;
    m_iAdjustTicks = 0;
}

// After comfort noise the stream paused on purpose; after voice it may
// only be held up (a starved sender or network), and the concealed run
// goes on until that is known.
void CPlaybackChannel::StopOnEmpty()
{
    ClearOutage();
    // The concealment made and not yet played goes unheard: the outage
    // counts the device's silence in its place.
    const uint64_t unplayed = std::min(TicksToUs(m_uPcmLength), std::min(m_uBufferConcealedUs, m_uRunUs));
    m_uBufferConcealedUs -= unplayed;
    m_uRunUs -= unplayed;
    m_uSecondConcealedUs -= std::min(m_uSecondConcealedUs, unplayed);
    if (m_bHaveLast && !m_bComfortNoise) {
        m_bOutagePending = true;
        m_uOutageSsrc = m_uSsrc.load(std::memory_order_relaxed);
    } else {
        EndConcealedRun();
    }
    Halt();
}

// The stream resumes where it left off (the same source, numbers after the
// last played): the silence played while waiting was in place of its
// audio, as concealment of a buffer that ran empty.
void CPlaybackChannel::ResolveOutage()
{
    if (!m_bOutagePending)
        return;
    const bool resumed = !m_buffer.Empty() && SequenceBefore(m_uLastSequence, m_buffer.Front().uSequence) &&
                         m_uSsrc.load(std::memory_order_relaxed) == m_uOutageSsrc;
    if (resumed) {
        m_uBufferConcealedUs += m_uOutageUs;
        m_uRunUs += m_uOutageUs;
        m_uSecondConcealedUs += m_uSecondOutageUs;
        m_uConcealedSeconds += m_uOutageSeconds;
        m_uSeverelySeconds += m_uOutageSevereSeconds;
    } else {
        EndConcealedRun();
    }
    ClearOutage();
}

// Device samples played as silence while an outage is pending.
void CPlaybackChannel::CountOutage(size_t samples)
{
    if (!m_bOutagePending)
        return;
    const uint64_t us = uint64_t{samples} * 1000000 / m_uDeviceRate;
    m_uOutageUs += us;
    m_uSecondOutageUs += us;
}

void CPlaybackChannel::ClearOutage()
{
    m_bOutagePending = false;
    m_uOutageUs = 0;
    m_uSecondOutageUs = 0;
    m_uOutageSeconds = 0;
    m_uOutageSevereSeconds = 0;
}

void CPlaybackChannel::Render(float* mix, size_t count, bool heard)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const uint64_t blockUs = PlayoutBlockUs())
        m_uLastBlockUs = blockUs;
    if (m_bClosed || !m_bPlaying || count > m_block.size()) {
        if (!m_bClosed)
            CountOutage(count);
        m_fLevelDb.store(-127.0f);
        return;
    }
    AdaptDelay();
    // A shorter delay skips the oldest audio not yet played first.
    if (m_iAdjustTicks < 0 && m_uPcmLength > 0) {
        const size_t drop = static_cast<size_t>(std::min<int64_t>(-m_iAdjustTicks, static_cast<int64_t>(m_uPcmLength)));
        std::copy(m_pcm.begin() + static_cast<std::ptrdiff_t>(drop),
                  m_pcm.begin() + static_cast<std::ptrdiff_t>(m_uPcmLength), m_pcm.begin());
        SkipDecoded(drop);
    }
    size_t produced = 0;
    for (int frames = 0; produced < count && m_bPlaying && frames < kMaxFramesPerBlock; ++frames) {
        if (m_uClock == m_uDeviceRate && m_uPcmLength > 0) {
            // Same rate: the samples as they are, without the converter's
            // one sample of look-ahead.
            const size_t take = std::min(m_uPcmLength, count - produced);
            std::copy(m_pcm.begin(), m_pcm.begin() + static_cast<std::ptrdiff_t>(take),
                      m_block.begin() + static_cast<std::ptrdiff_t>(produced));
            std::copy(m_pcm.begin() + static_cast<std::ptrdiff_t>(take),
                      m_pcm.begin() + static_cast<std::ptrdiff_t>(m_uPcmLength), m_pcm.begin());
            m_uPcmLength -= take;
            produced += take;
        } else if (m_uClock != m_uDeviceRate && m_uPcmLength >= 2) {
            unsigned left = static_cast<unsigned>(m_uPcmLength);
            const int got = m_resampler.resample2(
                m_pcm.data(), &left, m_block.data() + produced, static_cast<unsigned>(count - produced), 0);
            std::copy(m_pcm.begin() + static_cast<std::ptrdiff_t>(m_uPcmLength - left),
                      m_pcm.begin() + static_cast<std::ptrdiff_t>(m_uPcmLength), m_pcm.begin());
            m_uPcmLength = left;
            produced += got > 0 ? static_cast<size_t>(got) : 0;
        }
        if (produced < count) {
            m_uBlockProduced = produced;
            ProduceFrame();
        }
    }
    std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(produced),
              m_block.begin() + static_cast<std::ptrdiff_t>(count), 0.0f);
    CountOutage(count - produced); // stopped within the block
    ++m_uBlocksPlayed;
    m_bSecondActive = true;
    MeasureBlock(count);
    if (!heard)
        return;
    const float gain = static_cast<float>(m_uVolume.load()) / kUnityVolume;
    for (size_t i = 0; i < count; ++i)
        mix[i] += m_block[i] * gain;
}

void CPlaybackChannel::ProduceFrame()
{
    if (m_iAdjustTicks > 0) {
        // A longer delay: the gap is filled in front of the next audio.
        const uint32_t ticks = static_cast<uint32_t>(std::min<int64_t>(m_iAdjustTicks, m_uFrameTicks));
        m_iAdjustTicks -= ticks;
        Conceal(ticks, false);
        return;
    }
    const size_t before = m_uPcmLength;
    if (!m_buffer.Empty() && TicksAfter(m_buffer.Front().uTimestamp, m_uCursor) <= 0) {
        DecodeFront();
    } else if (!m_buffer.Empty()) {
        const uint32_t ticks = std::min<uint32_t>(
            static_cast<uint32_t>(TicksAfter(m_buffer.Front().uTimestamp, m_uCursor)), m_uFrameTicks);
        if (m_bComfortNoise)
            AppendSilence(ticks);
        else
            Conceal(ticks, true);
        m_uCursor += ticks;
    } else {
        if (m_bComfortNoise)
            AppendSilence(m_uFrameTicks);
        else
            Conceal(m_uFrameTicks, false);
        m_uCursor += m_uFrameTicks;
        m_uEmptyTicks += m_uFrameTicks;
        // Empty for the largest buffer time: the stream has paused, and the
        // next packet starts it anew.
        if (TicksToUs(m_uEmptyTicks) / 1000 >= MaxMs()) {
            StopOnEmpty();
            return;
        }
    }
    ApplySkip(m_uPcmLength - before);
}

void CPlaybackChannel::DecodeFront()
{
    const BufferedPacket& packet = m_buffer.Front();
    CAudioDecoder* decoder = Decoder(packet.iPayloadType);
    MeasurePlayout(packet, packet.bVoice && decoder ? decoder->LookaheadTicks() : 0);
    uint32_t ticks = PacketTicks(packet);
    if (!packet.bVoice) {
        m_bComfortNoise = true;
        EndConcealedRun();
        AppendSilence(ticks - ShortenSilence(ticks));
        m_uOnTimeUs += TicksToUs(ticks);
    } else {
        const int n =
            decoder ? decoder->Decode(packet.payload, packet.uLength, m_decoded.data(), m_decoded.size()) : -1;
        m_iVoiceType = packet.iPayloadType;
        if (n < 0) {
            Conceal(ticks, true);
        } else {
            EndConcealedRun();
            MeasureFrame(m_decoded.data(), static_cast<size_t>(n));
            Append(m_decoded.data(), Shorten(m_decoded.data(), static_cast<size_t>(n)));
            ticks = static_cast<uint32_t>(n);
            m_uFrameTicks = ticks ? ticks : m_uFrameTicks;
            m_uActiveSpeechUs += TicksToUs(ticks);
            m_uOnTimeUs += TicksToUs(ticks);
        }
        m_bComfortNoise = false;
    }
    TakeFront(ticks);
    ++m_uPacketsPlayed;
    m_uEmptyTicks = 0;
    m_uCursor = m_uLastEnd;
}

void CPlaybackChannel::TakeFront(uint32_t ticks)
{
    const BufferedPacket& packet = m_buffer.Front();
    if (m_bHaveLast) {
        // Numbers never played, less those that came too late to be.
        const int missing = static_cast<int16_t>(static_cast<uint16_t>(packet.uSequence - m_uLastSequence)) - 1;
        const int gap = missing > 0 ? missing - static_cast<int>(SeenBetween(m_uLastSequence, packet.uSequence)) : 0;
        if (gap > 0) {
            m_uPacketsLost += static_cast<uint32_t>(gap);
            ++m_lossBursts[static_cast<size_t>(std::min(gap, 4) - 1)];
        }
    }
    m_bHaveLast = true;
    m_uLastSequence = packet.uSequence;
    m_uLastTimestamp = packet.uTimestamp;
    m_uLastEnd = packet.uTimestamp + ticks;
    MarkSeen(packet.uSequence);
    m_buffer.PopFront();
}

void CPlaybackChannel::DiscardFront()
{
    const uint32_t ticks = PacketTicks(m_buffer.Front());
    ++m_uPacketsDiscarded;
    m_uDiscardedUs += TicksToUs(ticks);
    TakeFront(ticks);
}

// Whole packets go, oldest first, while the new one (`ticks` long from
// `timestamp`) would end more than the target after them; the audio
// already decoded plays on. The play position moves to the first packet
// kept (or to the new one when none is), so that nothing is concealed in
// between.
void CPlaybackChannel::CatchUp(uint32_t timestamp, uint32_t ticks)
{
    const uint32_t keepFrom = timestamp + ticks - TargetTicks();
    while (!m_buffer.Empty() && TicksAfter(m_buffer.Front().uTimestamp, keepFrom) < 0)
        DiscardFront();
    const uint32_t next = m_buffer.Empty() ? timestamp : m_buffer.Front().uTimestamp;
    m_uCursor = TicksAfter(next, m_uCursor) > 0 ? next : m_uCursor;
    m_uEmptyTicks = 0;
}

void CPlaybackChannel::Conceal(uint32_t ticks, bool loss)
{
    ticks = std::min<uint32_t>(ticks, static_cast<uint32_t>(std::min(m_decoded.size(), m_pcm.size() - m_uPcmLength)));
    CAudioDecoder* decoder = Decoder(m_iVoiceType);
    const bool byCodec = decoder && decoder->Conceal(m_decoded.data(), ticks);
    if (!decoder)
        std::fill(m_decoded.begin(), m_decoded.begin() + ticks, int16_t{0});
    Append(m_decoded.data(), ticks);
    const uint64_t us = TicksToUs(ticks);
    (loss ? m_uLossConcealedUs : m_uBufferConcealedUs) += us;
    m_uRunUs += us;
    m_uSecondConcealedUs += us;
    uint16_t& frames = byCodec ? m_uCodecConcealedFrames : m_uSilenceConcealedFrames;
    frames = static_cast<uint16_t>(frames + 1);
}

void CPlaybackChannel::AppendSilence(uint32_t ticks)
{
    ticks = std::min<uint32_t>(ticks, static_cast<uint32_t>(m_pcm.size() - m_uPcmLength));
    std::fill(m_pcm.begin() + static_cast<std::ptrdiff_t>(m_uPcmLength),
              m_pcm.begin() + static_cast<std::ptrdiff_t>(m_uPcmLength + ticks), 0.0f);
    m_uPcmLength += ticks;
}

void CPlaybackChannel::Append(const int16_t* samples, size_t count)
{
    count = std::min(count, m_pcm.size() - m_uPcmLength);
    for (size_t i = 0; i < count; ++i)
        m_pcm[m_uPcmLength + i] = static_cast<float>(samples[i]) / kFullScale;
    m_uPcmLength += count;
}

void CPlaybackChannel::EndConcealedRun()
{
    if (m_uRunUs == 0)
        return;
    ++m_uInterrupts;
    m_uMaxRunUs = std::max(m_uMaxRunUs, m_uRunUs);
    const uint64_t blocks = (m_uRunUs / 1000 + kBlockMs - 1) / kBlockMs;
    ++m_concealRuns[static_cast<size_t>(std::clamp<uint64_t>(blocks, 1, m_concealRuns.size()) - 1)];
    m_uRunUs = 0;
}

// A shorter delay: audio just produced is dropped until the move is done.
void CPlaybackChannel::ApplySkip(size_t appended)
{
    if (m_iAdjustTicks >= 0 || appended == 0)
        return;
    SkipDecoded(static_cast<size_t>(std::min<int64_t>(-m_iAdjustTicks, static_cast<int64_t>(appended))));
}

// Decoded audio the sync moves drop from the end of m_pcm (already moved
// for a drop at its front) is received audio never played.
void CPlaybackChannel::SkipDecoded(size_t drop)
{
    m_uPcmLength -= drop;
    m_iAdjustTicks += static_cast<int64_t>(drop);
    m_uDiscardedUs += TicksToUs(drop);
}

} // namespace detail
} // namespace tavaudioengine
