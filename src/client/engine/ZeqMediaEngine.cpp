/*
 * Builds a call's audio environment on demand and takes it down again. CheckAudioEnvironment leads
 * to InitAudioEnvironment, which has InitAudioEngine create, configure and start the audio engine
 * and then sets up the objects around it. UninitAudioEnvironment moves those objects off the media
 * engine, releases them and lets the audio engine go last but for the device manager's reference.
 * m_EngineMutex covers the pointers, while m_bAudioEnvironmentClosing turns away requests during a
 * release, which runs largely outside the mutex. CreateAudioEngine and DeleteAudioEngine handle
 * audio engines that stand apart from this environment.
 */
#include "ZeqMediaEngine.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <string_view>

#include "ZeqAudioCodecEnumerator.h"
#include <new>

#include "ZeqAudioEngineMetrics.h"
#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqDtmfInband.h"
#include "ZeqAudioRecordImp.h"
#include "ZeqAudioDeviceController.h"
#include "ZeqAudioDeviceEnumerator.h"
#include "ZeqAudioDeviceManager.h"
#include "ZeqAudioDeviceNotifier.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "ZeqAudioVolumeController.h"
#include "ZeqNetworkIndicatorImp.h"
#include "ZeqFuncTracer.h"
#include "ZeqLocalAudioSharingTrack.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqRemoteAudioTrack.h"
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

// Starts no audio: the audio engine is made by the first InitAudioEnvironment, so options given
// before that are kept in members and applied there. The same call id selects the configuration of
// the base class and the audio engine instance.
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
    // No toggle callback may reach the engine once its destruction starts.
    if (m_iAudioEngineCountSubscription > 0)
        Unsubscribe(m_iAudioEngineCountSubscription);
    // Comes after the unsubscribing, and reaches the audio objects while the members they are kept
    // in still exist.
    Uninit();
}

std::string CZeqMediaEngine::TraceFunctionText(const char* signature, int line) const
{
    std::string text = ZEQ_TRACE_TEXT(ZeqQualifiedName(signature) << ",line=" << line);
    // Call id 0 is left out of the text; an engine with call id 7 gets " [cid=7]" between the line
    // number and its own address text.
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
    // `line` is the log text that goes before the value, not a line number. The value is logged
    // from the member, after the store.
    member = value;
    ZEQ_TRACE_INFO_LINE(line << member << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaEngine, IZeqMediaEngineInternal)
    return QueryUnknown(static_cast<IZeqMediaEngineInternal*>(this), iid, ppInterface);
}

// ---- the audio environment ----

bool CZeqMediaEngine::IsAudioEnvironmentInited()
{
    CRkMutexGuard guard(m_EngineMutex);
    // Still true during most of a release, because UninitAudioEnvironment keeps the wrapper until
    // the other objects are gone. A true answer therefore does not mean that new audio objects can
    // be made.
    return static_cast<bool>(m_pAudioEngineWrapper);
}

ZEQRESULT CZeqMediaEngine::CheckAudioEnvironment()
{
    CRkMutexGuard guard(m_EngineMutex);
    // During a release the wrapper may still be there, yet the call goes on to
    // InitAudioEnvironment, which refuses with ZEQ_E_FAIL, so that the caller does not build on an
    // environment about to go. That method locks m_EngineMutex again, which is why the mutex must
    // be recursive.
    return m_pAudioEngineWrapper && !m_bAudioEnvironmentClosing.load() ? ZEQ_S_OK : InitAudioEnvironment();
}

