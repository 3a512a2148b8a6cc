// The input road of the external-input audio track: a pushed buffer's
// format, timing, CSI, conversion to 16-bit and the write into the
// engine's capture sink.
#include <cstring>
#include <new>

#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalAudioExternalTrack.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

namespace {

// A drift between the pushed duration and the application's clock from
// which the transport's timestamp base is taken again.
constexpr uint32_t kRebaseDriftMs = 101;

TavWaveFormat FormatOf(const _tagAudioRawFormat& raw)
{
    TavWaveFormat format{};
    format.cbSize = sizeof(TavWaveFormat);
    format.wFormatTag = 1;
    format.nChannels = static_cast<uint16_t>(raw.iChannels);
    format.nSamplesPerSec = static_cast<uint32_t>(raw.iSampleRate);
    format.wBitsPerSample = static_cast<uint16_t>(raw.iBitsPerSample);
    format.nBlockAlign = static_cast<uint16_t>(format.wBitsPerSample * format.nChannels / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    return format;
}

bool IsConvertedWidth(uint16_t bits) { return bits == 8 || bits == 32; }
bool IsAcceptedWidth(uint16_t bits) { return bits == 8 || bits == 16 || bits == 32; }

// Payload types whose packets the transport can time from the
// application's clock: G.711 u-law and A-law, G.722, Opus, G.722.2.
bool HasExternalTiming(int32_t payloadType)
{
    return payloadType == 0 || payloadType == 8 || payloadType == 9 || payloadType == 101 || payloadType == 107;
}

// A NaN has no sample value: it becomes silence rather than an undefined
// conversion.
int16_t FloatSample(float f)
{
    if (f != f)
        return 0;
    if (static_cast<double>(f) + 0.5 >= 32767.0)
        return 32767;
    if (static_cast<double>(f) + 0.5 <= -32768.0)
        return -32768;
    return static_cast<int16_t>(f);
}

} // namespace

// The push runs in three steps, none of which holds the input mutex across
// a call into the engine: the format is compared (and stored) under it, the
// engine restarts recording without it (it calls the platform operations
// back, on this thread or its own), and the samples are timed and
// converted under it and written without it, since the write runs the send
// side, whose renderers, processing and transport may push again, stop the
// track or let go of it from inside. The push holds the track and the
// engine (whose sink it writes into) until it returns.
ZEQRESULT CZeqLocalAudioExternalTrack::InputMediaData(int64_t timestamp, ZeqMediaFormatType, void* format,
                                                      uint8_t* data, uint32_t length)
{
    if (!format || !data) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::InputMediaData, Invalid arguments, pFormat = "
                             << static_cast<const void*>(format) << ", pData = " << static_cast<const void*>(data)
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const CZeqObjectRef<CZeqLocalAudioExternalTrack> held = HoldUnlessDestroying(this);
    if (!held)
        return ZEQ_E_FAIL;
    const auto engine = m_pEngine.lock();
    const auto& raw = *static_cast<const _tagAudioRawFormat*>(format);
    const TavWaveFormat pushed = FormatOf(raw);
    bool restart = false;
    {
        CRkMutexGuard guard(m_mutexInput);
        const ZEQRESULT taken = TakeFormat(raw, pushed, static_cast<uint32_t>(timestamp), engine != nullptr, restart);
        if (taken != ZEQ_S_OK)
            return taken;
        if (restart && !engine)
            return ZEQ_E_FAIL;
    }
    if (restart)
        RestartRecording(engine, pushed);
    const void* samples = nullptr;
    uint32_t bytes = 0;
    ITavAeAudioDataSink* sink = nullptr;
    {
        CRkMutexGuard guard(m_mutexInput);
        if (length == 0 || pushed.nAvgBytesPerSec == 0)
            return ZEQ_E_FAIL;
        TakeTiming(static_cast<uint32_t>(timestamp), length, pushed.nAvgBytesPerSec);
        if (!m_pSink)
            return ZEQ_E_FAIL;
        sink = m_pSink;
        if (!ConvertSamples(pushed, data, length, samples, bytes))
            return ZEQ_S_OK;
    }
    (void)sink->WriteCaptureData(samples, bytes);
    return ZEQ_S_OK;
}

// Under the input mutex: the CSI, the trace of every 1000th push, the
// width check and whether the pushed format differs from the stored one
// (which it then replaces when recording can be restarted).
ZEQRESULT CZeqLocalAudioExternalTrack::TakeFormat(const _tagAudioRawFormat& raw, const TavWaveFormat& pushed,
                                                  uint32_t stamp, bool canRestart, bool& restart)
{
    ApplyCsi(raw.iAudioCsi);
    if (m_uInputCount % 1000 == 0)
        ZEQ_TRACE_INFO_LINE(
            "CZeqLocalAudioExternalTrack::InputMediaData(), uTimestamp = "
            << stamp << ", nChannels = " << pushed.nChannels << ", nSamplesPerSec = " << pushed.nSamplesPerSec
            << ", wBitsPerSample = " << pushed.wBitsPerSample << ", format.nBlockAlign = " << pushed.nBlockAlign
            << ", nAvgBytesPerSec = " << pushed.nAvgBytesPerSec << ", iAudioCsi = " << raw.iAudioCsi << self(this));
    ++m_uInputCount;
    // Widths other than 8, 16 and 32 bits have no conversion: handed on they
    // would be read with a byte count the data does not hold. They reach
    // neither the engine nor the sink.
    if (!IsAcceptedWidth(pushed.wBitsPerSample)) {
        TraceUnsupportedWidth(pushed.wBitsPerSample);
        return ZEQ_E_INVALIDARG;
    }
    restart = !SameFormat(pushed) && m_iChannelId_Record != -1;
    if (restart && canRestart)
        StoreFormat(pushed);
    return ZEQ_S_OK;
}

void CZeqLocalAudioExternalTrack::ApplyCsi(uint32_t csi)
{
    if (!m_pRecordTransport || csi == 0 || csi == 0xFFFFFFFFu)
        return;
    const auto wanted = static_cast<int32_t>(csi);
    if (m_pRecordTransport->m_iAudioCsi.load() != wanted)
        m_pRecordTransport->m_iAudioCsi.store(wanted);
}

bool CZeqLocalAudioExternalTrack::SameFormat(const TavWaveFormat& pushed) const
{
    if (pushed.cbSize != m_format.cbSize || pushed.wFormatTag != m_format.wFormatTag ||
        pushed.nChannels != m_format.nChannels || pushed.nSamplesPerSec != m_format.nSamplesPerSec)
        return false;
    if (m_bNeedChangeDataType)
        return true;
    return pushed.nAvgBytesPerSec == m_format.nAvgBytesPerSec && pushed.nBlockAlign == m_format.nBlockAlign &&
           pushed.wBitsPerSample == m_format.wBitsPerSample;
}

// Recording restarts with the pushed format; the device manager hears of it
// as pushed (8- and 32-bit widths included), the engine asks the stored one.
void CZeqLocalAudioExternalTrack::RestartRecording(const std::shared_ptr<ITavAudioEngine>& engine,
                                                   const TavWaveFormat& pushed)
{
    (void)engine->StopRecord();
    TavAEdeviceID device{};
    device.eBluetoothMode = -1;
    device.transType = -1;
    device.dwDefaultSampleRate = 44100;
    device.iDeviceKind = 0;
    (void)engine->GetExternalCaptureDevice(&device);
    if (const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create()) {
        if (const auto manager = hook->GetInterfaceV11(engine))
            (void)manager->SetFormat(&device, &pushed);
    }
    (void)engine->StartRecord();
}

void CZeqLocalAudioExternalTrack::StoreFormat(const TavWaveFormat& pushed)
{
    m_format.cbSize = pushed.cbSize;
    m_format.wFormatTag = pushed.wFormatTag;
    m_format.nChannels = pushed.nChannels;
    m_format.nSamplesPerSec = pushed.nSamplesPerSec;
    if (IsConvertedWidth(pushed.wBitsPerSample)) {
        m_format.wBitsPerSample = 16;
        m_format.nBlockAlign = static_cast<uint16_t>(pushed.nChannels * 2);
        m_format.nAvgBytesPerSec = pushed.nSamplesPerSec * m_format.nBlockAlign;
        m_bNeedChangeDataType = true;
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioExternalTrack::CopyTavWaveFormat, wBitsPerSample:"
                            << pushed.wBitsPerSample << ", m_bNeedChangeDataType:" << m_bNeedChangeDataType
                            << self(this));
    } else if (pushed.wBitsPerSample == 16) {
        m_format.nAvgBytesPerSec = pushed.nAvgBytesPerSec;
        m_format.nBlockAlign = pushed.nBlockAlign;
        m_format.wBitsPerSample = 16;
    } else {
        TraceUnsupportedWidth(pushed.wBitsPerSample);
    }
}

