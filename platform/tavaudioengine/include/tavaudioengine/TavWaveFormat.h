#pragma once
#include <cstddef>
#include <cstdint>

// The audio engine's description of a block of PCM audio.
struct TavWaveFormat {
    uint32_t cbSize;     // 28, the size of the record
    uint16_t wFormatTag; // 1: linear PCM
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint32_t CSI;  // capture source identifier of the stream
    uint8_t bFlag; // the engine's own; carried unchanged
    uint8_t reserved[3];
};
static_assert(sizeof(TavWaveFormat) == 28, "wave formats are 28 bytes");
static_assert(offsetof(TavWaveFormat, wFormatTag) == 4, "format tag at 4");
static_assert(offsetof(TavWaveFormat, nChannels) == 6, "channels at 6");
static_assert(offsetof(TavWaveFormat, nSamplesPerSec) == 8, "sample rate at 8");
static_assert(offsetof(TavWaveFormat, nAvgBytesPerSec) == 12, "byte rate at 12");
static_assert(offsetof(TavWaveFormat, nBlockAlign) == 16, "block align at 16");
static_assert(offsetof(TavWaveFormat, wBitsPerSample) == 18, "bits per sample at 18");
static_assert(offsetof(TavWaveFormat, CSI) == 20, "CSI at 20");
static_assert(offsetof(TavWaveFormat, bFlag) == 24, "flag at 24");
