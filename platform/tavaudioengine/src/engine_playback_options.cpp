// The playback tuning of the stand-in engine and what its playback channels
// measured: volume read-back, levels, frame SNR and energy, the jitter and
// delay figures, and the switches of the playback (HRTF, angle, codec, the
// channel manager's noise reduction and SELMO). Every call is journaled and
// can be made to fail by name; each switch keeps its value and answers it
// back.
#include <string>

#include "audio_decoder.h"
#include "audio_engine.h"
#include "corekit/trace.h"
#include "engine_calls_journal.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
// The one volume type GetPlayChannelVolume accepts.
constexpr int32_t kChannelVolume = 1;
// A channel id that asks for the level of the whole playback. It shares its number with kFail, but
// one is an argument and the other a result.
constexpr int32_t kWholePlayback = -1;
constexpr int32_t kLargestAngle = 180;

// Runs the body on the channel with this id, or returns kFail if there is none, so bodies can use
// the channel without a check. The local keeps hold of it until the body has returned.
template <class Body>
int32_t OnPlayChannel(CReceiveSide& receive, int32_t channelId, Body&& body)
{
    auto channel = receive.Channel(channelId);
    return channel ? body(*channel) : kFail;
}

// T is deduced from both arguments, so the pointer and the value must have exactly the same type;
// a getter whose type differs from the output fails to compile instead of converting silently.
template <class T>
int32_t Written(T* out, T value)
{
    if (!out)
        return kFail;
    *out = value;
    return 0;
}

// EngineCall's counterpart for the channel manager: only the journal prefix differs. Failures are
// looked up by the bare name, without the prefix.
template <class Body, class... Values>
int32_t ManagerCall(const char* name, Body&& body, const Values&... values)
{
    return JournaledCall("AudioChannelManagerInterface::", name, std::forward<Body>(body), values...);
}

constexpr unsigned long kWarningLevel = 1;

// Returns kFail so that callers can refuse and report in one expression. SetPlaybackAngle, for
// example, leaves the line "CTavAudioEngine::SetPlaybackAngle, unsupported playback angle".
int32_t Refused(const char* owner, const char* call, const char* what)
{
    // The text is built only if the mask admits warnings, so a refusal costs no string work
    // otherwise.
    if (corekit::external_trace_mask_relaxed() >= static_cast<int>(kWarningLevel)) {
        const std::string line = std::string(owner) + call + ", unsupported " + what;
        corekit::rido_trace_write(kWarningLevel, "tavaudioengine", line.c_str());
    }
    return kFail;
}
} // namespace

int32_t CTavAudioEngine::GetPlayChannelVolume(uint32_t* volume, int32_t type, int32_t channelId)
{
    return EngineCall(
        "GetPlayChannelVolume",
        [&] {
            // Other types are refused before the channel is looked up. The output pointer is
            // checked last, in Written, so a null one fails only after the channel was found and
            // its volume read.
            if (type != kChannelVolume)
                return kFail;
            return OnPlayChannel(
                m_receiveSide, channelId, [&](CPlaybackChannel& c) { return Written(volume, c.Volume()); });
        },
        type, channelId);
}

int32_t CTavAudioEngine::GetPlaybackVoiceDBLevel(float* level, int32_t channelId)
{
    return EngineCall(
        "GetPlaybackVoiceDBLevel",
        [&] {
            // Handled before the channel lookup, and read from the playback device instead of a
            // channel.
            if (channelId == kWholePlayback)
                return Written(level, m_receiveSide.Device().LastLevelDb());
            return OnPlayChannel(
                m_receiveSide, channelId, [&](CPlaybackChannel& c) { return Written(level, c.LevelDb()); });
        },
        channelId);
}

int32_t CTavAudioEngine::GetFrameSNR(int32_t channelId, double* snr)
{
    return EngineCall(
        "GetFrameSNR",
        [&] {
            return OnPlayChannel(
                m_receiveSide, channelId, [&](CPlaybackChannel& c) { return Written(snr, c.FrameSnrDb()); });
        },
        channelId);
}

int32_t CTavAudioEngine::GetPlaybackEnergy(int32_t channelId, uint32_t* energy)
{
    return EngineCall(
        "GetPlaybackEnergy",
        [&] {
            return OnPlayChannel(
                m_receiveSide, channelId, [&](CPlaybackChannel& c) { return Written(energy, c.Energy()); });
        },
        channelId);
}

// Off is the only state offered: switching on is refused with a trace line, switching off
// succeeds. Nothing is stored, which agrees with GetHRTFStatus answering false.
int32_t CTavAudioEngine::SetHRTFStatus(bool enable)
{
    return EngineCall(
        "SetHRTFStatus", [&] { return enable ? Refused("CTavAudioEngine::", "SetHRTFStatus", "spatial playback") : 0; },
        enable);
}

