// The processing and encoder switches of the capture path, and the channel
// manager's echo-canceller and version settings. Every call is journaled
// and can be made to fail by name; each setter keeps its value and each
// getter answers it back, or the engine's default. Where a value changes
// what the engine does (encoder behaviour, VAD, digital mute and volume,
// echo cancelling, noise suppression and the capture gain control with
// their modes, music mode), the record channels and the send side do it.
// A processing the engine does not have is refused (and logged), and a
// refused value is not kept: it reads back as it was.
#include <cstring>
#include <string>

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
constexpr unsigned long kWarningLevel = 1;

// A setting the engine cannot apply: a warning line, and the failure.
int32_t Unsupported(const char* call, const std::string& what)
{
    if (corekit::external_trace_mask_relaxed() >= static_cast<int>(kWarningLevel)) {
        const std::string line = std::string("CTavAudioEngine::") + call + ", unsupported " + what;
        corekit::rido_trace_write(kWarningLevel, "tavaudioengine", line.c_str());
    }
    return kFail;
}
// The dump types the engine writes, one bit each.
constexpr int32_t kDumpTypes[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100, 0x200, 0x400, 0x800, 0x1000};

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
int32_t CTavAudioEngine::KeepNamed(const char* call, const std::string& key, T value)
{
    return EngineCall(
        call,
        [&] {
            m_kept.Store(key, static_cast<int64_t>(value));
            return 0;
        },
        value);
}

template <class T>
int32_t CTavAudioEngine::AnswerNamed(const char* call, const std::string& key, T* out, T defaultValue)
{
    return EngineCall(
        call, [&] { return Write(out, static_cast<T>(m_kept.Load(key, static_cast<int64_t>(defaultValue)))); });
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

int32_t CTavAudioEngine::SetMuteDetection(bool enable)
{
    return KeepNamed("SetMuteDetection", "MuteDetection", enable);
}
int32_t CTavAudioEngine::GetMuteDetection(bool* enable)
{
    return AnswerNamed("GetMuteDetection", "MuteDetection", enable, false);
}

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
int32_t CTavAudioEngine::SetBNRProfileMode(int32_t mode) { return KeepNamed("SetBNRProfileMode", "BNRProfile", mode); }
int32_t CTavAudioEngine::GetBNRProfileMode(int32_t* mode)
{
    return AnswerNamed("GetBNRProfileMode", "BNRProfile", mode, 0);
}
int32_t CTavAudioEngine::SetBNRTalkerMode(int32_t mode) { return KeepNamed("SetBNRTalkerMode", "BNRTalker", mode); }
int32_t CTavAudioEngine::GetBNRTalkerMode(int32_t* mode)
{
    return AnswerNamed("GetBNRTalkerMode", "BNRTalker", mode, 0);
}
int32_t CTavAudioEngine::SetOnHoldStatus(bool onHold) { return KeepNamed("SetOnHoldStatus", "OnHold", onHold); }
int32_t CTavAudioEngine::SetDRAVdevEnable(bool enable) { return KeepNamed("SetDRAVdevEnable", "DRAVdev", enable); }
int32_t CTavAudioEngine::SetAcousticProcessingForExternalCapture(bool enable)
{
    return KeepNamed("SetAcousticProcessingForExternalCapture", "ExternalCaptureProcessing", enable);
}
int32_t CTavAudioEngine::GetAcousticProcessingForExternalCapture(bool* enable)
{
    return AnswerNamed("GetAcousticProcessingForExternalCapture", "ExternalCaptureProcessing", enable, false);
}
int32_t CTavAudioEngine::SetPlaybackStreamMode(int32_t mode)
{
    return KeepNamed("SetPlaybackStreamMode", "PlaybackStream", mode);
}
int32_t CTavAudioEngine::GetPlaybackStreamMode(int32_t* mode)
{
    return AnswerNamed("GetPlaybackStreamMode", "PlaybackStream", mode, 0);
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
int32_t CTavAudioEngine::SetCaptureRawData(bool enable) { return KeepNamed("SetCaptureRawData", "CaptureRaw", enable); }
int32_t CTavAudioEngine::SetMultiChannelPreprocess(bool enable)
{
    return KeepNamed("SetMultiChannelPreprocess", "MultiChannelPreprocess", enable);
}
int32_t CTavAudioEngine::GetMultiChannelPreprocess(bool* enable)
{
    return AnswerNamed("GetMultiChannelPreprocess", "MultiChannelPreprocess", enable, false);
}
int32_t CTavAudioEngine::SetJointNLP(bool enable)
{
    return KeepDriving("SetJointNLP", "JointNLP", enable, &CCaptureProcessing::SetJointNlp);
}
int32_t CTavAudioEngine::SetDesktopST2_0(bool enable) { return KeepNamed("SetDesktopST2_0", "DesktopST2", enable); }
int32_t CTavAudioEngine::GetDesktopST2_0(bool* enable)
{
    return AnswerNamed("GetDesktopST2_0", "DesktopST2", enable, false);
}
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

int32_t CTavAudioEngine::SetFullbandSpeechMode(int32_t channelId, bool enable)
{
    return EngineCall(
        "SetFullbandSpeechMode",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel&) {
                m_kept.Store(OnChannelKey("FullbandSpeech", channelId), enable);
                return 0;
            });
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

int32_t CTavAudioEngine::SetVADStatus(int32_t channelId, bool enable, int32_t mode)
{
    return EngineCall(
        "SetVADStatus",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel& c) {
                c.SetVAD(enable);
                m_kept.Store(OnChannelKey("VADMode", channelId), mode);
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
                *mode = static_cast<int32_t>(m_kept.Load(OnChannelKey("VADMode", channelId), 0));
                return 0;
            });
        },
        channelId);
}

