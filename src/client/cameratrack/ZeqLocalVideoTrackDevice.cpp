// The camera track's camera, capture format, send codec, photo and driver
// version. The track holds no capture instance of its own: the camera
// assistant files it under the track's capture-engine sink, and every
// operation finds it there again and gives the query's reference back.
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "ZeqCameraAssistant.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {

// The one layer SetCodec configures.
constexpr uint64_t kCodecLayerWidth = 1280;
constexpr uint64_t kCodecLayerHeight = 720;
constexpr float kCodecLayerFrameRate = 30.0f;
constexpr uint64_t kCodecLayerBitrate = 1400000;

// The four fields a format line shows.
struct FormatFields {
    const _tagVideoRawFormat& format;
};
CZeqTraceLine& operator<<(CZeqTraceLine& line, const FormatFields& f)
{
    return line << f.format.iWidth << ", iHeight=" << f.format.iHeight << ", fFrameRate=" << f.format.fFrameRate
                << ", eRawType=" << static_cast<int32_t>(f.format.eRawType);
}

// The line of an operation that found no capture instance for the track.
ZEQRESULT NoCaptureSource(const char* where, const void* track)
{
    ZEQ_TRACE_ERROR_LINE(where << ", Invalid pointer, pCaptureSource = NULL" << self(track));
    return ZEQ_E_POINTER;
}

} // namespace

// ---- the device pointer ----

IZeqMediaDevice* CZeqLocalVideoTrack::TakeCapDevice()
{
    std::lock_guard<std::mutex> guard(m_mutexCapDevice);
    IZeqMediaDevice* device = m_pCapDevice;
    m_pCapDevice = nullptr;
    return device;
}

// Stores `device` with the reference the caller hands over; an old device
// is released outside the lock.
void CZeqLocalVideoTrack::PutCapDevice(IZeqMediaDevice* device)
{
    IZeqMediaDevice* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutexCapDevice);
        old = m_pCapDevice;
        m_pCapDevice = device;
    }
    if (old)
        old->Release();
}

IZeqMediaDevice* CZeqLocalVideoTrack::QueryCapDevice()
{
    std::lock_guard<std::mutex> guard(m_mutexCapDevice);
    if (m_pCapDevice)
        m_pCapDevice->AddRef();
    return m_pCapDevice;
}

// ---- camera ----

// The device is stored at once; the camera follows it on the thread that
// found no other swap under way, outside every lock, since stopping,
// detaching and starting the capture instance wait for the capture thread.
// That thread keeps going until the camera matches the device stored last,
// so swaps on several threads end with the track's device and its capture
// instance alike; a swap that found another under way answers 0 and leaves
// the camera to it.
ZEQRESULT CZeqLocalVideoTrack::SetCaptureDevice(IZeqMediaDevice* pDevice)
{
    if (!pDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCaptureDevice"
                             << ", Invalid argument, pDevice = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    pDevice->AddRef();
    const DeviceSwap swap = ExchangeCapDevice(pDevice);
    if (swap.old) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetCaptureDevice, pDevice="
                            << static_cast<const void*>(pDevice)
                            << ", m_pCapDevice=" << static_cast<const void*>(swap.old.Get()) << self(this));
    } else {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetCaptureDevice, pDevice=" << static_cast<const void*>(pDevice)
                                                                              << ", m_pCapDevice=0" << self(this));
    }
    if (!swap.applies)
        return ZEQ_S_OK;
    CZeqObjectRef<IZeqMediaDevice> device(pDevice);
    uint64_t serial = swap.serial;
    ZEQRESULT result = ZEQ_S_OK;
    while (device) {
        result = MoveCamera(device.Get());
        device = NextCapDeviceToApply(serial);
    }
    return result;
}

CZeqLocalVideoTrack::DeviceSwap CZeqLocalVideoTrack::ExchangeCapDevice(IZeqMediaDevice* device)
{
    std::lock_guard<std::mutex> guard(m_mutexCapDevice);
    DeviceSwap swap;
    swap.old = CZeqObjectRef<IZeqMediaDevice>::Adopt(std::exchange(m_pCapDevice, device));
    swap.serial = ++m_uCapDeviceSerial;
    swap.applies = !std::exchange(m_bCapDeviceSwapping, true);
    return swap;
}

// None once the camera follows the device stored last (the swapping ends
// there), else that device with a reference and its serial.
CZeqObjectRef<IZeqMediaDevice> CZeqLocalVideoTrack::NextCapDeviceToApply(uint64_t& serial)
{
    std::lock_guard<std::mutex> guard(m_mutexCapDevice);
    if (serial == m_uCapDeviceSerial || !m_pCapDevice) {
        m_bCapDeviceSwapping = false;
        return CZeqObjectRef<IZeqMediaDevice>();
    }
    serial = m_uCapDeviceSerial;
    return CZeqObjectRef<IZeqMediaDevice>(m_pCapDevice);
}

