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

// Each name serves both the trace lines and the observer helpers, so the lines of one report can
// be found by the same text.
constexpr const char* kPicSizeWhere =
    "CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE)";
constexpr const char* kFpsWhere = "CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_FPS)";
constexpr const char* kParameterWhere =
    "CZeqLocalVideoTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PARAMETER)";
constexpr const char* kParameterPrefix = "CZeqLocalVideoTrack::OnSourceParameterChanged";
constexpr const char* kBandwidthWhere = "CZeqLocalVideoTrack::OnNotifyStreamBandwidthChanged";

} // namespace

// Width and height arrive in one report and the frame rate in another, so the three values need
// not describe the same moment. Each load is atomic on its own, and no lock is taken.
CZeqLocalVideoTrack::EncodedReport CZeqLocalVideoTrack::ReadEncodedReport() const
{
    return {m_uiMaxEncWidth_STAT.load(), m_uiMaxEncHeight_STAT.load(), m_uiMaxEncFramerate_STAT.load()};
}

// Hands kind and value to DispatchSourceParameter with one handler for each form of report: a
// picture size, a frame rate and a layer record. The first argument is not used. The handlers
// capture this and work on the track's own fields.
int32_t CZeqLocalVideoTrack::OnSourceParameterChanged(unsigned long, unsigned long kind, unsigned long value)
{
    return DispatchSourceParameter(
        this, kParameterWhere, kind, value,
        [this](EncodedPictureSize size) {
            // The size is stored before the observers are told, so one that reads the encoded
            // report from inside its callback already finds the new width and height.
            m_uiMaxEncWidth_STAT = size.width;
            m_uiMaxEncHeight_STAT = size.height;
            ZEQ_TRACE_INFO_LINE(kPicSizeWhere << ", m_uiMaxEncWidth_STAT=" << size.width
                                              << ",m_uiMaxEncHeight_STAT=" << size.height << self(this));
            return NotifyLocalVideoObserversOf(
                m_pObserverManager, kParameterPrefix, kPicSizeWhere, this,
                [this, size](IZeqLocalVideoTrackObserver* observer) {
                    (void)observer->OnEncodedResolutionUpdate(size.width, size.height);
                    // Written after the observer has returned, so the trace shows which observers
                    // got through the call. Their own results are dropped.
                    ZEQ_TRACE_INFO_LINE(kPicSizeWhere << ", OnEncodedResolutionUpdate called, pLocalObs = "
                                                      << static_cast<const void*>(observer) << self(this));
                });
        },
        [this](uint32_t fps) {
            // Same order as for the size: store first, then notify. The width and height fields
            // are left as they were.
            m_uiMaxEncFramerate_STAT = fps;
            return NotifyLocalVideoObserversOf(
                m_pObserverManager, kParameterPrefix, kFpsWhere, this,
                [fps](IZeqLocalVideoTrackObserver* observer) { (void)observer->OnEncodedFrameRateUpdate(fps); });
        },
        [this](const kodo::VyrEncodedParameter& layers) {
            // The record can describe several layers, and only the one LargestEncodedLayer picks
            // becomes the encode configuration. This branch tells no observer; the choice is
            // stored and traced.
            const _tagVideoEncodeConfiguration chosen = LargestEncodedLayer(layers);
            StoreEncodeConfiguration(chosen);
            ZEQ_TRACE_INFO_LINE(kParameterWhere << ", iMaxHeight=" << chosen.iMaxHeight << ",iMaxWidth="
                                                << chosen.iMaxWidth << ",iMaxFrameRate=" << chosen.iMaxFrameRate
                                                << ",iMaxSpacialLayer=" << chosen.iMaxSpacialLayer << self(this));
            return ZEQ_S_OK;
        });
}

// The stream count and array are passed on as received, together with the track's label, and the
// helper's result becomes the answer to the engine.
int32_t CZeqLocalVideoTrack::OnNotifyStreamBandwidthChanged(unsigned int uNumStreams, kodo::tagStreamInfo* streams)
{
    // The camera's records carry the engine's bytes 28 to 31.
    return NotifyStreamBandwidthOf(m_pObserverManager, kBandwidthWhere, this, m_uLabel, uNumStreams, streams, true);
}

// Nothing is stored here: the two rates go to the detail trace alone. The answer is ZEQ_S_OK,
// unlike the slots that report themselves as not implemented.
int32_t CZeqLocalVideoTrack::OnNotifyVideoEncoderBitrateInfo(unsigned long dwInstantBitrate,
                                                             unsigned long dwAverageBitrate)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::OnNotifyVideoEncoderBitrateInfo, dwInstantBitrate="
                          << dwInstantBitrate << ",dwAverageBitrate=" << dwAverageBitrate << self(this));
    return ZEQ_S_OK;
}

// The last argument is unnamed and does not appear in the trace; only the requested and sent
// counts do.
int32_t CZeqLocalVideoTrack::OnNotifyIDRInfo(unsigned long dwIDRReqNum, unsigned long dwIDRSentNum, int)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::OnNotifyIDRInfo, dwIDRReqNum=" << dwIDRReqNum << ",dwIDRSentNum="
                                                                               << dwIDRSentNum << self(this));
    return ZEQ_S_OK;
}

// The three values are traced exactly as given, and no encode setting or encoded size of the track
// changes because of them.
int32_t CZeqLocalVideoTrack::OnNotifyResDownChangeInfo(unsigned int uScrMaxFS, unsigned int uActualMaxFS,
                                                       int32_t eDownType)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::OnNotifyResDownChangeInfo, uScrMaxFS="
                          << uScrMaxFS << ",uActualMaxFS=" << uActualMaxFS << ",eDownType=" << eDownType << self(this));
    return ZEQ_S_OK;
}

} // namespace zeq
