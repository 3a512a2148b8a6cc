// The processing and encoder switches of the capture path, and the channel
// manager's echo-canceller and version settings. Every call is journaled
// and can be made to fail by name. Where a value changes what the engine
// does (encoder behaviour, VAD, digital mute and volume, echo cancelling,
// noise suppression and the capture gain control, music mode, hold, the
// processing of an external capture), the record channels, the send and
// the receive side do it, and the getter answers what they run with. A
// switch for something the engine does not have accepts only the setting
// it already runs with (off, the one mode there is); any other is refused
// with a warning and not kept, so that it reads back as it was.
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "corekit/trace.h"

#include "audio_engine.h"
#include "engine_calls_journal.h"
#include "tavaudioengine/detail/engine_constants.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
// The volume kind of the external digital volume.
constexpr int32_t kExternalDigitalVolumeKind = 4;
constexpr int32_t kFullVolume = 65535;
constexpr int32_t kHexelEncoderVersionOption = 1003;
constexpr int32_t kHexelDecoderVersionOption = 1005;
constexpr uint32_t kDAGCStatisticsSize = 8;
// The gain control the microphone track switches: the one that runs on the
// captured audio. The engine has no other; turning another on is refused.
constexpr int32_t kCaptureGainControlMode = 2;
// The one echo canceller the engine has (the library's adaptive filter).
constexpr int32_t kEchoCancellerMode = 0;
// The one mode of a processing that has no others.
constexpr int32_t kOnlyMode = 0;
constexpr unsigned long kWarningLevel = 1;

// A setting the engine cannot apply: a warning line, and the failure.
int32_t UnsupportedBy(const char* owner, const char* call, const std::string& what)
{
    if (corekit::external_trace_mask_relaxed() >= static_cast<int>(kWarningLevel)) {
        const std::string line = std::string(owner) + call + ", unsupported " + what;
        corekit::rido_trace_write(kWarningLevel, "tavaudioengine", line.c_str());
    }
    return kFail;
}
int32_t Unsupported(const char* call, const std::string& what)
{
    return UnsupportedBy("CTavAudioEngine::", call, what);
}

template <class T>
std::string ValueText(T value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? "on" : "off";
    else
        return std::to_string(value);
}

// The body of a switch the engine has only one setting of: that setting is
// what it runs with already; any other is refused.
template <class T>
int32_t OnlyAsItRuns(const char* owner, const char* call, const char* what, T value, T runs)
{
    return value == runs ? 0 : UnsupportedBy(owner, call, std::string(what) + " " + ValueText(value));
}
// The dump types of the engine's interface, one bit each.
constexpr int32_t kDumpTypes[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100, 0x200, 0x400, 0x800, 0x1000};

std::string HexText(int32_t value)
{
    char text[16];
    (void)std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string OnChannelKey(const char* name, int32_t channelId)
{
    return std::string(name) + "#" + std::to_string(channelId);
}

template <class Body, class... Values>
int32_t ManagerCall(const char* name, Body&& body, const Values&... values)
{
    return JournaledCall("AudioChannelManagerInterface::", name, std::forward<Body>(body), values...);
}

template <class Body>
int32_t WithChannel(CSendSide& send, int32_t channelId, Body&& body)
{
    auto channel = send.Channel(channelId);
    return channel ? body(*channel) : kFail;
}

template <class T>
int32_t Write(T* out, T value)
{
    if (!out)
        return kFail;
    *out = value;
    return 0;
}

int32_t WriteText(void* value, uint32_t size, const char* text)
{
    const size_t length = std::strlen(text) + 1;
    if (!value || size < length)
        return kFail;
    std::memcpy(value, text, length);
    return 0;
}
} // namespace

template <class T>
int32_t CTavAudioEngine::OnlyAsIs(const char* call, const char* what, T value, T runs)
{
    return EngineCall(
        call, [&] { return OnlyAsItRuns("CTavAudioEngine::", call, what, value, runs); }, value);
}

template <class T>
int32_t CTavAudioEngine::AnswerNamed(const char* call, const std::string& key, T* out, T defaultValue)
{
    return EngineCall(
        call, [&] { return Write(out, static_cast<T>(m_kept.Load(key, static_cast<int64_t>(defaultValue)))); });
}

