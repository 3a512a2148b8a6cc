// The remote audio track's options and events: the playback timestamp for
// the sync controller, and the option setter and reader that tune and query
// the track's playback in the call's audio engine. Every option needs the
// engine alive; its argument is then checked (an exact size), and the
// engine's answer reaches the application folded to 0 or ZEQ_E_FAIL, or
// unchanged, as fixed per option.
#include <cstring>

#include "ZeqInterfaceHookFactory.h"
#include "ZeqLocalAudioTrackOptionRows.h"
#include "ZeqMutexGuard.h"
#include "ZeqRemoteAudioTrack.h"
#include "ZeqTrace.h"
#include "tavaudioengine/TavAECodecInst.h"

namespace zeq {

namespace {

// The prefix and the name join by literal concatenation, so name has to be a string literal and
// more literals may follow. A head held in a variable cannot pass through the macro, which is why
// the grouped cases below choose between finished heads.
#define SET_HEAD(name) "CZeqRemoteAudioTrack::SetOption(" name ")"
#define GET_HEAD(name) "CZeqRemoteAudioTrack::GetOption(" name ")"

// Audio-module options this track hands on.
constexpr int32_t kModuleOptionCallId = 3;
constexpr int32_t kModuleOptionKeyDump = 5;
// The upper bound is inclusive: a Cid of 1 to 127 bytes is passed on, and 0 or 128 is refused.
constexpr uint32_t kMaxCidSize = 127;
constexpr int32_t kChannelVolume = 1;
constexpr int32_t kBNRPlaybackSide = 0;
constexpr int32_t kDAGCPlaybackSide = 1;
constexpr uint32_t kDAGCStatisticsSize = 8;
// Serves both as the starting value and as the mark of no reading: GetFrameSNRVal reports success
// only for a value strictly above it.
constexpr double kNoSNR = -127.0;
// A float on purpose, unlike kNoSNR: the level option checks for a size of 4 and WriteValue writes
// as many bytes as the type has.
constexpr float kNoLevel = -127.0f;
// The dump types of the playback mix and of the capture DAGC.
constexpr int32_t kPlaybackMixDumps[] = {0x20, 0x100};
// An array although it holds a single type, because RestartDumps deduces its length from an array
// reference.
constexpr int32_t kCaptureDAGCDumps[] = {0x200};

// Folds every non-zero answer, positive ones included, into ZEQ_E_FAIL. The engine's own code is
// lost here, so a case that wants it in the trace must log it first.
[[nodiscard]] ZEQRESULT OkOrFail(int32_t answer) { return answer == 0 ? ZEQ_S_OK : ZEQ_E_FAIL; }

// Reads without a test of its own, so callers run ArgumentsFit first. The flag options treat any
// non-zero byte as on, so 2 enables just as 1 does.
[[nodiscard]] uint8_t ByteOf(const void* pValue) { return *static_cast<const uint8_t*>(pValue); }

// Copies the four bytes instead of dereferencing a uint32_t pointer, since the application's
// buffer arrives as void* and need not be aligned. The bytes are taken in the machine's own order.
[[nodiscard]] uint32_t WordOf(const void* pValue)
{
    uint32_t value = 0;
    std::memcpy(&value, pValue, sizeof value);
    return value;
}

// Writes exactly sizeof(T) bytes, so the type deduced at the call has to match the size the option
// checked. Passing a wider type for a 4-byte option would write past the caller's buffer.
template <class T>
void WriteValue(void* pValue, T value)
{
    std::memcpy(pValue, &value, sizeof value);
}

// Writes one byte holding 0 or 1, independent of how the platform stores a bool. This matches the
// size of 1 that the flag options demand.
void WriteFlag(void* pValue, bool value) { *static_cast<uint8_t*>(pValue) = value ? 1 : 0; }

// Switches the dump types off, then, when on, on again; the last answer.
template <size_t N>
[[nodiscard]] int32_t RestartDumps(ITavAudioEngine& engine, const int32_t (&types)[N], bool on)
{
    // Each call overwrites the previous answer. For the playback mix switched on, the order is
    // 0x20 off, 0x100 off, 0x20 on, 0x100 on, and the answer of the last call is returned.
    int32_t answer = 0;
    for (const int32_t type : types)
        answer = engine.EnableDumpFile(type, false);
    // Starts only after the first loop has switched every type off, so no type is running from
    // before when the first is switched on. With on false the answer is that of the last
    // switch-off.
    if (on) {
        for (const int32_t type : types)
            answer = engine.EnableDumpFile(type, true);
    }
    return answer;
}

// The engine's channel manager through the hook; none without a hook.
[[nodiscard]] std::shared_ptr<AudioChannelManagerInterface>
ChannelManager(IZeqAudioInterfaceHook* hook, const std::shared_ptr<ITavAudioEngine>& engine)
{
    // A null result is not yet an error here. The EnableNS cases turn it into the answer -1, while
    // the BNR and SELMO cases use RequiredChannelManager, which also traces the absence.
    return hook ? hook->GetChannelManagerInterfaceV11(engine) : nullptr;
}

// The channel manager of an option that cannot do without it; the line of
// its absence when there is none.
[[nodiscard]] std::shared_ptr<AudioChannelManagerInterface>
RequiredChannelManager(const char* head, IZeqAudioInterfaceHook* hook, const std::shared_ptr<ITavAudioEngine>& engine,
                       const void* object)
{
    auto manager = ChannelManager(hook, engine);
    if (!manager)
        LogNoChannelManager(head, object);
    // Still null after the trace, so the caller has to test it and picks the result code itself;
    // the callers here return ZEQ_E_POINTER.
    return manager;
}

} // namespace

// Takes a single event and needs no engine, unlike the options. The argument is a 4-byte
// timestamp, with its size tested before its pointer, so a null pointer with a wrong size is
// traced as a size error.
ZEQRESULT CZeqRemoteAudioTrack::SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize)
{
    if (event != ZeqTrackEvent_AudioPlaybackTimestamp)
        return ZEQ_E_NOTIMPL;
    constexpr const char* kHead = "CZeqRemoteAudioTrack::SendEvent(ZeqTrackEvent_AudioPlaybackTimestamp)";
    if (uSize != sizeof(uint32_t)) {
        ZEQ_TRACE_ERROR_LINE(kHead << ", Invalid argument, uSize = " << uSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(kHead << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The sync lock guards m_pSyncController and stays held through the call into it, so the
    // controller cannot be exchanged in between. The controller's own lock comes after this one in
    // the lock order; the channel guard comes before it and must not be taken from here on.
    CRkMutexGuard guard(m_mutexAudioTrack);
    // Only the sync source may set the box's common timestamp. Without a controller, or while the
    // track is not the source, the timestamp is dropped and the event still succeeds; the
    // controller's answer is not passed on either.
    if (m_pSyncController && m_bSyncSource.load())
        (void)m_pSyncController->SetCommonTimestamp(WordOf(pValue));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // The locked pointer keeps the engine alive until the option is done, so the steps below can
    // use it by plain reference. Once the engine is gone every option fails here, including those
    // that touch only the track's own fields.
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::SetOption, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    // The hook is owned by this frame and lent to the option step as a raw pointer, which must not
    // be kept beyond the call. It may be null, and each option that uses it decides what that
    // means.
    const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    return SetPlaybackOption(engine, hook.get(), option, pValue, uSize);
}

ZEQRESULT CZeqRemoteAudioTrack::GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::GetOption, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    const auto hook = InterfaceHookFactory<IZeqAudioInterfaceHook>::Create();
    return GetPlaybackOption(engine, hook.get(), option, pValue, uSize);
}

// The three interpretation options: the volume that applies follows
// m_uQVFID4SI, and reaches the channel when there is one.
ZEQRESULT CZeqRemoteAudioTrack::SetInterpretationOption(ITavAudioEngine& engine, ZeqTrackOption option, uint32_t value)
{
    // Read once, so that the test and the engine call use the same id. A negative id means there
    // is no playback channel; the new setting then only stays in the track's fields.
    const int32_t channel = m_iPlaybackChannelID.load();
    switch (option) {
    case ZeqTrackOption_SI_QVFID:
        // Stored before the volume is chosen, because this value decides which of the two kept
        // volumes applies. With a main volume of 65535 and an SI volume of 20000, setting 7 sends
        // 20000 to the channel, and setting 0 afterwards sends 65535 again.
        m_uQVFID4SI = value;
        if (channel >= 0)
            (void)engine.SetPlayChannelVolume(
                value != 0 ? m_uSIChannelVolume.load() : m_uMainChannelVolume.load(), kChannelVolume, channel);
        ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_SI_QVFID") ", CSI = " << value << self(this));
        return ZEQ_S_OK;
    case ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME:
        // Kept in either mode. While m_uQVFID4SI is non-zero the channel is left alone and nothing
        // is traced; the value reaches it when that field goes back to 0.
        m_uMainChannelVolume.store(value);
        if (m_uQVFID4SI == 0 && channel >= 0) {
            (void)engine.SetPlayChannelVolume(value, kChannelVolume, channel);
            ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME") ", volume = " << value
                                                                                                   << self(this));
        }
        return ZEQ_S_OK;
    // Stands for the SI volume, the last of the three options SetPlaybackOption sends here.
    // Another option routed to this method would be stored as that volume, so it needs its own
    // case first.
    default:
        m_uSIChannelVolume.store(value);
        if (m_uQVFID4SI != 0 && channel >= 0) {
            (void)engine.SetPlayChannelVolume(value, kChannelVolume, channel);
            ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME") ", volume = " << value
                                                                                                 << self(this));
        }
        return ZEQ_S_OK;
    }
}