ZEQRESULT CZeqMediaEngine::InitAudioEnvironment()
{
    ZEQ_ENGINE_TRACER("");
    CRkMutexGuard guard(m_EngineMutex);
    // A request from inside the release of the environment (an observer
    // told on another thread while the release waits for it) makes nothing:
    // the objects it would make would outlive the environment.
    if (m_bAudioEnvironmentClosing.load()) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEnvironment, the audio environment is being released"
                               << self(this));
        return ZEQ_E_FAIL;
    }
    // A second first request finds the environment the first one made.
    if (m_pAudioEngineWrapper)
        return ZEQ_S_OK;

    // The cached audio objects are empty while there is no environment.
    m_nRemoteAudioTrackCount = 0;
    m_pLocalAudioTrack = nullptr;
    m_pLocalAudioSharingTrack = nullptr;
    for (auto*& track : m_pRemoteAudioTracks)
        track = nullptr;
    // GetDeviceEnumerator writes a new pointer into this member further down, so a reference still
    // held has to be given up first. The same goes for the default device, which is assigned anew
    // after it.
    if (m_pAudioDeviceEnumerator) {
        m_pAudioDeviceEnumerator->Release();
        m_pAudioDeviceEnumerator = nullptr;
    }
    if (m_pAudioSysDefaultDevice) {
        m_pAudioSysDefaultDevice->Release();
        m_pAudioSysDefaultDevice = nullptr;
    }

    const ZEQRESULT made = InitAudioEngine();
    // The caller gets ZEQ_E_POINTER whatever InitAudioEngine answered: the ZEQ_E_FAIL of an engine
    // that did not start shows up in the log but not in this result.
    if (!m_pAudioEngineWrapper || made != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::InitAudioEnvironment() Failed to create audio engine wrapper!"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    // The wrapper hands out a weak pointer; the locked one keeps the audio engine alive until this
    // method returns.
    auto engine = m_pAudioEngineWrapper->GetAudioEngine().lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEnvironment() audio engine has been deleted!" << self(this));
        return ZEQ_E_POINTER;
    }

    // Devices are optional. Without an enumerator the environment still counts as made, and
    // m_pAudioSysDefaultDevice stays null because it is built from the enumerator, so users of
    // either member must expect null.
    if (!engine->HasNoDeviceEnumerator()) {
        const int32_t result = engine->GetDeviceEnumerator(&m_pAudioDeviceEnumerator);
        if (result != 0)
            ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEnvironment, Get audio device enumerator fail, result = "
                                   << result << ", pAudioDeviceEnumerator = "
                                   << static_cast<const void*>(m_pAudioDeviceEnumerator) << self(this));
    }
    if (m_pAudioDeviceEnumerator)
        m_pAudioSysDefaultDevice =
            static_cast<CZeqAudioSysDefaultDevice*>(CreateAudioDefaultDevice(m_pAudioDeviceEnumerator));

    std::shared_ptr<DeviceManagerInterface> deviceManager;
    if (auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
        deviceManager = hook->GetInterfaceV11(engine);
    // SyncCaptureRawDataEnable is given the member's address and may change the flag, so it has to
    // run before the flag is passed to the device manager.
    if (deviceManager) {
        (void)engine->SyncCaptureRawDataEnable(&m_bEnableRawDataforCapture);
        (void)deviceManager->SetCaptureRawDataEnable(m_bEnableRawDataforCapture);
        (void)deviceManager->SetPlaybackRawDataEnable(m_bEnableRawDataforplayback);
        (void)deviceManager->SetTrainSolutionFlag(m_bEnableTainSolution);
    }

    // Up to here the flag is a wish, which InitAudioEngine turned into the requested sample rate;
    // from here on it says what the engine runs at. If HD was asked for and the engine reports
    // another rate, the flag becomes false, and CreateAudioEngine follows it.
    m_bEnableHDAudio = engine->GetSampleRate() == kHDSampleRate;
    if (!m_pAudioDataPlaybackEngMgr)
        m_pAudioDataPlaybackEngMgr = new (std::nothrow) CZeqAudioDataPlaybackEngMgr();

    // A missing toggle counts as on. The flag is atomic because the subscription made below can
    // change it without holding m_EngineMutex.
    m_bAudioEngineCountEnable.store(
        HaveFeatureToggle(kToggleAudioEngineCount) ? GetFeatureToggle(kToggleAudioEngineCount).ToBool() : true);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEnvironment(), m_bAudioEngineCountEnable = "
                        << m_bAudioEngineCountEnable.load() << "." << self(this));
    SubscribeAudioEngineCount();
    return ZEQ_S_OK;
}

