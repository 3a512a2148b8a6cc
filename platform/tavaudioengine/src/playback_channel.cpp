// A playback channel's settings, the packets it takes and what it reports.
#include "playback_channel.h"

#include <algorithm>
#include <cstring>

#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TAV_RtpMediaData.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/detail/engine_constants.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
// Upper limit for either buffer time a caller may set.
constexpr int32_t kLongestBufferMs = 10000;
// Used when a payload names no clock and the stream has none yet.
constexpr uint32_t kDefaultClock = 8000;
constexpr uint32_t kDefaultFrameMs = 20;
constexpr uint32_t kUnityVolume = 65535;
constexpr size_t kPcmCapacity = 8192; // a device block's input and a whole frame after it

// Ticks between two RTP timestamps, b after a.
int32_t TicksAfter(uint32_t b, uint32_t a) { return static_cast<int32_t>(b - a); }

// A share as a fraction of 256, capped at 255 to fit the byte: 1 of 4 gives 64, and 4 of 4 gives
// 255 instead of 256. An empty whole gives 0. The product is 64 bits wide, so large counts do not
// overflow.
uint8_t Rate256(uint32_t part, uint32_t whole)
{
    return whole ? static_cast<uint8_t>(std::min<uint64_t>(255, uint64_t{part} * 256 / whole)) : 0;
}

// The capture time the sender's engine carried with the packet (its
// engine data, as the received-packet record holds it at 0x40).
uint64_t CarriedCaptureUs(const TavAERecvPacket& packet)
{
    TavAERtpEngineData carried;
    std::memcpy(carried.bytes, packet.aSenderEngineData, sizeof carried.bytes);
    return carried.CaptureTimeUs();
}

// The slot of a payload type in m_decoders, or -1 for a type the channel cannot decode.
int DecoderIndex(int32_t payloadType)
{
    switch (payloadType) {
    case TAVAE_G711_ULAW:
        return 0;
    case TAVAE_G711_ALAW:
        return 1;
    case TAVAE_OPUS:
        return 2;
    case TAVAE_CN:
        return 3;
    default:
        return -1;
    }
}
} // namespace

// m_block holds 10 ms of device audio, for example 480 samples at 48000 Hz.
CPlaybackChannel::CPlaybackChannel(int32_t id, uint32_t deviceRate)
    : m_iId(id), m_uDeviceRate(deviceRate), m_pcm(kPcmCapacity), m_decoded(kMaxDecodedFrame), m_block(deviceRate / 100)
{}

int32_t CPlaybackChannel::SetBufferTime(int32_t minMs, int32_t maxMs)
{
    if (minMs < -1 || maxMs < -1 || minMs > kLongestBufferMs || maxMs > kLongestBufferMs)
        return kFail;
    // -1 selects the default, so the order is checked on the resolved values: a minimum given
    // alone must still not exceed the default maximum. The members keep the -1, and MinMs and
    // MaxMs resolve it again at each use.
    const int32_t lower = minMs < 0 ? kDefaultPlayBufferMinMs : minMs;
    const int32_t upper = maxMs < 0 ? kDefaultPlayBufferMaxMs : maxMs;
    if (upper < lower || upper == 0)
        return kFail;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iBufferMinMs = minMs;
    m_iBufferMaxMs = maxMs;
    return 0;
}

int32_t CPlaybackChannel::SetVolume(uint32_t volume)
{
    if (volume > kUnityVolume)
        return kFail;
    // The volume is atomic and is set without m_mutex.
    m_uVolume.store(volume);
    return 0;
}

void CPlaybackChannel::SetIdentity(uint64_t identity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uIdentity = identity;
}

uint32_t CPlaybackChannel::MinMs() const
{
    return static_cast<uint32_t>(m_iBufferMinMs < 0 ? kDefaultPlayBufferMinMs : m_iBufferMinMs);
}

uint32_t CPlaybackChannel::MaxMs() const
{
    return static_cast<uint32_t>(m_iBufferMaxMs < 0 ? kDefaultPlayBufferMaxMs : m_iBufferMaxMs);
}

