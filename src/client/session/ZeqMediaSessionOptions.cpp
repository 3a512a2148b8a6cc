// The option operations of CZeqMediaSession: the common dispatch, the table
// of options that hand one value to the session client, and the options
// whose value is a record.
#include <cstring>
#include <string_view>

#include "ZeqMediaSession.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

constexpr uint32_t kAllStreams = 0xFFFFFFFFu;
// SetStreamOption numbers of the stack.
constexpr uint32_t kStreamOptionSharingOverVideo = 5;
constexpr uint32_t kStreamOptionTransportUpdated = 6;
constexpr uint32_t kStreamOptionRTXLongDelay = 10;
// The payload-type list's count travels as 8 bits.
constexpr size_t kMaxPayloadTypeEntries = 255;

template <class T>
T Read(const uint8_t* p)
{
    // Copying with memcpy works for a value at an odd address, where a cast pointer would break
    // the alignment and aliasing rules. T must be trivially copyable, and sizeof(T) bytes must be
    // readable at p, as the length is not checked here.
    T value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Looks at the first byte only and takes any nonzero value as true, so 2 becomes true. Table rows
// that pass v[0] instead hand the 2 on as it is.
bool Flag(const uint8_t* p) { return p[0] != 0; }

// Pairs an option number with the text used for it in trace lines.
struct OptionName {
    ZeqSessionOption option;
    const char* name;
};

// One token yields both the enumerator and its text, so the two cannot drift apart. The macro is
// undefined right after the table.
#define ZEQ_OPTION_NAME(n)                                                                                             \
    {                                                                                                                  \
        ZeqSessionOption_##n, "ZeqSessionOption_" #n                                                                   \
    }
// Serves the trace lines only. An option left out here still works but is logged as unknown, so a
// new option needs an entry here besides its row or rule.
constexpr OptionName kOptionNames[] = {
    ZEQ_OPTION_NAME(EnableRTCP),
    ZEQ_OPTION_NAME(EnableQOS),
    ZEQ_OPTION_NAME(PauseQOS),
    ZEQ_OPTION_NAME(RTPFecInfo),
    ZEQ_OPTION_NAME(RTPExtension),
    ZEQ_OPTION_NAME(CodecPayloadTypeMap),
    ZEQ_OPTION_NAME(SecurityConfiguration),
    ZEQ_OPTION_NAME(InitialBandwidth),
    ZEQ_OPTION_NAME(MaxPacketSize),
    ZEQ_OPTION_NAME(PacketizationMode),
    ZEQ_OPTION_NAME(MaxBandwidth),
    ZEQ_OPTION_NAME(EnableSendingFilterFeedback),
    ZEQ_OPTION_NAME(RTPExtensionEx),
    ZEQ_OPTION_NAME(EnableHaldeSCR),
    ZEQ_OPTION_NAME(SetQosLabel),
    ZEQ_OPTION_NAME(MaxRTPPayloadSize),
    ZEQ_OPTION_NAME(MaxFecOverhead),
    ZEQ_OPTION_NAME(FecProbing),
    ZEQ_OPTION_NAME(DynamicFecLevelScheme),
    ZEQ_OPTION_NAME(SetQosPriority),
    ZEQ_OPTION_NAME(StreamBandwidth),
    ZEQ_OPTION_NAME(MaxSendingDelay),
    ZEQ_OPTION_NAME(FeatureToggles),
    ZEQ_OPTION_NAME(RecordLossData),
    ZEQ_OPTION_NAME(RTPSessionFlag),
    ZEQ_OPTION_NAME(MutedStatus),
    ZEQ_OPTION_NAME(HaldeSCRVersion),
    ZEQ_OPTION_NAME(SharingOverVideoPipeline),
    ZEQ_OPTION_NAME(TransportUpdated),
    ZEQ_OPTION_NAME(EnableMSync),
    ZEQ_OPTION_NAME(DisableResponseMSync),
    ZEQ_OPTION_NAME(EnableFIR),
    ZEQ_OPTION_NAME(EnablePLI),
    ZEQ_OPTION_NAME(CodecPayloadTypeMap_Ext),
    ZEQ_OPTION_NAME(CodecPayloadTypeMap_Vid),
    ZEQ_OPTION_NAME(PeloRtxInfo),
    ZEQ_OPTION_NAME(EnableRTCPXR),
    ZEQ_OPTION_NAME(Enable_TMMBR),
    ZEQ_OPTION_NAME(Enable_Sending_CSRC),
    ZEQ_OPTION_NAME(Enable_FEC),
    ZEQ_OPTION_NAME(EnableRTXLongDelayTolerantOptmization),
    ZEQ_OPTION_NAME(UseOneSendingSSRC),
    ZEQ_OPTION_NAME(EnableBandwidthRollback),
    ZEQ_OPTION_NAME(SetUseEpoch),
    ZEQ_OPTION_NAME(UpdateEpochKey),
    ZEQ_OPTION_NAME(InitSframe),
    ZEQ_OPTION_NAME(PurgeKeyBefore),
    ZEQ_OPTION_NAME(Enable_FECForRTX),
    ZEQ_OPTION_NAME(Enable_RTXForFEC),
    ZEQ_OPTION_NAME(Transport_Reconnected),
    ZEQ_OPTION_NAME(Enable_HybridResilience),
    ZEQ_OPTION_NAME(EnableMultiSSRCforSRTP),
    ZEQ_OPTION_NAME(EnableAsmRsm),
    ZEQ_OPTION_NAME(EnableRtpPaddingToProbe),
    ZEQ_OPTION_NAME(RTP_ShareType),
    ZEQ_OPTION_NAME(EnableAudioDynamicFec),
    ZEQ_OPTION_NAME(EnablePeloFreshAPI),
    ZEQ_OPTION_NAME(RTPSessionParameter),
    ZEQ_OPTION_NAME(CleanOverlappedStreams),
    ZEQ_OPTION_NAME(UsingHexel),
    ZEQ_OPTION_NAME(EnablePeloDREDRecommendation),
    ZEQ_OPTION_NAME(Enable_RTX),
    ZEQ_OPTION_NAME(EnableSframe),
    ZEQ_OPTION_NAME(MediaFlowRtcpEvidence),
};
#undef ZEQ_OPTION_NAME

// Searches the table from the front and never returns null, so the result can be streamed
// directly. The texts are string literals and stay valid for the life of the program.
const char* NameOf(ZeqSessionOption option)
{
    for (const OptionName& entry : kOptionNames) {
        if (entry.option == option)
            return entry.name;
    }
    return "ZeqSessionOption_Unknown";
}

// A first, coarse gate for SetOption, made of two number ranges: 32 and 2029 pass, 33 and 1999 do
// not. Passing does not mean that the option is handled, as a number in range with neither a row
// nor a rule is refused later by SetRecordOption.
bool IsSettable(ZeqSessionOption option)
{
    // MaxRTPPayloadSize lies among the numbers tested here but can only be read, through
    // GetOption, and so is taken out by name.
    const int32_t value = option;
    return (value >= 0 && value <= 32 && value != ZeqSessionOption_MaxRTPPayloadSize) ||
           (value >= 2000 && value <= 2029);
}

// The text of a label given as raw bytes, up to its first zero.
std::string_view LabelText(const char* data, size_t size)
{
    // The search is bounded by size, so the label needs no terminator. For eight bytes holding
    // "voice" and three zeros the view has five characters; without a zero it covers all the
    // bytes. The view points into data and must not outlive it.
    const void* zero = std::memchr(data, 0, size);
    return std::string_view(data, zero ? static_cast<const char*>(zero) - data : size);
}

} // namespace

