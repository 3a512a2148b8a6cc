/*
 * Puts recording layers around the audio engine and the objects that lead to it, and writes their
 * calls to one shared journal, where the prefixes engine, wrapper, devmgr, chanmgr and hook tell
 * them apart. Control starts at RecordingAudioHookScope, which installs a factory for the hook;
 * the hook makes the wrapper, and the wrapper's Init makes the engine. The engine passes most
 * calls to an inner engine unless the test has set an answer, while the other layers just record
 * and answer. The configure callbacks run at creation, before the new object reaches the code
 * under test. CallsWith then picks out the journal lines a test cares about.
 */
#include "fakes/RecordingAudioEngine.h"

#include <cstring>

#include "corekit/testing.h"
#include "tavaudioengine/TavAudioEngineInst.h"
#include "zeq/ZeqHookInterfaces.h"

namespace zeqtest {

using corekit::testing::RecordCall;

// The inner engine is made with the same rate that GetSampleRate later reports, and the destructor
// hands it back through DeleteAudioEngineInst. The forwarding methods rely on m_pInner being set
// here.
RecordingAudioEngine::RecordingAudioEngine(int32_t sampleRate) : m_iSampleRate(sampleRate)
{
    (void)CreateAudioEngineInst(&m_pInner, sampleRate, 0, -1);
}

RecordingAudioEngine::~RecordingAudioEngine() { (void)DeleteAudioEngineInst(m_pInner); }

// Common path of the forwarding methods: note the call, look for an answer set by the test, and
// otherwise run the forward lambda. The lambdas capture the arguments by reference, which holds
// because they run before Call returns.
template <class Forward>
int32_t RecordingAudioEngine::Call(const char* op, const std::string& args, Forward forward)
{
    // Recorded before the lookup, so a call with a set answer appears in the journal as well; Init
    // is noted as "engine.Init()".
    RecordCall(std::string("engine.") + op + "(" + args + ")");
    // The key is the bare method name, without the prefix or arguments, so one entry answers the
    // method for all argument values. An entry of 0 counts too: the inner engine is skipped, and
    // output parameters keep what the caller had in them.
    auto it = results.find(op);
    if (it != results.end())
        return it->second;
    return forward();
}

int32_t RecordingAudioEngine::Init()
{
    return Call("Init", "", [&] { return m_pInner->Init(); });
}
int32_t RecordingAudioEngine::Terminate()
{
    return Call("Terminate", "", [&] { return m_pInner->Terminate(); });
}
int32_t RecordingAudioEngine::GetSampleRate()
{
    // Does not go through Call, so an entry in results has no effect here; the rate is the one
    // given to the constructor.
    RecordCall("engine.GetSampleRate()");
    return m_iSampleRate;
}
int32_t RecordingAudioEngine::GetDeviceEnumerator(ITAVDeviceEnumerator** ppEnumerator)
{
    return Call("GetDeviceEnumerator", "", [&] { return m_pInner->GetDeviceEnumerator(ppEnumerator); });
}
int32_t RecordingAudioEngine::SetStartupFlag(bool flag)
{
    return Call("SetStartupFlag", Args(flag), [&] { return m_pInner->SetStartupFlag(flag); });
}
int32_t RecordingAudioEngine::SetIOSVPIOEnable(bool enable)
{
    return Call("SetIOSVPIOEnable", Args(enable), [&] { return m_pInner->SetIOSVPIOEnable(enable); });
}
int32_t RecordingAudioEngine::EnableReserveDelayForRTX(int32_t value)
{
    return Call("EnableReserveDelayForRTX", Args(value), [&] { return m_pInner->EnableReserveDelayForRTX(value); });
}
int32_t RecordingAudioEngine::SetUseAAudioV4(bool use)
{
    return Call("SetUseAAudioV4", Args(use), [&] { return m_pInner->SetUseAAudioV4(use); });
}
int32_t RecordingAudioEngine::SetEngineMode(int32_t mode)
{
    return Call("SetEngineMode", Args(mode), [&] { return m_pInner->SetEngineMode(mode); });
}
bool RecordingAudioEngine::IsChannelManagerEnabled()
{
    // Answered from a public member and not from the inner engine or results;
    // HasNoDeviceEnumerator works the same way.
    RecordCall("engine.IsChannelManagerEnabled()");
    return channelManagerEnabled;
}
bool RecordingAudioEngine::HasNoDeviceEnumerator()
{
    RecordCall("engine.HasNoDeviceEnumerator()");
    return noDeviceEnumerator;
}
int32_t RecordingAudioEngine::SyncCaptureRawDataEnable(bool* enable)
{
    // The value noted is the one on entry, before the inner engine can change it. A null pointer
    // is noted like false but is still passed on as null.
    return Call("SyncCaptureRawDataEnable", Args(enable ? *enable : false),
                [&] { return m_pInner->SyncCaptureRawDataEnable(enable); });
}
int32_t RecordingAudioEngine::GetSpeakerDAGCStatus(bool* enable, int32_t type)
{
    // The enable pointer is an output, so it is left out of the journal; the other getters with
    // output pointers do the same.
    return Call("GetSpeakerDAGCStatus", Args(type), [&] { return m_pInner->GetSpeakerDAGCStatus(enable, type); });
}
int32_t RecordingAudioEngine::SetSpeakerDAGCStatus(bool enable, int32_t type)
{
    return Call(
        "SetSpeakerDAGCStatus", Args(enable, type), [&] { return m_pInner->SetSpeakerDAGCStatus(enable, type); });
}
int32_t RecordingAudioEngine::GetAGCEnable(bool* enable, int32_t side, int32_t type)
{
    return Call("GetAGCEnable", Args(side, type), [&] { return m_pInner->GetAGCEnable(enable, side, type); });
}
int32_t RecordingAudioEngine::SetAGCEnable(bool enable, int32_t side, int32_t type)
{
    return Call("SetAGCEnable", Args(enable, side, type), [&] { return m_pInner->SetAGCEnable(enable, side, type); });
}
int32_t RecordingAudioEngine::EnableAutoAudioDucking(const bool& enable)
{
    return Call("EnableAutoAudioDucking", Args(enable), [&] { return m_pInner->EnableAutoAudioDucking(enable); });
}
int32_t RecordingAudioEngine::SetOption(int32_t option, void* value, uint32_t size)
{
    // Just the first byte is noted, and -1, which no byte can equal, stands for a null value or a
    // size of 0. On a little-endian machine a four-byte 258 is therefore noted as 2. The inner
    // engine still gets the whole value.
    const int first = value && size ? *static_cast<const uint8_t*>(value) : -1;
    return Call("SetOption", Args(option, first, size), [&] { return m_pInner->SetOption(option, value, size); });
}
int32_t RecordingAudioEngine::GetOption(int32_t option, void* value, uint32_t size)
{
    return Call("GetOption", Args(option, size), [&] { return m_pInner->GetOption(option, value, size); });
}
int32_t RecordingAudioEngine::SetPlaybackCNGFlag(bool enable)
{
    return Call("SetPlaybackCNGFlag", Args(enable), [&] { return m_pInner->SetPlaybackCNGFlag(enable); });
}
int32_t RecordingAudioEngine::GetPlaybackCNGFlag(bool* enable)
{
    return Call("GetPlaybackCNGFlag", "", [&] { return m_pInner->GetPlaybackCNGFlag(enable); });
}
int32_t RecordingAudioEngine::SetBypassPlaybackNR(bool bypass)
{
    return Call("SetBypassPlaybackNR", Args(bypass), [&] { return m_pInner->SetBypassPlaybackNR(bypass); });
}
int32_t RecordingAudioEngine::GetBypassPlaybackNR(bool* bypass)
{
    return Call("GetBypassPlaybackNR", "", [&] { return m_pInner->GetBypassPlaybackNR(bypass); });
}
int32_t RecordingAudioEngine::EnableStereoTSM(bool enable)
{
    return Call("EnableStereoTSM", Args(enable), [&] { return m_pInner->EnableStereoTSM(enable); });
}
int32_t RecordingAudioEngine::IsStereoTSMEnabled(bool* enable)
{
    return Call("IsStereoTSMEnabled", "", [&] { return m_pInner->IsStereoTSMEnabled(enable); });
}
int32_t RecordingAudioEngine::SetAudioStaticPerfLevel(int32_t level)
{
    return Call("SetAudioStaticPerfLevel", Args(level), [&] { return m_pInner->SetAudioStaticPerfLevel(level); });
}
int32_t RecordingAudioEngine::GetAudioStaticPerfLevel()
{
    // The level is the return value itself, so an entry in results replaces the level and not a
    // status code. GetAudioSPCStatus behaves alike.
    return Call("GetAudioStaticPerfLevel", "", [&] { return m_pInner->GetAudioStaticPerfLevel(); });
}
int32_t RecordingAudioEngine::SetEnableRxCallBNR(bool enable)
{
    return Call("SetEnableRxCallBNR", Args(enable), [&] { return m_pInner->SetEnableRxCallBNR(enable); });
}
int32_t RecordingAudioEngine::GetEnableRxCallBNR(bool* enable)
{
    return Call("GetEnableRxCallBNR", "", [&] { return m_pInner->GetEnableRxCallBNR(enable); });
}
int32_t RecordingAudioEngine::SetPlaybackCapabilityBNR(bool enable)
{
    return Call("SetPlaybackCapabilityBNR", Args(enable), [&] { return m_pInner->SetPlaybackCapabilityBNR(enable); });
}
int32_t RecordingAudioEngine::GetPlaybackCapabilityBNR(bool* enable)
{
    return Call("GetPlaybackCapabilityBNR", "", [&] { return m_pInner->GetPlaybackCapabilityBNR(enable); });
}
int32_t RecordingAudioEngine::SetPlaybackCapabilityBWE(bool enable)
{
    return Call("SetPlaybackCapabilityBWE", Args(enable), [&] { return m_pInner->SetPlaybackCapabilityBWE(enable); });
}
int32_t RecordingAudioEngine::GetPlaybackCapabilityBWE(bool* enable)
{
    return Call("GetPlaybackCapabilityBWE", "", [&] { return m_pInner->GetPlaybackCapabilityBWE(enable); });
}
int32_t RecordingAudioEngine::SetEnableRxSpeechEnhancements(bool enable)
{
    return Call(
        "SetEnableRxSpeechEnhancements", Args(enable), [&] { return m_pInner->SetEnableRxSpeechEnhancements(enable); });
}
int32_t RecordingAudioEngine::GetEnableRxSpeechEnhancements(bool* enable)
{
    return Call("GetEnableRxSpeechEnhancements", "", [&] { return m_pInner->GetEnableRxSpeechEnhancements(enable); });
}
int32_t RecordingAudioEngine::SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig& config)
{
    // The fields are noted one by one in this fixed order, and tests that compare the whole line
    // depend on it. The inner engine gets the structure as it came.
    return Call("SetAdaptiveAudioBandwidthConfig",
                Args(config.enable, config.opusDredEnabled, config.minBW, config.maxBW, config.dredBW,
                     config.engineParam1, config.engineParam2, config.engineParam3),
                [&] { return m_pInner->SetAdaptiveAudioBandwidthConfig(config); });
}
int32_t RecordingAudioEngine::EnableIntelSSTDriverSupport(bool enable)
{
    return Call(
        "EnableIntelSSTDriverSupport", Args(enable), [&] { return m_pInner->EnableIntelSSTDriverSupport(enable); });
}
int32_t RecordingAudioEngine::IsIntelSSTDriverSupport(bool* enable)
{
    return Call("IsIntelSSTDriverSupport", "", [&] { return m_pInner->IsIntelSSTDriverSupport(enable); });
}
int32_t RecordingAudioEngine::EnableBypassWindowsAPOAllowList(bool enable)
{
    return Call("EnableBypassWindowsAPOAllowList", Args(enable),
                [&] { return m_pInner->EnableBypassWindowsAPOAllowList(enable); });
}
int32_t RecordingAudioEngine::IsBypassWindowsAPOAllowListEnabled(bool* enable)
{
    return Call(
        "IsBypassWindowsAPOAllowListEnabled", "", [&] { return m_pInner->IsBypassWindowsAPOAllowListEnabled(enable); });
}
int32_t RecordingAudioEngine::SetEnableStereoContentAudio(bool enable)
{
    return Call(
        "SetEnableStereoContentAudio", Args(enable), [&] { return m_pInner->SetEnableStereoContentAudio(enable); });
}
int32_t RecordingAudioEngine::GetEnableStereoContentAudio(bool* enable)
{
    return Call("GetEnableStereoContentAudio", "", [&] { return m_pInner->GetEnableStereoContentAudio(enable); });
}
int32_t RecordingAudioEngine::SetEnableMeasureSNR(bool enable)
{
    return Call("SetEnableMeasureSNR", Args(enable), [&] { return m_pInner->SetEnableMeasureSNR(enable); });
}
int32_t RecordingAudioEngine::GetEnableMeasureSNR(bool* enable)
{
    return Call("GetEnableMeasureSNR", "", [&] { return m_pInner->GetEnableMeasureSNR(enable); });
}
int32_t RecordingAudioEngine::SetCommunicationDeviceAsDefault(bool enable)
{
    return Call("SetCommunicationDeviceAsDefault", Args(enable),
                [&] { return m_pInner->SetCommunicationDeviceAsDefault(enable); });
}
int32_t RecordingAudioEngine::IsCommunicationDeviceAsDefault(bool* enable)
{
    return Call("IsCommunicationDeviceAsDefault", "", [&] { return m_pInner->IsCommunicationDeviceAsDefault(enable); });
}
int32_t RecordingAudioEngine::SetEnableBNRAGC(bool enable)
{
    return Call("SetEnableBNRAGC", Args(enable), [&] { return m_pInner->SetEnableBNRAGC(enable); });
}
int32_t RecordingAudioEngine::EnableWatermark(bool enable, const char* orgId, uint32_t orgIdLen,
                                              const char* watermarkId, uint32_t watermarkIdLen)
{
    // strnlen stops at the terminator or at the given length, whichever comes first, so an
    // unterminated id is not read past its end. "abc" with length 2 is noted as "ab", and with
    // length 10 as "abc". A null id is noted as the word null.
    const std::string org = orgId ? std::string(orgId, strnlen(orgId, orgIdLen)) : "null";
    const std::string mark = watermarkId ? std::string(watermarkId, strnlen(watermarkId, watermarkIdLen)) : "null";
    return Call("EnableWatermark",
                Args(enable) + "," + org + "," + Args(orgIdLen) + "," + mark + "," + Args(watermarkIdLen),
                [&] { return m_pInner->EnableWatermark(enable, orgId, orgIdLen, watermarkId, watermarkIdLen); });
}
int32_t RecordingAudioEngine::IsWatermarkEnabled(bool* enable)
{
    return Call("IsWatermarkEnabled", "", [&] { return m_pInner->IsWatermarkEnabled(enable); });
}
int32_t RecordingAudioEngine::SetAudioSPCStatus(int32_t status)
{
    return Call("SetAudioSPCStatus", Args(status), [&] { return m_pInner->SetAudioSPCStatus(status); });
}
int32_t RecordingAudioEngine::GetAudioSPCStatus()
{
    return Call("GetAudioSPCStatus", "", [&] { return m_pInner->GetAudioSPCStatus(); });
}
int32_t RecordingAudioEngine::UpdateAudioDPC(int32_t module, bool upgrade)
{
    return Call("UpdateAudioDPC", Args(module, upgrade), [&] { return m_pInner->UpdateAudioDPC(module, upgrade); });
}
int32_t RecordingAudioEngine::SetBypassWindowsAPO(int32_t mode, uint32_t value)
{
    return Call("SetBypassWindowsAPO", Args(mode, value), [&] { return m_pInner->SetBypassWindowsAPO(mode, value); });
}
int32_t RecordingAudioEngine::GetBypassWindowsAPO(int32_t* mode, uint32_t* value)
{
    return Call("GetBypassWindowsAPO", "", [&] { return m_pInner->GetBypassWindowsAPO(mode, value); });
}
int32_t RecordingAudioEngine::EnableSCKAudioSharingOnMac(bool enable)
{
    return Call(
        "EnableSCKAudioSharingOnMac", Args(enable), [&] { return m_pInner->EnableSCKAudioSharingOnMac(enable); });
}
int32_t RecordingAudioEngine::SetAudioDeviceSettings(const std::string& settings)
{
    // The text goes into the journal unchanged, so commas or parentheses inside it look like those
    // of the call.
    return Call("SetAudioDeviceSettings", settings, [&] { return m_pInner->SetAudioDeviceSettings(settings); });
}
int32_t RecordingAudioEngine::SetMultiMicProximityGroup(uint8_t group, bool leader)
{
    return Call("SetMultiMicProximityGroup", Args(group, leader),
                [&] { return m_pInner->SetMultiMicProximityGroup(group, leader); });
}
int32_t RecordingAudioEngine::ProcessMultiMicLurnToken(uint64_t absDecodeTimeMs, uint8_t seqNumber)
{
    return Call("ProcessMultiMicLurnToken", Args(absDecodeTimeMs, seqNumber),
                [&] { return m_pInner->ProcessMultiMicLurnToken(absDecodeTimeMs, seqNumber); });
}
int32_t RecordingAudioEngine::GetEngineInfo(void* buffer, int32_t size, int32_t number)
{
    // Three sources in order: an entry in results, then the engineInfo callback if set, then the
    // inner engine. The callback can fill the buffer, which an entry in results cannot do.
    // GetConcealmentInfo and GetVoiceQualityIndicator follow the same order with their own
    // callbacks.
    return Call("GetEngineInfo", Args(size, number), [&] {
        return engineInfo ? engineInfo(buffer, size, number) : m_pInner->GetEngineInfo(buffer, size, number);
    });
}
int32_t RecordingAudioEngine::GetAudioEngineInfo6(uint8_t* value)
{
    return Call("GetAudioEngineInfo6", "", [&] { return m_pInner->GetAudioEngineInfo6(value); });
}
int32_t RecordingAudioEngine::GetAudioEngineInfo10(uint8_t* value)
{
    return Call("GetAudioEngineInfo10", "", [&] { return m_pInner->GetAudioEngineInfo10(value); });
}
int32_t RecordingAudioEngine::GetAudioEngineInfo12(uint32_t* value)
{
    return Call("GetAudioEngineInfo12", "", [&] { return m_pInner->GetAudioEngineInfo12(value); });
}
int32_t RecordingAudioEngine::GetAudioEngineInfo17(uint32_t* value)
{
    return Call("GetAudioEngineInfo17", "", [&] { return m_pInner->GetAudioEngineInfo17(value); });
}
int32_t RecordingAudioEngine::GetAudioEngineInfo18(uint32_t* value)
{
    return Call("GetAudioEngineInfo18", "", [&] { return m_pInner->GetAudioEngineInfo18(value); });
}
int32_t RecordingAudioEngine::GetAudioEngineInfo25(uint32_t* first, uint32_t* second, uint32_t* third)
{
    // None of the three outputs is noted, and an entry in results leaves all three unwritten, so a
    // caller that reads them needs its own start values.
    return Call("GetAudioEngineInfo25", "", [&] { return m_pInner->GetAudioEngineInfo25(first, second, third); });
}
int32_t RecordingAudioEngine::GetConcealmentInfo(audio_jitter_buffer::AudioConcealmentInfo& info, int32_t selector)
{
    return Call("GetConcealmentInfo", Args(selector), [&] {
        return concealment ? concealment(info, selector) : m_pInner->GetConcealmentInfo(info, selector);
    });
}
int32_t RecordingAudioEngine::SetAudioEngineInfo6(uint8_t value)
{
    return Call("SetAudioEngineInfo6", Args(value), [&] { return m_pInner->SetAudioEngineInfo6(value); });
}
int32_t RecordingAudioEngine::SetAudioEngineInfo11()
{
    return Call("SetAudioEngineInfo11", "", [&] { return m_pInner->SetAudioEngineInfo11(); });
}
int32_t RecordingAudioEngine::SetAudioEngineInfo12(uint32_t value)
{
    return Call("SetAudioEngineInfo12", Args(value), [&] { return m_pInner->SetAudioEngineInfo12(value); });
}
int32_t RecordingAudioEngine::SetAudioEngineInfo19(uint32_t value)
{
    return Call("SetAudioEngineInfo19", Args(value), [&] { return m_pInner->SetAudioEngineInfo19(value); });
}
int32_t RecordingAudioEngine::SetAudioEngineInfo21(int32_t channelId, uint8_t value, int32_t reserved)
{
    return Call("SetAudioEngineInfo21", Args(channelId, value, reserved),
                [&] { return m_pInner->SetAudioEngineInfo21(channelId, value, reserved); });
}
int32_t RecordingAudioEngine::CreateRecordChannel(int32_t reserved)
{
    // With recordChannels off the answer is -1 and the inner engine is not asked, but the call is
    // still noted. An entry in results wins over the switch, so a test can hand out a channel
    // number of its own.
    return Call("CreateRecordChannel", Args(reserved),
                [&] { return recordChannels ? m_pInner->CreateRecordChannel(reserved) : -1; });
}
int32_t RecordingAudioEngine::RegisterAudioTransport(int32_t channelId, ITavAeTransport* transport)
{
    return Call("RegisterAudioTransport", Args(channelId),
                [&] { return recordChannels ? m_pInner->RegisterAudioTransport(channelId, transport) : -1; });
}
int32_t RecordingAudioEngine::UnregisterAudioTransport(int32_t channelId, ITavAeTransport* transport)
{
    return Call("UnregisterAudioTransport", Args(channelId),
                [&] { return recordChannels ? m_pInner->UnregisterAudioTransport(channelId, transport) : -1; });
}
int32_t RecordingAudioEngine::SetAudioEngineInfo22(int32_t count, uint8_t value)
{
    return Call(
        "SetAudioEngineInfo22", Args(count, value), [&] { return m_pInner->SetAudioEngineInfo22(count, value); });
}
int32_t RecordingAudioEngine::GetVoiceQualityIndicator(TavAEVoiceQualityIndicator* indicator)
{
    return Call("GetVoiceQualityIndicator", "",
                [&] { return voiceQuality ? voiceQuality(indicator) : m_pInner->GetVoiceQualityIndicator(indicator); });
}
int32_t RecordingAudioEngine::ResetAudioReceiveMetrics()
{
    return Call("ResetAudioReceiveMetrics", "", [&] { return m_pInner->ResetAudioReceiveMetrics(); });
}