uint32_t CPlaybackChannel::TargetMs() const
{
    // The sum is signed and 64 bits wide because the sync offset may be negative. The clamp needs
    // MinMs() to be no greater than MaxMs(), which SetBufferTime ensures for the values it stores.
    const int64_t target = int64_t{kDefaultPlayBufferTargetMs} + m_uGrownMs + m_iSyncOffsetMs;
    return static_cast<uint32_t>(std::clamp<int64_t>(target, MinMs(), MaxMs()));
}

// The target in units of the stream clock: 60 ms at 8000 Hz is 480 ticks.
uint32_t CPlaybackChannel::TargetTicks() const { return static_cast<uint32_t>(uint64_t{TargetMs()} * m_uClock / 1000); }

// Audio held from the play position to the end of the last buffered frame.
uint32_t CPlaybackChannel::BufferedTicks() const
{
    // Decoded samples still waiting count first, then the span from the cursor to the end of the
    // last frame, with any gaps in it. With 80 samples waiting, the cursor at 1600 and a last
    // frame of 160 ticks at 1920, the result is 80 + 480 = 560. A frame of unknown length counts
    // as m_uFrameTicks.
    uint32_t ticks = static_cast<uint32_t>(m_uPcmLength);
    if (!m_buffer.Empty()) {
        const BufferedPacket& last = m_buffer.At(m_buffer.Size() - 1);
        const int32_t ahead =
            TicksAfter(last.uTimestamp + (last.uFrameTicks ? last.uFrameTicks : m_uFrameTicks), m_uCursor);
        ticks += static_cast<uint32_t>(std::max(0, ahead));
    }
    return ticks;
}

// The cursor stands at the end of what was decoded, so the samples not yet played are taken off.
// The subtraction wraps as RTP timestamps do.
uint32_t CPlaybackChannel::PlayPosition() const { return m_uCursor - static_cast<uint32_t>(m_uPcmLength); }

// Gives null for an unsupported type or when no decoder could be made; in the latter case the slot
// stays empty and the next call tries again.
CAudioDecoder* CPlaybackChannel::Decoder(int32_t payloadType)
{
    const int index = DecoderIndex(payloadType);
    if (index < 0)
        return nullptr;
    auto& decoder = m_decoders[static_cast<size_t>(index)];
    if (!decoder)
        decoder = MakeDecoder(payloadType); // once per codec of the channel
    return decoder.get();
}

// Each refusal counts in the total, and an undecodable packet counts only there. The ticks matter
// just for late and beyond packets, whose length is added to the late or the discarded time.
int32_t CPlaybackChannel::Refuse(Refusal why, uint32_t ticks)
{
    ++m_uPacketsRefused;
    if (why == Refusal::Late) {
        ++m_uPacketsLate;
        m_uLateUs += TicksToUs(ticks);
    } else if (why == Refusal::Duplicate) {
        ++m_uPacketsDuplicate;
    } else if (why == Refusal::Beyond) {
        ++m_uPacketsBeyond;
        m_uDiscardedUs += TicksToUs(ticks);
    }
    return kTavAEPacketRefused;
}

// A late packet is not lost: one whose number lies before the last played
// was counted lost with the gap it left, and one after it is left out of
// the gap still to come. Its copies are duplicates.
int32_t CPlaybackChannel::RefuseLate(uint16_t sequence, uint32_t ticks)
{
    // The test for zero keeps the unsigned count from wrapping.
    if (m_bHaveLast && SequenceBefore(sequence, m_uLastSequence) && m_uPacketsLost > 0)
        --m_uPacketsLost;
    MarkSeen(sequence);
    m_bLateInWindow = true;
    return Refuse(Refusal::Late, ticks);
}

bool CPlaybackChannel::SeenRecently(uint16_t sequence) const
{
    // Looks only at the filled part of the ring, so a number is forgotten once enough newer ones
    // have overwritten it.
    for (size_t i = 0; i < m_uSeenCount; ++i) {
        if (m_seen[i] == sequence)
            return true;
    }
    return false;
}