// The capture instance leaves the old camera and one for `pDevice` is
// attached, and started when the track is live.
ZEQRESULT CZeqLocalVideoTrack::MoveCamera(IZeqMediaDevice* pDevice)
{
    CZeqCameraAssistant* assistant = CZeqCameraAssistant::Instance();
    if (CCaptureInstance* instance = QueryCaptureInstance()) {
        if (m_eState == ZeqTrackState_Live)
            (void)instance->Stop();
        (void)assistant->DetachCaptureInstance(instance);
        instance->Release();
    }
    CCaptureInstance* attached =
        assistant->AttachCaptureInstance(static_cast<kodo::IVyrVideoCapEngineSink*>(this), pDevice);
    if (m_eState == ZeqTrackState_Live) {
        // StartCamera finds the instance itself.
        const ZEQRESULT started = StartCamera();
        if (started != ZEQ_S_OK) {
            ZEQ_TRACE_WARNING_LINE("CZeqLocalVideoTrack::SetCaptureDevice end, device open failed." << self(this));
            // A capture start that failed has detached the instance already.
            DetachCaptureInstance();
            (void)OnStarted(nullptr, static_cast<int>(started), 0);
            return started;
        }
    } else if (!attached) {
        return NoCaptureSource("CZeqLocalVideoTrack::SetCaptureDevice", this);
    }
    m_lShutter = -1;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetCaptureDevice end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::GetCaptureDevice(IZeqMediaDevice** ppDevice)
{
    if (!ppDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::GetCaptureDevice"
                             << ", Invalid argument, ppDevice = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    IZeqMediaDevice* device = QueryCapDevice();
    if (!device) {
        const ZEQRESULT ret = GetDefaultCamera();
        if (ret != ZEQ_S_OK) {
            m_eState = ZeqTrackState_Error;
            ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::GetCaptureDevice"
                                 << ", GetDefaultCamera() return " << ret << self(this));
            return ret;
        }
        device = QueryCapDevice();
    }
    *ppDevice = device;
    return ZEQ_S_OK;
}

// Called only while no device is stored; a device found stays stored even
// when no capture instance can be attached for it.
ZEQRESULT CZeqLocalVideoTrack::GetDefaultCamera()
{
    CZeqCameraAssistant* assistant = CZeqCameraAssistant::Instance();
    IZeqMediaDevice* found = nullptr;
    const ZEQRESULT ret = assistant->GetDefaultCamera(&found);
    if (found)
        PutCapDevice(found);
    if (ZEQ_MASK_FAILED(ret)) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE(
            "CZeqLocalVideoTrack::GetDefaultCamera, Can't enumerate any camera devices, hr=" << ret << self(this));
        return ret;
    }
    IZeqMediaDevice* device = QueryCapDevice();
    if (!device) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::GetDefaultCamera"
                             << ", Invalid pointer, m_pZeqCapDevice = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    CCaptureInstance* attached =
        assistant->AttachCaptureInstance(static_cast<kodo::IVyrVideoCapEngineSink*>(this), device);
    device->Release();
    if (!attached) {
        m_eState = ZeqTrackState_Error;
        return NoCaptureSource("CZeqLocalVideoTrack::GetDefaultCamera", this);
    }
    return ZEQ_S_OK;
}

// ---- capture format ----

_tagVideoRawFormat CZeqLocalVideoTrack::ReadCaptureFormat()
{
    std::lock_guard<std::mutex> guard(m_mutexQueryValues);
    return m_stCaptureFormat;
}

