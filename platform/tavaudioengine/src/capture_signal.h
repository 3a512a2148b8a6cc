#pragma once
#include <cstddef>
#include <cstdint>

#include "tavaudioengine/device_io.h"

namespace tavaudioengine {
namespace detail {

// Where one device is in the process-wide capture signal. A change of the
// signal starts every reader afresh.
struct CSignalReader {
    uint64_t uGeneration = 0;
    double dPhase = 0.0;    // tone: radians
    double dPosition = 0.0; // file and pushed PCM: input samples
};

// Fills `count` mono samples at `rate` from the signal of `source`.
void ReadCaptureSignal(CSignalReader& reader, int16_t* out, size_t count, uint32_t rate,
                       SignalSource source = SignalSource::Microphone);

} // namespace detail
} // namespace tavaudioengine
