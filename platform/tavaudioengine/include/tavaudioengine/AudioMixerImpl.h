#pragma once
#include <cstdint>

// The audio engine's float mixer: sums a fixed-length chunk of up to
// `maxInputs` streams sample by sample and limits the sum to -1.0 .. 1.0.
class AudioMixerImpl {
public:
    AudioMixerImpl(int sampleRate, unsigned samples, unsigned maxInputs);
    virtual ~AudioMixerImpl() = default;
    AudioMixerImpl(const AudioMixerImpl&) = delete;
    AudioMixerImpl& operator=(const AudioMixerImpl&) = delete;

    // 0 when the mixer can mix (a positive rate, length and input count),
    // -1 otherwise.
    int Init();
    // Mixes `count` inputs of the mixer's length into `output` (which may
    // not be one of the inputs). 0, or -1 before Init, without pointers or
    // with more inputs than the mixer was made for; `output` is then left as
    // it was.
    int Process(float** inputs, unsigned count, float* output);

    unsigned Samples() const { return m_uSamples; }

private:
    int m_iSampleRate;
    unsigned m_uSamples;
    unsigned m_uMaxInputs;
    bool m_bReady = false;
};