template <class T>
int32_t CTavAudioEngine::AnswerFixed(const char* call, T* out, T runs)
{
    return EngineCall(call, [&] { return Write(out, runs); });
}

int32_t CTavAudioEngine::KeepDriving(const char* call, const std::string& key, bool enable,
                                     void (CCaptureProcessing::*drive)(bool))
{
    return EngineCall(
        call,
        [&] {
            m_kept.Store(key, enable);
            (m_sendSide.Processing().*drive)(enable);
            return 0;
        },
        enable);
}

// The engine has no event that tells of speech while the microphone is
// muted, so detection stays off.
int32_t CTavAudioEngine::SetMuteDetection(bool enable)
{
    return OnlyAsIs("SetMuteDetection", "mute detection", enable, false);
}
int32_t CTavAudioEngine::GetMuteDetection(bool* enable) { return AnswerFixed("GetMuteDetection", enable, false); }

int32_t CTavAudioEngine::SetAGCStatus(bool enable, int32_t mode, int32_t reserved)
{
    return EngineCall(
        "SetAGCStatus",
        [&] {
            if (mode != kCaptureGainControlMode)
                return enable ? Unsupported("SetAGCStatus", "gain control mode " + std::to_string(mode)) : 0;
            m_kept.Store(OnChannelKey("AGC", mode), enable);
            m_sendSide.Processing().SetGainControl(enable);
            return 0;
        },
        enable, mode, reserved);
}
int32_t CTavAudioEngine::GetAGCStatus(bool* enable, int32_t mode, int32_t reserved)
{
    return EngineCall(
        "GetAGCStatus", [&] { return Write(enable, m_kept.Load(OnChannelKey("AGC", mode), 0) != 0); }, mode, reserved);
}

int32_t CTavAudioEngine::SetECStatus(bool enable, int32_t mode)
{
    return EngineCall(
        "SetECStatus",
        [&] {
            if (mode != kEchoCancellerMode && enable)
                return Unsupported("SetECStatus", "echo canceller mode " + std::to_string(mode));
            m_kept.Store("EC", enable);
            m_kept.Store("ECMode", kEchoCancellerMode); // switching another off leaves the one there is
            m_sendSide.Processing().SetEchoCancelling(enable);
            return 0;
        },
        enable, mode);
}
int32_t CTavAudioEngine::GetECStatus(bool* enable, int32_t* mode)
{
    return EngineCall("GetECStatus", [&] {
        if (!enable || !mode)
            return kFail;
        *enable = m_kept.Load("EC", 0) != 0;
        *mode = static_cast<int32_t>(m_kept.Load("ECMode", 0));
        return 0;
    });
}

int32_t CTavAudioEngine::SetNSStatus(bool enable, int32_t mode)
{
    return EngineCall(
        "SetNSStatus",
        [&] {
            m_kept.Store("NS", enable);
            m_kept.Store("NSMode", mode);
            m_sendSide.Processing().SetNoiseSuppression(enable);
            return 0;
        },
        enable, mode);
}
int32_t CTavAudioEngine::GetNSStatus(bool* enable, int32_t* mode)
{
    return EngineCall("GetNSStatus", [&] {
        if (!enable || !mode)
            return kFail;
        *enable = m_kept.Load("NS", 0) != 0;
        *mode = static_cast<int32_t>(m_kept.Load("NSMode", 0));
        return 0;
    });
}

