#include "ZeqLocalVideoTrack.h"
#include "ZeqVideoSendEvents.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <utility>

#include "ZeqCameraAssistant.h"
#include "ZeqDefaultSlots.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqSourceChannelGiveBack.h"
#include "ZeqTrace.h"
#include "ZeqVideoCodec.h"
#include "ZeqVideoDelivererViews.h"
#include "kodo/IVyrVideoProvider.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

namespace {

constexpr int32_t kProcessingKindCamera = 7;

// One encoder layer as Init writes it; a bit rate of 0 keeps the channel's.
struct CameraLayer {
    uint64_t width;
    uint64_t height;
    float frameRate;
    uint64_t bitrate;
};
constexpr CameraLayer kCameraLayers[] = {
    {160, 90, 6.0f, 100000}, {320, 180, 12.0f, 200000}, {640, 360, 30.0f, 0}, {1280, 720, 30.0f, 2500000}};

const ZeqVideoCodecStruct kDefaultCodec = {ZeqCodecType_Video1, "H264-SVC", 8, 98, 90000};

void SetParamValue(kodo::IVyrVideoSourceChannel* channel, int32_t param, int64_t value)
{
    (void)channel->SetParams(param, value, nullptr, 0);
}

} // namespace

CZeqLocalVideoTrack::CZeqLocalVideoTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::CZeqLocalVideoTrack begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::CZeqLocalVideoTrack end" << self(this));
}

CZeqLocalVideoTrack::~CZeqLocalVideoTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::~CZeqLocalVideoTrack begin" << TrackCid{CallId()} << self(this));
    // The configuration callbacks use the track's members; the helper would
    // end them only after those are gone.
    EndConfigSubscriptions();
    // UnInit clears what it releases before it releases it, so each round
    // after an exception goes on where the last one stopped.
    for (int round = 0; round < 16; ++round) {
        try {
            (void)UnInit();
            break;
        } catch (...) {
            ZEQ_TRACE_ERROR_LINE("Exception caught in ~CZeqLocalVideoTrack" << TrackCid{CallId()} << self(this));
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::~CZeqLocalVideoTrack end" << TrackCid{CallId()} << self(this));
    DeleteStartCameraTimer();
}

void CZeqLocalVideoTrack::OnReferenceDestory()
{
    DetachCaptureInstance();
    VideoLayer::OnReferenceDestory();
}

ZEQRESULT CZeqLocalVideoTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryTrackInterface(iid, ppInterface,
                               {{IID_IZeqLocalVideoTrack, PrimaryPart()},
                                {IID_IZeqMediaEventNotifier, PrimaryPart()},
                                {IID_IZeqRTPPackObject, PacketPart()}});
}

// ---- set-up ----

ZEQRESULT CZeqLocalVideoTrack::FailInit(ZEQRESULT result)
{
    m_eState = ZeqTrackState_Error;
    return result;
}

ZEQRESULT CZeqLocalVideoTrack::Init(uint32_t callId)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::Init begin" << TrackCid{callId} << self(this));
    StoreCallId(callId);
    SetCallId(callId);
    m_eState = ZeqTrackState_Init;
    if (!m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Init"
                             << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return FailInit(ZEQ_E_POINTER);
    }
    (void)m_pObserverManager->addObserverGroup<IZeqMediaCaptureObserver>();
    (void)m_pObserverManager->addObserverGroup<IZeqRenderThreadObserver>();
    (void)m_pObserverManager->addObserverGroup<IZeqLocalVideoTrackObserver>();
    MakeDefaultCodec();
    const ZEQRESULT made = CreateEngineObjects();
    if (made != ZEQ_S_OK)
        return FailInit(made);
    // The default goes in before the channel can report, so that a report
    // that arrives while Init goes on is not overwritten by it.
    StoreEncodeConfiguration({1280, 720, 4, 30.0f});
    ConfigureSourceChannel();
    const ZEQRESULT processor = CreateVideoProcessor();
    if (processor != ZEQ_S_OK)
        return FailInit(processor);
    m_eState = ZeqTrackState_Stopped;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Init end" << TrackCid{CallId()} << self(this));
    return ZEQ_S_OK;
}

void CZeqLocalVideoTrack::MakeDefaultCodec()
{
    auto* codec = new (std::nothrow) CZeqVideoCodec(kDefaultCodec);
    if (!codec)
        return;
    PutCodec(codec);
}