ZEQRESULT CZeqLocalVideoTrack::SetCaptureFormat(_tagVideoRawFormat* pFormat)
{
    if (!pFormat) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCaptureFormat"
                             << ", Invalid argument, pFormat = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const ZeqTrackState state = m_eState;
    if (state == ZeqTrackState_Live) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCaptureFormat"
                             << ", Not expected track state, m_eState: " << static_cast<int32_t>(state)
                             << ", not expected: " << static_cast<int32_t>(ZeqTrackState_Live) << self(this));
        return ZEQ_E_FAIL;
    }
    const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance();
    if (!instance) {
        return NoCaptureSource("CZeqLocalVideoTrack::SetCaptureFormat", this);
    }
    const _tagVideoRawFormat format = *pFormat;
    const ZEQRESULT ret = instance->CheckCaptureFormatValid(format);
    if (ret != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCaptureFormat,set capture format fail because foramt is "
                             "invalid, iWidth="
                             << FormatFields{format} << self(this));
        return ret;
    }
    {
        // Read by a camera start on thread 0 and another application thread.
        std::lock_guard<std::mutex> guard(m_mutexQueryValues);
        m_stCaptureFormat = format;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetCaptureFormat, iWidth=" << FormatFields{format} << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::GetCaptureFormat(_tagVideoRawFormat& format)
{
    const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance();
    if (!instance) {
        return NoCaptureSource("CZeqLocalVideoTrack::GetCaptureFormat", this);
    }
    const _tagVideoRawFormat stored = ReadCaptureFormat();
    const ZEQRESULT ret = instance->CheckCaptureFormatValid(stored);
    if (ret != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::GetCaptureFormat,get capture format fail because foramt is "
                             "invalid, iWidth="
                             << FormatFields{stored} << self(this));
        return ret;
    }
    format = stored;
    return ZEQ_S_OK;
}

// ---- photo and driver ----

ZEQRESULT CZeqLocalVideoTrack::GetDriverVersion(_tagCaptureInfo* pInfo)
{
    const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance();
    if (!instance)
        return ZEQ_S_FALSE;
    return instance->GetDriverInfo(pInfo);
}

ZEQRESULT CZeqLocalVideoTrack::TakePhoto()
{
    const CZeqObjectRef<CCaptureInstance> instance = CaptureInstance();
    if (!instance) {
        return NoCaptureSource("CZeqLocalVideoTrack::TakePhoto", this);
    }
    const ZEQRESULT ret = instance->TakePhoto();
    if (ret != ZEQ_S_OK)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::TakePhoto failed" << self(this));
    return ret;
}

// ---- send codec ----

ZEQRESULT CZeqLocalVideoTrack::SetCodec(IZeqMediaCodec* pCodec)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::SetCodec begin" << self(this));
    if (!pCodec) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCodec"
                             << ", Invalid argument, pCodec = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Held for a channel made later; taken back if the engine refuses it.
    CodecTrial trial = TryCodec(pCodec);
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> heldChannel = SourceChannel();
    kodo::IVyrVideoSourceChannel* const sourceChannel = heldChannel.Get();
    if (!sourceChannel) {
        trial.Keep();
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCodec"
                             << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    ZeqCodecType type{};
    (void)pCodec->GetCodecType(type);
    int64_t external_codec_type = static_cast<int64_t>(type);
    int32_t ret = sourceChannel->SetParams(kodo::VYR_EXTERNAL_CODEC_TYPE, external_codec_type, nullptr, 0);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCodec"
                             << ", m_pVideoSourceChannel->SetParams(VYR_EXTERNAL_CODEC_TYPE, external_codec_type, "
                                "NULL, 0) return "
                             << ret << self(this));
        return ret;
    }
    const auto wCodecType = static_cast<uint32_t>(mapToVyr(type));
    auto config = std::make_unique<kodo::st_VyrSourceConfigParams>();
    std::memset(config.get(), 0, sizeof *config);
    ret = sourceChannel->GetConfigParams(config.get());
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCodec"
                             << ", m_pVideoSourceChannel->GetConfigParams(&config) return " << ret << self(this));
        return ret;
    }
    config->uNumLayers = 1;
    kodo::st_VyrSourceLayerConfig& layer = config->stLayers[0];
    layer.uCodecType = wCodecType;
    layer.uWidth = kCodecLayerWidth;
    layer.uHeight = kCodecLayerHeight;
    layer.fMaxFrameRate = kCodecLayerFrameRate;
    layer.uBitrate = kCodecLayerBitrate;
    ret = sourceChannel->SetConfigParams(config.get());
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCodec"
                             << ", m_pVideoSourceChannel->SetConfigParams(&config) return " << ret << self(this));
        return ret;
    }
    int64_t engineCodec = wCodecType;
    // An engine without this codec goes on with the one it had: the caller
    // is told, since nothing of the new codec would be sent.
    ret = sourceChannel->SetParams(kodo::VYR_ENGINE_CODEC_TYPE, engineCodec, nullptr, 0);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetCodec"
                             << ", m_pVideoSourceChannel->SetParams(VYR_ENGINE_CODEC_TYPE, engineCodec, NULL, 0) "
                                "return "
                             << ret << self(this));
        return ret;
    }
    trial.Keep();
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetCodec end, codec type=" << static_cast<int32_t>(type) << self(this));
    return ZEQ_S_OK;
}

} // namespace zeq
