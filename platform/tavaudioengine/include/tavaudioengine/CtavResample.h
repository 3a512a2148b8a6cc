#pragma once
#include <cstdint>

// The audio engine's sample-rate converter for one stream of float samples.
// It keeps its position between calls, so that a stream cut into blocks
// converts as one piece. Linear interpolation between neighbouring input
// samples.
class CtavResample {
public:
    CtavResample() = default;
    virtual ~CtavResample() = default;
    CtavResample(const CtavResample&) = delete;
    CtavResample& operator=(const CtavResample&) = delete;

    // Sets the two rates in Hz and starts a new stream. 0, or -1 for a rate
    // that is not positive (the converter then converts nothing).
    int init(int inRate, int outRate);

    // Converts up to *inCount samples of `in` into at most `outCapacity`
    // samples of `out` and returns how many it wrote. *inCount becomes the
    // number of input samples it did not consume; those are the last
    // *inCount samples of `in`, to be handed in again in front of the next
    // block. `quality` is accepted for the interface; interpolation has no
    // filter to size. -1 without rates, pointers or count.
    int resample2(const float* in, unsigned* inCount, float* out, unsigned outCapacity, int quality);

private:
    int64_t m_inRate = 0;
    int64_t m_outRate = 0;
    // Position of the next output sample, in input samples × out rate,
    // relative to the first sample of the next block; -out rate .. 0 means
    // between the last consumed sample and that first one.
    int64_t m_position = 0;
    float m_previous = 0.0f; // the last consumed input sample
};
