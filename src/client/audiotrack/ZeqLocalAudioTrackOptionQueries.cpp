// The microphone track's option reader. The flags and numbers the engine
// and its channel manager keep are rows of one table; the values that need
// more than one call or come from the track have handlers of their own.
// Unlike the setter the reader has no fallback: what it does not know is an
// invalid argument.
#include <cmath>
#include <cstring>

#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqLocalAudioTrackOptionRows.h"
#include "ZeqTrace.h"
#include "zeq/AdaptiveAudioBWConfig.h"

namespace zeq {

namespace {

// Answers one option query in stages: lock the engine, look for a row in GetOption's table, and
// failing that hand an OptionCall to GetSpecialOption. A row runs through RunReaderRow, which
// checks the arguments, then what the row is bound to, and only then makes its single call on an
// int32 seeded with a preset. Handlers get the engine by reference and the hook as a raw pointer,
// so they depend on GetOption holding both until they return. The first matching entry ends the
// search, so an option listed in two places is served by the earlier one.
#define GET_HEAD(name) "CZeqLocalAudioTrack::GetOption(" name ")"

// The record channel id that stands for no channel; rows bound to the channel refuse to run on it.
constexpr int32_t kNoChannel = -1;
// Has to be the number the setter writes the type under, or GetECType would read back something
// else through the hook.
constexpr int32_t kModuleOptionECType = 4;
constexpr int32_t kHexelEncoderVersionOption = 1003;
constexpr int32_t kHexelDecoderVersionOption = 1005;
constexpr int32_t kCaptureSide = 0;
constexpr uint32_t kDAGCStatisticsSize = 8;
// The bandwidth record: three uint32 values in bytes per second.
constexpr uint32_t kBandwidthRecordSize = 12;
// Bytes per second of the G.711 and G.722 codecs, and of a codec the query
// does not tell apart.
constexpr uint32_t kNarrowbandBytesPerSecond = 11776;
constexpr uint32_t kOtherCodecBytesPerSecond = 5120;
// The bytes of the adaptive-bandwidth record the reader hands back.
constexpr size_t kAdaptiveRecordAnswered = 16;
// The level reported when the engine call leaves its argument alone, since that call's answer is
// dropped.
constexpr float kSilentVoiceDb = -127.0f;

// OkOrFail turns a nonzero answer into ZEQ_E_FAIL and leaves the caller's buffer untouched. Raw
// stores the value whatever the answer is and returns that answer unchanged.
enum class RowAnswer { OkOrFail, Raw };
// What has to exist before the call is made. A missing channel is refused without a log line as
// ZEQ_E_FAIL, a missing manager with a line as ZEQ_E_POINTER.
enum class RowBound { None, Channel, Manager };

// One flag (one byte) or number (an int32) that one call reads.
struct ReaderRow {
    ZeqTrackOption option;
    const char* head;
    // Serves both the argument test and the write: 1 stores a single 0 or 1 byte, anything else
    // stores the whole int32, so a row may hold 1 or 4.
    uint32_t size;
    bool sizeFirst; // the size is tested first, with lines of their own
    RowBound bound;
    RowAnswer answer;
    // The value before the call. It is what the caller receives if the call succeeds without
    // writing its output.
    int32_t preset;
    // A row needs one of the two calls. This one wins when set; otherwise managerCall is used
    // without a null test, and its row must be bound to Manager because the manager is
    // dereferenced.
    int32_t (*engineCall)(ITavAudioEngine&, int32_t channel, int32_t& value) = nullptr;
    int32_t (*managerCall)(AudioChannelManagerInterface&, int32_t& value) = nullptr;
};

// The getter is a template argument, so each instance is a plain function whose address fits
// ReaderRow::engineCall. The bool starts from the incoming value, which lets the row's preset
// survive a getter that writes nothing.
template <int32_t (ITavAudioEngine::*Get)(bool*)>
int32_t EngineFlag(ITavAudioEngine& engine, int32_t, int32_t& value)
{
    bool flag = value != 0;
    const int32_t answer = (engine.*Get)(&flag);
    value = flag ? 1 : 0;
    return answer;
}

// The number needs no conversion, so the getter writes straight into the int32 that carries the
// preset.
template <int32_t (ITavAudioEngine::*Get)(int32_t*)>
int32_t EngineNumber(ITavAudioEngine& engine, int32_t, int32_t& value)
{
    return (engine.*Get)(&value);
}

// The manager's counterpart of EngineFlag, without a channel because managerCall takes none.
template <int32_t (AudioChannelManagerInterface::*Get)(bool*)>
int32_t ManagerFlag(AudioChannelManagerInterface& manager, int32_t& value)
{
    bool flag = value != 0;
    const int32_t answer = (manager.*Get)(&flag);
    value = flag ? 1 : 0;
    return answer;
}

// Reads a flag through a call that fills a second value as well.
template <class Call>
int32_t FlagWithSecond(int32_t& value, Call&& call)
{
    // The flag takes over the preset held in value; the second output exists to give the getter a
    // place to write and is dropped afterwards.
    bool flag = value != 0;
    int32_t second = 0;
    const int32_t answer = call(&flag, &second);
    value = flag ? 1 : 0;
    return answer;
}

// Writes one line for the first test that failed, size before pointer: a null pointer with a wrong
// size is reported as a size error.
void LogSizeFirst(const char* head, const void* pValue, uint32_t uSize, uint32_t required, const void* object)
{
    if (uSize != required)
        ZEQ_TRACE_ERROR_LINE(head << ", Invalid argument, uSize = " << required << self(object));
    else if (!pValue)
        ZEQ_TRACE_ERROR_LINE(head << ", Invalid argument, pValue = NULL" << self(object));
}

// Accepts exactly what ArgumentsFit accepts for a fixed size; the two differ in the lines they
// log, which is why a row chooses between them with sizeFirst.
[[nodiscard]] bool SizeFirstFits(const char* head, const void* pValue, uint32_t uSize, uint32_t required,
                                 const void* object)
{
    if (pValue && uSize == required)
        return true;
    LogSizeFirst(head, pValue, uSize, required, object);
    return false;
}

// The order of the tests decides which error the caller sees. A null buffer gives ZEQ_E_INVALIDARG
// even when the channel or the manager is missing too, and the engine is not asked until all tests
// have passed.
[[nodiscard]] ZEQRESULT RunReaderRow(const ReaderRow& row, const void* track, ITavAudioEngine& engine, void* pValue,
                                     uint32_t uSize, int32_t channel, AudioChannelManagerInterface* manager)
{
    const bool fits = row.sizeFirst ? SizeFirstFits(row.head, pValue, uSize, row.size, track)
                                    : ArgumentsFit(row.head, pValue, uSize, row.size, track);
    if (!fits)
        return ZEQ_E_INVALIDARG;
    if (row.bound == RowBound::Channel && channel == kNoChannel)
        return ZEQ_E_FAIL;
    if (row.bound == RowBound::Manager && !manager) {
        LogNoChannelManager(row.head, track);
        return ZEQ_E_POINTER;
    }
    int32_t value = row.preset;
    const int32_t answer = row.engineCall ? row.engineCall(engine, channel, value) : row.managerCall(*manager, value);
    // Leaves before the write below, so a refused OkOrFail query does not disturb the caller's
    // buffer.
    if (row.answer == RowAnswer::OkOrFail && answer != 0)
        return ZEQ_E_FAIL;
    // A one-byte row must not write four bytes into the caller's single byte. The wider value goes
    // through memcpy because pValue need not be aligned for an int32.
    if (row.size == 1)
        *static_cast<uint8_t*>(pValue) = value != 0 ? 1 : 0;
    else
        std::memcpy(pValue, &value, sizeof value);
    return row.answer == RowAnswer::Raw ? answer : ZEQ_S_OK;
}

// Starting values for the two bandwidth readers. Both drop the answer of the engine's getter, so
// these numbers are what they work with when the engine fills nothing in. The rates are in bits
// per second: GetBandwidth divides them by 8.
AdaptiveAudioBWConfig PresetAdaptiveConfig()
{
    AdaptiveAudioBWConfig config{};
    config.enable = true;
    config.opusDredEnabled = false;
    config.minBW = 26000;
    config.maxBW = 60000;
    config.dredBW = 85000;
    // The same three values the setter forces into the record it sends to the engine.
    config.engineParam1 = 1;
    config.engineParam2 = 4;
    config.engineParam3 = 4;
    return config;
}

} // namespace

ZEQRESULT CZeqLocalAudioTrack::GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // Holding the locked pointer in a local keeps the engine alive until the query is answered,
    // also if its owner lets go of it meanwhile.
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::GetOption  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    // Stays in a local because OptionCall keeps just the raw pointer. It may be null, so a handler
    // that needs the hook tests it first.
    const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    const OptionCall call{*engine, hook.get(), option, pValue, uSize};

