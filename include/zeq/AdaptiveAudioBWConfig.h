#pragma once
#include <cstddef>
#include <cstdint>

// The adaptive audio bandwidth record that the audio engine and the RTP
// stack exchange (28 bytes, integers little-endian). Bit rates are in bits
// per second.
struct AdaptiveAudioBWConfig {
    bool enable;          // adaptive audio bandwidth is on
    bool opusDredEnabled; // Opus deep redundancy is on
    uint16_t reserved;    // copied unchanged
    uint32_t minBW;       // lowest bit rate
    uint32_t maxBW;       // highest bit rate
    uint32_t dredBW;      // bit rate while deep redundancy is on
    int32_t engineParam1; // the last three belong to the audio engine
    int32_t engineParam2;
    int32_t engineParam3;
};
static_assert(sizeof(AdaptiveAudioBWConfig) == 28, "the adaptive bandwidth record is 28 bytes");
static_assert(offsetof(AdaptiveAudioBWConfig, opusDredEnabled) == 1, "DRED flag at 1");
static_assert(offsetof(AdaptiveAudioBWConfig, minBW) == 4, "minBW at 4");
static_assert(offsetof(AdaptiveAudioBWConfig, maxBW) == 8, "maxBW at 8");
static_assert(offsetof(AdaptiveAudioBWConfig, dredBW) == 12, "dredBW at 12");
static_assert(offsetof(AdaptiveAudioBWConfig, engineParam1) == 16, "engine values from 16");
static_assert(offsetof(AdaptiveAudioBWConfig, engineParam3) == 24, "last engine value at 24");
