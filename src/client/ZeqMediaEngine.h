/*
 * Declares the object through which an application drives the media side of a call: it makes
 * devices, tracks and sessions on request and takes the audio settings. Create calls hand their
 * result out through a pointer to an interface pointer, while settings are written and read back
 * through a ZEQRESULT call or a plain value. Some settings are cached in members, so that they can
 * arrive before there is an audio engine to take them. Audio tracks report back through
 * AudioTrackStatusChanged, and atomic flags record which audio paths have started.
 * UninitAudioEnvironment ends the cycle by stopping the paths and giving the audio engine back.
 */
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ZeqExternalRef.h"
#include "ZeqMediaEngineInternal.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "trackvault/ZeqConfigHelper.h"
#include "zeq/IZeqAudioTrackStatusSink.h"

// Declared outside the namespace because the type is global; inside zeq the same line would name a
// different class. The declaration is enough here, since a shared_ptr member does not need the
// complete type.
class ITavAudioEngineWrapper;

namespace zeq {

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

    // Needs no lock: the id is const and so cannot change while another thread reads it.
    uint32_t GetCallID() const { return m_callId; }

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetSystemDefaultDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                     IZeqMediaDevice** ppDevice) override;
    ZEQRESULT CreateMediaDeviceEnumerator(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                          IZeqMediaDeviceEnumerator** ppEnumerator) override;
    ZEQRESULT CreateMediaDevicesNotifier(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                         IZeqMediaDeviceNotifier** ppNotifier) override;
    // The out pointer comes first here but last in the device calls above. The argument types do
    // not convert into each other, so a swapped call fails to compile.
    ZEQRESULT CreateAudioVolumeController(IZeqAudioVolumeController** ppController, ZeqDeviceInOutType eType) override;
    ZEQRESULT CreateScreenSourceEnumerator(IZeqScreenSourceEnumerator** ppEnumerator, ZeqScreenSourceType eType,
                                           bool bFlag) override;
    ZEQRESULT CreateAudioDeviceManager(IZeqAudioDeviceManager** ppManager) override;
    ZEQRESULT SetFixedAudioProcessingArch(bool bFixed) override;
    // The spelling belongs to the interface: with override in place, a corrected name here alone
    // would no longer match a base method and would not compile.
    ZEQRESULT SetEnalbeHDAudio(bool bEnable) override;
    // Answers the flag itself, whereas getters such as GetEnableMeasureSNR fill a reference and
    // return a ZEQRESULT. The two kinds must not be tested the same way.
    bool IsHDAudioEnabled() override;
    ZEQRESULT SetAudioMode(int mode) override;
    ZEQRESULT CreateWindowEnumerator(IZeqWindowEnumerator** ppEnumerator) override;
    ZEQRESULT CreateAudioDeviceController(IZeqAudioDeviceController** ppController) override;
    ZEQRESULT CreateRingTone(IZeqRingTone** ppRingTone, EnumRingToneType eType) override;
    ZEQRESULT CreateAudioRecord(IZeqAudioRecord** ppRecord) override;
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
    // Shares its result type with CreateLocalAudioTrack and CreateLocalAudioSharingTrack, so the
    // compiler does not notice when a caller picks the wrong one of the three.
    ZEQRESULT CreateLocalAudioExternalTrack(IZeqLocalAudioTrack** ppTrack, bool bFlag) override;
    ZEQRESULT CreateRemoteVideoTrack(IZeqRemoteVideoTrack** ppTrack) override;
    ZEQRESULT CreateRemoteAudioTrack(IZeqRemoteAudioTrack** ppTrack) override;
    ZEQRESULT CreateVideoPreviewTrack(IZeqVideoPreviewTrack** ppTrack) override;
    ZEQRESULT CreateLocalGamestateTrack(IZeqGamestateTrack** ppTrack) override;
    // Local and remote sides use the same interface type, so the returned pointer does not show
    // which direction a track serves; the caller has to remember it.
    ZEQRESULT CreateRemoteGamestateTrack(IZeqGamestateTrack** ppTrack) override;
    ZEQRESULT CreateMediaCodecEnumerator(ZeqMediaType eMediaType, IZeqMediaCodecEnumerator** ppEnumerator) override;
    ZEQRESULT CreateMediaFileCapturer(IZeqMediaFileCapturer** ppCapturer) override;
    ZEQRESULT CreateMediaFileRenderer(IZeqMediaFileRenderer** ppRenderer) override;
    // The untyped block is described by eType and nInfoLen together, so both must match the
    // structure the caller really passes; the compiler can check neither.
    ZEQRESULT GetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType) override;
    ZEQRESULT SetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType) override;
    ZEQRESULT EnableReserveDelayForRTX(int value) override;
    ZEQRESULT SetEnableDAGC(bool bEnable, bool bIsMic, ZeqDAGCType eType) override;
    ZEQRESULT SetEnableBNRAGC(bool bEnable) override;
    ZEQRESULT SetEnableMeasureSNR(bool bEnable) override;
    // The value travels through the reference and the return code tells whether the call worked,
    // so check the code before using the value.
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
    // Each identifier is followed by its own length. Both pairs have the same types, so exchanging
    // them compiles without a complaint.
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
    // Hands out the same interface type as CreateRemoteVideoTrack; a received share is handled as
    // a remote video track by its user.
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
    // As with the engine information calls, the option id decides what pValue points to, and uSize
    // has to be the size of exactly that value.
    ZEQRESULT SetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize) override;
    ZEQRESULT GetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize) override;
    ZEQRESULT EnableGatherAudioDriverInfo(const bool& bEnable) override;
    ZEQRESULT SetMultiMicProximityGroup(uint8_t group, bool bLeader) override;
    // The sequence number has eight bits and wraps: 255 is followed by 0. Code that orders tokens
    // must allow for this instead of comparing with a plain less-than.
    ZEQRESULT ProcessMultiMicLurnToken(uint64_t absDecodeTimeMs, uint8_t seqNumber) override;
    ZEQRESULT CreateLocalScreenShareDataTrack(IZeqDataTrack** ppTrack) override;
    ZEQRESULT CreateRemoteScreenShareDataTrack(IZeqDataTrack** ppTrack) override;
    // The sink side of the class: the status comes with a call id, which can be compared with the
    // engine's own m_callId.
    ZEQRESULT AudioTrackStatusChanged(AUDIOTRACKSTATUS eStatus, uint32_t callId, long reserved) override;

    ZEQRESULT SetPlaybackRawDataEnable(bool bEnable) override;
    ZEQRESULT SetTrainSolutionFlag(bool bEnable) override;
    ZEQRESULT SetIOSVPIOEnable(bool bEnable) override;
    ZEQRESULT SetIOSSessionControlDisable(bool bDisable) override;
    ZEQRESULT SetDRAVAECEnable(bool bEnable) override;

    // Releases the call's audio environment: stops the audio paths that run
    // (unless the audio engine counts starts and stops itself) and gives the
    // call's audio engine back. Always 0.
    ZEQRESULT UninitAudioEnvironment();

