// The remote audio track's life cycle: Init, Start and the playback start
// and stop through the media engine's status sink, Stop, Pending, Restore,
// the release of the playback channel, the audio-unit and CSI requests and
// UnInit.
#include "ZeqRemoteAudioTrack.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>

#include "ZeqAudioStartAnswer.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqMediaDataPlaybackManager.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "ZeqStopwatch.h"
#include "corekit/clock.h"
#include "tavaudioengine/ITAVDeviceEnumerator.h"
#include "trackvault/TrackvaultEntity.h"
#include "velo/IRTPChannel.h"
#include "zeq/ZeqDeviceTypes.h"

namespace zeq {

namespace {

constexpr const char* kStatThreadName = "low-pri-stat";
// The audio-module option that names the call of the playback.
constexpr int32_t kAudioModuleCallIdOption = 3;
// The mixer of application clips sits at processing location 5 of the
// receive side.
constexpr int32_t kReceiveMixLocation = 5;
constexpr uint32_t kUnityVolume = 65535;
// The concealed-run histogram the engine fills per channel.
constexpr size_t kConcealRunEntries = 11;

// Kinds of the track's state metric.
constexpr uint32_t kMetricStarted = 3;
constexpr uint32_t kMetricStopped = 4;
constexpr uint32_t kMetricPending = 5;

} // namespace

CZeqRemoteAudioTrack::CZeqRemoteAudioTrack(std::weak_ptr<ITavAudioEngine> engine, IZeqExternalRef* externalRef)
    : m_pEngine(std::move(engine)), m_pExternalRef(externalRef)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::CZeqRemoteAudioTrack  begin" << self(this));
    m_eState = ZeqTrackState_Released;
    ClearStatCounters();
    m_pPlaybackManager = new (std::nothrow)
        CZeqMediaDataPlaybackManager(static_cast<ZeqMediaExternalProcessingLocation>(kReceiveMixLocation));
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::CZeqRemoteAudioTrack  end" << self(this));
}

CZeqRemoteAudioTrack::~CZeqRemoteAudioTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::~CZeqRemoteAudioTrack begin" << self(this));
    const auto engine = m_pEngine.lock();
    if (m_pPlaybackManager && m_pPlaybackManager->RegisteredFlag().load()) {
        CZeqMediaExternalProcessing* wrapper = GetMediaExternalProcessing(m_pPlaybackManager);
        if (engine && wrapper && engine->RemoveAudioDataExternalProcessing(wrapper, kReceiveMixLocation) == 0)
            wrapper->MarkUnregistered(kReceiveMixLocation);
        m_pPlaybackManager->RegisteredFlag().store(false);
    }
    if (engine)
        UnregisterEngineAdapters(*engine);
    (void)UnInit();
    // A track uninitialised before may still be bound, or its sink still
    // kept by a channel that refused to let it go: no channel may call the
    // sink of a track that is gone.
    if (!BindChannel(nullptr))
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::~CZeqRemoteAudioTrack, an RTP channel still keeps the track's sink"
                             << self(this));
    // A track never initialised may still have made a platform, and an
    // identity set after UnInit an entity.
    WithdrawPlaybackPlatform();
    ReleaseEntity();
    // UnInit has stopped the timer on its thread; should that have failed,
    // no tick may reach the members freed below.
    (void)m_statTimer.Cancel(false);
    {
        CRkMutexGuard guard(m_mutexAudioTrack);
        if (m_pSyncController) {
            m_pSyncController->Release();
            m_pSyncController = nullptr;
        }
    }
    m_pEngine.reset();
    (void)RemoveAllExternalAudioDataRenders();
    (void)DeleteAllMediaExternalProcessing();
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::~CZeqRemoteAudioTrack end" << self(this));
    delete m_pPlaybackManager;
    m_pPlaybackManager = nullptr;
}

ZEQRESULT CZeqRemoteAudioTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryTrackInterface(iid, ppInterface,
                               {{IID_IZeqRemoteAudioTrack, PrimaryPart()},
                                {IID_IZeqMediaSyncObject, static_cast<IZeqMediaSyncObject*>(this)},
                                {IID_IZeqRTPPackObject, PacketPart()},
                                {IID_IZeqExternalInputter, static_cast<IZeqExternalInputter*>(this)}});
}

