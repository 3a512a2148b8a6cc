// The share track's life cycle and capture pipeline: Init, the call
// configuration and its subscriptions, starting and stopping the capture
// (processing object, its link to the source channel, the kept targets),
// the external inputter, the capture engine's remote-control and crash
// reports, and the track's interfaces.
#include <cstring>
#include <memory>
#include <utility>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqShareTrackValues.h"
#include "ZeqTrace.h"
#include "kodo/VyrShareSourceParams.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/ZeqInterfaceIds.h"

namespace zeq {

namespace {

constexpr int32_t kScreenProcessing = 1;
constexpr uint32_t kProcessingPictureType = 12;
constexpr uint32_t kScreenInputLast = 6;
// Init describes the source with this size because no frame has been captured yet at that point.
constexpr int64_t kProcessingWidth = 1920;
constexpr int64_t kProcessingHeight = 1080;
constexpr auto kCaptureEventContentType = static_cast<ZeqShareCaptureEvent>(104);

using share_values::Failed;

} // namespace

// ---- set-up ----

ZEQRESULT CZeqLocalScreenShareTrackNew::Init(uint32_t callId)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::Init begin" << TrackCid{callId});
    // The call id is set before any of the steps that can fail, so the error lines below already
    // belong to this call.
    m_uCallId = callId;
    SetCallId(callId);
    m_eState = ZeqTrackState_Init;
    m_uUplinkStatValue.store(0);
    // An engine left from an earlier Init is closed before a new one is made.
    CloseScreenCapturer(false);
    const ZEQRESULT created = _CreateScreenCapturer();
    if (created != ZEQ_S_OK) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE(
            "CZeqLocalScreenShareTrackNew::Init, create screen capturer fail, result = " << created << self(this));
        return created;
    }
    // The observer groups are added through this manager, so a missing one ends Init before the
    // engine and source channel are set up.
    if (!m_pObserverManager) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::Init, Invalid pointer, m_pObserverManager = NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    (void)m_pObserverManager->addObserverGroup<IZeqLocalVideoTrackObserver>();
    (void)m_pObserverManager->addObserverGroup<IZeqScreenCaptureEngineEventObserver>();
    const ZEQRESULT engine = InitEngineAndSourceChannel();
    if (engine != ZEQ_S_OK)
        return engine;
    // Lives on the stack and is handed over by address with its size. The rate is the current
    // m_nFPS.
    _tagShareSourceInfoQuery source{GetSourceType(), static_cast<int32_t>(kProcessingWidth),
                                    static_cast<int32_t>(kProcessingHeight), static_cast<float>(m_nFPS.load())};
    // An UnInit on another thread may take the channel out meanwhile.
    if (const SourceChannelRef channel = SourceChannel()) {
        int64_t none = 0;
        (void)channel->SetParams(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, none, &source, sizeof source);
        // Unlike the source description, the detection switch travels in the integer argument, as
        // 1 or 0, with no data pointer.
        int64_t detect = m_bEnableAutoContentTypeDetect.load() ? 1 : 0;
        (void)channel->SetParams(kodo::VYR_VIDEO_CONTENT_DETECT, detect, nullptr, 0);
    }
    // Reached only when the capturer, the observers and the engine are all set up; the early
    // returns above never report the track as stopped.
    m_eState = ZeqTrackState_Stopped;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::Init end" << TrackCid{callId});
    return ZEQ_S_OK;
}