int32_t CTavAudioEngine::SetChannelMusicMode(int32_t channelId, bool enable)
{
    return EngineCall(
        "SetChannelMusicMode",
        [&] {
            return WithChannel(m_sendSide, channelId, [&](CRecordChannel&) {
                m_kept.Store(OnChannelKey("MusicMode", channelId), enable);
                return 0;
            });
        },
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

int32_t CTavAudioEngine::EnableDumpFile(int32_t type, bool enable)
{
    return EngineCall(
        "EnableDumpFile",
        [&] {
            // A mask of known types switches each of them.
            int32_t known = 0;
            for (int32_t bit : kDumpTypes)
                known |= bit;
            if (type == 0 || (type & ~known) != 0)
                return kFail;
            for (int32_t bit : kDumpTypes) {
                if (type & bit)
                    m_kept.Store(OnChannelKey("Dump", bit), enable);
            }
            return 0;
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
template <class T>
int32_t KeepManaged(CKeptValues& kept, const char* call, const std::string& key, T value)
{
    return ManagerCall(
        call,
        [&] {
            kept.Store(key, static_cast<int64_t>(value));
            return 0;
        },
        value);
}
int32_t AnswerManaged(const CKeptValues& kept, const char* call, const std::string& key, bool* out)
{
    return ManagerCall(call, [&] { return Write(out, kept.Load(key, 0) != 0); });
}
} // namespace

int32_t CChannelManager::SetQuenAECOpt(bool enable)
{
    return KeepManaged(m_kept, "SetQuenAECOpt", "QuenAECOpt", enable);
}
int32_t CChannelManager::GetQuenAECOpt(bool* enable)
{
    return AnswerManaged(m_kept, "GetQuenAECOpt", "QuenAECOpt", enable);
}
int32_t CChannelManager::SetDesktopQuenAECOpt(bool enable)
{
    return KeepManaged(m_kept, "SetDesktopQuenAECOpt", "DesktopQuenAECOpt", enable);
}
int32_t CChannelManager::GetDesktopQuenAECOpt(bool* enable)
{
    return AnswerManaged(m_kept, "GetDesktopQuenAECOpt", "DesktopQuenAECOpt", enable);
}
int32_t CChannelManager::SetStereoAEC(bool enable) { return KeepManaged(m_kept, "SetStereoAEC", "StereoAEC", enable); }
int32_t CChannelManager::GetStereoAEC(bool* enable)
{
    return AnswerManaged(m_kept, "GetStereoAEC", "StereoAEC", enable);
}
int32_t CChannelManager::UpdateBNRVersion(bool upgrade, int32_t side)
{
    return ManagerCall(
        "UpdateBNRVersion",
        [&] {
            m_kept.Store(OnChannelKey("BNRVersion", side), upgrade);
            return 0;
        },
        upgrade, side);
}
int32_t CChannelManager::GetBNRVersion(bool* upgrade, int32_t side)
{
    return ManagerCall(
        "GetBNRVersion", [&] { return Write(upgrade, m_kept.Load(OnChannelKey("BNRVersion", side), 0) != 0); }, side);
}
int32_t CChannelManager::UpdateMobileSTVersion(bool upgrade)
{
    return KeepManaged(m_kept, "UpdateMobileSTVersion", "MobileSTVersion", upgrade);
}
int32_t CChannelManager::GetMobileSTVersion(bool* upgrade)
{
    return AnswerManaged(m_kept, "GetMobileSTVersion", "MobileSTVersion", upgrade);
}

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

bool DumpTypeOn(ITavAudioEngine* engine, int32_t type)
{
    return KeptEngineValue(engine, "Dump#" + std::to_string(type), 0) != 0;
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
