/*
 * Implements the engine's simple settings, information queries and options, then the two C entry
 * points that create and delete engines. Most setters go through Keep into m_settings, and the
 * matching getters read the same EngineSetting key back; queries with nothing measured answer with
 * zeroes or freshly built records. Engines made here are listed in a registry with its own mutex:
 * CreateAudioEngineInst adds each one, and DeleteAudioEngineInst deletes a pointer only after
 * taking it out of that list.
 */
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "audio_engine.h"
#include "engine_calls_journal.h"
#include "tavaudioengine/TavAudioEngineInst.h"

// The call settings, information and options of the stand-in engine: it
// keeps what it is told and answers it back; its measurements are those of
// an engine that has measured nothing yet.
namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

// Answers a query with a value-initialised Record. The caller's size must equal sizeof(Record)
// exactly; a larger buffer is refused as well as a smaller one, and a refused buffer is left
// untouched.
template <class Record>
int32_t FillRecord(void* buffer, int32_t size)
{
    // sizeof is cast to the signed type so that a negative size compares as negative and is
    // refused, not converted to a huge unsigned number.
    if (size != static_cast<int32_t>(sizeof(Record)))
        return kFail;
    *static_cast<Record*>(buffer) = Record{};
    return 0;
}

// Answers a query with a single number. Callers name Value explicitly, as in FillValue<uint32_t>,
// because the type fixes the size demanded: deduced from a literal 0 it would be int.
template <class Value>
int32_t FillValue(void* buffer, int32_t size, Value value)
{
    if (size != static_cast<int32_t>(sizeof(Value)))
        return kFail;
    // Copying bytes makes no demand on the alignment of the caller's untyped buffer.
    std::memcpy(buffer, &value, sizeof(Value));
    return 0;
}

// Shared ending of the uint32_t queries: a null pointer gives kFail, otherwise the value is
// written and 0 returned.
int32_t Answer(uint32_t* out, uint32_t value)
{
    if (!out)
        return kFail;
    *out = value;
    return 0;
}
} // namespace

// Common path of the setters. Flags, modes and unsigned values all widen to int64_t, a bool
// becoming 0 or 1, and the result is 0 whatever the value, so a setter with a limited range must
// check it before calling this.
int32_t CTavAudioEngine::Keep(EngineSetting setting, int64_t value)
{
    m_settings.Store(setting, value);
    return 0;
}

int32_t CTavAudioEngine::SetStartupFlag(bool flag) { return Keep(EngineSetting::StartupFlag, flag); }
int32_t CTavAudioEngine::SetIOSVPIOEnable(bool enable) { return Keep(EngineSetting::IOSVPIO, enable); }
int32_t CTavAudioEngine::EnableReserveDelayForRTX(int32_t value)
{
    return Keep(EngineSetting::ReserveDelayForRTX, value);
}
int32_t CTavAudioEngine::SetUseAAudioV4(bool use) { return Keep(EngineSetting::UseAAudioV4, use); }
int32_t CTavAudioEngine::SetEngineMode(int32_t mode) { return Keep(EngineSetting::EngineMode, mode); }

// The pointer is an input here: the flag is read through it and nothing is written back.
int32_t CTavAudioEngine::SyncCaptureRawDataEnable(bool* enable)
{
    if (!enable)
        return kFail;
    return Keep(EngineSetting::CaptureRawData, *enable);
}

