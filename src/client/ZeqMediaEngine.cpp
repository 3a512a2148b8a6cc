#include "ZeqMediaEngine.h"

#include "ZeqAudioCodecEnumerator.h"
#include <new>

#include "ZeqFuncTracer.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqMediaSession.h"
#include "ZeqMediaSyncBox.h"
#include "ZeqMediaVocabulary.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"

// The engine's entry/exit tracer for the enclosing operation.
#define ZEQ_ENGINE_TRACER(argsStream) ZEQ_FUNC_TRACER(TraceFunctionText(__PRETTY_FUNCTION__, __LINE__), argsStream)

namespace zeq {

namespace {
// Shared by every engine of the process; read when an audio environment is
// made.
std::atomic<bool> g_bEnableGlobalAudioDeviceEnum{true};

constexpr int32_t kAudioOption1001 = 1001;
} // namespace

CZeqMediaEngine::CZeqMediaEngine(bool bSharedEngine, uint32_t callId)
    : zeqStore::ZeqConfigHelper(callId),
      m_bSharedEngine(bSharedEngine),
      m_callId(callId),
      m_eVideoEngineType(static_cast<ZeqEngineType>(0))
{
    ZEQ_ENGINE_TRACER("");
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::CZeqMediaEngine, end" << kv("m_bSharedEngine", m_bSharedEngine)
                                                                << kv("m_callId", m_callId) << self(this));
}

CZeqMediaEngine::~CZeqMediaEngine()
{
    ZEQ_ENGINE_TRACER("");
    Uninit();
}

std::string CZeqMediaEngine::TraceFunctionText(const char* signature, int line) const
{
    std::string text = ZEQ_TRACE_TEXT(ZeqQualifiedName(signature) << ",line=" << line);
    if (m_callId != 0)
        text += ZEQ_TRACE_TEXT(" [cid=" << m_callId << "]");
    return text + ZEQ_TRACE_TEXT(self(this));
}

ZEQRESULT CZeqMediaEngine::NotImplemented(const char* operation) const
{
    ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::" << operation << ", not implemented" << self(this));
    return ZEQ_E_NOTIMPL;
}

ZEQRESULT CZeqMediaEngine::StoreFlag(const char* line, bool& member, bool value)
{
    member = value;
    ZEQ_TRACE_INFO_LINE(line << member << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaEngine, IZeqMediaEngineInternal)
    return QueryUnknown(static_cast<IZeqMediaEngineInternal*>(this), iid, ppInterface);
}

// ---- devices, notifiers and controllers ----