    using A = RowAnswer;
    using B = RowBound;
    using E = ITavAudioEngine;
    using M = AudioChannelManagerInterface;
    // Built once, on the first query. The outer lambdas capture nothing and so convert to the
    // row's function pointers; the inner ones may capture because FlagWithSecond takes any
    // callable.
    static const ReaderRow rows[] = {
        {ZeqTrackOption_EnableMuteDetection, GET_HEAD("ZeqTrackOption_EnableMuteDetection"), 1, false, B::None,
         A::OkOrFail, 1, &EngineFlag<&E::GetMuteDetection>},
        {ZeqTrackOption_EnableMusicMode, GET_HEAD("ZeqTrackOption_EnableMusicMode"), 1, false, B::None, A::OkOrFail, 1,
         &EngineFlag<&E::GetMusicMode>},
        {ZeqTrackOption_EnableAAGC, GET_HEAD("ZeqTrackOption_EnableAAGC"), 1, false, B::None, A::OkOrFail, 1,
         [](E& e, int32_t, int32_t& v) {
             // The 2 and 0 are the arguments the setter passes to SetAGCStatus. This getter has no
             // second output, so the helper's second pointer goes unused.
             return FlagWithSecond(v, [&](bool* f, int32_t*) { return e.GetAGCStatus(f, 2, 0); });
         }},
        {ZeqTrackOption_EnableEC, GET_HEAD("ZeqTrackOption_EnableEC"), 1, false, B::None, A::OkOrFail, 1,
         [](E& e, int32_t, int32_t& v) {
             return FlagWithSecond(v, [&](bool* f, int32_t* s) { return e.GetECStatus(f, s); });
         }},
        {ZeqTrackOption_EnableVAD, GET_HEAD("ZeqTrackOption_EnableVAD"), 1, false, B::Channel, A::OkOrFail, 1,
         [](E& e, int32_t c, int32_t& v) {
             // The channel is a real one here: the row is bound to Channel, and RunReaderRow has
             // already refused kNoChannel.
             return FlagWithSecond(v, [&](bool* f, int32_t* s) { return e.GetVADStatus(c, f, s); });
         }},
        {ZeqTrackOption_EnableNS, GET_HEAD("ZeqTrackOption_EnableNS"), 1, true, B::None, A::OkOrFail, 1,
         [](E& e, int32_t, int32_t& v) {
             return FlagWithSecond(v, [&](bool* f, int32_t* s) { return e.GetNSStatus(f, s); });
         }},
        {ZeqTrackOption_EnableBNR, GET_HEAD("ZeqTrackOption_EnableBNR"), 1, true, B::None, A::OkOrFail, 1,
         &EngineFlag<&E::GetBNRStatus>},
        {ZeqTrackOption_EnableBNRProfileMode, GET_HEAD("ZeqTrackOption_EnableBNRProfileMode"), 4, true, B::None,
         A::OkOrFail, -1, &EngineNumber<&E::GetBNRProfileMode>},
        {ZeqTrackOption_EnableDesktopST2_0, GET_HEAD("ZeqTrackOption_EnableDesktopST2_0"), 1, false, B::None,
         A::OkOrFail, 0, &EngineFlag<&E::GetDesktopST2_0>},
        {ZeqTrackOption_EnableDropSeconds, GET_HEAD("ZeqTrackOption_EnableDropSeconds"), 1, true, B::Channel,
         A::OkOrFail, 1,
         [](E& e, int32_t c, int32_t& v) {
             // The getter fills a duration next to the flag; the option reports the flag alone.
             uint32_t ms = 0;
             bool flag = v != 0;
             const int32_t answer = e.GetDropSeconds(c, &ms, &flag);
             v = flag ? 1 : 0;
             return answer;
         }},
        {ZeqTrackOption_EnableAcousticProcessingForExternalCapture,
         GET_HEAD("ZeqTrackOption_EnableAcousticProcessingForExternalCapture"), 1, true, B::None, A::OkOrFail, 0,
         &EngineFlag<&E::GetAcousticProcessingForExternalCapture>},
        {ZeqTrackOption_EnableFEC, GET_HEAD("ZeqTrackOption_EnableFEC"), 1, false, B::Channel, A::OkOrFail, 1,
         [](E& e, int32_t c, int32_t& v) {
             bool flag = v != 0;
             const int32_t answer = e.GetFECStatus(c, &flag);
             v = flag ? 1 : 0;
             return answer;
         }},
        {ZeqTrackOption_GetPlaybackStreamMode, GET_HEAD("ZeqTrackOption_GetPlaybackStreamMode"), 4, false, B::None,
         A::OkOrFail, 0, &EngineNumber<&E::GetPlaybackStreamMode>},
        {ZeqTrackOption_LessEchoMode, GET_HEAD("ZeqTrackOption_LessEchoMode"), 1, false, B::None, A::OkOrFail, 1,
         &EngineFlag<&E::GetLessEchoMode>},
        {ZeqTrackOption_DelayEsstEx, GET_HEAD("ZeqTrackOption_DelayEstEx"), 1, false, B::None, A::OkOrFail, 1,
         &EngineFlag<&E::GetDelayEstEx>},
        {ZeqTrackOption_EnableBNRTalkerMode, GET_HEAD("ZeqTrackOption_EnableBNRTalkerMode"), 4, true, B::None,
         A::OkOrFail, -1, &EngineNumber<&E::GetBNRTalkerMode>},
        {ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME, GET_HEAD("ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME"), 4, false, B::None,
         A::Raw, 65535, [](E& e, int32_t, int32_t& v) { return e.GetDeviceVolume(&v, 4); }},
        {ZeqTrackOption_MultiChannelPreprocess, GET_HEAD("ZeqTrackOption_MultiChannelPreprocess"), 1, false, B::None,
         A::Raw, 0, &EngineFlag<&E::GetMultiChannelPreprocess>},
        {ZeqTrackOption_QuenAECOpt, GET_HEAD("ZeqTrackOption_QuenAECOpt"), 1, false, B::Manager, A::Raw, 0, nullptr,
         &ManagerFlag<&M::GetQuenAECOpt>},
        {ZeqTrackOption_DesktopQuenAECOpt, GET_HEAD("ZeqTrackOption_DesktopQuenAECOpt"), 1, false, B::Manager, A::Raw,
         0, nullptr, &ManagerFlag<&M::GetDesktopQuenAECOpt>},
        {ZeqTrackOption_StereoAEC, GET_HEAD("ZeqTrackOption_StereoAEC"), 1, false, B::Manager, A::Raw, 0, nullptr,
         &ManagerFlag<&M::GetStereoAEC>},
        {ZeqTrackOption_UpdateBNRVersion, GET_HEAD("ZeqTrackOption_UpdateBNRVersion"), 1, false, B::Manager, A::Raw, 0,
         nullptr,
         [](M& m, int32_t& v) {
             bool flag = v != 0;
             const int32_t answer = m.GetBNRVersion(&flag, 1);
             v = flag ? 1 : 0;
             return answer;
         }},
        {ZeqTrackOption_UpdateMoiblieSTVersion, GET_HEAD("ZeqTrackOption_UpdateMoiblieSTVersion"), 1, false, B::Manager,
         A::Raw, 0, nullptr, &ManagerFlag<&M::GetMobileSTVersion>},
    };
    for (const ReaderRow& row : rows) {
        // The object returned by Load() lives until the whole return expression is done, so the
        // raw manager pointer stays usable during RunReaderRow. Taking the pointer out in an
        // earlier statement would lose that.
        if (row.option == option)
            return RunReaderRow(
                row, this, *engine, pValue, uSize, m_iChannelId_Record.load(), m_pAudioChannelManager.Load().get());
    }
    bool handled = false;
    const ZEQRESULT result = GetSpecialOption(call, handled);
    return handled ? result : ZEQ_E_INVALIDARG;
}

