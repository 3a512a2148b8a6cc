// The camera track's encoder options: the shared bodies with the track's
// texts and its copies of the encoder limit and the subscribed streams, and
// its own hardware-encoding, AV1 and simulcast AVC switches.
#include <mutex>

#include "ZeqEncoderCapabilityCopy.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqOptionFlag.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "ZeqVideoSendOptions.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

// Parameter number for the source channel, used with SetChannelParam only; the trace text of the
// AV1 switch names the same parameter as VYR_VIDEO_ENABLE_AV1.
constexpr int32_t kParamEnableAV1 = 51;

// What the encoder limit and a subscribed stream both hand on: everything
// but the avatar flag, the engine's answer, the reference count and the
// two sizes of 16 bits. The caller checked the VID count.
void CopyLimits(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to)
{
    // Fields are assigned one by one and `to` is not cleared first, so a field named neither here
    // nor in CopyEncoderLimits keeps what the destination already held.
    CopyEncoderLimits(from, to);
    to.uTier = from.uTier;
    to.uProfile = from.uProfile;
    to.uLevel = from.uLevel;
    to.maxPicSize = from.maxPicSize;
    to.maxDecodeRate = from.maxDecodeRate;
}

// A subscribed stream as the camera hands it on: the limits, the avatar
// flag, the reference count and the two sizes of 16 bits.
void CopySubscribedStream(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to)
{
    // Builds on CopyLimits: a field added there reaches both the encoder limit and the subscribed
    // streams, while one meant for streams alone belongs here.
    CopyLimits(from, to);
    to.bMAvatar = from.bMAvatar;
    to.uMaxNumRef = from.uMaxNumRef;
    to.maxHSize = from.maxHSize;
    to.maxVSize = from.maxVSize;
}

void TraceLimits(const void* object, const _tagVideoEncoderCapability& sent)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoEncodeMaxCapability), ProfileLevelID = "
                        << sent.ProfileLevelID << ", MaxMBPS = " << sent.MaxMBPS << ", MaxFS = " << sent.MaxFS
                        << ", MaxFPS = " << sent.MaxFPS << ", MaxBitRate = " << sent.MaxBitRate << ", MaxNalUnitSize = "
                        << sent.MaxNalUnitSize << ", uMaxDPB = " << sent.MaxDPB << ", nNumVids = " << sent.nNumVids
                        << ", MaxWidth = " << sent.uMaxWidth << ", MaxHeight = " << sent.uMaxHeight << self(object));
}

void TraceSubscribedStream(const void* object, uint32_t index, const _tagVideoEncoderCapability& to)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe), Index = "
                        << index << ", ProfileLevelID = " << to.ProfileLevelID << ", MaxMBPS = " << to.MaxMBPS
                        << ", MaxFS = " << to.MaxFS << ", MaxFPS = " << to.MaxFPS << ", MaxBitRate = " << to.MaxBitRate
                        << ", nNumVids = " << to.nNumVids << ", MaxWidth = " << to.uMaxWidth
                        << ", MaxHeight = " << to.uMaxHeight << self(object));
}

// The initializers go by position, so their order has to follow VideoSendOptionStyle. Many
// neighbours are plain texts, and CopyLimits and CopySubscribedStream have the same signature, so
// a swap still compiles: the wrong text would be traced, or the encoder limit would also carry the
// avatar flag and the reference count.
constexpr VideoSendOptionStyle kCameraSendOptions{
    "CZeqLocalVideoTrack",
    false,
    "Invalid argument, iMaxSpacialLayer over  ",
    "m_pCodec",
    nullptr,
    ", p2p_enable = ",
    ", m_pVideoSourceChannel->SetParams(VYR_P2P_PARAM, p2p_enable, NULL, 0) return ",
    "), bCabacSupport = ",
    ", m_pVideoSourceChannel->SetParams(VYR_ENTROPY_MODE, ulValue, NULL, 0) return ",
    "), uIdrInterval = ",
    ", m_pVideoSourceChannel->SetParams(VYR_PERIAD_INTRA_CODING, bEnableIdrPeriod, &uIdrInterval, "
    "sizeof(uIdrInterval)) return ",
    "), MaxMBPS = ",
    ") uMaxPayloadSize = ",
    CopyLimits,
    TraceLimits,
    "), uNumbStreams = ",
    CopySubscribedStream,
    TraceSubscribedStream,
};

} // namespace

_tagVideoEncodeConfiguration CZeqLocalVideoTrack::ReadEncodeConfiguration() const
{
    // The copy is made before the lock is released, so the caller gets one whole record and can
    // use it without holding the mutex.
    std::lock_guard<std::mutex> lock(m_mutexEncodedParameter);
    return m_stEncodedParameter;
}

void CZeqLocalVideoTrack::StoreEncodeConfiguration(const _tagVideoEncodeConfiguration& configuration)
{
    // Takes the same mutex that SetOption hands to the shared options together with the record.
    // Code that touches m_stEncodedParameter directly has to hold it too.
    std::lock_guard<std::mutex> lock(m_mutexEncodedParameter);
    m_stEncodedParameter = configuration;
}