// How an option that hands one value to the client is checked, called,
// answered and logged.
struct CZeqMediaSession::OptionRow {
    // Kind decides only how the value is printed. The row's lambdas read the bytes on their own,
    // so kind, size and lambda have to be kept in step by hand.
    enum class Kind { Flag, Byte, U16, U32, U64, Pointer };
    // How the client's answer becomes the caller's. Stack turns any nonzero answer into
    // ZEQ_E_FAIL, Ok reports success whatever came back, and AsStack returns the number itself. An
    // answer of 5 thus yields ZEQ_E_FAIL, ZEQ_S_OK or 5.
    enum class Result { Stack, Ok, AsStack };
    // What a row with a call answers while there is no client. Error traces and returns
    // ZEQ_E_POINTER, ErrorNoLine returns the same silently, Ok returns success silently, and
    // OkWithLine returns success after the usual information line. Unused is for a row without a
    // call.
    enum class NoClient { Error, ErrorNoLine, Ok, OkWithLine, Unused };
    // Always writes an information line after success, while FailureOnly stays silent then. Both
    // write the error line when the mapped result is not ZEQ_S_OK.
    enum class Line { Always, FailureOnly, Never };
    using Store = void (*)(CZeqMediaSession&, const uint8_t*);
    using Call = int32_t (*)(CZeqMediaSession&, velo::IRTPSessionClient&, const uint8_t*);

    // The key of the row. Find returns the first match, so an option should have one row only.
    ZeqSessionOption option;
    uint32_t size; // the exact size, or the bytes used where `atLeast`
    bool atLeast;
    Kind kind;
    // The label printed before the value in trace lines. It plays no part in handling the option.
    const char* field;
    Result result;
    NoClient noClient;
    Line line;
    // Refuses the option with ZEQ_E_INVALIDARG unless the session is an audio or audio slide
    // session. This is tested before the size.
    bool audioOnly;
    Store store; // runs after the size check, whether or not a client exists
    Call call;   // null: the option does not use the client

    static const OptionRow* Find(ZeqSessionOption option);
};

// Ties a row to the caller's bytes so that both can be streamed in one go. It holds a reference
// and a raw pointer and owns neither, so it is meant to live no longer than the SetOption call
// that makes it.
struct CZeqMediaSession::OptionValue {
    const OptionRow& row;
    const uint8_t* value;
};

// Writes ", <field> = <value>" as the row's kind reads it.
CZeqTraceLine& operator<<(CZeqTraceLine& line, const CZeqMediaSession::OptionValue& v)
{
    using Kind = CZeqMediaSession::OptionRow::Kind;
    // The value is read here a second time, separately from the call, so the size check must have
    // passed before a line is streamed.
    line << ", " << v.row.field << " = ";
    switch (v.row.kind) {
    case Kind::Flag:
        return line << Flag(v.value);
    case Kind::Byte:
        return line << v.value[0];
    case Kind::U16:
        // Such an option arrives as four bytes while the client takes 16 bits. The mask shows the
        // number the client really gets: 66000 is passed on, and printed, as 464.
        return line << (Read<uint32_t>(v.value) & 0xFFFFu);
    case Kind::U32:
        return line << Read<uint32_t>(v.value);
    case Kind::U64:
        return line << Read<uint64_t>(v.value);
    case Kind::Pointer:
        // Prints the address and not the contents, which suits options whose value is a whole
        // record.
        return line << static_cast<const void*>(v.value);
    }
    return line;
}

