#include "tavaudioengine/AudioMixerImpl.h"

#include <algorithm>

namespace {

float Limit(float sum) { return std::clamp(sum, -1.0f, 1.0f); }

// Up to four inputs mixed and limited in one pass that the compiler
// vectorises; each sample sums its inputs in input order, starting from 0.
void MixFew(float* const* inputs, unsigned count, float* output, unsigned n)
{
    const float* a = count > 0 ? inputs[0] : nullptr;
    const float* b = count > 1 ? inputs[1] : nullptr;
    const float* c = count > 2 ? inputs[2] : nullptr;
    const float* d = count > 3 ? inputs[3] : nullptr;
    switch (count) {
    case 4:
        for (unsigned s = 0; s < n; ++s)
            output[s] = Limit((((0.0f + a[s]) + b[s]) + c[s]) + d[s]);
        return;
    case 3:
        for (unsigned s = 0; s < n; ++s)
            output[s] = Limit(((0.0f + a[s]) + b[s]) + c[s]);
        return;
    case 2:
        for (unsigned s = 0; s < n; ++s)
            output[s] = Limit((0.0f + a[s]) + b[s]);
        return;
    case 1:
        for (unsigned s = 0; s < n; ++s)
            output[s] = Limit(0.0f + a[s]);
        return;
    default:
        std::fill_n(output, n, 0.0f);
        return;
    }
}

// Any number of inputs: input by input, then limited.
void MixMany(float* const* inputs, unsigned count, float* output, unsigned n)
{
    std::fill_n(output, n, 0.0f);
    for (unsigned i = 0; i < count; ++i) {
        const float* input = inputs[i];
        for (unsigned s = 0; s < n; ++s)
            output[s] += input[s];
    }
    for (unsigned s = 0; s < n; ++s)
        output[s] = Limit(output[s]);
}

} // namespace

AudioMixerImpl::AudioMixerImpl(int sampleRate, unsigned samples, unsigned maxInputs)
    : m_iSampleRate(sampleRate), m_uSamples(samples), m_uMaxInputs(maxInputs)
{
}

int AudioMixerImpl::Init()
{
    m_bReady = m_iSampleRate > 0 && m_uSamples > 0 && m_uMaxInputs > 0;
    return m_bReady ? 0 : -1;
}

int AudioMixerImpl::Process(float** inputs, unsigned count, float* output)
{
    if (!m_bReady || !inputs || !output || count > m_uMaxInputs)
        return -1;
    for (unsigned i = 0; i < count; ++i) {
        if (!inputs[i])
            return -1;
    }
    if (count <= 4)
        MixFew(inputs, count, output, m_uSamples);
    else
        MixMany(inputs, count, output, m_uSamples);
    return 0;
}