int32_t RecordingAudioWrapper::Init(int32_t* sampleRate, int32_t reserved, bool communicationDeviceAsDefault,
                                    bool globalDeviceEnumeration, int32_t* pStatus)
{
    // Reads sampleRate without a check, so it must not be null, while pStatus may be. The rate is
    // an input here and is not written back.
    RecordCall("wrapper.Init(" + Args(*sampleRate, reserved, communicationDeviceAsDefault, globalDeviceEnumeration) +
               ")");
    // The engine is made once: a second Init keeps the first one with its rate, and configure does
    // not run again. With noEngine set the pointer stays as it was, and Init still returns 0.
    if (!engine && !noEngine) {
        // A nonzero engineRate wins over the caller's rate: 16000 there gives a 16000 engine
        // although 48000 was asked for, and 0 gives 48000.
        engine = std::make_shared<RecordingAudioEngine>(engineRate ? engineRate : *sampleRate);
        if (configure)
            configure(*engine);
    }
    // The outcome the test chose travels through pStatus alone; the return value is 0 whatever the
    // status is.
    if (pStatus)
        *pStatus = status;
    return 0;
}

// The wrapper's counterpart of Call, but with nothing behind it: no engine is started or stopped,
// and a name without an entry in results answers 0.
int32_t RecordingAudioWrapper::Path(const std::string& call)
{
    RecordCall("wrapper." + call);
    // Cuts the arguments off for the lookup, so "StartCapture(5)" is searched as "StartCapture"
    // and one entry covers all channels. The journal line keeps them.
    const auto name = call.substr(0, call.find('('));
    const auto found = results.find(name);
    return found == results.end() ? 0 : found->second;
}
int32_t RecordingAudioWrapper::StartCapture(long channelId) { return Path("StartCapture(" + Args(channelId) + ")"); }
int32_t RecordingAudioWrapper::StopCapture(long channelId) { return Path("StopCapture(" + Args(channelId) + ")"); }
int32_t RecordingAudioWrapper::StartPlayback() { return Path("StartPlayback()"); }
int32_t RecordingAudioWrapper::StopPlayback() { return Path("StopPlayback()"); }
int32_t RecordingAudioWrapper::StartAudioSharing() { return Path("StartAudioSharing()"); }
int32_t RecordingAudioWrapper::StopAudioSharing() { return Path("StopAudioSharing()"); }
int32_t RecordingAudioWrapper::DisposeCaptureUnit() { return Path("DisposeCaptureUnit()"); }
int32_t RecordingAudioWrapper::DisposePlaybackUnit() { return Path("DisposePlaybackUnit()"); }
int32_t RecordingAudioWrapper::SpecialInitCapture() { return Path("SpecialInitCapture()"); }
int32_t RecordingAudioWrapper::SpecialInitPlayback() { return Path("SpecialInitPlayback()"); }
// Start and stop share one name, so an entry in results answers both; the journal argument tells
// them apart. The capture variant below works the same way.
int32_t RecordingAudioWrapper::MandatoryStartOrStopPlaybackUnit(bool start)
{
    return Path("MandatoryStartOrStopPlaybackUnit(" + Args(start) + ")");
}
int32_t RecordingAudioWrapper::MandatoryStartOrStopCaptureUnit(bool start)
{
    return Path("MandatoryStartOrStopCaptureUnit(" + Args(start) + ")");
}