// Looks up how a one-value option is handled. The table is a function-local static, built once and
// shared by all sessions. Its lambdas capture nothing, which lets them convert to plain function
// pointers, and so they get the session and the client as arguments.
const CZeqMediaSession::OptionRow* CZeqMediaSession::OptionRow::Find(ZeqSessionOption option)
{
    using K = Kind;
    using R = Result;
    using N = NoClient;
    using L = Line;
    using C = velo::IRTPSessionClient;
    using S = CZeqMediaSession;
    // A switch passes the stack's refusal on (R::Stack): the application
    // must not count on a repair, a feedback or a behaviour that is not
    // there. Only the session's own flags and the records the stack takes
    // whole answer 0 whatever it said.
    static const OptionRow rows[] = {
        {ZeqSessionOption_EnableRTCP, 1, false, K::Byte, "bEnableRTCP", R::Ok, N::Unused, L::Always, false,
         [](S& s, const uint8_t* v) { s.m_bRTCPEnabled = Flag(v); }, nullptr},
        {ZeqSessionOption_InitialBandwidth, 4, false, K::U32, "initialBandwidth", R::Stack, N::Error, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.SetInitialBandwidth(Read<uint32_t>(v)); }},
        {ZeqSessionOption_MaxPacketSize, 4, false, K::U16, "maxPacketSize", R::Stack, N::Error, L::Always, false,
         nullptr,
         [](S&, C& c, const uint8_t* v) { return c.SetMaxPacketSize(static_cast<uint16_t>(Read<uint32_t>(v))); }},
        {ZeqSessionOption_MaxBandwidth, 4, false, K::U32, "maxBandwidth", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.SetMaxBandwidth(Read<uint32_t>(v)); }},
        {ZeqSessionOption_EnableSendingFilterFeedback, 1, false, K::Byte, "bEnable", R::Ok, N::Error, L::Always, false,
         nullptr,
         [](S& s, C& c, const uint8_t* v) {
             // Switching on hands this session to the client as its sink, and switching off hands
             // over null. The cast picks the sink interface of the session, so the client receives
             // a pointer to that base.
             return c.SetSendingFilterSink(Flag(v) ? static_cast<velo::ISendingFilterSink*>(&s) : nullptr);
         }},
        {ZeqSessionOption_EnableHaldeSCR, 1, false, K::Byte, "bEnableHaldeSCR", R::Stack, N::ErrorNoLine, L::Always,
         false, [](S& s, const uint8_t* v) { s.m_bHaldeSCREnabled = v[0]; },
         [](S&, C& c, const uint8_t* v) { return c.EnableSCR(v[0]); }},
        {ZeqSessionOption_MaxFecOverhead, 4, false, K::U32, "maxFecOverhead", R::Stack, N::Error, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.SetMaxFecOverhead(Read<uint32_t>(v)); }},
        {ZeqSessionOption_FecProbing, 1, false, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableFecProbing(Flag(v)); }},
        {ZeqSessionOption_DynamicFecLevelScheme, 4, false, K::U32, "scheme", R::Stack, N::Error, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.SetDynamicFecLevelScheme(Read<uint32_t>(v)); }},
        {ZeqSessionOption_StreamBandwidth, 200, false, K::Pointer, "pStreamBandwidth", R::AsStack, N::Error,
         L::FailureOnly, false, nullptr, [](S&, C& c, const uint8_t* v) { return c.SetStreamBandwidth(v); }},
        {ZeqSessionOption_MaxSendingDelay, 4, false, K::U32, "maxDelay", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.SetMaxSendingDelay(Read<uint32_t>(v)); }},
        {ZeqSessionOption_FeatureToggles, sizeof(velo::VELOFeatureToggles), true, K::Pointer, "pFeatureToggles",
         R::Stack, N::Error, L::FailureOnly, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.SetFeatureToggles(v); }},
        {ZeqSessionOption_RecordLossData, 1, false, K::Byte, "bRecordLossData", R::Stack, N::Error, L::FailureOnly,
         false, nullptr, [](S&, C& c, const uint8_t* v) { return c.SetRecordLossData(v[0]); }},
        {ZeqSessionOption_RTPSessionFlag, 1, true, K::Byte, "flag", R::Stack, N::ErrorNoLine, L::FailureOnly, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.SetRTPSessionFlag(v[0]); }},
        {ZeqSessionOption_HaldeSCRVersion, 1, false, K::Byte, "uHaldeSCRVersion", R::Stack, N::ErrorNoLine, L::Always,
         false, [](S& s, const uint8_t* v) { s.m_uHaldeSCRVersion = v[0]; },
         [](S&, C& c, const uint8_t* v) { return c.SetSCRVersion(v[0]); }},
        {ZeqSessionOption_SharingOverVideoPipeline, 1, false, K::Byte, "value", R::Stack, N::Error, L::Always, false,
         nullptr,
         [](S&, C& c,
            const uint8_t* v) { return c.SetStreamOption(kAllStreams, kStreamOptionSharingOverVideo, v, 1); }},
        {ZeqSessionOption_TransportUpdated, 4, false, K::U32, "value", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) {
             // The caller's bytes go to the client as a pointer and a length, not as a parsed
             // number. The length given here must not exceed the row's size, because that is all
             // that SizeFits has checked.
             return c.SetStreamOption(kAllStreams, kStreamOptionTransportUpdated, v, 4);
         }},
        {ZeqSessionOption_EnableMSync, 1, true, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableMSync(Flag(v)); }},
        {ZeqSessionOption_DisableResponseMSync, 1, true, K::Flag, "bDisable", R::Stack, N::Error, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.DisableResponseMSync(Flag(v)); }},
        {ZeqSessionOption_EnableFIR, 1, true, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableFIR(Flag(v)); }},
        {ZeqSessionOption_EnablePLI, 1, true, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnablePLI(Flag(v)); }},
        {ZeqSessionOption_Enable_TMMBR, 1, false, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableTMMBR(Flag(v)); }},
        {ZeqSessionOption_Enable_Sending_CSRC, 1, false, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.EnableSendingCSRC(Flag(v)); }},
        {ZeqSessionOption_Enable_FEC, 1, true, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableFEC(Flag(v)); }},
        {ZeqSessionOption_EnableRTXLongDelayTolerantOptmization, 1, false, K::Byte, "value", R::Stack, N::Error,
         L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.SetStreamOption(kAllStreams, kStreamOptionRTXLongDelay, v, 1); }},
        {ZeqSessionOption_UseOneSendingSSRC, 1, true, K::Flag, "bEnable", R::AsStack, N::Ok, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.UseOneSendingSSRC(Flag(v)); }},
        {ZeqSessionOption_EnableBandwidthRollback, 1, true, K::Flag, "bEnable", R::Stack, N::Ok, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.EnableBandwidthRollback(Flag(v)); }},
        {ZeqSessionOption_SetUseEpoch, 8, true, K::U64, "epoch", R::Stack, N::Ok, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.SetUseEpoch(Read<uint64_t>(v)); }},
        {ZeqSessionOption_PurgeKeyBefore, 8, true, K::U64, "epoch", R::Stack, N::Ok, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.PurgeKeyBefore(Read<uint64_t>(v)); }},
        {ZeqSessionOption_Enable_FECForRTX, 1, true, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableFECForRTX(Flag(v)); }},
        {ZeqSessionOption_Enable_RTXForFEC, 1, true, K::Flag, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableRTXForFEC(Flag(v)); }},
        {ZeqSessionOption_Transport_Reconnected, 1, false, K::Byte, "bReconnected", R::Stack, N::Error, L::Always,
         false, nullptr, [](S&, C& c, const uint8_t*) { return c.OnTransportReconnected(); }},
        {ZeqSessionOption_Enable_HybridResilience, 1, true, K::Flag, "bEnable", R::Stack, N::OkWithLine, L::Always,
         false, nullptr, [](S&, C& c, const uint8_t* v) { return c.EnableHybridResilience(Flag(v)); }},
        {ZeqSessionOption_EnableMultiSSRCforSRTP, 1, true, K::Flag, "bEnable", R::Stack, N::Ok, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.EnableMultiSSRCforSRTP(Flag(v)); }},
        {ZeqSessionOption_EnableAsmRsm, 1, false, K::Byte, "bEnable", R::Stack, N::Error, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableAsmRsm(v[0]); }},
        {ZeqSessionOption_EnableRtpPaddingToProbe, 1, true, K::Flag, "bEnable", R::Stack, N::Ok, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.EnableRtpPaddingToProbe(Flag(v)); }},
        {ZeqSessionOption_EnableAudioDynamicFec, 1, false, K::Byte, "bEnable", R::Stack, N::Error, L::Always, true,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.EnableAudioDynamicFec(v[0]); }},
        {ZeqSessionOption_EnablePeloFreshAPI, 1, false, K::Byte, "bEnable", R::Stack, N::Error, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.EnablePeloFreshAPI(v[0]); }},
        {ZeqSessionOption_CleanOverlappedStreams, 1, true, K::Flag, "bEnable", R::Stack, N::OkWithLine, L::Always,
         false, nullptr, [](S&, C& c, const uint8_t* v) { return c.CleanOverlappedStreams(Flag(v)); }},
        {ZeqSessionOption_UsingHexel, 1, true, K::Flag, "bEnable", R::AsStack, N::ErrorNoLine, L::Always, false,
         nullptr, [](S&, C& c, const uint8_t* v) { return c.SetUsingHexel(Flag(v)); }},
        {ZeqSessionOption_Enable_RTX, 1, true, K::Flag, "bEnable", R::Stack, N::OkWithLine, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableRTX(Flag(v)); }},
        // A stack that cannot switch SFrame on says so, and so does the session.
        {ZeqSessionOption_EnableSframe, 1, true, K::Flag, "bEnable", R::Stack, N::Ok, L::Always, false, nullptr,
         [](S&, C& c, const uint8_t* v) { return c.EnableSframe(Flag(v)); }},
    };
    // A linear search is enough for a table of this size, and the order of the rows does not
    // matter as long as no option appears twice.
    for (const OptionRow& row : rows) {
        if (row.option == option)
            return &row;
    }
    // Null is no error yet: SetOption takes it as the sign to try the record options.
    return nullptr;
}

// ---- common steps ----

bool CZeqMediaSession::SizeFits(const char* method, ZeqSessionOption eOption, uint32_t size, uint32_t expected,
                                bool atLeast)
{
    // With atLeast a longer value is accepted, and the bytes beyond the expected size are not
    // looked at. Without it the size must match exactly, so two bytes for a one-byte switch are
    // refused.
    if (atLeast ? size >= expected : size == expected)
        return true;
    // This option's line also names the expected size. The result is the same for both branches.
    if (eOption == ZeqSessionOption_DynamicFecLevelScheme)
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::" << method << ", " << NameOf(eOption) << ", error size, uSize = "
                                                  << size << ", expect uSize = " << expected << self(this));
    else
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::" << method << ", " << NameOf(eOption)
                                                  << ", error size, uSize = " << size << self(this));
    return false;
}

// Traces the missing client and returns the matching code, so that a setter or getter can end with
// one return statement. The method name is a parameter because SetOption and GetOption both use
// it.
ZEQRESULT CZeqMediaSession::NoClient(const char* method, ZeqSessionOption eOption)
{
    ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::" << method << ", " << NameOf(eOption) << ", can't find RTP session"
                                              << self(this));
    return ZEQ_E_POINTER;
}

// The stack's answer mapped to ZEQ_S_OK or ZEQ_E_FAIL, with the failure line.
ZEQRESULT CZeqMediaSession::StackResult(ZeqSessionOption eOption, int32_t result)
{
    // Callers see only success or ZEQ_E_FAIL. The stack's own number survives in the trace line
    // alone, so a caller that needs it must not go through this method.
    if (result == 0)
        return ZEQ_S_OK;
    ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, " << NameOf(eOption)
                                                         << ", RTP session call fail, result = " << result
                                                         << ", m_eSessionType = " << m_eSessionType << self(this));
    return ZEQ_E_FAIL;
}

