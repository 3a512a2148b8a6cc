// The camera track's start: a capture instance at the camera assistant, the
// capture format, the settings of capture instance, source channel and
// processor, the deliverer chain from the camera to the source channel, the
// capture start and the start of sending; and the start-camera timeout,
// armed while the camera's capability list is still empty.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "ZeqCameraAssistant.h"
#include "ZeqCameraFrameRate.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoDelivererViews.h"
#include "corekit/thread.h"
#include "trackvault/ZeqConfigHelper.h"

namespace zeq {

namespace {

constexpr ZEQRESULT kCapabilitiesEmpty = static_cast<ZEQRESULT>(0x46024130);
constexpr ZEQRESULT kUnknownVideoType = static_cast<ZEQRESULT>(0x46024101);
// A start that a Stop or UnInit overtook.
constexpr ZEQRESULT kStartOvertaken = ZEQ_E_INVALIDSTATUS;
constexpr double kStartCameraTimeoutSeconds = 3.0;
constexpr float k4KFrameRateCap = 5.0f;
constexpr uint32_t kToggleDataCallback4K = 227;
constexpr uint32_t kToggle214 = 214;
constexpr int32_t kRawTypeI420 = 1;

// Capture-engine options, source-channel parameters and processor
// parameters a camera start sets.
constexpr kodo::VyrCapEngineOption kOptionTimestampAdjustment = static_cast<kodo::VyrCapEngineOption>(0);
constexpr kodo::VyrCapEngineOption kOptionCVO = static_cast<kodo::VyrCapEngineOption>(2);
constexpr kodo::VyrCapEngineOption kOptionStabilization = static_cast<kodo::VyrCapEngineOption>(3);
constexpr kodo::VyrCapEngineOption kOptionUpdateCapParam = static_cast<kodo::VyrCapEngineOption>(4);
constexpr kodo::VyrCapEngineOption kOptionPreviewMirror = static_cast<kodo::VyrCapEngineOption>(5);
constexpr kodo::VyrCapEngineOption kOption104 = static_cast<kodo::VyrCapEngineOption>(104);
constexpr int32_t kParamAV1EncoderSpeed = 40;
constexpr int32_t kParamEnableCVO = 31;
constexpr int32_t kParamDataCallback = 35;
constexpr int32_t kParam80 = 80;
constexpr int32_t kProcessorParam7 = 7;
constexpr int32_t kProcessorLandscapeForce = 1;
constexpr int32_t kProcessorFaceDetect = 10;
constexpr int32_t kProcessorMLFaceDetect = 12;
constexpr int32_t kProcessorLipDetect = 13;
constexpr int32_t kProcessorTransType = 29;
constexpr int32_t kProcessorParam32 = 32;
constexpr int32_t kProcessorCscUseExternalVp = 33;
constexpr int32_t kProcessorParam40 = 40;
constexpr int32_t kPortraitParamChained = 37;
constexpr ZeqDeviceTransType kTransType3 = static_cast<ZeqDeviceTransType>(3);

// The four fields a format line shows.
struct FormatLine {
    const _tagVideoRawFormat& format;
};
CZeqTraceLine& operator<<(CZeqTraceLine& line, const FormatLine& f)
{
    return line << f.format.iWidth << ", iHeight=" << f.format.iHeight << ", fFrameRate=" << f.format.fFrameRate
                << ", eRawType=" << static_cast<int32_t>(f.format.eRawType);
}

bool IsStartedResult(ZEQRESULT result)
{
    return result == ZEQ_S_OK || result == ZEQ_S_FALSE || result == static_cast<ZEQRESULT>(0x46024111) ||
           result == static_cast<ZEQRESULT>(0x46024112);
}

// In 64 bits: sides that an application made up must not overflow.
int64_t Pixels(const _tagVideoRawFormat& format) { return static_cast<int64_t>(format.iWidth) * format.iHeight; }

bool Is4K(const _tagVideoRawFormat& format)
{
    return (format.iWidth >= 3840 && format.iHeight >= 2160) || (format.iWidth >= 2160 && format.iHeight >= 3840);
}

kodo::video_frame_struct_ FrameRecordOf(const _tagVideoRawFormat& format)
{
    kodo::video_frame_struct_ record{};
    record.eRawType = static_cast<uint32_t>(format.eRawType);
    record.iWidth = format.iWidth;
    record.iHeight = format.iHeight;
    record.fFrameRate = format.fFrameRate;
    return record;
}

void SetInstanceFlag(CCaptureInstance& instance, kodo::VyrCapEngineOption id, bool flag)
{
    uint8_t value = flag ? 1 : 0;
    (void)instance.SetOption(id, &value, sizeof value);
}

void SetProcessorFlag(kodo::IVyrVideoProcessing* processor, int32_t id, bool flag)
{
    uint8_t value = flag ? 1 : 0;
    (void)processor->SetOption(id, &value, sizeof value);
}

void SetChannelValue(kodo::IVyrVideoSourceChannel* channel, int32_t param, int64_t value)
{
    (void)channel->SetParams(param, value, nullptr, 0);
}

} // namespace

// ---- the start-camera timer ----

ZEQRESULT CZeqLocalVideoTrack::ArmStartCameraTimer()
{
    auto timer = std::make_unique<corekit::CRkTimerWrapperID>();
    if (timer->ScheduleInThread(corekit::GetThread(0), static_cast<corekit::CRkTimerWrapperIDSink*>(this),
                                corekit::CRkTimeValue(kStartCameraTimeoutSeconds), 1) != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::StartCamera, schedule startcamera timer failed." << self(this));
        return ZEQ_S_FALSE;
    }
    corekit::CRkTimerWrapperID* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
        old = m_pStartCameraTimer;
        m_pStartCameraTimer = timer.release();
        ++m_uStartCameraTimerSerial;
    }
    delete old;
    return ZEQ_S_OK;
}

