// A camera as the shared source: the camera is chosen by its unique id, and
// while the share captures, the video engine's camera capture engine feeds
// a camera processing object whose output goes into the share's source
// channel. The camera engine's and the processing object's callbacks, and
// the estimate of camera frames captured.
#include <cstring>
#include <memory>

#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqStopwatch.h"
#include "ZeqTrace.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

namespace {

constexpr int32_t kCameraShareProcessing = 7;
constexpr uint32_t kCameraVideoType = 3;
constexpr uint32_t kCameraInputLast = 1;
constexpr int64_t kShareInputWidth = 1920;
constexpr int64_t kShareInputHeight = 1080;
constexpr auto kCameraEngineFrameRate = static_cast<kodo::VyrCapEngineOption>(6);
constexpr int32_t kNotImplemented = static_cast<int32_t>(ZEQ_E_NOTIMPL);

// The utility framework's clock (its test clock while set) in milliseconds.
uint32_t NowMs() { return static_cast<uint32_t>(timer_fact<corekit::low_tick_policy>::now() / 1000); }

// The processing object's deliverer view, with one reference, or null.
kodo::IVyrVideoDeliverer* DelivererOf(kodo::IVyrVideoProcessing* processor)
{
    void* view = nullptr;
    if (!processor || processor->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view) != 0 || !view)
        return nullptr;
    return static_cast<kodo::IVyrVideoDeliverer*>(view);
}

} // namespace

// ---- choosing the camera ----

ZEQRESULT CZeqLocalScreenShareTrackNew::_SetCameraCaptureDevice(const std::string& id)
{
    if (!id.empty() && id == m_strCameraDeviceUniqueId)
        return ZEQ_S_OK;
    m_strCameraDeviceUniqueId = id;
    m_bCameraDeviceChosen.store(!id.empty());
    // A camera capture already set up keeps its own device until it is
    // finished.
    if (kodo::IVyrVideoCapDevice* const old = m_pCameraCapDevice) {
        m_pCameraCapDevice = nullptr;
        old->Release();
    }
    m_pCameraCapDevice = _searchForVyrCaptureDevice(id);
    if (m_pCameraCapDevice)
        return ZEQ_S_OK;
    ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::_SetCameraCaptureDevice fail find device " << id << self(this));
    m_strCameraDeviceUniqueId.clear();
    m_bCameraDeviceChosen.store(false);
    return ZEQ_S_FALSE;
}

kodo::IVyrVideoCapDevice* CZeqLocalScreenShareTrackNew::_searchForVyrCaptureDevice(const std::string& id)
{
    kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
    int32_t made = ZEQ_E_FAIL;
    if (const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        made = hook->KodoVyrCreateEnumVideoCapDevice(0, &enumerator);
    if (made != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::searchForVyrCaptureDevice fail. "
                             "KodoVyrCreateEnumVideoCapDevice error"
                             << self(this));
        if (enumerator)
            enumerator->Release();
        return nullptr;
    }
    if (!enumerator)
        return nullptr;
    kodo::IVyrVideoCapDevice* found = nullptr;
    for (;;) {
        kodo::IVyrVideoCapDevice* device = nullptr;
        if (enumerator->Next(&device) != 0)
            break;
        if (!device)
            continue;
        if (device->IsSameDevice(id.data(), static_cast<int>(id.size())) == 0) {
            ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::searchForVyrCaptureDevice success, pVyrCapDevice="
                                << static_cast<const void*>(device) << self(this));
            found = device;
            break;
        }
        device->Release();
    }
    enumerator->Release();
    return found;
}

// ---- the camera chain ----

ZEQRESULT CZeqLocalScreenShareTrackNew::CameraStartFailed(const char* what, ZEQRESULT result, bool withResult)
{
    m_eState = ZeqTrackState_Error;
    if (withResult)
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::_InitCameraCapturer, " << what << result << self(this));
    else
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::_InitCameraCapturer, " << what << self(this));
    return result;
}

