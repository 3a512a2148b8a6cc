// Reads the bytes as a WAV file with the audio engine stand-in's reader. A
// file it takes must describe whole frames of 16-bit PCM, write back to an
// image that reads the same, and never be read past its end; ASan and
// UBSan catch the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tavaudioengine/device_io.h"

namespace {
void Require(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that a read past the end is caught.
    std::vector<uint8_t> image(data, data + size);
    tavaudioengine::WavAudio audio;
    if (tavaudioengine::ParseWav(image.data(), image.size(), audio) != 0) {
        Require(audio.samples.empty() && audio.channels == 0 && audio.sampleRate == 0);
        return 0;
    }
    Require(audio.channels >= 1 && audio.channels <= 8);
    Require(audio.sampleRate >= 1000 && audio.sampleRate <= 384000);
    Require(audio.samples.size() % audio.channels == 0);
    Require(audio.samples.size() * 2 <= size);
    std::vector<uint8_t> again;
    Require(tavaudioengine::MakeWav(audio, again) == 0);
    tavaudioengine::WavAudio back;
    Require(tavaudioengine::ParseWav(again.data(), again.size(), back) == 0);
    Require(back.sampleRate == audio.sampleRate && back.channels == audio.channels && back.samples == audio.samples);
    return 0;
}