void CPlaybackChannel::MarkSeen(uint16_t sequence)
{
    // The ring overwrites its oldest entry when full; the count stops at the ring's size.
    m_seen[m_uSeenNext] = sequence;
    m_uSeenNext = (m_uSeenNext + 1) % m_seen.size();
    m_uSeenCount = std::min(m_uSeenCount + 1, m_seen.size());
}

uint32_t CPlaybackChannel::SeenBetween(uint16_t after, uint16_t before) const
{
    // Counts the remembered numbers strictly between the two, modulo 65536. With after 65534 and
    // before 2 the span is 4, so 65535, 0 and 1 have offsets 1 to 3 and count, while both ends do
    // not.
    const auto span = static_cast<uint16_t>(before - after);
    uint32_t seen = 0;
    for (size_t i = 0; i < m_uSeenCount; ++i) {
        const auto offset = static_cast<uint16_t>(m_seen[i] - after);
        seen += offset > 0 && offset < span ? 1 : 0;
    }
    return seen;
}

// A new stream clock: what was buffered for the old one is dropped, and
// counted as discarded.
void CPlaybackChannel::Restart()
{
    StopPlaying();
    // The packets must be counted before the buffer is cleared.
    for (size_t i = 0; i < m_buffer.Size(); ++i) {
        ++m_uPacketsDiscarded;
        m_uDiscardedUs += TicksToUs(PacketTicks(m_buffer.At(i)));
    }
    m_buffer.Clear();
    // Makes Push take the cursor afresh from the packet that brought the new clock.
    m_bStarted = false;
    m_bHaveTransit = false;
    m_uGrownMs = 0;
}

