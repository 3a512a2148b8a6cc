// Options of the external-input video track: the dispatch, the common checks
// and the options that store a flag, switch the processing object or set a
// plain source-channel switch. The encoder options are in
// ZeqLocalVideoExternalTrackEncoderOptions.cpp.
#include <cstring>
#include <memory>
#include <optional>
#include <shared_mutex>

#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqOptionFlag.h"
#include "ZeqVideoSendOptions.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

// Source-channel parameters of these options.
constexpr int32_t kParamMeetingQuality = 3;
constexpr int32_t kParam1080P = 34;
constexpr int32_t kParamStrategy = 48;
constexpr int32_t kParam4K = 57;
// Processing parameters.
constexpr int32_t kProcessingLandscapeForce = 1;
constexpr int32_t kProcessingFaceDetect = 10;
constexpr int32_t kProcessingResizeMethod = 17;
// The same number as kParam1080P without a clash: this one goes to the video processor's
// SetOption, the other to the source channel through SetChannelParam.
constexpr int32_t kProcessingAdjustContrast = 34;
// Inclusive limit: SetCidOption takes 1 to 127 bytes and refuses 128.
constexpr uint32_t kMaxCidSize = 127;

// Reads without any check, so the value must have passed CheckOptionValue first. The byte comes
// back as given, so a 2 stays 2 until a caller compares it with zero.
uint8_t ByteOf(const void* pValue) { return *static_cast<const uint8_t*>(pValue); }

// Copying the bytes avoids reading through a cast pointer that may be misaligned for V. V must be
// trivially copyable, and the caller must already have checked that pValue holds sizeof(V) bytes.
template <class V>
V ValueOf(const void* pValue)
{
    V value;
    std::memcpy(&value, pValue, sizeof value);
    return value;
}

} // namespace

// The setters below treat any nonzero result as a refusal and return it before they touch pValue
// or change a member.
ZEQRESULT CZeqLocalVideoExternalTrack::CheckOptionValue(const char* name, const void* pValue, uint32_t uSize,
                                                        uint32_t uRequired, ZEQRESULT nullResult)
{
    return SendOptions().CheckValue(name, pValue, uSize, uRequired, nullResult);
}

bool CZeqLocalVideoExternalTrack::HasOptionChannel(const char* name) { return SendOptions().HasChannel(name); }

ZEQRESULT CZeqLocalVideoExternalTrack::SetChannelParam(const char* name, const char* callText, int32_t param,
                                                       int64_t value, void* data, uint32_t size)
{
    return SendOptions().SetChannelParam(name, callText, param, value, data, size);
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // Each step reads the channel with a reference of its own: no hold of
    // the channel's lock lasts across a call out of the track.
    if (const std::optional<ZEQRESULT> shared =
            SendOptions().SetSharedOption(eOption, pValue, uSize, {m_stEncodedParameter, m_mutexStats}))
        return *shared;
    // Reached only when SetSharedOption returned an empty optional, meaning the option is not one
    // of the shared ones. An optional that holds ZEQ_S_OK still counts as an answer and has
    // already ended the call, so a case added here for a shared option would never run.
    switch (eOption) {
    case ZeqTrackOption_VideoQuality:
        return SetVideoQuality(pValue, uSize);
    case ZeqTrackOption_EnableFaceDetect:
        return SetFaceDetect(pValue, uSize);
    case ZeqTrackOption_EnableHardwareVideoCapencoder:
        return SetHardwareEncoder(pValue, uSize);
    case ZeqTrackOption_LandscapeForce:
        return SetLandscapeForce(pValue, uSize);
    case ZeqTrackOption_EnableCVO:
    case ZeqTrackOption_CaptureStartAsync:
    case ZeqTrackOption_IsActiveLocalVideoExternalTrack:
        return SetStoredFlag(eOption, pValue, uSize);
    case ZeqTrackOption_Enable1080P:
        return SetChannelSwitch("ZeqTrackOption_Enable1080P", kParam1080P, pValue, uSize);
    case ZeqTrackOption_Enable4KP:
        return SetChannelSwitch("ZeqTrackOption_Enable4KP", kParam4K, pValue, uSize);
    case ZeqTrackOption_VideoStrategy:
        return SetVideoStrategy(pValue, uSize);
    case ZeqTrackOption_EnableAdjustContrast:
        return SetAdjustContrast(pValue, uSize);
    case ZeqTrackOption_SendingData:
        return SetSendingData(pValue, uSize);
    case ZeqTrackOption_Cid:
        return SetCidOption(pValue, uSize);
    case ZeqTrackOption_VideoResizeMethod:
        return SetResizeMethod(pValue, uSize);
    default:
        return VideoLayer::SetOption(eOption, pValue, uSize);
    }
}

