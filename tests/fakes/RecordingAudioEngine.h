#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZeqAudioInterfaceHook.h"
#include "tavaudioengine/ITavAudioEngine.h"

namespace zeqtest {

// "a,b,c" with flags as 0 and 1 and small integers as numbers.
template <class... Values>
std::string Args(const Values&... values)
{
    std::ostringstream out;
    const char* separator = "";
    auto one = [&](const auto& value) {
        out << separator << +value;
        separator = ",";
    };
    (one(values), ...);
    return out.str();
}

// A call's audio engine that writes every call of the call settings,
// information and options into corekit's call journal ("engine.<Op>(<args>)")
// and hands it on to a stand-in engine of its own, whose answers it returns.
// A test can replace the answer of any recorded operation, and the records
// of the information queries.
class RecordingAudioEngine : public ITavAudioEngine {
public:
    explicit RecordingAudioEngine(int32_t sampleRate);
    ~RecordingAudioEngine() override;
    RecordingAudioEngine(const RecordingAudioEngine&) = delete;
    RecordingAudioEngine& operator=(const RecordingAudioEngine&) = delete;

    // Answers in place of the stand-in's, by operation name ("Init",
    // "SetPlaybackCNGFlag", ...); the stand-in is then not asked.
    std::map<std::string, int32_t> results;
    bool noDeviceEnumerator = false;
    bool channelManagerEnabled = true;
    // GetEngineInfo and GetConcealmentInfo answers, in place of the
    // stand-in's, when set.
    std::function<int32_t(void* buffer, int32_t size, int32_t number)> engineInfo;
    std::function<int32_t(audio_jitter_buffer::AudioConcealmentInfo& info, int32_t selector)> concealment;
    std::function<int32_t(TavAEVoiceQualityIndicator* indicator)> voiceQuality;
    // The engine's state, as the stand-in keeps it.
    ITavAudioEngine& Inner() { return *m_pInner; }

    int32_t Init() override;
    int32_t Terminate() override;
    int32_t GetSampleRate() override;
    int32_t GetDeviceEnumerator(ITAVDeviceEnumerator** ppEnumerator) override;
    int32_t SetCaptureDevice(const TavAEdeviceID* device) override { return m_pInner->SetCaptureDevice(device); }
    int32_t SetPlayDevice(const TavAEdeviceID* device) override { return m_pInner->SetPlayDevice(device); }
    int32_t GetCaptureDevice(TavAEdeviceID* device) override { return m_pInner->GetCaptureDevice(device); }
    int32_t GetPlayDevice(TavAEdeviceID* device) override { return m_pInner->GetPlayDevice(device); }
    int32_t DeviceChanged(int32_t type, int32_t deviceValue, int32_t moreValue) override
    {
        return m_pInner->DeviceChanged(type, deviceValue, moreValue);
    }
    int32_t GetCodecCount() override { return m_pInner->GetCodecCount(); }
    int32_t GetCodecByIndex(int32_t index, TavAECodecInst& codec) override
    {
        return m_pInner->GetCodecByIndex(index, codec);
    }

    int32_t AddAudioEngineSink(ITavAudioEngineSink* sink) override { return m_pInner->AddAudioEngineSink(sink); }
    int32_t RemoveAudioEngineSink(ITavAudioEngineSink* sink) override { return m_pInner->RemoveAudioEngineSink(sink); }
    int32_t SetStartupFlag(bool flag) override;
    int32_t SetIOSVPIOEnable(bool enable) override;
    int32_t EnableReserveDelayForRTX(int32_t value) override;
    int32_t SetUseAAudioV4(bool use) override;
    int32_t SetEngineMode(int32_t mode) override;
    bool IsChannelManagerEnabled() override;
    bool HasNoDeviceEnumerator() override;
    int32_t SyncCaptureRawDataEnable(bool* enable) override;
    int32_t GetSpeakerDAGCStatus(bool* enable, int32_t type) override;
    int32_t SetSpeakerDAGCStatus(bool enable, int32_t type) override;
    int32_t GetAGCEnable(bool* enable, int32_t side, int32_t type) override;
    int32_t SetAGCEnable(bool enable, int32_t side, int32_t type) override;
    int32_t EnableAutoAudioDucking(const bool& enable) override;
    int32_t SetOption(int32_t option, void* value, uint32_t size) override;
    int32_t GetOption(int32_t option, void* value, uint32_t size) override;
    int32_t SetPlaybackCNGFlag(bool enable) override;
    int32_t GetPlaybackCNGFlag(bool* enable) override;
    int32_t SetBypassPlaybackNR(bool bypass) override;
    int32_t GetBypassPlaybackNR(bool* bypass) override;
    int32_t EnableStereoTSM(bool enable) override;
    int32_t IsStereoTSMEnabled(bool* enable) override;
    int32_t SetAudioStaticPerfLevel(int32_t level) override;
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
    // The record channel of a microphone track and its transport: refused
    // as by any engine without a send side, unless the test lets them reach
    // the stand-in.
    bool recordChannels = false;
    int32_t CreateRecordChannel(int32_t reserved) override;
    int32_t RegisterAudioTransport(int32_t channelId, ITavAeTransport* transport) override;
    int32_t UnregisterAudioTransport(int32_t channelId, ITavAeTransport* transport) override;

private:
    // Records "engine.<op>(<args>)" and answers the test's result or the
    // stand-in's.
    template <class Forward>
    int32_t Call(const char* op, const std::string& args, Forward forward);

