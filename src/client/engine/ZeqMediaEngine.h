#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ZeqExternalRef.h"
#include "ZeqMediaEngineInternal.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "trackvault/ZeqConfigHelper.h"
#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/ZeqAudioEngineInfo.h"

class ITavAudioEngine;
class ITavAudioEngineWrapper;
class ITAVDeviceEnumerator;
struct tagTAVAEAudioDataMetics;
struct _tagTAVAEAudioTXMQEDataMetrics;
struct _tagTAVAEAudioRXMQEDataMetrics;

namespace zeq {

// Objects of the call's audio environment.
class CZeqLocalAudioTrack;
class CZeqLocalAudioSharingTrack;
class CZeqRemoteAudioTrack;
class CZeqAudioVolumeController;
class CZeqAudioDeviceNotifier;
class CZeqAudioEngineStatusNotifier;
class CZeqAudioDeviceManager;
class CZeqDtmfInband;
class IZeqAudioRecordInternal;
class CZeqAudioDataPlaybackEngMgr;
class CZeqAudioSysDefaultDevice;

// The engine of one call. It keeps its call id and configuration, the call's
// audio environment (made on the first audio request) and the audio settings
// the application gives it; every other object it makes belongs to the
// caller. One engine mutex guards the audio environment and the objects the
// engine keeps, so two first requests cannot both make them.
class CZeqMediaEngine : public IZeqMediaEngineInternal,
                        public CZeqExternalRef,
                        public CZeqUnknown,
                        public IZeqAudioTrackStatusSink,
                        public zeqStore::ZeqConfigHelper {
public:
    CZeqMediaEngine(bool bSharedEngine, uint32_t callId);
    ~CZeqMediaEngine() override;

    uint32_t GetCallID() const { return m_callId; }

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetSystemDefaultDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                     IZeqMediaDevice** ppDevice) override;
    ZEQRESULT CreateMediaDeviceEnumerator(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                          IZeqMediaDeviceEnumerator** ppEnumerator) override;
    ZEQRESULT CreateMediaDevicesNotifier(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                         IZeqMediaDeviceNotifier** ppNotifier) override;
    ZEQRESULT CreateAudioVolumeController(IZeqAudioVolumeController** ppController, ZeqDeviceInOutType eType) override;
    ZEQRESULT CreateScreenSourceEnumerator(IZeqScreenSourceEnumerator** ppEnumerator, ZeqScreenSourceType eType,
                                           bool bFlag) override;
    ZEQRESULT CreateAudioDeviceManager(IZeqAudioDeviceManager** ppManager) override;
    ZEQRESULT SetFixedAudioProcessingArch(bool bFixed) override;
    ZEQRESULT SetEnalbeHDAudio(bool bEnable) override;
    bool IsHDAudioEnabled() override;
    ZEQRESULT SetAudioMode(int mode) override;
    ZEQRESULT CreateWindowEnumerator(IZeqWindowEnumerator** ppEnumerator) override;
    ZEQRESULT CreateAudioDeviceController(IZeqAudioDeviceController** ppController) override;
    ZEQRESULT CreateRingTone(IZeqRingTone** ppRingTone, EnumRingToneType eType) override;
    ZEQRESULT CreateAudioRecord(IZeqAudioRecord** ppRecord) override;
    // The cached tone players, made (and set up) at the first request; null
    // when none could be made. Under the engine mutex.
    [[nodiscard]] CZeqDtmfInband* MakeInbandRingTone();
    [[nodiscard]] CZeqDtmfInband* MakeLocalRingTone();
    ZEQRESULT CreateAudioEngineStatusNotifier(IZeqAudioEngineStatusNotifier** ppNotifier) override;
    ZEQRESULT SetCommunicationDeviceAsDefault(bool bEnable) override;
    ZEQRESULT IsCommunicationDeviceAsDefault(bool& bEnable) override;
    ZEQRESULT GetSystemDefaultCommunicationDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                  IZeqMediaDevice** ppDevice) override;
    ZEQRESULT CreateMediaSession(ZeqSessionType eType, IZeqMediaSession** ppSession) override;
    ZEQRESULT CreateMediaSyncBox(IZeqMediaSyncBox** ppSyncBox) override;
    ZEQRESULT CreateLocalVideoTrack(IZeqLocalVideoTrack** ppTrack) override;
    ZEQRESULT CreateLocalAudioTrack(IZeqLocalAudioTrack** ppTrack) override;
    ZEQRESULT CreateLocalVideoExternalTrack(IZeqLocalVideoExternalTrack** ppTrack, ZeqSourceType eType) override;
    ZEQRESULT CreateLocalAudioExternalTrack(IZeqLocalAudioTrack** ppTrack, bool bFlag) override;
    ZEQRESULT CreateRemoteVideoTrack(IZeqRemoteVideoTrack** ppTrack) override;
    ZEQRESULT CreateRemoteAudioTrack(IZeqRemoteAudioTrack** ppTrack) override;
    ZEQRESULT CreateVideoPreviewTrack(IZeqVideoPreviewTrack** ppTrack) override;
    ZEQRESULT CreateLocalGamestateTrack(IZeqGamestateTrack** ppTrack) override;
    ZEQRESULT CreateRemoteGamestateTrack(IZeqGamestateTrack** ppTrack) override;
    ZEQRESULT CreateMediaCodecEnumerator(ZeqMediaType eMediaType, IZeqMediaCodecEnumerator** ppEnumerator) override;
    ZEQRESULT CreateMediaFileCapturer(IZeqMediaFileCapturer** ppCapturer) override;
    ZEQRESULT CreateMediaFileRenderer(IZeqMediaFileRenderer** ppRenderer) override;
    ZEQRESULT GetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType) override;
    ZEQRESULT SetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType) override;
    ZEQRESULT EnableReserveDelayForRTX(int value) override;
    ZEQRESULT SetEnableDAGC(bool bEnable, bool bIsMic, ZeqDAGCType eType) override;
    ZEQRESULT SetEnableBNRAGC(bool bEnable) override;
    ZEQRESULT SetEnableMeasureSNR(bool bEnable) override;
    ZEQRESULT GetEnableMeasureSNR(bool& bEnable) override;
    ZEQRESULT SetEnableRxCallBNR(bool bEnable) override;
    ZEQRESULT GetEnableRxCallBNR(bool& bEnable) override;
    ZEQRESULT SetPlaybackCapabilityBNR(bool bEnable) override;
    ZEQRESULT GetPlaybackCapabilityBNR(bool& bEnable) override;
    ZEQRESULT SetPlaybackCapabilityBWE(bool bEnable) override;
    ZEQRESULT GetPlaybackCapabilityBWE(bool& bEnable) override;
    ZEQRESULT SetEnableRxSpeechEnhancements(bool bEnable) override;
    ZEQRESULT GetEnableRxSpeechEnhancements(bool& bEnable) override;
    ZEQRESULT SetCaptureRawDataEnable(bool bEnable) override;
    ZEQRESULT SetAudioDeviceSettings(const std::string& settings) override;
    ZEQRESULT SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig& config) override;
    ZEQRESULT SetEnableStereoContentAudio(bool bEnable) override;
    ZEQRESULT GetEnableStereoContentAudio(bool& bEnable) override;
    ZEQRESULT SetPlaybackCNGFlag(bool bEnable) override;
    ZEQRESULT GetPlaybackCNGFlag(bool& bEnable) override;
    ZEQRESULT SetBypassPlaybackNR(bool bBypass) override;
    ZEQRESULT EnableStereoTSM(bool bEnable) override;
    ZEQRESULT IsStereoTSMEnabled(bool& bEnable) override;
    ZEQRESULT EnableWatermark(bool bEnable, const char* orgId, unsigned orgIdLen, const char* watermarkId,
                              unsigned watermarkIdLen) override;
    ZEQRESULT IsWatermarkEnabled(bool& bEnable) override;
    ZEQRESULT GetBypassPlaybackNR(bool& bBypass) override;
    ZEQRESULT SetAudioCaptureMethod(int method) override;
    ZEQRESULT GetAudioCaptureMethod(int& method) override;
    ZEQRESULT SetAudioPlaybackMethod(int method) override;
    ZEQRESULT GetAudioPlaybackMethod(int& method) override;
    ZEQRESULT CreateMediaInfoGetter(ZeqMediaType eMediaType, IZeqMediaInfoGetter** ppGetter) override;
    ZEQRESULT CreateNetworkIndicator(IZeqNetworkIndicator** ppIndicator) override;
    ZEQRESULT CreateLocalScreenShareTrack(IZeqLocalScreenShareTrack** ppTrack) override;
    ZEQRESULT CreateRemoteScreenShareTrack(IZeqRemoteVideoTrack** ppTrack) override;
    ZEQRESULT CreateLocalScreenExternalTrack(IZeqLocalScreenShareExternalTrack** ppTrack) override;
    ZEQRESULT CreateLocalAudioSharingTrack(IZeqLocalAudioTrack** ppTrack) override;
    ZEQRESULT GetSoundEffectState4Device(const IZeqMediaDevice& device, bool& bState, long reserved) override;
    ZEQRESULT SetVideoEngineType(ZeqEngineType eType) override;
    bool VoiceQualityIndicatorinZEQClient(ZeqVoiceQualityIndicator& indicator) override;
    void Uninit() override;
    bool IsAudioEnvironmentInited() override;
    ZEQRESULT EnableIntelSSTDriverSupport(bool bEnable) override;
    ZEQRESULT IsIntelSSTDriverSupport(bool& bEnable) override;
    void SetAudioStaticPerfLevel(int level) override;
    int GetAudioStaticPerfLevel() override;
    ZEQRESULT UpdateAudioDPC(NEW_DPC_AUDIO_MODULE module, bool bIsUpgrade) override;
    ZEQRESULT SetAudioSPCStatus(int status) override;
    int GetAudioSPCStatus() override;
    ZEQRESULT SetBypassWindowsAPO(EnmBypassWindowsAPOMode mode, unsigned value) override;
    ZEQRESULT GetBypassWindowsAPO(EnmBypassWindowsAPOMode& mode, unsigned& value) override;
    ZEQRESULT EnableBypassWindowsAPOAllowList(bool bEnable) override;
    ZEQRESULT IsBypassWindowsAPOAllowListEnabled(bool& bEnable) override;
    ZEQRESULT EnableGlobalAudioDeviceEnumerator(bool bEnable) override;
    ZEQRESULT IsGlobalDeviceAudioEnumeratorEnabled(bool& bEnable) override;
    ZEQRESULT EnableSCKAudioSharingOnMac(bool bEnable) override;
    ZEQRESULT IsSCKAudioSharingOnMacEnabled(bool& bEnable) override;
    ZEQRESULT EnableAutoAudioDucking(const bool& bEnable) override;
    ZEQRESULT ResetAudioReceiveMetrics() override;
    ZEQRESULT SetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize) override;
    ZEQRESULT GetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize) override;
    ZEQRESULT EnableGatherAudioDriverInfo(const bool& bEnable) override;
    ZEQRESULT SetMultiMicProximityGroup(uint8_t group, bool bLeader) override;
    ZEQRESULT ProcessMultiMicLurnToken(uint64_t absDecodeTimeMs, uint8_t seqNumber) override;
    ZEQRESULT CreateLocalScreenShareDataTrack(IZeqDataTrack** ppTrack) override;
    ZEQRESULT CreateRemoteScreenShareDataTrack(IZeqDataTrack** ppTrack) override;
    ZEQRESULT AudioTrackStatusChanged(AUDIOTRACKSTATUS eStatus, uint32_t callId, long reserved) override;

    ZEQRESULT SetPlaybackRawDataEnable(bool bEnable) override;
    ZEQRESULT SetTrainSolutionFlag(bool bEnable) override;
    ZEQRESULT SetIOSVPIOEnable(bool bEnable) override;
    ZEQRESULT SetIOSSessionControlDisable(bool bDisable) override;
    ZEQRESULT SetDRAVAECEnable(bool bEnable) override;

    // The call's audio environment: the audio engine wrapper of the call,
    // the engine's device enumerator and system default device, made on the
    // first request that needs audio. 0, or ZEQ_E_POINTER when no audio
    // engine can be had. An environment that exists is kept as it is.
    [[nodiscard]] ZEQRESULT InitAudioEnvironment();
    // 0 when the environment exists, otherwise InitAudioEnvironment's result.
    [[nodiscard]] ZEQRESULT CheckAudioEnvironment();
    // Releases the call's audio environment: the objects made with it, the
    // audio paths that run (unless the audio engine counts starts and stops
    // itself) and the call's audio engine. Always 0. Holds the engine mutex
    // only to take the objects off the engine; while it runs, a request that
    // needs the environment fails.
    ZEQRESULT UninitAudioEnvironment();

    // A free-standing audio engine at the engine's sample rate with the
    // engine's start-up values, and its release (a null engine gives 0).
    [[nodiscard]] ZEQRESULT CreateAudioEngine(ITavAudioEngine*& engine);
    static ZEQRESULT DeleteAudioEngine(ITavAudioEngine*& engine);

    // The conversions of the audio engine's metric records; ZEQ_E_POINTER for
    // a null destination, else 0.
    [[nodiscard]] static ZEQRESULT ConverAEAudioDataMetics2ZeqAudioDataMetics(const tagTAVAEAudioDataMetics& src,
                                                                              tagZeqAEAudioDataMetics* dst);
    [[nodiscard]] static ZEQRESULT ConverAEAudioTXMQEMetics2ZeqAudioTXMetics(const _tagTAVAEAudioTXMQEDataMetrics& src,
                                                                             _ZEQAudioTXMQEDataMetricsInfo* dst);
    // The pause between two looks for the shared-audio device; tests put in
    // one that does not sleep. A null function restores the real sleep.
    using SleepFunction = void (*)(uint32_t milliseconds);
    static void SetSharingWaitSleep(SleepFunction sleep);

    [[nodiscard]] static ZEQRESULT ConverAEAudioRXMQEMetics2ZeqAudioRXMetics(const _tagTAVAEAudioRXMQEDataMetrics& src,
                                                                             _ZEQAudioRXMQEDataMetricsInfo* dst);

