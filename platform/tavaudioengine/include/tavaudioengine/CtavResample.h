#pragma once
#include <cstdint>
#include <memory>

// The audio engine's sample-rate converter for one stream of float samples,
// a band-limited filter of the Speex DSP resampler. Each stream (a channel,
// a tap, a device) owns one: the filter's memory carries over between calls,
// so that a stream cut into blocks converts as one piece, without clicks at
// the block edges. Not thread-safe; its owner's lock guards it.
class CtavResample {
public:
    CtavResample();
    virtual ~CtavResample();
    CtavResample(const CtavResample&) = delete;
    CtavResample& operator=(const CtavResample&) = delete;

    // Sets the two rates in Hz and the channel count, and starts a new
    // stream (the filter's memory is cleared). Equal rates pass samples
    // through untouched. 0, or -1 for a rate outside 1..kMaxRate or no
    // channel (the converter then converts nothing).
    int init(int inRate, int outRate, unsigned channels = 1);

    // Converts up to *inCount frames of `in` into at most `outCapacity`
    // frames of `out` and returns how many it wrote; a frame is one sample
    // of every channel, interleaved. *inCount becomes the number of input
    // frames it did not consume; those are the last *inCount frames of `in`,
    // to be handed in again in front of the next block. `quality` runs from
    // 1 (cheapest) to 255 (sharpest filter); 0 or less means kDefaultQuality.
    // -1 without rates, pointers or count.
    int resample2(const float* in, unsigned* inCount, float* out, unsigned outCapacity, int quality);

    // How many output frames the filter delays the stream by (0 for equal
    // rates or before init).
    [[nodiscard]] unsigned delayFrames() const;

    static constexpr int kMaxRate = 384000;
    static constexpr int kDefaultQuality = 128;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
