#include "ZeqLocalScreenShareTrackNew.h"

#include <utility>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqTrace.h"
#include "trackvault/TrackvaultEntity.h"

namespace zeq {

namespace {

constexpr int32_t kTrackvaultEntityShare = 2;

} // namespace

const ShareMaxCaptureSize ShareMaxCaptureSizeTable[4] = {{2880, 1800}, {4096, 2160}, {5120, 2880}, {8192, 4320}};

CZeqLocalScreenShareTrackNew::CZeqLocalScreenShareTrackNew()
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_DETAIL, "CZeqLocalScreenShareTrackNew::CZeqLocalScreenShareTrackNew begin");
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::CZeqLocalScreenShareTrackNew end");
    m_nFPS.exchange(5);
    m_nFPSMax.exchange(5);
    m_bEnalbeSimulcastAVC = false;
}

CZeqLocalScreenShareTrackNew::~CZeqLocalScreenShareTrackNew()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalScreenShareTrackNew::~CZeqLocalScreenShareTrackNew begin," << TrackCid{m_uCallId}
                                                                                               << self(this));
    (void)UnInit();
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::~CZeqLocalScreenShareTrackNew end");
}

// ---- life cycle ----

ZEQRESULT CZeqLocalScreenShareTrackNew::UnInit()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalScreenShareTrackNew::Uninit begin" << TrackCid{m_uCallId} << self(this));
    // No configuration callback reaches the track once it comes apart, nor
    // any report of the encoder: both end in the capture engine, which goes
    // before the send layer lets the channel go.
    EndConfigSubscriptions();
    if (const SourceChannelRef channel = SourceChannel())
        (void)channel->SetNotifySink(nullptr);
    if (ScreenCapturer())
        (void)Stop();
    // A camera chosen but never shared still holds its device.
    (void)_FinitCameraCapturer();
    CloseScreenCapturer(true);
    (void)_DestroyScreenCapturer();
    // A source channel the engine keeps is the answer; the rest comes apart
    // all the same.
    const ZEQRESULT sent = SendLayer::UnInit();
    if (m_pObserverManager) {
        (void)m_pObserverManager->removeObserverGroup<IZeqLocalVideoTrackObserver>();
        (void)m_pObserverManager->removeObserverGroup<IZeqScreenCaptureEngineEventObserver>();
    }
    IZeqMediaSyncController* controller = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_SyncMutex);
        controller = m_pSyncController;
        m_pSyncController = nullptr;
    }
    if (controller)
        controller->Release();
    if (zeqStore::ITrackvaultEntity* entity = m_pTrackvaultEntity) {
        m_pTrackvaultEntity = nullptr;
        (void)zeqStore::releaseTrackvaultEntity(kTrackvaultEntityShare, m_uCallId, entity);
    }
    return sent;
}

// ---- the capture engine ----

