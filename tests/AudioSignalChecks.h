#pragma once
// Checks on decoded audio: the strongest frequency of a signal by a small
// DFT, and the decoders of what the audio engine stand-in encodes.
#include <opus.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tavaudioengine/G711Codec.h"

namespace zeqtest {

// Magnitude of one frequency in the samples (a single DFT bin).
inline double Magnitude(const std::vector<int16_t>& samples, double rate, double hz)
{
    double re = 0.0;
    double im = 0.0;
    const double step = 2.0 * M_PI * hz / rate;
    for (size_t i = 0; i < samples.size(); ++i) {
        re += samples[i] * std::cos(step * static_cast<double>(i));
        im -= samples[i] * std::sin(step * static_cast<double>(i));
    }
    return std::sqrt(re * re + im * im);
}

// The frequency between lo and hi (steps of 0.5 Hz) with the largest
// magnitude.
inline double StrongestFrequency(const std::vector<int16_t>& samples, double rate, double lo, double hi)
{
    double best = lo;
    double bestMagnitude = -1.0;
    for (double hz = lo; hz <= hi; hz += 0.5) {
        const double m = Magnitude(samples, rate, hz);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = hz;
        }
    }
    return best;
}

inline std::vector<int16_t> DecodeG711(const std::vector<uint8_t>& payload, bool aLaw)
{
    std::vector<int16_t> pcm(payload.size());
    if (aLaw)
        G711DecodeALawBlock(payload.data(), pcm.data(), payload.size());
    else
        G711DecodeULawBlock(payload.data(), pcm.data(), payload.size());
    return pcm;
}

// Decodes Opus packets one after another at 48000 Hz mono.
class OpusFrames {
public:
    OpusFrames()
    {
        int error = 0;
        m_pDecoder = opus_decoder_create(48000, 1, &error);
    }
    ~OpusFrames() { opus_decoder_destroy(m_pDecoder); }
    OpusFrames(const OpusFrames&) = delete;
    OpusFrames& operator=(const OpusFrames&) = delete;

    // The samples of one packet; empty when it does not decode.
    std::vector<int16_t> Decode(const std::vector<uint8_t>& packet)
    {
        std::vector<int16_t> pcm(5760);
        const int n = opus_decode(m_pDecoder, packet.data(), static_cast<opus_int32>(packet.size()), pcm.data(),
                                  static_cast<int>(pcm.size()), 0);
        pcm.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return pcm;
    }

private:
    OpusDecoder* m_pDecoder = nullptr;
};

} // namespace zeqtest