    int32_t m_iSampleRate;
    ITavAudioEngine* m_pInner = nullptr;
};

// The wrapper of one call: Init makes a recording engine at the sample rate
// asked for (records "wrapper.Init(<rate>,<reserved>,<comm>,<global>)") and
// writes `status`; the path stops are recorded too.
class RecordingAudioWrapper : public ITavAudioEngineWrapper {
public:
    int32_t status = 0;
    // When set, Init makes no engine.
    bool noEngine = false;
    // The rate the engine runs at; 0: the rate Init is asked for.
    int32_t engineRate = 0;
    // Called on the engine Init makes, before the library sees it.
    std::function<void(RecordingAudioEngine&)> configure;
    std::shared_ptr<RecordingAudioEngine> engine;

    int32_t Init(int32_t* sampleRate, int32_t reserved, bool communicationDeviceAsDefault, bool globalDeviceEnumeration,
                 int32_t* pStatus) override;
    std::weak_ptr<ITavAudioEngine> GetAudioEngine() override { return engine; }
    int32_t StartCapture(long channelId) override;
    int32_t StopCapture(long channelId) override;
    int32_t StartPlayback() override;
    int32_t StopPlayback() override;
    int32_t StartAudioSharing() override;
    int32_t StopAudioSharing() override;
    int32_t DisposeCaptureUnit() override;
    int32_t DisposePlaybackUnit() override;
    int32_t SpecialInitCapture() override;
    int32_t SpecialInitPlayback() override;
    int32_t MandatoryStartOrStopPlaybackUnit(bool start) override;
    int32_t MandatoryStartOrStopCaptureUnit(bool start) override;

    // The answers of the path operations by name (0 when not listed).
    std::map<std::string, int32_t> results;

private:
    int32_t Path(const std::string& call);
};

// Device and channel managers that record their calls ("devmgr.<Op>(<v>)",
// "chanmgr.<Op>(<args>)").
class RecordingDeviceManager : public DeviceManagerInterface {
public:
    int32_t SetIOSVPIOEnable(bool enable) override;
    int32_t SetCaptureRawDataEnable(bool enable) override;
    int32_t SetPlaybackRawDataEnable(bool enable) override;
    int32_t SetTrainSolutionFlag(bool enable) override;
};

class RecordingChannelManager : public AudioChannelManagerInterface {
public:
    int32_t aecTypeResult = 0;
    int32_t SetAECType(int32_t type, int32_t flag) override;
    int32_t SetAudioSharingMode(int32_t mode) override;
    // The sharing channel handed out (-1: none can be made) and how often.
    int32_t sharingChannel = 7;
    int sharingChannelsMade = 0;
    int32_t CreateSharingChannel(int32_t) override
    {
        ++sharingChannelsMade;
        return sharingChannel;
    }
    int32_t SetAudioSyncInterface(AudioSyncInterface*) override { return 0; }
};

// What the recording audio hooks of one test hand out and answer.
struct AudioHookState {
    // CreateInstance answers empty.
    bool noWrapper = false;
    bool noDeviceManager = false;
    bool noChannelManager = false;
    int32_t moduleOptionResult = 0;
    // Called on each new wrapper.
    std::function<void(RecordingAudioWrapper&)> configureWrapper;
    // The wrapper CreateInstance handed out last (a new one on every call).
    std::shared_ptr<RecordingAudioWrapper> wrapper;
    std::shared_ptr<RecordingDeviceManager> deviceManager = std::make_shared<RecordingDeviceManager>();
    std::shared_ptr<RecordingChannelManager> channelManager = std::make_shared<RecordingChannelManager>();
};

// An audio-module hook over AudioHookState that records "hook.<Op>(<args>)";
// module start and stop go to the stand-in.
class RecordingEngineHook : public zeq::CZeqAudioInterfaceHook {
public:
    explicit RecordingEngineHook(AudioHookState& state) : m_state(state) {}
    std::shared_ptr<ITavAudioEngineWrapper> CreateInstance(const uint32_t& callId) override;
    int32_t ReleaseInstance(const uint32_t& callId) override;
    std::shared_ptr<DeviceManagerInterface> GetInterfaceV11(std::shared_ptr<ITavAudioEngine> engine) override;
    std::shared_ptr<AudioChannelManagerInterface>
    GetChannelManagerInterfaceV11(std::shared_ptr<ITavAudioEngine> engine) override;
    int32_t SetAudioEngineOption(int32_t option, void* value, uint32_t size) override;

private:
    AudioHookState& m_state;
};

// Installs the recording hook for its lifetime.
class RecordingAudioHookScope {
public:
    RecordingAudioHookScope();
    ~RecordingAudioHookScope();
    RecordingAudioHookScope(const RecordingAudioHookScope&) = delete;
    RecordingAudioHookScope& operator=(const RecordingAudioHookScope&) = delete;

    AudioHookState state;
};

// The journal entries that start with one of the prefixes.
std::vector<std::string> CallsWith(const std::vector<std::string>& calls, const std::vector<std::string>& prefixes);

} // namespace zeqtest
