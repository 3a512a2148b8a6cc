// The external-input video track's encoder options: the shared bodies with
// the track's texts and its copies of the encoder limit and the subscribed
// streams.
#include <cstdint>

#include "ZeqEncoderCapabilityCopy.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "ZeqVideoSendOptions.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

namespace {

// A subscribed stream as the track hands it on: the limits, the avatar flag
// and the reference count; the fields from the tier on stay zero.
void CopySubscribedStream(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to)
{
    // The destination goes first in this call, while the function itself takes the source first,
    // the parameter order the style table's entry is given.
    CopyCapability(to, from, true);
}

// Called through the style table below, with the record that was sent. It prints seven encoder
// limits and leaves out the avatar flag, the reference count and the size fields that the
// subscribed-stream trace does print.
void TraceLimits(const void* object, const _tagVideoEncoderCapability& sent)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoEncodeMaxCapability), MaxBitRate = "
                        << sent.MaxBitRate << ", MaxFPS = " << sent.MaxFPS << ", MaxFS = " << sent.MaxFS
                        << ", MaxMBPS = " << sent.MaxMBPS << ", MaxNalUnitSize = " << sent.MaxNalUnitSize
                        << ", ProfileLevelID = " << sent.ProfileLevelID << ", MaxDPB = " << sent.MaxDPB
                        << self(object));
}

// It prints the destination of the copy, not the source, so the line shows what is handed on. The
// casts to int make bMAvatar and uMaxNumRef print as numbers even where their type is one byte
// wide, which a stream would write as a character.
void TraceSubscribedStream(const void* object, uint32_t index, const _tagVideoEncoderCapability& to)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoExternalTrack::SetOption(ZeqTrackOption_VideoMultiStreamSubscribe) Index = "
                        << index << ", MaxBitRate = " << to.MaxBitRate << ", MaxFPS = " << to.MaxFPS
                        << ", MaxFS = " << to.MaxFS << ", MaxMBPS = " << to.MaxMBPS
                        << ", MaxNalUnitSize = " << to.MaxNalUnitSize << ", ProfileLevelID = " << to.ProfileLevelID
                        << ", bMAvatar = " << static_cast<int>(to.bMAvatar) << ", nNumVids = " << to.nNumVids
                        << ", uMaxWidth = " << to.uMaxWidth << ", uMaxHeight = " << to.uMaxHeight
                        << ", uMaxNumRef = " << static_cast<int>(to.uMaxNumRef) << self(object));
}

// The entries are matched by position alone, so one added or dropped shifts everything after it.
// The text ending in "&uIdrInterval, " and the "sizeof(uIdrInterval)) return " after it have no
// comma between them and form a single entry. Texts that begin with a closing bracket continue a
// trace line begun elsewhere.
constexpr VideoSendOptionStyle kExternalSendOptions{
    "CZeqLocalVideoExternalTrack",
    true,
    "Invalid parameters, iMaxSpacialLayer over ",
    "m_pCodec",
    nullptr,
    ", p2p_enable=",
    ", m_pVideoSourceChannel->SetParams(VYR_P2P_PARAM, p2p_enable, NULL, 0) return ",
    "), bCabacSupport=",
    ", m_pVideoSourceChannel->SetParams(VYR_ENTROPY_MODE, ulValue, NULL, 0) return ",
    "), uIdrInterval = ",
    ", m_pVideoSourceChannel->SetParams(VYR_PERIAD_INTRA_CODING, bEnableIdrPeriod, &uIdrInterval, "
    "sizeof(uIdrInterval)) return ",
    "), uMaxMBPS = ",
    "), uMaxPayloadSize = ",
    CopyEncoderLimits,
    TraceLimits,
    "),  pVideoSubscribeMulStr->uNumbStreams = ",
    CopySubscribedStream,
    TraceSubscribedStream,
};

} // namespace

// A new helper is built on each call from the channel and the codec obtained at that moment, and
// this track is the object its traces name. Only the style table is shared between calls, and as a
// namespace constant it outlives them.
CZeqVideoSendOptions CZeqLocalVideoExternalTrack::SendOptions()
{
    return CZeqVideoSendOptions(kExternalSendOptions, this, SourceChannelRef().Get(), HeldCodec());
}

} // namespace zeq