uint64_t CZeqRemoteAudioTrack::ClockUs() { return static_cast<uint64_t>(timer_fact<corekit::tick_policy>::now()); }

ZEQRESULT CZeqRemoteAudioTrack::Init(const uint32_t& callId)
{
    if (m_bInited) {
        ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Init(), end" << TrackCid{callId} << self(this));
        return ZEQ_S_OK;
    }
    m_uQVFID4SI = 0;
    m_uCallId = callId;
    m_llLastRecvTime.store(0);
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::Init, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Init, Call ID = " << callId << self(this));
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::Init(), begin" << self(this));
    m_eState = ZeqTrackState_Init;
    if (!m_pObserverManager) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::Init"
                             << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)m_pObserverManager->addObserverGroup<IZeqRemoteAudioTrackObserver>();
    // The audio module learns the call of the playback: the call given here,
    // which the identity of a new track does not name yet (and a reused
    // track's identity names the previous call).
    if (const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create()) {
        char callIdText[16];
        const int length = std::snprintf(callIdText, sizeof callIdText, "%u", callId);
        if (length > 0)
            (void)hook->SetAudioEngineOption(kAudioModuleCallIdOption, callIdText, static_cast<uint32_t>(length));
    }
    if (!m_pStatThread) {
        (void)corekit::ARkThreadSingletonFactory::Instance()->GetSingletonThread(kStatThreadName, m_pStatThread, -1);
        if (!m_pStatThread) {
            ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::Init(): failed to GetSingletonThread a statics thread."
                                 << self(this));
            return ZEQ_E_FAIL;
        }
    }
    ZEQIdentity::m_uCallId = callId;
    m_uSessionType = 0;
    PublishIdentity();
    m_eState = ZeqTrackState_Stopped;
    m_bInited = true;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Init(), end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection dir)
{
    ZEQ_TRACE_INFO_LINE("zeq::CZeqRemoteAudioTrack::InitZeqConfig"
                        << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(sessionType))
                        << kv("dir", static_cast<int32_t>(dir)) << self(this));
    const ZEQRESULT configured = CZeqAudioTrack<IZeqRemoteAudioTrack>::InitZeqConfig(callId, sessionType, dir);
    PublishIdentity();
    if (configured != ZEQ_S_OK)
        return ZEQ_E_FAIL;
    if (const auto engine = m_pEngine.lock())
        (void)engine->InitCallConfig(callId, static_cast<int32_t>(sessionType), static_cast<int32_t>(dir));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::Start(bool bStartDevice)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::Start(), begin,bStartDevice = " << bStartDevice << self(this));
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::Start, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    ITAVDeviceEnumerator* enumerator = nullptr;
    (void)engine->GetDeviceEnumerator(&enumerator);
    int32_t count = 0;
    if (enumerator) {
        count = enumerator->GetPlaybackDeviceCount();
        enumerator->Release();
    }
    if (!m_track_audio_no_device) {
        if (!enumerator) {
            ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::Start, can't get device enumerator. " << self(this));
            return ZEQ_E_FAIL;
        }
        if (count < 1) {
            ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::Start, it hasn't any audio play devices, return error: "
                                 << ZEQ_E_AUDIO_NO_PLAYBACK_DEVICE << self(this));
            return ZEQ_E_AUDIO_NO_PLAYBACK_DEVICE;
        }
    }
    // A refused playback start has been traced; the track goes live all the
    // same, so that a later start of the device finds it playing.
    if (bStartDevice)
        (void)StartPlaybackEngine();
    m_eState = ZeqTrackState_Live;
    PushStateMetric(kMetricStarted, 0);
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Start(), end, there are " << count << " speakers in this system["
                                                                         << m_uQVFID4SI << "]" << self(this));
    return ZEQ_S_OK;
}

void CZeqRemoteAudioTrack::ClearStatCounters()
{
    m_uRecvBytes.store(0);
    m_uBitRate.store(0);
    m_bStatFlag.store(false);
    m_uStatCount.store(0);
}