int32_t CTavAudioEngine::SetBNRStatus(bool enable)
{
    return KeepDriving("SetBNRStatus", "BNR", enable, &CCaptureProcessing::SetBackgroundNoiseReduction);
}
int32_t CTavAudioEngine::GetBNRStatus(bool* enable) { return AnswerNamed("GetBNRStatus", "BNR", enable, false); }
// The background noise reduction has one profile and one talker mode.
int32_t CTavAudioEngine::SetBNRProfileMode(int32_t mode)
{
    return OnlyAsIs("SetBNRProfileMode", "noise reduction profile", mode, kOnlyMode);
}
int32_t CTavAudioEngine::GetBNRProfileMode(int32_t* mode) { return AnswerFixed("GetBNRProfileMode", mode, kOnlyMode); }
int32_t CTavAudioEngine::SetBNRTalkerMode(int32_t mode)
{
    return OnlyAsIs("SetBNRTalkerMode", "noise reduction talker mode", mode, kOnlyMode);
}
int32_t CTavAudioEngine::GetBNRTalkerMode(int32_t* mode) { return AnswerFixed("GetBNRTalkerMode", mode, kOnlyMode); }
// On hold nothing is sent and nothing is played; the devices keep running,
// so that the call picks up at once when the hold ends.
int32_t CTavAudioEngine::SetOnHoldStatus(bool onHold)
{
    return EngineCall(
        "SetOnHoldStatus",
        [&] {
            m_sendSide.SetOnHold(onHold);
            m_receiveSide.SetOnHold(onHold);
            return 0;
        },
        onHold);
}
// The engine has no virtual device of its own.
int32_t CTavAudioEngine::SetDRAVdevEnable(bool enable)
{
    return OnlyAsIs("SetDRAVdevEnable", "virtual device", enable, false);
}
// Whether what an application's capture platform writes goes through the
// capture processing (echo cancelling, noise suppression, gain control) as
// the engine's own device does; on until told otherwise.
int32_t CTavAudioEngine::SetAcousticProcessingForExternalCapture(bool enable)
{
    return EngineCall(
        "SetAcousticProcessingForExternalCapture",
        [&] {
            m_sendSide.SetProcessExternalSource(enable);
            return 0;
        },
        enable);
}
int32_t CTavAudioEngine::GetAcousticProcessingForExternalCapture(bool* enable)
{
    return EngineCall(
        "GetAcousticProcessingForExternalCapture", [&] { return Write(enable, m_sendSide.ProcessesExternalSource()); });
}
// The playback has one stream mode.
int32_t CTavAudioEngine::SetPlaybackStreamMode(int32_t mode)
{
    return OnlyAsIs("SetPlaybackStreamMode", "playback stream mode", mode, kOnlyMode);
}
int32_t CTavAudioEngine::GetPlaybackStreamMode(int32_t* mode)
{
    return AnswerFixed("GetPlaybackStreamMode", mode, kOnlyMode);
}
int32_t CTavAudioEngine::SetLessEchoMode(bool enable)
{
    return KeepDriving("SetLessEchoMode", "LessEcho", enable, &CCaptureProcessing::SetLessEcho);
}
int32_t CTavAudioEngine::GetLessEchoMode(bool* enable)
{
    return AnswerNamed("GetLessEchoMode", "LessEcho", enable, false);
}
int32_t CTavAudioEngine::SetDelayEstEx(bool enable)
{
    return KeepDriving("SetDelayEstEx", "DelayEstEx", enable, &CCaptureProcessing::SetLongEchoTail);
}
int32_t CTavAudioEngine::GetDelayEstEx(bool* enable)
{
    return AnswerNamed("GetDelayEstEx", "DelayEstEx", enable, false);
}
// The capture taps are where an application takes the unprocessed capture;
// the engine has no raw path besides.
int32_t CTavAudioEngine::SetCaptureRawData(bool enable)
{
    return OnlyAsIs("SetCaptureRawData", "raw capture data", enable, false);
}
// The Opus library here codes no deep redundancy, so there is no
// performance mode of its encoder to switch on.
int32_t CTavAudioEngine::SetDREDEncPerf(int32_t channelId, bool enable)
{
    return EngineCall(
        "SetDREDEncPerf",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel&) {
                return OnlyAsItRuns(
                    "CTavAudioEngine::", "SetDREDEncPerf", "deep redundancy encoder performance mode", enable, false);
            });
        },
        channelId, enable);
}
// The capture is mono: there are no several channels to preprocess.
int32_t CTavAudioEngine::SetMultiChannelPreprocess(bool enable)
{
    return OnlyAsIs("SetMultiChannelPreprocess", "multi-channel preprocessing", enable, false);
}
int32_t CTavAudioEngine::GetMultiChannelPreprocess(bool* enable)
{
    return AnswerFixed("GetMultiChannelPreprocess", enable, false);
}
int32_t CTavAudioEngine::SetJointNLP(bool enable)
{
    return KeepDriving("SetJointNLP", "JointNLP", enable, &CCaptureProcessing::SetJointNlp);
}
// The engine has one speech processing, not a second desktop generation.
int32_t CTavAudioEngine::SetDesktopST2_0(bool enable)
{
    return OnlyAsIs("SetDesktopST2_0", "desktop speech processing 2.0", enable, false);
}
int32_t CTavAudioEngine::GetDesktopST2_0(bool* enable) { return AnswerFixed("GetDesktopST2_0", enable, false); }
int32_t CTavAudioEngine::SetMusicMode(bool enable)
{
    return KeepDriving("SetMusicMode", "MusicMode", enable, &CCaptureProcessing::SetMusicMode);
}
int32_t CTavAudioEngine::GetMusicMode(bool* enable) { return AnswerNamed("GetMusicMode", "MusicMode", enable, false); }
// The stand-in's capture never pauses by itself.
int32_t CTavAudioEngine::GetCapturePaused(bool* paused)
{
    return EngineCall("GetCapturePaused", [&] { return Write(paused, m_bCapturePaused.load()); });
}

