// The microphone track's option setter. Most options are rows of one
// table: the size they take, whether they need the record channel or the
// channel manager, the call they make and how its answer is reported. The
// options that do more than one call have handlers of their own.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqLocalAudioTrackOptionRows.h"
#include "ZeqTrace.h"
#include "zeq/AdaptiveAudioBWConfig.h"

namespace zeq {

namespace {

// Applies one option by searching the row table, then the dump rows, then SetSpecialOption, and
// passes what none of them knows to the base class. RunSetterRow reads the value, stores it in a
// track member if the row names one, makes the call and puts the member back if the call is
// refused. The handlers share state with one another and with the reader: the VAD, music mode and
// fullband flags are set in one place and combined in another. What is stored before a refusal,
// and what is rolled back after it, differs between options, so the order of steps inside each
// handler matters.
#define SET_HEAD(name) "CZeqLocalAudioTrack::SetOption(" name ")"

// The audio module's options that the setter hands on.
constexpr int32_t kModuleOptionCallId = 2;
constexpr int32_t kModuleOptionECType = 4;
constexpr int32_t kModuleOptionKeyDump = 5;

constexpr int32_t kNoChannel = -1;
// SetMusicModeOption adjusts bandwidth, VAD and FEC for this codec alone.
constexpr int32_t kOpusCodecId = 101;
constexpr int32_t kMusicModeCodecIndex = 4;
constexpr uint32_t kFullbandRate = 48000;
// Several type bits handed to EnableDumpFile in a single call. Of the bits listed in
// kModuleDumpTypes it leaves out 0x2 and 0x400.
constexpr uint32_t kAllDumpTypes = 0x1B3D;
// Two hours; a longer key dump time is cut down to this.
constexpr uint32_t kMaxKeyDumpMs = 7200000;
// A call identifier of 1 to 127 bytes is accepted; 128 is refused.
constexpr uint32_t kMaxCidSize = 127;
// The key dump types, switched in this order.
constexpr int32_t kKeyDumpTypes[] = {0x4, 0x1, 0x800};
// The dump types of the long-term module dump, switched on in this order.
constexpr uint32_t kModuleDumpTypes[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100, 0x200, 0x400, 0x800, 0x1000};

// One dump-file option: its types are switched off and, when on, on again.
struct DumpRow {
    ZeqTrackOption option;
    const char* head;
    int32_t types[2]; // 0: unused
    // The switch is also kept in m_bDumpForever.
    bool setsForever;
};

// Types can be shared between rows. 0x20 belongs to both the multi-track and the playback mix
// option, so switching either one off also ends the 0x20 dump the other had started.
const DumpRow kDumpRows[] = {
    {ZeqTrackOption_DE_EnableCapture_Dumpfile, SET_HEAD("ZeqTrackOption_DE_EnableCapture_Dumpfile"), {0x1, 0}, false},
    {ZeqTrackOption_DE_EnableAEC_Dumpfile, SET_HEAD("ZeqTrackOption_DE_EnableAEC_Dumpfile"), {0x4, 0}, false},
    {ZeqTrackOption_DE_EnableMultiTrack_Dumpfile,
     SET_HEAD("ZeqTrackOption_DE_EnableMultiTrack_Dumpfile"),
     {0x20, 0},
     true},
    {ZeqTrackOption_DE_EnableType8_Dumpfile, SET_HEAD("ZeqTrackOption_DE_EnableType8_Dumpfile"), {0x8, 0}, false},
    {ZeqTrackOption_DE_EnableEncoder_Dumpfile, SET_HEAD("ZeqTrackOption_DE_EnableEncoder_Dumpfile"), {0x10, 0}, false},
    {ZeqTrackOption_DE_EnablePlaybackMix_Dumpfile,
     SET_HEAD("ZeqTrackOption_DE_EnablePlaybackMix_Dumpfile"),
     {0x20, 0x100},
     false},
    {ZeqTrackOption_DE_EnableCaptureDAGC_Dumpfile,
     SET_HEAD("ZeqTrackOption_DE_EnableCaptureDAGC_Dumpfile"),
     {0x200, 0},
     false},
};

// Folds any nonzero engine answer into ZEQ_E_FAIL, so the caller does not learn which one it was.
[[nodiscard]] ZEQRESULT OkOrFail(int32_t answer) { return answer == 0 ? ZEQ_S_OK : ZEQ_E_FAIL; }

// Chooses whether the caller gets the folded result or the call's own answer. It has no influence
// on the rollback of a member, which looks at the answer itself.
enum class RowAnswer { OkOrFail, Raw };
// Channel: refused (0x46004001, no line) without a record channel. Manager:
// refused (0x46004006, a line) without the channel manager.
enum class RowBound { None, Channel, Manager };

// One option of one byte (a switch) or four (an int32 value) that makes at
// most one call.
struct SetterRow {
    ZeqTrackOption option;
    const char* head;
    // 1 reads a switch byte; any other size is read as a full int32, so a row may hold 1 or 4.
    uint32_t size;
    RowAnswer answer;
    RowBound bound;
    // Both calls may be null. Such a row just stores its member, and its answer stays 0, which
    // reports success.
    int32_t (*engineCall)(ITavAudioEngine&, int32_t channel, int32_t value) = nullptr;
    // Used when engineCall is null. The manager is dereferenced without a further test, so a row
    // with this call must be bound to Manager.
    int32_t (*managerCall)(AudioChannelManagerInterface&, int32_t value) = nullptr;
    // The member the value is kept in, before the bound test or after it.
    CZeqRelaxedAtomic<bool> CZeqLocalAudioTrack::*member = nullptr;
    // With true, the value is kept even if the bound test then refuses the option. With false, a
    // refused option leaves the member as it was.
    bool storeBeforeBound = false;
    // Written with the call's answer when it refused.
    const char* failureWarning = nullptr;
    // The head is written with the value and the result.
    bool infoLine = false;
};

// Works in a fixed order: arguments, early store, bound test, late store, call, rollback. A
// malformed value is turned away before any member changes or any call is made.
[[nodiscard]] ZEQRESULT RunSetterRow(const SetterRow& row, CZeqLocalAudioTrack& track, ITavAudioEngine& engine,
                                     const void* pValue, uint32_t uSize, int32_t channel,
                                     AudioChannelManagerInterface* manager)
{
    if (!ArgumentsFit(row.head, pValue, uSize, row.size, &track))
        return ZEQ_E_INVALIDARG;
    // A switch byte is kept as given, so a byte of 255 is logged as enable=255; the calls and the
    // member reduce it with != 0.
    int32_t value = 0;
    if (row.size == 1)
        value = *static_cast<const uint8_t*>(pValue);
    else
        std::memcpy(&value, pValue, sizeof value);
    // Read before either store. Taken later, it would already be the new value and the rollback
    // would restore nothing.
    const bool before = row.member ? static_cast<bool>(track.*row.member) : false;
    // The bound test below returns without a rollback. EnableDropSeconds without a record channel
    // therefore answers ZEQ_E_FAIL while m_bEnableDropSeconds holds the new value.
    if (row.member && row.storeBeforeBound)
        track.*row.member = value != 0;
    if (row.bound == RowBound::Channel && channel == kNoChannel)
        return ZEQ_E_FAIL;
    if (row.bound == RowBound::Manager && !manager) {
        LogNoChannelManager(row.head, &track);
        return ZEQ_E_POINTER;
    }
    // Reached once the channel or manager is known to be there, so a refusal for lack of either
    // does not change the member.
    if (row.member && !row.storeBeforeBound)
        track.*row.member = value != 0;
    int32_t answer = 0;
    if (row.engineCall)
        answer = row.engineCall(engine, channel, value);
    else if (row.managerCall)
        answer = row.managerCall(*manager, value);
    // What the engine refused the track does not hold either.
    if (answer != 0 && row.member)
        track.*row.member = before;
    // The warning texts end in "err is ", and the answer is appended directly to them.
    if (answer != 0 && row.failureWarning)
        ZEQ_TRACE_WARNING_LINE(row.failureWarning << answer << self(&track));
    if (row.infoLine)
        ZEQ_TRACE_INFO_LINE(row.head << ", enable=" << value << ", result=" << answer << self(&track));
    return row.answer == RowAnswer::Raw ? answer : OkOrFail(answer);
}

// Switches the types off, then on again when `on`; the last call's answer.
[[nodiscard]] int32_t RestartDumps(ITavAudioEngine& engine, const int32_t* types, size_t count, bool on)
{
    int32_t answer = 0;
    // The first 0 ends the list, so an unused slot has to come after the used ones.
    for (size_t i = 0; i < count && types[i]; ++i)
        answer = engine.EnableDumpFile(types[i], false);
    // The answers from switching off are overwritten here. For types 0x20 and 0x100 the calls are
    // 0x20 off, 0x100 off, 0x20 on, 0x100 on, and the last one is reported.
    if (on) {
        for (size_t i = 0; i < count && types[i]; ++i)
            answer = engine.EnableDumpFile(types[i], true);
    }
    return answer;
}

} // namespace

ZEQRESULT CZeqLocalAudioTrack::SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // The local keeps the engine alive for the whole call; the rows and handlers work with a plain
    // reference to it.
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioTrack::SetOption  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    // Has to outlive the OptionCall below, which holds a raw pointer to it. Handlers check that
    // pointer, since there may be no hook.
    const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    const OptionCall call{*engine, hook.get(), option, pValue, uSize};