// The call's playback is the remote tracks' together. A track holds it from
// an accepted start request to the one stop request that answers it, and
// counts in the engine's external reference meanwhile: the engine stops the
// playback at the stop of its last holder (and, when the audio engine counts
// starts and stops itself, pairs each start with its stop). The track counts
// before it asks for the start, so that the last other holder stopping
// meanwhile either leaves the playback running or has stopped it before
// this start comes; a refused start takes the count back without a stop
// request. The start's answer.
ZEQRESULT CZeqRemoteAudioTrack::AcquirePlayback()
{
    if (m_bHoldsPlayback.exchange(true))
        return ZEQ_S_OK;
    if (m_pExternalRef)
        (void)m_pExternalRef->AddExternalRef(this);
    const ZEQRESULT answer = m_pAudioTrackStatusSink->AudioTrackStatusChanged(AUDIO_REMOTETRACK_START, m_uCallId, 0);
    if (answer != ZEQ_S_OK) {
        if (m_pExternalRef)
            (void)m_pExternalRef->ReleaseExternalRef(this);
        m_bHoldsPlayback.store(false);
    }
    return answer;
}

// The stop request that answers the track's start; 0 for a track that holds
// no playback. With `request` false (the engine is letting go of the track)
// the track only stops counting.
ZEQRESULT CZeqRemoteAudioTrack::ReleasePlayback(bool request)
{
    if (!m_bHoldsPlayback.exchange(false))
        return ZEQ_S_OK;
    if (m_pExternalRef)
        (void)m_pExternalRef->ReleaseExternalRef(this);
    IZeqAudioTrackStatusSink* const sink = m_pAudioTrackStatusSink;
    return request && sink ? sink->AudioTrackStatusChanged(AUDIO_REMOTETRACK_STOP, m_uCallId, 0) : ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::StartPlaybackEngine()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::StartPlaybackEngine(), begin." << self(this));
    if (MaySendStatus()) {
        const ZEQRESULT answer = AcquirePlayback();
        if (answer != ZEQ_S_OK) {
            m_eState = ZeqTrackState_Error;
            const ZEQRESULT result = ZeqAudioStartFailure(answer, kZeqPlaybackStartRefused);
            ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::StartPlaybackEngine failed, fail code : "
                                 << answer << ", return error: " << result << self(this));
            return result;
        }
        m_eState = ZeqTrackState_Live;
    }
    ClearStatCounters();
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::StartPlaybackEngine(), ResetStatistic done." << self(this));
    if (m_pStatThread) {
        int posted = -1;
        corekit::IRkEventQueue* queue = m_pStatThread->GetEventQueue();
        auto* event = new (std::nothrow) CStartEvent(this);
        if (queue && event)
            posted = queue->PostEvent(event, 128, 0);
        else if (event)
            event->OnDestorySelf();
        ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::StartPlaybackEngine(): post start event to statics thread, ret = "
                            << posted << self(this));
    }
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::StartPlaybackEngine(), end." << self(this));
    return ZEQ_S_OK;
}

// Gives up the track's hold of the playback: the engine keeps it running
// for the other holders. A track that holds none asks for nothing, so that
// it never stops another track's playback.
ZEQRESULT CZeqRemoteAudioTrack::StopPlaybackEngine()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::StopPlaybackEngine(), begin." << self(this));
    const ZEQRESULT result = ReleasePlayback(true);
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::StopPlaybackEngine(), end, ret="
                        << ", ret=" << result << self(this));
    return result;
}

// Hands the stop event to the statistics thread, which runs it before this
// returns; the queue's answer. The lines name the operation that stops.
ZEQRESULT CZeqRemoteAudioTrack::HandOverStopEvent(const StopEventLines& lines)
{
    auto* event = new (std::nothrow) CStopEvent(this);
    if (!event) {
        ZEQ_TRACE_ERROR_LINE(lines.allocationFailed << self(this));
        return ZEQ_E_OUTOFMEMORY;
    }
    corekit::IRkEventQueue* queue = m_pStatThread->GetEventQueue();
    int sent = -1;
    if (queue)
        sent = queue->SendEvent(event, 0);
    else
        event->OnDestorySelf();
    if (sent != 0)
        ZEQ_TRACE_ERROR_LINE(lines.sendFailed << self(this));
    return sent;
}

