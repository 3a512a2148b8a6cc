/*
 * Declares the engine behind the public audio interfaces, with the wrapper that creates it and the
 * two managers that live inside it. Starts and stops enter through the wrapper, which passes them
 * to the engine's send side, receive side and shared-audio capture; settings and queries go to the
 * engine or to a manager. The engine holds its parts as members, and the managers point back at it
 * with plain pointers that own nothing. The order of the engine's members matters: later ones are
 * built from earlier ones and are destroyed before them.
 */
#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "audio_taps.h"
#include "device_table.h"
#include "engine_settings.h"
#include "receive_side.h"
#include "run_driver.h"
#include "kept_values.h"
#include "playback_platform_link.h"
#include "capture_platform_link.h"
#include "send_side.h"
#include "shared_audio_capture.h"
#include "tavaudioengine/ITavAudioEngine.h"

namespace tavaudioengine {
namespace detail {

// Named ahead of its definition because the managers below point back at the engine, which in turn
// contains them by value.
class CTavAudioEngine;
// Used here only as a pointer result, so the declaration is enough and the header needs no volume
// include.
class CVolumeControl;

// The exact rates a wrapper's Init accepts; anything else, such as 44100, is refused there before
// an engine is made.
inline bool IsSupportedRate(int32_t rate) { return rate == 8000 || rate == 16000 || rate == 32000 || rate == 48000; }

// The device calls of one engine. It is a member of the engine, and applications receive it
// through a pointer that shares ownership of that engine, so it needs no lifetime handling of its
// own.
class CDeviceManager : public DeviceManagerInterface {
public:
    int32_t SetIOSVPIOEnable(bool enable) override;
    int32_t SetCaptureRawDataEnable(bool enable) override;
    int32_t SetPlaybackRawDataEnable(bool enable) override;
    int32_t SetTrainSolutionFlag(bool enable) override;

private:
    // Each of these four flags is independent and set with a single store, so the setters need no
    // lock. A reader that looks at two of them may see one old and one new value.
    std::atomic<bool> m_bIOSVPIO{false};
    std::atomic<bool> m_bCaptureRawData{false};
    std::atomic<bool> m_bPlaybackRawData{false};
    std::atomic<bool> m_bTrainSolution{false};

public:
    int32_t InitDevice(const TavAEdeviceID& device, const TavWaveFormat& format) override;
    int32_t SetExclusiveMode(const TavAEdeviceID& device, bool exclusive) override;
    int32_t SetCaptureDeviceFlag(bool flag) override;
    int32_t SetPlaybackDeviceFlag(bool flag) override;
    int32_t OpenDevice(const TavAEdeviceID& device, const TavWaveFormat& format, DeviceHandler* handler) override;
    int32_t CloseDevice(const TavAEdeviceID& device, DeviceHandler* handler) override;
    int32_t SetDeviceFormat(const TavAEdeviceID& device, const TavWaveFormat& format) override;
    // The shared-audio device's control while the engine's sharing capture
    // runs (engine_volume.cpp).
    int32_t GetVolumeControl(ITAVVolumeControl** control) override;
    int32_t SetFormat(const TavAEdeviceID* device, const TavWaveFormat* format) override;
    int32_t SetCaptureMode(int32_t mode) override;
    // A plain store into a plain pointer: it has to happen before another thread can reach the
    // manager. The engine contains the manager, so the pointer stays valid for the manager's whole
    // life.
    void SetEngine(CTavAudioEngine* engine) { m_pEngine = engine; }

    // Gives out the member itself, not a copy; the reference is good only while the engine lives.
    CDeviceTable& Devices() { return m_devices; }

private:
    // Journals a call and runs it unless a test made it fail.
    template <class Body>
    int32_t Journaled(testing::DeviceManagerCall call, const TavAEdeviceID* device, const std::string& entry,
                      Body&& body);