void CZeqMediaEngine::SubscribeAudioEngineCount()
{
    // An id above 0 marks a live subscription. It outlasts the release of the environment, so a
    // second InitAudioEnvironment finds it and does not subscribe twice.
    if (m_iAudioEngineCountSubscription > 0)
        return;
    // The callback holds a bare `this` and no reference, so the id must be kept for the
    // destructor, which ends the subscription before anything else is taken down.
    m_iAudioEngineCountSubscription = SubscribeFeatureToggle(
        kToggleAudioEngineCount,
        [this](const zeqStore::ZeqConfigEvent& event) {
            m_bAudioEngineCountEnable.store(event.value.ToBool());
            ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEnvironment() subscribe toggle. m_bAudioEngineCountEnable = "
                                << m_bAudioEngineCountEnable.load() << "." << self(this));
        },
        nullptr, true);
}

ZEQRESULT CZeqMediaEngine::InitAudioEngine()
{
    // Read once, so that the trace and the wrapper's Init see the same value even if the global
    // flag changes in between.
    const bool globalEnumeration = g_bEnableGlobalAudioDeviceEnum.load();
    ZEQ_ENGINE_TRACER("" << kv("g_bEnableGlobalAudioDeviceEnum", globalEnumeration));
    auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    if (hook)
        m_pAudioEngineWrapper = hook->CreateInstance(m_callId);
    if (!m_pAudioEngineWrapper) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::InitAudioEngine() Failed to create audio engine wrapper!" << self(this));
        return ZEQ_E_POINTER;
    }
    int32_t sampleRate = m_bEnableHDAudio ? kHDSampleRate : kSampleRate;
    // Starts as a failure: the saved gain and option settings near the end are restored only if
    // the wrapper's Init puts 0 here.
    int32_t status = -1;
    (void)m_pAudioEngineWrapper->Init(&sampleRate, 0, m_bCommunicationDeviceAsDefault, globalEnumeration, &status);
    auto engine = m_pAudioEngineWrapper->GetAudioEngine().lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEngine() audio engine has been deleted!" << self(this));
        // Dropped so that m_pAudioEngineWrapper is not left pointing to a wrapper without an
        // engine; InitAudioEnvironment would take it for a finished environment and return
        // ZEQ_S_OK.
        m_pAudioEngineWrapper.reset();
        return ZEQ_E_POINTER;
    }

    (void)engine->SetStartupFlag(m_bEngineStartupFlag);
    (void)engine->SetIOSVPIOEnable(m_bEnableIOSVPIO);
    if (hook) {
        if (auto deviceManager = hook->GetInterfaceV11(engine))
            (void)deviceManager->SetIOSVPIOEnable(m_bEnableIOSVPIO);
        (void)hook->SetAudioEngineOption(kModuleOptionIOSSessionControl, &m_bDisableIOSAudioSessionCtrl, 1);
    }
    // VPIO wins over the DRAV option: with both on, the echo canceller type is left alone. With
    // the process-wide defaults, VPIO 1 and DRAV 0, this block is skipped too.
    if (m_bEnableDRAVAEC && !m_bEnableIOSVPIO) {
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine Set default YastelAEC in IOS" << self(this));
        int32_t aecType = kAECTypeYastel;
        int32_t result = 0;
        // The type is set through the channel manager if the engine uses one, otherwise as an
        // option of the hook. If the interface needed is not there, `result` stays 0 and no
        // warning is logged.
        if (engine->IsChannelManagerEnabled()) {
            if (auto channelManager = hook ? hook->GetChannelManagerInterfaceV11(engine) : nullptr)
                result = channelManager->SetAECType(aecType, 1);
        } else if (hook) {
            result = hook->SetAudioEngineOption(kModuleOptionAECType, &aecType, sizeof aecType);
        }
        if (result != 0)
            ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::InitAudioEngine, Set AEC type fail, result = " << result << "."
                                                                                                    << self(this));
    }
    (void)engine->EnableReserveDelayForRTX(m_enableReserveDelayForRTX);
    // A missing toggle means off here, the opposite of kToggleAudioEngineCount in
    // InitAudioEnvironment, where a missing one means on.
    const bool useAAudioV4 = HaveFeatureToggle(kToggleUseAAudioV4) && GetFeatureToggle(kToggleUseAAudioV4).ToBool();
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine(), bUseAAudioV4 = " << useAAudioV4 << "." << self(this));
    (void)engine->SetUseAAudioV4(useAAudioV4);
    (void)engine->SetEngineMode(0);

    // The settings above are in place before the engine starts; the gain, ducking and restored
    // options below are applied to an engine that has started.
    const int32_t started = engine->Init();
    if (started != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::InitAudioEngine, Init audio engine fail, result = " << started
                                                                                                   << self(this));
        (void)engine->Terminate();
        // The local reference goes first, then the wrapper, so that neither still holds the engine
        // when the hook is told to release the instance.
        engine.reset();
        m_pAudioEngineWrapper.reset();
        // The call's instance keeps the engine that did not start: released,
        // so that the next environment of this call gets a new one.
        if (hook)
            (void)hook->ReleaseInstance(m_callId);
        return ZEQ_E_FAIL;
    }
    // The wrapper says whether this call's audio engine takes the settings
    // the application gave before it existed.
    if (status == 0) {
        RestoreGainControl(*engine);
        (void)RestoreOptions();
        (void)engine->EnableAutoAudioDucking(m_bEnableAutoAudioDucking);
        (void)engine->SetOption(kAudioOption1001, &m_bAudioOption1001, 1);
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine, end" << self(this));
    return ZEQ_S_OK;
}