private:
    // The function text of the entry/exit tracer: qualified name, line,
    // " [cid=<id>]" for a call id other than 0, and the object.
    [[nodiscard]] std::string TraceFunctionText(const char* signature, int line) const;
    // The answer of an operation whose objects the library does not make yet.
    [[nodiscard]] ZEQRESULT NotImplemented(const char* operation) const;
    // Lets plain flag setters share one body by taking the target member as a reference. The
    // std::atomic members cannot be passed, because they do not bind to bool&.
    [[nodiscard]] ZEQRESULT StoreFlag(const char* line, bool& member, bool value);

    // Cached audio settings given to a new audio engine.
    bool m_bEnableIOSVPIO = false;
    // Worded in the negative and the only flag of this group that starts as true, so the default
    // is "disabled". Take care not to invert it when handing it on.
    bool m_bDisableIOSAudioSessionCtrl = true;
    bool m_bEnableDRAVAEC = false;
    bool m_bEnableRawDataforCapture = false;
    bool m_bEnableRawDataforplayback = false;
    bool m_bEnableTainSolution = false;

    // Const like the call id: both are fixed at construction, which also rules out assigning one
    // engine to another.
    const bool m_bSharedEngine;
    const uint32_t m_callId;

    bool m_bEnableHDAudio = true;
    bool m_bAudioOption1001 = true;
    // When set, the audio engine counts starts and stops itself, and UninitAudioEnvironment leaves
    // the running paths to it.
    std::atomic<bool> m_bAudioEngineCountEnable{false};
    // The started flags are atomic, so a single read or write needs no lock. A check followed by
    // an action, or a decision over several flags, is still not one atomic step.
    std::atomic<bool> m_bAudioLocalTrackStarted{false};
    // Starts at -1, a value outside the non-negative ids, so "no channel" can be told from channel
    // 0.
    int32_t m_iRecordChannelId = -1;
    std::atomic<bool> m_bAudioRemoteTrackStarted{false};
    std::atomic<bool> m_bAudioSharingTrackStarted{false};
    // Empty until an audio engine is obtained, so test it before use. Ownership is shared:
    // resetting this member destroys the wrapper only if no other copy is held.
    std::shared_ptr<ITavAudioEngineWrapper> m_pAudioEngineWrapper;
    std::atomic<bool> m_bAudioDTMFStarted{false};
    ZeqEngineType m_eVideoEngineType;
    bool m_bEnableSCKAudioSharingOnMac = false;

    // Recursive, so a method that holds it can call another one that locks it again on the same
    // thread. Being declared last, it is destroyed first; cleanup that needs the lock has to run
    // in the destructor's body, not in a member's destructor.
    corekit::CRkMutexThreadRecursive m_EngineMutex;
};

} // namespace zeq
