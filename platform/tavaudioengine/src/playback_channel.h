#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio_decoder.h"
#include "jitter_buffer.h"
#include "tavaudioengine/CtavResample.h"
#include "tavaudioengine/TavAEChannelStatistics.h"
#include "tavaudioengine/TavAEPlayChannelInfo.h"
#include "tavaudioengine/TavAEPlayChannelJitter.h"
#include "tavaudioengine/TavAERecvPacket.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

// One playback channel: a jitter buffer of received packets, decoded as the
// playback device takes its blocks, and what it measured of the stream.
// Times inside run at the codec's RTP clock ("ticks"); the channel starts
// playing once it holds its target delay, conceals what is missing, and
// after running empty for its largest buffer time waits for a new start.
// Packets that come after their playout time make the target delay grow,
// and a delay the stream no longer needs shrinks as fast as frames can be
// played faster without being heard (playback_channel_adapt.cpp). Every
// packet taken and not played is counted: late, discarded to catch up with
// a stream far ahead, or beyond the buffer; and when a stream that ran dry
// resumes, the silence played meanwhile counts as concealed.
// One mutex guards the channel; the device's block, the packets and the
// queries may come from three threads.
class CPlaybackChannel {
public:
    CPlaybackChannel(int32_t id, uint32_t deviceRate);
    CPlaybackChannel(const CPlaybackChannel&) = delete;
    CPlaybackChannel& operator=(const CPlaybackChannel&) = delete;

    int32_t Id() const { return m_iId; }

    [[nodiscard]] int32_t SetBufferTime(int32_t minMs, int32_t maxMs);
    [[nodiscard]] int32_t SetVolume(uint32_t volume);
    void SetIdentity(uint64_t identity);
    // 0, or kTavAEPacketRefused. `arrivalUs`: when the packet reached the
    // receive side, on the playback device's media clock; `owedUs`: how far
    // a starved playback device is behind that clock (it plays that much at
    // once when it runs again).
    [[nodiscard]] int32_t Push(const TavAERecvPacket& packet, uint64_t arrivalUs, uint64_t owedUs = 0);
    [[nodiscard]] int32_t PlayoutTimestamp(uint32_t& timestamp);
    void RTXStartingSeq(uint32_t rttMs, int32_t& sequence, uint32_t& ssrc);
    void SetAvSync(int8_t action, int32_t valueMs);
    [[nodiscard]] int32_t Statistics(TavAEChannelStatistics& stats);
    TavAEPlayChannelInfo Info();
    TavAEPlayConcealmentStat ConcealmentStat();
    void ConcealmentMetrics(TavAEConcealmentMetrics& metrics);
    void Tick();
    // What the channel measured of its timing and its decoded audio
    // (playback_channel_measures.cpp).
    void Jitter(TavAEPlayChannelJitter& jitter);
    void EndToEndDelay(uint32_t& last, uint32_t& mean, uint32_t& smallest, uint32_t& largest);
    double FrameSnrDb();
    uint32_t Energy();
    float LevelDb() const { return m_fLevelDb.load(); }
    [[nodiscard]] uint32_t Volume() const { return m_uVolume.load(); }

    // One block of the device: `count` samples at the device rate. The
    // channel plays on in any case; only a heard channel adds its audio,
    // scaled by its volume, into `mix`.
    void Render(float* mix, size_t count, bool heard);
    // The channel is deleted: it takes and plays nothing more.
    void Close();