// The engine has a method of the same name; the devmgr prefix shows which of the two was called.
// Here the call is noted and nothing is forwarded.
int32_t RecordingDeviceManager::SetIOSVPIOEnable(bool enable)
{
    RecordCall("devmgr.SetIOSVPIOEnable(" + Args(enable) + ")");
    return 0;
}
int32_t RecordingDeviceManager::SetCaptureRawDataEnable(bool enable)
{
    RecordCall("devmgr.SetCaptureRawDataEnable(" + Args(enable) + ")");
    return 0;
}
int32_t RecordingDeviceManager::SetPlaybackRawDataEnable(bool enable)
{
    RecordCall("devmgr.SetPlaybackRawDataEnable(" + Args(enable) + ")");
    return 0;
}
int32_t RecordingDeviceManager::SetTrainSolutionFlag(bool enable)
{
    RecordCall("devmgr.SetTrainSolutionFlag(" + Args(enable) + ")");
    return 0;
}

int32_t RecordingChannelManager::SetAECType(int32_t type, int32_t flag)
{
    // Both arguments are noted, and the test picks the answer through aecTypeResult;
    // SetAudioSharingMode has no such member and answers 0.
    RecordCall("chanmgr.SetAECType(" + Args(type, flag) + ")");
    return aecTypeResult;
}
int32_t RecordingChannelManager::SetAudioSharingMode(int32_t mode)
{
    RecordCall("chanmgr.SetAudioSharingMode(" + Args(mode) + ")");
    return 0;
}

