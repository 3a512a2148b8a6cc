#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// What IZeqAudioTrack::GetStatistics reports. A field a track does not
// write keeps what the caller put there: the send tracks write the channel,
// level and capture fields, the remote track the channel, playback and
// receive fields. Levels are in dB; "since the last read" means that each
// read starts the next measuring period.
struct _tagAudioStatistics {
    uint8_t uChannelStatFlag;    // the engine's channel record, first byte
    uint32_t uChannelStatValue1; // its second field
    uint32_t uBitRate;           // bits per second over the last statistics tick
    uint32_t eCodecType;         // ZeqCodecType of the channel's codec, 0 none
    uint8_t reserved[40];        // written by no track
    uint32_t uChannelStatValue2; // the engine record's fourth field
    float fNoiseLevelMax;        // capture noise level since the last read
    float fNoiseLevelMin;
    float fNoiseLevelAvg;
    float fAerlMax; // acoustic echo return loss since the last read
    float fAerlMin;
    float fAerlAvg;
    float fSpeechLevelMax; // capture speech level since the last read
    float fSpeechLevelMin;
    float fSpeechLevelAvg;
    double fChannelStatValue3;   // the engine record's fifth field
    uint32_t uChannelStatValue4; // the engine record's sixth field
    uint8_t uPlayChannelInfoA;   // bytes 7 and 8 of the engine's play-channel information
    uint8_t uPlayChannelInfoB;
    uint32_t uFrameDurationMs;   // packet duration
    uint32_t uCaptureErrorCount; // capture-data errors of the track
    uint8_t jitter[76];          // the engine's play-channel jitter figures
    uint32_t uEndToEndDelay[4];  // the engine's end-to-end delay figures
    uint32_t uConcealedSeconds;
    uint16_t uSeverelyConcealedSeconds;
    uint8_t uSpeechEnhancementFlags[2];
    uint32_t uSpeechEnhancementValues[4];
};
static_assert(sizeof(_tagAudioStatistics) == 240, "audio statistics records are 240 bytes");
static_assert(offsetof(_tagAudioStatistics, reserved) == 16, "reserved block at 16");
static_assert(offsetof(_tagAudioStatistics, fChannelStatValue3) == 96, "fifth engine field at 96");
static_assert(offsetof(_tagAudioStatistics, uFrameDurationMs) == 112, "frame duration at 112");
static_assert(offsetof(_tagAudioStatistics, jitter) == 120, "jitter block at 120");
static_assert(offsetof(_tagAudioStatistics, uSpeechEnhancementValues) == 220, "enhancement values at 220");

} // namespace zeq