corekit::CRkTimerWrapperID* CZeqLocalVideoTrack::TakeStartCameraTimer()
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    corekit::CRkTimerWrapperID* timer = m_pStartCameraTimer;
    m_pStartCameraTimer = nullptr;
    return timer;
}

CZeqLocalVideoTrack::ArmedTimer CZeqLocalVideoTrack::PeekStartCameraTimer()
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    return {m_pStartCameraTimer, m_uStartCameraTimerSerial};
}

corekit::CRkTimerWrapperID* CZeqLocalVideoTrack::TakeStartCameraTimerIf(uint64_t serial)
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    if (serial != m_uStartCameraTimerSerial)
        return nullptr;
    corekit::CRkTimerWrapperID* timer = m_pStartCameraTimer;
    m_pStartCameraTimer = nullptr;
    return timer;
}

void CZeqLocalVideoTrack::MarkTornDown()
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    m_bTornDown = true;
}

bool CZeqLocalVideoTrack::IsTornDown()
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    return m_bTornDown;
}

uint64_t CZeqLocalVideoTrack::StopCount()
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    return m_uStopCount;
}

ZeqTrackState CZeqLocalVideoTrack::CountStop()
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    ++m_uStopCount;
    return m_eState;
}

bool CZeqLocalVideoTrack::GoLiveUnlessStopped(uint64_t stops)
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    if (stops != m_uStopCount)
        return false;
    m_eState = ZeqTrackState_Live;
    return true;
}

bool CZeqLocalVideoTrack::StartOvertaken(uint64_t stops)
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    return m_bTornDown || stops != m_uStopCount;
}

bool CZeqLocalVideoTrack::IsStartCameraTimer(const corekit::CRkTimerWrapperID* timer)
{
    std::lock_guard<std::mutex> guard(m_mutexStartCameraTimer);
    return timer && timer == m_pStartCameraTimer;
}

// The timer stays until the next start, Stop or the destructor deletes it.
void CZeqLocalVideoTrack::OnTimer(corekit::CRkTimerWrapperID* aId)
{
    if (!IsStartCameraTimer(aId))
        return;
    m_eState = ZeqTrackState_Error;
    ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::OnTimer, start camera timeout." << self(this));
    (void)OnStarted(nullptr, static_cast<int>(0x46024109), 0);
}

// ---- start ----

// In state 2 or 5: the assistant holds an instance for the track
// afterwards, for the chosen camera or the default one.
ZEQRESULT CZeqLocalVideoTrack::MakeSureOfCaptureInstance()
{
    IZeqMediaDevice* device = QueryCapDevice();
    if (!device) {
        const ZEQRESULT ret = GetDefaultCamera();
        if (ret != ZEQ_S_OK) {
            m_eState = ZeqTrackState_Error;
            ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Start"
                                 << ", GetDefaultCamera() return " << ret << self(this));
        }
        return ret;
    }
    CCaptureInstance* instance = QueryCaptureInstance();
    if (!instance)
        instance = CZeqCameraAssistant::Instance()->AttachCaptureInstance(
            static_cast<kodo::IVyrVideoCapEngineSink*>(this), device);
    else
        instance->Release();
    device->Release();
    if (!instance) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Start"
                             << ", Invalid pointer, pCaptureSource = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    return ZEQ_S_OK;
}