    CDeviceTable m_devices;
    // Null until SetEngine. A shared pointer here would make the engine own itself through its own
    // member, and it would never be destroyed.
    CTavAudioEngine* m_pEngine = nullptr;
    std::atomic<int> m_nSharedAudioAsks{0};
};

// The channel-level settings of one engine and its sharing channel. It is also a packet listener,
// so besides calls from the application it is entered through OnPacket. Its state is therefore
// split: single values are atomics, and the larger records sit beside three separate mutexes, one
// for the AGC record, one for the sync sender and one for the sharing statistics.
class CChannelManager : public AudioChannelManagerInterface, public IPacketListener {
public:
    int32_t SetAECType(int32_t type, int32_t flag) override;
    int32_t SetAudioSharingMode(int32_t mode) override;
    // Echo-canceller and processing versions (engine_track_options.cpp).
    int32_t GetAECType(int32_t* type) override;
    int32_t SetQuenAECOpt(bool enable) override;
    int32_t GetQuenAECOpt(bool* enable) override;
    int32_t SetDesktopQuenAECOpt(bool enable) override;
    int32_t GetDesktopQuenAECOpt(bool* enable) override;
    int32_t SetStereoAEC(bool enable) override;
    int32_t GetStereoAEC(bool* enable) override;
    int32_t UpdateBNRVersion(bool upgrade, int32_t side) override;
    int32_t GetBNRVersion(bool* upgrade, int32_t side) override;
    int32_t UpdateMobileSTVersion(bool upgrade) override;
    int32_t GetMobileSTVersion(bool* upgrade) override;
    int32_t SetAGCOptimalParamData(const AGCOptimalParamData* record) override;
    int32_t SetSharingMute(bool mute) override;
    // Returns the state itself with no result code, so a caller cannot be told of a failure
    // through it.
    bool GetSharingMute() override;
    // Playback processing (engine_playback_options.cpp).
    int32_t SetPlaybackNREnable(bool enable) override;
    int32_t GetPlaybackNREnable(bool* enable) override;
    int32_t EnableSELMO(bool enable) override;
    int32_t GetSELMOStatus(bool* enable) override;
    int32_t CreateCaptureChannel(int32_t reserved) override;
    int32_t SetCaptureChannelCodec(const int32_t* payloadType) override;
    // Not owned, and stored without a lock, so it must be set before other threads use the
    // manager. The send side is a member of the same engine.
    void SetSendSide(CSendSide* sendSide) { m_pSendSide = sendSide; }
    // The AGC record last given, for tests.
    AGCOptimalParamData AGCParamData() const;
    // The sharing channel (engine_sharing.cpp): a record channel of the
    // engine's send side that the shared audio feeds.
    int32_t CreateSharingChannel(int32_t reserved) override;
    int32_t SetAudioSyncInterface(AudioSyncInterface* sync) override;
    int32_t SetSharingCodec(const TavAECodecInst& codec) override;
    int32_t GetSharingSendStatistics(TavAEChannelStatistics& stats) override;
    uint32_t GetSharingStatistic() override;
    int32_t SetSharingECStatus(bool enable) override;
    bool GetSharingECStatus() override;
    int32_t SetAudioSharingTransportMode(int32_t mode) override;
    // Has the same rule as SetSendSide: stored without a lock and never owned.
    void SetEngine(CTavAudioEngine* engine) { m_pEngine = engine; }
    // Asks the registered sender, under the registration lock; -1 without one.
    int32_t AskSharingTimeDiff(uint32_t timestamp, int32_t& diff);
    // Every packet of the sharing channel: the registered sender is asked
    // for its time difference and the answer kept (engine_sharing.cpp).
    void OnPacket(int32_t channelId, uint32_t packetTimeMs) override;
    // Returned by value, so the caller keeps a snapshot that later packets do not alter.
    testing::SharingTimeDiffs TimeDiffs();
    // The sharing mute, without the call's journal entry.
    bool SharingMuteOn() const { return m_bSharingMute.load(); }
    // This is the manager's own store, separate from the one the engine returns from its Kept(): a
    // value kept in one is not found in the other.
    CKeptValues& Kept() { return m_kept; }
    // Answers -1 while there is no sharing channel. The value is read without a lock, so it may
    // change right after the call.
    int32_t SharingChannel() const { return m_iSharingChannel.load(); }
    // Exposed because the two statistics accessors below take no lock themselves. Code that uses
    // them from several threads has to hold this around the call.
    std::mutex& SharingMutex() { return m_sharingMutex; }
    // Null until a test has set statistics. The pointer leads into the member, so a later set
    // overwrites what it shows; the lock is needed for as long as the pointer is read, not just
    // for this call.
    TavAEChannelStatistics* SharingStatisticsOverride() { return m_bSharingStatsSet ? &m_sharingStats : nullptr; }
    void SetSharingStatisticsOverride(const TavAEChannelStatistics& stats)
    {
        // The record and the flag are plain fields written in two steps. Only the caller's lock
        // keeps a reader from seeing the flag with a half-copied record.
        m_sharingStats = stats;
        m_bSharingStatsSet = true;
    }

private:
    // Declared first, so it is built before the manager's other members and destroyed after them.
    CKeptValues m_kept;
    // Mutable so that the const AGCParamData() can lock it while it copies the record.
    mutable std::mutex m_agcMutex;
    AGCOptimalParamData m_agcParam{};
    // Starts at 0. SetAECType stores only values from 0 up, so this never becomes negative.
    std::atomic<int32_t> m_iAECType{0};
    // Holds 0 until a mode is set, then 1 or 2; SetAudioSharingMode has no way back to 0.
    std::atomic<int32_t> m_iSharingMode{0};
    std::atomic<bool> m_bSharingMute{false};
    CSendSide* m_pSendSide = nullptr;
    CTavAudioEngine* m_pEngine = nullptr;
    // Atomic because SharingChannel() reads it without taking a mutex; -1 stands for no channel.
    std::atomic<int32_t> m_iSharingChannel{-1};
    // Guards the registered sender together with the answers below. It is not recursive, so a
    // sender asked while it is held must not make a call that takes it again.
    std::mutex m_syncMutex; // the sender asked for time differences
    // Not owned: whoever registers the sender has to keep it alive while it is registered.
    AudioSyncInterface* m_pSync = nullptr;
    testing::SharingTimeDiffs m_timeDiffs; // under m_syncMutex
    std::mutex m_sharingMutex;             // the statistics a test set, the last answers
    TavAEChannelStatistics m_sharingStats{};
    // A flag of its own is needed because a record of zeros is a valid thing for a test to set and
    // could not mark the absence of one.
    bool m_bSharingStatsSet = false;
};

class CDeviceEnumerator;

// The engine one wrapper makes and shares out. It ties together the device selection, the two
// managers, the kept settings, the send and receive sides, the taps and the platform links. Its
// calls are grouped by topic, with private state between the groups, so the order in which members
// are built has to be read across the whole class.
class CTavAudioEngine : public ITavAudioEngine {
public:
    explicit CTavAudioEngine(int32_t sampleRate);
    ~CTavAudioEngine() override;
    // Copying is ruled out because members hold references and pointers to other parts of this
    // very object; a copy's links would still lead to the original's sides.
    CTavAudioEngine(const CTavAudioEngine&) = delete;
    CTavAudioEngine& operator=(const CTavAudioEngine&) = delete;