private:
    // The function text of the entry/exit tracer: qualified name, line,
    // " [cid=<id>]" for a call id other than 0, and the object.
    [[nodiscard]] std::string TraceFunctionText(const char* signature, int line) const;
    // The answer of an operation whose objects the library does not make yet.
    [[nodiscard]] ZEQRESULT NotImplemented(const char* operation) const;
    // The same, with the out-pointer (when there is one) set to null.
    template <class T>
    [[nodiscard]] ZEQRESULT NotImplemented(const char* operation, T** ppOut) const
    {
        if (ppOut)
            *ppOut = nullptr;
        return NotImplemented(operation);
    }
    [[nodiscard]] ZEQRESULT StoreFlag(const char* line, bool& member, bool value);
    // The start the two device factories share: the answer when the request
    // ends there, none when an audio request goes on.
    template <class Out>
    [[nodiscard]] std::optional<ZEQRESULT> StartDeviceRequest(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                              Out** ppOut, ZEQRESULT (*makeVideo)(Out**));
    // The two default-device queries: `query` of the system default device.
    using DefaultDeviceQuery = ZEQRESULT (CZeqAudioSysDefaultDevice::*)(IZeqMediaDevice**, ZeqDeviceInOutType);
    [[nodiscard]] ZEQRESULT AskDefaultDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                             IZeqMediaDevice** ppDevice, DefaultDeviceQuery query);
    // The microphone and shared-audio tracks, kept in `kept`.
    template <class Track, class EveryRequest>
    [[nodiscard]] ZEQRESULT HandOutAudioSendTrack(Track*& kept, IZeqLocalAudioTrack** ppOut, EveryRequest everyRequest);

    struct AudioEnvironmentObjects;
    // Under the engine mutex: moves the environment's objects into `objects`.
    void TakeAudioEnvironmentObjects(AudioEnvironmentObjects& objects);
    void StopRunningAudioPaths(ITavAudioEngineWrapper& wrapper);
    // Makes the call's audio engine through the audio hook and gives it the
    // start-up values and, when the wrapper says so, the cached settings.
    [[nodiscard]] ZEQRESULT InitAudioEngine();
    // Hands the cached settings to a new audio engine.
    [[nodiscard]] ZEQRESULT RestoreOptions();
    // Gives the cached gain-control entries to the audio engine where it
    // differs from them.
    void RestoreGainControl(ITavAudioEngine& engine);
    // The toggle that says whether the audio engine counts the starts and
    // stops of its paths; subscribed once per engine.
    void SubscribeAudioEngineCount();
    // The call's audio engine for the length of one operation, or empty when
    // there is no environment or the audio engine has gone.
    [[nodiscard]] std::shared_ptr<ITavAudioEngine> LockAudioEngine();
    // The microphone track's audio channel id, while the engine holds the
    // track.
    [[nodiscard]] std::optional<int32_t> LocalAudioTrackChannelId() const;

    // The wrapper of the call's audio environment, or empty.
    [[nodiscard]] std::shared_ptr<ITavAudioEngineWrapper> AudioEngineWrapper();
    // The reports of AudioTrackStatusChanged, by kind.
    [[nodiscard]] ZEQRESULT StartPath(std::atomic<bool>& started, const std::function<int32_t()>& start);
    [[nodiscard]] ZEQRESULT StopPath(const std::atomic<bool>& started, const std::function<int32_t()>& stop);
    [[nodiscard]] ZEQRESULT PrepareUnit(std::atomic<bool>& done, const std::function<int32_t()>& prepare);
    [[nodiscard]] ZEQRESULT StartAudioSharing(ITavAudioEngineWrapper& wrapper);
    [[nodiscard]] ZEQRESULT StartRemotePlayback(ITavAudioEngineWrapper& wrapper);
    [[nodiscard]] ZEQRESULT StopRemotePlayback(ITavAudioEngineWrapper& wrapper);
    [[nodiscard]] CZeqRemoteAudioTrack** FreeRemoteAudioSlot();
    [[nodiscard]] CZeqRemoteAudioTrack** ReusableRemoteAudioSlot();
    [[nodiscard]] ZEQRESULT WaitForSharingDevice(ITavAudioEngineWrapper& wrapper);
    [[nodiscard]] bool SharingDeviceReady();
    void DisableProximityAGC(long reserved);

    // A setting kept in `member` and handed to the audio engine when there is
    // one; the answer is the audio engine's, else `absent`.
    [[nodiscard]] ZEQRESULT ForwardFlag(const char* line, bool& member, bool value, ZEQRESULT absent,
                                        int32_t (ITavAudioEngine::*set)(bool));
    // Its getter: the audio engine writes the member, which the caller gets.
    [[nodiscard]] ZEQRESULT ForwardFlagGet(const char* line, bool& member, bool& out, ZEQRESULT absent,
                                           int32_t (ITavAudioEngine::*get)(bool*));
    [[nodiscard]] ZEQRESULT SetPlaybackFlag(const char* operation, bool& member, bool value,
                                            int32_t (ITavAudioEngine::*set)(bool));
    [[nodiscard]] ZEQRESULT GetPlaybackFlag(const char* operation, const bool& member, bool& out,
                                            int32_t (ITavAudioEngine::*get)(bool*));
    // The information kinds and their buffers.
    [[nodiscard]] ZEQRESULT ReadAudioEngineInfo(ITavAudioEngine& engine, void* pInfo, int32_t kind);
    [[nodiscard]] ZEQRESULT WriteAudioEngineInfo(ITavAudioEngine& engine, void* pInfo, int nInfoLen, int32_t kind);

    ITAVDeviceEnumerator* m_pAudioDeviceEnumerator = nullptr;
    CZeqLocalAudioTrack* m_pLocalAudioTrack = nullptr;
    CZeqLocalAudioSharingTrack* m_pLocalAudioSharingTrack = nullptr;
    static constexpr int kRemoteAudioTrackPoolSize = 10;
    CZeqRemoteAudioTrack* m_pRemoteAudioTracks[kRemoteAudioTrackPoolSize] = {};
    // One per ZeqDeviceInOutType 0 to 3.
    CZeqAudioVolumeController* m_pAudioVolumeControllers[4] = {};
    CZeqAudioDeviceNotifier* m_pAudioDeviceNotifierIn = nullptr;
    CZeqAudioDeviceNotifier* m_pAudioDeviceNotifierOut = nullptr;
    CZeqAudioEngineStatusNotifier* m_pAudioEngineStatusNotifier = nullptr;
    int32_t m_nRemoteAudioTrackCount = 0;

    // Cached audio settings given to a new audio engine.
    bool m_bEnableIOSVPIO = false;
    bool m_bDisableIOSAudioSessionCtrl = true;
    bool m_bEnableDRAVAEC = false;
    const bool m_bEngineStartupFlag = true;
    bool m_bEnableRawDataforCapture = false;
    bool m_bEnableRawDataforplayback = false;
    bool m_bEnableTainSolution = false;

    CZeqAudioDeviceManager* m_pAudioDeviceManager = nullptr;
    const bool m_bSharedEngine;
    const uint32_t m_callId;

    bool m_bEnableHDAudio = true;
    std::map<int32_t, bool> m_mapMicDAGC{{0, true}};
    std::map<int32_t, bool> m_mapSpeakerDAGC{{0, false}};
    bool m_bEnableMeasureSNR = false;
    bool m_bEnableRxCallBNR = false;
    bool m_bPlaybackCapabilityBNR = false;
    bool m_bPlaybackCapabilityBWE = false;
    bool m_bEnableRxSpeechEnhancements = false;
    bool m_bEnableStereoTSM = false;
    bool m_bBypassPlaybackNR = false;
    bool m_bEnableIntelSSTDriver = true;
    bool m_bWatermarkEnabled = false;
    bool m_bPlaybackCNGFlag = true;
    bool m_bEnableStereoContentAudio = false;
    bool m_bCommunicationDeviceAsDefault = false;
    int32_t m_enableReserveDelayForRTX = -1;
    int32_t m_iAudioStaticPerfLevel = -1;
    AdaptiveAudioBWConfig m_adaptiveAudioBWConfig{true, false, 0, 26000, 60000, 85000, 1, 4, 4};
    bool m_bEnableBypassWindowsAPOAllowList = false;
    std::atomic<bool> m_bAudioEngineCountEnable{false};

    std::atomic<bool> m_bAudioLocalTrackStarted{false};
    // Written by the status reports of tracks on their own threads.
    std::atomic<int32_t> m_iRecordChannelId{-1};
    std::atomic<bool> m_bAudioRemoteTrackStarted{false};
    std::atomic<bool> m_bAudioSharingTrackStarted{false};
    std::atomic<bool> m_bRemoteAudioUnitDisposed{false};
    std::atomic<bool> m_bLocalAudioUnitDisposed{false};
    std::atomic<bool> m_bRemoteAudioSpecialInited{false};
    std::atomic<bool> m_bLocalAudioSpecialInited{false};
    std::shared_ptr<ITavAudioEngineWrapper> m_pAudioEngineWrapper;
    std::atomic<bool> m_bAudioDTMFStarted{false};
    ZeqEngineType m_eVideoEngineType;
    CZeqDtmfInband* m_pRingToneLocal = nullptr;
    CZeqDtmfInband* m_pRingToneInband = nullptr;
    IZeqAudioRecordInternal* m_pAudioRecord = nullptr;
    CZeqAudioDataPlaybackEngMgr* m_pAudioDataPlaybackEngMgr = nullptr;
    CZeqAudioSysDefaultDevice* m_pAudioSysDefaultDevice = nullptr;

    // Set by the application, read when a sharing track starts.
    std::atomic<bool> m_bEnableSCKAudioSharingOnMac{false};
    bool m_bEnableAutoAudioDucking = false;
    bool m_bAudioOption1001 = true;
    bool m_bEnableGatherAudioDriverInfo = false;

    // The subscription to toggle 308, ended by the destructor.
    int32_t m_iAudioEngineCountSubscription = -1;
    corekit::CRkMutexThreadRecursive m_EngineMutex;
    // Set while UninitAudioEnvironment releases the environment.
    std::atomic<bool> m_bAudioEnvironmentClosing{false};
};

} // namespace zeq