CZeqObjectRef<kodo::IVyrVideoSourceChannel> CZeqLocalVideoTrack::SourceChannel()
{
    return ReferSourceChannel({m_mutexChannel, m_pVideoSourceChannel});
}

ZEQRESULT CZeqLocalVideoTrack::Start(bool)
{
    const uint64_t stops = StopCount();
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannel();
    {
        IZeqMediaDevice* device = QueryCapDevice();
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Start begin, m_eState="
                            << static_cast<int32_t>(m_eState)
                            << ", m_pVideoSourceChannel=" << static_cast<const void*>(channel.Get())
                            << ", m_pCapDevice=" << static_cast<const void*>(device)
                            << ", m_pVideoProcessor=" << static_cast<const void*>(m_pVideoProcessor)
                            << ", m_bEnableHardwareAccelerator=" << m_bEnableHardwareAccelerator
                            << ", m_bEnalbeSimulcastAVC=" << m_bEnalbeSimulcastAVC << self(this));
        if (device)
            device->Release();
    }
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Start, already live" << self(this));
        return ZEQ_S_OK;
    }
    if (!channel) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Start"
                             << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    if (m_eState == ZeqTrackState_Stopped || m_eState == ZeqTrackState_Error) {
        const ZEQRESULT ready = MakeSureOfCaptureInstance();
        if (ready != ZEQ_S_OK)
            return ready;
    }
    if (m_iAV1EncoderSpeed != -1) {
        int64_t value = 0;
        int32_t speed = m_iAV1EncoderSpeed;
        (void)channel->SetParams(kParamAV1EncoderSpeed, value, &speed, sizeof speed);
    }
    const ZEQRESULT started = StartCamera();
    if (started != ZEQ_S_OK) {
        DetachCaptureInstance();
        // A Stop that overtook the start leaves the track stopped; UnInit
        // leaves it as UnInit does.
        if (StopCount() != stops && !IsTornDown())
            m_eState = ZeqTrackState_Stopped;
        return started;
    }
    if (m_pVideoProcessor)
        SetProcessorFlag(m_pVideoProcessor, kProcessorParam7, m_bVideoProcessorParam7);
    if (m_bSendingData) {
        const int32_t sent = channel->StartSend();
        if (sent != 0) {
            m_eState = ZeqTrackState_Error;
            ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Start"
                                 << ", m_pVideoSourceChannel->StartSend() return " << sent << self(this));
            return sent;
        }
    }
    if (!GoLiveUnlessStopped(stops)) {
        // Stopped from another thread while the camera started: the Stop
        // found the track not live yet and left the rest to this start.
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Start, stopped meanwhile, start taken back" << self(this));
        (void)StopCamera();
        return kStartOvertaken;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Start end, m_eState=" << static_cast<int32_t>(m_eState) << self(this));
    return ZEQ_S_OK;
}

// ---- the camera ----

ZEQRESULT CZeqLocalVideoTrack::StartCamera()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::StartCamera begin" << self(this));
    const uint64_t stops = StopCount();
    // Thread 0 may start the camera while UnInit gives the channel back.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannel();
    _tagVideoRawFormat defaultFormat{};
    const ZEQRESULT searched = SearchDefaultCaptureFormat(defaultFormat, channel.Get());
    if (searched == kCapabilitiesEmpty) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::StartCamera, SearchDefaultCaptureFormat capabilities empty."
                            << self(this));
        return ArmStartCameraTimer();
    }
    if (searched != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::StartCamera, SearchDefaultCaptureFormat failed" << kv("hr", searched)
                                                                                                   << self(this));
        return searched;
    }
    _tagVideoRawFormat format = ReadCaptureFormat();
    CCaptureInstance* instance = QueryCaptureInstance();
    if (!instance) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::StartCamera"
                             << ", Invalid pointer, pCaptureSource = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // The query's reference goes on every return from here.
    std::unique_ptr<CCaptureInstance, void (*)(CCaptureInstance*)> held(
        instance, [](CCaptureInstance* i) { i->Release(); });
    if (instance->CheckCaptureFormatValid(format) != ZEQ_S_OK) {
        format = defaultFormat;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::StartCamera, capture format is INVALID, so use default video "
                            "format, iWidth="
                            << FormatLine{format} << self(this));
    } else if (Pixels(defaultFormat) < Pixels(format)) {
        format = defaultFormat;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::StartCamera, default video format is smaller than capture format, "
                            "so update, iWidth="
                            << FormatLine{format} << self(this));
    }
    const corekit::ConfigData toggle227 = GetFeatureToggle(kToggleDataCallback4K);
    const bool toggle227On = toggle227.IsValid() && toggle227.ToBool();
    if (!toggle227On && m_bEnable4KP && Is4K(format))
        format.fFrameRate = std::min(format.fFrameRate, k4KFrameRateCap);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::StartCamera, iWidth=" << FormatLine{format} << self(this));
    if (format.eRawType == 0) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalVideoTrack::StartCamera, unknown video type, iWidth=" << FormatLine{format}
                                                                                               << self(this));
        return kUnknownVideoType;
    }
    {
        std::lock_guard<std::mutex> guard(m_mutexQueryValues);
        m_stCurrentCaptureFormat = format;
    }
    ApplyCameraSettings(*instance, format, channel.Get());
    ChainCaptureDeliverers(*instance, channel.Get());
    (void)AttachAllRenders();
    // The camera's start reports to the capture observers, which may stop
    // or uninitialise the track from there, as may another thread.
    const ZEQRESULT ret = instance->Start(!m_bAsyncStartCamera);
    if (StartOvertaken(stops)) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::StartCamera, "
                            << (IsTornDown() ? "uninitialised" : "stopped") << " meanwhile, start taken back"
                            << self(this));
        UndoOvertakenStart(*instance, channel.Get());
        return kStartOvertaken;
    }
    if (IsStartedResult(ret)) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::StartCamera success" << self(this));
        return ZEQ_S_OK;
    }
    m_eState = ZeqTrackState_Error;
    ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::StartCamera, m_pVideoCapEngine start error"
                         << kv("ret", ret) << ", m_bAsyncStartCamera = " << m_bAsyncStartCamera << self(this));
    (void)CZeqCameraAssistant::Instance()->DetachCaptureInstance(instance);
    return ret;
}

