#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "IZeqAudioDataProvider.h"
#include "TraceLines.h"
#include "tavaudioengine/TavWaveFormat.h"
#include "zeq/IZeqLocalPlayStatusSink.h"

namespace zeqtest {

// A PCM format of the audio engine: `bits` 16 for integer samples, 32 for
// floats.
inline TavWaveFormat PcmWave(uint32_t rate, uint16_t bits, uint16_t channels = 1)
{
    TavWaveFormat wave{};
    wave.cbSize = sizeof(TavWaveFormat);
    wave.wFormatTag = 1;
    wave.nChannels = channels;
    wave.nSamplesPerSec = rate;
    wave.wBitsPerSample = bits;
    wave.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    wave.nAvgBytesPerSec = rate * wave.nBlockAlign;
    return wave;
}

// The raw bytes of a block of samples, as a producer hands them in.
template <class Sample>
std::vector<unsigned char> BytesOf(const std::vector<Sample>& samples)
{
    std::vector<unsigned char> bytes(samples.size() * sizeof(Sample));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

inline std::string WithThis(const std::string& text, const void* object)
{
    return text + " [this=" + Hex(object) + "]";
}

// Counts the drain notices; may run an action of the test in the callback.
class RecordingStatusSink : public zeq::IZeqLocalPlayStatusSink {
public:
    void OnLocalPlayFinished() override
    {
        ++finished;
        if (action)
            action();
    }
    std::atomic<int> finished{0};
    std::function<void()> action;
};

// A data provider that fills each request with one value and answers as
// many samples as asked, or a chosen code with silence; it records what it
// was asked.
class RecordingDataProvider : public zeq::IZeqAudioDataProvider {
public:
    static constexpr int32_t kAll = 0;

    explicit RecordingDataProvider(float value = 0.25f) : fill(value) {}

    int32_t GetHandlerType() override { return 1; }
    int32_t FetchMediaData(float* data, unsigned samples, TavWaveFormat* format) override
    {
        requests.push_back(samples);
        if (format)
            lastFormat = *format;
        const bool bDeliver = answer == kAll;
        for (unsigned i = 0; i < samples; ++i)
            data[i] = !bDeliver ? 0.0f : bRamp ? RampValue(m_uNext++) : fill;
        return bDeliver ? static_cast<int32_t>(samples) : answer;
    }
    uint32_t GetProviderCapacity() override { return 0; }
    ZEQRESULT StoreData(TavWaveFormat const*, unsigned char*, unsigned) override { return ZEQ_E_NOTIMPL; }
    void CleanData() override {}
    int32_t FetchDataInMode(float*, unsigned) override { return -99; }

    // The value of the ramp at stream position i: exact in 16 bits.
    static float RampValue(uint32_t i) { return static_cast<float>(i % 1000) / 32768.0f; }

    float fill;
    // Delivers a ramp that goes on across requests instead of `fill`.
    bool bRamp = false;
    int32_t answer = kAll;
    std::vector<unsigned> requests;
    TavWaveFormat lastFormat{};

private:
    uint32_t m_uNext = 0;
};

} // namespace zeqtest
