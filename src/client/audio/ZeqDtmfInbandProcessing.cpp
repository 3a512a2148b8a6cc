#include <algorithm>
#include <cstring>
#include <new>

#include "ZeqAudioDataProvider.h"
#include "ZeqDtmfInband.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// A tone sample f scaled to a sample of `fullScale`: the limit when f plus
// the sample already there leaves the range, f truncated otherwise.
template <class Sample>
Sample ScaleTone(float f, Sample existing, float fullScale, Sample lowest, Sample highest)
{
    const float scaled = f * fullScale;
    const float sum = scaled + static_cast<float>(existing);
    if (sum > static_cast<float>(highest))
        return highest;
    if (sum < static_cast<float>(lowest))
        return lowest;
    return static_cast<Sample>(scaled);
}

} // namespace

void CZeqDtmfInband::WriteTone(uint8_t* data, const float* tone, uint32_t frames, uint32_t channels, int32_t bits)
{
    for (uint32_t frame = 0; frame < frames; ++frame) {
        for (uint32_t c = 0; c < channels; ++c) {
            const size_t index = static_cast<size_t>(frame) * channels + c;
            if (bits == 8) {
                auto* samples = reinterpret_cast<int8_t*>(data);
                samples[index] = ScaleTone<int8_t>(tone[frame], samples[index], 128.0f, INT8_MIN, INT8_MAX);
            } else if (bits == 16) {
                int16_t existing;
                std::memcpy(&existing, data + index * 2, 2);
                const int16_t out = ScaleTone<int16_t>(tone[frame], existing, 32768.0f, INT16_MIN, INT16_MAX);
                std::memcpy(data + index * 2, &out, 2);
            } else if (bits == 32) {
                const float out = tone[frame] * 32768.0f;
                std::memcpy(data + index * 4, &out, 4);
            }
        }
    }
}

ZEQRESULT CZeqDtmfInband::OnMediaProcessing(ZeqMediaFormatType /*type*/, _tagAudioRawFormat* format, uint8_t* data,
                                            uint32_t length, const void* /*context*/, uint32_t /*contextValue*/)
{
    if (!data || !format || length == 0)
        return ZEQ_S_FALSE;
    if (format->iChannels <= 0 || format->iBitsPerSample < 8 || format->iSampleRate <= 0)
        return ZEQ_S_OK;
    const auto channels = static_cast<uint32_t>(format->iChannels);
    const auto bits = static_cast<uint32_t>(format->iBitsPerSample);
    const auto rate = static_cast<uint32_t>(format->iSampleRate);
    CRkMutexGuard guard(m_queueMutex);
    if (!m_bInbandPlaying) {
        if (!m_keys.empty()) {
            const DtmfKey key = m_keys.front();
            m_keys.pop_front();
            const ZEQRESULT played = PlayDTMF(key.key, key.volume, key.durationMs);
            ZEQ_TRACE_INFO_LINE("CZeqDtmfInband:: OnMediaProcessing(), PlayDTMF and" << played << self(this));
            m_bInbandPlaying = true;
            m_uMuteLength = (bits * channels / 8 * rate) / 25;
            m_uMutedBytes = 0;
        }
        if (!m_bInbandPlaying)
            return ZEQ_S_OK;
    }
    if (m_uMutedBytes < m_uMuteLength) {
        m_uMutedBytes += length;
        std::memset(data, 0, length);
        return ZEQ_S_OK;
    }
    const uint32_t frames = length / channels / (bits / 8);
    if (frames == 0 || !m_pDtmfProvider)
        return ZEQ_S_OK;
    if (m_uToneFloatCapacity < frames) {
        std::unique_ptr<float[]> grown(new (std::nothrow) float[frames]());
        if (!grown)
            return ZEQ_S_OK;
        m_pToneFloats = std::move(grown);
        m_uToneFloatCapacity = frames;
    }
    TavWaveFormat wave{};
    wave.nChannels = static_cast<uint16_t>(channels);
    wave.nSamplesPerSec = rate;
    wave.wBitsPerSample = static_cast<uint16_t>(bits);
    wave.CSI = UINT32_MAX;
    wave.bFlag = 1;
    const int32_t fetched = m_pDtmfProvider->FetchMediaData(m_pToneFloats.get(), frames, &wave);
    if (fetched <= 0) {
        m_pDtmfProvider->CleanData();
        m_bInbandPlaying = false;
        return ZEQ_S_OK;
    }
    WriteTone(data, m_pToneFloats.get(), std::min<uint32_t>(static_cast<uint32_t>(fetched), frames), channels,
              static_cast<int32_t>(bits));
    return ZEQ_S_OK;
}

} // namespace zeq