// UnInit takes the camera down before it lets the channel go; a start on
// another thread (the capability event's on thread 0) that chained the
// channel after that would leave it held by the processor. UnInit marks the
// track first and such a start, which looks after its chain, takes back
// what it did: whichever of the two comes second under the timer's lock
// sees the other's work.
void CZeqLocalVideoTrack::UndoOvertakenStart(CCaptureInstance& instance, kodo::IVyrVideoSourceChannel* channel)
{
    (void)instance.Stop();
    (void)DetachAllRenders();
    (void)UndoCaptureChain(&instance, channel);
    (void)CZeqCameraAssistant::Instance()->DetachCaptureInstance(&instance);
}

// In this order; none of the answers is read.
void CZeqLocalVideoTrack::ApplyCameraSettings(CCaptureInstance& instance, const _tagVideoRawFormat& format,
                                              kodo::IVyrVideoSourceChannel* channel)
{
    kodo::video_frame_struct_ record = FrameRecordOf(format);
    (void)instance.SetOption(kodo::VyrCapEngineOption_CaptureFormat, &record, sizeof record);
    SetInstanceFlag(instance, kOptionTimestampAdjustment, m_bVideoFrameTimestampAdjustment);
    SetInstanceFlag(instance, kOptionUpdateCapParam, m_bEnableUpdateCapParam);
    SetInstanceFlag(instance, kOptionPreviewMirror, m_bEnableSelfPreviewHorizontalMirror);
    SetInstanceFlag(instance, kOptionCVO, m_bEnableCVO);
    SetInstanceFlag(
        instance, kodo::VyrCapEngineOption_BGRAOutput, m_bAnyVideoEffectActive.load() && m_bPortraitEffectAdded.load());
    SetChannelValue(channel, kParamEnableCVO, m_bEnableCVO ? 1 : 0);
    (void)SetPreviewHorizontalMirror(nullptr);
    {
        // A start on thread 0 (the restart event) and one on the
        // application's thread may meet at one instance.
        std::lock_guard<std::mutex> guard(m_mutexQueryValues);
        instance.m_uCallId = CallId();
    }
    SetInstanceFlag(instance, kOptionStabilization, m_bEnableVideoStabilization);
    SetInstanceFlag(instance, kOption104, true);
    SetChannelValue(
        channel, kParamDataCallback, m_bForceEnableDataCallback && m_bEnableHardwareAccelerator ? 1 : 0);
    const bool toggle214 = zeqStore::ZeqConfigHelper(0).IsFeatureToggleDefaultOn(kToggle214);
    SetChannelValue(channel, kParam80, toggle214 ? 1 : 0);
    if (!m_pVideoProcessor)
        return;
    kodo::VyrVideoProcessingConfig config{};
    config.stInput = record;
    config.stOutput.eRawType = kRawTypeI420;
    config.stOutput.iWidth = 16;
    config.stOutput.iHeight = 9;
    config.iResizeMethod = static_cast<int32_t>(m_uVideoResizeMethod);
    (void)m_pVideoProcessor->SetProcessingConfig(&config);
    SetProcessorFlag(m_pVideoProcessor, kProcessorLandscapeForce, m_bLandscapeForce);
    SetProcessorFlag(m_pVideoProcessor, kProcessorFaceDetect, m_bEnableFaceDetect);
    SetProcessorFlag(m_pVideoProcessor, kProcessorMLFaceDetect, m_bEnableMLFaceDetect.load());
    SetProcessorFlag(m_pVideoProcessor, kProcessorLipDetect, m_bEnableLipDetect);
    (void)m_pVideoProcessor->SetOption(kProcessorParam32, nullptr, 0);
    SetProcessorFlag(m_pVideoProcessor, kProcessorCscUseExternalVp, m_bEnableCscUseExternalVp);
    SetProcessorFlag(m_pVideoProcessor, kProcessorParam40, toggle214);
}