    uint32_t Csi() const { return m_uCsi.load(std::memory_order_relaxed); }
    uint32_t Ssrc() const { return m_uSsrc.load(std::memory_order_relaxed); }
    testing::PlaybackChannelState State();

private:
    enum class Refusal { Undecodable, Duplicate, Late, Beyond };
    // `ticks`: the audio the packet held.
    [[nodiscard]] int32_t Refuse(Refusal why, uint32_t ticks = 0);
    CAudioDecoder* Decoder(int32_t payloadType);
    [[nodiscard]] int32_t RefuseLate(uint16_t sequence, uint32_t ticks);
    // Sequence numbers played, discarded or refused as late or beyond the
    // buffer, the last 512 (a 10 s stall of 20 ms frames): they are not
    // lost.
    [[nodiscard]] bool SeenRecently(uint16_t sequence) const;
    void MarkSeen(uint16_t sequence);
    // Of the numbers strictly between `after` and `before`, those seen.
    [[nodiscard]] uint32_t SeenBetween(uint16_t after, uint16_t before) const;
    void Restart();
    void StartPlaying();
    void StopPlaying();
    // The buffer ran dry for the largest buffer time: the channel waits for
    // a new start, and keeps the silence it plays meanwhile as an outage.
    void StopOnEmpty();
    void Halt();
    // At a new start: an outage of the same stream counts as concealed.
    void ResolveOutage();
    void ClearOutage();
    void CountOutage(size_t samples);
    // The front packet leaves the buffer, played or discarded: the numbers
    // skipped before it count as lost.
    void TakeFront(uint32_t ticks);
    void DiscardFront();
    // The stream is further ahead than the buffer holds: the oldest packets
    // go, so that audio ending at `endTimestamp` plays after the target.
    void CatchUp(uint32_t timestamp, uint32_t ticks);
    uint32_t TargetTicks() const;
    uint32_t MinMs() const;
    uint32_t MaxMs() const;
    uint32_t TargetMs() const;
    uint32_t BufferedTicks() const;
    uint64_t TicksToUs(uint64_t ticks) const { return m_uClock ? ticks * 1000000 / m_uClock : 0; }
    uint32_t PacketTicks(const BufferedPacket& packet) const
    {
        return packet.uFrameTicks ? packet.uFrameTicks : m_uFrameTicks;
    }
    uint32_t PlayPosition() const;

    // The next piece of audio at the codec clock onto m_pcm.
    void ProduceFrame();
    void DecodeFront();
    void Conceal(uint32_t ticks, bool loss);
    void AppendSilence(uint32_t ticks);
    void Append(const int16_t* samples, size_t count);
    void EndConcealedRun();
    void ApplySkip(size_t appended);
    void SkipDecoded(size_t drop);
    // Adaptation of the delay (playback_channel_adapt.cpp).
    [[nodiscard]] bool HoldLate(const TavAERecvPacket& packet, uint32_t behind);
    [[nodiscard]] bool CanMoveBackTo(const TavAERecvPacket& packet) const;
    void GrowTarget(uint32_t behind);
    void AdaptDelay();
    void ResetAdaptWindow();
    [[nodiscard]] size_t Shorten(int16_t* samples, size_t count);
    [[nodiscard]] uint32_t ShortenSilence(uint32_t ticks);
    // Measures of the packets and the frames (playback_channel_measures.cpp).
    void MeasureArrival(uint64_t arrivalUs, uint32_t rtpTimestamp);
    void MeasurePlayout(const BufferedPacket& packet, uint32_t lookaheadTicks);
    void MeasureFrame(const int16_t* samples, size_t count);
    void MeasureBlock(size_t count);

    const int32_t m_iId;
    const uint32_t m_uDeviceRate;
    mutable std::mutex m_mutex;
    bool m_bClosed = false;

    // Settings.
    int32_t m_iBufferMinMs = -1;
    int32_t m_iBufferMaxMs = -1;
    int32_t m_iSyncOffsetMs = 0;
    std::atomic<uint32_t> m_uVolume{65535};
    uint64_t m_uIdentity = 0;

    // The stream.
    std::atomic<uint32_t> m_uSsrc{0};
    std::atomic<uint32_t> m_uCsi{0};
    int32_t m_iPayloadType = -1;
    int32_t m_iVoiceType = -1; // the codec that conceals
    bool m_bInBandFEC = false;
    uint32_t m_uClock = 0;
    CJitterBuffer m_buffer;
    std::array<std::unique_ptr<CAudioDecoder>, 4> m_decoders;