ZEQRESULT CZeqMediaEngine::GetSystemDefaultDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType, IZeqMediaDevice**)
{
    ZEQ_ENGINE_TRACER("");
    if (eMediaType != ZeqMediaType_Audio)
        return ZEQ_E_NOTIMPL;
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::GetSystemDefaultCommunicationDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType,
                                                               IZeqMediaDevice**)
{
    ZEQ_ENGINE_TRACER("");
    if (eMediaType != ZeqMediaType_Audio)
        return ZEQ_E_NOTIMPL;
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateMediaDeviceEnumerator(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                       IZeqMediaDeviceEnumerator**)
{
    ZEQ_ENGINE_TRACER("");
    const bool camera = eMediaType == ZeqMediaType_Video && static_cast<int32_t>(eDirection) == 0;
    if (eMediaType != ZeqMediaType_Audio && !camera)
        return ZEQ_E_NOTIMPL;
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateMediaDevicesNotifier(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                      IZeqMediaDeviceNotifier**)
{
    ZEQ_ENGINE_TRACER("");
    const bool camera = eMediaType == ZeqMediaType_Video && static_cast<int32_t>(eDirection) == 0;
    if (eMediaType != ZeqMediaType_Audio && !camera)
        return ZEQ_E_NOTIMPL;
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateAudioVolumeController(IZeqAudioVolumeController**, ZeqDeviceInOutType eType)
{
    ZEQ_ENGINE_TRACER("" << kv("iType", static_cast<int32_t>(eType)));
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateScreenSourceEnumerator(IZeqScreenSourceEnumerator**, ZeqScreenSourceType, bool)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateAudioDeviceManager(IZeqAudioDeviceManager** ppManager)
{
    ZEQ_ENGINE_TRACER("");
    return ppManager ? NotImplemented(__func__) : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaEngine::CreateWindowEnumerator(IZeqWindowEnumerator**)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateAudioDeviceController(IZeqAudioDeviceController**)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateRingTone(IZeqRingTone**, EnumRingToneType)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateAudioRecord(IZeqAudioRecord**)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateAudioEngineStatusNotifier(IZeqAudioEngineStatusNotifier**)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateMediaFileCapturer(IZeqMediaFileCapturer** ppCapturer)
{
    ZEQ_ENGINE_TRACER("");
    return ppCapturer ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateMediaFileRenderer(IZeqMediaFileRenderer** ppRenderer)
{
    ZEQ_ENGINE_TRACER("");
    return ppRenderer ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateMediaInfoGetter(ZeqMediaType eMediaType, IZeqMediaInfoGetter** ppGetter)
{
    ZEQ_ENGINE_TRACER("");
    if (!ppGetter)
        return ZEQ_E_INVALIDARG;
    if (eMediaType != ZeqMediaType_Audio && eMediaType != ZeqMediaType_Video)
        return ZEQ_E_OUTOFMEMORY;
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateNetworkIndicator(IZeqNetworkIndicator**)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

// ---- sessions, tracks and codec lists ----

ZEQRESULT CZeqMediaEngine::CreateMediaSession(ZeqSessionType eType, IZeqMediaSession** ppSession)
{
    ZEQ_ENGINE_TRACER(" " << ZeqSessionTypeLabel(eType));
    if (!ppSession)
        return ZEQ_E_INVALIDARG;
    auto* session = new (std::nothrow) CZeqMediaSession(eType, m_callId);
    if (!session)
        return ZEQ_E_OUTOFMEMORY;
    session->AddRef();
    if (session->Init() != ZEQ_S_OK) {
        session->Release();
        return ZEQ_E_FAIL;
    }
    *ppSession = session;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateMediaSyncBox(IZeqMediaSyncBox** ppSyncBox)
{
    ZEQ_ENGINE_TRACER("");
    return CreateZeqMediaSyncBox(ppSyncBox);
}

ZEQRESULT CZeqMediaEngine::CreateLocalVideoTrack(IZeqLocalVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateLocalAudioTrack(IZeqLocalAudioTrack**)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateLocalVideoExternalTrack(IZeqLocalVideoExternalTrack** ppTrack, ZeqSourceType)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateLocalAudioExternalTrack(IZeqLocalAudioTrack**, bool)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateRemoteVideoTrack(IZeqRemoteVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateRemoteAudioTrack(IZeqRemoteAudioTrack**)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateVideoPreviewTrack(IZeqVideoPreviewTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateLocalGamestateTrack(IZeqGamestateTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateRemoteGamestateTrack(IZeqGamestateTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateMediaCodecEnumerator(ZeqMediaType eMediaType, IZeqMediaCodecEnumerator** ppEnumerator)
{
    ZEQ_ENGINE_TRACER("" << kv("eMediaType", eMediaType));
    if (!ppEnumerator)
        return ZEQ_E_POINTER;
    if (eMediaType == ZeqMediaType_Video || eMediaType == ZeqMediaType_Gamestate)
        return NotImplemented(__func__);
    if (eMediaType != ZeqMediaType_Audio)
        return ZEQ_E_NOTIMPL;
    // The list works on the audio engine of the call's audio environment;
    // without one there is no audio engine to be had.
    std::weak_ptr<ITavAudioEngine> audioEngine;
    {
        CRkMutexGuard guard(m_EngineMutex);
        if (!m_pAudioEngineWrapper) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::CreateMediaCodecEnumerator, no audio environment" << self(this));
            return ZEQ_E_POINTER;
        }
        audioEngine = m_pAudioEngineWrapper->GetAudioEngine();
    }
    IZeqMediaCodecEnumerator* list = CreateAudioCodecEnumerator(std::move(audioEngine));
    if (!list)
        return ZEQ_E_FAIL;
    *ppEnumerator = list;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::CreateLocalScreenShareTrack(IZeqLocalScreenShareTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateRemoteScreenShareTrack(IZeqRemoteVideoTrack** ppTrack)
{
    ZEQ_ENGINE_TRACER("");
    return ppTrack ? NotImplemented(__func__) : ZEQ_E_POINTER;
}

// There is no screen-share external track to make; a valid out-pointer is
// left as it is.
ZEQRESULT CZeqMediaEngine::CreateLocalScreenExternalTrack(IZeqLocalScreenShareExternalTrack** ppTrack)
{
    return ppTrack ? ZEQ_S_OK : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaEngine::CreateLocalAudioSharingTrack(IZeqLocalAudioTrack**)
{
    ZEQ_ENGINE_TRACER("");
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::CreateLocalScreenShareDataTrack(IZeqDataTrack**) { return ZEQ_E_NOTIMPL; }

ZEQRESULT CZeqMediaEngine::CreateRemoteScreenShareDataTrack(IZeqDataTrack**) { return ZEQ_E_NOTIMPL; }

// ---- settings kept by the engine ----

bool CZeqMediaEngine::IsHDAudioEnabled() { return m_bEnableHDAudio; }

ZEQRESULT CZeqMediaEngine::SetIOSVPIOEnable(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetIOSVPIOEnable m_bEnableIOSVPIO=", m_bEnableIOSVPIO, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetIOSSessionControlDisable(bool bDisable)
{
    return StoreFlag("CZeqMediaEngine::SetIOSSessionControlDisable m_bDisableIOSAudioSessionCtrl=",
                     m_bDisableIOSAudioSessionCtrl, bDisable);
}

ZEQRESULT CZeqMediaEngine::SetDRAVAECEnable(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetDRAVAECEnable m_bEnableDRAVAEC=", m_bEnableDRAVAEC, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetCaptureRawDataEnable(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetCaptureRawDataEnable m_bEnableRawDataforCapture=",
                     m_bEnableRawDataforCapture, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetPlaybackRawDataEnable(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetPlaybackRawDataEnable m_bEnableRawDataforplayback=",
                     m_bEnableRawDataforplayback, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetTrainSolutionFlag(bool bEnable)
{
    return StoreFlag("CZeqMediaEngine::SetTrainSolutionFlag m_bEnableTainSolution=", m_bEnableTainSolution, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetVideoEngineType(ZeqEngineType eType)
{
    m_eVideoEngineType = eType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::EnableGlobalAudioDeviceEnumerator(bool bEnable)
{
    g_bEnableGlobalAudioDeviceEnum.store(bEnable);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::IsGlobalDeviceAudioEnumeratorEnabled(bool& bEnable)
{
    bEnable = g_bEnableGlobalAudioDeviceEnum.load();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::IsSCKAudioSharingOnMacEnabled(bool& bEnable)
{
    bEnable = m_bEnableSCKAudioSharingOnMac;
    return ZEQ_S_OK;
}

// Settings of other platforms that this one does not have.
ZEQRESULT CZeqMediaEngine::SetAudioMode(int) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::SetAudioCaptureMethod(int) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::GetAudioCaptureMethod(int&) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::SetAudioPlaybackMethod(int) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::GetAudioPlaybackMethod(int&) { return ZEQ_E_NOTIMPL; }
ZEQRESULT CZeqMediaEngine::GetSoundEffectState4Device(const IZeqMediaDevice&, bool&, long) { return ZEQ_S_OK; }

// ---- settings that reach the call's audio engine ----

ZEQRESULT CZeqMediaEngine::SetFixedAudioProcessingArch(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetEnalbeHDAudio(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetCommunicationDeviceAsDefault(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::IsCommunicationDeviceAsDefault(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetAudioEngineInfo(void*, int, ZeqMediaInfo_AudioEngine) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::EnableReserveDelayForRTX(int) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetEnableDAGC(bool, bool, ZeqDAGCType) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetEnableBNRAGC(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetEnableMeasureSNR(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetEnableMeasureSNR(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetEnableRxCallBNR(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetEnableRxCallBNR(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetPlaybackCapabilityBNR(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetPlaybackCapabilityBNR(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetPlaybackCapabilityBWE(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetPlaybackCapabilityBWE(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetEnableRxSpeechEnhancements(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetEnableRxSpeechEnhancements(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetAudioDeviceSettings(const std::string&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig&)
{
    return NotImplemented(__func__);
}
ZEQRESULT CZeqMediaEngine::SetEnableStereoContentAudio(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetEnableStereoContentAudio(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetPlaybackCNGFlag(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetPlaybackCNGFlag(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetBypassPlaybackNR(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::EnableStereoTSM(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::IsStereoTSMEnabled(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::EnableWatermark(bool, const char*, unsigned, const char*, unsigned)
{
    return NotImplemented(__func__);
}
ZEQRESULT CZeqMediaEngine::IsWatermarkEnabled(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetBypassPlaybackNR(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::EnableIntelSSTDriverSupport(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::IsIntelSSTDriverSupport(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::UpdateAudioDPC(NEW_DPC_AUDIO_MODULE, bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetAudioSPCStatus(int) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetBypassWindowsAPO(EnmBypassWindowsAPOMode, unsigned) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::GetBypassWindowsAPO(EnmBypassWindowsAPOMode&, unsigned&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::EnableBypassWindowsAPOAllowList(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::IsBypassWindowsAPOAllowListEnabled(bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::EnableSCKAudioSharingOnMac(bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::EnableAutoAudioDucking(const bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::EnableGatherAudioDriverInfo(const bool&) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::SetMultiMicProximityGroup(uint8_t, bool) { return NotImplemented(__func__); }
ZEQRESULT CZeqMediaEngine::ProcessMultiMicLurnToken(uint64_t, uint8_t) { return NotImplemented(__func__); }

void CZeqMediaEngine::SetAudioStaticPerfLevel(int) { (void)NotImplemented(__func__); }

int CZeqMediaEngine::GetAudioStaticPerfLevel()
{
    (void)NotImplemented(__func__);
    return -1;
}

int CZeqMediaEngine::GetAudioSPCStatus()
{
    (void)NotImplemented(__func__);
    return ZEQ_E_FAIL;
}

// ---- audio information and options: answered here while the call has no
// audio environment ----

ZEQRESULT CZeqMediaEngine::GetAudioEngineInfo(void* pInfo, int, ZeqMediaInfo_AudioEngine)
{
    if (!pInfo || !IsAudioEnvironmentInited())
        return ZEQ_E_POINTER;
    return NotImplemented(__func__);
}

bool CZeqMediaEngine::VoiceQualityIndicatorinZEQClient(ZeqVoiceQualityIndicator&)
{
    if (!IsAudioEnvironmentInited())
        return false;
    (void)NotImplemented(__func__);
    return false;
}

ZEQRESULT CZeqMediaEngine::ResetAudioReceiveMetrics()
{
    if (!IsAudioEnvironmentInited())
        return ZEQ_S_FALSE;
    return NotImplemented(__func__);
}

ZEQRESULT CZeqMediaEngine::SetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize)
{
    if (!pValue || uSize == 0)
        return ZEQ_E_INVALIDARG;
    ZEQRESULT result = ZEQ_E_INVALIDARG;
    if (static_cast<int32_t>(eOption) == kAudioOption1001 && uSize == 1) {
        m_bAudioOption1001 = *static_cast<const uint8_t*>(pValue) != 0;
        result = ZEQ_S_OK;
    }
    if (IsAudioEnvironmentInited())
        result = NotImplemented(__func__);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetOption, option = " << static_cast<int32_t>(eOption) << kv("res", result)
                                                                << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::GetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize)
{
    if (!pValue || uSize == 0)
        return ZEQ_E_INVALIDARG;
    ZEQRESULT result = ZEQ_E_INVALIDARG;
    if (static_cast<int32_t>(eOption) == kAudioOption1001 && uSize == 1) {
        *static_cast<uint8_t*>(pValue) = m_bAudioOption1001 ? 1 : 0;
        result = ZEQ_S_OK;
    }
    if (IsAudioEnvironmentInited())
        result = NotImplemented(__func__);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::GetOption, option = " << static_cast<int32_t>(eOption) << kv("res", result)
                                                                << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::AudioTrackStatusChanged(AUDIOTRACKSTATUS eStatus, uint32_t callId, long reserved)
{
    ZEQ_ENGINE_TRACER("" << kv("eStatus", eStatus) << ", Sender CallID = " << callId << ", reserver = " << reserved
                         << kv("m_bAudioLocalTrackStarted", m_bAudioLocalTrackStarted.load())
                         << kv("m_bAudioRemoteTrackStarted", m_bAudioRemoteTrackStarted.load())
                         << ", Receiver CallID = " << m_callId);
    if (!IsAudioEnvironmentInited())
        return ZEQ_E_FAIL;
    if (callId != m_callId)
        return ZEQ_S_FALSE;
    return NotImplemented(__func__);
}

// ---- the audio environment ----

bool CZeqMediaEngine::IsAudioEnvironmentInited()
{
    CRkMutexGuard guard(m_EngineMutex);
    return static_cast<bool>(m_pAudioEngineWrapper);
}

void CZeqMediaEngine::Uninit()
{
    ZEQ_ENGINE_TRACER("");
    (void)UninitAudioEnvironment();
}

ZEQRESULT CZeqMediaEngine::UninitAudioEnvironment()
{
    ZEQ_ENGINE_TRACER("");
    CRkMutexGuard guard(m_EngineMutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::UninitAudioEnvironment, lock failed" << self(this));
        return ZEQ_S_OK;
    }
    if (!m_pAudioEngineWrapper)
        return ZEQ_S_OK;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::UninitAudioEnvironment,m_bAudioDTMFStarted = "
                        << m_bAudioDTMFStarted.load() << ", m_bAudioLocalTrackStarted = "
                        << m_bAudioLocalTrackStarted.load() << ", m_bAudioRemoteTrackStarted = "
                        << m_bAudioRemoteTrackStarted.load() << ", m_bAudioSharingTrackStarted = "
                        << m_bAudioSharingTrackStarted.load() << self(this));
    if (!m_bAudioEngineCountEnable.load()) {
        if (m_bAudioDTMFStarted.load())
            (void)m_pAudioEngineWrapper->StopPlayback();
        if (m_bAudioLocalTrackStarted.load())
            (void)m_pAudioEngineWrapper->StopCapture(m_iRecordChannelId);
        if (m_bAudioRemoteTrackStarted.load())
            (void)m_pAudioEngineWrapper->StopPlayback();
        if (m_bAudioSharingTrackStarted.load())
            (void)m_pAudioEngineWrapper->StopAudioSharing();
    }
    m_pAudioEngineWrapper.reset();
    if (auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
        (void)hook->ReleaseInstance(m_callId);
    return ZEQ_S_OK;
}

} // namespace zeq
