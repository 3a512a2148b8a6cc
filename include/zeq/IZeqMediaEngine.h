/*
 * Puts the creation of devices, sessions and tracks, and the call-wide audio settings, behind one
 * abstract class. Factories write the new object through a pointer to pointer and report the
 * outcome separately as a ZEQRESULT. Typed settings go in by value or const reference, and their
 * getters fill a reference, apart from a few that return the value itself. Records whose type
 * depends on an enum pass as a void pointer with a size. Types needed only by name are forward
 * declared, so callers include the header of each object they actually use.
 */
#pragma once
#include <cstdint>
#include <string>

#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqAudioEngineInfo.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// Kinds and records of the engine's operations, defined with the objects
// they concern.
enum ZeqDeviceInOutType : int32_t;
// The fixed underlying type lets these enums be passed by value before their enumerators are
// known. The full definition must repeat int32_t, or the two declarations conflict.
enum ZeqScreenSourceType : int32_t;
enum EnumRingToneType : int32_t;
enum ZeqSourceType : int32_t;
enum ZeqEngineType : int32_t;

// A name is enough for the pointer and reference parameters below. Calling a method on such an
// object, Release included, needs its full header.
class IZeqMediaDevice;
class IZeqMediaDeviceEnumerator;
class IZeqMediaDeviceNotifier;
class IZeqAudioVolumeController;
class IZeqScreenSourceEnumerator;
class IZeqAudioDeviceManager;
class IZeqWindowEnumerator;
class IZeqAudioDeviceController;
class IZeqRingTone;
class IZeqAudioRecord;
class IZeqAudioEngineStatusNotifier;
class IZeqMediaSession;
class IZeqMediaSyncBox;
class IZeqLocalVideoTrack;
class IZeqLocalAudioTrack;
class IZeqLocalVideoExternalTrack;
class IZeqRemoteVideoTrack;
class IZeqRemoteAudioTrack;
class IZeqVideoPreviewTrack;
class IZeqGamestateTrack;
class IZeqMediaCodecEnumerator;
class IZeqMediaFileCapturer;
class IZeqMediaFileRenderer;
class IZeqMediaInfoGetter;
class IZeqNetworkIndicator;
class IZeqLocalScreenShareTrack;
class IZeqLocalScreenShareExternalTrack;
class IZeqDataTrack;