// Takes one packet into the buffer. It is checked for a usable payload, then for a change of
// clock, a repeated number and its place relative to the cursor, and only then stored and counted.
// A closed channel returns -1 without counting; other refusals go through Refuse. The last step
// starts playback once enough is buffered.
int32_t CPlaybackChannel::Push(const TavAERecvPacket& packet, uint64_t arrivalUs, uint64_t owedUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bClosed)
        return kFail;
    const int32_t payloadType = packet.uPayloadType;
    PayloadFacts facts;
    // The decoder is made here at the first packet of its type, so a packet nobody could decode
    // never enters the buffer.
    if (!InspectPayload(payloadType, packet.pPayload, packet.uPayloadLength, facts) || !Decoder(payloadType))
        return Refuse(Refusal::Undecodable);
    // A payload without a clock of its own adopts the stream's, so it cannot trigger a restart.
    if (facts.uClock == 0)
        facts.uClock = m_uClock ? m_uClock : kDefaultClock;
    // Done while m_uClock still holds the old clock, to which the buffered timestamps belong.
    if (m_bStarted && facts.uClock != m_uClock)
        Restart();
    m_uClock = facts.uClock;
    const uint32_t maxTicks = static_cast<uint32_t>(uint64_t{MaxMs()} * m_uClock / 1000);
    if (!m_bStarted) {
        m_bStarted = true;
        m_uCursor = packet.uRtpTimestamp;
        m_uEmptyTicks = 0;
        // If the payload does not tell its frame length, 20 ms is assumed, 160 ticks at 8000 Hz. A
        // length already known from a stream that has played is kept.
        if (m_uFrameTicks == 0 || !m_bHaveLast)
            m_uFrameTicks = facts.uFrameTicks ? facts.uFrameTicks : m_uClock * kDefaultFrameMs / 1000;
    }
    // Checked before MeasureArrival, so the arrival of a copy is not measured. The buffer knows
    // the packets still waiting, and the ring also knows numbers that were refused as late or
    // beyond.
    if (SeenRecently(packet.uSequence) || m_buffer.Holds(packet.uSequence))
        return Refuse(Refusal::Duplicate);
    MeasureArrival(arrivalUs, packet.uRtpTimestamp);
    const uint32_t ticks = facts.uFrameTicks ? facts.uFrameTicks : m_uFrameTicks;
    const int32_t ahead = TicksAfter(packet.uRtpTimestamp, m_uCursor);
    // A starved playback device plays what it owes at once when it runs
    // again: the buffer holds that much more meanwhile.
    const uint64_t holds = uint64_t{maxTicks} + owedUs * m_uClock / 1000000;
    if (ahead < 0) {
        // While buffering nothing has been played: the start moves back.
        // Negated as unsigned: a timestamp half the clock's range away is
        // INT32_MIN ticks behind, which has no positive int32_t.
        const uint32_t behind = 0u - static_cast<uint32_t>(ahead);
        // Once playing, HoldLate decides whether the packet can still be used. Before that, the
        // start may move back by at most the maximum buffer: with 1600 ticks, a packet 1600 behind
        // is taken and one 1601 behind is late.
        if (m_bPlaying ? !HoldLate(packet, behind) : behind > maxTicks)
            return RefuseLate(packet.uSequence, ticks);
        m_uCursor = packet.uRtpTimestamp;
    } else if (static_cast<uint64_t>(ahead) > holds) {
        // Being too far ahead is no refusal by itself: after catching up, the packet goes on to
        // the buffer like the others.
        CatchUp(packet.uRtpTimestamp, ticks);
    }
    BufferedPacket header;
    header.uSequence = packet.uSequence;
    header.uTimestamp = packet.uRtpTimestamp;
    // Stays 0 when the payload does not tell its length; BufferedTicks then falls back on
    // m_uFrameTicks.
    header.uFrameTicks = facts.uFrameTicks;
    header.iPayloadType = payloadType;
    header.bVoice = facts.bVoice;
    header.uCaptureUs = CarriedCaptureUs(packet);
    switch (m_buffer.Add(header, packet.pPayload, packet.uPayloadLength)) {
    case CJitterBuffer::AddResult::Taken:
        break;
    case CJitterBuffer::AddResult::Duplicate:
        return Refuse(Refusal::Duplicate);
    // The buffer did not take the packet, so its length counts as discarded time.
    default:
        MarkSeen(packet.uSequence); // not lost
        return Refuse(Refusal::Beyond, ticks);
    }

    ++m_uPacketsTaken;
    m_uBytesTaken += packet.uPayloadLength;
    m_iPayloadType = payloadType;
    // A payload that is not voice, such as comfort noise, leaves the last known FEC state as it
    // was.
    if (facts.bVoice)
        m_bInBandFEC = facts.bInBandFEC;
    m_uSsrc.store(packet.uSsrc, std::memory_order_relaxed);
    m_uCsi.store(packet.uCsi, std::memory_order_relaxed);
    // Measured after the packet was added, so both the peak delay and the start test include it.
    const uint32_t buffered = BufferedTicks();
    m_uMaxDelayMs = std::max(m_uMaxDelayMs, static_cast<uint32_t>(TicksToUs(buffered) / 1000));
    // With a target of 60 ms at 8000 Hz, consecutive 160-tick packets bring the buffer to 160, 320
    // and 480 ticks, and the third one starts playback.
    if (!m_bPlaying && buffered >= TargetTicks())
        StartPlaying();
    return 0;
}

int32_t CPlaybackChannel::PlayoutTimestamp(uint32_t& timestamp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Before playback starts there is no position to report, and timestamp is left unchanged.
    if (!m_bPlaying)
        return kFail;
    timestamp = PlayPosition();
    return 0;
}