    int32_t Init() override;
    int32_t Terminate() override;
    // Fixed at construction, so it can be read from any thread without a lock.
    int32_t GetSampleRate() override { return m_iSampleRate; }
    int32_t GetDeviceEnumerator(ITAVDeviceEnumerator** ppEnumerator) override;
    int32_t SetCaptureDevice(const TavAEdeviceID* device) override;
    int32_t SetPlayDevice(const TavAEdeviceID* device) override;
    int32_t GetCaptureDevice(TavAEdeviceID* device) override;
    int32_t GetPlayDevice(TavAEdeviceID* device) override;
    int32_t DeviceChanged(int32_t type, int32_t deviceValue, int32_t moreValue) override;
    int32_t GetCodecCount() override;
    int32_t GetCodecByIndex(int32_t index, TavAECodecInst& codec) override;
    int32_t AddAudioEngineSink(ITavAudioEngineSink* sink) override;
    int32_t RemoveAudioEngineSink(ITavAudioEngineSink* sink) override;

    // A plain reference without ownership, for code that already keeps the engine alive.
    // Applications get a shared pointer from DeviceManagerInterface instead.
    CDeviceManager& DeviceManager() { return m_deviceManager; }
    CChannelManager& ChannelManager() { return m_channelManager; }
    // The call's playback device when the engine plays to `device` (its
    // chosen or the system's default playback device), else null.
    std::shared_ptr<CPlaybackDevice> CallPlaybackOn(const TavAEdeviceID& device);

private:
    // The device of one direction the application chose, if any.
    struct SelectedDevice {
        // While this is false, no choice was made and the device beside it has no meaning.
        bool bSet = false;
        TavAEdeviceID device;
    };
    int32_t Select(int32_t flow, const TavAEdeviceID* device);
    int32_t Current(int32_t flow, TavAEdeviceID* device);
    // Flow 0 is the capture and every other value the playback, without a range check, so callers
    // validate the flow first. The reference is handed out without locking; guarding its use is
    // the caller's part.
    SelectedDevice& Selected(int32_t flow) { return flow == 0 ? m_capture : m_playback; }