void CZeqLocalAudioExternalTrack::TraceUnsupportedWidth(uint16_t bits)
{
    ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::CopyTavWaveFormat, not supported wBitsPerSample:"
                         << bits << ", m_bNeedChangeDataType:" << m_bNeedChangeDataType << self(this));
}

void CZeqLocalAudioExternalTrack::TakeTiming(uint32_t timestamp, uint32_t length, uint32_t bytesPerSecond)
{
    const uint32_t durationMs = static_cast<uint32_t>(uint64_t{length} * 1000u / bytesPerSecond);
    m_uAccumulatedMs += durationMs;
    if (!m_bTimestampBase) {
        m_bTimestampBase = true;
        m_uBaseTimestamp = timestamp;
        m_uAccumulatedMs = 0;
        HandTimestamp(timestamp);
        return;
    }
    const uint32_t elapsed = timestamp - m_uBaseTimestamp;
    // The distance either way round the 32-bit clock.
    const uint32_t ahead = elapsed - m_uAccumulatedMs;
    const uint32_t behind = m_uAccumulatedMs - elapsed;
    const uint32_t drift = ahead < behind ? ahead : behind;
    if (drift >= kRebaseDriftMs) {
        m_uBaseTimestamp = timestamp;
        m_uAccumulatedMs = 0;
        HandTimestamp(timestamp);
    }
}