int32_t CTavAudioEngine::SetExternalDigitalMute(bool mute)
{
    return EngineCall(
        "SetExternalDigitalMute",
        [&] {
            m_sendSide.SetDigitalMute(mute);
            return 0;
        },
        mute);
}

int32_t CTavAudioEngine::SetDeviceVolume(int32_t volume, int32_t kind)
{
    return EngineCall(
        "SetDeviceVolume",
        [&] {
            if (IsDeviceVolumeKind(kind))
                return SetDeviceLevelVolume(volume, kind);
            if (kind != kExternalDigitalVolumeKind || volume < 0 || volume > kFullVolume)
                return kFail;
            m_kept.Store("DigitalVolume", volume);
            m_sendSide.SetDigitalVolume(volume);
            return 0;
        },
        volume, kind);
}
int32_t CTavAudioEngine::GetDeviceVolume(int32_t* volume, int32_t kind)
{
    return EngineCall(
        "GetDeviceVolume",
        [&] {
            if (IsDeviceVolumeKind(kind))
                return GetDeviceLevelVolume(volume, kind);
            if (kind != kExternalDigitalVolumeKind)
                return kFail;
            return Write(volume, static_cast<int32_t>(m_kept.Load("DigitalVolume", kFullVolume)));
        },
        kind);
}

int32_t CTavAudioEngine::GetDropSeconds(int32_t channelId, uint32_t* milliseconds, bool* enable)
{
    return EngineCall(
        "GetDropSeconds",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) {
                if (!milliseconds || !enable)
                    return kFail;
                const auto state = c.State();
                *milliseconds = state.uDropMs;
                *enable = state.bDropEnabled;
                return 0;
            });
        },
        channelId);
}

int32_t CTavAudioEngine::SetOpusVBR(int32_t channelId, bool enable)
{
    return EngineCall(
        "SetOpusVBR",
        [&] { return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) { return c.SetVBR(enable); }); },
        channelId, enable);
}

int32_t CTavAudioEngine::SetFECStatus(int32_t channelId, bool enable)
{
    return EngineCall(
        "SetFECStatus",
        [&] { return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) { return c.SetFEC(enable); }); },
        channelId, enable);
}
int32_t CTavAudioEngine::GetFECStatus(int32_t channelId, bool* enable)
{
    return EngineCall(
        "GetFECStatus",
        [&] { return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) { return Write(enable, c.FEC()); }); },
        channelId);
}

// Speech is encoded at full band (48 kHz) whatever encoded bandwidth the
// channel was given, until music mode takes over.
int32_t CTavAudioEngine::SetFullbandSpeechMode(int32_t channelId, bool enable)
{
    return EngineCall(
        "SetFullbandSpeechMode",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) { return c.SetFullbandSpeech(enable); });
        },
        channelId, enable);
}