    // Has to stay above m_captureLink and m_sharedAudio. Members are initialised in the order of
    // their declaration, and both initialisers read this rate; moved below them, it would be read
    // before it had a value.
    const int32_t m_iSampleRate;
    // Set by Init and cleared by Terminate, and nothing more: neither call touches the wrapper's
    // path counts.
    std::atomic<bool> m_bRunning{false};
    CDeviceEnumerator* m_pDeviceEnumerator; // one reference, held for the engine's life
    std::mutex m_deviceMutex;
    SelectedDevice m_capture;
    SelectedDevice m_playback;
    CDeviceManager m_deviceManager;
    CChannelManager m_channelManager;

public:
    int32_t SetStartupFlag(bool flag) override;
    int32_t SetIOSVPIOEnable(bool enable) override;
    int32_t EnableReserveDelayForRTX(int32_t value) override;
    int32_t SetUseAAudioV4(bool use) override;
    int32_t SetEngineMode(int32_t mode) override;
    // This answer and the next are constants, the same before Init and after Terminate.
    bool IsChannelManagerEnabled() override { return true; }
    bool HasNoDeviceEnumerator() override { return false; }
    int32_t SyncCaptureRawDataEnable(bool* enable) override;
    int32_t GetSpeakerDAGCStatus(bool* enable, int32_t type) override;
    int32_t SetSpeakerDAGCStatus(bool enable, int32_t type) override;
    int32_t GetAGCEnable(bool* enable, int32_t side, int32_t type) override;
    int32_t SetAGCEnable(bool enable, int32_t side, int32_t type) override;
    // The reference to a bool has to stay as the interface declares it. Taking the value instead
    // would be a different function, and override would turn that into a compile error.
    int32_t EnableAutoAudioDucking(const bool& enable) override;
    // The untyped pointer says nothing about its contents: the option decides what the buffer must
    // hold, and the size is the only measure of it that the callee is given.
    int32_t SetOption(int32_t option, void* value, uint32_t size) override;
    int32_t GetOption(int32_t option, void* value, uint32_t size) override;
    int32_t SetPlaybackCNGFlag(bool enable) override;
    int32_t GetPlaybackCNGFlag(bool* enable) override;
    int32_t SetBypassPlaybackNR(bool bypass) override;
    int32_t GetBypassPlaybackNR(bool* bypass) override;
    int32_t EnableStereoTSM(bool enable) override;
    int32_t IsStereoTSMEnabled(bool* enable) override;
    int32_t SetAudioStaticPerfLevel(int32_t level) override;
    // There is no out parameter, so the return value is the level itself, unlike the getters
    // around it that write through a pointer and return a result code.
    int32_t GetAudioStaticPerfLevel() override;
    int32_t SetEnableRxCallBNR(bool enable) override;
    int32_t GetEnableRxCallBNR(bool* enable) override;
    int32_t SetPlaybackCapabilityBNR(bool enable) override;
    int32_t GetPlaybackCapabilityBNR(bool* enable) override;
    int32_t SetPlaybackCapabilityBWE(bool enable) override;
    int32_t GetPlaybackCapabilityBWE(bool* enable) override;
    int32_t SetEnableRxSpeechEnhancements(bool enable) override;
    int32_t GetEnableRxSpeechEnhancements(bool* enable) override;
    int32_t SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig& config) override;
    int32_t EnableIntelSSTDriverSupport(bool enable) override;
    int32_t IsIntelSSTDriverSupport(bool* enable) override;
    int32_t EnableBypassWindowsAPOAllowList(bool enable) override;
    int32_t IsBypassWindowsAPOAllowListEnabled(bool* enable) override;
    int32_t SetEnableStereoContentAudio(bool enable) override;
    int32_t GetEnableStereoContentAudio(bool* enable) override;
    int32_t SetEnableMeasureSNR(bool enable) override;
    int32_t GetEnableMeasureSNR(bool* enable) override;
    int32_t SetCommunicationDeviceAsDefault(bool enable) override;
    int32_t IsCommunicationDeviceAsDefault(bool* enable) override;
    int32_t SetEnableBNRAGC(bool enable) override;
    int32_t EnableWatermark(bool enable, const char* orgId, uint32_t orgIdLen, const char* watermarkId,
                            uint32_t watermarkIdLen) override;
    int32_t IsWatermarkEnabled(bool* enable) override;
    int32_t SetAudioSPCStatus(int32_t status) override;
    // Returns the status directly, as GetAudioStaticPerfLevel does with its level.
    int32_t GetAudioSPCStatus() override;
    int32_t UpdateAudioDPC(int32_t module, bool upgrade) override;
    int32_t SetBypassWindowsAPO(int32_t mode, uint32_t value) override;
    int32_t GetBypassWindowsAPO(int32_t* mode, uint32_t* value) override;
    int32_t EnableSCKAudioSharingOnMac(bool enable) override;
    int32_t SetAudioDeviceSettings(const std::string& settings) override;
    int32_t SetMultiMicProximityGroup(uint8_t group, bool leader) override;
    int32_t ProcessMultiMicLurnToken(uint64_t absDecodeTimeMs, uint8_t seqNumber) override;
    int32_t GetEngineInfo(void* buffer, int32_t size, int32_t number) override;
    int32_t GetAudioEngineInfo6(uint8_t* value) override;
    int32_t GetAudioEngineInfo10(uint8_t* value) override;
    int32_t GetAudioEngineInfo12(uint32_t* value) override;
    int32_t GetAudioEngineInfo17(uint32_t* value) override;
    int32_t GetAudioEngineInfo18(uint32_t* value) override;
    int32_t GetAudioEngineInfo25(uint32_t* first, uint32_t* second, uint32_t* third) override;
    int32_t GetConcealmentInfo(audio_jitter_buffer::AudioConcealmentInfo& info, int32_t selector) override;
    int32_t SetAudioEngineInfo6(uint8_t value) override;
    int32_t SetAudioEngineInfo11() override;
    int32_t SetAudioEngineInfo12(uint32_t value) override;
    int32_t SetAudioEngineInfo19(uint32_t value) override;
    int32_t SetAudioEngineInfo21(int32_t channelId, uint8_t value, int32_t reserved) override;
    int32_t SetAudioEngineInfo22(int32_t count, uint8_t value) override;
    int32_t GetVoiceQualityIndicator(TavAEVoiceQualityIndicator* indicator) override;
    int32_t ResetAudioReceiveMetrics() override;