// Between the last packet played (or the first buffered) and each buffered
// packet the missing numbers lie evenly spaced in time; the first one whose
// playout is still at least a round trip away is the one to ask for.
void CPlaybackChannel::RTXStartingSeq(uint32_t rttMs, int32_t& sequence, uint32_t& ssrc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // -1 stands for nothing to ask for; the SSRC is filled in either way.
    sequence = -1;
    ssrc = m_uSsrc.load(std::memory_order_relaxed);
    if (!m_bStarted || m_buffer.Empty())
        return;
    size_t next = 0;
    uint16_t prevSequence = m_uLastSequence;
    uint32_t prevTimestamp = m_uLastTimestamp;
    // Nothing has been played yet, so the first buffered packet is the reference and the search
    // starts at the one after it.
    if (!m_bHaveLast) {
        prevSequence = m_buffer.Front().uSequence;
        prevTimestamp = m_buffer.Front().uTimestamp;
        next = 1;
    }
    const uint32_t position = m_bPlaying ? PlayPosition() : m_uCursor;
    // A missing packet is of use only if it plays after the audio already decoded and no sooner
    // than a round trip from now, so the larger of the two distances counts.
    const int64_t earliest = std::max<int64_t>(TicksAfter(m_uCursor, position), int64_t{rttMs} * m_uClock / 1000);
    for (; next < m_buffer.Size(); ++next) {
        const BufferedPacket& packet = m_buffer.At(next);
        const uint16_t span = static_cast<uint16_t>(packet.uSequence - prevSequence);
        // A span of 1 means no gap, and 0x8000 or more means the number lies behind the previous
        // one.
        if (span > 1 && span < 0x8000) {
            // With number 10 at timestamp 1600 and number 14 at 2240, the span is 4 and the step
            // 160 ticks.
            const int64_t step = TicksAfter(packet.uTimestamp, prevTimestamp) / int64_t{span};
            const int64_t start = TicksAfter(prevTimestamp, position);
            if (step > 0) {
                // The first j of 1 .. span-1 with start + step × j >= earliest.
                const int64_t needed = earliest - start;
                // Rounds up to the first missing packet late enough. In that gap, with the
                // position at 1600 and earliest at 320, needed is 320 and j is 2, so number 12 is
                // asked for. If j reaches the span, the whole gap plays too soon and the next gap
                // is tried.
                const int64_t j = std::max<int64_t>(1, needed <= 0 ? 1 : (needed + step - 1) / step);
                if (j < span) {
                    sequence = static_cast<uint16_t>(prevSequence + j);
                    return;
                }
            }
        }
        prevSequence = packet.uSequence;
        prevTimestamp = packet.uTimestamp;
    }
}

void CPlaybackChannel::SetAvSync(int8_t action, int32_t valueMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t before = TargetMs();
    // Action 0 clears the offset and ignores valueMs; any other action replaces the offset rather
    // than adding to it.
    m_iSyncOffsetMs = action == 0 ? 0 : valueMs;
    // Only the change left after clamping is applied. With a target of 60 ms and a maximum of 100,
    // an offset of 80 moves the target by 40 ms, or 320 ticks at 8000 Hz. Before playback no
    // adjustment is needed, since Push already compares the buffer with the new target.
    const int64_t moved = int64_t{TargetMs()} - before;
    if (m_bPlaying)
        m_iAdjustTicks += moved * m_uClock / 1000;
}

int32_t CPlaybackChannel::Statistics(TavAEChannelStatistics& stats)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Until a packet has been taken, the caller's structure is left untouched.
    if (m_uPacketsTaken == 0)
        return kTavAENoPlayStatistics;
    stats.bSending = m_bPlaying ? 1 : 0;
    stats.bInBandFEC = m_bInBandFEC ? 1 : 0;
    // The fields named for sending carry the receiving side here: packets and bytes taken, and
    // below them the seconds played on time.
    stats.uPacketsSent = m_uPacketsTaken;
    stats.iPayloadType = m_iPayloadType;
    stats.uBytesSent = m_uBytesTaken;
    stats.dSecondsSent = static_cast<double>(m_uOnTimeUs) / 1e6;
    stats.uBlocksCaptured = m_uBlocksPlayed;
    return 0;
}