// Camera, then the portrait filter when one is attached, then the
// processor, then the source channel; without a processor the channel sits
// at the camera. Answers are not read; a missing view is skipped.
void CZeqLocalVideoTrack::ChainCaptureDeliverers(CCaptureInstance& instance, kodo::IVyrVideoSourceChannel* channel)
{
    if (!m_pVideoProcessor) {
        (void)instance.AppendVideoDeliverer(channel);
        return;
    }
    kodo::IVyrVideoDeliverer* processor = DelivererOf(m_pVideoProcessor);
    const CZeqObjectRef<kodo::IVyrPortraitFilter> filter = PortraitFilter();
    if (m_bPortraitEffectAdded && filter) {
        if (kodo::IVyrVideoDeliverer* portrait = DelivererOf(filter.Get())) {
            (void)instance.AppendVideoDeliverer(portrait);
            portrait->Release();
        }
        ChangeBehind(filter.Get(), processor, true);
        (void)filter->SetParam(kPortraitParamChained, nullptr, 0);
    } else if (processor) {
        (void)instance.AppendVideoDeliverer(processor);
    }
    if (m_bGestureFilterAdded.load()) {
        if (const CZeqObjectRef<kodo::IVyrGestureFilter> gesture = GestureFilter())
            HangGestureFilter(instance, gesture.Get());
    }
    if (IZeqMediaDevice* device = QueryCapDevice()) {
        ZeqDeviceTransType type{};
        (void)device->GetDeviceTransType(type);
        device->Release();
        SetProcessorFlag(m_pVideoProcessor, kProcessorTransType, type == kTransType3);
    }
    ChangeBehind(m_pVideoProcessor, channel, true);
    if (processor)
        processor->Release();
}

ZEQRESULT CZeqLocalVideoTrack::SearchDefaultCaptureFormat(_tagVideoRawFormat& format,
                                                          kodo::IVyrVideoSourceChannel* channel)
{
    CCaptureInstance* instance = QueryCaptureInstance();
    if (!instance) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SearchDefaultCaptureFormat"
                             << ", Invalid pointer, pCaptureSource = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    std::unique_ptr<CCaptureInstance, void (*)(CCaptureInstance*)> held(
        instance, [](CCaptureInstance* i) { i->Release(); });
    std::vector<kodo::VyrCameraCapability> capabilities;
    const ZEQRESULT ret = instance->GetCameraCapability(capabilities);
    const int32_t capsTime = instance->GetDeviceCapsTime();
    if (ret == static_cast<ZEQRESULT>(0x46024102) || ret == static_cast<ZEQRESULT>(0x46024109) || capabilities.empty())
        return ret;
    const auto count = static_cast<uint32_t>(capabilities.size());
    kodo::VyrCameraCapability* list = capabilities.data();
    if (!channel)
        return ZEQ_E_POINTER;
    if (channel->SetCaptureCameraCapability(count, list) != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SearchDefaultCaptureFormat, source channel call "
                             "SetCaptureCameraCapability fail"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    kodo::VyrCameraCapability preferred{};
    if (channel->GetCaptureCapability(count, list, &preferred) != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SearchDefaultCaptureFormat fail. GetCaptureCapability error"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    format.eRawType = preferred.eVideoType;
    format.iWidth = static_cast<int32_t>(preferred.iWidth);
    format.iHeight = static_cast<int32_t>(preferred.iHeight);
    format.fFrameRate = PreferredCaptureFrameRate(preferred.fMinFrameRate, preferred.fMaxFrameRate);
    format.uReserved1 = capsTime > 0 ? static_cast<uint64_t>(capsTime) : 0;
    return ZEQ_S_OK;
}

} // namespace zeq