// A second call replaces the subscriptions of the first, so that no
// callback runs twice.
ZEQRESULT CZeqLocalScreenShareTrackNew::InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType,
                                                      ZeqDirection eDirection)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::InitZeqConfig"
                                       << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(eSessionType))
                                       << kv("dir", static_cast<int32_t>(eDirection)));
    // The send layer goes first. If it fails, the former subscriptions are still in place, because
    // they are ended only further down.
    if (SendLayer::InitZeqConfig(callId, eSessionType, eDirection) != ZEQ_S_OK)
        return ZEQ_E_FAIL;
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer())
        (void)engine->InitZeqConfig(callId, eSessionType, eDirection);
    EndConfigSubscriptions();
    // Both callbacks hold a bare pointer to the track, so the subscriptions must be ended before
    // the track is destroyed.
    const int32_t fps = SubscribeConfig(
        "ScreenMaxCaptureFps", [this](const zeqStore::ZeqConfigEvent& event) { OnScreenMaxCaptureFpsConfig(event); },
        zeqStore::kAnyGroup, nullptr, true);
    // An id that is not positive is kept as 0, the value EndConfigSubscriptions takes as "nothing
    // to end".
    m_iScreenMaxCaptureFpsSubscription = fps > 0 ? fps : 0;
    const int32_t overlay = SubscribeConfig(
        "PresenterOverlayState",
        [this](const zeqStore::ZeqConfigEvent& event) { OnPresenterOverlayStateConfig(event); }, zeqStore::kAnyGroup,
        nullptr, true);
    m_iPresenterOverlaySubscription = overlay > 0 ? overlay : 0;
    return ZEQ_S_OK;
}

void CZeqLocalScreenShareTrackNew::EndConfigSubscriptions()
{
    // Walks over the addresses of the members so that each id is cleared in place; a second call
    // then finds only zeros and does nothing.
    for (int32_t* subscription : {&m_iScreenMaxCaptureFpsSubscription, &m_iPresenterOverlaySubscription}) {
        if (*subscription > 0)
            Unsubscribe(*subscription);
        *subscription = 0;
    }
}

// ---- the capture pipeline ----

ZEQRESULT CZeqLocalScreenShareTrackNew::StartCapture()
{
    // The source is either a camera or the screen. On each side a failed start undoes its own
    // set-up before returning, since the caller will not follow it with a stop.
    if (!_isScreenCapturer()) {
        const ZEQRESULT ret = _InitCameraCapturer();
        if (ret != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::Start, start camera source capture fail, "
                                 "m_strCameraDeviceUniqueId ="
                                 << m_strCameraDeviceUniqueId << self(this));
            (void)_FinitCameraCapturer();
            return ret;
        }
    } else {
        const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
        // The processing object and the kept targets must be in place before the engine starts:
        // _DeliverImage drops a frame when there is no processing object, and an exclusion handed
        // over later would leave the first frames showing what was to be kept out.
        ZEQRESULT ret = _InitScreenCapturer();
        if (ret == ZEQ_S_OK)
            ret = engine ? engine->Start() : ZEQ_E_POINTER;
        if (ret != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::Start, start screen capture fail, pScreenCapturer ="
                                 << static_cast<const void*>(engine.Get()) << self(this));
            // Nothing was started, so no Stop follows: the processing
            // object, which holds the source channel as its deliverer,
            // goes now.
            (void)_FinitScreenCapturer();
            // The kept targets are not cleared on this path, so another start replays them.
            return ret;
        }
    }
    (void)AttachAllRenders();
    (void)OnCaptureEvent(
        SelfNotifier(), kCaptureEventContentType, static_cast<int32_t>(m_eZeqContentType.load()), nullptr);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::StopCapture()
{
    // Must take the same branch as StartCapture did, as each side tears down only its own
    // pipeline.
    if (!_isScreenCapturer()) {
        (void)_FinitCameraCapturer();
    } else {
        const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
        // Stands for a missing engine. It is logged like a failed stop, but the rest of the
        // clean-up still runs and the method returns ZEQ_S_OK.
        ZEQRESULT ret = ZEQ_E_POINTER;
        // The processing object is taken out before the engine stops. A frame that still arrives
        // in between finds none and is dropped with ZEQ_S_OK instead of reaching the encoder.
        if (engine) {
            (void)_FinitScreenCapturer();
            ret = engine->Stop();
        }
        if (ret != ZEQ_S_OK)
            ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::Stop, stop screen capture fail, pScreenCapturer ="
                                 << static_cast<const void*>(engine.Get()) << self(this));
    }
    (void)DetachAllRenders();
    (void)StopAllRenders();
    // Sizes of the ended capture must not leak into the next one. OnEncodeDimensionsChanged
    // ignores a size equal to the stored one, so with 1920 x 1080 left here the same first report
    // of the next capture would not update the limits.
    m_nSourceWidth.store(0);
    m_nSourceHeight.store(0);
    m_nCaptureRequireW.store(0);
    m_nCaptureRequireH.store(0);
    m_nEncodeMaxW.exchange(0);
    m_nEncodeMaxH.exchange(0);
    // The time first: an update under way then finds the estimate ended.
    m_uCameraFramesTime = 0;
    m_uCameraCapturedFrames = 0;
    m_uCameraCaptureFps = 0;
    m_uCameraFrameInterval = 0;
    // Targets last for one capture: the next start replays only those added after this point.
    ClearCaptureTargets();
    return ZEQ_S_OK;
}