void CZeqMediaEngine::RestoreGainControl(ITavAudioEngine& engine)
{
    // Each saved status is compared with the engine's and written only if it differs. `current`
    // starts as false, so if the engine does not report a status, a saved true is written and a
    // saved false is not.
    for (const auto& entry : m_mapSpeakerDAGC) {
        bool current = false;
        (void)engine.GetSpeakerDAGCStatus(&current, entry.first);
        if (current != entry.second)
            (void)engine.SetSpeakerDAGCStatus(entry.second, entry.first);
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine SetSpeakerDAGCStatus status = "
                            << entry.second << ", type = " << entry.first << self(this));
    }
    for (const auto& entry : m_mapMicDAGC) {
        bool current = false;
        (void)engine.GetAGCEnable(&current, kGainSideMicrophone, entry.first);
        if (current != entry.second)
            (void)engine.SetAGCEnable(entry.second, kGainSideMicrophone, entry.first);
        ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::InitAudioEngine SetMicDAGCStatus status = " << entry.second << ", type = "
                                                                                          << entry.first << self(this));
    }
}

ZEQRESULT CZeqMediaEngine::RestoreOptions()
{
    ZEQ_ENGINE_TRACER("");
    auto engine =
        m_pAudioEngineWrapper ? m_pAudioEngineWrapper->GetAudioEngine().lock() : std::shared_ptr<ITavAudioEngine>();
    // InitAudioEngine calls this with a live engine; the check is for other moments, when there is
    // no wrapper or its engine has gone. The settings then stay in the members, and the next
    // successful start can apply them.
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::RestoreOptions() audio engine has been deleted!" << self(this));
        return ZEQ_E_POINTER;
    }
    (void)engine->SetPlaybackCNGFlag(m_bPlaybackCNGFlag);
    (void)engine->SetBypassPlaybackNR(m_bBypassPlaybackNR);
    (void)engine->EnableStereoTSM(m_bEnableStereoTSM);
    // Levels below -1 are held back and leave the engine's own level in force: -2 is not sent,
    // while -1 and 0 are.
    if (m_iAudioStaticPerfLevel >= -1)
        (void)engine->SetAudioStaticPerfLevel(m_iAudioStaticPerfLevel);
    (void)engine->SetEnableRxCallBNR(m_bEnableRxCallBNR);
    (void)engine->SetPlaybackCapabilityBNR(m_bPlaybackCapabilityBNR);
    (void)engine->SetPlaybackCapabilityBWE(m_bPlaybackCapabilityBWE);
    (void)engine->SetEnableRxSpeechEnhancements(m_bEnableRxSpeechEnhancements);
    (void)engine->SetAdaptiveAudioBandwidthConfig(m_adaptiveAudioBWConfig);
    (void)engine->EnableIntelSSTDriverSupport(m_bEnableIntelSSTDriver);
    (void)engine->EnableBypassWindowsAPOAllowList(m_bEnableBypassWindowsAPOAllowList);
    (void)engine->SetEnableStereoContentAudio(m_bEnableStereoContentAudio);
    return ZEQ_S_OK;
}