int32_t CTavAudioEngine::GetSpeakerDAGCStatus(bool* enable, int32_t type)
{
    return m_settings.GetSpeakerGain(type, enable);
}
// The settings object takes the type first and the flag last, the reverse of this signature. Both
// bool and int32_t convert to each other silently, so swapped arguments would still compile.
int32_t CTavAudioEngine::SetSpeakerDAGCStatus(bool enable, int32_t type)
{
    return m_settings.SetSpeakerGain(type, enable);
}
int32_t CTavAudioEngine::GetAGCEnable(bool* enable, int32_t side, int32_t type)
{
    return m_settings.GetCaptureGain(side, type, enable);
}
// The order changes on the way here too: side and type select the entry, and the flag goes last.
int32_t CTavAudioEngine::SetAGCEnable(bool enable, int32_t side, int32_t type)
{
    return m_settings.SetCaptureGain(side, type, enable);
}
int32_t CTavAudioEngine::EnableAutoAudioDucking(const bool& enable)
{
    return Keep(EngineSetting::AutoAudioDucking, enable);
}
int32_t CTavAudioEngine::SetOption(int32_t option, void* value, uint32_t size)
{
    return m_settings.SetOption(option, value, size);
}
int32_t CTavAudioEngine::GetOption(int32_t option, void* value, uint32_t size)
{
    return m_settings.GetOption(option, value, size);
}

int32_t CTavAudioEngine::SetPlaybackCNGFlag(bool enable) { return Keep(EngineSetting::PlaybackCNG, enable); }
int32_t CTavAudioEngine::GetPlaybackCNGFlag(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::PlaybackCNG, enable);
}
int32_t CTavAudioEngine::SetBypassPlaybackNR(bool bypass) { return Keep(EngineSetting::BypassPlaybackNR, bypass); }
int32_t CTavAudioEngine::GetBypassPlaybackNR(bool* bypass)
{
    return m_settings.LoadFlag(EngineSetting::BypassPlaybackNR, bypass);
}
int32_t CTavAudioEngine::EnableStereoTSM(bool enable) { return Keep(EngineSetting::StereoTSM, enable); }
int32_t CTavAudioEngine::IsStereoTSMEnabled(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::StereoTSM, enable);
}
int32_t CTavAudioEngine::SetAudioStaticPerfLevel(int32_t level) { return Keep(EngineSetting::StaticPerfLevel, level); }
// The level is the return value itself, narrowed back from the stored int64_t, so there is no
// separate status to check.
int32_t CTavAudioEngine::GetAudioStaticPerfLevel()
{
    return static_cast<int32_t>(m_settings.Load(EngineSetting::StaticPerfLevel));
}
int32_t CTavAudioEngine::SetEnableRxCallBNR(bool enable) { return Keep(EngineSetting::RxCallBNR, enable); }
int32_t CTavAudioEngine::GetEnableRxCallBNR(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::RxCallBNR, enable);
}
int32_t CTavAudioEngine::SetPlaybackCapabilityBNR(bool enable)
{
    return Keep(EngineSetting::PlaybackCapabilityBNR, enable);
}
int32_t CTavAudioEngine::GetPlaybackCapabilityBNR(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::PlaybackCapabilityBNR, enable);
}
int32_t CTavAudioEngine::SetPlaybackCapabilityBWE(bool enable)
{
    return Keep(EngineSetting::PlaybackCapabilityBWE, enable);
}
int32_t CTavAudioEngine::GetPlaybackCapabilityBWE(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::PlaybackCapabilityBWE, enable);
}
int32_t CTavAudioEngine::SetEnableRxSpeechEnhancements(bool enable)
{
    return Keep(EngineSetting::RxSpeechEnhancements, enable);
}
int32_t CTavAudioEngine::GetEnableRxSpeechEnhancements(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::RxSpeechEnhancements, enable);
}
// Unlike the plain setters around it, this one goes through EngineCall, so it is journaled and a
// test can make it fail by name. An injected failure skips the body and leaves both the
// configuration and the flag as they were.
int32_t CTavAudioEngine::SetAdaptiveAudioBandwidthConfig(const AdaptiveAudioBWConfig& config)
{
    return EngineCall("SetAdaptiveAudioBandwidthConfig", [&] {
        m_settings.SetAdaptiveConfig(config);
        // Raised after the configuration is stored, so code that sees the flag set does not get
        // ahead of the first configuration.
        m_bAdaptiveConfigSet.store(true);
        return 0;
    });
}
int32_t CTavAudioEngine::EnableIntelSSTDriverSupport(bool enable)
{
    return Keep(EngineSetting::IntelSSTDriver, enable);
}
int32_t CTavAudioEngine::IsIntelSSTDriverSupport(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::IntelSSTDriver, enable);
}
int32_t CTavAudioEngine::EnableBypassWindowsAPOAllowList(bool enable)
{
    return Keep(EngineSetting::BypassWindowsAPOAllowList, enable);
}
int32_t CTavAudioEngine::IsBypassWindowsAPOAllowListEnabled(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::BypassWindowsAPOAllowList, enable);
}
int32_t CTavAudioEngine::SetEnableStereoContentAudio(bool enable)
{
    return Keep(EngineSetting::StereoContentAudio, enable);
}
int32_t CTavAudioEngine::GetEnableStereoContentAudio(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::StereoContentAudio, enable);
}
int32_t CTavAudioEngine::SetEnableMeasureSNR(bool enable) { return Keep(EngineSetting::MeasureSNR, enable); }
int32_t CTavAudioEngine::GetEnableMeasureSNR(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::MeasureSNR, enable);
}
int32_t CTavAudioEngine::SetCommunicationDeviceAsDefault(bool enable)
{
    return Keep(EngineSetting::CommunicationDeviceAsDefault, enable);
}
int32_t CTavAudioEngine::IsCommunicationDeviceAsDefault(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::CommunicationDeviceAsDefault, enable);
}
int32_t CTavAudioEngine::SetEnableBNRAGC(bool enable) { return Keep(EngineSetting::BNRAGC, enable); }

