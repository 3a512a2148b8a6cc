#include "tavaudioengine/AudioMixerImpl.h"

#include <algorithm>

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
    for (unsigned s = 0; s < m_uSamples; ++s) {
        float sum = 0.0f;
        for (unsigned i = 0; i < count; ++i)
            sum += inputs[i][s];
        output[s] = std::clamp(sum, -1.0f, 1.0f);
    }
    return 0;
}