ZEQRESULT CZeqRemoteAudioTrack::Stop()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::Stop(), begin" << self(this));
    if (m_pStatThread)
        (void)HandOverStopEvent({"CZeqRemoteAudioTrack::Stop(): failed to send stop event to sending thread.",
                                 "CZeqRemoteAudioTrack::Stop(), failed to allocate stop event"});
    m_eState = ZeqTrackState_Uninitialized;
    m_nPlayAngle.store(0);
    m_llLastRecvTime.store(0);
    (void)ReleasePlaybackChannel();
    m_uMainChannelVolume.store(kUnityVolume);
    m_uSIChannelVolume.store(kUnityVolume);
    m_bResumePlayback.store(false);
    (void)ReleasePlayback(true);
    if (m_pEngine.lock())
        PushStateMetric(kMetricStopped, 0);
    else
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::Stop, audio engine is NULL" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Stop(), end[" << m_uQVFID4SI << "]" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::ReleasePlaybackChannel()
{
    std::lock_guard<std::recursive_mutex> channelGuard(m_mutexPlaybackChannel);
    const uint32_t label = m_uLabel;
    const int32_t channel = m_iPlaybackChannelID.load();
    if (const auto engine = m_pEngine.lock(); engine && channel >= 0) {
        TavAEConcealmentMetrics metrics;
        metrics.concealRuns.assign(kConcealRunEntries, 0);
        (void)engine->GetConcealmentMetrics(channel, metrics);
        FoldReleasedChannel(metrics);
        (void)engine->DeletePlaybackChannel(channel);
    }
    ZEQ_TRACE_INFO_LINE(
        "CZeqRemoteAudioTrack::ReleasePlaybackChannel, channel ID = "
        << channel << kv("m_releasedChannelActiveSpeechTime", m_releasedTotals.uActiveSpeechTime)
        << ", track label = " << label << ", released channel concealed time = " << m_releasedTotals.uConcealedTime
        << ", released channel max concealed time = " << m_releasedTotals.uMaxConcealedTime << self(this));
    m_llLastRecvTime.store(0);
    m_iPlaybackChannelID.store(-1);
    return ZEQ_S_OK;
}

void CZeqRemoteAudioTrack::FoldReleasedChannel(const TavAEConcealmentMetrics& metrics)
{
    ZeqReleasedChannelTotals& totals = m_releasedTotals;
    totals.uConcealedTime += metrics.uConcealedMs;
    totals.uMaxConcealedTime = std::max(totals.uMaxConcealedTime, metrics.uMaxConcealedMs);
    totals.uActiveSpeechTime = metrics.uActiveSpeechMs;
    totals.uInterruptCount += metrics.uInterruptCount;
    totals.uMaxBufferDelay = std::max(totals.uMaxBufferDelay, metrics.uMaxBufferDelayMs);
    for (size_t i = 0; i < 4; ++i)
        totals.uLossBursts[i] = static_cast<uint16_t>(totals.uLossBursts[i] + metrics.aLossBursts[i]);
    totals.uConcealedFrames[0] = static_cast<uint16_t>(totals.uConcealedFrames[0] + metrics.uCodecConcealedFrames);
    totals.uConcealedFrames[1] = static_cast<uint16_t>(totals.uConcealedFrames[1] + metrics.uSilenceConcealedFrames);
}

ZeqReleasedChannelTotals CZeqRemoteAudioTrack::ReleasedChannelTotals() const
{
    std::lock_guard<std::recursive_mutex> channelGuard(m_mutexPlaybackChannel);
    return m_releasedTotals;
}