    using Row = SetterRow;
    using A = RowAnswer;
    using B = RowBound;
    // Built once. The lambdas capture nothing, so they convert to the function pointers of the
    // row; fields left out at the end take the defaults given in SetterRow.
    static const Row rows[] = {
        {ZeqTrackOption_EnableMuteDetection, SET_HEAD("ZeqTrackOption_EnableMuteDetection"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetMuteDetection(v != 0); }},
        {ZeqTrackOption_EnableAAGC, SET_HEAD("ZeqTrackOption_EnableAAGC"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetAGCStatus(v != 0, 2, 0); }, nullptr, nullptr, false,
         SET_HEAD("ZeqTrackOption_EnableAAGC") " failed, err is "},
        {ZeqTrackOption_EnableEC, SET_HEAD("ZeqTrackOption_EnableEC"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetECStatus(v != 0, 0); }},
        {ZeqTrackOption_EnableNS, SET_HEAD("ZeqTrackOption_EnableNS"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetNSStatus(v != 0, 1); }},
        {ZeqTrackOption_EnableBNR, SET_HEAD("ZeqTrackOption_EnableBNR"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetBNRStatus(v != 0); }},
        {ZeqTrackOption_EnableBNRProfileMode, SET_HEAD("ZeqTrackOption_EnableBNRProfileMode"), 4, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetBNRProfileMode(v); }},
        {ZeqTrackOption_OnHoldStatus, SET_HEAD("ZeqTrackOption_OnHoldStatus"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetOnHoldStatus(v != 0); }, nullptr, nullptr, false,
         SET_HEAD("ZeqTrackOption_OnHoldStatus") " failed, err is "},
        {ZeqTrackOption_DRAVdev, SET_HEAD("ZeqTrackOption_DRAVdev"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetDRAVdevEnable(v != 0); }, nullptr, nullptr, false,
         SET_HEAD("MirrelOption_DRAVdevEnable") " failed, err is "},
        {ZeqTrackOption_EnableAcousticProcessingForExternalCapture,
         SET_HEAD("ZeqTrackOption_EnableAcousticProcessingForExternalCapture"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetAcousticProcessingForExternalCapture(v != 0); }},
        {ZeqTrackOption_SetPlaybackStreamMode, SET_HEAD("ZeqTrackOption_SetPlaybackStreamMode"), 4, A::OkOrFail,
         B::None, [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetPlaybackStreamMode(v); }},
        {ZeqTrackOption_LessEchoMode, SET_HEAD("ZeqTrackOption_LessEchoMode"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetLessEchoMode(v != 0); }},
        {ZeqTrackOption_DelayEsstEx, SET_HEAD("ZeqTrackOption_DelayEsstEx"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetDelayEstEx(v != 0); }},
        {ZeqTrackOption_CaptureRawData, SET_HEAD("ZeqTrackOption_CaptureRawData"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetCaptureRawData(v != 0); }},
        {ZeqTrackOption_MultiChannelPreprocess, SET_HEAD("ZeqTrackOption_MultiChannelPreprocess"), 1, A::OkOrFail,
         B::None, [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetMultiChannelPreprocess(v != 0); }},
        {ZeqTrackOption_JointNLP, SET_HEAD("ZeqTrackOption_JointNLP"), 1, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetJointNLP(v != 0); }},
        {ZeqTrackOption_EnableBNRTalkerMode, SET_HEAD("ZeqTrackOption_EnableBNRTalkerMode"), 4, A::OkOrFail, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetBNRTalkerMode(v); }},
        {ZeqTrackOption_EXTERNAL_DIGITAL_MUTE, SET_HEAD("ZeqTrackOption_EXTERNAL_DIGITAL_MUTE"), 1, A::Raw, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetExternalDigitalMute(v != 0); }},
        {ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME, SET_HEAD("ZeqTrackOption_EXTERNAL_DIGITAL_VOLUME"), 4, A::Raw, B::None,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetDeviceVolume(v, 4); }},
        {ZeqTrackOption_EnableDesktopST2_0, SET_HEAD("ZeqTrackOption_EnableDesktopST2_0"), 1, A::OkOrFail, B::Channel,
         [](ITavAudioEngine& e, int32_t, int32_t v) { return e.SetDesktopST2_0(v != 0); }},
        {ZeqTrackOption_EnableDropSeconds, SET_HEAD("ZeqTrackOption_EnableDropSeconds"), 1, A::OkOrFail, B::Channel,
         [](ITavAudioEngine& e, int32_t c, int32_t v) { return e.SetDropSeconds(c, 1000, v != 0); }, nullptr,
         &CZeqLocalAudioTrack::m_bEnableDropSeconds, true},
        {ZeqTrackOption_EnableOpusVBR, SET_HEAD("ZeqTrackOption_EnableOpusVBR"), 1, A::OkOrFail, B::Channel,
         [](ITavAudioEngine& e, int32_t c, int32_t v) { return e.SetOpusVBR(c, v != 0); }},
        {ZeqTrackOption_EnableFEC, SET_HEAD("ZeqTrackOption_EnableFEC"), 1, A::OkOrFail, B::Channel,
         [](ITavAudioEngine& e, int32_t c, int32_t v) { return e.SetFECStatus(c, v != 0); }},
        {ZeqTrackOption_FullbandMusicMode,
         SET_HEAD("ZeqTrackOption_FullbandMusicMode") " for EnableFullbandAudio toggle", 1, A::OkOrFail, B::Channel,
         nullptr, nullptr, &CZeqLocalAudioTrack::m_bFullbandMusicMode, false, nullptr, true},
        {ZeqTrackOption_FullbandSpeechMode,
         SET_HEAD("ZeqTrackOption_FullbandSpeechMode") " for EnableFullbandVoip toggle", 1, A::OkOrFail, B::Channel,
         [](ITavAudioEngine& e, int32_t c, int32_t v) { return e.SetFullbandSpeechMode(c, v != 0); }, nullptr,
         &CZeqLocalAudioTrack::m_bFullbandSpeechMode, false, nullptr, true},
        {ZeqTrackOption_QuenAECOpt, SET_HEAD("ZeqTrackOption_QuenAECOpt"), 1, A::OkOrFail, B::Manager, nullptr,
         [](AudioChannelManagerInterface& m, int32_t v) { return m.SetQuenAECOpt(v != 0); }},
        {ZeqTrackOption_DesktopQuenAECOpt, SET_HEAD("ZeqTrackOption_DesktopQuenAECOpt"), 1, A::OkOrFail, B::Manager,
         nullptr, [](AudioChannelManagerInterface& m, int32_t v) { return m.SetDesktopQuenAECOpt(v != 0); }},
        {ZeqTrackOption_StereoAEC, SET_HEAD("ZeqTrackOption_StereoAEC"), 1, A::OkOrFail, B::Manager, nullptr,
         [](AudioChannelManagerInterface& m, int32_t v) { return m.SetStereoAEC(v != 0); }},
        {ZeqTrackOption_UpdateBNRVersion, SET_HEAD("ZeqTrackOption_UpdateBNRVersion"), 1, A::Raw, B::Manager, nullptr,
         [](AudioChannelManagerInterface& m, int32_t v) { return m.UpdateBNRVersion(v != 0, 1); }},
        {ZeqTrackOption_UpdateMoiblieSTVersion, SET_HEAD("ZeqTrackOption_UpdateMoiblieSTVersion"), 1, A::Raw,
         B::Manager, nullptr,
         [](AudioChannelManagerInterface& m, int32_t v) { return m.UpdateMobileSTVersion(v != 0); }},
        {ZeqTrackOption_EnableHexel, SET_HEAD("ZeqTrackOption_EnableHexel"), 1, A::OkOrFail, B::None, nullptr, nullptr,
         &CZeqLocalAudioTrack::m_bEnableHexel},
        {ZeqTrackOption_CodecDelaySwitch, SET_HEAD("ZeqTrackOption_CodecDelaySwitch"), 1, A::OkOrFail, B::None, nullptr,
         nullptr, &CZeqLocalAudioTrack::m_bCodecDelaySwitch},
    };
    for (const Row& row : rows) {
        // Load()'s temporary is destroyed after RunSetterRow has returned, so the raw manager
        // pointer holds for the call. Channel and manager are each read once, and the row sees one
        // consistent pair of values.
        if (row.option == option)
            return RunSetterRow(
                row, *this, *engine, pValue, uSize, m_iChannelId_Record.load(), m_pAudioChannelManager.Load().get());
    }
    for (const DumpRow& row : kDumpRows) {
        if (row.option != option)
            continue;
        if (!ArgumentsFit(row.head, pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        const bool on = *static_cast<const uint8_t*>(pValue) != 0;
        if (row.setsForever) {
            // Stored before the dumps are restarted and kept whatever the engine answers.
            m_bDumpForever = on;
            ZEQ_TRACE_INFO_LINE(row.head << " , m_bDumpForever value is:" << on << self(this));
        }
        // The 2 is the length of DumpRow::types; a row with one type stops earlier, at its 0.
        return OkOrFail(RestartDumps(*engine, row.types, 2, on));
    }
    bool handled = false;
    const ZEQRESULT result = SetSpecialOption(call, handled);
    // The flag is needed because a handler may itself return ZEQ_E_INVALIDARG. Judging by the
    // result would send an option that was recognised and refused on to the base class.
    return handled ? result : CZeqAudioTrack<IZeqLocalAudioTrack>::SetOption(option, pValue, uSize);
}

// Tries the handler table first and the switch second.
ZEQRESULT CZeqLocalAudioTrack::SetSpecialOption(const OptionCall& call, bool& handled)
{
    using Handler = ZEQRESULT (CZeqLocalAudioTrack::*)(const OptionCall&);
    static const struct {
        ZeqTrackOption option;
        Handler handler;
    } handlers[] = {
        {ZeqTrackOption_DE_EnableAll_Dumpfile, &CZeqLocalAudioTrack::SetDumpAll},
        {ZeqTrackOption_LongTermModuleDump, &CZeqLocalAudioTrack::SetLongTermModuleDump},
        {ZeqTrackOption_KeyDumpTime, &CZeqLocalAudioTrack::SetKeyDumpTime},
        {ZeqTrackOption_EnableKey_Dumpfile, &CZeqLocalAudioTrack::SetModuleOption},
        {ZeqTrackOption_Cid, &CZeqLocalAudioTrack::SetModuleOption},
        {ZeqTrackOption_ECType, &CZeqLocalAudioTrack::SetECType},
        {ZeqTrackOption_SendingData, &CZeqLocalAudioTrack::SetSendingData},
        {ZeqTrackOption_VID, &CZeqLocalAudioTrack::SetVidList},
        {ZeqTrackOption_SI_QVFID, &CZeqLocalAudioTrack::SetQVFId},
        {ZeqTrackOption_EnableVAD, &CZeqLocalAudioTrack::SetVAD},
        {ZeqTrackOption_EnableMusicMode, &CZeqLocalAudioTrack::SetMusicModeOption},
        {ZeqTrackOption_EncodedBandwidth, &CZeqLocalAudioTrack::SetEncodedBandwidthOption},
        {ZeqTrackOption_AdaptiveBandwidthConfig, &CZeqLocalAudioTrack::SetAdaptiveBandwidth},
        {ZeqTrackOption_AGCOptimalParamData, &CZeqLocalAudioTrack::SetAGCParamData},
    };
    // Assumed true and taken back in the default case alone, which is what lets SetOption fall
    // through to the base class.
    handled = true;
    for (const auto& entry : handlers) {
        if (entry.option == call.option)
            return (this->*entry.handler)(call);
    }
    switch (call.option) {
    case ZeqTrackOption_CaptureAudioResouce:
        ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_CaptureAudioResouce") ", not implement" << self(this));
        return ZEQ_E_FAIL;
    case ZeqTrackOption_Reserved112:
    case ZeqTrackOption_Reserved113:
    case ZeqTrackOption_CaptureVoiceDBLevel:
        // The voice level can be read through GetOption but not set.
        return ZEQ_E_NOTIMPL;
    default:
        handled = false;
        return ZEQ_E_INVALIDARG;
    }
}

ZEQRESULT CZeqLocalAudioTrack::SetDumpAll(const OptionCall& call)
{
    if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_DE_EnableAll_Dumpfile"), call.pValue, call.uSize, 1, this))
        return ZEQ_E_INVALIDARG;
    const bool on = *static_cast<const uint8_t*>(call.pValue) != 0;
    ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_DE_EnableAll_Dumpfile") " , value is:" << on << self(this));
    // One call carries all the type bits. If it is refused, neither the time base nor
    // m_bDumpAllFile changes.
    if (call.engine.EnableDumpFile(static_cast<int32_t>(kAllDumpTypes), on) != 0)
        return ZEQ_E_FAIL;
    // Taken at switch-on and before the flag below is set, so the flag does not go up with the
    // time of an earlier dump. The clock is cut to 32 bits, which wrap after about 49.7 days of
    // milliseconds.
    if (on)
        m_uAudioDumpDataTimeBase = static_cast<uint32_t>(ClockMs());
    m_bDumpAllFile = on;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::SetLongTermModuleDump(const OptionCall& call)
{
    if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_LongTermModuleDump"), call.pValue, call.uSize, 4, this))
        return ZEQ_E_INVALIDARG;
    uint32_t mask = 0;
    std::memcpy(&mask, call.pValue, sizeof mask);
    // Asking for the mask already in effect succeeds without a call to the engine.
    if (mask == m_uLongTermDumpModules)
        return ZEQ_S_OK;
    const uint32_t before = m_uLongTermDumpModules;
    m_uLongTermDumpModules = mask;
    ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_LongTermModuleDump") ", eDumpModule:" << mask << self(this));
    // The stored mask is 0 by now but no dump is switched off. Asking for the earlier mask again
    // will therefore reach the engine.
    if (mask == 0)
        return ZEQ_S_OK;
    // Bits are only switched on: a bit left out of a later mask keeps its dump.
    ZEQRESULT result = ZEQ_E_FAIL;
    // The result is that of the last type switched on: for mask 0x5 type 0x1 goes first and type
    // 0x4 decides. A mask with none of the listed bits, such as 0x40, makes no call, keeps
    // ZEQ_E_FAIL and is rolled back below.
    for (uint32_t type : kModuleDumpTypes) {
        if (mask & type)
            result = call.engine.EnableDumpFile(static_cast<int32_t>(type), true);
    }
    // A mask the engine refused is not in effect: the same mask asked for
    // again is asked of the engine again, not answered 0 unasked.
    if (result != ZEQ_S_OK)
        m_uLongTermDumpModules = before;
    return result;
}

ZEQRESULT CZeqLocalAudioTrack::SetKeyDumpTime(const OptionCall& call)
{
    if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_KeyDumpTime"), call.pValue, call.uSize, 4, this))
        return ZEQ_E_INVALIDARG;
    int32_t timeMs = 0;
    std::memcpy(&timeMs, call.pValue, sizeof timeMs);
    ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_KeyDumpTime") ", time = " << timeMs << self(this));
    // A negative time is refused before any state changes, so a key dump that is running goes on.
    if (timeMs < 0)
        return ZEQ_E_FAIL;
    // Zero ends the key dump. Duration and flag are cleared first, whatever the engine then
    // answers; the 3 is the number of entries in kKeyDumpTypes.
    if (timeMs == 0) {
        m_uKeyDumpDuration = 0;
        m_bKeyDumpFile = false;
        return OkOrFail(RestartDumps(call.engine, kKeyDumpTypes, 3, false));
    }
    // The time is positive here, so the cast keeps its value. 10000000 ms would be stored as
    // 7200000.
    m_uKeyDumpDuration = std::min(static_cast<uint32_t>(timeMs), kMaxKeyDumpMs);
    // Switches off what may be running from an earlier request, so that the dumps start afresh
    // with the new duration. These answers do not affect the result.
    for (int32_t type : kKeyDumpTypes)
        (void)call.engine.EnableDumpFile(type, false);
    // Counts from just before the dumps are switched on, and replaces the base of an earlier key
    // dump.
    m_uKeyDumpTimeBase = static_cast<uint32_t>(ClockMs());
    m_bKeyDumpFile = true;
    int32_t answer = 0;
    // Each pass overwrites the answer, so type 0x800, the last in the list, decides the result and
    // whether m_bKeyDumpFile stays set.
    for (int32_t type : kKeyDumpTypes)
        answer = call.engine.EnableDumpFile(type, true);
    // A refused dump is not running: neither the timer nor Stop has it to end.
    if (answer != 0)
        m_bKeyDumpFile = false;
    return OkOrFail(answer);
}

// Options 131 (the key dump of the audio module, option 5) and 133 (the call
// identifier text, option 2).
ZEQRESULT CZeqLocalAudioTrack::SetModuleOption(const OptionCall& call)
{
    const bool isCid = call.option == ZeqTrackOption_Cid;
    const char* head = isCid ? SET_HEAD("ZeqTrackOption_Cid") : SET_HEAD("ZeqTrackOption_EnableKey_Dumpfile");
    // The length rule belongs to the call identifier; for the key dump the pointer alone is tested
    // here, and the size travels on with the call.
    const bool fits = call.pValue && (!isCid || (call.uSize >= 1 && call.uSize <= kMaxCidSize));
    if (!fits) {
        LogInvalidArgument(head, call.pValue, call.uSize, this);
        return ZEQ_E_INVALIDARG;
    }
    // With no hook there is no module to tell, and the option counts as done.
    if (!call.hook)
        return ZEQ_S_OK;
    const int32_t answer =
        call.hook->SetAudioEngineOption(isCid ? kModuleOptionCallId : kModuleOptionKeyDump, call.pValue, call.uSize);
    // A refused call identifier is not reported to the caller, while the key dump returns the
    // module's own answer.
    return isCid ? ZEQ_S_OK : answer;
}

ZEQRESULT CZeqLocalAudioTrack::SetECType(const OptionCall& call)
{
    static const char* const head = SET_HEAD("ZeqTrackOption_ECType");
    if (!ArgumentsFit(head, call.pValue, call.uSize, 4, this))
        return ZEQ_E_INVALIDARG;
    int32_t type = 0;
    std::memcpy(&type, call.pValue, sizeof type);
    int32_t answer = 0;
    // The type goes to one place, the channel manager when the engine uses it and otherwise the
    // hook. With neither, the answer stays 0 and the option succeeds.
    if (call.engine.IsChannelManagerEnabled()) {
        if (!m_pAudioChannelManager) {
            LogNoChannelManager(head, this);
            return ZEQ_E_POINTER;
        }
        // EngineECType passes 0, 1 and 3 through and turns everything else into 4, so the
        // application's 2 arrives as 4.
        answer = m_pAudioChannelManager->SetAECType(EngineECType(type), 1);
    } else if (call.hook) {
        // The module takes the application's own value, not the engine's.
        answer = call.hook->SetAudioEngineOption(kModuleOptionECType, call.pValue, call.uSize);
    }
    // Any refusal is reported as ZEQ_E_NOTIMPL here, not as the ZEQ_E_FAIL that the rows use.
    return answer == 0 ? ZEQ_S_OK : ZEQ_E_NOTIMPL;
}

ZEQRESULT CZeqLocalAudioTrack::SetSendingData(const OptionCall& call)
{
    const auto transport = m_pRecordTransport.Load();
    // ArgumentsFit logs its own failure but is not evaluated when the transport is missing. The
    // inner test logs for that case, which makes it one line either way.
    if (!transport || !ArgumentsFit(SET_HEAD("ZeqTrackOption_SendingData"), call.pValue, call.uSize, 1, this)) {
        if (!transport)
            LogInvalidArgument(SET_HEAD("ZeqTrackOption_SendingData"), call.pValue, call.uSize, this);
        return ZEQ_E_INVALIDARG;
    }
    const bool enable = *static_cast<const uint8_t*>(call.pValue) != 0;
    // The option says whether to send and the transport says whether to stop, hence the inversion:
    // a byte of 1 stores false.
    transport->m_bStopSending = !enable;
    ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_SendingData") ", enable = " << enable << self(this));
    return ZEQ_S_OK;
}

// The VID list record: a count byte, then a pointer to that many VIDs.
ZEQRESULT CZeqLocalAudioTrack::SetVidList(const OptionCall& call)
{
    // Mirrors the memory layout the application passes, so the order and types of these two fields
    // must not change.
    struct VidList {
        uint8_t count;
        const uint8_t* vids;
    };
    // One count byte, seven bytes of padding and an eight-byte pointer. A build with four-byte
    // pointers would stop here.
    static_assert(sizeof(VidList) == 16, "the VID list record is 16 bytes");
    if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_VID"), call.pValue, call.uSize, sizeof(VidList), this))
        return ZEQ_E_INVALIDARG;
    const auto transport = m_pRecordTransport.Load();
    // Without a transport the list is not kept anywhere, and the caller still gets success.
    if (!transport)
        return ZEQ_S_OK;
    VidList list{};
    // Copies the record but not the VIDs it points to. That array belongs to the caller and has to
    // stay valid until SetVid returns.
    std::memcpy(&list, call.pValue, sizeof list);
    transport->SetVid(list.vids, list.count);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::SetQVFId(const OptionCall& call)
{
    if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_SI_QVFID"), call.pValue, call.uSize, 4, this))
        return ZEQ_E_INVALIDARG;
    uint32_t id = 0;
    std::memcpy(&id, call.pValue, sizeof id);
    // Stored ahead of the transport test, so GetOption can read the id back even if there was no
    // transport to give it to.
    m_uQVFID4SI = id;
    const auto transport = m_pRecordTransport.Load();
    if (!transport) {
        ZEQ_TRACE_WARNING_LINE(SET_HEAD("ZeqTrackOption_SI_QVFID") ", NO transport" << self(this));
        return ZEQ_S_OK;
    }
    ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_SI_QVFID") ", CSI = " << id << self(this));
    transport->m_uQVFID = id;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioTrack::SetVAD(const OptionCall& call)
{
    if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_EnableVAD"), call.pValue, call.uSize, 1, this))
        return ZEQ_E_INVALIDARG;
    // Kept for a refusal by the engine, as the member is overwritten at once.
    const bool before = m_bEnableVAD;
    // The member records the application's wish, not the state sent to the engine. With music mode
    // on, a request for VAD sends false but stores true, and SetMusicModeOption uses the stored
    // true when music mode ends.
    m_bEnableVAD = *static_cast<const uint8_t*>(call.pValue) != 0;
    // Music mode keeps VAD off, so that quiet passages are still sent.
    const bool enable = m_bEnableVAD && !m_bMusicMode;
    ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_EnableVAD") " , enable:" << enable << ", m_bEnableVAD:" << m_bEnableVAD
                                                                          << ", m_bMusicMode:" << m_bMusicMode
                                                                          << self(this));
    const int32_t channel = m_iChannelId_Record.load();
    // The wish stays stored although the call fails; the next change of music mode on a channel
    // picks it up.
    if (channel == kNoChannel)
        return ZEQ_E_FAIL;
    const int32_t answer = call.engine.SetVADStatus(channel, enable, 0);
    // Only a refusal by the engine takes the wish back.
    if (answer != 0)
        m_bEnableVAD = before;
    return OkOrFail(answer);
}

// Switches the engine as a whole first and then the record channel, whose bandwidth, VAD and FEC
// are changed to suit the mode. The flag is stored early and restored if the deciding call
// refuses.
ZEQRESULT CZeqLocalAudioTrack::SetMusicModeOption(const OptionCall& call)
{
    if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_EnableMusicMode"), call.pValue, call.uSize, 1, this))
        return ZEQ_E_INVALIDARG;
    const bool on = *static_cast<const uint8_t*>(call.pValue) != 0;
    const bool before = m_bMusicMode;
    m_bMusicMode = on;
    // This answer decides the result when there is no record channel. With a channel it is not
    // looked at again.
    const int32_t engineWide = call.engine.SetMusicMode(on);
    const int32_t channel = m_iChannelId_Record.load();
    if (channel == kNoChannel) {
        if (engineWide != 0)
            m_bMusicMode = before;
        return OkOrFail(engineWide);
    }
    TavAECodecInst codec{};
    // Marks the codec as unknown, so a GetSendCodec that fills nothing in can be told from one
    // that does.
    codec.pltype = -1;
    (void)call.engine.GetSendCodec(channel, codec);
    // A channel without a send codec is given the one at kMusicModeCodecIndex, because the steps
    // below depend on the codec's type.
    if (codec.pltype == -1) {
        (void)call.engine.GetCodecByIndex(kMusicModeCodecIndex, codec);
        (void)call.engine.SetSendCodec(channel, codec, false);
    }
    // For another codec there is nothing to adjust on the channel; the new mode stays stored and
    // the option succeeds.
    if (codec.pltype != kOpusCodecId)
        return ZEQ_S_OK;
    // Each mode has its own fullband flag. If the flag of the new mode is set, the channel gets
    // 48000, otherwise the track's default encode rate.
    const bool fullband = on ? m_bFullbandMusicMode : m_bFullbandSpeechMode;
    (void)call.engine.SetEncodedBandwidth(channel, fullband ? kFullbandRate : uint32_t{m_uDefaultEncodeSampleRate});
    if (on) {
        // During music VAD is on only while capture is paused and the application wants VAD.
        // Starting from false keeps it off if the getter writes nothing.
        bool paused = false;
        (void)call.engine.GetCapturePaused(&paused);
        (void)call.engine.SetVADStatus(channel, paused && m_bEnableVAD, 0);
    } else {
        (void)call.engine.SetVADStatus(channel, m_bEnableVAD, 0);
    }
    // Redundancy costs music its bit rate; speech gets it back.
    (void)call.engine.SetFECStatus(channel, !on);
    // The deciding call: its answer alone is returned, and a refusal puts m_bMusicMode back.
    const int32_t answer = call.engine.SetChannelMusicMode(channel, on);
    if (answer != 0)
        m_bMusicMode = before;
    return OkOrFail(answer);
}

// The value is read only where it is used, and only when it is there.
ZEQRESULT CZeqLocalAudioTrack::SetEncodedBandwidthOption(const OptionCall& call)
{
    // Tested before the arguments, so without a channel even a null value is answered with
    // success.
    const int32_t channel = m_iChannelId_Record.load();
    if (channel == kNoChannel)
        return ZEQ_S_OK;
    // The size is a minimum here; of a longer value the first four bytes are read.
    if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_EncodedBandwidth"), call.pValue, call.uSize, 4, this, true))
        return ZEQ_E_INVALIDARG;
    uint32_t rate = 0;
    std::memcpy(&rate, call.pValue, sizeof rate);
    // The flag of the current mode overrides the caller: a request for 16000 becomes 48000 when
    // that flag is set.
    const bool fullband = m_bMusicMode ? m_bFullbandMusicMode : m_bFullbandSpeechMode;
    return call.engine.SetEncodedBandwidth(channel, fullband ? kFullbandRate : rate);
}

ZEQRESULT CZeqLocalAudioTrack::SetAdaptiveBandwidth(const OptionCall& call)
{
    // The record must have exactly the structure's size, because the offsets below read right up
    // to engineParam1.
    if (!call.pValue || call.uSize != sizeof(AdaptiveAudioBWConfig)) {
        ZEQ_TRACE_ERROR_LINE(SET_HEAD("ZeqTrackOption_AdaptiveBandwidthConfig") ",Invalidparamters, pValue = "
                             << static_cast<const void*>(call.pValue) << ", uSize = " << call.uSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The two flags are taken as bytes, so that any byte the application
    // left there reads as on or off.
    const auto* bytes = static_cast<const uint8_t*>(call.pValue);
    AdaptiveAudioBWConfig config{};
    config.enable = bytes[offsetof(AdaptiveAudioBWConfig, enable)] != 0;
    config.opusDredEnabled = bytes[offsetof(AdaptiveAudioBWConfig, opusDredEnabled)] != 0;
    // Copies everything from reserved up to engineParam1 in one go. This relies on the order of
    // the fields: one moved ahead of reserved or behind engineParam1 would silently stay 0.
    std::memcpy(&config.reserved, bytes + offsetof(AdaptiveAudioBWConfig, reserved),
                offsetof(AdaptiveAudioBWConfig, engineParam1) - offsetof(AdaptiveAudioBWConfig, reserved));
    // Whatever the application put into these three fields is ignored. PresetAdaptiveConfig on the
    // reading side uses the same 1, 4 and 4.
    config.engineParam1 = 1;
    config.engineParam2 = 4;
    config.engineParam3 = 4;
    return call.engine.SetAdaptiveAudioBandwidthConfig(config);
}

ZEQRESULT CZeqLocalAudioTrack::SetAGCParamData(const OptionCall& call)
{
    static const char* const head = SET_HEAD("ZeqTrackOption_AGCOptimalParamData");
    // Starts as all zeros, so the bytes behind the copied data are zero when the manager sees
    // them.
    AGCOptimalParamData record{};
    // The size has to be smaller than the array, not equal to it, which leaves at least one zero
    // byte after the data.
    if (!call.pValue || call.uSize >= sizeof record.data) {
        LogInvalidArgument(head, call.pValue, call.uSize, this);
        return ZEQ_E_INVALIDARG;
    }
    if (!m_pAudioChannelManager) {
        LogNoChannelManager(head, this);
        return ZEQ_E_POINTER;
    }
    std::memcpy(record.data, call.pValue, call.uSize);
    // The manager learns from this how much of the fixed array was filled in.
    record.size = call.uSize;
    // The record is a local, so the pointer is good for the duration of this call. The manager's
    // answer is returned unchanged.
    return m_pAudioChannelManager->SetAGCOptimalParamData(&record);
}

} // namespace zeq