    // Playout.
    bool m_bStarted = false; // the cursor is known
    bool m_bPlaying = false;
    uint32_t m_uCursor = 0; // the RTP timestamp of the next audio to produce
    uint32_t m_uFrameTicks = 0;
    bool m_bComfortNoise = false;
    uint32_t m_uEmptyTicks = 0; // produced without a packet since the buffer ran empty
    int64_t m_iAdjustTicks = 0; // sync moves still to apply: above 0 insert, below skip
    bool m_bHaveLast = false;
    uint16_t m_uLastSequence = 0;
    uint32_t m_uLastTimestamp = 0;
    uint32_t m_uLastEnd = 0; // the timestamp after the last frame played
    std::array<uint16_t, 512> m_seen{};
    size_t m_uSeenCount = 0;
    size_t m_uSeenNext = 0;
    // Adaptation: what late packets added to the target delay, what is
    // still to be taken out of the played audio by time-scaling, and the
    // smallest buffered delay and any late packet in the current window.
    uint32_t m_uGrownMs = 0;
    uint32_t m_uShrinkTicks = 0;
    uint32_t m_uLowWaterTicks = 0;
    uint32_t m_uWindowBlocks = 0;
    bool m_bLateInWindow = false;

    CtavResample m_resampler;
    std::vector<float> m_pcm; // decoded, not yet resampled, at the codec clock
    size_t m_uPcmLength = 0;
    std::vector<int16_t> m_decoded;
    std::vector<float> m_block;

    // Measured.
    uint32_t m_uPacketsTaken = 0;
    uint32_t m_uBytesTaken = 0;
    uint32_t m_uPacketsPlayed = 0;
    uint32_t m_uPacketsLost = 0;
    uint32_t m_uPacketsLate = 0;
    uint32_t m_uPacketsDuplicate = 0;
    uint32_t m_uPacketsRefused = 0;
    uint32_t m_uPacketsDiscarded = 0; // taken, then dropped unplayed
    uint32_t m_uPacketsBeyond = 0;
    uint64_t m_uDiscardedUs = 0; // audio of the discarded and beyond packets, and skipped decoded audio
    uint64_t m_uLateUs = 0;      // audio of the late packets
    uint32_t m_uBlocksPlayed = 0;
    uint32_t m_uMaxDelayMs = 0;
    uint64_t m_uActiveSpeechUs = 0;
    uint64_t m_uOnTimeUs = 0;
    uint64_t m_uLossConcealedUs = 0;
    uint64_t m_uBufferConcealedUs = 0;
    uint64_t m_uMaxRunUs = 0;
    uint64_t m_uRunUs = 0;
    uint32_t m_uInterrupts = 0;
    std::array<uint32_t, 11> m_concealRuns{};
    std::array<uint16_t, 4> m_lossBursts{};
    uint16_t m_uCodecConcealedFrames = 0;
    uint16_t m_uSilenceConcealedFrames = 0;
    bool m_bCodecConceals = false; // how the last concealment was made
    // An outage: the channel stopped after running dry in voice; the
    // silence it played since, and the seconds closed meanwhile, wait for
    // the stream to resume.
    bool m_bOutagePending = false;
    uint32_t m_uOutageSsrc = 0;
    uint64_t m_uOutageUs = 0;
    uint64_t m_uSecondOutageUs = 0;
    uint32_t m_uOutageSeconds = 0;
    uint32_t m_uOutageSevereSeconds = 0;
    // The second being measured, and the seconds closed by Tick.
    bool m_bSecondActive = false;
    uint64_t m_uSecondConcealedUs = 0;
    uint32_t m_uUnimpairedSeconds = 0;
    uint32_t m_uConcealedSeconds = 0;
    uint32_t m_uSeverelySeconds = 0;
    // Timing: the playout clock of the last block, the RFC 3550 jitter in
    // 1/16 ticks from the packets' arrival, and the capture-to-playout
    // delays in microseconds.
    uint64_t m_uLastBlockUs = 0;
    size_t m_uBlockProduced = 0; // device samples of the current block made before the frame
    bool m_bHaveTransit = false;
    int64_t m_iLastTransit = 0;
    uint64_t m_uJitter16 = 0;
    uint64_t m_uDelayCount = 0;
    uint64_t m_uDelaySumUs = 0;
    uint64_t m_uDelayLastUs = 0;
    uint64_t m_uDelayMinUs = 0;
    uint64_t m_uDelayMaxUs = 0;
    // Decoded frames: mean squares of the last, loudest and quietest.
    bool m_bHaveFrame = false;
    double m_dLastPower = 0.0;
    double m_dMaxPower = 0.0;
    double m_dMinPower = 0.0;
    std::atomic<float> m_fLevelDb{-127.0f};
};

} // namespace detail
} // namespace tavaudioengine