kodo::IVyrVideoProvider* CZeqLocalScreenShareTrackNew::ProcessorProvider(kodo::IVyrVideoProcessing* processor)
{
    // The provider comes with a reference of its own, which the caller must release. Null means
    // there is no processing object or it does not offer the interface.
    void* view = nullptr;
    if (!processor || processor->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) != 0 || !view)
        return nullptr;
    return static_cast<kodo::IVyrVideoProvider*>(view);
}

ZEQRESULT CZeqLocalScreenShareTrackNew::_InitScreenCapturer()
{
    constexpr const char* kWhere = "CZeqLocalScreenShareTrackNew::_InitScreenCapturer";
    // Held for the whole method, so the engine stays alive until the targets have been replayed
    // even if another thread replaces it.
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!engine)
        return ZEQ_E_POINTER;
    kodo::IVyrVideoProcessing* processor = nullptr;
    // Starts as a failure, so a missing hook takes the same error path as a refused creation.
    ZEQRESULT ret = ZEQ_E_FAIL;
    if (const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        ret = hook->KodoVyrCreateVideoProcessing(kScreenProcessing, nullptr, &processor, 0);
    if (ret != ZEQ_S_OK) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE(kWhere << ", KodoVyrCreateVideoProcessing return " << ret << self(this));
        return ret;
    }
    // Creation can report success and still leave no object, so the pointer is checked on its own.
    if (!processor) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pVideoProcessor = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)processor->SetNotifySink(static_cast<kodo::IVyrVideoProcessingNotifySink*>(this));
    kodo::VyrVideoProcessingInput input =
        ShareProcessingInput(kProcessingPictureType, static_cast<float>(m_nFPS.load()), kScreenInputLast);
    (void)processor->SetInputFormat(&input);
    // The options are read from an address, one byte each, so the flags are first copied into
    // plain local variables.
    bool landscape = m_bLandscapeForce.load();
    (void)processor->SetOption(kodo::kVyrProcessingOptionLandscapeForce, &landscape, 1);
    bool av1RGB = m_bEnableAV1RGBEncoding;
    (void)processor->SetOption(kodo::kVyrProcessingOptionAV1RGB, &av1RGB, 1);
    // Links the processing object to the source channel, so that what it delivers goes on to the
    // encoder. _FinitScreenCapturer undoes this link.
    if (kodo::IVyrVideoProvider* const provider = ProcessorProvider(processor)) {
        (void)provider->AppendDeliverer(SourceChannel().Get());
        provider->Release();
    }
    // Published only when fully set up, because Processor() may hand it to a frame on another
    // thread right away. The track takes over the reference from the creation, and Reset drops the
    // object that was there before.
    ExchangeProcessor(processor).Reset();
    // A refused target is returned as the result. The processing object is already published then,
    // and StartCapture's failure path takes it out again.
    const ZEQRESULT replayed = ReplayCaptureTargets(engine.Get());
    if (Failed(replayed))
        ZEQ_TRACE_ERROR_LINE(kWhere << ", a capture target was refused, result = " << replayed << self(this));
    return replayed;
}