ZEQRESULT CZeqRemoteAudioTrack::Pending()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Pending(), m_eState = " << static_cast<int32_t>(m_eState) << self(this));
    if (m_eState != ZeqTrackState_Live)
        return ZEQ_S_OK;
    m_eState = ZeqTrackState_PlaybackPending;
    // A parked track holds no playback; Restore takes up its hold again.
    m_bResumePlayback.store(m_bHoldsPlayback.load());
    (void)ReleasePlayback(true);
    (void)ReleasePlaybackChannel();
    if (m_pEngine.lock())
        PushStateMetric(kMetricPending, 0);
    else
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::Pending(), audio engine is NULL" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::Restore()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Restore(), m_eState = " << static_cast<int32_t>(m_eState) << self(this));
    if (m_eState != ZeqTrackState_PlaybackPending)
        return ZEQ_S_OK;
    if (m_bResumePlayback.exchange(false) && MaySendStatus()) {
        const ZEQRESULT answer = AcquirePlayback();
        if (answer != ZEQ_S_OK)
            ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::Restore(), playback start refused: " << answer << self(this));
    }
    ClearStatCounters();
    m_uLastTickMs.store(ClockMs());
    m_llLastRecvTime.store(0);
    // A statistics tick that finds the track live again (OnTimer's acquire
    // load) finds the counters reset above too, not the last receive time
    // from before the pause.
    m_eState.StoreRelease(ZeqTrackState_Live);
    PushStateMetric(kMetricStarted, 0);
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Restore(), end! m_uQVFID4SI[" << m_uQVFID4SI << "]" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::PausePlaybackAudio(bool bPause)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::PausePlaybackAudio(),bPause" << bPause << self(this));
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::PausePlaybackAudio, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    const int32_t answer = engine->PausePlayback(bPause);
    if (answer != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::PausePlaybackAudio, error,ret:" << answer << self(this));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

namespace {

// One CSI request: the engine's answer folded to 0 or ZEQ_E_FAIL.
template <class F>
ZEQRESULT CsiRequest(const std::weak_ptr<ITavAudioEngine>& weak, const char* operation, const void* track, F&& call)
{
    const auto engine = weak.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::" << operation << ", audio engine is NULL" << self(track));
        return ZEQ_E_FAIL;
    }
    const int32_t answer = call(*engine);
    if (answer != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::" << operation << ", error,ret:" << answer << self(track));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

} // namespace

ZEQRESULT CZeqRemoteAudioTrack::SetCsi4Playback(uint32_t* pCsi, uint32_t uCount, bool bFlag)
{
    return CsiRequest(m_pEngine, "SetCsi4Playback", this,
                      [&](ITavAudioEngine& engine) { return engine.SetCsi4Playback(pCsi, uCount, bFlag); });
}

ZEQRESULT CZeqRemoteAudioTrack::ResetCsiStatus4Playback()
{
    return CsiRequest(m_pEngine, "ResetCsiStatus4Playback", this,
                      [](ITavAudioEngine& engine) { return engine.ResetCsiStatus4Playback(); });
}

ZEQRESULT CZeqRemoteAudioTrack::SetCsi4Stream(uint32_t* pCsi, uint32_t uCount, bool bFlag, uint32_t uValue)
{
    return CsiRequest(m_pEngine, "SetCsi4Stream", this,
                      [&](ITavAudioEngine& engine) { return engine.SetCsi4Stream(pCsi, uCount, bFlag, uValue); });
}

ZEQRESULT CZeqRemoteAudioTrack::ResetCsiStatus4Stream()
{
    return CsiRequest(m_pEngine, "ResetCsiStatus4Stream", this,
                      [](ITavAudioEngine& engine) { return engine.ResetCsiStatus4Stream(); });
}

ZEQRESULT CZeqRemoteAudioTrack::AudioUnitRequest(AUDIOTRACKSTATUS status)
{
    if (!MaySendStatus())
        return ZEQ_E_FAIL;
    return m_pAudioTrackStatusSink->AudioTrackStatusChanged(status, m_uCallId, 0) == ZEQ_S_OK ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqRemoteAudioTrack::DisposeAudioUnit4IOS()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::DisposeAudioUnit4IOS(), begin." << self(this));
    return AudioUnitRequest(AUDIO_REMOTETRACK_DISPOSE);
}

ZEQRESULT CZeqRemoteAudioTrack::SpecialInit4RemoteAudioTrack()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::SpecialInit4RemoteAudioTrack()" << self(this));
    return AudioUnitRequest(AUDIO_REMOTETRACK_SPECIALINIT);
}

ZEQRESULT CZeqRemoteAudioTrack::MandatoryStartOrStopAudioUnit(bool bStart)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::MandatoryStartOrStopAudioUnit(),bStart" << bStart << self(this));
    return AudioUnitRequest(bStart ? AUDIO_REMOTETRACK_MANDATORY_START : AUDIO_REMOTETRACK_MANDATORY_STOP);
}