int32_t CTavAudioEngine::SetEncodedBandwidth(int32_t channelId, uint32_t sampleRate)
{
    return EngineCall(
        "SetEncodedBandwidth",
        [&] {
            return WithChannel(
                m_sendSide, channelId, [&](CRecordChannel& c) { return c.SetEncodedBandwidth(sampleRate); });
        },
        channelId, sampleRate);
}

// The detector has one mode.
int32_t CTavAudioEngine::SetVADStatus(int32_t channelId, bool enable, int32_t mode)
{
    return EngineCall(
        "SetVADStatus",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) {
                if (mode != kOnlyMode)
                    return Unsupported("SetVADStatus", "voice detection mode " + std::to_string(mode));
                c.SetVAD(enable);
                return 0;
            });
        },
        channelId, enable, mode);
}
int32_t CTavAudioEngine::GetVADStatus(int32_t channelId, bool* enable, int32_t* mode)
{
    return EngineCall(
        "GetVADStatus",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) {
                if (!enable || !mode)
                    return kFail;
                *enable = c.VAD();
                *mode = kOnlyMode;
                return 0;
            });
        },
        channelId);
}

// The channel's encoder is told its signal is music (Opus then codes it as
// music, not as speech); a codec taken into use later is told as well.
int32_t CTavAudioEngine::SetChannelMusicMode(int32_t channelId, bool enable)
{
    return EngineCall(
        "SetChannelMusicMode",
        [&] { return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) { return c.SetMusic(enable); }); },
        channelId, enable);
}

int32_t CTavAudioEngine::GetSendCodec(int32_t channelId, TavAECodecInst& codec)
{
    return EngineCall(
        "GetSendCodec",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) {
                SendCodec send;
                codec = TavAECodecInst{};
                codec.pltype = -1;
                if (!c.SendCodecRecord(send))
                    return 0;
                const int32_t count = GetCodecCount();
                for (int32_t i = 0; i < count; ++i) {
                    TavAECodecInst listed{};
                    if (GetCodecByIndex(i, listed) == 0 && listed.pltype == send.iPayloadType) {
                        codec = listed;
                        break;
                    }
                }
                codec.pltype = send.iPayloadType;
                codec.plfreq = static_cast<int32_t>(send.uRate);
                codec.pacsize = static_cast<int32_t>(send.uFrameSamples);
                codec.rate = static_cast<int32_t>(send.uBitRate);
                return 0;
            });
        },
        channelId);
}

// The engine writes no dump files: switching dumps off is what it does
// anyway, switching any on is refused. A mask with a bit of no dump type
// answers -1 either way.
int32_t CTavAudioEngine::EnableDumpFile(int32_t type, bool enable)
{
    return EngineCall(
        "EnableDumpFile",
        [&] {
            int32_t known = 0;
            for (int32_t bit : kDumpTypes)
                known |= bit;
            if (type == 0 || (type & ~known) != 0)
                return kFail;
            if (!enable)
                return 0;
            return Unsupported("EnableDumpFile", "dump files: nothing is written of dump types " + HexText(type));
        },
        type, enable);
}

// The stand-in applies no digital gain, so its statistics are zero.
int32_t CTavAudioEngine::GetDAGCStatistics(int32_t side, void* value, uint32_t size)
{
    return EngineCall(
        "GetDAGCStatistics",
        [&] {
            if ((side != 0 && side != 1) || !value || size != kDAGCStatisticsSize)
                return kFail;
            std::memset(value, 0, size);
            return 0;
        },
        side, size);
}

int32_t CTavAudioEngine::GetEngineOption(int32_t option, void* value, uint32_t size)
{
    return EngineCall(
        "GetEngineOption",
        [&] {
            if (option == kHexelEncoderVersionOption)
                return WriteText(value, size, kHexelEncoderVersion);
            if (option == kHexelDecoderVersionOption)
                return WriteText(value, size, kHexelDecoderVersion);
            return kFail;
        },
        option, size);
}

int32_t CChannelManager::GetAECType(int32_t* type)
{
    return ManagerCall("GetAECType", [&] { return Write(type, m_iAECType.load()); });
}

