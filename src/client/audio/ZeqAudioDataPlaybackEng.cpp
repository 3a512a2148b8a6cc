#include "ZeqAudioDataPlaybackEng.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZeqMutexGuard.h"
#include "ZeqPlayStatusNotice.h"
#include "ZeqTrace.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace zeq {

namespace {
constexpr float kShortFullScale = 32768.0f;
constexpr float kFloatFullScale = 1.0f;
// Inputs the mixer is made for.
constexpr unsigned kMixerInputs = 4;

std::unique_ptr<float[]> ChunkBuffer()
{
    return std::unique_ptr<float[]>(new (std::nothrow) float[CZeqAudioDataPlaybackEng::kMaxChunkSamples]());
}
} // namespace

CZeqAudioDataPlaybackEng::CZeqAudioDataPlaybackEng(const TavAEdeviceID& /*device*/)
{
    for (size_t i = 0; i < m_pProviderBuffers.size(); ++i) {
        m_pProviderBuffers[i] = ChunkBuffer();
        // The provider at this position is left out of every mixed chunk.
        if (!m_pProviderBuffers[i])
            ZEQ_TRACE_ERROR_LINE(
                "CZeqAudioDataPlaybackEng::CZeqAudioDataPlaybackEng() out of memory, provider buffer = " << i
                                                                                                         << self(this));
    }
    m_providers.reserve(kMaxProviders);
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng::CZeqAudioDataPlaybackEng() end" << self(this));
}

CZeqAudioDataPlaybackEng::~CZeqAudioDataPlaybackEng()
{
    {
        CRkMutexGuard guard(m_mutex);
        m_providers.clear();
        for (auto& buffer : m_pProviderBuffers)
            buffer.reset();
        m_pMixBuffer.reset();
        m_pMixer.reset();
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng::~CZeqAudioDataPlaybackEng() end" << self(this));
}

ZEQRESULT CZeqAudioDataPlaybackEng::AddDataSink(IZeqAudioDataProvider* provider)
{
    if (!provider)
        return ZEQ_E_INVALIDARG;
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    if (m_providers.size() >= kMaxProviders) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng AddDataSink::Full" << self(this));
        return ZEQ_E_FAIL;
    }
    if (std::find(m_providers.begin(), m_providers.end(), provider) != m_providers.end()) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng AddDataSink::" << static_cast<const void*>(provider)
                                                                     << ", already exist!" << self(this));
        return ZEQ_S_OK;
    }
    m_providers.push_back(provider);
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng::AddDataSink(), add new DataSink = "
                        << static_cast<const void*>(provider) << ", vector size = " << m_providers.size()
                        << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDataPlaybackEng::RemoveDataSink(IZeqAudioDataProvider* provider)
{
    if (!provider)
        return ZEQ_E_INVALIDARG;
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    auto it = std::find(m_providers.begin(), m_providers.end(), provider);
    if (it == m_providers.end()) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng::RemoveDataSink(), datasink do not exist, datasink = "
                            << static_cast<const void*>(provider) << ", vector size = " << m_providers.size()
                            << self(this));
        return ZEQ_S_OK;
    }
    m_providers.erase(it);
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng::RemoveDataSink(), datasink = "
                        << static_cast<const void*>(provider) << ", vector size = " << m_providers.size()
                        << self(this));
    return ZEQ_S_OK;
}

int CZeqAudioDataPlaybackEng::GetData(unsigned char*& data, int const& length, TavWaveFormat const* format)
{
    if (!format || !data || length <= 0) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng::GetData() wrong param!" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Drained-data notices of the providers reach the application once the
    // lock below is released (and the providers' own).
    CZeqPlayStatusNotice::Scope notices;
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked()) {
        std::memset(data, 0, static_cast<size_t>(length));
        return length;
    }
    const bool b16Bit = format->wBitsPerSample == 16;
    const int sampleBytes = b16Bit ? 2 : 4;
    const int samples = length / sampleBytes;
    // The output is silent except where a chunk is written: each chunk that
    // is not written is cleared by FetchData, and so are the bytes past the
    // last whole sample here.
    std::memset(data + samples * sampleBytes, 0, static_cast<size_t>(length - samples * sampleBytes));
    m_iRemainingSamples = samples;
    m_iChunkOffset = 0;
    while (m_iRemainingSamples > kMaxChunkSamples) {
        static_cast<void>(FetchData(data + m_iChunkOffset, kMaxChunkSamples, format));
        m_iRemainingSamples -= kMaxChunkSamples;
        m_iChunkOffset += kMaxChunkSamples * sampleBytes;
    }
    if (m_iRemainingSamples > 0)
        static_cast<void>(FetchData(data + m_iChunkOffset, m_iRemainingSamples, format));
    if (b16Bit)
        MeasurePower<int16_t>(data, static_cast<unsigned>(length / 2), m_sOutput16, &GetPowerdBShort, kShortFullScale);
    else if (format->wBitsPerSample == 32)
        MeasurePower<float>(data, static_cast<unsigned>(length / 4), m_fSingleProvider, &GetPowerdB, kFloatFullScale);
    return length;
}

