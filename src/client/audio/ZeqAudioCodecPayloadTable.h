#pragma once
#include <array>
#include <cstddef>

#include "tavaudioengine/TavAECodecInst.h"

namespace zeq {

constexpr size_t kAudioCodecPayloadRows = 13;

// The system's vocabulary of audio codecs, one row per codec as the audio
// engine describes it. Built when the library is loaded.
extern const std::array<TavAECodecInst, kAudioCodecPayloadRows> AudioCodecPayloadTable;

} // namespace zeq