    // Only a momentary view, since Init or Terminate may run on another thread right after the
    // load.
    bool IsRunning() const { return m_bRunning.load(); }

private:
    // Stores a value and answers 0.
    int32_t Keep(EngineSetting setting, int64_t value);

    CEngineSettings m_settings;
    std::atomic<bool> m_bAdaptiveConfigSet{false};

public:
    // The send side (engine_send.cpp).
    int32_t CreateRecordChannel(int32_t reserved) override;
    int32_t DeleteRecordChannel(int32_t channelId) override;
    int32_t RegisterAudioTransport(int32_t channelId, ITavAeTransport* transport) override;
    int32_t UnregisterAudioTransport(int32_t channelId, ITavAeTransport* transport) override;
    int32_t SetDropSeconds(int32_t channelId, uint32_t milliseconds, bool enable) override;
    int32_t GetCodecBandwidth(int32_t payloadType, int32_t& bandwidth) override;
    int32_t GetEncodeFrameSize(int32_t payloadType, int32_t& frameSize) override;
    int32_t GetCodecVersion(int32_t payloadType, uint8_t& version) override;
    int32_t SetSendCodec(int32_t channelId, const TavAECodecInst& codec, bool delaySwitch) override;
    int32_t ApplySendCodec(int32_t channelId, int32_t reserved) override;
    int32_t GetCaptureVoiceLevel(uint32_t& level) override;
    int32_t GetCaptureVoiceDBLevel(float& level) override;
    int32_t GetNoiseLevel(float& level) override;
    int32_t GetAERL(float& aerl) override;
    int32_t SetSendTrackLabel(uint32_t label) override;
    int32_t SetChannelIdentity(int32_t channelId, uint64_t identity) override;
    int32_t GetSendStatistics(int32_t channelId, TavAEChannelStatistics& stats) override;
    int32_t GetAudioStatus(void* value, uint32_t size, int32_t kind) override;
    int32_t GetAdaptiveAudioBandwidthConfig(AdaptiveAudioBWConfig& config) override;
    int32_t SetAllocatedBandwidth(uint32_t bitsPerSecond) override;
    int32_t InitCallConfig(uint32_t callId, int32_t sessionType, int32_t direction) override;
    int32_t SetQuenAEC(bool enable) override;
    int32_t SetDREDEncPerf(int32_t channelId, bool enable) override;
    int32_t RemoveAudioLocalDataTransport(ITavAeAudioDataExternalTransport* transport, int32_t location) override;
    int32_t RemoveAudioDataExternalProcessing(ITavAeMediaExternalProcessing* processing, int32_t location) override;