std::shared_ptr<ITavAudioEngineWrapper> RecordingEngineHook::CreateInstance(const uint32_t& callId)
{
    RecordCall("hook.CreateInstance(" + Args(callId) + ")");
    // The refused call is noted too, and m_state.wrapper keeps its earlier value.
    if (m_state.noWrapper)
        return nullptr;
    // Each call makes a new wrapper and replaces the stored one, so after two calls the state
    // points to the second. The first lives on just as long as someone else holds it.
    m_state.wrapper = std::make_shared<RecordingAudioWrapper>();
    // Runs before the wrapper is returned, so settings such as noEngine or engineRate are in place
    // when Init is called.
    if (m_state.configureWrapper)
        m_state.configureWrapper(*m_state.wrapper);
    return m_state.wrapper;
}

int32_t RecordingEngineHook::ReleaseInstance(const uint32_t& callId)
{
    // The stored wrapper is not dropped, so the state still refers to it after the release.
    RecordCall("hook.ReleaseInstance(" + Args(callId) + ")");
    return 0;
}

std::shared_ptr<DeviceManagerInterface> RecordingEngineHook::GetInterfaceV11(std::shared_ptr<ITavAudioEngine>)
{
    RecordCall("hook.GetInterfaceV11()");
    // The engine argument is ignored: the same stored device manager is returned for any engine,
    // or null when the test asks for that. The channel manager getter below follows the same
    // pattern.
    if (m_state.noDeviceManager)
        return nullptr;
    return m_state.deviceManager;
}