ZEQRESULT CZeqLocalVideoTrack::CreateEngineObjects()
{
    int32_t ret = ZEQ_E_FAIL;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        ret = hook->KodoVyrCreateEngine(&m_pEngine);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Init"
                             << ", kodoApiRet return " << ret << self(this));
        return ret;
    }
    if (!m_pEngine) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Init"
                             << ", Invalid pointer, m_pEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    kodo::IVyrVideoSourceChannel* channel = nullptr;
    ret = m_pEngine->CreateVideoSourceChannel(
        m_uLabel, kodo::VYR_REALTIME_APP, Zeq_SourceType_Meeting_Camera, nullptr, &channel);
    PutSourceChannel(m_mutexChannel, m_pVideoSourceChannel, channel);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Init"
                             << ", m_pEngine->CreateVideoSourceChannel(m_uLabel, VYR_REALTIME_APP, "
                                "zeq::Zeq_SourceType_Meeting_Camera, NULL, &m_pVideoSourceChannel) return "
                             << ret << self(this));
        return ret;
    }
    if (!m_pVideoSourceChannel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Init"
                             << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Init, m_pVideoSourceChannel="
                        << static_cast<const void*>(m_pVideoSourceChannel) << self(this));
    return ZEQ_S_OK;
}

// The channel's answers are not read.
void CZeqLocalVideoTrack::ConfigureSourceChannel()
{
    (void)m_pVideoSourceChannel->SetNotifySink(static_cast<kodo::IVyrVideoSourceChannelNotifySink*>(this));
    (void)m_pVideoSourceChannel->SetCid(CallId());
    SetParamValue(m_pVideoSourceChannel, kodo::VYR_HARDWARE_ACCELERATOR, m_bEnableHardwareAccelerator ? 1 : 0);
    SetParamValue(m_pVideoSourceChannel, kodo::VYR_EXTERNAL_CODEC_TYPE, ZeqCodecType_Video1);
    auto params = std::make_unique<kodo::st_VyrSourceConfigParams>();
    std::memset(params.get(), 0, sizeof *params);
    (void)m_pVideoSourceChannel->GetConfigParams(params.get());
    params->uMode = 0;
    params->uNumLayers = sizeof kCameraLayers / sizeof kCameraLayers[0];
    for (size_t k = 0; k < params->uNumLayers; ++k) {
        kodo::st_VyrSourceLayerConfig& layer = params->stLayers[k];
        layer.uEnabled = 1;
        layer.uWidth = kCameraLayers[k].width;
        layer.uHeight = kCameraLayers[k].height;
        layer.fMaxFrameRate = kCameraLayers[k].frameRate;
        if (kCameraLayers[k].bitrate != 0)
            layer.uBitrate = kCameraLayers[k].bitrate;
    }
    (void)m_pVideoSourceChannel->SetConfigParams(params.get());
}

ZEQRESULT CZeqLocalVideoTrack::CreateVideoProcessor()
{
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    if (!hook) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Init"
                             << ", kodoApiRet return " << ZEQ_E_FAIL << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t ret = hook->KodoVyrCreateVideoProcessing(
        kProcessingKindCamera, nullptr, &m_pVideoProcessor, m_bEnableHardwareAccelerator ? 1u : 0u);
    hook.reset();
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Init"
                             << ", kodoApiRet return " << ret << self(this));
        return ret;
    }
    if (!m_pVideoProcessor) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Init"
                             << ", Invalid pointer, m_pVideoProcessor = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)m_pVideoProcessor->SetNotifySink(static_cast<kodo::IVyrVideoProcessingNotifySink*>(this));
    return ZEQ_S_OK;
}

// ---- teardown ----

CCaptureInstance* CZeqLocalVideoTrack::QueryCaptureInstance()
{
    return CZeqCameraAssistant::Instance()->QueryCaptureInstance(static_cast<kodo::IVyrVideoCapEngineSink*>(this));
}

CZeqObjectRef<CCaptureInstance> CZeqLocalVideoTrack::CaptureInstance()
{
    return CZeqObjectRef<CCaptureInstance>::Adopt(QueryCaptureInstance());
}

void CZeqLocalVideoTrack::DetachCaptureInstance()
{
    if (CCaptureInstance* instance = QueryCaptureInstance()) {
        (void)CZeqCameraAssistant::Instance()->DetachCaptureInstance(instance);
        instance->Release();
    }
}

