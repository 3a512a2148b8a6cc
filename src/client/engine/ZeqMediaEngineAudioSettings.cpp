#include "ZeqMediaEngine.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <string_view>

#include "ZeqAudioCodecEnumerator.h"
#include <new>

#include "ZeqAudioEngineMetrics.h"
#include "ZeqAudioDeviceController.h"
#include "ZeqAudioDeviceEnumerator.h"
#include "ZeqAudioDeviceManager.h"
#include "ZeqAudioDeviceNotifier.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "ZeqNetworkIndicatorImp.h"
#include "ZeqFuncTracer.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqMediaSession.h"
#include "ZeqMediaSyncBox.h"
#include "ZeqMediaVocabulary.h"
#include "ZeqMutexGuard.h"
#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAudioEngineInst.h"

#include "ZeqMediaEngineShared.h"

namespace zeq {

using namespace engine_detail;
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
    return StoreFlag(
        "CZeqMediaEngine::SetCaptureRawDataEnable m_bEnableRawDataforCapture=", m_bEnableRawDataforCapture, bEnable);
}

ZEQRESULT CZeqMediaEngine::SetPlaybackRawDataEnable(bool bEnable)
{
    return StoreFlag(
        "CZeqMediaEngine::SetPlaybackRawDataEnable m_bEnableRawDataforplayback=", m_bEnableRawDataforplayback, bEnable);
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
    bEnable = m_bEnableSCKAudioSharingOnMac.load();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::EnableGatherAudioDriverInfo(const bool& bEnable)
{
    m_bEnableGatherAudioDriverInfo = bEnable;
    CTavAudioEngineWrapperManager::EnableGatherAudioDriverInfo(bEnable);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::EnableGatherAudioDriverInfo() Enable = " << m_bEnableGatherAudioDriverInfo
                                                                                   << self(this));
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

std::shared_ptr<ITavAudioEngine> CZeqMediaEngine::LockAudioEngine()
{
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    {
        CRkMutexGuard guard(m_EngineMutex);
        wrapper = m_pAudioEngineWrapper;
    }
    return wrapper ? wrapper->GetAudioEngine().lock() : std::shared_ptr<ITavAudioEngine>();
}

ZEQRESULT CZeqMediaEngine::ForwardFlag(const char* line, bool& member, bool value, ZEQRESULT absent,
                                       int32_t (ITavAudioEngine::*set)(bool))
{
    member = value;
    ZEQRESULT result = absent;
    if (auto engine = LockAudioEngine())
        result = ((*engine).*set)(member);
    if (line)
        ZEQ_TRACE_INFO_LINE(line << kv("value", member) << kv("zeqResult", result) << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::ForwardFlagGet(const char* line, bool& member, bool& out, ZEQRESULT absent,
                                          int32_t (ITavAudioEngine::*get)(bool*))
{
    ZEQRESULT result = absent;
    if (auto engine = LockAudioEngine())
        result = ((*engine).*get)(&member);
    out = member;
    if (line)
        ZEQ_TRACE_INFO_LINE(line << kv("value", member) << kv("zeqResult", result) << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::SetEnableMeasureSNR(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetEnableMeasureSNR", m_bEnableMeasureSNR, bEnable, ZEQ_S_OK,
                       &ITavAudioEngine::SetEnableMeasureSNR);
}

ZEQRESULT CZeqMediaEngine::GetEnableMeasureSNR(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetEnableMeasureSNR", m_bEnableMeasureSNR, bEnable, ZEQ_S_OK,
                          &ITavAudioEngine::GetEnableMeasureSNR);
}

ZEQRESULT CZeqMediaEngine::SetEnableRxCallBNR(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetEnableRxCallBNR", m_bEnableRxCallBNR, bEnable, ZEQ_S_OK,
                       &ITavAudioEngine::SetEnableRxCallBNR);
}

ZEQRESULT CZeqMediaEngine::GetEnableRxCallBNR(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetEnableRxCallBNR", m_bEnableRxCallBNR, bEnable, ZEQ_S_OK,
                          &ITavAudioEngine::GetEnableRxCallBNR);
}

ZEQRESULT CZeqMediaEngine::EnableStereoTSM(bool bEnable)
{
    return ForwardFlag(
        "CZeqMediaEngine::EnableStereoTSM", m_bEnableStereoTSM, bEnable, ZEQ_S_OK, &ITavAudioEngine::EnableStereoTSM);
}

ZEQRESULT CZeqMediaEngine::IsStereoTSMEnabled(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::IsStereoTSMEnabled", m_bEnableStereoTSM, bEnable, ZEQ_S_OK,
                          &ITavAudioEngine::IsStereoTSMEnabled);
}