ZEQRESULT CZeqRemoteAudioTrack::SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink)
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::SetAudioTrackStatusSink, pSink = " << static_cast<const void*>(pSink)
                                                                                  << self(this));
    if (!pSink)
        return ZEQ_E_POINTER;
    m_pAudioTrackStatusSink = pSink;
    return ZEQ_S_OK;
}

void CZeqRemoteAudioTrack::DetachFromMediaEngine()
{
    (void)ReleasePlayback(false);
    m_pAudioTrackStatusSink = nullptr;
    m_pExternalRef = nullptr;
}

ZEQRESULT CZeqRemoteAudioTrack::GetTrackLabel(uint32_t& label) { return WriteOutReference(label, m_uLabel); }

ZEQRESULT CZeqRemoteAudioTrack::SetTrackLabel(uint32_t label)
{
    m_uLabel = label;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::OnRefAdded(unsigned int) { return ZEQ_S_OK; }

// The track whose release empties the count sends its stop request right
// after (ReleasePlayback); a second one here would stop a playback that a
// track starting meanwhile holds.
ZEQRESULT CZeqRemoteAudioTrack::OnRefReleased(unsigned int count)
{
    if (count == 0 && m_pAudioTrackStatusSink)
        ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::OnRefReleased, stop audio playback" << self(this));
    return ZEQ_S_OK;
}

void CZeqRemoteAudioTrack::ReleaseEntity()
{
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    if (!m_pTrackvaultEntity)
        return;
    (void)zeqStore::releaseTrackvaultEntity(EntityKind(), IdentityCallId(), m_pTrackvaultEntity);
    m_pTrackvaultEntity = nullptr;
}

// Without the audio engine the track still lets go of its timer, thread,
// RTP channel, entity and observer group: a track that outlives the engine
// of its call must not keep a timer ticking or a channel calling it.
ZEQRESULT CZeqRemoteAudioTrack::UnInit()
{
    if (!m_bInited) {
        ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Uninit(), end" << self(this));
        return ZEQ_S_OK;
    }
    const bool engineAlive = static_cast<bool>(m_pEngine.lock());
    if (!engineAlive)
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::UnInit, audio engine is NULL" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Uninit(), begin, m_eState:" << static_cast<int32_t>(m_eState)
                                                                           << self(this));
    (void)Stop();
    m_uQVFID4SI = 0;
    ReleaseEntity();
    (void)BindChannel(nullptr);
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Uninit, delete playback channel" << self(this));
    if (m_pObserverManager)
        (void)m_pObserverManager->removeObserverGroup<IZeqRemoteAudioTrackObserver>();
    m_pExternalRef = nullptr;
    if (m_pStatThread) {
        (void)HandOverStopEvent({"CZeqRemoteAudioTrack::Uninit(): failed to send stop event to sending thread.",
                                 "CZeqRemoteAudioTrack::Uninit(), failed to allocate stop event"});
        (void)corekit::ARkThreadSingletonFactory::ResleseSingletonThread(kStatThreadName, m_pStatThread);
        m_pStatThread = nullptr;
    }
    WithdrawPlaybackPlatform();
    m_llLastRecvTime.store(0);
    m_uCallId = 0xFFFFFFFFu;
    m_eState = ZeqTrackState_Released;
    m_bInited = false;
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::Uninit(), end" << self(this));
    return engineAlive ? ZEQ_S_OK : ZEQ_E_FAIL;
}

} // namespace zeq