    // Processing and encoder switches of the capture path
    // (engine_track_options.cpp).
    int32_t SetMuteDetection(bool enable) override;
    int32_t GetMuteDetection(bool* enable) override;
    int32_t SetAGCStatus(bool enable, int32_t mode, int32_t reserved) override;
    int32_t GetAGCStatus(bool* enable, int32_t mode, int32_t reserved) override;
    int32_t SetECStatus(bool enable, int32_t mode) override;
    int32_t GetECStatus(bool* enable, int32_t* mode) override;
    int32_t SetNSStatus(bool enable, int32_t mode) override;
    int32_t GetNSStatus(bool* enable, int32_t* mode) override;
    int32_t SetBNRStatus(bool enable) override;
    int32_t GetBNRStatus(bool* enable) override;
    int32_t SetBNRProfileMode(int32_t mode) override;
    int32_t GetBNRProfileMode(int32_t* mode) override;
    int32_t SetBNRTalkerMode(int32_t mode) override;
    int32_t GetBNRTalkerMode(int32_t* mode) override;
    int32_t SetOnHoldStatus(bool onHold) override;
    int32_t SetDRAVdevEnable(bool enable) override;
    int32_t SetAcousticProcessingForExternalCapture(bool enable) override;
    int32_t GetAcousticProcessingForExternalCapture(bool* enable) override;
    int32_t SetPlaybackStreamMode(int32_t mode) override;
    int32_t GetPlaybackStreamMode(int32_t* mode) override;
    int32_t SetLessEchoMode(bool enable) override;
    int32_t GetLessEchoMode(bool* enable) override;
    int32_t SetDelayEstEx(bool enable) override;
    int32_t GetDelayEstEx(bool* enable) override;
    int32_t SetCaptureRawData(bool enable) override;
    int32_t SetMultiChannelPreprocess(bool enable) override;
    int32_t GetMultiChannelPreprocess(bool* enable) override;
    int32_t SetJointNLP(bool enable) override;
    int32_t SetExternalDigitalMute(bool mute) override;
    int32_t SetDeviceVolume(int32_t volume, int32_t kind) override;
    int32_t GetDeviceVolume(int32_t* volume, int32_t kind) override;
    int32_t SetDesktopST2_0(bool enable) override;
    int32_t GetDesktopST2_0(bool* enable) override;
    int32_t GetDropSeconds(int32_t channelId, uint32_t* milliseconds, bool* enable) override;
    int32_t SetOpusVBR(int32_t channelId, bool enable) override;
    int32_t SetFECStatus(int32_t channelId, bool enable) override;
    int32_t SetContentAudioSubscribeStereo(bool enable) override;
    int32_t GetFECStatus(int32_t channelId, bool* enable) override;
    int32_t SetFullbandSpeechMode(int32_t channelId, bool enable) override;
    int32_t SetEncodedBandwidth(int32_t channelId, uint32_t sampleRate) override;
    int32_t SetVADStatus(int32_t channelId, bool enable, int32_t mode) override;
    int32_t GetVADStatus(int32_t channelId, bool* enable, int32_t* mode) override;
    int32_t SetMusicMode(bool enable) override;
    int32_t GetMusicMode(bool* enable) override;
    int32_t SetChannelMusicMode(int32_t channelId, bool enable) override;
    int32_t GetSendCodec(int32_t channelId, TavAECodecInst& codec) override;
    int32_t GetCapturePaused(bool* paused) override;
    int32_t EnableDumpFile(int32_t type, bool enable) override;
    int32_t GetDAGCStatistics(int32_t side, void* value, uint32_t size) override;
    int32_t GetEngineOption(int32_t option, void* value, uint32_t size) override;

    // The wrapper's capture calls go through this reference: channel starts and stops, and the
    // hold that keeps the unit on without a channel.
    CSendSide& SendSide() { return m_sendSide; }
    // Const, so code outside the engine can look up kept values but not change them.
    const CKeptValues& Kept() const { return m_kept; }

    // Device volumes and pauses (engine_volume.cpp): kinds 0, 1 and 2 are
    // the system volume of the capture device, of the playback device and
    // of the shared-audio device.
    int32_t PauseCapture(bool pause) override;
    int32_t GetPlaybackPaused(bool* paused) override;
    // The kinds are 0, 1 and 2, so -1 and 3 are both refused. It is static because the answer
    // depends on no engine state.
    static bool IsDeviceVolumeKind(int32_t kind) { return kind >= 0 && kind <= 2; }
    // The attribute makes the compiler warn when a caller drops the result, so a refused volume
    // change is not passed over unnoticed.
    [[nodiscard]] int32_t SetDeviceLevelVolume(int32_t volume, int32_t kind);
    [[nodiscard]] int32_t GetDeviceLevelVolume(int32_t* volume, int32_t kind);
    // The control a device-level kind stands for; null without device.
    CVolumeControl* DeviceLevelControl(int32_t kind);
    // The factor the device of a direction scales its audio with: its
    // volume control's gain, 0 while the capture is paused.
    float DeviceGain(int32_t flow);
    // Whether the shared-audio capture runs (the wrapper says so); starts
    // and stops it (engine_sharing.cpp).
    void SetSharingRunning(bool running);
    // The gain of the shared-audio device's volume control.
    float SharedAudioGain();
    // Reads the flag without a lock; a start or stop in progress on another thread may change it
    // at once.
    bool SharingRunning() const { return m_bSharingRunning.load(); }

private:
    // Journals the call of a switch the engine has one setting of: that one
    // is taken (nothing changes), any other refused with a warning.
    template <class T>
    int32_t OnlyAsIs(const char* call, const char* what, T value, T runs);
    // T is deduced from both the out pointer and the fixed value, so their types must agree
    // exactly: a bool pointer with the int 1 does not compile, while true does. AnswerNamed has
    // the same demand on its default value.
    template <class T>
    int32_t AnswerFixed(const char* call, T* out, T runs);
    // Keeps a switch of the capture processing and drives it.
    int32_t KeepDriving(const char* call, const std::string& key, bool enable, void (CCaptureProcessing::*drive)(bool));
    template <class T>
    int32_t AnswerNamed(const char* call, const std::string& key, T* out, T defaultValue);

