#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The figures of a playback channel that follow the delay figures of a VoIP
// metrics report (16 bytes, host order). A figure the engine does not
// measure holds kTavAEMetricUnavailable.
constexpr uint8_t kTavAEMetricUnavailable = 127;

struct TavAEPlayChannelInfo {
    uint8_t uLossRate;         // 0  packets lost, in 1/256 of those expected
    uint8_t uDiscardRate;      // 1  packets refused (late, duplicate, beyond the buffer), in 1/256
    uint8_t uSignalLevel;      // 2
    uint8_t uNoiseLevel;       // 3
    uint8_t uResidualEchoLoss; // 4
    uint8_t uRFactor;          // 5
    uint8_t uExtRFactor;       // 6
    uint8_t uMosLq;            // 7
    uint8_t uMosCq;            // 8
    uint8_t uRxConfig;         // 9  concealment, buffer-adaptation and rate bits
    uint16_t uJbNominalMs;     // 10 the delay the buffer aims at
    uint16_t uJbMaximumMs;     // 12 the largest delay the buffer held
    uint16_t uJbAbsMaximumMs;  // 14 the largest delay it may hold
};
static_assert(sizeof(TavAEPlayChannelInfo) == 16, "the play-channel information is 16 bytes");
static_assert(offsetof(TavAEPlayChannelInfo, uSignalLevel) == 2, "signal level at 2");
static_assert(offsetof(TavAEPlayChannelInfo, uRFactor) == 5, "R factor at 5");
static_assert(offsetof(TavAEPlayChannelInfo, uMosLq) == 7, "MOS-LQ at 7");
static_assert(offsetof(TavAEPlayChannelInfo, uRxConfig) == 9, "receiver configuration at 9");
static_assert(offsetof(TavAEPlayChannelInfo, uJbNominalMs) == 10, "nominal delay at 10");
static_assert(offsetof(TavAEPlayChannelInfo, uJbMaximumMs) == 12, "maximum delay at 12");
static_assert(offsetof(TavAEPlayChannelInfo, uJbAbsMaximumMs) == 14, "absolute maximum delay at 14");

// The concealment of a playback channel since it was made (32 bytes).
struct TavAEPlayConcealmentStat {
    uint32_t uInterruptMs;       // 0x00 total time of the playout interrupts
    uint32_t uLossConcealedMs;   // 0x04 concealed because a packet was missing
    uint32_t uBufferConcealedMs; // 0x08 concealed while the buffer ran empty
    uint16_t uInterruptCount;    // 0x0C runs of concealment
    uint8_t uReserved0E[2];
    uint32_t uOnTimePlayedMs;           // 0x10 played from packets that came in time
    uint32_t uUnimpairedSeconds;        // 0x14 seconds without concealment
    uint32_t uConcealedSeconds;         // 0x18 seconds with some
    uint16_t uSeverelyConcealedSeconds; // 0x1C seconds with more than the threshold
    uint8_t uScsThreshold;              // 0x1E the threshold, in ms per second
    uint8_t uHeader;                    // 0x1F interval bits (0xC0, cumulative) | method << 4
};
static_assert(sizeof(TavAEPlayConcealmentStat) == 32, "the concealment record is 32 bytes");
static_assert(offsetof(TavAEPlayConcealmentStat, uInterruptCount) == 0x0C, "interrupt count at 0x0C");
static_assert(offsetof(TavAEPlayConcealmentStat, uOnTimePlayedMs) == 0x10, "on-time playout at 0x10");
static_assert(offsetof(TavAEPlayConcealmentStat, uUnimpairedSeconds) == 0x14, "unimpaired seconds at 0x14");
static_assert(offsetof(TavAEPlayConcealmentStat, uSeverelyConcealedSeconds) == 0x1C, "SCS at 0x1C");
static_assert(offsetof(TavAEPlayConcealmentStat, uScsThreshold) == 0x1E, "SCS threshold at 0x1E");
static_assert(offsetof(TavAEPlayConcealmentStat, uHeader) == 0x1F, "header byte at 0x1F");

// Concealment methods in TavAEPlayConcealmentStat::uHeader bits 4-5.
constexpr uint8_t kTavAEConcealSilence = 1; // silence in place of the missing audio
constexpr uint8_t kTavAEConcealCodec = 2;   // the codec's own concealment

// The concealment metrics of a playback channel since it was made, as
// ITavAudioEngine::GetConcealmentMetrics fills them. The caller sizes
// `concealRuns` (11 entries); the engine fills the entries there are, and
// writes 0 into any beyond its eleven.
struct TavAEConcealmentMetrics {
    uint32_t uConcealedMs = 0;              // 1  all concealed time
    uint32_t uMaxConcealedMs = 0;           // 2  the longest concealed run
    uint32_t uActiveSpeechMs = 0;           // 3  time played from decoded voice
    uint32_t uInterruptCount = 0;           // 4  runs of concealment
    uint32_t uMaxBufferDelayMs = 0;         // 5  the largest delay the buffer held
    uint32_t uUnimpairedSeconds = 0;        // 6
    uint32_t uConcealedSeconds = 0;         // 7
    uint32_t uSeverelyConcealedSeconds = 0; // 8
    uint32_t uOnTimePlayedMs = 0;           // 9
    uint32_t uLossConcealedMs = 0;          // 10
    uint32_t uBufferConcealedMs = 0;        // 11
    uint32_t uPacketsReceived = 0;          // 12 packets taken into the buffer
    uint32_t uPacketsLost = 0;              // 13 sequence numbers never played
    uint32_t uPacketsPlayed = 0;            // 14
    uint32_t uPacketsLate = 0;              // 15 refused: after their playout time
    uint32_t uPacketsDuplicate = 0;         // 16 refused: already there or played
    uint32_t uPacketsRefused = 0;           // 17 every refusal
    // concealRuns[k]: concealed runs of k + 1 blocks of 10 ms, the last
    // entry also the longer ones.
    std::vector<uint32_t> concealRuns;
    uint16_t aLossBursts[4] = {};         // bursts of 1, 2, 3 and more lost packets
    uint16_t uCodecConcealedFrames = 0;   // frames the codec concealed itself
    uint16_t uSilenceConcealedFrames = 0; // frames filled with silence
};