// Each case checks its argument before it changes anything, so a refused call leaves the track and
// the engine as they were. Answers leave in three ways: folded by OkOrFail, unchanged as for BNR,
// SELMO and the key dump, or dropped as for Cid. Keep the way an option already has, since
// applications see the difference.
ZEQRESULT CZeqRemoteAudioTrack::SetPlaybackOption(const std::shared_ptr<ITavAudioEngine>& engine,
                                                  IZeqAudioInterfaceHook* hook, ZeqTrackOption option, void* pValue,
                                                  uint32_t uSize)
{
    switch (option) {
    case ZeqTrackOption_SendingData: {
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_SendingData"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        const uint8_t v = ByteOf(pValue);
        // The flag is stored inverted: the option says whether data flows, the field whether
        // received data is discarded. A byte of 0 sets the field to true. It is atomic because it
        // is set on the application's thread, apart from the thread that receives packets.
        m_bDiscardRecvData.store(v == 0);
        ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_SendingData") ", enable = " << int{v} << self(this));
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_EnableNS: {
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_EnableNS"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        const uint8_t v = ByteOf(pValue);
        ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_EnableNS") << kv("enable", int{v}) << self(this));
        const auto manager = ChannelManager(hook, engine);
        // A missing manager counts as the answer -1, so it takes the same path as a refusal by the
        // engine: one error line and ZEQ_E_FAIL.
        const int32_t answer = manager ? manager->SetPlaybackNREnable(v != 0) : -1;
        if (answer != 0) {
            ZEQ_TRACE_ERROR_LINE(SET_HEAD("ZeqTrackOption_EnableNS") " failed, SetPlaybackNREnable(), err is "
                                 << answer << self(this));
            return ZEQ_E_FAIL;
        }
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_SI_QVFID:
    case ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME:
    case ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME: {
        // Chosen up front so that the shared argument check can name the option actually asked
        // for.
        const char* head = option == ZeqTrackOption_SI_QVFID ? SET_HEAD("ZeqTrackOption_SI_QVFID")
                           : option == ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME
                               ? SET_HEAD("ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME")
                               : SET_HEAD("ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME");
        if (!ArgumentsFit(head, pValue, uSize, 4, this))
            return ZEQ_E_INVALIDARG;
        return SetInterpretationOption(*engine, option, WordOf(pValue));
    }
    case ZeqTrackOption_DE_EnablePlaybackMix_Dumpfile:
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_DE_EnablePlaybackMix_Dumpfile"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        return OkOrFail(RestartDumps(*engine, kPlaybackMixDumps, ByteOf(pValue) != 0));
    case ZeqTrackOption_DE_EnableCaptureDAGC_Dumpfile:
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_DE_EnableCaptureDAGC_Dumpfile"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        return OkOrFail(RestartDumps(*engine, kCaptureDAGCDumps, ByteOf(pValue) != 0));
    case ZeqTrackOption_EnableKey_Dumpfile:
        // Only the pointer is tested here. The size goes on to the audio module unjudged, a size
        // of 0 included.
        if (!pValue) {
            LogInvalidArgument(SET_HEAD("ZeqTrackOption_EnableKey_Dumpfile"), pValue, uSize, this);
            return ZEQ_E_INVALIDARG;
        }
        // Without a hook there is no module to tell, and the option counts as done. With one, the
        // module's answer is returned unchanged.
        return hook ? hook->SetAudioEngineOption(kModuleOptionKeyDump, pValue, uSize) : ZEQ_S_OK;
    case ZeqTrackOption_Cid:
        // A bad argument is refused without a trace line, unlike in the neighbouring cases.
        if (!pValue || uSize == 0 || uSize > kMaxCidSize)
            return ZEQ_E_INVALIDARG;
        // The module's answer is dropped, so ZEQ_S_OK says only that the argument was acceptable,
        // not that the module took the value.
        if (hook)
            (void)hook->SetAudioEngineOption(kModuleOptionCallId, pValue, uSize);
        return ZEQ_S_OK;
    case ZeqTrackOption_SetPlaybackStreamMode:
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_SetPlaybackStreamMode"), pValue, uSize, 4, this))
            return ZEQ_E_INVALIDARG;
        // The word is read unsigned and then taken as signed, so the bytes of 0xFFFFFFFF reach the
        // engine as the mode -1.
        return OkOrFail(engine->SetPlaybackStreamMode(static_cast<int32_t>(WordOf(pValue))));
    case ZeqTrackOption_TrackAudioWithoutDevice:
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_TrackAudioWithoutDevice"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        // Changes the track's own field only; the engine is not called, though it must be alive
        // for SetOption to get this far.
        m_track_audio_no_device = ByteOf(pValue) != 0;
        ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_TrackAudioWithoutDevice") ", m_track_audio_no_device = "
                            << m_track_audio_no_device << self(this));
        return ZEQ_S_OK;
    case ZeqTrackOption_EnableHRTF: {
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_EnableHRTF"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        const uint8_t v = ByteOf(pValue);
        ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_EnableHRTF") << kv("enable", int{v}) << self(this));
        const int32_t answer = engine->SetHRTFStatus(v != 0);
        // Traced before the fold below, which leaves the caller only ZEQ_E_FAIL.
        if (answer != 0)
            ZEQ_TRACE_ERROR_LINE(SET_HEAD("ZeqTrackOption_EnableHRTF") " failed, SetHRTFStatus(), err is "
                                 << answer << self(this));
        return OkOrFail(answer);
    }
    case ZeqTrackOption_UpdateBNRVersion:
    case ZeqTrackOption_EnableSELMO: {
        const bool bnr = option == ZeqTrackOption_UpdateBNRVersion;
        const char* head = bnr ? SET_HEAD("ZeqTrackOption_UpdateBNRVersion") : SET_HEAD("ZeqTrackOption_EnableSELMO");
        if (!ArgumentsFit(head, pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        // Asked for after the argument check, so a bad argument gives ZEQ_E_INVALIDARG even when
        // there is no manager.
        const auto manager = RequiredChannelManager(head, hook, engine, this);
        if (!manager)
            return ZEQ_E_POINTER;
        const bool v = ByteOf(pValue) != 0;
        // The manager's answer is returned as it is, not folded to ZEQ_E_FAIL. UpdateBNRVersion
        // also takes the side, here the playback side.
        return bnr ? manager->UpdateBNRVersion(v, kBNRPlaybackSide) : manager->EnableSELMO(v);
    }
    case ZeqTrackOption_EnableHexel:
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_EnableHexel"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        return ZEQ_S_OK;
    case ZeqTrackOption_SetPlayBackCodecInst: {
        // The size must equal the engine's row exactly, so the application has to be built with
        // the same layout of TavAECodecInst.
        if (!ArgumentsFit(SET_HEAD("ZeqTrackOption_SetPlayBackCodecInst"), pValue, uSize, sizeof(TavAECodecInst), this))
            return ZEQ_E_INVALIDARG;
        // The engine name is held in the row itself: a copy of the row is
        // a copy of its name.
        TavAECodecInst copy;
        // The copy gives the engine an aligned row that it may write to, while the application's
        // buffer stays untouched.
        std::memcpy(&copy, pValue, sizeof copy);
        // A codec the engine cannot play is refused, and the caller is told.
        const int32_t answer = engine->SetPlaybackCodecInst(0, &copy);
        ZEQ_TRACE_INFO_LINE(SET_HEAD("ZeqTrackOption_SetPlayBackCodecInst") << kv("pltype", copy.pltype) << self(this));
        return OkOrFail(answer);
    }
    default:
        // The options common to all tracks go to the media layer. They too need the engine alive,
        // since SetOption has tested it before this point.
        return CZeqMediaTrack<IZeqRemoteAudioTrack>::SetOption(option, pValue, uSize);
    }
}

namespace {
// The channel's volume when there is a channel (kept for later), the kept
// one otherwise.
uint32_t RefreshedVolume(ITavAudioEngine& engine, int32_t channel, std::atomic<uint32_t>& kept)
{
    if (channel >= 0) {
        // Starts from the kept volume, so a query that writes nothing leaves that value standing
        // instead of replacing it with 0.
        uint32_t volume = kept.load();
        (void)engine.GetPlayChannelVolume(&volume, kChannelVolume, channel);
        kept.store(volume);
    }
    return kept.load();
}
} // namespace

// The counterpart of SetInterpretationOption. A volume can be read only in the mode it applies to,
// and the wrong mode is answered with ZEQ_E_INVALIDARG before anything is written. With
// m_uQVFID4SI at 7, for example, the SI volume is readable and the main volume is not.
ZEQRESULT CZeqRemoteAudioTrack::GetInterpretationOption(ITavAudioEngine& engine, ZeqTrackOption option, void* pValue)
{
    const int32_t channel = m_iPlaybackChannelID.load();
    switch (option) {
    case ZeqTrackOption_SI_QVFID:
        WriteValue(pValue, uint32_t{m_uQVFID4SI});
        return ZEQ_S_OK;
    case ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME: {
        if (m_uQVFID4SI != 0)
            return ZEQ_E_INVALIDARG;
        const uint32_t volume = RefreshedVolume(engine, channel, m_uMainChannelVolume);
        WriteValue(pValue, volume);
        ZEQ_TRACE_INFO_LINE(GET_HEAD("ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME") ", volume = " << volume << self(this));
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME: {
        if (m_uQVFID4SI == 0)
            return ZEQ_E_INVALIDARG;
        const uint32_t volume = RefreshedVolume(engine, channel, m_uSIChannelVolume);
        WriteValue(pValue, volume);
        ZEQ_TRACE_INFO_LINE(GET_HEAD("ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME") ", volume = " << volume << self(this));
        return ZEQ_S_OK;
    }
    // Stands for the SI channel level, the only other option sent here. Without a channel the
    // caller receives -127.0 together with ZEQ_S_OK, so the value itself has to be looked at.
    default: {
        if (m_uQVFID4SI == 0)
            return ZEQ_E_INVALIDARG;
        float level = kNoLevel;
        if (channel >= 0)
            (void)engine.GetPlaybackVoiceDBLevel(&level, channel);
        WriteValue(pValue, level);
        return ZEQ_S_OK;
    }
    }
}

ZEQRESULT CZeqRemoteAudioTrack::GetPlaybackOption(const std::shared_ptr<ITavAudioEngine>& engine,
                                                  IZeqAudioInterfaceHook* hook, ZeqTrackOption option, void* pValue,
                                                  uint32_t uSize)
{
    // One reading serves the whole query; the cases that need a channel test it for being
    // negative.
    const int32_t channel = m_iPlaybackChannelID.load();
    switch (option) {
    case ZeqTrackOption_SendingData: {
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_SendingData"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        // Undoes the inversion of the setter: the option reads 1 while received data is not
        // discarded.
        const bool sending = !m_bDiscardRecvData.load();
        WriteFlag(pValue, sending);
        ZEQ_TRACE_INFO_LINE(GET_HEAD("ZeqTrackOption_SendingData") ", enable = " << sending << self(this));
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_EnableNS: {
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_EnableNS"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        bool enabled = false;
        const auto manager = ChannelManager(hook, engine);
        const int32_t answer = manager ? manager->GetPlaybackNREnable(&enabled) : -1;
        // The caller's byte is written only on success and otherwise keeps what it held. The trace
        // line follows in both cases and shows the local value, which starts as false.
        if (answer == 0)
            WriteFlag(pValue, enabled);
        ZEQ_TRACE_INFO_LINE(GET_HEAD("ZeqTrackOption_EnableNS") << kv("enable", enabled) << self(this));
        return OkOrFail(answer);
    }
    case ZeqTrackOption_SI_QVFID:
    case ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME:
    case ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME:
    case ZeqTrackOption_SI_SIAUDIOCHANNELLEVEL: {
        const char* head =
            option == ZeqTrackOption_SI_QVFID                    ? GET_HEAD("ZeqTrackOption_SI_QVFID")
            : option == ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME ? GET_HEAD("ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME")
            : option == ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME   ? GET_HEAD("ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME")
                                                                 : GET_HEAD("ZeqTrackOption_SI_SIAUDIOCHANNELLEVEL");
        if (!ArgumentsFit(head, pValue, uSize, 4, this))
            return ZEQ_E_INVALIDARG;
        return GetInterpretationOption(*engine, option, pValue);
    }
    case ZeqTrackOption_GetPlaybackStreamMode: {
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_GetPlaybackStreamMode"), pValue, uSize, 4, this))
            return ZEQ_E_INVALIDARG;
        int32_t mode = 0;
        const int32_t answer = engine->GetPlaybackStreamMode(&mode);
        // On failure the buffer stays as the caller left it, so the 0 the local starts with is
        // never mistaken for a mode.
        if (answer == 0)
            WriteValue(pValue, mode);
        return OkOrFail(answer);
    }
    case ZeqTrackOption_GetFrameSNRVal: {
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_GetFrameSNRVal"), pValue, uSize, sizeof(double), this))
            return ZEQ_E_INVALIDARG;
        double snr = kNoSNR;
        if (channel >= 0)
            (void)engine->GetFrameSNR(channel, &snr);
        WriteValue(pValue, snr);
        // The value is written in either case, and the result tells whether it is a reading.
        // Without a channel the caller gets -127.0 and ZEQ_S_FALSE; an SNR of -12.5 gives
        // ZEQ_S_OK. The comparison is strict, so exactly -127.0 counts as no reading.
        return snr > kNoSNR ? ZEQ_S_OK : ZEQ_S_FALSE;
    }
    case ZeqTrackOption_PlaybackEnergy: {
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_PlaybackEnergy"), pValue, uSize, 4, this))
            return ZEQ_E_INVALIDARG;
        if (channel < 0)
            return ZEQ_E_FAIL;
        uint32_t energy = 0;
        const int32_t answer = engine->GetPlaybackEnergy(channel, &energy);
        if (answer == 0)
            WriteValue(pValue, energy);
        return OkOrFail(answer);
    }
    case ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow:
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow"), pValue, uSize,
                          sizeof(_tagAudioConcealmentMetrics), this))
            return ZEQ_E_INVALIDARG;
        // The query clears the released-channel totals it reads, so each call opens a new interval
        // and two callers would split the figures between them. The structure is filled in place,
        // so the pointer must be aligned for it as well as having the exact size.
        QueryConcealmentMetrics(*engine, *static_cast<_tagAudioConcealmentMetrics*>(pValue));
        return ZEQ_S_OK;
    case ZeqTrackOption_TrackAudioWithoutDevice:
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_TrackAudioWithoutDevice"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        WriteFlag(pValue, m_track_audio_no_device);
        return ZEQ_S_OK;
    case ZeqTrackOption_EnableHRTF: {
        if (!ArgumentsFit(GET_HEAD("ZeqTrackOption_EnableHRTF"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        bool enabled = false;
        const int32_t answer = engine->GetHRTFStatus(&enabled);
        if (answer == 0)
            WriteFlag(pValue, enabled);
        return OkOrFail(answer);
    }
    case ZeqTrackOption_GetPlaybackDAGC_Statistics:
        if (!ArgumentsFit(
                GET_HEAD("ZeqTrackOption_GetPlaybackDAGC_Statistics"), pValue, uSize, kDAGCStatisticsSize, this))
            return ZEQ_E_INVALIDARG;
        // The engine writes straight into the caller's buffer, which the check has fixed at 8
        // bytes, and its answer is returned unfolded.
        return engine->GetDAGCStatistics(kDAGCPlaybackSide, pValue, kDAGCStatisticsSize);
    case ZeqTrackOption_UpdateBNRVersion:
    case ZeqTrackOption_EnableSELMO: {
        const bool bnr = option == ZeqTrackOption_UpdateBNRVersion;
        const char* head = bnr ? GET_HEAD("ZeqTrackOption_UpdateBNRVersion") : GET_HEAD("ZeqTrackOption_EnableSELMO");
        if (!ArgumentsFit(head, pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        const auto manager = RequiredChannelManager(head, hook, engine, this);
        if (!manager)
            return ZEQ_E_POINTER;
        bool value = false;
        const int32_t answer = bnr ? manager->GetBNRVersion(&value, kBNRPlaybackSide) : manager->GetSELMOStatus(&value);
        // Written whatever the answer is, unlike the EnableNS and HRTF queries. The caller should
        // read the result first, since the byte may only be the false it started from.
        WriteFlag(pValue, value);
        return answer;
    }
    case ZeqTrackOption_Cid:
        return pValue && uSize != 0 ? ZEQ_S_OK : ZEQ_E_INVALIDARG;
    // Other options are refused here; unlike the setter, the reader does not pass them on to the
    // media layer.
    default:
        return ZEQ_E_INVALIDARG;
    }
}

} // namespace zeq