// Looks through the handler table, then the stored members, then the switch.
ZEQRESULT CZeqLocalAudioTrack::GetSpecialOption(const OptionCall& call, bool& handled)
{
    using Handler = ZEQRESULT (CZeqLocalAudioTrack::*)(const OptionCall&);
    static const struct {
        ZeqTrackOption option;
        Handler handler;
    } handlers[] = {
        {ZeqTrackOption_Bandwidth, &CZeqLocalAudioTrack::GetBandwidth},
        {ZeqTrackOption_AdaptiveBandwidthConfig, &CZeqLocalAudioTrack::GetAdaptiveBandwidth},
        {ZeqTrackOption_ECType, &CZeqLocalAudioTrack::GetECType},
        {ZeqTrackOption_CaptureVoiceDBLevel, &CZeqLocalAudioTrack::GetCaptureVoiceDBLevelOption},
        {ZeqTrackOption_SendingData, &CZeqLocalAudioTrack::GetSendingData},
    };
    // Set up front and cleared in the default case alone, so a new handler, member or case counts
    // as handled without touching the flag.
    handled = true;
    for (const auto& entry : handlers) {
        if (entry.option == call.option)
            return (this->*entry.handler)(call);
    }
    // Values of the track, one byte or four, that the setter stored.
    const struct {
        ZeqTrackOption option;
        const char* head;
        uint32_t size;
        // A copy of the member made for this query. The array is therefore not static: a static
        // one would go on answering with the values of the first call.
        uint32_t value;
    } members[] = {
        {ZeqTrackOption_SI_QVFID, GET_HEAD("ZeqTrackOption_SI_QVFID"), 4, m_uQVFID4SI},
        {ZeqTrackOption_FullbandMusicMode,
         GET_HEAD("ZeqTrackOption_FullbandMusicMode") " for EnableFullbandAudio toggle", 1,
         m_bFullbandMusicMode ? 1u : 0u},
        {ZeqTrackOption_FullbandSpeechMode,
         GET_HEAD("ZeqTrackOption_FullbandSpeechMode") " for EnableFullbandVoip toggle", 1,
         m_bFullbandSpeechMode ? 1u : 0u},
    };
    for (const auto& member : members) {
        if (member.option != call.option)
            continue;
        if (!ArgumentsFit(member.head, call.pValue, call.uSize, member.size, this))
            return ZEQ_E_INVALIDARG;
        if (member.size == 1)
            *static_cast<uint8_t*>(call.pValue) = static_cast<uint8_t>(member.value);
        else
            std::memcpy(call.pValue, &member.value, sizeof member.value);
        return ZEQ_S_OK;
    }
    switch (call.option) {
    case ZeqTrackOption_GetCaptureDAGC_Statistics:
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_GetCaptureDAGC_Statistics"), call.pValue, call.uSize,
                          kDAGCStatisticsSize, this))
            return ZEQ_E_INVALIDARG;
        // The engine writes straight into the caller's buffer, which the test above has shown to
        // be exactly this size, and its answer is returned unchanged.
        return call.engine.GetDAGCStatistics(kCaptureSide, call.pValue, kDAGCStatisticsSize);
    case ZeqTrackOption_HexelEncHPVersion:
    case ZeqTrackOption_HexelDecHPVersion: {
        const bool encoder = call.option == ZeqTrackOption_HexelEncHPVersion;
        if (!call.pValue) {
            ZEQ_TRACE_ERROR_LINE(
                (encoder ? GET_HEAD("ZeqTrackOption_HexelEncHPVersion") : GET_HEAD("ZeqTrackOption_HexelDecHPVersion"))
                << ", Invalid paramters, pValue = " << call.pValue << self(this));
            return ZEQ_E_INVALIDARG;
        }
        // One case serves both versions and differs in the engine option number. The buffer and
        // its size go on to the engine as the caller gave them.
        return call.engine.GetEngineOption(
            encoder ? kHexelEncoderVersionOption : kHexelDecoderVersionOption, call.pValue, call.uSize);
    }
    case ZeqTrackOption_CaptureAudioResouce:
        ZEQ_TRACE_INFO_LINE(GET_HEAD("ZeqTrackOption_CaptureAudioResouce") ", not implement" << self(this));
        return ZEQ_E_FAIL;
    case ZeqTrackOption_Reserved112:
    case ZeqTrackOption_Reserved113:
        return ZEQ_S_OK;
    case ZeqTrackOption_Cid:
        return call.pValue && call.uSize != 0 ? ZEQ_S_OK : ZEQ_E_INVALIDARG;
    default:
        handled = false;
        return ZEQ_E_INVALIDARG;
    }
}