// Keeps the two texts and the switch. Enabling needs both pointers; disabling accepts nulls,
// ignores the lengths and replaces the kept texts with empty ones.
int32_t CTavAudioEngine::EnableWatermark(bool enable, const char* orgId, uint32_t orgIdLen, const char* watermarkId,
                                         uint32_t watermarkIdLen)
{
    // Checked before anything is stored, so a refused call leaves the earlier texts and switch in
    // place. It also protects strnlen below, which must not be given a null pointer. As an example
    // of the lengths, "abcdef" with length 3 is kept as "abc", and "ab" with length 8 as "ab".
    if (enable && (!orgId || !watermarkId))
        return kFail;
    // A text ends at its length or at its terminator, whichever comes first.
    m_settings.SetWatermarkTexts(
        enable ? std::string(orgId, strnlen(orgId, orgIdLen)) : std::string(),
        enable ? std::string(watermarkId, strnlen(watermarkId, watermarkIdLen)) : std::string());
    return Keep(EngineSetting::Watermark, enable);
}
int32_t CTavAudioEngine::IsWatermarkEnabled(bool* enable)
{
    return m_settings.LoadFlag(EngineSetting::Watermark, enable);
}
int32_t CTavAudioEngine::SetAudioSPCStatus(int32_t status) { return Keep(EngineSetting::SPCStatus, status); }
int32_t CTavAudioEngine::GetAudioSPCStatus() { return static_cast<int32_t>(m_settings.Load(EngineSetting::SPCStatus)); }

// Module and upgrade flag sit under two keys, not one entry per module, so a call for a second
// module replaces what was kept for the first.
int32_t CTavAudioEngine::UpdateAudioDPC(int32_t module, bool upgrade)
{
    m_settings.Store(EngineSetting::DPCModule, module);
    return Keep(EngineSetting::DPCUpgrade, upgrade);
}

int32_t CTavAudioEngine::SetBypassWindowsAPO(int32_t mode, uint32_t value)
{
    // Modes 0, 1 and 2 are accepted. The check precedes both stores, so a refused mode does not
    // change the kept value either.
    if (mode < 0 || mode > 2)
        return kFail;
    m_settings.Store(EngineSetting::BypassWindowsAPOMode, mode);
    return Keep(EngineSetting::BypassWindowsAPOValue, value);
}

// Both pointers are required; if either is null, neither output is written.
int32_t CTavAudioEngine::GetBypassWindowsAPO(int32_t* mode, uint32_t* value)
{
    if (!mode || !value)
        return kFail;
    *mode = static_cast<int32_t>(m_settings.Load(EngineSetting::BypassWindowsAPOMode));
    *value = static_cast<uint32_t>(m_settings.Load(EngineSetting::BypassWindowsAPOValue));
    return 0;
}