std::shared_ptr<AudioChannelManagerInterface>
RecordingEngineHook::GetChannelManagerInterfaceV11(std::shared_ptr<ITavAudioEngine>)
{
    RecordCall("hook.GetChannelManagerInterfaceV11()");
    if (m_state.noChannelManager)
        return nullptr;
    return m_state.channelManager;
}

int32_t RecordingEngineHook::SetAudioEngineOption(int32_t option, void* value, uint32_t size)
{
    // Unlike SetOption of the engine, this decodes the whole number: one byte is read as 0 to 255,
    // and four bytes as an int32_t. A null value or another size is noted as 0, with the size
    // beside it to tell the cases apart.
    int32_t number = 0;
    if (value && size == 1)
        number = *static_cast<const uint8_t*>(value);
    else if (value && size == sizeof number)
        std::memcpy(&number, value, sizeof number);
    RecordCall("hook.SetAudioEngineOption(" + Args(option, number, size) + ")");
    return m_state.moduleOptionResult;
}

RecordingAudioHookScope::RecordingAudioHookScope()
{
    // The lambda holds the address of this scope and reads state when it is called, so settings
    // made after construction but before the hook is requested still count. The scope must stay in
    // place and alive while the factory can be called.
    zeq::setInjectHook(
        std::function<int32_t(zeq::IZeqAudioInterfaceHook*&)>([this](zeq::IZeqAudioInterfaceHook*& out) -> int32_t {
            // Each request gets a new hook, whose raw pointer goes to the caller; the scope keeps
            // no pointer to it.
            out = new RecordingEngineHook(state);
            return 0;
        }));
}

RecordingAudioHookScope::~RecordingAudioHookScope()
{
    // An empty function takes the place of the lambda, which would otherwise refer to a destroyed
    // scope. What was installed earlier is not put back, so scopes should not be nested.
    zeq::setInjectHook(std::function<int32_t(zeq::IZeqAudioInterfaceHook*&)>());
}

// Keeps the calls in their recorded order, whatever the order of the prefixes. With no prefixes
// the result is empty, and an empty prefix matches each call.
std::vector<std::string> CallsWith(const std::vector<std::string>& calls, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> kept;
    for (const auto& call : calls) {
        for (const auto& prefix : prefixes) {
            // A call shorter than the prefix compares unequal, so it needs no length check.
            if (call.compare(0, prefix.size(), prefix) == 0) {
                kept.push_back(call);
                // Stops at the first match so that a call is kept once: "engine.SetOption("
                // matches both "engine.Set" and "engine.SetOption". A call recorded twice still
                // appears twice.
                break;
            }
        }
    }
    return kept;
}

} // namespace zeqtest