ZEQRESULT CZeqMediaEngine::SetEnableStereoContentAudio(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetEnableStereoContentAudio", m_bEnableStereoContentAudio, bEnable, ZEQ_S_OK,
                       &ITavAudioEngine::SetEnableStereoContentAudio);
}

ZEQRESULT CZeqMediaEngine::GetEnableStereoContentAudio(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetEnableStereoContentAudio", m_bEnableStereoContentAudio, bEnable,
                          ZEQ_S_OK, &ITavAudioEngine::GetEnableStereoContentAudio);
}

ZEQRESULT CZeqMediaEngine::EnableIntelSSTDriverSupport(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::EnableIntelSSTDriverSupport", m_bEnableIntelSSTDriver, bEnable, ZEQ_S_OK,
                       &ITavAudioEngine::EnableIntelSSTDriverSupport);
}

ZEQRESULT CZeqMediaEngine::IsIntelSSTDriverSupport(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::IsIntelSSTDriverSupport", m_bEnableIntelSSTDriver, bEnable, ZEQ_S_OK,
                          &ITavAudioEngine::IsIntelSSTDriverSupport);
}

ZEQRESULT CZeqMediaEngine::SetPlaybackCapabilityBNR(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetPlaybackCapabilityBNR", m_bPlaybackCapabilityBNR, bEnable, ZEQ_E_FAIL,
                       &ITavAudioEngine::SetPlaybackCapabilityBNR);
}

ZEQRESULT CZeqMediaEngine::GetPlaybackCapabilityBNR(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetPlaybackCapabilityBNR", m_bPlaybackCapabilityBNR, bEnable, ZEQ_E_FAIL,
                          &ITavAudioEngine::GetPlaybackCapabilityBNR);
}

ZEQRESULT CZeqMediaEngine::SetPlaybackCapabilityBWE(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetPlaybackCapabilityBWE", m_bPlaybackCapabilityBWE, bEnable, ZEQ_E_FAIL,
                       &ITavAudioEngine::SetPlaybackCapabilityBWE);
}

ZEQRESULT CZeqMediaEngine::GetPlaybackCapabilityBWE(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetPlaybackCapabilityBWE", m_bPlaybackCapabilityBWE, bEnable, ZEQ_E_FAIL,
                          &ITavAudioEngine::GetPlaybackCapabilityBWE);
}

ZEQRESULT CZeqMediaEngine::SetEnableRxSpeechEnhancements(bool bEnable)
{
    return ForwardFlag("CZeqMediaEngine::SetEnableRxSpeechEnhancements", m_bEnableRxSpeechEnhancements, bEnable,
                       ZEQ_E_FAIL, &ITavAudioEngine::SetEnableRxSpeechEnhancements);
}

ZEQRESULT CZeqMediaEngine::GetEnableRxSpeechEnhancements(bool& bEnable)
{
    return ForwardFlagGet("CZeqMediaEngine::GetEnableRxSpeechEnhancements", m_bEnableRxSpeechEnhancements, bEnable,
                          ZEQ_E_FAIL, &ITavAudioEngine::GetEnableRxSpeechEnhancements);
}