// The entry for every settable option. It checks the arguments and the number range, then picks
// one of three ways: the packetization mode, a row of the plain table, or the record options. Size
// checks are left to those, since each option has its own.
ZEQRESULT CZeqMediaSession::SetOption(ZeqSessionOption eOption, void* pValue, uint32_t uSize)
{
    // A value is demanded even by an option that ignores its contents:
    // ZeqSessionOption_Transport_Reconnected still needs a valid pointer and a size of 1.
    if (!pValue || uSize == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, Invalid arguments, eOption = "
                             << eOption << ", pValue = " << static_cast<const void*>(pValue) << ", uSize = " << uSize
                             << ", m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!IsSettable(eOption)) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, can't supported option, eOption = "
                             << eOption << ", m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const auto* value = static_cast<const uint8_t*>(pValue);
    // The packetization mode has a path of its own because it also changes the payload size of the
    // tracks, which a table row cannot express.
    if (eOption == ZeqSessionOption_PacketizationMode)
        return SetPacketizationMode(value, uSize);
    if (const OptionRow* row = OptionRow::Find(eOption))
        return SetPlainOption(*row, value, uSize);
    // Whatever has no row ends up here, unknown numbers within the accepted ranges included.
    // SetRecordOption refuses those.
    return SetRecordOption(eOption, value, uSize);
}

// Carries out one table row: check, keep, call, map the answer, trace. Except for the lambdas,
// differences between options come from the row's fields, so a new one-value option normally needs
// a row and a name but no change here.
ZEQRESULT CZeqMediaSession::SetPlainOption(const OptionRow& row, const uint8_t* value, uint32_t size)
{
    using NoClientRule = OptionRow::NoClient;
    using ResultRule = OptionRow::Result;
    using LineRule = OptionRow::Line;
    // The refusal for a session of the wrong type leaves no trace line, unlike the refusal of a
    // wrong size just below.
    if (row.audioOnly && !IsAudioSession())
        return ZEQ_E_INVALIDARG;
    if (!SizeFits("SetOption", row.option, size, row.size, row.atLeast))
        return ZEQ_E_INVALIDARG;
    // A value the session keeps itself is kept before the call when there
    // is no client (it is read back later), and otherwise only once the
    // client took it, so that a refused switch never reads back as set.
    const bool calls = row.call && m_pRTPSessionClient;
    // Covers both a row without a call, such as EnableRTCP, and a missing client. Setting
    // EnableHaldeSCR to 1 without a client therefore returns ZEQ_E_POINTER, yet GetOption reads
    // back 1 afterwards.
    if (row.store && !calls)
        row.store(*this, value);

    const OptionValue logged{row, value};
    ZEQRESULT result = ZEQ_S_OK;
    if (row.call && !m_pRTPSessionClient) {
        // Only rows that have a call get here. What the session keeps itself has been stored by
        // now, whichever code is returned.
        switch (row.noClient) {
        case NoClientRule::Error:
            ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, " << NameOf(row.option) << ", can't find RTP session"
                                                                 << logged << self(this));
            return ZEQ_E_POINTER;
        case NoClientRule::ErrorNoLine:
            return ZEQ_E_POINTER;
        case NoClientRule::Ok:
        case NoClientRule::Unused:
            return ZEQ_S_OK;
        case NoClientRule::OkWithLine:
            // Falls through to the information line at the end, with the result still ZEQ_S_OK.
            break;
        }
    } else if (row.call) {
        // The client is passed by reference, so the lambdas need no null check of their own. This
        // is the one place where they are called.
        const int32_t answer = row.call(*this, *m_pRTPSessionClient, value);
        result = row.result == ResultRule::Ok      ? ZEQ_S_OK
                 : row.result == ResultRule::Stack ? (answer ? ZEQ_E_FAIL : 0)
                                                   : answer;
        // The test uses the mapped result, while the line prints the raw answer. A row with R::Ok
        // can therefore never enter this branch.
        if (result != ZEQ_S_OK && row.line != LineRule::Never) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, " << NameOf(row.option) << logged
                                                                 << ", m_eSessionType = " << m_eSessionType
                                                                 << ", result = " << answer << self(this));
            return result;
        }
    }
    // Here the client has accepted the value. A refusal has not touched the session's copy, so
    // GetOption goes on returning the earlier one.
    if (row.store && calls && result == ZEQ_S_OK)
        row.store(*this, value);
    if (row.line == LineRule::Always)
        ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, " << NameOf(row.option) << logged << ", m_eSessionType = "
                                                            << m_eSessionType << ", result = " << result << self(this));
    return result;
}

// Audio slide sessions count as audio. The test guards the rows marked audioOnly and the DRED
// recommendation among the record options.
bool CZeqMediaSession::IsAudioSession() const
{
    return m_eSessionType == ZeqSessionType_Audio || m_eSessionType == ZeqSessionType_AudioSlide;
}

// ---- packetization mode ----

ZEQRESULT CZeqMediaSession::SetPacketizationMode(const uint8_t* value, uint32_t size)
{
    if (!SizeFits("SetOption", ZeqSessionOption_PacketizationMode, size, 4, false))
        return ZEQ_E_INVALIDARG;
    const uint32_t mode = Read<uint32_t>(value);
    // Modes 0 and 1 are accepted. The test comes before the member is written, so a refused mode
    // leaves the earlier one in place. The code for a bad mode is ZEQ_E_POINTER, not
    // ZEQ_E_INVALIDARG.
    if (mode > 1) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_PacketizationMode, can't support "
                             "packetization mode, ePacketizationMode = "
                             << mode << self(this));
        return ZEQ_E_POINTER;
    }
    // The mode is kept before the client is looked for. Without a client the caller gets
    // ZEQ_E_POINTER, but GetOption already returns the new mode.
    m_ePacketizationMode = mode;
    const uint32_t limit = TrackPayloadLimit();
    if (!m_pRTPSessionClient) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_PacketizationMode, can't find RTP "
                             "session, ePacketizationMode = "
                             << mode << self(this));
        return ZEQ_E_POINTER;
    }
    const int32_t answer = m_pRTPSessionClient->SetPacketizationMode(mode);
    if (answer != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_PacketizationMode, RTP session call "
                             "SetPacketizationMode fail, result = "
                             << answer << ", ePacketizationMode = " << mode << self(this));
        // The client's own number is returned, not ZEQ_E_FAIL, and the tracks keep their present
        // payload size.
        return answer;
    }
    // The tracks are given the new limit only after the client has taken the mode. The other order
    // could leave them cutting packets for a mode that is not in use. The result of this step is
    // the result of the whole option.
    const ZEQRESULT result = UpdateTrackMaxPayloadSize(limit);
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_PacketizationMode, ePacketizationMode = "
                        << mode << ", uMaxPayloadSize = " << limit << ", m_eSessionType = " << m_eSessionType
                        << ", result = " << result << self(this));
    return result;
}

// ---- record options ----