// Hands the kept targets to the engine. A window or process left out, or
// a display chosen, that the engine refuses keeps the capture from
// starting: it would show what the caller asked to be kept out, or another
// display.
ZEQRESULT CZeqLocalScreenShareTrackNew::ReplayCaptureTargets(IZeqScreenCaptureEngine* engine)
{
    ZEQRESULT refused = ZEQ_S_OK;
    // Remembers a refusal without ending the replay. If several targets are refused, the last
    // answer is returned.
    const auto note = [&refused](ZEQRESULT answer) {
        if (Failed(answer))
            refused = answer;
    };
    // Answers for windows and processes to be shared are dropped: a refusal here does not stop the
    // capture, unlike one for the excluded ones.
    for (void* window : m_vecSharedWindows)
        (void)engine->AddSharedWindow(window);
    for (void* window : m_vecUnSharedWindows)
        note(engine->AddUnSharedWindow(window));
    // The engine gets a bare pointer; the track's list goes on owning the value.
    for (PendingShareEngineConfig& config : m_vecPendingShareEngineConfig)
        (void)engine->ShareEngineConfigOption(config.eOption, config.pValue.get(), config.uSize);
    for (uint32_t process : m_vecSharedProcesses)
        (void)engine->AddSharedProcess(process);
    for (uint32_t process : m_vecUnSharedProcesses)
        note(engine->AddUnSharedProcess(process));
    // All bits set means no display was chosen. Display 0 is a real choice and is handed over.
    if (const unsigned long display = m_uSharedDisplayId.load(); display != 0xFFFFFFFFul)
        note(engine->SelectSharedDisplay(display));
    return refused;
}

void CZeqLocalScreenShareTrackNew::ClearCaptureTargets()
{
    m_vecSharedWindows.clear();
    m_vecUnSharedWindows.clear();
    m_vecSharedProcesses.clear();
    m_vecUnSharedProcesses.clear();
    m_vecPendingShareEngineConfig.clear();
    // Back to the "no display chosen" value; 0 would be replayed as a choice.
    m_uSharedDisplayId = 0xFFFFFFFFul;
}

CZeqLocalScreenShareTrackNew::ProcessorRef CZeqLocalScreenShareTrackNew::Processor()
{
    // The lock covers only the copying of the pointer. The caller's own reference keeps the object
    // alive afterwards, so no lock is held while a frame passes through it.
    CRkMutexGuard guard(m_mutexProcessor);
    return ProcessorRef(m_pVideoProcessor);
}

CZeqLocalScreenShareTrackNew::ProcessorRef
CZeqLocalScreenShareTrackNew::ExchangeProcessor(kodo::IVyrVideoProcessing* processor)
{
    // Adopt takes over the track's reference without adding one. The old object is released by the
    // caller when the result goes, after this lock has been left, so its clean-up never runs under
    // the mutex.
    CRkMutexGuard guard(m_mutexProcessor);
    return ProcessorRef::Adopt(std::exchange(m_pVideoProcessor, processor));
}

// A frame on its way through the processing object holds a reference of its
// own: the object goes when that frame is through, and this may run on the
// frame's own thread (a Stop from the application's transport).
ZEQRESULT CZeqLocalScreenShareTrackNew::_FinitScreenCapturer()
{
    if (!ScreenCapturer())
        return ZEQ_E_POINTER;
    // Taking the object out first makes new frames find none before the link is cut. A second call
    // gets null here and does nothing.
    if (const ProcessorRef processor = ExchangeProcessor(nullptr)) {
        if (kodo::IVyrVideoProvider* const provider = ProcessorProvider(processor.Get())) {
            (void)provider->RemoveDeliverer(SourceChannel().Get());
            // Gives back the reference ProcessorProvider returned; the processing object itself is
            // let go when processor leaves its scope.
            provider->Release();
        }
    }
    return ZEQ_S_OK;
}

