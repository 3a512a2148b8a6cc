#pragma once
#include "tavaudioengine/TavWaveFormat.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// The raw audio format an application object is shown for a block of the
// audio engine: linear PCM with the block's layout and capture source, the
// engine's flag byte carried through. Built on the caller's stack for one
// call into the application.
[[nodiscard]] inline _tagAudioRawFormat ZeqAudioRawFormatFromWave(const TavWaveFormat& wave)
{
    _tagAudioRawFormat raw{};
    raw.eRawType = 1;
    raw.iChannels = wave.nChannels;
    raw.iSampleRate = static_cast<int32_t>(wave.nSamplesPerSec);
    raw.iBitsPerSample = wave.wBitsPerSample;
    raw.iAudioCsi = wave.CSI;
    raw.uReserved1 = 0;
    raw.uReserved2 = wave.bFlag;
    return raw;
}

} // namespace zeq