ZEQRESULT CZeqMediaSession::SetRecordOption(ZeqSessionOption eOption, const uint8_t* value, uint32_t size)
{
    // What has to hold before a setter may read the bytes: the size it relies on and, where
    // marked, a client it may call without asking.
    struct Rule {
        ZeqSessionOption option;
        uint32_t size;
        bool atLeast;
        bool needsClient; // checked here, after the size, with the "can't find RTP session" line
    };
    // Setters whose rule has needsClient set use m_pRTPSessionClient without a check of their own,
    // so clearing the mark would let them run on a null pointer. The others either manage without
    // a client or decide for themselves, for instance to keep the value first or to answer
    // ZEQ_S_OK.
    static const Rule rules[] = {
        {ZeqSessionOption_EnableQOS, sizeof(ZeqQosConfig), false, false},
        {ZeqSessionOption_PauseQOS, sizeof(ZeqQosPauseConfig), false, true},
        {ZeqSessionOption_RTPFecInfo, sizeof(ZeqRTPFecInfo), false, true},
        {ZeqSessionOption_RTPExtension, sizeof(ZeqRTPExtension), false, true},
        {ZeqSessionOption_CodecPayloadTypeMap, sizeof(ZeqCodecPayloadTypeMap), false, true},
        {ZeqSessionOption_SecurityConfiguration, sizeof(ZeqSecurityConfiguration), false, true},
        {ZeqSessionOption_RTPExtensionEx, sizeof(ZeqRTPExtensionEx), false, false},
        {ZeqSessionOption_SetQosLabel, 1, true, false},
        {ZeqSessionOption_SetQosPriority, 1, false, false},
        {ZeqSessionOption_MutedStatus, sizeof(ZeqMutedStatus), true, false},
        {ZeqSessionOption_CodecPayloadTypeMap_Ext, sizeof(ZeqCodecPayloadTypeMapEx), false, true},
        {ZeqSessionOption_CodecPayloadTypeMap_Vid, sizeof(ZeqCodecPayloadTypeList), false, true},
        {ZeqSessionOption_PeloRtxInfo, sizeof(ZeqPeloRtxInfo), false, true},
        {ZeqSessionOption_EnableRTCPXR, sizeof(ZeqRTCPXRConfig), false, true},
        {ZeqSessionOption_UpdateEpochKey, kZeqEpochKeyBytesRead, true, false},
        {ZeqSessionOption_InitSframe, sizeof(ZeqSframeConfig), true, false},
        {ZeqSessionOption_RTP_ShareType, sizeof(ZeqRTPShareType), true, false},
        {ZeqSessionOption_RTPSessionParameter, kZeqRTPSessionParameterBytesRead, true, false},
        {ZeqSessionOption_EnablePeloDREDRecommendation, sizeof(ZeqPeloDREDRecommendation), false, false},
    };
    const Rule* rule = nullptr;
    // The loop has no early exit, so of two rules for one option the later would apply. Each
    // option is listed once.
    for (const Rule& candidate : rules) {
        if (candidate.option == eOption)
            rule = &candidate;
    }
    // The option number passed the range test but belongs to no rule. It is refused without a
    // trace line.
    if (!rule)
        return ZEQ_E_INVALIDARG;
    // The record counterpart of a row's audioOnly, tested before the size just as in
    // SetPlainOption.
    if (eOption == ZeqSessionOption_EnablePeloDREDRecommendation && !IsAudioSession())
        return ZEQ_E_INVALIDARG;
    // From here on the setters may read as many bytes as the rule names. They receive only the
    // pointer, except SetQosLabel, whose length is the caller's to choose.
    if (!SizeFits("SetOption", eOption, size, rule->size, rule->atLeast))
        return ZEQ_E_INVALIDARG;
    if (rule->needsClient && !m_pRTPSessionClient)
        return NoClient("SetOption", eOption);

    // A new record option needs a rule above and a case here. With the rule alone it would pass
    // the checks and still end in the default branch.
    switch (eOption) {
    case ZeqSessionOption_EnableQOS:
        return SetEnableQos(value);
    case ZeqSessionOption_PauseQOS:
        return SetPauseQos(value);
    case ZeqSessionOption_RTPFecInfo:
        return SetFecInfo(value);
    case ZeqSessionOption_RTPExtension:
        return SetRTPExtension(value, false);
    case ZeqSessionOption_RTPExtensionEx:
        return SetRTPExtension(value, true);
    case ZeqSessionOption_CodecPayloadTypeMap:
        return SetCodecPayloadType(value, false);
    case ZeqSessionOption_CodecPayloadTypeMap_Ext:
        return SetCodecPayloadType(value, true);
    case ZeqSessionOption_CodecPayloadTypeMap_Vid:
        return SetCodecPayloadTypeList(value);
    case ZeqSessionOption_SecurityConfiguration:
        return SetSecurityConfiguration(value);
    case ZeqSessionOption_SetQosLabel:
        return SetQosLabel(value, size);
    case ZeqSessionOption_SetQosPriority:
        // The priority is only kept in m_qosParams and reaches the client with the StartQoS call
        // that SetEnableQos makes. That is why it needs no client.
        m_qosParams.uPrimaryPriority = value[0];
        ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_SetQosPriority, primaryPriority = "
                            << value[0] << ", m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_S_OK;
    case ZeqSessionOption_MutedStatus:
        return SetMutedStatus(value);
    case ZeqSessionOption_PeloRtxInfo:
        return SetPeloRtxInfo(value);
    case ZeqSessionOption_EnableRTCPXR:
        return SetRTCPXR(value);
    case ZeqSessionOption_UpdateEpochKey:
        return SetEpochKey(value);
    case ZeqSessionOption_InitSframe:
        return SetSframe(value);
    case ZeqSessionOption_RTP_ShareType:
        return SetShareType(value);
    case ZeqSessionOption_RTPSessionParameter:
        return SetSessionParameter(value);
    case ZeqSessionOption_EnablePeloDREDRecommendation:
        return SetDREDRecommendation(value);
    default:
        return ZEQ_E_INVALIDARG;
    }
}

// Takes over the whole QoS configuration, then starts or stops QoS at the client. The settings are
// kept before the client is looked for, so without one the call returns ZEQ_E_POINTER while the
// values remain stored.
ZEQRESULT CZeqMediaSession::SetEnableQos(const uint8_t* value)
{
    const auto config = Read<ZeqQosConfig>(value);
    m_bQosEnabled = config.bQosEnabled != 0;
    // Modes 1 and 2 are kept and anything else is folded to 3, so 0 and 7 both become 3. The trace
    // line shows the folded mode, not the one the caller sent.
    m_qosParams.uQosMode = config.uQosMode == 1 || config.uQosMode == 2 ? config.uQosMode : 3;
    m_qosParams.uParamA = config.uParamA;
    m_qosParams.uParamB = config.uParamB;
    m_qosParams.uParamC = config.uParamC;
    if (!m_pRTPSessionClient)
        return NoClient("SetOption", ZeqSessionOption_EnableQOS);
    int32_t answer;
    if (m_bQosEnabled) {
        // The call id is fetched at the moment of starting, as it is not part of the option's
        // record.
        m_qosParams.uCallId = GetCallId();
        // The client gets the whole structure, with the label and priority from earlier options.
        // An application that wants those in effect should set them before it enables QoS.
        answer = m_pRTPSessionClient->StartQoS(&m_qosParams);
    } else {
        answer = m_pRTPSessionClient->StopQoS();
    }
    const ZEQRESULT result = StackResult(ZeqSessionOption_EnableQOS, answer);
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_EnableQOS, bQosEnabled = "
                        << m_bQosEnabled << ", qosMode = " << m_qosParams.uQosMode
                        << ", m_eSessionType = " << m_eSessionType << ", result = " << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::SetPauseQos(const uint8_t* value)
{
    const auto config = Read<ZeqQosPauseConfig>(value);
    // Only mode 2 pauses or resumes the receiver-based side. Any other number means the other side
    // and is not refused.
    const bool receiverBased = config.uQosMode == 2;
    // One option serves both directions: a nonzero bPauseQoS pauses and zero resumes. The client
    // pointer needs no check because the rule for this option demands a client.
    const int32_t answer =
        config.bPauseQoS ? m_pRTPSessionClient->PauseQoS(receiverBased) : m_pRTPSessionClient->ResumeQoS(receiverBased);
    const ZEQRESULT result = StackResult(ZeqSessionOption_PauseQOS, answer);
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_PauseQOS, bPauseQoS = "
                        << config.bPauseQoS << ", receiverBased = " << receiverBased
                        << ", m_eSessionType = " << m_eSessionType << ", result = " << result << self(this));
    return result;
}

namespace {
// Translates one half of the FEC option into the stack's record. The numbers in the field names
// differ between the two types, as uByte16 goes to uByte8 and uValue20 to uValue12, so fields must
// be matched by this list and not by name or by a block copy.
velo::VELOFecRecord FecRecordOf(const ZeqFecParam& half)
{
    velo::VELOFecRecord record;
    record.uFirst = half.uFirst;
    record.uPayloadType = half.uPayloadType;
    record.uFecType = half.uFecType;
    record.uByte8 = half.uByte16;
    record.uByte9 = half.uByte17;
    record.uByte10 = half.uByte24;
    record.uValue12 = half.uValue20;
    record.uValue16 = half.uValue28;
    record.values = half.values;
    return record;
}
} // namespace