    // The engine's own named values, kept apart from those of the channel manager.
    CKeptValues m_kept;
    // Held apart from the volume: a pause brings the capture's gain to 0 without the volume having
    // to be overwritten, so nothing needs to be remembered for the resume.
    std::atomic<bool> m_bCapturePaused{false};
    // Atomic because SharingRunning() reads it with no lock, from whichever thread asks.
    std::atomic<bool> m_bSharingRunning{false};

public:
    // The receive side (engine_receive.cpp).
    int32_t CreatePlaybackChannel() override;
    int32_t DeletePlaybackChannel(int32_t channelId) override;
    int32_t SetPlayChannelBufferTime(int32_t channelId, int32_t minMs, int32_t maxMs) override;
    int32_t SetPlayChannelVolume(uint32_t volume, int32_t type, int32_t channelId) override;
    int32_t SetPlayChannelIdentity(int32_t channelId, uint64_t identity) override;
    int32_t PushReceivedPacket(int32_t channelId, TavAERecvPacket& packet, uint8_t flag,
                               const TavAERecvNetworkInfo& network) override;
    int32_t GetPlayoutTimestamp(int32_t channelId, uint32_t& timestamp) override;
    int32_t GetRTXStartingSeq(int32_t channelId, uint32_t rttMs, int32_t& sequence, uint32_t& ssrc) override;
    int32_t SetAvSyncAction(int32_t channelId, int8_t action, int8_t direction, int32_t value) override;
    int32_t GetPlayChannelStatistics(int32_t channelId, TavAEChannelStatistics& stats) override;
    // This call and the next return a record by value with no result code, so a channel id that is
    // not known can show only in the contents of the record.
    TavAEPlayChannelInfo GetPlayChannelInfo(int32_t channelId) override;
    TavAEPlayConcealmentStat GetPlayChannelConcealmentStat(int32_t channelId) override;
    int32_t GetConcealmentMetrics(int32_t channelId, TavAEConcealmentMetrics& metrics) override;
    int32_t TickPlayChannel(int32_t channelId) override;
    int32_t PausePlayback(bool pause) override;
    int32_t SetCsi4Playback(uint32_t* csi, uint32_t count, bool enable) override;
    int32_t ResetCsiStatus4Playback() override;
    int32_t SetCsi4Stream(uint32_t* csi, uint32_t count, bool enable, uint32_t ssrc) override;
    int32_t ResetCsiStatus4Stream() override;
    // Playback tuning and measurements (engine_playback_options.cpp).
    int32_t GetPlayChannelVolume(uint32_t* volume, int32_t type, int32_t channelId) override;
    int32_t GetPlaybackVoiceDBLevel(float* level, int32_t channelId) override;
    int32_t GetFrameSNR(int32_t channelId, double* snr) override;
    int32_t GetPlaybackEnergy(int32_t channelId, uint32_t* energy) override;
    int32_t SetHRTFStatus(bool enable) override;
    int32_t GetHRTFStatus(bool* enable) override;
    int32_t SetPlaybackCodecInst(int32_t reserved, const TavAECodecInst* codec) override;
    int32_t SetPlaybackAngle(int32_t angle, uint32_t value) override;
    int32_t GetPlayChannelJitter(int32_t channelId, TavAEPlayChannelJitter* jitter) override;
    int32_t GetPlayChannelE2EDelay(int32_t channelId, uint32_t* last, uint32_t* mean, uint32_t* smallest,
                                   uint32_t* largest) override;
    int32_t GetRxSpeechEnhancementsStats(int32_t channelId, uint8_t* flag1, uint8_t* flag2, uint32_t* value1,
                                         uint32_t* value2, uint32_t* value3, uint32_t* value4) override;

    // The wrapper switches the playback on and off through this reference once its user count says
    // so.
    CReceiveSide& ReceiveSide() { return m_receiveSide; }

    // The application's taps, processing, playback platform and playback
    // levels (engine_taps.cpp).
    int32_t AddAudioLocalDataTransport(ITavAeAudioDataExternalTransport* transport, int32_t location) override;
    int32_t AddAudioDataExternalProcessing(ITavAeMediaExternalProcessing* processing, int32_t location) override;
    int32_t SetPlaybackDataPlatform(ITavAeAudioPlayPlatform* platform) override;
    int32_t GetPlaybackVoiceLevel(uint32_t& level) override;
    // An overload of the pointer form above: passing the address of a float picks that one,
    // passing the float itself picks this one.
    int32_t GetPlaybackVoiceDBLevel(float& level, int32_t channel) override;
    int32_t SetExternalCapturePlatform(ITavAeAudioCapturePlatform* platform) override;
    int32_t StopRecord() override;
    int32_t StartRecord() override;
    int32_t GetExternalCaptureDevice(TavAEdeviceID* device) override;
    // Opens the installed capture platform after a channel's capture start
    // (0 without one); stops it after a stop.
    int32_t OpenCapturePlatform();
    // Returns nothing, so the wrapper's StopCapture answers with the channel's result alone.
    void CloseCapturePlatform();

