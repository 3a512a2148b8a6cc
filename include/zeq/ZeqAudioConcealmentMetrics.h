#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeq {

// The concealment a remote audio track's playback went through since the
// previous query (IZeqMediaTrack::GetOption with
// ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow and a
// size of 112): the figures of the track's current playback channel plus
// those of the channels it released since then. Times are in ms, counts in
// packets, frames or seconds as named; what each figure measures is the
// audio engine's. The caller passes a constructed record; the track
// replaces the contents of `concealRuns`.
struct _tagAudioConcealmentMetrics {
    uint32_t uConcealedTime;    // all concealed time (summed over released channels)
    uint32_t uMaxConcealedTime; // the longest concealed run (largest)
    uint32_t uPacketsPlayed;
    uint32_t uPacketsLost;
    uint32_t uBufferConcealedTime; // concealed while the buffer ran empty
    uint32_t uPacketsReceived;
    uint32_t uPacketsLate; // refused after their playout time
    uint32_t uPacketsDuplicate;
    uint32_t uPacketsRefused;   // every refusal
    uint32_t uActiveSpeechTime; // played from decoded voice
    uint32_t uInterruptCount;   // runs of concealment
    uint32_t uMaxBufferDelay;   // the largest buffer delay (largest)
    uint32_t uUnimpairedSeconds;
    uint32_t uConcealedSeconds;
    uint32_t uSeverelyConcealedSeconds;
    uint32_t uOnTimePlayedTime;
    uint32_t uLossConcealedTime; // concealed because a packet was missing
    // concealRuns[k]: concealed runs of k + 1 blocks of 10 ms (11 entries).
    std::vector<uint32_t> concealRuns;
    uint16_t uLossBursts[4];          // bursts of 1, 2, 3 and more lost packets (16-bit, wrapping)
    uint16_t uCodecConcealedFrames;   // 16-bit, wrapping
    uint16_t uSilenceConcealedFrames; // 16-bit, wrapping
};
static_assert(sizeof(_tagAudioConcealmentMetrics) == 112, "concealment metrics records are 112 bytes");
static_assert(offsetof(_tagAudioConcealmentMetrics, uLossConcealedTime) == 64, "seventeenth word at 64");

} // namespace zeq
