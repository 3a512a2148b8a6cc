#include "ZeqExternalPlaybackDataPlatform.h"

#include <algorithm>

#include "ZeqTrace.h"
#include "zeq/ZeqResult.h"

namespace zeq {

namespace {
constexpr uint16_t kLinearPCM = 1;
} // namespace

CZeqExternalPlaybackDataPlatform::CZeqExternalPlaybackDataPlatform() : m_defaultFormat{}
{
    m_defaultFormat.cbSize = sizeof(TavWaveFormat);
    m_defaultFormat.wFormatTag = kLinearPCM;
    m_defaultFormat.nChannels = 1;
    m_defaultFormat.nSamplesPerSec = 16000;
    m_defaultFormat.nAvgBytesPerSec = 32000;
    m_defaultFormat.nBlockAlign = 2;
    m_defaultFormat.wBitsPerSample = 16;
}

int32_t CZeqExternalPlaybackDataPlatform::GetDefaultFormat(TavWaveFormat* format)
{
    ZEQ_TRACE(ZEQ_TRACE_PACKET, "CZeqExternalPlaybackDataPlatform::GetDefaultFormat, begin." << self(this));
    if (!format) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalPlaybackDataPlatform::GetDefaultFormat, pFormat = NULL" << self(this));
        return kZeqPlatformNullFormat;
    }
    // The capture source and the flag are the caller's.
    format->cbSize = m_defaultFormat.cbSize;
    format->wFormatTag = m_defaultFormat.wFormatTag;
    format->nChannels = m_defaultFormat.nChannels;
    format->nSamplesPerSec = m_defaultFormat.nSamplesPerSec;
    format->nAvgBytesPerSec = m_defaultFormat.nAvgBytesPerSec;
    format->nBlockAlign = m_defaultFormat.nBlockAlign;
    format->wBitsPerSample = m_defaultFormat.wBitsPerSample;
    ZEQ_TRACE(ZEQ_TRACE_PACKET, "CZeqExternalPlaybackDataPlatform::GetDefaultFormat,end." << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqExternalPlaybackDataPlatform::SetDefaultFormat(TavWaveFormat* format)
{
    ZEQ_TRACE(ZEQ_TRACE_PACKET, "CZeqExternalPlaybackDataPlatform::SetDefaultFormat, begin." << self(this));
    if (!format) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalPlaybackDataPlatform::SetDefaultFormat, pFormat = NULL" << self(this));
        return kZeqPlatformNullFormat;
    }
    m_defaultFormat = *format;
    ZEQ_TRACE_INFO_LINE("CZeqExternalPlaybackDataPlatform::SetDefaultFormat,end." << self(this));
    return ZEQ_S_OK;
}

// The byte rate is computed in 64 bits: a product that does not fit the
// record's 32 bits would otherwise wrap into a wrong but plausible rate.
int32_t CZeqExternalPlaybackDataPlatform::SetDefaultFormat(_tagAudioRawFormat* format)
{
    ZEQ_TRACE(ZEQ_TRACE_PACKET, "CZeqExternalPlaybackDataPlatform::SetDefaultFormat, begin." << self(this));
    if (!format) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalPlaybackDataPlatform::SetDefaultFormat, pFormat = NULL" << self(this));
        return kZeqPlatformNullFormat;
    }
    const int64_t channels = format->iChannels;
    const int64_t rate = format->iSampleRate;
    const int64_t bits = format->iBitsPerSample;
    const int64_t byteRate = rate * channels * bits / 8;
    if (channels < 0 || rate < 0 || bits < 0 || byteRate > int64_t{UINT32_MAX}) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalPlaybackDataPlatform::SetDefaultFormat, invalid format, channels="
                             << channels << " rate=" << rate << " bits=" << bits << self(this));
        return ZEQ_E_INVALIDARG;
    }
    m_defaultFormat.wFormatTag = static_cast<uint16_t>(format->eRawType);
    m_defaultFormat.nChannels = static_cast<uint16_t>(format->iChannels);
    m_defaultFormat.nSamplesPerSec = static_cast<uint32_t>(format->iSampleRate);
    m_defaultFormat.wBitsPerSample = static_cast<uint16_t>(format->iBitsPerSample);
    m_defaultFormat.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    m_defaultFormat.nAvgBytesPerSec = static_cast<uint32_t>(byteRate);
    ZEQ_TRACE_INFO_LINE("CZeqExternalPlaybackDataPlatform::SetDefaultFormat,end." << self(this));
    return ZEQ_S_OK;
}

// The format is not kept: the engine reads the platform's own.
int32_t CZeqExternalPlaybackDataPlatform::OpenDevice(TavWaveFormat* format)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqExternalPlaybackDataPlatform::OpenDevice." << self(this));
    return format ? ZEQ_S_OK : kZeqPlatformNullFormat;
}

int32_t CZeqExternalPlaybackDataPlatform::CloseDevice()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqExternalPlaybackDataPlatform::CloseDevice, begin." << self(this));
    ITavAeAudioPlayPlatform* const platform = this;
    (void)platform->StopPlayback();
    ZEQ_TRACE_INFO_LINE("CZeqExternalPlaybackDataPlatform::CloseDevice,end." << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqExternalPlaybackDataPlatform::StartPlayback()
{
    ZEQ_TRACE_INFO_LINE("CZeqExternalPlaybackDataPlatform::StartPlayback." << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqExternalPlaybackDataPlatform::StopPlayback()
{
    ZEQ_TRACE_INFO_LINE("CZeqExternalPlaybackDataPlatform::StopPlayback." << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqExternalPlaybackDataPlatform::SetDevice(const TavAEdeviceID* device)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqExternalPlaybackDataPlatform::SetDevice, begin." << self(this));
    if (!device) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalPlaybackDataPlatform::SetDevice,Set device to NULL." << self(this));
        return kZeqPlatformNullDevice;
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqExternalPlaybackDataPlatform::SetDevice, end." << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqExternalPlaybackDataPlatform::SetSink(ITavAeAudioPlaybackDataSink* sink)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqExternalPlaybackDataPlatform::SetSink." << self(this));
    m_pSink.store(sink);
    return ZEQ_S_OK;
}

int32_t CZeqExternalPlaybackDataPlatform::GetPlaybackData(uint8_t* data, uint32_t& length)
{
    if (!data) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalPlaybackDataPlatform::GetPlaybackData, pData is NULL." << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (length == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqExternalPlaybackDataPlatform::GetPlaybackData, uLength<= 0." << self(this));
        return ZEQ_E_INVALIDARG;
    }
    ITavAeAudioPlaybackDataSink* const sink = m_pSink.load();
    if (!sink) {
        // Nothing was written: the caller must not take the buffer for
        // playback.
        length = 0;
        return ZEQ_S_OK;
    }
    const int32_t written = sink->ReadPlaybackData(data, length, 1);
    // A negative answer or one beyond the buffer is not a length.
    length = written > 0 ? std::min(static_cast<uint32_t>(written), length) : 0;
    return ZEQ_S_OK;
}

} // namespace zeq