    // The reference stays valid while either side runs, because the taps are built before both
    // sides and destroyed after them.
    CAudioTaps& Taps() { return m_taps; }
    CPlaybackPlatformLink& PlatformLink() { return m_platformLink; }

private:
    // Made before the two sides and destroyed after them: their blocks run
    // through it.
    CAudioTaps m_taps;
    // Has to stay above m_platformLink, which is given a reference to it at construction and uses
    // it while closing.
    CReceiveSide m_receiveSide;
    // Destroyed first, so that no block reaches a channel of a
    // half-destroyed engine.
    CSendSide m_sendSide;
    // Closes a platform still installed before the playback side goes.
    CPlaybackPlatformLink m_platformLink{m_receiveSide};
    // Built from the send side and the rate, both declared above it and therefore ready. On
    // destruction it goes before the send side, so its reference never outlives what it refers to.
    CCapturePlatformLink m_captureLink{m_sendSide, static_cast<uint32_t>(m_iSampleRate)};
    // Destroyed before the send side, whose sharing channel it feeds.
    CSharedAudioCapture m_sharedAudio{*this, static_cast<uint32_t>(m_iSampleRate)};
};

// The handle of one call id. Init makes the engine, and the other calls act on it or answer -1
// without one. Capture is started per channel and passed straight on, while playback and sharing
// are counted across their users, and a driver is told whether the count still asks for the path
// to run.
class CTavAudioEngineWrapper : public ITavAudioEngineWrapper {
public:
    // Only the rate and the status have an effect; the three parameters between them are ignored.
    // The rate is read and not written back.
    int32_t Init(int32_t* sampleRate, int32_t reserved, bool communicationDeviceAsDefault, bool globalDeviceEnumeration,
                 int32_t* status) override;
    // Weak, so that asking for the engine does not prolong its life; it is empty before Init. A
    // caller locks it for as long as it uses the engine.
    std::weak_ptr<ITavAudioEngine> GetAudioEngine() override;
    // The id is narrowed to 32 bits before it reaches the send side. On platforms where long has
    // 64 bits, only ids that fit in 32 name the intended channel.
    int32_t StartCapture(long channelId) override;
    int32_t StopCapture(long channelId) override;
    // Each start that answers 0 needs a stop of its own: after two starts, the first stop leaves
    // the playback wanted and the second ends it.
    int32_t StartPlayback() override;
    int32_t StopPlayback() override;
    // Counted like the playback but on its own path, so stopping one never lowers the count of the
    // other.
    int32_t StartAudioSharing() override;
    int32_t StopAudioSharing() override;
    // Of the four unit calls from here on, none affects a count or a running path; their answer
    // tells only whether Init has made an engine.
    int32_t DisposeCaptureUnit() override;
    int32_t DisposePlaybackUnit() override;
    int32_t SpecialInitCapture() override;
    int32_t SpecialInitPlayback() override;
    // A start here counts as one more playback user and has to be balanced by a stop, made through
    // either this call or StopPlayback.
    int32_t MandatoryStartOrStopPlaybackUnit(bool start) override;
    // Differs from the playback call: it moves no count in the wrapper but passes the wanted state
    // to the send side, and it answers 0 whenever there is an engine.
    int32_t MandatoryStartOrStopCaptureUnit(bool start) override;

private:
    // A path call needs an engine; the counts let several users start and
    // stop one path.
    int32_t Change(std::atomic<int>& count, int delta);

    // A path that runs while some user started it.
    struct CountedPath {
        // Never below 0, since Change refuses a step that would take it there. Atomic because the
        // step and the check whether the path should run may happen on different threads.
        std::atomic<int> count{0};
        // One driver for each path, so the runs of playback and sharing are decided separately.
        CRunDriver driver;
    };
    // The member pointer names what switches the path, which lets playback and sharing share one
    // piece of counting code. The answer is that of the count change, not of the run.
    int32_t ChangePath(CountedPath& path, int delta, void (CTavAudioEngineWrapper::*run)(bool));
    void RunPlayback(bool running);
    void RunSharing(bool running);

    // Made once by the first successful Init and then kept. Releasing the wrapper gives up one
    // reference; a manager pointer still held by an application keeps the engine alive. Being
    // declared before the paths, it is also released after them.
    std::shared_ptr<CTavAudioEngine> m_pEngine;
    CountedPath m_playback;
    CountedPath m_sharing;
};

} // namespace detail
} // namespace tavaudioengine