// The helpers read whole samples: an output at an address that does not suit
// its sample type is measured from an aligned copy (the fixed buffer, free
// once every chunk is written, or for a longer request a copy of its own).
template <class Sample>
void CZeqAudioDataPlaybackEng::MeasurePower(const uint8_t* output, unsigned count, Sample* scratch,
                                            float (*power)(const Sample*, unsigned, float), float fullScale)
{
    if (reinterpret_cast<uintptr_t>(output) % alignof(Sample) == 0) {
        m_fPowerDb.exchange(power(reinterpret_cast<const Sample*>(output), count, fullScale));
        return;
    }
    std::unique_ptr<Sample[]> copy;
    Sample* aligned = scratch;
    if (count > static_cast<unsigned>(kMaxChunkSamples)) {
        copy.reset(new (std::nothrow) Sample[count]);
        aligned = copy.get();
        if (!aligned) {
            ZEQ_TRACE_ERROR_LINE("CZeqAudioDataPlaybackEng::GetData() out of memory, power not measured" << self(this));
            return;
        }
    }
    std::memcpy(aligned, output, static_cast<size_t>(count) * sizeof(Sample));
    m_fPowerDb.exchange(power(aligned, count, fullScale));
}

void CZeqAudioDataPlaybackEng::WriteChunk(uint8_t* output, const float* samples, int n, bool b16Bit)
{
    if (b16Bit) {
        // An output that holds 16-bit values at their own alignment takes
        // them directly; any other goes through the fixed buffer.
        if (reinterpret_cast<uintptr_t>(output) % alignof(int16_t) == 0) {
            FloatToShort(samples, reinterpret_cast<int16_t*>(output), static_cast<unsigned>(n));
            return;
        }
        FloatToShort(samples, m_sOutput16, static_cast<unsigned>(n));
        std::memcpy(output, m_sOutput16, static_cast<size_t>(n) * sizeof(int16_t));
    } else {
        std::memcpy(output, samples, static_cast<size_t>(n) * sizeof(float));
    }
}

bool CZeqAudioDataPlaybackEng::Mix(int n, uint32_t sampleRate)
{
    const unsigned samples = static_cast<unsigned>(n);
    // A mixer mixes a fixed length: a chunk of another length gets its own.
    if (m_pMixer && m_pMixer->Samples() != samples)
        m_pMixer.reset();
    if (!m_pMixer) {
        m_pMixer.reset(new (std::nothrow) AudioMixerImpl(static_cast<int>(sampleRate), samples, kMixerInputs));
        if (m_pMixer && m_pMixer->Init() != 0)
            m_pMixer.reset();
    }
    if (!m_pMixBuffer)
        m_pMixBuffer = ChunkBuffer();
    if (!m_pMixer || !m_pMixBuffer)
        return false;
    // A position whose buffer could not be made was not fetched: the mixer
    // only sees the buffers that exist.
    float* inputs[kMaxProviders] = {};
    unsigned count = 0;
    for (size_t i = 0; i < m_providers.size(); ++i) {
        if (float* buffer = m_pProviderBuffers[i].get())
            inputs[count++] = buffer;
    }
    if (count == 0)
        return false;
    return m_pMixer->Process(inputs, count, m_pMixBuffer.get()) == 0;
}

int32_t CZeqAudioDataPlaybackEng::FetchData(uint8_t* output, int n, const TavWaveFormat* format)
{
    if (!output || n < 1 || n > kMaxChunkSamples || !format) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEng::FetchData() wrong param!" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    bool written = false;
    const int32_t result = FetchChunk(output, n, format, written);
    if (!written)
        std::memset(output, 0, static_cast<size_t>(n) * (format->wBitsPerSample == 16 ? 2 : 4));
    return result;
}

int32_t CZeqAudioDataPlaybackEng::FetchChunk(uint8_t* output, int n, const TavWaveFormat* format, bool& written)
{
    if (m_providers.empty())
        return 0;
    TavWaveFormat providerFormat = ProviderWaveFormat(format->nSamplesPerSec);
    // The 16-bit buffer is written whole by each conversion before it is
    // read, so only the single-provider buffer starts the chunk silent (and
    // only when it is the one used).
    const bool b16Bit = format->wBitsPerSample == 16;
    const int32_t bytes = n * (b16Bit ? 2 : 4);
    const unsigned samples = static_cast<unsigned>(n);
    if (m_providers.size() == 1) {
        std::fill_n(m_fSingleProvider, n, 0.0f);
        if (m_providers.front()->FetchMediaData(m_fSingleProvider, samples, &providerFormat) == n) {
            WriteChunk(output, m_fSingleProvider, n, b16Bit);
            written = true;
        }
        return bytes;
    }
    for (size_t i = 0; i < m_providers.size(); ++i) {
        float* buffer = m_pProviderBuffers[i].get();
        if (buffer && m_providers[i]->FetchMediaData(buffer, samples, &providerFormat) == n)
            m_bMixingStarted = true;
    }
    if (!m_bMixingStarted)
        return bytes;
    if (Mix(n, format->nSamplesPerSec)) {
        WriteChunk(output, m_pMixBuffer.get(), n, b16Bit);
        written = true;
    }
    return bytes;
}

} // namespace zeq