TavAEPlayChannelInfo CPlaybackChannel::Info()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    TavAEPlayChannelInfo info{};
    // 5 lost and 95 played give 5 × 256 / 100 = 12.
    info.uLossRate = Rate256(m_uPacketsLost, m_uPacketsLost + m_uPacketsPlayed);
    // Each packet pushed to an open channel ends up either refused or taken, so the two add up to
    // all that arrived. Packets taken first and dropped later count as discarded too.
    info.uDiscardRate = Rate256(m_uPacketsRefused + m_uPacketsDiscarded, m_uPacketsRefused + m_uPacketsTaken);
    info.uSignalLevel = kTavAEMetricUnavailable;
    info.uNoiseLevel = kTavAEMetricUnavailable;
    info.uResidualEchoLoss = kTavAEMetricUnavailable;
    info.uRFactor = kTavAEMetricUnavailable;
    info.uExtRFactor = kTavAEMetricUnavailable;
    info.uMosLq = kTavAEMetricUnavailable;
    info.uMosCq = kTavAEMetricUnavailable;
    // Concealment in bits 7-6 (2 the codec's own, 1 silence), buffer
    // adaptation in bits 5-4 (3: the buffer adapts its delay).
    const uint8_t method = m_iVoiceType == TAVAE_OPUS ? kTavAEConcealCodec : kTavAEConcealSilence;
    // Gives 0xB0 with the codec's own concealment and 0x70 with silence.
    info.uRxConfig = static_cast<uint8_t>(method << 6 | 3 << 4);
    info.uJbNominalMs = static_cast<uint16_t>(TargetMs());
    // Limited to what the 16-bit field can hold, so a longer delay does not wrap to a small one.
    info.uJbMaximumMs = static_cast<uint16_t>(std::min<uint32_t>(m_uMaxDelayMs, 0xFFFF));
    info.uJbAbsMaximumMs = static_cast<uint16_t>(MaxMs());
    return info;
}

TavAEPlayConcealmentStat CPlaybackChannel::ConcealmentStat()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    TavAEPlayConcealmentStat stat{};
    // Added before dividing, so this can be 1 ms more than the two parts below: 1500 and 1500
    // microseconds give 3 here but 1 and 1 there.
    stat.uInterruptMs = static_cast<uint32_t>((m_uLossConcealedUs + m_uBufferConcealedUs) / 1000);
    stat.uLossConcealedMs = static_cast<uint32_t>(m_uLossConcealedUs / 1000);
    stat.uBufferConcealedMs = static_cast<uint32_t>(m_uBufferConcealedUs / 1000);
    stat.uInterruptCount = static_cast<uint16_t>(std::min<uint32_t>(m_uInterrupts, 0xFFFF));
    stat.uOnTimePlayedMs = static_cast<uint32_t>(m_uOnTimeUs / 1000);
    stat.uUnimpairedSeconds = m_uUnimpairedSeconds;
    stat.uConcealedSeconds = m_uConcealedSeconds;
    stat.uSeverelyConcealedSeconds = static_cast<uint16_t>(std::min<uint32_t>(m_uSeverelySeconds, 0xFFFF));
    stat.uScsThreshold = static_cast<uint8_t>(kSevereConcealmentMsPerSecond);
    const uint8_t method = m_iVoiceType == TAVAE_OPUS ? kTavAEConcealCodec : kTavAEConcealSilence;
    // The concealment method goes into bits 5-4 here, not 7-6 as in Info: 0xE0 for the codec's
    // own, 0xD0 for silence.
    stat.uHeader = static_cast<uint8_t>(0xC0 | method << 4);
    return stat;
}

