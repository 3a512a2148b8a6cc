/*
 * Converts sample rates with the Speex resampler, or copies the samples when both rates are equal.
 * init must succeed before resample2 gives output; the filter in m_state then keeps its history
 * between calls, so one object serves one continuous stream until the next init.
 */
#include "tavaudioengine/CtavResample.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr int kMaxQuality = 255;

// The engine's 1..255 quality onto the library's 0..10 (128, the middle,
// is the library's desktop quality 5).
int LibraryQuality(int quality)
{
    const int q = quality <= 0 ? CtavResample::kDefaultQuality : std::min(quality, kMaxQuality);
    // Adding half the divisor rounds to the nearest level: 192 gives (1920 + 127) / 255 = 8, where
    // plain division would give 7.
    return (q * SPEEX_RESAMPLER_QUALITY_MAX + kMaxQuality / 2) / kMaxQuality;
}

struct StateDeleter {
    void operator()(SpeexResamplerState* s) const { speex_resampler_destroy(s); }
};
} // namespace

struct CtavResample::State {
    std::unique_ptr<SpeexResamplerState, StateDeleter> filter; // none for equal rates
    unsigned channels = 0;
    int quality = 0; // the library's level the filter runs at
};

CtavResample::CtavResample() = default;
CtavResample::~CtavResample() = default;

int CtavResample::init(int inRate, int outRate, unsigned channels)
{
    // The old state goes first, so after a failed init resample2 returns -1 and delayFrames
    // returns 0.
    m_state.reset();
    if (inRate <= 0 || outRate <= 0 || inRate > kMaxRate || outRate > kMaxRate || channels == 0)
        return -1;
    auto state = std::unique_ptr<State>(new (std::nothrow) State());
    if (!state)
        return -1;
    state->channels = channels;
    state->quality = LibraryQuality(kDefaultQuality);
    if (inRate != outRate) {
        int err = RESAMPLER_ERR_SUCCESS;
        state->filter.reset(speex_resampler_init(
            channels, static_cast<spx_uint32_t>(inRate), static_cast<spx_uint32_t>(outRate), state->quality, &err));
        if (!state->filter || err != RESAMPLER_ERR_SUCCESS)
            return -1;
    }
    m_state = std::move(state);
    return 0;
}

// Counts are in frames per channel. inCount returns the frames not consumed, which the caller
// offers again: 480 offered and 400 consumed leave 80. On failure it is unchanged.
int CtavResample::resample2(const float* in, unsigned* inCount, float* out, unsigned outCapacity, int quality)
{
    if (!in || !inCount || !out || !m_state)
        return -1;
    State& s = *m_state;
    if (!s.filter) {
        const unsigned frames = std::min(*inCount, outCapacity);
        // memmove allows the input and output buffers to overlap.
        std::memmove(out, in, sizeof(float) * frames * s.channels);
        *inCount -= frames;
        return static_cast<int>(frames);
    }
    const int level = LibraryQuality(quality);
    if (level != s.quality && speex_resampler_set_quality(s.filter.get(), level) == RESAMPLER_ERR_SUCCESS)
        s.quality = level;
    spx_uint32_t consumed = *inCount;
    spx_uint32_t produced = outCapacity;
    // One channel takes the library's plain call, without the stride walk.
    const int err = s.channels == 1
                        ? speex_resampler_process_float(s.filter.get(), 0, in, &consumed, out, &produced)
                        : speex_resampler_process_interleaved_float(s.filter.get(), in, &consumed, out, &produced);
    if (err != RESAMPLER_ERR_SUCCESS)
        return -1;
    *inCount -= consumed;
    return static_cast<int>(produced);
}

unsigned CtavResample::delayFrames() const
{
    if (!m_state || !m_state->filter)
        return 0;
    // Speex gives this latency in samples at the output rate, so callers turn it into time with
    // that rate.
    const int latency = speex_resampler_get_output_latency(m_state->filter.get());
    return latency > 0 ? static_cast<unsigned>(latency) : 0;
}
