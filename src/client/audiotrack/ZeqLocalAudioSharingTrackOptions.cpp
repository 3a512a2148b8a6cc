// The sharing track's options: sending, stream ids, echo cancellation, the
// encoder rate, FEC, the channel manager's sharing and transport modes, the
// stereo subscription of content audio and the hexel permission. Values the
// track does not name are refused; nothing goes on to the media layer.
#include <cstring>

#include "ZeqLocalAudioSharingTrack.h"
#include "ZeqLocalAudioTrackOptionRows.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// Both macros build their text by joining adjacent string literals, so name must itself be a
// literal. SHARING_SET("ZeqTrackOption_VID") becomes one constant, which SetSharingMode and
// GetOption can keep as a plain const char* without building a string.
#define SHARING_SET(name) "CZeqLocalAudioSharingTrack::SetOption(" name ")"
#define SHARING_GET(name) "CZeqLocalAudioSharingTrack::GetOption(" name ")"

// The pltype for which GetBandwidth reckons from the codec rate instead of giving the default.
constexpr int32_t kOpusCodecId = 101;
// 9 * 1024 = 9216 bytes, what GetBandwidth answers for every codec other than kOpusCodecId.
constexpr uint32_t kDefaultBandwidth = 9 * 1024;

// Copies the bytes out instead of casting the pointer, because the caller's buffer need not be
// aligned for T. It tests neither pointer nor size, so the caller must have done both before.
template <class T>
T ReadValue(const void* pValue)
{
    T value{};
    std::memcpy(&value, pValue, sizeof value);
    return value;
}

// The VID list record: a count at byte 0, the list pointer at byte 8.
struct VidList {
    // One byte, so a single call can name 255 ids at most.
    uint8_t count;
    // Spells out the gap that puts the pointer at byte 8, so the layout does not rest on padding
    // alone.
    uint8_t reserved[7];
    const uint8_t* vids;
};
// 1 + 7 + 8 = 16 holds only with eight-byte pointers. A target with shorter ones stops compiling
// here instead of misreading the caller's record. The VID case demands the same size of uSize.
static_assert(sizeof(VidList) == 16, "the VID list record is 16 bytes");

} // namespace