void CPlaybackChannel::ConcealmentMetrics(TavAEConcealmentMetrics& m)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m.uConcealedMs = static_cast<uint32_t>((m_uLossConcealedUs + m_uBufferConcealedUs) / 1000);
    // The current run is compared too, so a run still under way can already be the longest.
    m.uMaxConcealedMs = static_cast<uint32_t>(std::max(m_uMaxRunUs, m_uRunUs) / 1000);
    m.uActiveSpeechMs = static_cast<uint32_t>(m_uActiveSpeechUs / 1000);
    m.uInterruptCount = m_uInterrupts;
    m.uMaxBufferDelayMs = m_uMaxDelayMs;
    m.uUnimpairedSeconds = m_uUnimpairedSeconds;
    m.uConcealedSeconds = m_uConcealedSeconds;
    m.uSeverelyConcealedSeconds = m_uSeverelySeconds;
    m.uOnTimePlayedMs = static_cast<uint32_t>(m_uOnTimeUs / 1000);
    m.uLossConcealedMs = static_cast<uint32_t>(m_uLossConcealedUs / 1000);
    m.uBufferConcealedMs = static_cast<uint32_t>(m_uBufferConcealedUs / 1000);
    m.uPacketsReceived = m_uPacketsTaken;
    m.uPacketsLost = m_uPacketsLost;
    m.uPacketsPlayed = m_uPacketsPlayed;
    m.uPacketsLate = m_uPacketsLate;
    m.uPacketsDuplicate = m_uPacketsDuplicate;
    m.uPacketsRefused = m_uPacketsRefused;
    // Entries the channel has no counter for are set to 0, so nothing of the caller's old contents
    // remains.
    for (size_t i = 0; i < m.concealRuns.size(); ++i)
        m.concealRuns[i] = i < m_concealRuns.size() ? m_concealRuns[i] : 0;
    // The channel's array sets the bound here, so aLossBursts must have at least as many entries.
    for (size_t i = 0; i < m_lossBursts.size(); ++i)
        m.aLossBursts[i] = m_lossBursts[i];
    m.uCodecConcealedFrames = m_uCodecConcealedFrames;
    m.uSilenceConcealedFrames = m_uSilenceConcealedFrames;
}

// A second counts only when the channel played in it.
void CPlaybackChannel::Tick()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Such a second is kept apart from the concealed ones, because only a later resumption shows
    // whether it was an outage within the stream or its end.
    if (!m_bSecondActive && m_uSecondOutageUs > 0) {
        // Silent all second in an outage: concealed if the stream resumes.
        ++m_uOutageSeconds;
        if (m_uSecondOutageUs / 1000 > kSevereConcealmentMsPerSecond)
            ++m_uOutageSevereSeconds;
    }
    m_uSecondOutageUs = 0;
    if (m_bSecondActive) {
        // Less than a whole millisecond rounds to 0, so a second with 999 microseconds concealed
        // still counts as unimpaired.
        const uint64_t concealedMs = m_uSecondConcealedUs / 1000;
        if (concealedMs == 0)
            ++m_uUnimpairedSeconds;
        else
            ++m_uConcealedSeconds;
        // A severe second is counted as concealed as well; exactly the threshold is not yet
        // severe.
        if (concealedMs > kSevereConcealmentMsPerSecond)
            ++m_uSeverelySeconds;
    }
    // Both second counters start again from zero, so each call judges only what happened since the
    // previous one.
    m_bSecondActive = false;
    m_uSecondConcealedUs = 0;
}

void CPlaybackChannel::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the lock, so a Push that waited for it finds the channel closed and stores
    // nothing. The buffer is cleared without the discard counts Restart makes, and the counters
    // stay readable.
    m_bClosed = true;
    StopPlaying();
    m_buffer.Clear();
}

testing::PlaybackChannelState CPlaybackChannel::State()
{
    // One lock covers the whole copy, so the counters and the playing state belong to the same
    // moment.
    std::lock_guard<std::mutex> lock(m_mutex);
    testing::PlaybackChannelState state;
    // The limits are reported as they were set, -1 included, while the target delay below is the
    // resolved value.
    state.iBufferMinMs = m_iBufferMinMs;
    state.iBufferMaxMs = m_iBufferMaxMs;
    state.uTargetDelayMs = TargetMs();
    state.iSyncOffsetMs = m_iSyncOffsetMs;
    state.uVolume = m_uVolume.load();
    state.uIdentity = m_uIdentity;
    state.iPayloadType = m_iPayloadType;
    state.uSsrc = m_uSsrc.load();
    state.uCsi = m_uCsi.load();
    state.bPlaying = m_bPlaying;
    state.uBuffered = static_cast<uint32_t>(m_buffer.Size());
    state.uPacketsTaken = m_uPacketsTaken;
    state.uPacketsRefused = m_uPacketsRefused;
    state.uPacketsPlayed = m_uPacketsPlayed;
    state.uBlocksPlayed = m_uBlocksPlayed;
    return state;
}

} // namespace detail
} // namespace tavaudioengine