void CZeqMediaEngine::Uninit()
{
    ZEQ_ENGINE_TRACER("");
    (void)UninitAudioEnvironment();
}

// The objects of an audio environment, taken off the engine under its
// mutex and released after it is let go: their UnInit waits for deliveries
// on other threads (a device notifier for one running on thread 0), whose
// observers may call any factory of the engine.
struct CZeqMediaEngine::AudioEnvironmentObjects {
    // Bare pointers, each taking over what the engine's member held. There is no destructor, so
    // ReleaseObjects must be called, and only once, since it does not reset the pointers.
    // UninitAudioEnvironment relies on that for its late Release of deviceManager.
    CZeqDtmfInband* ringToneLocal = nullptr;
    CZeqDtmfInband* ringToneInband = nullptr;
    IZeqAudioRecordInternal* audioRecord = nullptr;
    CZeqLocalAudioTrack* localAudioTrack = nullptr;
    CZeqLocalAudioSharingTrack* localAudioSharingTrack = nullptr;
    CZeqRemoteAudioTrack* remoteAudioTracks[kRemoteAudioTrackPoolSize] = {};
    // Indexed by controller type, as m_pAudioVolumeControllers is.
    CZeqAudioVolumeController* volumeControllers[4] = {};
    CZeqAudioEngineStatusNotifier* statusNotifier = nullptr;
    CZeqAudioDeviceManager* deviceManager = nullptr;
    CZeqAudioDataPlaybackEngMgr* playbackEngMgr = nullptr;
    CZeqAudioSysDefaultDevice* sysDefaultDevice = nullptr;
    ITAVDeviceEnumerator* deviceEnumerator = nullptr;
    CZeqAudioDeviceNotifier* deviceNotifiers[2] = {};

    // In their order: the local tone player (its playback data sink
    // cleared, Release), the in-band tone player (taken out of the
    // microphone track's external processing, Release), the record object
    // and the audio tracks (Release), the volume controllers of types 0, 2,
    // 3 and 1 (Uninit, Release), then the status notifier they report to
    // (UnInit, Release), the device manager (Uninit here, Release after the
    // audio engine), the playback data manager (deleted) and the device
    // notifiers (UnInit, Release).
    void ReleaseObjects()
    {
        if (ringToneLocal) {
            // Others may hold references too, in which case the player lives on after Release;
            // clearing the sink first cuts it off from the playback data either way.
            ringToneLocal->SetAudioDataMgrSink(nullptr);
            ringToneLocal->Release();
        }
        if (ringToneInband) {
            // Has to happen while both objects are still held: the track must not keep a tone
            // player that is about to be released, and the track itself is released further down.
            if (localAudioTrack)
                (void)localAudioTrack->RemoveMediaExternalProcessing(ringToneInband);
            ringToneInband->Release();
        }
        if (audioRecord)
            audioRecord->Release();
        // The application may keep a track beyond this engine: from here on
        // it asks the engine's status sink for nothing more.
        if (localAudioTrack) {
            (void)localAudioTrack->UnInit();
            localAudioTrack->Release();
        }
        if (localAudioSharingTrack) {
            (void)localAudioSharingTrack->UnInit();
            localAudioSharingTrack->Release();
        }
        for (CZeqRemoteAudioTrack* track : remoteAudioTracks) {
            if (!track)
                continue;
            track->DetachFromMediaEngine();
            track->Release();
        }
        for (int type : {0, 2, 3, 1}) {
            if (CZeqAudioVolumeController* controller = volumeControllers[type]) {
                controller->Uninit();
                controller->Release();
            }
        }
        if (statusNotifier) {
            statusNotifier->UnInit();
            statusNotifier->Release();
        }
        // The playback devices pulling from the playback engines are closed
        // before the engines go; the application may hold the device
        // manager, and with it such a device, beyond this engine.
        if (deviceManager && !deviceManager->Uninit())
            ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::UninitAudioEnvironment, a playback device still pulls from "
                                   "the playback engines, they are left to it");
        else
            delete playbackEngMgr;
        // Released before the enumerator, from which InitAudioEnvironment created it.
        if (sysDefaultDevice)
            sysDefaultDevice->Release();
        if (deviceEnumerator)
            deviceEnumerator->Release();
        for (CZeqAudioDeviceNotifier* notifier : deviceNotifiers) {
            if (notifier) {
                notifier->UnInit();
                notifier->Release();
            }
        }
    }
};