ZEQRESULT CZeqLocalAudioTrack::GetSendingData(const OptionCall& call)
{
    static const char* const head = GET_HEAD("ZeqTrackOption_SendingData");
    // Loaded once, so the test and the read below work on the same transport even if the member is
    // replaced in between.
    const auto transport = m_pRecordTransport.Load();
    if (!transport) {
        LogInvalidArgument(head, call.pValue, call.uSize, this);
        return ZEQ_E_INVALIDARG;
    }
    if (!ArgumentsFit(head, call.pValue, call.uSize, 1, this))
        return ZEQ_E_INVALIDARG;
    // The transport keeps the opposite sense: m_bStopSending false is answered as 1, true as 0.
    // SetSendingData inverts in the same way.
    const bool enable = !transport->m_bStopSending.load();
    *static_cast<uint8_t*>(call.pValue) = enable ? 1 : 0;
    ZEQ_TRACE_INFO_LINE(head << ", enable = " << enable << self(this));
    return ZEQ_S_OK;
}

// Three uint32 values in bytes per second: the upper rate, the lower rate
// and one the track leaves to others.
ZEQRESULT CZeqLocalAudioTrack::GetBandwidth(const OptionCall& call)
{
    if (!SizeFirstFits(GET_HEAD("ZeqTrackOption_Bandwidth"), call.pValue, call.uSize, kBandwidthRecordSize, this))
        return ZEQ_E_INVALIDARG;
    const TavAECodecInst record = CodecRecord();
    const int32_t id = record.pltype;
    const uint32_t rate = static_cast<uint32_t>(record.rate);
    // Stands for codecs that match neither branch below; both rates are then the same.
    uint32_t upper = kOtherCodecBytesPerSecond;
    uint32_t lower = kOtherCodecBytesPerSecond;
    // The RTP payload types of PCMU, PCMA and G.722.
    if (id == 0 || id == 8 || id == 9) {
        upper = lower = kNarrowbandBytesPerSecond;
    } else if (id == 101 || id == 107) {
        AdaptiveAudioBWConfig config = PresetAdaptiveConfig();
        (void)call.engine.GetAdaptiveAudioBandwidthConfig(config);
        // Tested before the adaptive range, so the DRED rate wins when both are enabled and
        // neither track flag is set. With the preset's 85000 bits per second, both rates become
        // 10625 bytes.
        if (config.opusDredEnabled && !m_bDREDEncPerf && !m_bEnableAdpOpusDredBW) {
            upper = lower = config.dredBW / 8;
        } else if (config.enable) {
            // The codec's own rate caps both ends. With the preset limits, a rate of 40000 gives
            // 5000 and 3250; a rate of 20000 is below both limits and gives 2500 twice.
            upper = std::min(config.maxBW, rate) / 8;
            lower = std::min(config.minBW, rate) / 8;
        } else {
            // Bits become kilobytes per second, 2 is added, and the sum is scaled by 1024. A rate
            // of 64000 gives 8 + 2 = 10, so 10240 bytes per second.
            upper = lower = static_cast<uint32_t>((rate * 0.125 / 1000 + 2.0) * 1024);
        }
    }
    auto* values = static_cast<uint8_t*>(call.pValue);
    std::memcpy(values, &upper, sizeof upper);
    std::memcpy(values + sizeof upper, &lower, sizeof lower);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::GetAdaptiveBandwidth(const OptionCall& call)
{
    if (!SizeFirstFits(GET_HEAD("ZeqTrackOption_AdaptiveBandwidthConfig"), call.pValue, call.uSize,
                       sizeof(AdaptiveAudioBWConfig), this))
        return ZEQ_E_INVALIDARG;
    // The size test asks for the whole record, although just its first kAdaptiveRecordAnswered
    // bytes are written; the bytes after them stay as the caller left them.
    AdaptiveAudioBWConfig config = PresetAdaptiveConfig();
    (void)call.engine.GetAdaptiveAudioBandwidthConfig(config);
    std::memcpy(call.pValue, &config, kAdaptiveRecordAnswered);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::GetECType(const OptionCall& call)
{
    static const char* const head = GET_HEAD("ZeqTrackOption_ECType");
    if (!ArgumentsFit(head, call.pValue, call.uSize, 4, this))
        return ZEQ_E_INVALIDARG;
    // Remains 0 when the channel manager is not in use and there is no hook; the query then
    // succeeds with type 0.
    int32_t type = 0;
    int32_t answer = 0;
    // Takes the same route as SetECType, so the type is read from the place where it was set.
    if (call.engine.IsChannelManagerEnabled()) {
        if (!m_pAudioChannelManager) {
            LogNoChannelManager(head, this);
            return ZEQ_E_POINTER;
        }
        answer = m_pAudioChannelManager->GetAECType(&type);
    } else if (call.hook) {
        answer = call.hook->GetAudioEngineOption(kModuleOptionECType, &type, sizeof type);
    }
    // One map serves both routes. The manager's 4 becomes 2, and the application's own 0 to 3, as
    // the hook is given them, come out unchanged.
    const int32_t mapped = ApplicationECType(type);
    std::memcpy(call.pValue, &mapped, sizeof mapped);
    // The mapped type is already in the caller's buffer, also when this answer reports a failure.
    return answer;
}

// The level is written only into room for it.
ZEQRESULT CZeqLocalAudioTrack::GetCaptureVoiceDBLevelOption(const OptionCall& call)
{
    // The last argument makes the size a minimum: a larger buffer is accepted and gets its first
    // four bytes written.
    if (!ArgumentsFit(
            GET_HEAD("ZeqTrackOption_CaptureVoiceDBLevel"), call.pValue, call.uSize, sizeof(float), this, true))
        return ZEQ_E_INVALIDARG;
    float level = kSilentVoiceDb;
    (void)call.engine.GetCaptureVoiceDBLevel(level);
    std::memcpy(call.pValue, &level, sizeof level);
    return ZEQ_S_OK;
}

} // namespace zeq