int32_t CTavAudioEngine::GetHRTFStatus(bool* enable)
{
    return EngineCall("GetHRTFStatus", [&] { return Written(enable, false); });
}

int32_t CTavAudioEngine::SetPlaybackCodecInst(int32_t reserved, const TavAECodecInst* codec)
{
    return EngineCall(
        "SetPlaybackCodecInst",
        [&] {
            // Every packet is decoded by the codec its payload type names, so
            // a codec the engine decodes needs nothing more.
            if (!codec)
                return kFail;
            // A decoder is made merely to learn whether the payload type has one, and is not kept.
            // A null codec is journaled as -1 and refused without a trace line.
            return MakeDecoder(codec->pltype) ? 0 : Refused("CTavAudioEngine::", "SetPlaybackCodecInst", "codec");
        },
        reserved, codec ? codec->pltype : -1);
}

int32_t CTavAudioEngine::SetPlaybackAngle(int32_t angle, uint32_t value)
{
    return EngineCall(
        "SetPlaybackAngle",
        [&] {
            // The limits themselves are valid angles. Angle 0 succeeds, 90 is in range but refused
            // with a trace line, and 181 is refused without one; both refusals return -1. The
            // second argument is only journaled.
            if (angle < -kLargestAngle || angle > kLargestAngle)
                return kFail;
            return angle == 0 ? 0 : Refused("CTavAudioEngine::", "SetPlaybackAngle", "playback angle");
        },
        angle, value);
}

int32_t CTavAudioEngine::GetPlayChannelJitter(int32_t channelId, TavAEPlayChannelJitter* jitter)
{
    return EngineCall(
        "GetPlayChannelJitter",
        [&] {
            // Checked before the lookup because the body turns the pointer into a reference.
            if (!jitter)
                return kFail;
            return OnPlayChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) {
                c.Jitter(*jitter);
                return 0;
            });
        },
        channelId);
}

int32_t CTavAudioEngine::GetPlayChannelE2EDelay(int32_t channelId, uint32_t* last, uint32_t* mean, uint32_t* smallest,
                                                uint32_t* largest)
{
    return EngineCall(
        "GetPlayChannelE2EDelay",
        [&] {
            // All four outputs are needed, since the channel fills them together through
            // references.
            if (!last || !mean || !smallest || !largest)
                return kFail;
            return OnPlayChannel(m_receiveSide, channelId, [&](CPlaybackChannel& c) {
                c.EndToEndDelay(*last, *mean, *smallest, *largest);
                return 0;
            });
        },
        channelId);
}

// The stand-in enhances no received speech: both flags and all values are
// 0 for every channel it has.
int32_t CTavAudioEngine::GetRxSpeechEnhancementsStats(int32_t channelId, uint8_t* flag1, uint8_t* flag2,
                                                      uint32_t* value1, uint32_t* value2, uint32_t* value3,
                                                      uint32_t* value4)
{
    return EngineCall(
        "GetRxSpeechEnhancementsStats",
        [&] {
            if (!flag1 || !flag2 || !value1 || !value2 || !value3 || !value4)
                return kFail;
            // The channel is not read, but it must exist: an unknown id gives kFail and leaves the
            // outputs untouched, which separates "no such channel" from "nothing enhanced".
            return OnPlayChannel(m_receiveSide, channelId, [&](CPlaybackChannel&) {
                *flag1 = *flag2 = 0;
                *value1 = *value2 = *value3 = *value4 = 0;
                return 0;
            });
        },
        channelId);
}

int32_t CChannelManager::SetPlaybackNREnable(bool enable)
{
    return ManagerCall(
        "SetPlaybackNREnable",
        [&] {
            // As with SetHRTFStatus, only switching off succeeds, and no state is kept.
            return enable ? Refused("AudioChannelManagerInterface::", "SetPlaybackNREnable", "playback noise reduction")
                          : 0;
        },
        enable);
}

int32_t CChannelManager::GetPlaybackNREnable(bool* enable)
{
    // Answers false even after an attempt to switch on, since that attempt was refused. A null
    // pointer gives kFail.
    return ManagerCall("GetPlaybackNREnable", [&] { return Written(enable, false); });
}

// Follows the same rule as SetPlaybackNREnable: true is traced and refused, false returns 0. The
// argument is journaled in both cases.
int32_t CChannelManager::EnableSELMO(bool enable)
{
    return ManagerCall(
        "EnableSELMO",
        [&] { return enable ? Refused("AudioChannelManagerInterface::", "EnableSELMO", "playback enhancement") : 0; },
        enable);
}

int32_t CChannelManager::GetSELMOStatus(bool* enable)
{
    // The constant matches EnableSELMO, which never accepts true. An injected failure returns
    // before the write and leaves the caller's flag as it was.
    return ManagerCall("GetSELMOStatus", [&] { return Written(enable, false); });
}

} // namespace detail
} // namespace tavaudioengine