// These two answer 0 whatever the audio engine says, and write no line.
ZEQRESULT CZeqMediaEngine::SetCommunicationDeviceAsDefault(bool bEnable)
{
    (void)ForwardFlag(
        nullptr, m_bCommunicationDeviceAsDefault, bEnable, ZEQ_S_OK, &ITavAudioEngine::SetCommunicationDeviceAsDefault);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::IsCommunicationDeviceAsDefault(bool& bEnable)
{
    (void)ForwardFlagGet(
        nullptr, m_bCommunicationDeviceAsDefault, bEnable, ZEQ_S_OK, &ITavAudioEngine::IsCommunicationDeviceAsDefault);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::EnableAutoAudioDucking(const bool& bEnable)
{
    m_bEnableAutoAudioDucking = bEnable;
    ZEQRESULT result = ZEQ_S_OK;
    if (auto engine = LockAudioEngine())
        result = engine->EnableAutoAudioDucking(m_bEnableAutoAudioDucking);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::EnableAutoAudioDucking" << kv("value", m_bEnableAutoAudioDucking)
                                                                  << kv("zeqResult", result) << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::SetEnableBNRAGC(bool bEnable)
{
    ZEQRESULT result = ZEQ_S_OK;
    if (auto engine = LockAudioEngine())
        result = engine->SetEnableBNRAGC(bEnable);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetEnableBNRAGC() EnableBNRAGC = " << bEnable << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::SetEnableDAGC(bool bEnable, bool bIsMic, ZeqDAGCType eType)
{
    const auto type = static_cast<int32_t>(eType);
    (bIsMic ? m_mapMicDAGC : m_mapSpeakerDAGC)[type] = bEnable;
    if (auto engine = LockAudioEngine()) {
        if (bIsMic)
            (void)engine->SetAGCEnable(bEnable, kGainSideMicrophone, type);
        else
            (void)engine->SetSpeakerDAGCStatus(bEnable, type);
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetEnableDAGC() EnableDAGC = " << bEnable << ", isMic =" << bIsMic
                                                                         << kv("type", type)
                                                                         << kv("zeqResult", ZEQ_S_OK) << self(this));
    return ZEQ_S_OK;
}

// Comfort noise and the playback noise-reduction bypass: the value is kept
// and, with an audio engine, handed on; without one the setter succeeds and
// the getter fails.
ZEQRESULT CZeqMediaEngine::SetPlaybackFlag(const char* operation, bool& member, bool value,
                                           int32_t (ITavAudioEngine::*set)(bool))
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::" << operation << " enable:" << value << self(this));
    member = value;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::" << operation << " audio engine not created yet" << self(this));
        return ZEQ_S_OK;
    }
    return ((*engine).*set)(member);
}

// The audio engine answers the caller directly; the engine's copy stays.
ZEQRESULT CZeqMediaEngine::GetPlaybackFlag(const char* operation, const bool& member, bool& out,
                                           int32_t (ITavAudioEngine::*get)(bool*))
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::" << operation << " enable:" << member << self(this));
    out = member;
    auto engine = LockAudioEngine();
    return engine ? ((*engine).*get)(&out) : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaEngine::SetPlaybackCNGFlag(bool bEnable)
{
    return SetPlaybackFlag("SetPlaybackCNGFlag", m_bPlaybackCNGFlag, bEnable, &ITavAudioEngine::SetPlaybackCNGFlag);
}

ZEQRESULT CZeqMediaEngine::GetPlaybackCNGFlag(bool& bEnable)
{
    return GetPlaybackFlag("GetPlaybackCNGFlag", m_bPlaybackCNGFlag, bEnable, &ITavAudioEngine::GetPlaybackCNGFlag);
}

ZEQRESULT CZeqMediaEngine::SetBypassPlaybackNR(bool bBypass)
{
    return SetPlaybackFlag("SetBypassPlaybackNR", m_bBypassPlaybackNR, bBypass, &ITavAudioEngine::SetBypassPlaybackNR);
}

ZEQRESULT CZeqMediaEngine::GetBypassPlaybackNR(bool& bBypass)
{
    return GetPlaybackFlag("GetBypassPlaybackNR", m_bBypassPlaybackNR, bBypass, &ITavAudioEngine::GetBypassPlaybackNR);
}

ZEQRESULT CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig& config)
{
    std::memcpy(&m_adaptiveAudioBWConfig, &config, sizeof m_adaptiveAudioBWConfig);
    ZEQRESULT result = ZEQ_E_FAIL;
    if (auto engine = LockAudioEngine())
        result = engine->SetAdaptiveAudioBandwidthConfig(m_adaptiveAudioBWConfig);
    else
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig audio engine not created yet"
                            << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAdaptiveAudioBandwidthConfig enable="
                        << m_adaptiveAudioBWConfig.enable << kv("minBW", m_adaptiveAudioBWConfig.minBW)
                        << kv("maxBW", m_adaptiveAudioBWConfig.maxBW) << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::EnableWatermark(bool bEnable, const char* orgId, unsigned orgIdLen, const char* watermarkId,
                                           unsigned watermarkIdLen)
{
    const bool validOrgId = orgId && orgIdLen >= 2 && orgIdLen <= 37;
    const bool validWatermarkId = watermarkId && watermarkIdLen >= 2 && watermarkIdLen <= 9;
    if (bEnable && !(validOrgId && validWatermarkId)) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::EnableWatermark, Invalid argument" << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQRESULT result = ZEQ_E_FAIL;
    if (auto engine = LockAudioEngine()) {
        result = engine->EnableWatermark(bEnable, orgId, orgIdLen, watermarkId, watermarkIdLen);
        m_bWatermarkEnabled = bEnable;
    } else {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetWatermark audio engine not created yet" << self(this));
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::EnableWatermark, value = "
                        << bEnable << ", SetOrgId = " << TraceText(orgId, orgIdLen) << ", len = " << orgIdLen
                        << ", SetWatermarkId = " << TraceText(watermarkId, watermarkIdLen)
                        << ", len = " << watermarkIdLen << ", zeqResult = " << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::IsWatermarkEnabled(bool& bEnable)
{
    bEnable = false;
    ZEQRESULT result = ZEQ_E_FAIL;
    if (auto engine = LockAudioEngine()) {
        result = engine->IsWatermarkEnabled(&bEnable);
        m_bWatermarkEnabled = bEnable;
    } else {
        bEnable = m_bWatermarkEnabled;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::IsWatermarkEnabled, value = " << bEnable << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::SetEnalbeHDAudio(bool bEnable)
{
    // The sample rate is chosen only when the audio engine is made; an audio
    // engine that runs answers its own.
    ZEQRESULT result = ZEQ_S_OK;
    if (auto engine = LockAudioEngine()) {
        m_bEnableHDAudio = engine->GetSampleRate() == kHDSampleRate;
        if (!m_bEnableHDAudio)
            result = ZEQ_E_FAIL;
    } else {
        m_bEnableHDAudio = bEnable;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetEnableHDAudio() EnableHDAudio = " << m_bEnableHDAudio << ", zeqResult = "
                                                                               << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::EnableReserveDelayForRTX(int value)
{
    if (auto engine = LockAudioEngine())
        (void)engine->EnableReserveDelayForRTX(value);
    m_enableReserveDelayForRTX = value;
    // A new environment hands the value to its audio engine itself.
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::EnableReserveDelayForRTX fails" << self(this));
        return made;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::EnableReserveDelayForRTX m_enableReserveDelayForRTX="
                        << m_enableReserveDelayForRTX << self(this));
    return ZEQ_S_OK;
}

void CZeqMediaEngine::SetAudioStaticPerfLevel(int level)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAudioStaticPerfLevel level:" << level << self(this));
    m_iAudioStaticPerfLevel = level;
    if (auto engine = LockAudioEngine())
        (void)engine->SetAudioStaticPerfLevel(level);
}

int CZeqMediaEngine::GetAudioStaticPerfLevel()
{
    auto engine = LockAudioEngine();
    return engine ? engine->GetAudioStaticPerfLevel() : m_iAudioStaticPerfLevel;
}

ZEQRESULT CZeqMediaEngine::SetAudioSPCStatus(int status)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    if (auto engine = LockAudioEngine()) {
        (void)engine->SetAudioSPCStatus(status);
        if (status == 1)
            SetAudioStaticPerfLevel(m_iAudioStaticPerfLevel);
    }
    return ZEQ_S_OK;
}

int CZeqMediaEngine::GetAudioSPCStatus()
{
    auto engine = LockAudioEngine();
    return engine ? engine->GetAudioSPCStatus() : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaEngine::UpdateAudioDPC(NEW_DPC_AUDIO_MODULE module, bool bIsUpgrade)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::UpdateAudioDPC audioModule:" << module << ", isUpgrade:" << bIsUpgrade
                                                                       << self(this));
    auto engine = LockAudioEngine();
    return engine ? engine->UpdateAudioDPC(static_cast<int32_t>(module), bIsUpgrade) : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaEngine::SetBypassWindowsAPO(EnmBypassWindowsAPOMode mode, unsigned value)
{
    auto engine = LockAudioEngine();
    if (!engine)
        return ZEQ_E_FAIL;
    const int32_t requested = static_cast<int32_t>(mode);
    const int32_t engineMode = requested == 1 || requested == 2 ? requested : 0;
    return engine->SetBypassWindowsAPO(engineMode, value);
}

ZEQRESULT CZeqMediaEngine::GetBypassWindowsAPO(EnmBypassWindowsAPOMode& mode, unsigned& value)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    auto engine = LockAudioEngine();
    if (!engine)
        return ZEQ_S_OK;
    int32_t engineMode = 0;
    uint32_t engineValue = value;
    const ZEQRESULT result = engine->GetBypassWindowsAPO(&engineMode, &engineValue);
    value = engineValue;
    mode = static_cast<EnmBypassWindowsAPOMode>(engineMode);
    return result;
}

ZEQRESULT CZeqMediaEngine::EnableBypassWindowsAPOAllowList(bool bEnable)
{
    m_bEnableBypassWindowsAPOAllowList = bEnable;
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    auto engine = LockAudioEngine();
    return engine ? engine->EnableBypassWindowsAPOAllowList(m_bEnableBypassWindowsAPOAllowList) : ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::IsBypassWindowsAPOAllowListEnabled(bool& bEnable)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    auto engine = LockAudioEngine();
    return engine ? engine->IsBypassWindowsAPOAllowListEnabled(&bEnable) : ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::EnableSCKAudioSharingOnMac(bool bEnable)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    if (auto engine = LockAudioEngine()) {
        (void)engine->EnableSCKAudioSharingOnMac(bEnable);
        m_bEnableSCKAudioSharingOnMac.store(bEnable);
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::SetAudioDeviceSettings(const std::string& settings)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAudioDeviceSettings, str=" << settings << self(this));
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetAudioDeviceSettings, audio engine is null" << self(this));
        return ZEQ_S_OK;
    }
    return engine->SetAudioDeviceSettings(settings);
}

ZEQRESULT CZeqMediaEngine::SetFixedAudioProcessingArch(bool)
{
    const ZEQRESULT result = CheckAudioEnvironment();
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetFixedAudioProcessingArch() had expired from zeq 8.5.0!!" << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::SetMultiMicProximityGroup(uint8_t group, bool bLeader)
{
    auto engine = LockAudioEngine();
    if (!engine)
        return ZEQ_S_FALSE;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetMultiMicProximityGroup() group= " << group << " leader = " << bLeader
                                                                               << self(this));
    return engine->SetMultiMicProximityGroup(group, bLeader);
}

ZEQRESULT CZeqMediaEngine::ProcessMultiMicLurnToken(uint64_t absDecodeTimeMs, uint8_t seqNumber)
{
    auto engine = LockAudioEngine();
    if (!engine)
        return ZEQ_S_FALSE;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::ProcessMultiMicLurnToken() seq_number = "
                        << seqNumber << " abs_decode_time_ms = " << absDecodeTimeMs << self(this));
    return engine->ProcessMultiMicLurnToken(absDecodeTimeMs, seqNumber);
}

} // namespace zeq