ZEQRESULT CZeqMediaEngine::UninitAudioEnvironment()
{
    ZEQ_ENGINE_TRACER("");
    // Stays empty if the lock fails or another release is under way; both of those returns come
    // before anything is moved into it, so there is nothing to release.
    AudioEnvironmentObjects objects;
    {
        CRkMutexGuard guard(m_EngineMutex);
        if (!guard.IsLocked()) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::UninitAudioEnvironment, lock failed" << self(this));
            return ZEQ_S_OK;
        }
        // A release under way on another thread (or further up this one)
        // finishes the job.
        if (m_bAudioEnvironmentClosing.exchange(true))
            return ZEQ_S_OK;
        // Only the pointers change hands under the mutex. From here the members are null, so no
        // other thread can pick up an object that is being released.
        TakeAudioEnvironmentObjects(objects);
    }
    // Factories asked meanwhile find the environment closing and make
    // nothing; the track status reports still find the audio engine.
    objects.ReleaseObjects();

    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    {
        CRkMutexGuard guard(m_EngineMutex);
        // Moved out under the mutex but let go outside it, since stopping the audio paths may have
        // to wait for a thread that wants the same mutex.
        wrapper = std::move(m_pAudioEngineWrapper);
    }
    if (wrapper) {
        // The stops need the wrapper, so they come first. The wrapper is then dropped before
        // ReleaseInstance, so that this method no longer holds the instance it asks the hook to
        // release.
        StopRunningAudioPaths(*wrapper);
        wrapper.reset();
        if (auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create())
            (void)hook->ReleaseInstance(m_callId);
    }
    if (objects.deviceManager)
        objects.deviceManager->Release();
    // Cleared last. Were it cleared before ReleaseInstance, another thread could make a new
    // environment for the same call id, and the release meant for the old instance could hit the
    // new one.
    m_bAudioEnvironmentClosing.store(false);
    return ZEQ_S_OK;
}

void CZeqMediaEngine::TakeAudioEnvironmentObjects(AudioEnvironmentObjects& objects)
{
    // The caller must hold m_EngineMutex. std::exchange leaves null behind, so each object has one
    // owner at a time. An audio object added to the engine needs a line here and its release in
    // ReleaseObjects, or it would outlive the environment.
    objects.ringToneLocal = std::exchange(m_pRingToneLocal, nullptr);
    objects.ringToneInband = std::exchange(m_pRingToneInband, nullptr);
    objects.audioRecord = std::exchange(m_pAudioRecord, nullptr);
    objects.localAudioTrack = std::exchange(m_pLocalAudioTrack, nullptr);
    objects.localAudioSharingTrack = std::exchange(m_pLocalAudioSharingTrack, nullptr);
    for (int i = 0; i < kRemoteAudioTrackPoolSize; ++i)
        objects.remoteAudioTracks[i] = std::exchange(m_pRemoteAudioTracks[i], nullptr);
    m_nRemoteAudioTrackCount = 0;
    for (int type = 0; type < 4; ++type)
        objects.volumeControllers[type] = std::exchange(m_pAudioVolumeControllers[type], nullptr);
    objects.statusNotifier = std::exchange(m_pAudioEngineStatusNotifier, nullptr);
    objects.deviceManager = std::exchange(m_pAudioDeviceManager, nullptr);
    objects.playbackEngMgr = std::exchange(m_pAudioDataPlaybackEngMgr, nullptr);
    objects.sysDefaultDevice = std::exchange(m_pAudioSysDefaultDevice, nullptr);
    objects.deviceEnumerator = std::exchange(m_pAudioDeviceEnumerator, nullptr);
    objects.deviceNotifiers[0] = std::exchange(m_pAudioDeviceNotifierIn, nullptr);
    objects.deviceNotifiers[1] = std::exchange(m_pAudioDeviceNotifierOut, nullptr);
}