ZEQRESULT CZeqMediaSession::SetFecInfo(const uint8_t* value)
{
    // The record is used in place and not copied, unlike in most setters. The pointer must
    // therefore refer to a properly aligned ZeqRTPFecInfo that lives until the call ends.
    const auto& info = *reinterpret_cast<const ZeqRTPFecInfo*>(value);
    const velo::VELOFecRecord local = FecRecordOf(info.local);
    const velo::VELOFecRecord remote = FecRecordOf(info.remote);
    const int32_t first = m_pRTPSessionClient->SetFecInfo(&local, &remote, 2);
    // The same pair is given to the client twice, differing only in the last argument. The second
    // call is made even if the first was refused, because the answers are compared afterwards.
    const int32_t second = m_pRTPSessionClient->SetFecInfo(&local, &remote, 1);
    // FEC counts as enabled only if both calls returned 0. Answers of 0 and -1 clear the flag and
    // end in ZEQ_E_FAIL. GetOption prints the flag in its line for the FEC options.
    m_bFecEnabled = first == 0 && second == 0;
    if (!m_bFecEnabled) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_RTPFecInfo, set FEC info fail, "
                             "localPtType = "
                             << info.local.uPayloadType << ", remotePtType = " << info.remote.uPayloadType
                             << ", fecType = " << info.local.uFecType << ", m_eSessionType = " << m_eSessionType
                             << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_RTPFecInfo, localPtType = "
                        << info.local.uPayloadType << ", remotePtType = " << info.remote.uPayloadType << ", fecType = "
                        << info.local.uFecType << ", m_eSessionType = " << m_eSessionType << self(this));
    return ZEQ_S_OK;
}

// Serves both extension options. The plain one has no direction and is registered with 3, the
// value that has both direction bits set.
ZEQRESULT CZeqMediaSession::SetRTPExtension(const uint8_t* value, bool withDirection)
{
    const ZeqSessionOption option = withDirection ? ZeqSessionOption_RTPExtensionEx : ZeqSessionOption_RTPExtension;
    const auto extension = Read<ZeqRTPExtensionEx>(value);
    const uint32_t direction = withDirection ? extension.uDir : 3;
    if (withDirection) {
        // Looks at the two lowest bits only: 4 is refused since neither is set, while 5 passes and
        // is handed on as 5, without masking.
        if ((direction & 3) == 0) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_RTPExtensionEx, invalid direction: "
                                 << direction << self(this));
            return ZEQ_E_INVALIDARG;
        }
        // The plain option had its client checked by its rule. The extended one is checked here,
        // after the direction, so a bad direction gives ZEQ_E_INVALIDARG even without a client.
        if (!m_pRTPSessionClient)
            return NoClient("SetOption", option);
    }
    const ZEQRESULT result =
        StackResult(option, m_pRTPSessionClient->AddRTPExtension(extension.sExtURI, extension.uExtID, direction));
    // A null URI is replaced by an empty text for the line, because streaming a null character
    // pointer must be avoided. The client receives the pointer unchanged.
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, "
                        << NameOf(option) << ", sExtURI = " << (extension.sExtURI ? extension.sExtURI : "")
                        << ", uExtID = " << extension.uExtID << ", uDir = " << direction
                        << ", m_eSessionType = " << m_eSessionType << ", result = " << result << self(this));
    return result;
}

// Maps a codec to a payload type, for both directions (3) or for the one named in the extended
// record.
ZEQRESULT CZeqMediaSession::SetCodecPayloadType(const uint8_t* value, bool withDirection)
{
    const ZeqSessionOption option =
        withDirection ? ZeqSessionOption_CodecPayloadTypeMap_Ext : ZeqSessionOption_CodecPayloadTypeMap;
    // Both options are read through the shorter record, which relies on the extended one starting
    // with the same fields. The direction is then fetched by a second read of the full record.
    const auto map = Read<ZeqCodecPayloadTypeMap>(value);
    uint32_t direction = 3;
    if (withDirection) {
        direction = Read<ZeqCodecPayloadTypeMapEx>(value).dir;
        // The whole number must be 1, 2 or 3, unlike the RTP extension option, which tests bits: a
        // direction of 5 is refused here. The code is ZEQ_E_FAIL, and the client is not called.
        if (direction < 1 || direction > 3) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_CodecPayloadTypeMap_Ext, dir is out "
                                 "of range, pCodecPayloadTypeMap->dir = "
                                 << direction << self(this));
            return ZEQ_E_FAIL;
        }
    }
    const ZEQRESULT result = StackResult(
        option, m_pRTPSessionClient->SetCodecPayloadType(map.eCodecType, map.uPayloadType, map.uClockRate, direction));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, "
                        << NameOf(option) << ", eCodecType = " << map.eCodecType << ", uPayloadType = "
                        << map.uPayloadType << ", uClockRate = " << map.uClockRate << ", nDir = " << direction
                        << ", m_eSessionType = " << m_eSessionType << ", result = " << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::SetCodecPayloadTypeList(const uint8_t* value)
{
    // The value is a live list object and not a flat record. It is used by reference, so copying
    // its bytes with Read would be wrong, and the caller must keep it unchanged during the call.
    const auto& list = *reinterpret_cast<const ZeqCodecPayloadTypeList*>(value);
    // Without this test the cast below would wrap: 256 entries would become a count of 0 and 257 a
    // count of 1. An empty list passes and is sent with count 0.
    if (list.size() > kMaxPayloadTypeEntries) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_CodecPayloadTypeMap_Vid, too many "
                             "entries, count = "
                             << list.size() << ", m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The list's memory is handed over as the stack's own entries, without conversion. The
    // assertion compares sizes only, so the order and types of the fields must be kept equal by
    // hand.
    static_assert(sizeof(ZeqCodecPayloadTypeMapEx) == sizeof(velo::VELOCodecPayloadType),
                  "the list's entries are the stack's entries");
    const auto count = static_cast<uint8_t>(list.size());
    const ZEQRESULT result = StackResult(ZeqSessionOption_CodecPayloadTypeMap_Vid,
                                         m_pRTPSessionClient->SetCodecPayloadTypeList(
                                             reinterpret_cast<const velo::VELOCodecPayloadType*>(list.data()), count));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_CodecPayloadTypeMap_Vid, count = "
                        << count << ", m_eSessionType = " << m_eSessionType << ", result = " << result << self(this));
    return result;
}