CZeqVideoSendOptions CZeqLocalVideoTrack::SendOptions()
{
    // Built anew for every call, so each step of an option works with the channel and codec of
    // that moment. CheckOptionValue, HasOptionChannel, SetChannelParam and SetOption all go
    // through here and pick up the camera's texts and copy functions this way.
    return CZeqVideoSendOptions(kCameraSendOptions, this, SourceChannel().Get(), HeldCodec());
}

ZEQRESULT CZeqLocalVideoTrack::SetEncoderOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // Simulcast AVC has its own handler because it is refused on a live track and is not sent to
    // the channel. Everything else goes on to SetEncoderByte, whose own default branch is AV1, so
    // a further option routed here without a case would be taken as the AV1 switch.
    switch (eOption) {
    case ZeqTrackOption_EnableSimulcastAVC:
        return SetSimulcastAVC(pValue, uSize);
    default:
        return SetEncoderByte(eOption, pValue, uSize);
    }
}

// The hardware and AV1 switches, kept for the next channel without one.
ZEQRESULT CZeqLocalVideoTrack::SetEncoderByte(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_EnableHardwareVideoCapencoder: {
        static constexpr const char* kName = "ZeqTrackOption_EnableHardwareVideoCapencoder";
        // A result of zero means the value passed. Anything else goes back to the caller before a
        // member is touched, and the byte is read only after this check.
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
            return checked;
        // Asked on every call, for H.264 whatever the send codec.
        const bool supported = HardwareH264Supported();
        // Taken before the store below, because KeptIfTaken needs the old value beside the new one
        // and the channel's result.
        const bool before = m_bEnableHardwareAccelerator;
        // Any nonzero byte asks for hardware, but the wish counts only if the encoder is there:
        // with a byte of 1 and supported false, the flag becomes false, the channel gets 0, and
        // the missing support is not reported as an error.
        m_bEnableHardwareAccelerator = *static_cast<const uint8_t*>(pValue) != 0 && supported;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableHardwareVideoCapencoder), "
                            "m_bEnableHardwareAccelerator = "
                            << m_bEnableHardwareAccelerator << self(this));
        // Init hands the stored flag to the channel it makes.
        if (!SourceChannel())
            return ZEQ_S_OK;
        // The arguments are evaluated first, so the channel is called with the flag as just
        // stored, and KeptIfTaken then runs with the channel's answer.
        return KeptIfTaken(
            m_bEnableHardwareAccelerator, before,
            SetChannelParam(kName,
                            ", m_pVideoSourceChannel->SetParams(VYR_HARDWARE_ACCELERATOR, ulValue, NULL, 0) return ",
                            kodo::VYR_HARDWARE_ACCELERATOR, m_bEnableHardwareAccelerator ? 1 : 0, nullptr, 0));
    }
    default: {
        static constexpr const char* kName = "ZeqTrackOption_EnableAV1";
        if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
            return checked;
        // The byte is kept beside the flag because both are used: a value of 2 stores true in
        // m_bEnableAV1, while the channel and the trace get 2.
        const uint8_t av1 = *static_cast<const uint8_t*>(pValue);
        const bool before = m_bEnableAV1;
        m_bEnableAV1 = av1 != 0;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableAV1), bEnableAV1 = "
                            << static_cast<int>(av1) << self(this));
        // With no channel the stored flag is all there is to do, and that counts as success.
        if (!SourceChannel())
            return ZEQ_S_OK;
        return KeptIfTaken(
            m_bEnableAV1, before,
            SetChannelParam(kName, ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_ENABLE_AV1, ulValue, NULL, 0) return ",
                            kParamEnableAV1, av1, nullptr, 0));
    }
    }
}

// Only the start's trace reads the switch; the engine is not told.
ZEQRESULT CZeqLocalVideoTrack::SetSimulcastAVC(void* pValue, uint32_t uSize)
{
    static constexpr const char* kName = "ZeqTrackOption_EnableSimulcastAVC";
    // This test comes before the value check, so a live track answers ZEQ_E_FAIL even when the
    // pointer or the size is wrong too, and the switch stays as it was.
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVIdeoTrack::SetOption(ZeqTrackOption_ZeqTrackOption_EnableSimulcastAVC) fialed! "
                            << m_bEnalbeSimulcastAVC << self(this));
        return ZEQ_E_FAIL;
    }
    if (const ZEQRESULT checked = CheckOptionValue(kName, pValue, uSize, 1))
        return checked;
    m_bEnalbeSimulcastAVC = *static_cast<const uint8_t*>(pValue) != 0;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableSimulcastAVC), m_bEnalbeSimulcastAVC = "
                        << m_bEnalbeSimulcastAVC << self(this));
    // The switch is already stored at this point: ZEQ_E_INVALIDARG for a missing channel reports
    // the channel and does not undo the new value.
    if (!SourceChannel()) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableSimulcastAVC), Invalid argument, "
                             "m_pVideoSourceChannel = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return ZEQ_S_OK;
}

} // namespace zeq