void CZeqLocalAudioExternalTrack::HandTimestamp(uint32_t timestamp)
{
    if (!m_pRecordTransport)
        return;
    if (HasExternalTiming(CodecRecord().pltype))
        m_pRecordTransport->SetExternalTimestamp(timestamp);
    else
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioExternalTrack::InputMediaData, unknown codec" << self(this));
}

namespace {
// The 16-bit samples of a converted push, one buffer per pushing thread:
// the write runs without the input mutex, so pushes on other threads may
// convert at the same time.
struct ConvertBuffer {
    std::unique_ptr<int16_t[]> samples;
    uint32_t capacity = 0;
};
thread_local ConvertBuffer t_convert;

[[nodiscard]] int16_t* ConvertRoom(uint32_t samples)
{
    if (t_convert.capacity < samples) {
        std::unique_ptr<int16_t[]> grown(new (std::nothrow) int16_t[samples]);
        if (!grown)
            return nullptr;
        t_convert.samples = std::move(grown);
        t_convert.capacity = samples;
    }
    return t_convert.samples.get();
}
} // namespace

// The bytes to write for a push: its own, or converted into this thread's
// buffer. False when there is no room to convert into.
bool CZeqLocalAudioExternalTrack::ConvertSamples(const TavWaveFormat& pushed, const uint8_t* data, uint32_t length,
                                                 const void*& samples, uint32_t& bytes) const
{
    if (!m_bNeedChangeDataType) {
        samples = data;
        bytes = length;
        return true;
    }
    if (pushed.wBitsPerSample == 8) {
        int16_t* const room = ConvertRoom(length);
        if (!room)
            return false;
        for (uint32_t i = 0; i < length; ++i)
            room[i] = static_cast<int16_t>(static_cast<uint16_t>((data[i] << 8) ^ 0x8000));
        samples = room;
        bytes = length * 2u;
        return true;
    }
    if (pushed.wBitsPerSample == 32) {
        const uint32_t count = length / 4u;
        int16_t* const room = ConvertRoom(count);
        if (!room)
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            float value = 0.0f;
            std::memcpy(&value, data + 4u * i, sizeof value);
            room[i] = FloatSample(value);
        }
        samples = room;
        bytes = count * 2u;
        return true;
    }
    // 16-bit samples after a converted width (the flag stays set): as they are.
    samples = data;
    bytes = (length / 2u) * 2u;
    return true;
}

} // namespace zeq