// The live state is tested first, so a live track refuses even a malformed value with ZEQ_E_FAIL.
// After that the value is checked, stored and then sent to the channel.
ZEQRESULT CZeqLocalVideoExternalTrack::SetVideoQuality(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoQuality";
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoQuality) state fail. "
                             "Invalid in LIVE state"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(_tagVideoQuality)))
        return checked;
    _tagVideoQuality quality = ValueOf<_tagVideoQuality>(pValue);
    // The whole record goes to the channel, so whatever the caller left in the reserved bytes is
    // cleared. Only the local copy changes; the caller's buffer is left alone.
    std::memset(quality.aReserved, 0, sizeof quality.aReserved);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoQuality), quality_type = "
                        << quality.eQualityType << self(this));
    // Stored before the channel is looked up, and not undone afterwards: the new quality stays in
    // the member even when the call then answers ZEQ_E_POINTER or the channel refuses it.
    m_eVideoQuality = static_cast<int32_t>(quality.eQualityType);
    if (!HasOptionChannel(kName))
        return ZEQ_E_POINTER;
    // The quality type travels twice, as the integer value and inside the record, both from the
    // same local copy.
    return SetChannelParam(
        kName,
        ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_MEETING_QUALITY, q_type, &quality, sizeof(quality)) return ",
        kParamMeetingQuality, quality.eQualityType, &quality, sizeof quality);
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetFaceDetect(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_EnableFaceDetect", pValue, uSize, 1))
        return checked;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_EnableFaceDetect) enable face detect = "
                        << static_cast<int>(ByteOf(pValue)) << self(this));
    // Any nonzero byte turns the flag on, and the processor is then given a clean 0 or 1: a 5 is
    // stored as true and passed on as 1.
    m_bEnableFaceDetect = ByteOf(pValue) != 0;
    uint8_t flag = m_bEnableFaceDetect ? 1 : 0;
    // The processor's answer is dropped on purpose of the cast, so a refusal changes neither the
    // stored flag nor the result. Without a processor the flag is only stored.
    if (m_pVideoProcessor)
        (void)m_pVideoProcessor->SetOption(kProcessingFaceDetect, &flag, 1);
    return ZEQ_S_OK;
}