ZEQRESULT CZeqLocalScreenShareTrackNew::_CreateScreenCapturer()
{
    // The old engine holds the track by plain pointers: it is stopped and
    // forgets the track before it goes, so that none of its threads can
    // reach the track afterwards.
    (void)_DestroyScreenCapturer();
    IZeqScreenCaptureEngine* const engine =
        m_bExternalCapturer ? ZeqCreateScreenExternalCaptureEngine(this) : ZeqCreateScreenCaptureEngine(this);
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::CreateScreenCapturer, create fail" << self(this));
        return ZEQ_E_OUTOFMEMORY;
    }
    const uint32_t callId = GetCallId();
    if (callId != zeqStore::kNoCallId)
        (void)engine->InitZeqConfig(callId, ZeqSessionType_ScreenShare, 1);
    (void)engine->AddObserver(static_cast<IZeqScreenCaptureEngineEventObserver*>(this));
    (void)engine->SetCaptureFps(static_cast<uint32_t>(_UpdateSetCaptureFps(m_nFPS.load())));
    (void)engine->SetShareContentType(m_eZeqContentType.load());
    if (m_eZeqScreenCaptureMode != ZeqScreenCaptureMode_Default)
        (void)engine->SetCaptureMode(m_eZeqScreenCaptureMode);
    (void)engine->EnableCaptureCheckDup(m_bCaptureCheckDup);
    (void)engine->EnableCapturerWindowBaseContent(m_bCapturerWindowBaseContent);
    (void)engine->DisableSystemAnimation(m_bDisableSystemAnimation);
    (void)engine->EnableCapturerExcludeMenuBar(m_bCapturerExcludeMenuBar);
    (void)engine->EnableCatchMagAPIException(m_bCatchMagAPIException);
    (void)engine->SetMagCapturerMaxExcludeWindowCount(m_iMagCapturerMaxExcludeWindowCount);
    const ShareMaxCaptureSize& maxSize = ShareMaxCaptureSizeOf(m_uMaxSharingVideoQuality);
    (void)engine->SetCaptureMaxFrameSize(maxSize.width, maxSize.height);
    // Another application thread may have put an engine in meanwhile: the
    // last one made stays, the other goes as a destroyed one would.
    TearDownScreenCapturer(ExchangeScreenCapturer(engine));
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_CreateScreenCapturer m_bExternalCapturer="
                                       << static_cast<int>(m_bExternalCapturer));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::_DestroyScreenCapturer()
{
    TearDownScreenCapturer(ExchangeScreenCapturer(nullptr));
    return ZEQ_S_OK;
}

CZeqObjectRef<IZeqScreenCaptureEngine> CZeqLocalScreenShareTrackNew::ScreenCapturer()
{
    std::lock_guard<std::mutex> lock(m_mutexScreenCapturer);
    return CZeqObjectRef<IZeqScreenCaptureEngine>(m_pScreenCapturer);
}

CZeqObjectRef<IZeqScreenCaptureEngine> CZeqLocalScreenShareTrackNew::ExchangeScreenCapturer(
    IZeqScreenCaptureEngine* engine)
{
    std::lock_guard<std::mutex> lock(m_mutexScreenCapturer);
    if (engine && m_bCapturerClosed)
        return CZeqObjectRef<IZeqScreenCaptureEngine>::Adopt(engine);
    return CZeqObjectRef<IZeqScreenCaptureEngine>::Adopt(std::exchange(m_pScreenCapturer, engine));
}

void CZeqLocalScreenShareTrackNew::CloseScreenCapturer(bool closed)
{
    std::lock_guard<std::mutex> lock(m_mutexScreenCapturer);
    m_bCapturerClosed = closed;
}

// Outside the lock: stopping the engine waits for a frame in delivery, and
// the frame's thread may be in the track asking for the engine.
void CZeqLocalScreenShareTrackNew::TearDownScreenCapturer(CZeqObjectRef<IZeqScreenCaptureEngine> engine)
{
    if (!engine)
        return;
    (void)engine->Stop();
    (void)engine->RemoveObserver(static_cast<IZeqScreenCaptureEngineEventObserver*>(this));
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_DestroyScreenCapturer, pScreenCapturer = "
                                       << static_cast<const void*>(engine.Get()));
}

bool CZeqLocalScreenShareTrackNew::_isScreenCapturer()
{
    if (m_eState == ZeqTrackState_Live)
        return m_pVideoCapEngine.load() == nullptr;
    return !m_bCameraDeviceChosen.load();
}

// ---- the send layer's constants ----

uint32_t CZeqLocalScreenShareTrackNew::GetSourceType() { return m_bShareOverVideoPipeline.load() ? 6 : 3; }
uint32_t CZeqLocalScreenShareTrackNew::GetExternalCodecType() { return 100; }
uint32_t CZeqLocalScreenShareTrackNew::GetVideoTrackType() { return 3; }

} // namespace zeq