// The object the application holds for one call: the factory of every other
// object of the call and the holder of the call's audio settings.
class IZeqMediaEngine : public IZeqUnknown {
public:
    virtual ZEQRESULT GetSystemDefaultDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                             IZeqMediaDevice** ppDevice) = 0;
    virtual ZEQRESULT CreateMediaDeviceEnumerator(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                  IZeqMediaDeviceEnumerator** ppEnumerator) = 0;
    // A notifier covers one media type and one direction, so following both microphones and
    // speakers takes two of them, each with its own observer registration.
    virtual ZEQRESULT CreateMediaDevicesNotifier(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                 IZeqMediaDeviceNotifier** ppNotifier) = 0;
    // Here the output pointer comes first and the selector last, the reverse of the device
    // factories above.
    virtual ZEQRESULT CreateAudioVolumeController(IZeqAudioVolumeController** ppController,
                                                  ZeqDeviceInOutType eType) = 0;
    virtual ZEQRESULT CreateScreenSourceEnumerator(IZeqScreenSourceEnumerator** ppEnumerator, ZeqScreenSourceType eType,
                                                   bool bFlag) = 0;
    virtual ZEQRESULT CreateAudioDeviceManager(IZeqAudioDeviceManager** ppManager) = 0;
    virtual ZEQRESULT SetFixedAudioProcessingArch(bool bFixed) = 0;
    virtual ZEQRESULT SetEnalbeHDAudio(bool bEnable) = 0;
    // Returns the flag directly, so unlike the getters that fill a reference it has no way to
    // report a failure.
    virtual bool IsHDAudioEnabled() = 0;
    virtual ZEQRESULT SetAudioMode(int mode) = 0;
    virtual ZEQRESULT CreateWindowEnumerator(IZeqWindowEnumerator** ppEnumerator) = 0;
    virtual ZEQRESULT CreateAudioDeviceController(IZeqAudioDeviceController** ppController) = 0;
    virtual ZEQRESULT CreateRingTone(IZeqRingTone** ppRingTone, EnumRingToneType eType) = 0;
    virtual ZEQRESULT CreateAudioRecord(IZeqAudioRecord** ppRecord) = 0;
    virtual ZEQRESULT CreateAudioEngineStatusNotifier(IZeqAudioEngineStatusNotifier** ppNotifier) = 0;
    virtual ZEQRESULT SetCommunicationDeviceAsDefault(bool bEnable) = 0;
    virtual ZEQRESULT IsCommunicationDeviceAsDefault(bool& bEnable) = 0;
    virtual ZEQRESULT GetSystemDefaultCommunicationDevice(ZeqMediaType eMediaType, ZeqDeviceInOutType eDirection,
                                                          IZeqMediaDevice** ppDevice) = 0;
    virtual ZEQRESULT CreateMediaSession(ZeqSessionType eType, IZeqMediaSession** ppSession) = 0;
    virtual ZEQRESULT CreateMediaSyncBox(IZeqMediaSyncBox** ppSyncBox) = 0;
    virtual ZEQRESULT CreateLocalVideoTrack(IZeqLocalVideoTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateLocalAudioTrack(IZeqLocalAudioTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateLocalVideoExternalTrack(IZeqLocalVideoExternalTrack** ppTrack, ZeqSourceType eType) = 0;
    // The external variant comes back as the same interface as the other local audio tracks. The
    // application feeds it through the inputter it gets from the track's GetExternalInputter, and
    // releases that inputter separately.
    virtual ZEQRESULT CreateLocalAudioExternalTrack(IZeqLocalAudioTrack** ppTrack, bool bFlag) = 0;
    virtual ZEQRESULT CreateRemoteVideoTrack(IZeqRemoteVideoTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateRemoteAudioTrack(IZeqRemoteAudioTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateVideoPreviewTrack(IZeqVideoPreviewTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateLocalGamestateTrack(IZeqGamestateTrack** ppTrack) = 0;
    // Shares its interface with the local gamestate track, so the type does not show the
    // direction: SendMediaData belongs to the local one, and observers to the remote one.
    virtual ZEQRESULT CreateRemoteGamestateTrack(IZeqGamestateTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateMediaCodecEnumerator(ZeqMediaType eMediaType, IZeqMediaCodecEnumerator** ppEnumerator) = 0;
    virtual ZEQRESULT CreateMediaFileCapturer(IZeqMediaFileCapturer** ppCapturer) = 0;
    virtual ZEQRESULT CreateMediaFileRenderer(IZeqMediaFileRenderer** ppRenderer) = 0;
    // The compiler cannot check that `pInfo` points to the record `eType` selects, so the pointer,
    // length and selector must be changed together. The length goes in by value, so the call
    // cannot hand back a needed size.
    virtual ZEQRESULT GetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType) = 0;
    virtual ZEQRESULT SetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType) = 0;
    virtual ZEQRESULT EnableReserveDelayForRTX(int value) = 0;
    // One call carries one value of `bIsMic`, so addressing both sides takes two calls.
    virtual ZEQRESULT SetEnableDAGC(bool bEnable, bool bIsMic, ZeqDAGCType eType) = 0;
    virtual ZEQRESULT SetEnableBNRAGC(bool bEnable) = 0;
    virtual ZEQRESULT SetEnableMeasureSNR(bool bEnable) = 0;
    virtual ZEQRESULT GetEnableMeasureSNR(bool& bEnable) = 0;
    virtual ZEQRESULT SetEnableRxCallBNR(bool bEnable) = 0;
    virtual ZEQRESULT GetEnableRxCallBNR(bool& bEnable) = 0;
    virtual ZEQRESULT SetPlaybackCapabilityBNR(bool bEnable) = 0;
    virtual ZEQRESULT GetPlaybackCapabilityBNR(bool& bEnable) = 0;
    virtual ZEQRESULT SetPlaybackCapabilityBWE(bool bEnable) = 0;
    virtual ZEQRESULT GetPlaybackCapabilityBWE(bool& bEnable) = 0;
    virtual ZEQRESULT SetEnableRxSpeechEnhancements(bool bEnable) = 0;
    virtual ZEQRESULT GetEnableRxSpeechEnhancements(bool& bEnable) = 0;
    virtual ZEQRESULT SetCaptureRawDataEnable(bool bEnable) = 0;
    // A std::string crosses the interface here, so the application and the library must be built
    // with compatible standard libraries and settings.
    virtual ZEQRESULT SetAudioDeviceSettings(const std::string& settings) = 0;
    virtual ZEQRESULT SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig& config) = 0;
    virtual ZEQRESULT SetEnableStereoContentAudio(bool bEnable) = 0;
    virtual ZEQRESULT GetEnableStereoContentAudio(bool& bEnable) = 0;
    virtual ZEQRESULT SetPlaybackCNGFlag(bool bEnable) = 0;
    virtual ZEQRESULT GetPlaybackCNGFlag(bool& bEnable) = 0;
    virtual ZEQRESULT SetBypassPlaybackNR(bool bBypass) = 0;
    virtual ZEQRESULT EnableStereoTSM(bool bEnable) = 0;
    virtual ZEQRESULT IsStereoTSMEnabled(bool& bEnable) = 0;
    // Each id travels with its own length, which has to be updated whenever the text changes. All
    // five arguments are required even when `bEnable` is false.
    virtual ZEQRESULT EnableWatermark(bool bEnable, const char* orgId, unsigned orgIdLen, const char* watermarkId,
                                      unsigned watermarkIdLen) = 0;
    virtual ZEQRESULT IsWatermarkEnabled(bool& bEnable) = 0;
    virtual ZEQRESULT GetBypassPlaybackNR(bool& bBypass) = 0;
    // The method is a plain int, as it is for playback, so the compiler will not notice a capture
    // value passed to the playback setter.
    virtual ZEQRESULT SetAudioCaptureMethod(int method) = 0;
    virtual ZEQRESULT GetAudioCaptureMethod(int& method) = 0;
    virtual ZEQRESULT SetAudioPlaybackMethod(int method) = 0;
    virtual ZEQRESULT GetAudioPlaybackMethod(int& method) = 0;
    virtual ZEQRESULT CreateMediaInfoGetter(ZeqMediaType eMediaType, IZeqMediaInfoGetter** ppGetter) = 0;
    virtual ZEQRESULT CreateNetworkIndicator(IZeqNetworkIndicator** ppIndicator) = 0;
    virtual ZEQRESULT CreateLocalScreenShareTrack(IZeqLocalScreenShareTrack** ppTrack) = 0;
    // A received share has the same interface as a received camera picture, so code that handles
    // IZeqRemoteVideoTrack can take either. The sending side has separate interfaces for captured
    // and external shares.
    virtual ZEQRESULT CreateRemoteScreenShareTrack(IZeqRemoteVideoTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateLocalScreenExternalTrack(IZeqLocalScreenShareExternalTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateLocalAudioSharingTrack(IZeqLocalAudioTrack** ppTrack) = 0;
    // The device is a reference, so there is no null to pass for "no device". The getters
    // IZeqMediaDevice declares are not const, so an implementation cannot call them through this
    // parameter without casting the const away.
    virtual ZEQRESULT GetSoundEffectState4Device(const IZeqMediaDevice& device, bool& bState, long reserved) = 0;
    virtual ZEQRESULT SetVideoEngineType(ZeqEngineType eType) = 0;
    // Answers a bool, not a ZEQRESULT, so test it directly: true and false do not follow the
    // result codes.
    virtual bool VoiceQualityIndicatorinZEQClient(ZeqVoiceQualityIndicator& indicator) = 0;
    // Returns nothing, so a caller cannot learn from it whether the teardown succeeded.
    virtual void Uninit() = 0;
    virtual bool IsAudioEnvironmentInited() = 0;
    virtual ZEQRESULT EnableIntelSSTDriverSupport(bool bEnable) = 0;
    virtual ZEQRESULT IsIntelSSTDriverSupport(bool& bEnable) = 0;
    virtual void SetAudioStaticPerfLevel(int level) = 0;
    virtual int GetAudioStaticPerfLevel() = 0;
    virtual ZEQRESULT UpdateAudioDPC(NEW_DPC_AUDIO_MODULE module, bool bIsUpgrade) = 0;
    virtual ZEQRESULT SetAudioSPCStatus(int status) = 0;
    virtual int GetAudioSPCStatus() = 0;
    // Mode and value are set as a pair. To change just one, read both with GetBypassWindowsAPO
    // first and pass the other back unchanged.
    virtual ZEQRESULT SetBypassWindowsAPO(EnmBypassWindowsAPOMode mode, unsigned value) = 0;
    virtual ZEQRESULT GetBypassWindowsAPO(EnmBypassWindowsAPOMode& mode, unsigned& value) = 0;
    virtual ZEQRESULT EnableBypassWindowsAPOAllowList(bool bEnable) = 0;
    virtual ZEQRESULT IsBypassWindowsAPOAllowListEnabled(bool& bEnable) = 0;
    virtual ZEQRESULT EnableGlobalAudioDeviceEnumerator(bool bEnable) = 0;
    virtual ZEQRESULT IsGlobalDeviceAudioEnumeratorEnabled(bool& bEnable) = 0;
    virtual ZEQRESULT EnableSCKAudioSharingOnMac(bool bEnable) = 0;
    virtual ZEQRESULT IsSCKAudioSharingOnMacEnabled(bool& bEnable) = 0;
    // The flag is a const reference, unlike the plain bool of the neighbouring switches. An
    // override must repeat that exactly, since one taking bool would be a different function and
    // leave the class abstract.
    virtual ZEQRESULT EnableAutoAudioDucking(const bool& bEnable) = 0;
    virtual ZEQRESULT ResetAudioReceiveMetrics() = 0;
    virtual ZEQRESULT SetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize) = 0;
    // `uSize` goes in by value, so the caller must know the option's size beforehand and provide a
    // buffer of at least that many bytes.
    virtual ZEQRESULT GetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize) = 0;
    virtual ZEQRESULT EnableGatherAudioDriverInfo(const bool& bEnable) = 0;
    virtual ZEQRESULT SetMultiMicProximityGroup(uint8_t group, bool bLeader) = 0;
    // The sequence number has 8 bits: after 255 comes 0, and a wider counter holding 256 arrives
    // as 0. Comparing two numbers therefore has to allow for the wrap.
    virtual ZEQRESULT ProcessMultiMicLurnToken(uint64_t absDecodeTimeMs, uint8_t seqNumber) = 0;
    virtual ZEQRESULT CreateLocalScreenShareDataTrack(IZeqDataTrack** ppTrack) = 0;
    virtual ZEQRESULT CreateRemoteScreenShareDataTrack(IZeqDataTrack** ppTrack) = 0;
    // In the common C++ ABIs a virtual call goes by its position in the class. New operations
    // belong after this last one if separately built callers are to keep working; inserting one
    // higher up shifts every later slot.
    virtual ZEQRESULT AudioTrackStatusChanged(AUDIOTRACKSTATUS eStatus, uint32_t callId, long reserved) = 0;
};

} // namespace zeq
