// What the camera track makes of its source channel's reports: the encoded
// size, frame rate and per-stream bandwidth for its observers, the largest
// encoded layer for its encode configuration, and the rates, key frames and
// resolution reductions, which it only traces. They run on the engine's
// threads.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoSourceReports.h"

namespace zeq {

namespace {

constexpr const char* kPicSizeWhere =
    "CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE)";
constexpr const char* kFpsWhere = "CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_FPS)";
constexpr const char* kParameterWhere =
    "CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PARAMETER)";
constexpr const char* kParameterPrefix = "CZeqLocalVideoTrack::OnSourceParameterChanged";
constexpr const char* kBandwidthWhere = "CZeqLocalVideoTrack::OnNotifyStreamBandwidthChanged";

} // namespace

CZeqLocalVideoTrack::EncodedReport CZeqLocalVideoTrack::ReadEncodedReport() const
{
    return {m_uiMaxEncWidth_STAT.load(), m_uiMaxEncHeight_STAT.load(), m_uiMaxEncFramerate_STAT.load()};
}

int32_t CZeqLocalVideoTrack::OnSourceParameterChanged(unsigned long, unsigned long kind, unsigned long value)
{
    switch (kind) {
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE: {
        const EncodedPictureSize size = UnpackEncodedPictureSize(value);
        const uint32_t width = size.width;
        const uint32_t height = size.height;
        m_uiMaxEncWidth_STAT = width;
        m_uiMaxEncHeight_STAT = height;
        ZEQ_TRACE_INFO_LINE(kPicSizeWhere << ", m_uiMaxEncWidth_STAT=" << width << ",m_uiMaxEncHeight_STAT=" << height
                                          << self(this));
        return NotifyLocalVideoObserversOf(m_pObserverManager, kParameterPrefix, kPicSizeWhere, this,
                                           [this, width, height](IZeqLocalVideoTrackObserver* observer) {
                                               (void)observer->OnEncodedResolutionUpdate(width, height);
                                               ZEQ_TRACE_INFO_LINE(kPicSizeWhere
                                                                   << ", OnEncodedResolutionUpdate called, pLocalObs = "
                                                                   << static_cast<const void*>(observer) << self(this));
                                           });
    }
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_FPS: {
        const auto fps = static_cast<uint32_t>(value);
        m_uiMaxEncFramerate_STAT = fps;
        return NotifyLocalVideoObserversOf(
            m_pObserverManager, kParameterPrefix, kFpsWhere, this,
            [fps](IZeqLocalVideoTrackObserver* observer) { (void)observer->OnEncodedFrameRateUpdate(fps); });
    }
    case kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER: {
        const auto* p = reinterpret_cast<const kodo::VyrEncodedParameter*>(value);
        if (!p) {
            ZEQ_TRACE_ERROR_LINE(kParameterWhere << ", Invalid pointer, p = NULL" << self(this));
            return ZEQ_E_POINTER;
        }
        const _tagVideoEncodeConfiguration chosen = LargestEncodedLayer(*p);
        StoreEncodeConfiguration(chosen);
        ZEQ_TRACE_INFO_LINE(kParameterWhere << ", iMaxHeight=" << chosen.iMaxHeight << ",iMaxWidth=" << chosen.iMaxWidth
                                            << ",iMaxFrameRate=" << chosen.iMaxFrameRate
                                            << ",iMaxSpacialLayer=" << chosen.iMaxSpacialLayer << self(this));
        return ZEQ_S_OK;
    }
    default:
        return ZEQ_S_OK;
    }
}

int32_t CZeqLocalVideoTrack::OnNotifyStreamBandwidthChanged(unsigned int uNumStreams, kodo::tagStreamInfo* streams)
{
    ZEQ_TRACE_INFO_LINE(kBandwidthWhere << ", uNumStreams = " << uNumStreams << self(this));
    const uint32_t label = m_uLabel;
    return NotifyLocalVideoObserversOf(m_pObserverManager, kBandwidthWhere, kBandwidthWhere, this,
                                       [this, label, uNumStreams, streams](IZeqLocalVideoTrackObserver* observer) {
                                           ZeqStreamBandwidthInfo info;
                                           FillStreamBandwidthInfo(info, label, uNumStreams, streams, true);
                                           (void)observer->OnStreamBandwidthUpdate(&info);
                                           ZEQ_TRACE_INFO_LINE(kBandwidthWhere
                                                               << ", OnStreamBandwidthUpdate called, pLocalObs = "
                                                               << static_cast<const void*>(observer) << self(this));
                                       });
}

int32_t CZeqLocalVideoTrack::OnNotifyVideoEncoderBitrateInfo(unsigned long dwInstantBitrate,
                                                             unsigned long dwAverageBitrate)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::OnNotifyVideoEncoderBitrateInfo, dwInstantBitrate="
                          << dwInstantBitrate << ",dwAverageBitrate=" << dwAverageBitrate << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnNotifyIDRInfo(unsigned long dwIDRReqNum, unsigned long dwIDRSentNum, int)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::OnNotifyIDRInfo, dwIDRReqNum=" << dwIDRReqNum << ",dwIDRSentNum="
                                                                               << dwIDRSentNum << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoTrack::OnNotifyResDownChangeInfo(unsigned int uScrMaxFS, unsigned int uActualMaxFS,
                                                       int32_t eDownType)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::OnNotifyResDownChangeInfo, uScrMaxFS="
                          << uScrMaxFS << ",uActualMaxFS=" << uActualMaxFS << ",eDownType=" << eDownType << self(this));
    return ZEQ_S_OK;
}

} // namespace zeq