// Unless the audio engine counts its starts and stops itself. Without the
// engine mutex: a stop may wait for an audio thread whose reports take it.
void CZeqMediaEngine::StopRunningAudioPaths(ITavAudioEngineWrapper& wrapper)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::UninitAudioEnvironment,m_bAudioDTMFStarted = "
                        << m_bAudioDTMFStarted.load()
                        << ", m_bAudioLocalTrackStarted = " << m_bAudioLocalTrackStarted.load()
                        << ", m_bAudioRemoteTrackStarted = " << m_bAudioRemoteTrackStarted.load()
                        << ", m_bAudioSharingTrackStarted = " << m_bAudioSharingTrackStarted.load() << self(this));
    // With counting on, none of the stops below is made. With it off, each flag leads to its own
    // stop: if both the DTMF and the remote track flags are set, StopPlayback is called twice.
    if (!m_bAudioEngineCountEnable.load()) {
        if (m_bAudioDTMFStarted.load())
            (void)wrapper.StopPlayback();
        if (m_bAudioLocalTrackStarted.load())
            (void)wrapper.StopCapture(m_iRecordChannelId.load());
        if (m_bAudioRemoteTrackStarted.load())
            (void)wrapper.StopPlayback();
        if (m_bAudioSharingTrackStarted.load())
            (void)wrapper.StopAudioSharing();
    }
}

// ---- free-standing audio engines ----

ZEQRESULT CZeqMediaEngine::CreateAudioEngine(ITavAudioEngine*& engine)
{
    ZEQ_ENGINE_TRACER("");
    // The new engine goes to the caller alone and is not stored in a member, so
    // UninitAudioEnvironment will not release it; the caller hands it to DeleteAudioEngine.
    const int32_t result = CreateAudioEngineInst(&engine, m_bEnableHDAudio ? kHDSampleRate : kSampleRate, 0, -1);
    // Both checks count: a result of 0 with a null engine is a failure as well, and the settings
    // below would otherwise be made through null.
    if (result != 0 || !engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaEngine::CreateAudioEngine, Create audio engine fail, result = "
                             << result << ", TavAudioEngine = " << static_cast<const void*>(engine) << self(this));
        return ZEQ_E_FAIL;
    }
    (void)engine->SetStartupFlag(m_bEngineStartupFlag);
    (void)engine->EnableReserveDelayForRTX(m_enableReserveDelayForRTX);
    (void)engine->SetAdaptiveAudioBandwidthConfig(m_adaptiveAudioBWConfig);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaEngine::DeleteAudioEngine(ITavAudioEngine*& engine)
{
    ZEQ_FUNC_TRACER(ZEQ_TRACE_TEXT(ZeqQualifiedName(__PRETTY_FUNCTION__) << ",line=" << __LINE__), "");
    // Null is accepted and does nothing, so a caller may pass a variable whose engine was never
    // made or is already deleted.
    if (!engine)
        return ZEQ_S_OK;
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::DeleteAudioEngine" << kv("engine", static_cast<const void*>(engine)));
    // Terminate comes before the deletion, and its failure is only logged. The return value speaks
    // for the deletion alone: if Terminate gives 5 and the deletion 0, the caller gets 0.
    const int32_t terminated = engine->Terminate();
    if (terminated != 0)
        ZEQ_TRACE_WARNING_LINE(
            "CZeqMediaEngine::DeleteAudioEngine, Terminate audio engine fail, result = " << terminated);
    const int32_t deleted = DeleteAudioEngineInst(engine);
    if (deleted != 0)
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::DeleteAudioEngine, Delete audio engine fail, result = " << deleted);
    // The caller's own variable is cleared, even after a failed deletion, so that a second call
    // with it ends at the null check and does not touch the old engine.
    engine = nullptr;
    return deleted;
}

} // namespace zeq