void CZeqLocalVideoTrack::DeleteStartCameraTimer() { delete TakeStartCameraTimer(); }

ZEQRESULT CZeqLocalVideoTrack::UnInit()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Uninit begin" << self(this));
    // Before the camera goes down: a start under way elsewhere takes itself
    // back (UndoOvertakenStart).
    MarkTornDown();
    // A track the application has stopped, or let go of already, is no
    // misuse here: only a track that may still run is stopped, so that
    // Stop's lines stay for a Stop of the application's own.
    if (m_eState != ZeqTrackState_Stopped && m_eState != ZeqTrackState_Uninitialized)
        (void)Stop();
    // From here on no capture callback reaches the track.
    DetachCaptureInstance();
    ReleaseEffectFilters();
    if (IZeqMediaDevice* device = TakeCapDevice())
        device->Release();
    PutCodec(nullptr);
    // A processor the camera keeps (a refused removal) reports to no track.
    if (m_pVideoProcessor)
        (void)m_pVideoProcessor->SetNotifySink(nullptr);
    const ZEQRESULT result = ReleaseEngineObjects();
    if (m_pObserverManager) {
        (void)m_pObserverManager->removeObserverGroup<IZeqMediaCaptureObserver>();
        (void)m_pObserverManager->removeObserverGroup<IZeqRenderThreadObserver>();
        (void)m_pObserverManager->removeObserverGroup<IZeqLocalVideoTrackObserver>();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutexEntity);
        if (zeqStore::ITrackvaultEntity* entity = std::exchange(m_pTrackvaultEntity, nullptr))
            (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityVideo, CallId(), entity);
    }
    m_eState = ZeqTrackState_Uninitialized;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Uninit end" << self(this));
    return result;
}

// The channel goes back to the engine before the engine goes; no event is
// in the channel once it is taken out. Both are taken out under the channel
// lock, which the calls beside the teardown read them under; the deletion,
// which waits for a report of the channel under way, runs without it.
ZEQRESULT CZeqLocalVideoTrack::ReleaseEngineObjects()
{
    if (!HoldsEngine(m_mutexChannel, m_pEngine))
        return ZEQ_S_OK;
    const ZEQRESULT result =
        GiveBackSourceChannel(m_mutexChannel, m_pEngine, m_pVideoSourceChannel, "CZeqLocalVideoTrack::Uninit", this);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Uninit, release m_pEngine" << self(this));
    return result;
}

ZEQRESULT CZeqLocalVideoTrack::Stop()
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Stop begin, m_eState=" << static_cast<int32_t>(m_eState) << self(this));
    // A start under way (the state still stopped) sees the count and takes
    // itself back.
    if (CountStop() == ZeqTrackState_Stopped) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalVideoTrack::Stop, already stopped" << self(this));
        return ZEQ_S_OK;
    }
    return StopCamera();
}

ZEQRESULT CZeqLocalVideoTrack::StopCamera()
{
    DeleteStartCameraTimer();
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannel();
    if (!channel) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Stop"
                             << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    CCaptureInstance* instance = QueryCaptureInstance();
    if (!instance) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::Stop"
                             << ", Invalid pointer, pCaptureSource = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    if (const int32_t ret = channel->StopSend())
        ZEQ_TRACE_WARNING_LINE("CZeqLocalVideoTrack::Stop, video source channel stop send return error - "
                               << ret << self(this));
    if (const ZEQRESULT ret = instance->Stop())
        ZEQ_TRACE_WARNING_LINE("CZeqLocalVideoTrack::Stop, video capture engine stop return error - " << ret
                                                                                                      << self(this));
    (void)DetachAllRenders();
    (void)StopAllRenders();
    // The camera answers the same failure for a deliverer it does not have
    // (one the track's owner at the camera took off already) as for one it
    // keeps, so the answer is not read: a deliverer it keeps goes with the
    // camera's engine and reaches the track no more (the processor is cut
    // off the channel, and UnInit takes the processor's reports off the
    // track).
    (void)UndoCaptureChain(instance, channel.Get());
    (void)CZeqCameraAssistant::Instance()->DetachCaptureInstance(instance);
    instance->Release();
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Stop, release m_pVideoCapEngine" << self(this));
    m_uiMaxEncFramerate_STAT = 0;
    m_uiMaxEncWidth_STAT = 0;
    m_uiMaxEncHeight_STAT = 0;
    m_eState = ZeqTrackState_Stopped;
    m_bCameraRetryAllowed = true;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::Stop end, m_eState=" << static_cast<int32_t>(m_eState) << self(this));
    return ZEQ_S_OK;
}