// Unlike SetVideoQuality, the live state is only traced here and does not refuse the change. The
// first trace comes before the value check, so it must not read pValue.
ZEQRESULT CZeqLocalVideoExternalTrack::SetHardwareEncoder(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_EnableHardwareVideoCapencoder";
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder), "
                        "ZeqTrackState_Live ="
                        << static_cast<int32_t>(ZeqTrackState_Live) << ",m_eState=" << static_cast<int32_t>(m_eState)
                        << self(this));
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
        return checked;
    // Remembered for KeptIfTaken at the end, and so read before the two stores below overwrite the
    // member.
    const bool before = m_bEnableHardwareAccelerator;
    m_bEnableHardwareAccelerator = ByteOf(pValue) != 0;
    // A request to enable holds only where hardware H.264 is supported. Request 1 without support:
    // the flag becomes false, the member is stored as false and the channel is sent 0, so the
    // caller gets no error for the missing support. Request 0 skips the support query altogether.
    const bool flag = m_bEnableHardwareAccelerator && HardwareH264Supported();
    m_bEnableHardwareAccelerator = flag;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder), "
                        "try HW ? "
                        << flag << self(this));
    // Init hands the stored flag to the channel it makes.
    if (!SourceChannelRef())
        return ZEQ_S_OK;
    // The member already holds the new value, and a refusal by the channel puts back the earlier
    // one. If it was true and a request for 0 is refused, it reads true again and the caller gets
    // the refusal.
    return KeptIfTaken(
        m_bEnableHardwareAccelerator, before,
        SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_HARDWARE_ACCELERATOR, ulValue, NULL, 0) return ",
                        kodo::VYR_HARDWARE_ACCELERATOR, flag ? 1 : 0, nullptr, 0));
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetLandscapeForce(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_LandscapeForce", pValue, uSize, 1))
        return checked;
    // Must be read before the store on the next line, or a refusal by the processor would have
    // nothing to go back to.
    const bool before = m_bLandscapeForce;
    m_bLandscapeForce = ByteOf(pValue) != 0;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_LandscapeForce) = " << m_bLandscapeForce
                                                                                                   << self(this));
    // Without a processor nobody can refuse, so the stored flag stands and the call succeeds.
    if (!m_pVideoProcessor)
        return ZEQ_S_OK;
    uint8_t flag = m_bLandscapeForce ? 1 : 0;
    return KeptIfTaken(m_bLandscapeForce, before, m_pVideoProcessor->SetOption(kProcessingLandscapeForce, &flag, 1));
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetAdjustContrast(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_EnableAdjustContrast", pValue, uSize, 1))
        return checked;
    const bool before = m_bEnableAdjustContrast;
    m_bEnableAdjustContrast = ByteOf(pValue) != 0;
    if (!m_pVideoProcessor)
        return ZEQ_S_OK;
    uint8_t flag = m_bEnableAdjustContrast ? 1 : 0;
    const int32_t ret = m_pVideoProcessor->SetOption(kProcessingAdjustContrast, &flag, 1);
    // Traced before KeptIfTaken runs, so the line shows the value asked for, even if the processor
    // refused it and the old one is about to return. Without a processor this line is not reached.
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_EnableAdjustContrast), "
                        "m_bEnableAdjustContrast = "
                        << m_bEnableAdjustContrast << self(this));
    return KeptIfTaken(m_bEnableAdjustContrast, before, ret);
}

// The four bytes are taken as an int32_t with no range check. GetOption gives the same four bytes
// back from m_eVideoResizeMethod.
ZEQRESULT CZeqLocalVideoExternalTrack::SetResizeMethod(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_VideoResizeMethod", pValue, uSize, 4))
        return checked;
    const auto method = ValueOf<int32_t>(pValue);
    ZEQ_TRACE_INFO_LINE(
        "CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoResizeMethod) method = " << method << self(this));
    // The processor gets the caller's own buffer, and its answer is ignored: the method is stored
    // below whatever it says, unlike the landscape and contrast flags, which go back on a refusal.
    if (m_pVideoProcessor)
        (void)m_pVideoProcessor->SetOption(kProcessingResizeMethod, pValue, 4);
    m_eVideoResizeMethod = method;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetChannelSwitch(const char* name, int32_t param, void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue(name, pValue, uSize, 1))
        return checked;
    // Kept as the raw byte, not reduced to 0 or 1: a 2 reaches the channel as 2.
    const uint8_t flag = ByteOf(pValue);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(" << name << ") = " << static_cast<int>(flag)
                                                                  << self(this));
    // Succeeds without a channel. This method keeps no copy of the switch, so the value has no
    // later effect through it.
    if (!SourceChannelRef())
        return ZEQ_S_OK;
    // The engine's contract: no record, with a size of 8.
    return SetChannelParam(name, nullptr, param, flag, nullptr, 8);
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetVideoStrategy(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_VideoStrategy";
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, sizeof(ZeqVideoStrategyParam)))
        return checked;
    // A missing channel is traced but still answered with ZEQ_S_OK, so the result alone does not
    // tell a caller that the strategy reached the channel.
    if (!SourceChannelRef()) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoStrategy) does not succeed, "
                            "no VideoSourceChannel"
                            << self(this));
        return ZEQ_S_OK;
    }
    ZeqVideoStrategyParam strategy = ValueOf<ZeqVideoStrategyParam>(pValue);
    // The integer value is always 0 here, and the strategy itself travels in the record. A local
    // copy is passed because the call takes a non-const pointer, which keeps the caller's buffer
    // out of it.
    const ZEQRESULT ret = SetChannelParam(kName, nullptr, kParamStrategy, 0, &strategy, sizeof strategy);
    // Written whether or not the channel took the strategy; the outcome is only in the returned
    // result.
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoStrategy) Id="
                        << strategy.Id << ", value=" << strategy.value << self(this));
    return ret;
}