// ---- the external inputter and the capture engine's reports ----

// The inputter comes with one reference for the caller, as every other
// track's does. During a screen capture the external engine takes the
// running one's place in it: it is started and given the renderers, so
// that the pushed frames go on where the captured ones went.
ZEQRESULT CZeqLocalScreenShareTrackNew::GetExternalInputter(IZeqExternalInputter** ppInputter)
{
    if (!ppInputter)
        return ZEQ_E_FAIL;
    *ppInputter = nullptr;
    // Must be read before _CreateScreenCapturer below, which puts another engine in place of the
    // running one.
    const bool capturing = m_eState == ZeqTrackState_Live && _isScreenCapturer();
    m_bExternalCapturer = true;
    (void)_CreateScreenCapturer();
    // The answer of the creation is not looked at; whether there is an engine now decides.
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!engine)
        return ZEQ_E_FAIL;
    void* view = nullptr;
    if (engine->QueryInterface(IID_IZeqExternalInputter, &view) != ZEQ_S_OK || !view)
        return ZEQ_E_FAIL;
    // Adopting the reference from QueryInterface makes the early return below release it.
    CZeqObjectRef<IZeqExternalInputter> inputter =
        CZeqObjectRef<IZeqExternalInputter>::Adopt(static_cast<IZeqExternalInputter*>(view));
    // Only the engine is started, not the whole of StartCapture: the processing object and its
    // link to the source channel stay from the running capture. On failure the caller's pointer is
    // still null.
    if (capturing) {
        const ZEQRESULT started = engine->Start();
        if (started != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::GetExternalInputter, start external capture fail, "
                                 "pScreenCapturer ="
                                 << static_cast<const void*>(engine.Get()) << ", result = " << started << self(this));
            return started;
        }
        (void)AttachAllRenders();
    }
    *ppInputter = inputter.Detach();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::CopySharedRegionForRemoteControl(void** region)
{
    // The local reference keeps the engine alive through the call even if it is replaced
    // meanwhile. Without an engine the answer is ZEQ_E_NOTINIT.
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    return engine ? engine->CopySharedRegionForRemoteControl(region) : ZEQ_E_NOTINIT;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::GetShareHostCrashReport(char* buffer, uint32_t size)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    // With no engine there is nothing to report: the answer is ZEQ_S_OK and the buffer is left as
    // it was.
    return engine ? engine->GetShareHostCrashReport(buffer, size) : ZEQ_S_OK;
}

// ---- interfaces ----

ZEQRESULT CZeqLocalScreenShareTrackNew::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // IZeqLocalSourceBase is reached through this pointer, so both ids lead to the same part of
    // the object.
    IZeqLocalScreenSource* const source = static_cast<IZeqLocalScreenSource*>(this);
    // The track has several bases, each at its own address inside the object, so every entry must
    // be cast to exactly the interface its id names. A new interface needs its own pair here to be
    // found.
    return QueryTrackInterface(
        iid, ppInterface,
        {{IID_IZeqMediaEventNotifier, PrimaryPart()},
         {IID_IZeqRTPPackObject, PacketPart()},
         {IID_IZeqMediaSyncObject, static_cast<IZeqMediaSyncObject*>(this)},
         {IID_IZeqLocalScreenSource, source},
         {IID_IZeqLocalSourceBase, static_cast<IZeqLocalSourceBase*>(source)},
         {IID_IZeqScreenCaptureEngineEventObserver, static_cast<IZeqScreenCaptureEngineEventObserver*>(this)}});
}

} // namespace zeq