// Takes the camera-to-channel chain apart again: the channel behind the
// processor, and the processor (or the portrait filter in front of it) at
// the camera; without a processor the channel sits at the camera itself.
ZEQRESULT CZeqLocalVideoTrack::UndoCaptureChain(CCaptureInstance* instance, kodo::IVyrVideoSourceChannel* channel)
{
    if (!m_pVideoProcessor)
        return instance->RemoveVideoDeliverer(channel);
    ZEQRESULT result = ZEQ_S_OK;
    RemoveBehind(m_pVideoProcessor, channel);
    kodo::IVyrVideoDeliverer* processor = DelivererOf(m_pVideoProcessor);
    const CZeqObjectRef<kodo::IVyrPortraitFilter> filter = PortraitFilter();
    if (m_bPortraitEffectAdded && filter) {
        if (kodo::IVyrVideoDeliverer* portrait = DelivererOf(filter.Get())) {
            result = instance->RemoveVideoDeliverer(portrait);
            portrait->Release();
        }
        RemoveBehind(filter.Get(), processor);
    } else if (processor) {
        result = instance->RemoveVideoDeliverer(processor);
    }
    if (processor)
        processor->Release();
    return result;
}

// ---- role, label and binding ----

ZEQRESULT CZeqLocalVideoTrack::GetTrackRole(ZeqTrackRole& eRole)
{
    return WriteOutReference(eRole, ZeqTrackRole_Local);
}

// The channel Init made for the old label stays.
ZEQRESULT CZeqLocalVideoTrack::SetTrackLabel(uint32_t uLabel)
{
    m_uLabel = uLabel;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::SetRTPChannel(velo::IRTPChannel* pRTPChannel)
{
    (void)VideoLayer::SetRTPChannel(pRTPChannel);
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> heldChannel = SourceChannel();
    kodo::IVyrVideoSourceChannel* const sourceChannel = heldChannel.Get();
    if (!sourceChannel) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetRTPChannel"
                             << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const int32_t ret = sourceChannel->SetRTPChannel(pRTPChannel);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetRTPChannel"
                             << ", m_pVideoSourceChannel->SetRTPChannel(pRTPChannel) return " << ret << self(this));
        return ret;
    }
    return ZEQ_S_OK;
}

// ---- observers ----

ZEQRESULT CZeqLocalVideoTrack::AddObserver(IZeqMediaCaptureObserver* pObserver) { return AddObserverOf(pObserver); }
ZEQRESULT CZeqLocalVideoTrack::RemoveObserver(IZeqMediaCaptureObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}
ZEQRESULT CZeqLocalVideoTrack::AddObserver(IZeqRenderThreadObserver* pObserver) { return AddObserverOf(pObserver); }
ZEQRESULT CZeqLocalVideoTrack::RemoveObserver(IZeqRenderThreadObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}
ZEQRESULT CZeqLocalVideoTrack::AddObserver(IZeqVideoRenderObserver* pObserver) { return AddObserverOf(pObserver); }
ZEQRESULT CZeqLocalVideoTrack::RemoveObserver(IZeqVideoRenderObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}
ZEQRESULT CZeqLocalVideoTrack::AddObserver(IZeqLocalVideoTrackObserver* pObserver) { return AddObserverOf(pObserver); }
ZEQRESULT CZeqLocalVideoTrack::RemoveObserver(IZeqLocalVideoTrackObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

// ---- what the camera issues build ----

ZEQRESULT CZeqLocalVideoTrack::NotImplemented(const char* operation)
{
    ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::" << operation << ", not implemented" << self(this));
    return ZEQ_E_NOTIMPL;
}

ZEQRESULT CZeqLocalVideoTrack::OnExternalRenderSizeChanged(int, int, int, int, void*)
{
    return NotImplemented("OnExternalRenderSizeChanged");
}

// The audio-only slots of the track interface.
ZEQRESULT CZeqLocalVideoTrack::StartCaptureEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoTrack::StopCaptureEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoTrack::StartPlaybackEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoTrack::StopPlaybackEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoTrack::DisposeAudioUnit4IOS() { return NotImplementedSlot(); }
ZEQRESULT CZeqLocalVideoTrack::MandatoryStartOrStopAudioUnit(bool) { return NotImplementedSlot(); }

} // namespace zeq