int32_t CTavAudioEngine::EnableSCKAudioSharingOnMac(bool enable)
{
    return Keep(EngineSetting::SCKAudioSharing, enable);
}

int32_t CTavAudioEngine::SetAudioDeviceSettings(const std::string& settings)
{
    m_settings.SetDeviceSettings(settings);
    return 0;
}

// Group 0 stands for no group: after it is stored, ProcessMultiMicLurnToken refuses tokens. The
// leader flag is kept but does not enter that decision.
int32_t CTavAudioEngine::SetMultiMicProximityGroup(uint8_t group, bool leader)
{
    m_settings.Store(EngineSetting::ProximityGroup, group);
    return Keep(EngineSetting::ProximityLeader, leader);
}

// Tokens belong to a proximity group; without one there is nothing to do.
int32_t CTavAudioEngine::ProcessMultiMicLurnToken(uint64_t /*absDecodeTimeMs*/, uint8_t /*seqNumber*/)
{
    return m_settings.Load(EngineSetting::ProximityGroup) != 0 ? 0 : kFail;
}

// The number selects what is written, and with it the exact size the buffer must have. Number 0
// needs 4 bytes and yields the sample rate, so an engine made for 48000 answers 48000; number 4
// needs 1 byte and number 12 needs 2. A wrong size, a null buffer or an unknown number gives kFail
// and writes nothing.
int32_t CTavAudioEngine::GetEngineInfo(void* buffer, int32_t size, int32_t number)
{
    if (!buffer)
        return kFail;
    switch (number) {
    case 0:
        // This is the rate the engine was constructed with, not a measured one.
        return FillValue<uint32_t>(buffer, size, static_cast<uint32_t>(m_iSampleRate));
    case 1:
        return FillRecord<TavAEAudioStreamInfo>(buffer, size);
    case 2:
        return FillRecord<TavAEAudioReportInfo>(buffer, size);
    case 3:
    // These numbers share one answer, a 4-byte zero.
    case 6:
    case 7:
        return FillValue<uint32_t>(buffer, size, 0);
    case 4:
        // The running state is read from the atomic at the time of the call and sent as a full
        // byte, 1 or 0, so its size does not depend on that of bool.
        return FillValue<uint8_t>(buffer, size, m_bRunning.load() ? 1 : 0);
    case 5:
        return FillRecord<tagTAVAEAudioDataMetics>(buffer, size);
    // Three numbers share this record type, so the same buffer size suits each of them.
    case 8:
    case 10:
    case 11:
        return FillRecord<_tagTAVAEAudioTXMQEDataMetrics>(buffer, size);
    case 9:
        return FillRecord<_tagTAVAEAudioRXMQEDataMetrics>(buffer, size);
    case 12:
        return FillValue<uint16_t>(buffer, size, 0);
    case 13:
        return FillRecord<TavAEAudioIdentifiers>(buffer, size);
    default:
        return kFail;
    }
}

// Reads back what SetAudioEngineInfo6 kept. That value entered as a uint8_t, so narrowing it from
// int64_t loses nothing.
int32_t CTavAudioEngine::GetAudioEngineInfo6(uint8_t* value)
{
    if (!value)
        return kFail;
    *value = static_cast<uint8_t>(m_settings.Load(EngineSetting::Info6));
    return 0;
}

int32_t CTavAudioEngine::GetAudioEngineInfo10(uint8_t* value)
{
    if (!value)
        return kFail;
    *value = 0;
    return 0;
}

int32_t CTavAudioEngine::GetAudioEngineInfo12(uint32_t* value)
{
    return Answer(value, static_cast<uint32_t>(m_settings.Load(EngineSetting::Info12)));
}
int32_t CTavAudioEngine::GetAudioEngineInfo17(uint32_t* value) { return Answer(value, 0); }
int32_t CTavAudioEngine::GetAudioEngineInfo18(uint32_t* value) { return Answer(value, 0); }

