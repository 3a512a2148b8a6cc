#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavaudioengine/CtavResample.h"
#include "tavaudioengine/device_io.h"

namespace tavaudioengine {
namespace detail {

// Where one device is in the process-wide capture signal. A change of the
// signal starts every reader afresh. A file or pushed PCM at another rate
// goes through the reader's own converter, so that every device's stream
// stays continuous from block to block.
struct CSignalReader {
    uint64_t uGeneration = 0;
    double dPhase = 0.0;    // tone: radians
    size_t uPosition = 0;   // file: the next sample to convert
    uint32_t uFromRate = 0; // the rates the converter is set up for
    uint32_t uToRate = 0;
    CtavResample resampler;
    std::vector<float> in;  // source samples the converter left
    std::vector<float> out; // converted samples not read yet
};

// Fills `count` mono samples at `rate` from the signal of `source`.
void ReadCaptureSignal(CSignalReader& reader, int16_t* out, size_t count, uint32_t rate,
                       SignalSource source = SignalSource::Microphone);

} // namespace detail
} // namespace tavaudioengine