kodo::VyrVideoProcessingInput CZeqLocalScreenShareTrackNew::ShareProcessingInput(uint32_t rawType, float fps,
                                                                                 uint32_t last)
{
    kodo::VyrVideoProcessingInput input;
    std::memset(&input, 0, sizeof input);
    input.stFormat.eRawType = rawType;
    input.stFormat.iWidth = kShareInputWidth;
    input.stFormat.iHeight = kShareInputHeight;
    input.stFormat.fFrameRate = fps;
    input.uLayout0 = 1;
    input.uLayout1 = 16;
    input.uLayout2 = 9;
    input.uLayout6 = last;
    return input;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::_InitCameraCapturer()
{
    if (m_pVideoCapEngine)
        return ZEQ_S_OK;
    kodo::IVyrVideoProcessing* processor = nullptr;
    ZEQRESULT made = ZEQ_E_FAIL;
    if (const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        made = hook->KodoVyrCreateVideoProcessing(kCameraShareProcessing, nullptr, &processor, 0);
    if (processor) {
        // A screen capture's object (there is none while the camera path
        // starts) would be let go by the finish as before.
        ExchangeProcessor(processor).Reset();
        m_bCameraProcessorOwned = true;
    }
    if (made != ZEQ_S_OK)
        return CameraStartFailed("KodoVyrCreateVideoProcessing return ", made, true);
    if (!processor)
        return CameraStartFailed("Invalid pointer, m_pVideoProcessor = NULL", ZEQ_E_POINTER, false);
    (void)processor->SetNotifySink(static_cast<kodo::IVyrVideoProcessingNotifySink*>(this));

    // The capability the camera engine gets is the record's first part.
    kodo::VyrVideoProcessingInput input =
        ShareProcessingInput(kCameraVideoType, static_cast<float>(m_nFPS.load()), kCameraInputLast);
    kodo::video_frame_struct_ capability = input.stFormat;
    made = ZEQ_E_FAIL;
    kodo::IVyrVideoCapEngine* engine = nullptr;
    if (const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        made = hook->KodoVyrCreateVideoCapEngine(m_pCameraCapDevice, &capability, nullptr, &engine);
    m_pVideoCapEngine.store(engine);
    if (made != ZEQ_S_OK)
        return CameraStartFailed("KodoVyrCreateVideoCapEngine return ", made, true);
    if (!engine)
        return CameraStartFailed("Invalid pointer, m_pVideoCapEngine = NULL", ZEQ_E_POINTER, false);
    (void)engine->SetSink(static_cast<kodo::IVyrVideoCapEngineSink*>(this));
    (void)processor->SetInputFormat(&input);
    (void)processor->SetOption(kodo::kVyrProcessingOptionLandscapeForce, &m_bLandscapeForce, 1);
    StartCameraEngine(engine, processor);
    return ZEQ_S_OK;
}

void CZeqLocalScreenShareTrackNew::StartCameraEngine(kodo::IVyrVideoCapEngine* engine,
                                                     kodo::IVyrVideoProcessing* processor)
{
    if (kodo::IVyrVideoDeliverer* const deliverer = DelivererOf(processor)) {
        (void)engine->AppendVideoDeliverer(deliverer);
        deliverer->Release();
    }
    if (kodo::IVyrVideoProvider* const provider = ProcessorProvider(processor)) {
        (void)provider->AppendDeliverer(SourceChannel().Get());
        provider->Release();
    }
    const int32_t fps = m_nFPS.load();
    m_uCameraCaptureFps.store(static_cast<uint32_t>(fps));
    if (fps >= 1)
        m_uCameraFrameInterval.store(1000u / static_cast<uint32_t>(fps));
    float rate = static_cast<float>(fps);
    (void)engine->SetOption(kCameraEngineFrameRate, &rate, sizeof rate);
    (void)engine->StartCapture(false);
}

// The engine stops first, so that no camera frame is under way while the
// chain comes apart; the processing object is taken out under the processor
// lock and let go with it free (a screen frame under way holds its own
// reference). A screen capture's processing object stays.
ZEQRESULT CZeqLocalScreenShareTrackNew::_FinitCameraCapturer()
{
    kodo::IVyrVideoCapEngine* const engine = m_pVideoCapEngine;
    if (engine) {
        const int32_t stopped = engine->StopCapture();
        if (stopped != 0)
            ZEQ_TRACE_WARNING_LINE("CZeqLocalScreenShareTrackNew::_FinitCameraCapturer, video capture engine stop "
                                   "return error - "
                                   << stopped << self(this));
    }
    {
        const ProcessorRef processor = m_bCameraProcessorOwned ? ExchangeProcessor(nullptr) : ProcessorRef();
        if (processor) {
            if (kodo::IVyrVideoProvider* const provider = ProcessorProvider(processor.Get())) {
                (void)provider->RemoveDeliverer(SourceChannel().Get());
                provider->Release();
            }
            if (kodo::IVyrVideoDeliverer* const deliverer = DelivererOf(processor.Get())) {
                if (engine)
                    (void)engine->RemoveVideoDeliverer(deliverer);
                deliverer->Release();
            }
        } else if (engine) {
            (void)engine->RemoveVideoDeliverer(SourceChannel().Get());
        }
        m_bCameraProcessorOwned = false;
    }
    if (engine) {
        (void)engine->SetSink(nullptr);
        m_pVideoCapEngine.store(nullptr);
        engine->Release();
    }
    m_strCameraDeviceUniqueId.clear();
    m_bCameraDeviceChosen.store(false);
    if (kodo::IVyrVideoCapDevice* const device = m_pCameraCapDevice) {
        m_pCameraCapDevice = nullptr;
        device->Release();
    }
    return ZEQ_S_OK;
}

// Whole seconds only, as 32-bit unsigned arithmetic: the part of a second
// since the last update is dropped each time. The camera's thread and a
// statistics read may update at once: each claims its interval with one
// exchange, so no interval is counted twice, and an estimate that StopCapture
// ended (time 0) is not started again.
void CZeqLocalScreenShareTrackNew::_updateCameraCapatureFrames()
{
    const uint32_t now = NowMs();
    uint32_t since = m_uCameraFramesTime.load();
    do {
        if (since == 0)
            return;
    } while (!m_uCameraFramesTime.compare_exchange_weak(since, now));
    m_uCameraCapturedFrames.fetch_add(((now - since) / 1000u) * m_uCameraCaptureFps.load());
}

// ---- the camera capture engine's callbacks (its threads) ----

int32_t CZeqLocalScreenShareTrackNew::OnStarted(kodo::IVyrVideoCapDevice*, int result, long long)
{
    if (result == 0)
        m_uCameraFramesTime.store(NowMs());
    return 0;
}

int32_t CZeqLocalScreenShareTrackNew::OnCaptureResolutionChanged(unsigned long width, unsigned long height)
{
    _UpdateEncodeControlSourceInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), m_nFPSMax.load());
    return 0;
}

int32_t CZeqLocalScreenShareTrackNew::OnCaptureFPSChanged(unsigned long fps)
{
    _updateCameraCapatureFrames();
    const auto rate = static_cast<uint32_t>(fps);
    m_uCameraCaptureFps.store(rate);
    if (static_cast<int32_t>(rate) >= 1)
        m_uCameraFrameInterval.store(1000u / rate);
    return 0;
}

// The camera's runtime errors, authorisation, eviction, resumption and
// capability reports change nothing of the share.
int32_t CZeqLocalScreenShareTrackNew::OnCaptureVideoTypeChanged(ZeqVideoRawType) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnCameraRuntimeDie(kodo::IVyrVideoCapDevice*, unsigned int) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnNotifyGLRenderError(kodo::IVyrVideoCapDevice*) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnCameraNoAuth(kodo::IVyrVideoCapDevice*) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnCameraErrorEvicted(kodo::IVyrVideoCapDevice*) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnCaptureStartTime(unsigned long) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnCameraProperty(kodo::tagCameraProperty*) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnCapturePhotoOutput(kodo::IVyrVideoSample*) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnHWEncoderError(kodo::IVyrVideoCapDevice*) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnCameraResume(kodo::IVyrVideoCapDevice*) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnSetCameraCapability(const char*, unsigned int, const char*, unsigned int)
{
    return 0;
}
int32_t CZeqLocalScreenShareTrackNew::OnGetCameraCapablity(const char*, unsigned int, unsigned int) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::OnCameraCapabilityComplete(const _tagZeqResultEx&) { return 0; }

// ---- the processing object's callbacks ----

int32_t CZeqLocalScreenShareTrackNew::OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) { return 0; }
int32_t CZeqLocalScreenShareTrackNew::DisableDenoise(bool) { return kNotImplemented; }
int32_t CZeqLocalScreenShareTrackNew::OnTransferSceneChangeType(int32_t) { return kNotImplemented; }

} // namespace zeq