// All three outputs are required, and none is written if one is missing.
int32_t CTavAudioEngine::GetAudioEngineInfo25(uint32_t* first, uint32_t* second, uint32_t* third)
{
    if (!first || !second || !third)
        return kFail;
    *first = *second = *third = 0;
    return 0;
}

// Selectors 0 and 1 both reset the caller's record to its default state; with another selector the
// record keeps its old contents.
int32_t CTavAudioEngine::GetConcealmentInfo(audio_jitter_buffer::AudioConcealmentInfo& info, int32_t selector)
{
    if (selector != 0 && selector != 1)
        return kFail;
    info = audio_jitter_buffer::AudioConcealmentInfo();
    return 0;
}

int32_t CTavAudioEngine::SetAudioEngineInfo6(uint8_t value) { return Keep(EngineSetting::Info6, value); }
int32_t CTavAudioEngine::SetAudioEngineInfo11() { return 0; }
int32_t CTavAudioEngine::SetAudioEngineInfo12(uint32_t value) { return Keep(EngineSetting::Info12, value); }
int32_t CTavAudioEngine::SetAudioEngineInfo19(uint32_t value) { return Keep(EngineSetting::Info19, value); }
// Only the sign of the channel id is examined: it is not looked up among the channels, and nothing
// is kept.
int32_t CTavAudioEngine::SetAudioEngineInfo21(int32_t channelId, uint8_t /*value*/, int32_t /*reserved*/)
{
    return channelId >= 0 ? 0 : kFail;
}
// Zero is refused along with negative counts; the value is ignored.
int32_t CTavAudioEngine::SetAudioEngineInfo22(int32_t count, uint8_t /*value*/) { return count > 0 ? 0 : kFail; }

int32_t CTavAudioEngine::GetVoiceQualityIndicator(TavAEVoiceQualityIndicator* indicator)
{
    if (!indicator)
        return kFail;
    *indicator = TavAEVoiceQualityIndicator{};
    return 0;
}

int32_t CTavAudioEngine::ResetAudioReceiveMetrics() { return 0; }

} // namespace detail
} // namespace tavaudioengine

namespace {
// The engines made by CreateAudioEngineInst; only these may be deleted.
struct FreeEngines {
    std::mutex mutex;
    // Holds interface pointers, the same type the C functions hand out and take back, so a lookup
    // compares like with like.
    std::set<ITavAudioEngine*> engines;
};

FreeEngines& Engines()
{
    // Allocated once and not destroyed, so the mutex and the set remain usable while other static
    // objects are torn down at exit. Initialisation of a local static is thread-safe, so
    // concurrent first calls get the same registry.
    static FreeEngines* engines = new FreeEngines();
    return *engines;
}
} // namespace

// Once the out pointer is known to be non-null it is cleared, so an unsupported rate returns -1
// and leaves null there. The caller owns the result and gives it back through
// DeleteAudioEngineInst.
extern "C" int32_t CreateAudioEngineInst(ITavAudioEngine** engine, int32_t sampleRate, int32_t /*reserved*/,
                                         int32_t /*flag*/)
{
    if (!engine)
        return -1;
    *engine = nullptr;
    if (!tavaudioengine::detail::IsSupportedRate(sampleRate))
        return -1;
    auto* made = new tavaudioengine::detail::CTavAudioEngine(sampleRate);
    FreeEngines& registry = Engines();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Listed before the caller receives the pointer, so an engine it can name is already one it
    // can delete.
    registry.engines.insert(made);
    *engine = made;
    return 0;
}

// Returns -1 for null and for a pointer that is not listed, which includes one already deleted.
// The pointer is compared, not dereferenced, until it has been found.
extern "C" int32_t DeleteAudioEngineInst(ITavAudioEngine* engine)
{
    FreeEngines& registry = Engines();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Finding and removing is one step under the lock, so if two threads delete the same
        // engine, one erases it and the other gets -1.
        if (!engine || registry.engines.erase(engine) == 0)
            return -1;
    }
    // Runs after the lock is released, so the engine's destructor does not hold up creation or
    // deletion of other engines.
    delete engine;
    return 0;
}
