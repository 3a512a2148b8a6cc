#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "IZeqAudioDataProvider.h"
#include "corekit/mutex.h"
#include "tavaudioengine/AudioMixerImpl.h"
#include "tavaudioengine/IPlaybackProviderInterface.h"
#include "tavaudioengine/TavAEdeviceID.h"

namespace zeq {

// The playback provider the audio engine pulls for one device: each request
// asks the registered application data providers (at most four, not owned)
// for float samples in chunks of at most 4800, mixes them when several are
// registered, converts to the device's sample format and measures the
// power of the whole request. One recursive mutex guards everything but the
// power, which the tone player reads without a lock.
class CZeqAudioDataPlaybackEng : public IPlaybackProviderInterface {
public:
    static constexpr int kMaxChunkSamples = 4800;
    static constexpr size_t kMaxProviders = 4;
    static constexpr float kSilencePowerDb = -127.0f;

    explicit CZeqAudioDataPlaybackEng(const TavAEdeviceID& device);
    ~CZeqAudioDataPlaybackEng() override;

    CZeqAudioDataPlaybackEng(const CZeqAudioDataPlaybackEng&) = delete;
    CZeqAudioDataPlaybackEng& operator=(const CZeqAudioDataPlaybackEng&) = delete;

    // Fills `length` bytes of `data` in the device's format; the length, or
    // ZEQ_E_INVALIDARG.
    int GetData(unsigned char*& data, int const& length, TavWaveFormat const* format) override;

    // 0 added or already there; ZEQ_E_FAIL with four registered;
    // ZEQ_E_INVALIDARG for null.
    [[nodiscard]] ZEQRESULT AddDataSink(IZeqAudioDataProvider* provider);
    // 0 also when absent; ZEQ_E_INVALIDARG for null.
    [[nodiscard]] ZEQRESULT RemoveDataSink(IZeqAudioDataProvider* provider);

    // The power in dB of the last request's output.
    std::atomic<float> m_fPowerDb{kSilencePowerDb};

private:
    // One chunk of n samples into `output`: its byte count, 0 without
    // providers, ZEQ_E_INVALIDARG. The caller holds the lock.
    [[nodiscard]] int32_t FetchData(uint8_t* output, int n, const TavWaveFormat* format);
    // FetchData's work on valid arguments; `written` when the chunk was
    // written (otherwise FetchData leaves it silent).
    [[nodiscard]] int32_t FetchChunk(uint8_t* output, int n, const TavWaveFormat* format, bool& written);
    // Mixes the providers' buffers; false when no mixer could be made.
    [[nodiscard]] bool Mix(int n, uint32_t sampleRate);
    // Measures the power of `count` samples of the output into m_fPowerDb.
    template <class Sample>
    void MeasurePower(const uint8_t* output, unsigned count, Sample* scratch,
                      float (*power)(const Sample*, unsigned, float), float fullScale);
    // Writes n floats into `output` in the device's sample format.
    void WriteChunk(uint8_t* output, const float* samples, int n, bool b16Bit);

    corekit::CRkMutexThreadRecursive m_mutex;
    int16_t m_sOutput16[kMaxChunkSamples] = {};
    float m_fSingleProvider[kMaxChunkSamples] = {};
    std::array<std::unique_ptr<float[]>, kMaxProviders> m_pProviderBuffers;
    std::unique_ptr<float[]> m_pMixBuffer;    // room for the largest chunk
    std::unique_ptr<AudioMixerImpl> m_pMixer; // remade when the chunk length changes
    bool m_bMixingStarted = false;
    int32_t m_iRemainingSamples = 0;
    int32_t m_iChunkOffset = 0;
    std::vector<IZeqAudioDataProvider*> m_providers;
};

} // namespace zeq