// Each case tests its arguments before it passes the value to the transport, the engine or the
// channel manager. Since the engine is locked before the switch, an expired engine makes every
// option fail with ZEQ_E_FAIL, even one that does not use it, such as ZeqTrackOption_EnableHexel.
// GetOption has no such gate.
ZEQRESULT CZeqLocalAudioSharingTrack::SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // The locked pointer keeps the engine alive until this call returns, even if its other owners
    // let go of it meanwhile.
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::SetOption  m_pEngine expired!" << self(this));
        return ZEQ_E_FAIL;
    }
    switch (option) {
    case ZeqTrackOption_SendingData: {
        // Read once: UnInit may let go of the transport meanwhile.
        const auto transport = m_pRecordTransport.Load();
        // Without a transport there is no flag to write, so the option is refused as an invalid
        // argument and not remembered for a later transport.
        if (!transport || !pValue || uSize != 1) {
            LogInvalidArgument(SHARING_SET("ZeqTrackOption_SendingData"), pValue, uSize, this);
            return ZEQ_E_INVALIDARG;
        }
        const bool enable = ReadValue<bool>(pValue);
        // The option says "send" and the flag says "stop", hence the negation: enable = true
        // stores false. GetOption negates once more to give the caller's own value back.
        transport->m_bStopSending.store(!enable);
        ZEQ_TRACE_INFO_LINE(
            "CZeqLocalAudioSharingTrack::SetOption(ZeqTrackOption_SendingData), enable = " << enable << self(this));
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_VID: {
        if (!ArgumentsFit(SHARING_SET("ZeqTrackOption_VID"), pValue, uSize, sizeof(VidList), this))
            return ZEQ_E_INVALIDARG;
        const auto list = ReadValue<VidList>(pValue);
        // ZEQ_S_OK here means only that the record had the right size; without a transport the ids
        // are not kept.
        if (const auto transport = m_pRecordTransport.Load())
            transport->SetVid(list.vids, list.count);
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_EnableEC:
        if (!ArgumentsFit(SHARING_SET("ZeqTrackOption_EnableEC"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        // A missing channel manager is no error, and the manager's own answer is not passed on.
        if (m_channelMgr)
            (void)m_channelMgr->SetSharingECStatus(ReadValue<bool>(pValue));
        return ZEQ_S_OK;
    case ZeqTrackOption_EncodedBandwidth: {
        // The value is read only when it is there.
        if (!ArgumentsFit(SHARING_SET("ZeqTrackOption_EncodedBandwidth"), pValue, uSize, 4, this, true))
            return ZEQ_E_INVALIDARG;
        const auto rate = ReadValue<uint32_t>(pValue);
        ZEQRESULT result = ZEQ_S_OK;
        // An id of -1 means there is no record channel. The rate is then only traced and the call
        // succeeds; with a channel, the engine's answer is returned unchanged.
        if (m_iChannelId_Record != -1)
            result = engine->SetEncodedBandwidth(m_iChannelId_Record, rate);
        ZEQ_TRACE_INFO_LINE(
            "CZeqLocalAudioSharingTrack::SetOption(ZeqTrackOption_EncodedBandwidth), m_CodecChannelId = "
            << m_iChannelId_Record << " , encode fs = " << rate << self(this));
        return result;
    }
    case ZeqTrackOption_EnableFEC:
        return SetEnableFEC(pValue, uSize);
    // Both modes take the same path, and SetSharingMode tells them apart by the option it is
    // given.
    case ZeqTrackOption_AudioSharingMode:
    case ZeqTrackOption_AudioSharingTransportMode:
        return SetSharingMode(option, pValue, uSize);
    case ZeqTrackOption_AudioSharingSubscribeStereo: {
        if (!ArgumentsFit(SHARING_SET("ZeqTrackOption_AudioSharingSubscribeStereo"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        const bool enable = ReadValue<bool>(pValue);
        const int32_t answer = engine->SetContentAudioSubscribeStereo(enable);
        ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::SetOption(ZeqTrackOption_AudioSharingSubscribeStereo), "
                            "SetContentAudioSubscribeStereo()"
                            << ", "
                            << "enable"
                            << "=" << enable << ", result = " << answer << self(this));
        // An engine that cannot subscribe in stereo says so to the caller.
        return answer == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
    }
    case ZeqTrackOption_EnableHexel:
        if (!ArgumentsFit(SHARING_SET("ZeqTrackOption_EnableHexel"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        // Only the flag changes at this point; the engine is not told.
        m_bEnableHexel = ReadValue<bool>(pValue);
        return ZEQ_S_OK;
    default:
        return ZEQ_E_INVALIDARG;
    }
}

// FEC is set on the record channel in the engine and no copy is kept in the track, so the call is
// refused while m_iChannelId_Record is -1. EncodedBandwidth differs: it succeeds without a
// channel. Any engine answer but 0 becomes ZEQ_E_FAIL.
ZEQRESULT CZeqLocalAudioSharingTrack::SetEnableFEC(void* pValue, uint32_t uSize)
{
    if (!pValue || uSize != 1 || m_iChannelId_Record == -1) {
        ZEQ_TRACE_ERROR_LINE(SHARING_SET("ZeqTrackOption_EnableFEC")
                             << ", Invalid paramters, pValue = " << static_cast<const void*>(pValue)
                             << ", uSize = " << uSize << ", m_CodecChannelId = " << m_iChannelId_Record << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // SetOption holds the engine already but does not hand it over, so a reference of its own is
    // taken here.
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::SetOption(ZeqTrackOption_EnableFEC), pEngine == nullptr"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    const bool enable = ReadValue<bool>(pValue);
    const int32_t answer = engine->SetFECStatus(m_iChannelId_Record, enable);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::SetOption(ZeqTrackOption_EnableFEC), SetFECStatus()"
                        << ", m_CodecChannelId = " << m_iChannelId_Record << ", "
                        << "enable"
                        << "=" << enable << ", result = " << answer << self(this));
    return answer == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqLocalAudioSharingTrack::SetSharingMode(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    const bool transportMode = option == ZeqTrackOption_AudioSharingTransportMode;
    const char* head = transportMode ? SHARING_SET("ZeqTrackOption_AudioSharingTransportMode")
                                     : SHARING_SET("ZeqTrackOption_AudioSharingMode");
    // This option needs the channel manager, unlike ZeqTrackOption_EnableEC, which succeeds
    // without one.
    if (!m_channelMgr || !pValue || uSize != 4) {
        LogInvalidArgument(head, pValue, uSize, this);
        return ZEQ_E_INVALIDARG;
    }
    const auto mode = ReadValue<uint32_t>(pValue);
    // The manager takes a signed mode, while the caller's four bytes and the kept copy are
    // unsigned.
    const int32_t answer = transportMode ? m_channelMgr->SetAudioSharingTransportMode(static_cast<int32_t>(mode))
                                         : m_channelMgr->SetAudioSharingMode(static_cast<int32_t>(mode));
    // A reference, so that the one assignment below reaches whichever member belongs to the
    // option.
    uint32_t& kept = transportMode ? m_eAudioSharingTransportMode : m_eAudioSharingMode;
    // GetOption answers from the kept copy and does not ask the manager, so the copy may change
    // only once the manager has accepted the mode. With 1 kept and 2 refused, the member and the
    // trace line still say 1, and the caller gets the manager's code.
    if (answer == 0)
        kept = mode;
    ZEQ_TRACE_INFO_LINE(head << ", mode = " << kept << self(this));
    return answer;
}

ZEQRESULT CZeqLocalAudioSharingTrack::GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    switch (option) {
    case ZeqTrackOption_SendingData: {
        const auto transport = m_pRecordTransport.Load();
        if (!transport || !pValue || uSize != 1) {
            LogInvalidArgument(SHARING_GET("ZeqTrackOption_SendingData"), pValue, uSize, this);
            return ZEQ_E_INVALIDARG;
        }
        const bool enable = !transport->m_bStopSending.load();
        std::memcpy(pValue, &enable, sizeof enable);
        ZEQ_TRACE_INFO_LINE(
            "CZeqLocalAudioSharingTrack::GetOption(ZeqTrackOption_SendingData), enable = " << enable << self(this));
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_Bandwidth:
        return GetBandwidth(pValue, uSize);
    case ZeqTrackOption_EnableEC: {
        if (!ArgumentsFit(SHARING_GET("ZeqTrackOption_EnableEC"), pValue, uSize, 1, this))
            return ZEQ_E_INVALIDARG;
        // Without a channel manager the answer is "off" and not an error.
        const bool enable = m_channelMgr && m_channelMgr->GetSharingECStatus();
        std::memcpy(pValue, &enable, sizeof enable);
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_EnableFEC:
        return GetEnableFEC(pValue, uSize);
    case ZeqTrackOption_AudioSharingMode:
    case ZeqTrackOption_AudioSharingTransportMode: {
        const bool transportMode = option == ZeqTrackOption_AudioSharingTransportMode;
        const char* head = transportMode ? SHARING_GET("ZeqTrackOption_AudioSharingTransportMode")
                                         : SHARING_GET("ZeqTrackOption_AudioSharingMode");
        if (!ArgumentsFit(head, pValue, uSize, 4, this))
            return ZEQ_E_INVALIDARG;
        // This is the last mode the manager accepted, so it can be read even without a manager.
        const uint32_t mode = transportMode ? m_eAudioSharingTransportMode : m_eAudioSharingMode;
        std::memcpy(pValue, &mode, sizeof mode);
        ZEQ_TRACE_INFO_LINE(head << ", mode = " << mode << self(this));
        return ZEQ_S_OK;
    }
    default:
        return ZEQ_E_INVALIDARG;
    }
}

ZEQRESULT CZeqLocalAudioSharingTrack::GetEnableFEC(void* pValue, uint32_t uSize)
{
    if (!pValue || uSize != 1 || m_iChannelId_Record == -1) {
        ZEQ_TRACE_ERROR_LINE(SHARING_GET("ZeqTrackOption_EnableFEC")
                             << ", Invalid paramters"
                             << ", pValue = " << static_cast<const void*>(pValue) << ", uSize = " << uSize
                             << ", m_CodecChannelId = " << m_iChannelId_Record << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::GetOption(ZeqTrackOption_EnableFEC), pEngine == nullptr"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    // Gives the trace line and the copy below a defined value should the engine fail without
    // writing one.
    bool enable = false;
    const int32_t answer = engine->GetFECStatus(m_iChannelId_Record, &enable);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::GetOption(ZeqTrackOption_EnableFEC), GetFECStatus()"
                        << ", m_CodecChannelId = " << m_iChannelId_Record << ", "
                        << "enable"
                        << "=" << enable << ", result = " << answer << self(this));
    // The byte is written even when the engine reports a failure, so the caller has to look at the
    // returned code before using it.
    std::memcpy(pValue, &enable, sizeof enable);
    return answer == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

// The encoder's bandwidth estimate in bytes: 9 KiB, or for Opus the codec
// rate in KiB plus 2 KiB. The third field is the caller's.
ZEQRESULT CZeqLocalAudioSharingTrack::GetBandwidth(void* pValue, uint32_t uSize)
{
    // Twelve bytes are three uint32_t fields, of which the first two are written below.
    if (uSize != 12) {
        ZEQ_TRACE_ERROR_LINE(SHARING_GET("ZeqTrackOption_Bandwidth")
                             << ", Invalid argument, uSize = " << 12 << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(SHARING_GET("ZeqTrackOption_Bandwidth")
                             << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    uint32_t bandwidth = kDefaultBandwidth;
    // A copy of the whole record, so that pltype and rate come from the same codec even if another
    // one is stored meanwhile.
    const TavAECodecInst record = CodecRecord();
    // Times 0.125 turns bits into bytes, / 1000 gives thousands, and the sum with 2 is scaled by
    // 1024. A rate of 64000 gives 8 + 2 = 10, so 10240; a rate of 24000 gives 3 + 2 = 5, so 5120.
    // Fractions survive until the final cast cuts them off.
    if (record.pltype == kOpusCodecId)
        bandwidth = static_cast<uint32_t>((static_cast<double>(record.rate) * 0.125 / 1000.0 + 2.0) * 1024.0);
    auto* fields = static_cast<uint8_t*>(pValue);
    // The same estimate goes to bytes 0 and 4, by memcpy since the buffer may be unaligned; bytes
    // 8 to 11 are not touched.
    std::memcpy(fields, &bandwidth, sizeof bandwidth);
    std::memcpy(fields + sizeof bandwidth, &bandwidth, sizeof bandwidth);
    return ZEQ_S_OK;
}

} // namespace zeq