namespace {
constexpr const char* kManager = "AudioChannelManagerInterface::";

// A manager switch for a processing the engine does not have: off is how it
// runs, on is refused.
int32_t OffOnly(const char* call, const char* what, bool enable)
{
    return ManagerCall(
        call, [&] { return OnlyAsItRuns(kManager, call, what, enable, false); }, enable);
}
int32_t AnswerOff(const char* call, bool* out)
{
    return ManagerCall(call, [&] { return Write(out, false); });
}
} // namespace

// The echo canceller is the one the engine has: no other variant, no
// stereo reference, no other noise reduction or mobile speech versions.
int32_t CChannelManager::SetQuenAECOpt(bool enable)
{
    return OffOnly("SetQuenAECOpt", "echo canceller variant", enable);
}
int32_t CChannelManager::GetQuenAECOpt(bool* enable) { return AnswerOff("GetQuenAECOpt", enable); }
int32_t CChannelManager::SetDesktopQuenAECOpt(bool enable)
{
    return OffOnly("SetDesktopQuenAECOpt", "desktop echo canceller variant", enable);
}
int32_t CChannelManager::GetDesktopQuenAECOpt(bool* enable) { return AnswerOff("GetDesktopQuenAECOpt", enable); }
int32_t CChannelManager::SetStereoAEC(bool enable) { return OffOnly("SetStereoAEC", "stereo echo cancelling", enable); }
int32_t CChannelManager::GetStereoAEC(bool* enable) { return AnswerOff("GetStereoAEC", enable); }
int32_t CChannelManager::UpdateBNRVersion(bool upgrade, int32_t side)
{
    return ManagerCall(
        "UpdateBNRVersion",
        [&] { return OnlyAsItRuns(kManager, "UpdateBNRVersion", "noise reduction upgrade", upgrade, false); }, upgrade,
        side);
}
int32_t CChannelManager::GetBNRVersion(bool* upgrade, int32_t side)
{
    return ManagerCall(
        "GetBNRVersion", [&] { return Write(upgrade, false); }, side);
}
int32_t CChannelManager::UpdateMobileSTVersion(bool upgrade)
{
    return OffOnly("UpdateMobileSTVersion", "mobile speech processing upgrade", upgrade);
}
int32_t CChannelManager::GetMobileSTVersion(bool* upgrade) { return AnswerOff("GetMobileSTVersion", upgrade); }

int32_t CChannelManager::SetAGCOptimalParamData(const AGCOptimalParamData* record)
{
    return ManagerCall(
        "SetAGCOptimalParamData",
        [&] {
            if (!record || record->size > sizeof record->data)
                return kFail;
            std::lock_guard<std::mutex> lock(m_agcMutex);
            m_agcParam = *record;
            return 0;
        },
        record ? record->size : 0u);
}

AGCOptimalParamData CChannelManager::AGCParamData() const
{
    std::lock_guard<std::mutex> lock(m_agcMutex);
    return m_agcParam;
}

} // namespace detail

namespace testing {

namespace {
detail::CTavAudioEngine* Own(ITavAudioEngine* engine) { return dynamic_cast<detail::CTavAudioEngine*>(engine); }
} // namespace

int64_t KeptEngineValue(ITavAudioEngine* engine, const std::string& name, int64_t defaultValue)
{
    auto* own = Own(engine);
    return own ? own->Kept().Load(name, defaultValue) : defaultValue;
}

int32_t SetCaptureDeviceEcho(ITavAudioEngine* engine, uint32_t delayMs, double attenuationDb)
{
    auto* own = Own(engine);
    return own ? own->SendSide().DeviceEcho()->Set(delayMs, attenuationDb) : -1;
}

void CaptureDeviceEchoOff(ITavAudioEngine* engine)
{
    if (auto* own = Own(engine))
        own->SendSide().DeviceEcho()->Off();
}

bool LastAGCParamData(ITavAudioEngine* engine, AGCOptimalParamData& out)
{
    auto* own = Own(engine);
    if (!own)
        return false;
    out = own->ChannelManager().AGCParamData();
    return true;
}

} // namespace testing
} // namespace tavaudioengine