// Takes just the three options SetOption routes here and calls neither the channel nor the
// processor. The name lookup and the switch both treat whatever is left as the active flag, so a
// fourth option routed here needs its own branch in each, or it would overwrite that flag.
ZEQRESULT CZeqLocalVideoExternalTrack::SetStoredFlag(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    const char* name = eOption == ZeqTrackOption_EnableCVO           ? "ZeqTrackOption_EnableCVO"
                       : eOption == ZeqTrackOption_CaptureStartAsync ? "ZeqTrackOption_CaptureStartAsync"
                                                                     : "ZeqTrackOption_IsActiveLocalVideoExternalTrack";
    if (const ZEQRESULT checked = CheckOptionValue(name, pValue, uSize, 1))
        return checked;
    const bool flag = ByteOf(pValue) != 0;
    switch (eOption) {
    case ZeqTrackOption_EnableCVO:
        m_bEnableCVO = flag;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_EnableCVO) = " << m_bEnableCVO
                                                                                                  << self(this));
        break;
    case ZeqTrackOption_CaptureStartAsync:
        m_bCaptureStartAsync = flag;
        break;
    default:
        // ReadBandwidth looks at this flag: while it is false, the first two bandwidth words read
        // as zero.
        m_bIsActiveLocalVideoExternalTrack = flag;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption ZeqTrackOption_IsActiveLocalVideoExternalTrack="
                            << flag << self(this));
        break;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetSendingData(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_SendingData", pValue, uSize, 1))
        return checked;
    const bool sending = ByteOf(pValue) != 0;
    // A repeated value ends here, so the channel is not asked to start or stop sending a second
    // time. It also guarantees that the old value is the opposite of the new one, which the last
    // line depends on.
    if (sending == m_bSendingData.load())
        return ZEQ_S_OK;
    // Stored before the state is looked at, so that a track that is not yet live has the value
    // ready for Start.
    m_bSendingData = sending;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_SendingData), m_bSendingData="
                        << sending << ",m_eState=" << static_cast<int32_t>(m_eState) << self(this));
    // While not live, Start applies the stored value. A start or stop the
    // channel refused leaves the flag as it was and is the caller's answer.
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef();
    if (m_eState != ZeqTrackState_Live || !channel)
        return ZEQ_S_OK;
    // The early return above makes !sending the previous value. Example: the flag is true and the
    // byte is 0, so StopSend is called; if it is refused, the flag goes back to true and the
    // refusal is returned.
    return KeptIfTaken(m_bSendingData, !sending, sending ? channel->StartSend() : channel->StopSend());
}

ZEQRESULT CZeqLocalVideoExternalTrack::SetCidOption(void* pValue, uint32_t uSize)
{
    // The length may vary from 1 to 127 bytes, so this option has its own range check in place of
    // CheckOptionValue, which takes a single required size.
    if (!pValue || uSize == 0 || uSize > kMaxCidSize) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_Cid), Invalid arguments, pValue = "
                             << static_cast<const void*>(pValue) << ", uSize = " << uSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The layer below must accept the value first. If it refuses, the call ends here and the
    // channel is not given an id.
    if (const ZEQRESULT ret = VideoLayer::SetOption(ZeqTrackOption_Cid, pValue, uSize))
        return ret;
    // The channel takes the track's own call id, not the bytes given.
    if (const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef())
        (void)channel->SetCid(CallId());
    // Success means the layer below took the value; the channel's answer to SetCid is dropped, and
    // having no channel is no error.
    return ZEQ_S_OK;
}

} // namespace zeq