// Rebuilds the caller's configuration as the stack's record and applies it to one direction. Key
// material is not copied here: the record points to the caller's buffer, which has to stay valid
// at least until the call returns.
ZEQRESULT CZeqMediaSession::SetSecurityConfiguration(const uint8_t* value)
{
    const auto config = Read<ZeqSecurityConfiguration>(value);
    // Declared at method level because record.pEKT may point to it. Inside the if block it would
    // be gone before the client reads it.
    velo::VELOEKTRecord ekt{};
    if (config.pEKTConfiguration) {
        ekt.uValue0 = config.pEKTConfiguration->uValue0;
        ekt.uValue8 = config.pEKTConfiguration->uValue8;
        ekt.uValue16 = config.pEKTConfiguration->uValue16;
        ekt.uValue20 = config.pEKTConfiguration->uValue20;
    }
    velo::VELOSecurityRecord record{};
    record.eCryptoSuiteType = config.eCryptoSuiteType;
    record.pKeySalt = config.pPrimaryKeySalt;
    record.uKeySaltLength = config.uPrimaryKeySaltLength;
    record.eRTPSecurityService = config.eRTPSecurityService;
    record.eRTCPSecurityService = config.eRTCPSecurityService;
    record.eFECOrder = config.eFECOrder;
    // A null pointer tells the stack that no EKT configuration was given, which differs from one
    // whose values are all zero.
    record.pEKT = config.pEKTConfiguration ? &ekt : nullptr;
    record.bOnlyCryptRTP = config.bOnlyCryptRTP;
    record.uValue44 = config.uValue44;
    // Zero stays 0 and any other direction becomes 1, so 2 is sent as 1. The trace line prints the
    // caller's number, not the converted one.
    const uint32_t direction = config.eSecurityDirection == 0 ? 0 : 1;
    const ZEQRESULT result = StackResult(
        ZeqSessionOption_SecurityConfiguration, m_pRTPSessionClient->SetSecurityConfiguration(direction, &record));
    // Pointers and lengths only: key bytes never reach a trace line.
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_SecurityConfiguration, eSecurityDirection = "
                        << config.eSecurityDirection << ", eCryptoSuiteType = " << config.eCryptoSuiteType
                        << ", pPrimaryKeySalt = " << static_cast<const void*>(config.pPrimaryKeySalt)
                        << ", uPrimaryKeySaltLength = " << config.uPrimaryKeySaltLength
                        << ", pEKTConfiguration = " << static_cast<const void*>(config.pEKTConfiguration)
                        << ", m_eSessionType = " << m_eSessionType << ", result = " << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::SetPeloRtxInfo(const uint8_t* value)
{
    const auto info = Read<ZeqPeloRtxInfo>(value);
    velo::VELORtxInfo record{};
    record.uVersion = info.version;
    record.uPayloadType = info.payloadType;
    record.uSrtpRTXOrder = info.srtpRTXOrder;
    record.uMaxBufTimeInMs = info.maxBufTimeInMs;
    // The stream direction travels as an argument of its own, since it is not among the fields
    // copied into the record. It is passed on without a range check.
    const ZEQRESULT result =
        StackResult(ZeqSessionOption_PeloRtxInfo, m_pRTPSessionClient->SetPeloRtxInfo(&record, info.eStreamDirection));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_PeloRtxInfo, version = "
                        << info.version << ", payloadType = " << info.payloadType
                        << ", srtpRTXOrder = " << info.srtpRTXOrder << ", maxBufTimeInMs = " << info.maxBufTimeInMs
                        << ", eStreamDirection = " << info.eStreamDirection << ", m_eSessionType = " << m_eSessionType
                        << ", result = " << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::SetRTCPXR(const uint8_t* value)
{
    const auto config = Read<ZeqRTCPXRConfig>(value);
    // Only the lowest bit of each switch counts: 3 is passed as 1 and 2 as 0. The values are given
    // by position, so their order must follow the fields of the stack's record.
    const velo::VELORTCPXRConfig record{
        static_cast<uint8_t>(config.rcvr_rtt & 1), static_cast<uint8_t>(config.voip_metrics & 1)};
    const ZEQRESULT result = StackResult(ZeqSessionOption_EnableRTCPXR, m_pRTPSessionClient->EnableRTCPXR(&record));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_EnableRTCPXR, rcvr_rtt = "
                        << record.bReceiverRtt << ", voip_metrics = " << record.bVoipMetrics
                        << ", m_eSessionType = " << m_eSessionType << ", result = " << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::SetQosLabel(const uint8_t* value, uint32_t size)
{
    // The label is copied, zeros included, so the caller's buffer may go away afterwards. It goes
    // to the client with the next StartQoS from SetEnableQos, not from here.
    m_strQosLabel.assign(reinterpret_cast<const char*>(value), size);
    // Assigning can move the string's storage, which would leave the old pointer dangling. Any
    // other code that changes m_strQosLabel has to renew pLabel and uLabelLength in the same way.
    m_qosParams.pLabel = m_strQosLabel.data();
    m_qosParams.uLabelLength = size;
    // The line shows the label up to its first zero, while uLabelLength keeps the full size. Eight
    // bytes holding "abc" and zeros are logged as "abc" but count as 8.
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_SetQosLabel, uSize = "
                        << size << ", label = " << LabelText(m_strQosLabel.data(), size)
                        << ", m_eSessionType = " << m_eSessionType << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::SetMutedStatus(const uint8_t* value)
{
    // Without a client the option is accepted and dropped: the status is not kept for a client
    // that comes later, and no line is written.
    if (!m_pRTPSessionClient)
        return ZEQ_S_OK;
    const auto status = Read<ZeqMutedStatus>(value);
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_MutedStatus, muteStatus = "
                        << status.muteStatus << ", direction = " << status.direction
                        << ", m_eSessionType = " << m_eSessionType << self(this));
    // The client's answer is returned directly, not through StackResult, so a refusal keeps its
    // own number and adds no error line. The line above is written before the call and cannot show
    // the outcome.
    return m_pRTPSessionClient->SetMutedStatus(status.muteStatus, status.direction);
}

ZEQRESULT CZeqMediaSession::SetEpochKey(const uint8_t* value)
{
    // As with the muted status, a missing client is answered with success and the key is not kept.
    // The caller has to send it again once there is a client.
    if (!m_pRTPSessionClient)
        return ZEQ_S_OK;
    // Only the first kZeqEpochKeyBytesRead bytes are required of the caller and copied. The
    // structure is zeroed first so that whatever lies behind them has a defined value.
    ZeqEpochKey key{};
    std::memcpy(&key, value, kZeqEpochKeyBytesRead);
    // Of uFlag only the lowest bit is used, and it is passed as a bool. The key goes over as the
    // caller's pointer with its length, and the trace line below names the epoch alone.
    const ZEQRESULT result =
        StackResult(ZeqSessionOption_UpdateEpochKey,
                    m_pRTPSessionClient->UpdateEpochKey(
                        key.epochId, key.pKey, key.uKeyLength, (key.uFlag & 1) != 0, key.uValue24, key.uValue28));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_UpdateEpochKey, epochId = "
                        << key.epochId << ", m_eSessionType = " << m_eSessionType << ", result = " << result
                        << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::SetSframe(const uint8_t* value)
{
    // Success without a client, and nothing is remembered: SFrame has to be initialised again
    // after a client has been set.
    if (!m_pRTPSessionClient)
        return ZEQ_S_OK;
    const auto config = Read<ZeqSframeConfig>(value);
    // The three settings are passed as separate values and are not checked here, so it is the
    // stack that decides whether it supports the suite and version.
    const ZEQRESULT result =
        StackResult(ZeqSessionOption_InitSframe,
                    m_pRTPSessionClient->InitSframe(config.cipherSuite, config.uValue2, config.version));
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_InitSframe, cipherSuite = "
                        << config.cipherSuite << ", version = " << config.version
                        << ", m_eSessionType = " << m_eSessionType << ", result = " << result << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::SetShareType(const uint8_t* value)
{
    // Here a missing client is a failure, in contrast to the muted status, epoch key and SFrame
    // options, which answer ZEQ_S_OK.
    if (!m_pRTPSessionClient)
        return ZEQ_E_FAIL;
    const auto share = Read<ZeqRTPShareType>(value);
    const ZEQRESULT result =
        StackResult(ZeqSessionOption_RTP_ShareType, m_pRTPSessionClient->SetRTPShareType(share.type, share.annotation));
    // Written after a refusal too, without the result. In that case the error line from
    // StackResult comes just before it.
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_RTP_ShareType, type = "
                        << share.type << ", annotation = " << share.annotation
                        << ", m_eSessionType = " << m_eSessionType << self(this));
    return result;
}

ZEQRESULT CZeqMediaSession::SetSessionParameter(const uint8_t* value)
{
    // A missing client is answered with success, and the parameter is not kept for later.
    if (!m_pRTPSessionClient)
        return ZEQ_S_OK;
    // Zeroed and then partly filled, so the caller only has to supply the bytes that are used. Of
    // the selector, 1 becomes the client's 2 and every other value becomes 0, so a selector of 2
    // is sent as 0.
    ZeqRTPSessionParameter parameter{};
    std::memcpy(&parameter, value, kZeqRTPSessionParameterBytesRead);
    // A parameter the stack refuses is not in effect: the caller hears so,
    // still with no line of the session's own.
    const int32_t answer = m_pRTPSessionClient->SetRTPSessionParameter(
        parameter.uSelector == 1 ? 2 : 0, parameter.uValue, parameter.uValue16);
    // StackResult is bypassed because it would write an error line on refusal.
    return answer == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaSession::SetDREDRecommendation(const uint8_t* value)
{
    // The caller gets the usual code for a missing client, but without the line that NoClient
    // would write.
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    const auto recommendation = Read<velo::VELOPeloDREDRecommendation>(value);
    const ZEQRESULT result = StackResult(ZeqSessionOption_EnablePeloDREDRecommendation,
                                         m_pRTPSessionClient->EnablePeloDREDRecommendation(recommendation));
    // Shows the lowest bit of the first byte as the switch. The line appears whether or not the
    // client agreed and does not include the result.
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetOption, ZeqSessionOption_EnablePeloDREDRecommendation, enable = "
                        << (value[0] & 1) << ", m_eSessionType = " << m_eSessionType << self(this));
    return result;
}

// ---- GetOption ----

ZEQRESULT CZeqMediaSession::GetOption(ZeqSessionOption eOption, void* pValue, uint32_t uSize)
{
    // The same argument check as in SetOption. There is no range test here, since an option that
    // cannot be read is refused further down.
    if (!pValue || uSize == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::GetOption, Invalid arguments, eOption = "
                             << eOption << ", pValue = " << static_cast<const void*>(pValue) << ", uSize = " << uSize
                             << ", m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return GetPlainOption(eOption, static_cast<uint8_t*>(pValue), uSize);
}

// Answers from the session's own members where it can, refuses the options known to be unreadable,
// and asks the client for the rest. Up to the rules table no client is needed, so those values can
// be read at any time.
ZEQRESULT CZeqMediaSession::GetPlainOption(ZeqSessionOption eOption, uint8_t* value, uint32_t size)
{
    // Only the two flags of the session itself are logged when read.
    auto writeByte = [&](uint8_t byte, bool logged) {
        // The size is checked inside the helper, so the cases that use it need no check of their
        // own. Exactly one byte is demanded.
        if (!SizeFits("GetOption", eOption, size, 1, false))
            return ZEQ_E_INVALIDARG;
        value[0] = byte;
        if (logged)
            ZEQ_TRACE_INFO_LINE("CZeqMediaSession::GetOption, " << NameOf(eOption) << ", value = " << byte
                                                                << ", m_eSessionType = " << m_eSessionType
                                                                << self(this));
        return ZEQ_S_OK;
    };
    auto writeU32 = [&](uint32_t number) {
        // Writes four bytes without a check, so each caller must have made sure of the size first.
        // The copy also works if the application's buffer is not aligned.
        std::memcpy(value, &number, sizeof(number));
        return ZEQ_S_OK;
    };
    switch (eOption) {
    case ZeqSessionOption_EnableRTCP:
        return writeByte(m_bRTCPEnabled ? 1 : 0, true);
    case ZeqSessionOption_EnableQOS:
        return writeByte(m_bQosEnabled ? 1 : 0, true);
    case ZeqSessionOption_EnableHaldeSCR:
        // The byte comes back as it was set, so a 2 reads as 2, whereas the two flags above are
        // always read as 0 or 1.
        return writeByte(m_bHaldeSCREnabled, false);
    // These can be set but not read. The answer is ZEQ_E_NOTIMPL whatever the size, which tells
    // the caller that the option exists, unlike the ZEQ_E_INVALIDARG for an unknown one.
    case ZeqSessionOption_RTPFecInfo:
    case ZeqSessionOption_MaxFecOverhead:
    case ZeqSessionOption_FecProbing:
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::GetOption, "
                             << NameOf(eOption) << " is not implemented, m_eSessionType = " << m_eSessionType
                             << ", m_bFecEnabled = " << m_bFecEnabled << self(this));
        return ZEQ_E_NOTIMPL;
    case ZeqSessionOption_RTPExtension:
    case ZeqSessionOption_CodecPayloadTypeMap:
    case ZeqSessionOption_SecurityConfiguration:
    case ZeqSessionOption_RTPExtensionEx:
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::GetOption, "
                             << NameOf(eOption) << " is not implemented, m_eSessionType = " << m_eSessionType
                             << self(this));
        return ZEQ_E_NOTIMPL;
    case ZeqSessionOption_PacketizationMode:
        if (!SizeFits("GetOption", eOption, size, 4, false))
            return ZEQ_E_INVALIDARG;
        // SetOption stores only 0 or 1, but the member is tested again before it is handed out, so
        // that a value from elsewhere is reported as a failure and not passed on as a mode.
        if (m_ePacketizationMode > 1) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::GetOption, ZeqSessionOption_PacketizationMode, the internal "
                                 "packetization mode is invalid, ePacketizationMode = "
                                 << m_ePacketizationMode.load() << self(this));
            return ZEQ_E_FAIL;
        }
        return writeU32(m_ePacketizationMode.load());
    // The counterpart of the exception in IsSettable: this limit is the session's to report and
    // not the application's to set.
    case ZeqSessionOption_MaxRTPPayloadSize:
        if (!SizeFits("GetOption", eOption, size, 4, false))
            return ZEQ_E_INVALIDARG;
        return writeU32(m_uMaxRTPPayloadSize.load());
    default:
        break;
    }

    // The options answered by the session client.
    struct Rule {
        // The same idea as the rule in SetRecordOption, but without a client mark, because every
        // option listed needs the client.
        ZeqSessionOption option;
        uint32_t size;
        bool atLeast;
    };
    // Sizes may differ from those for setting: the FEC level scheme must be exactly 4 bytes when
    // set, while a larger buffer is accepted here, of which the first 4 bytes are written.
    static const Rule rules[] = {
        {ZeqSessionOption_InitialBandwidth, 4, false},
        {ZeqSessionOption_MaxPacketSize, 4, false},
        {ZeqSessionOption_DynamicFecLevelScheme, 4, true},
        {ZeqSessionOption_FeatureToggles, sizeof(velo::VELOFeatureToggles), true},
        {ZeqSessionOption_RecordLossData, 1, false},
        {ZeqSessionOption_MediaFlowRtcpEvidence, sizeof(velo::VELOMediaFlowRtcpEvidence), false},
    };
    const Rule* rule = nullptr;
    for (const Rule& candidate : rules) {
        if (candidate.option == eOption)
            rule = &candidate;
    }
    // Reached by options that can only be set as well as by unknown numbers. Both get the same
    // answer.
    if (!rule) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::GetOption, can't supported option, eOption = "
                             << eOption << ", m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!SizeFits("GetOption", eOption, size, rule->size, rule->atLeast))
        return ZEQ_E_INVALIDARG;
    // The size is checked first, so a wrong size is reported as ZEQ_E_INVALIDARG even when there
    // is no client.
    if (!m_pRTPSessionClient)
        return NoClient("GetOption", eOption);

    velo::IRTPSessionClient& client = *m_pRTPSessionClient;
    switch (eOption) {
    case ZeqSessionOption_InitialBandwidth: {
        uint32_t bandwidth = 0;
        // The client fills a local, and the caller's buffer is written only after success. On
        // ZEQ_E_FAIL it keeps its old contents.
        return client.GetInitialBandwidth(bandwidth) == 0 ? writeU32(bandwidth) : ZEQ_E_FAIL;
    }
    case ZeqSessionOption_MaxPacketSize: {
        // The client deals in 16 bits while the option is four bytes wide in both directions, so
        // the number is widened before it is written.
        uint16_t packetSize = 0;
        return client.GetMaxPacketSize(packetSize) == 0 ? writeU32(packetSize) : ZEQ_E_FAIL;
    }
    case ZeqSessionOption_DynamicFecLevelScheme: {
        uint32_t scheme = 0;
        return client.GetDynamicFecLevelScheme(scheme) == 0 ? writeU32(scheme) : ZEQ_E_FAIL;
    }
    case ZeqSessionOption_FeatureToggles:
        (void)client.GetFeatureToggles(value);
        return ZEQ_S_OK;
    case ZeqSessionOption_RecordLossData:
        // The client returns the byte itself and no status, so this read has no failure to report
        // once a client exists.
        value[0] = client.GetRecordLossData();
        return ZEQ_S_OK;
    default:
        // Stands for MediaFlowRtcpEvidence, the one rule without a case. A new rule needs its own
        // case above, or its buffer, checked for another size, would be filled with this record.
        return client.GetMediaFlowRtcpEvidence(value) == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
    }
}

} // namespace zeq
