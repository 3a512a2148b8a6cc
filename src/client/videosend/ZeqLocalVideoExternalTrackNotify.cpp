// What the external-input video track makes of its engine's reports: the
// values it keeps, the observers it tells, and its statistics operations.
#include <algorithm>
#include <cstring>

#include "ZeqDefaultSlots.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoSourceReports.h"
#include "trackvault/TrackvaultEntity.h"

namespace zeq {

namespace {

// This text and the frame-rate one serve twice: they open the handler's own trace lines and go to
// the shared observer body as the place of the call.
constexpr const char* kPicSizeWhere =
    "CZeqLocalVideoExternalTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE)";
constexpr const char* kFpsWhere =
    "CZeqLocalVideoExternalTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_FPS)";
constexpr const char* kParameterWhere =
    "CZeqLocalVideoExternalTrack::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PARAMETER)";
// The common stem of the three texts above, without the report kind. Both observer calls pass it
// as the prefix, next to the fuller text that tells the kinds apart.
constexpr const char* kParameterPrefix = "CZeqLocalVideoExternalTrack::OnSourceParameterChanged";
constexpr const char* kBandwidthWhere = "CZeqLocalVideoExternalTrack::OnNotifyStreamBandwidthChanged";

} // namespace

// The template is defined in this source file, so its callers belong here too: another source file
// that passed its own lambda would have no instantiation to link against. The callable goes on as
// an lvalue and is not moved from.
template <class F>
ZEQRESULT CZeqLocalVideoExternalTrack::NotifyLocalVideoObservers(const char* prefix, const char* where, F&& fn)
{
    return NotifyLocalVideoObserversOf(m_pObserverManager, prefix, where, this, fn);
}

// The shared dispatcher decodes the value by its kind and runs one of the three handlers. Each
// handler stores under m_mutexStats first and traces after the lock is gone; the size and
// frame-rate handlers then tell the observers. The first argument is ignored.
int32_t CZeqLocalVideoExternalTrack::OnSourceParameterChanged(unsigned long, unsigned long kind, unsigned long value)
{
    return DispatchSourceParameter(
        this, kParameterWhere, kind, value,
        [this](EncodedPictureSize size) {
            {
                // The inner block ends the lock before any observer is called. std::mutex is not
                // recursive, so an observer that asked for the track's statistics from its
                // callback would block on its own thread if the lock were still held.
                std::lock_guard<std::mutex> lock(m_mutexStats);
                m_uEncodedWidth = size.width;
                m_uEncodedHeight = size.height;
            }
            ZEQ_TRACE_INFO_LINE(kPicSizeWhere << ", w=" << size.width << ",h=" << size.height << self(this));
            // The lambda captures the size by value, so observers get the numbers of this report
            // even if a later one has already changed the members. What a single observer returns
            // is dropped; the handler returns the result of the shared body.
            return NotifyLocalVideoObservers(
                kParameterPrefix, kPicSizeWhere, [this, size](IZeqLocalVideoTrackObserver* observer) {
                    (void)observer->OnEncodedResolutionUpdate(size.width, size.height);
                    ZEQ_TRACE_INFO_LINE(kPicSizeWhere << ", OnEncodedResolutionUpdate called" << self(this));
                });
        },
        [this](uint32_t fps) {
            {
                // Stored before the observers hear of it: when a report of 30 arrives,
                // ReadSendStatistics already gives 30, or something newer, by the time
                // OnEncodedFrameRateUpdate(30) runs.
                std::lock_guard<std::mutex> lock(m_mutexStats);
                m_uEncodedFrameRate = fps;
            }
            ZEQ_TRACE_INFO_LINE(kFpsWhere << ", fps=" << fps << self(this));
            return NotifyLocalVideoObservers(
                kParameterPrefix, kFpsWhere, [this, fps](IZeqLocalVideoTrackObserver* observer) {
                    (void)observer->OnEncodedFrameRateUpdate(fps);
                    ZEQ_TRACE_INFO_LINE(kFpsWhere << ", OnEncodedFrameRateUpdate called" << self(this));
                });
        },
        [this](const kodo::VyrEncodedParameter& layers) {
            // The report covers several layers, but the track keeps one configuration. It is
            // chosen into a local before the lock is taken, so the lock covers just the assignment
            // and the trace below can read the local without it.
            const _tagVideoEncodeConfiguration chosen = LargestEncodedLayer(layers);
            {
                std::lock_guard<std::mutex> lock(m_mutexStats);
                m_stEncodedParameter = chosen;
            }
            ZEQ_TRACE_INFO_LINE(kParameterWhere << ", \t\t\t\t\t\t\t\t\t\t\t\t iMaxHeight=" << chosen.iMaxHeight
                                                << ",iMaxWidth=" << chosen.iMaxWidth
                                                << ",iMaxFrameRate=" << chosen.iMaxFrameRate
                                                << ",iMaxSpacialLayer=" << chosen.iMaxSpacialLayer << self(this));
            // No observer is told of this kind; the stored configuration is picked up through
            // ReadEncodedParameter.
            return ZEQ_S_OK;
        });
}

// The three values change under one lock, so ReadSourceBandwidth never returns a minimum from one
// report with a maximum from another. The stored maximum is also what the track's SendEvent
// supplies to its event helper.
int32_t CZeqLocalVideoExternalTrack::OnNotifySourceBitrateInfo(unsigned long dwMinBw, unsigned long dwMaxBw,
                                                               unsigned long dwMaxSubscribeBw)
{
    std::lock_guard<std::mutex> lock(m_mutexStats);
    // Where unsigned long has 64 bits, the cast keeps the low 32: 4294967301 would be stored as 5.
    m_dwMinBw = static_cast<uint32_t>(dwMinBw);
    m_dwMaxBw = static_cast<uint32_t>(dwMaxBw);
    m_dwMaxSubscribeBw = static_cast<uint32_t>(dwMaxSubscribeBw);
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoExternalTrack::OnNotifyVideoEncoderBitrateInfo(unsigned long dwInstantBitrate,
                                                                     unsigned long dwAverageBitrate)
{
    // Narrowed once, before the lock, so that the stored and the traced numbers are the same and
    // the trace needs no access to the shared members.
    const auto instant = static_cast<uint32_t>(dwInstantBitrate);
    const auto average = static_cast<uint32_t>(dwAverageBitrate);
    {
        std::lock_guard<std::mutex> lock(m_mutexStats);
        m_uiInstantEncBitrate_STAT = instant;
        m_uiAverageEncBitrate_STAT = average;
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoExternalTrack::OnNotifyVideoEncoderBitrateInfo, m_uiInstantEncBitrate_STAT="
                          << instant << ", m_uiAverageEncBitrate_STAT=" << average << self(this));
    return ZEQ_S_OK;
}

// Both counts replace the stored ones rather than adding to them. The last argument is ignored.
int32_t CZeqLocalVideoExternalTrack::OnNotifyIDRInfo(unsigned long dwIDRReqNum, unsigned long dwIDRSentNum, int)
{
    std::lock_guard<std::mutex> lock(m_mutexStats);
    m_dwIDRReqNum = static_cast<uint32_t>(dwIDRReqNum);
    m_dwIDRSentNum = static_cast<uint32_t>(dwIDRSentNum);
    return ZEQ_S_OK;
}

int32_t CZeqLocalVideoExternalTrack::OnNotifyStreamBandwidthChanged(unsigned int uNumStreams,
                                                                    kodo::tagStreamInfo* streams)
{
    // Nothing is kept in the track here, and m_mutexStats is not taken. The stream count and array
    // go to the shared body as they came, with the track's label.
    return NotifyStreamBandwidthOf(m_pObserverManager, kBandwidthWhere, this, m_uLabel, uNumStreams, streams, false);
}

int32_t CZeqLocalVideoExternalTrack::OnNotifyResDownChangeInfo(unsigned int uScrMaxFS, unsigned int uActualMaxFS,
                                                               int32_t eDownType)
{
    {
        std::lock_guard<std::mutex> lock(m_mutexStats);
        m_uScrMaxFS = uScrMaxFS;
        m_uActualMaxFS = uActualMaxFS;
        // The engine's integer is kept as the enum without translation, so the two numberings have
        // to agree. The trace below prints the integer itself.
        m_eDownType = static_cast<ZeqVideoResDownType>(eDownType);
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoExternalTrack::OnNotifyResDownChangeInfo, uScrMaxFS="
                          << uScrMaxFS << ",uActualMaxFS=" << uActualMaxFS << ",eDownType=" << eDownType << self(this));
    return ZEQ_S_OK;
}

// Reports the track does not handle.
int32_t CZeqLocalVideoExternalTrack::OnSourceChannelStateChanged(unsigned long, unsigned long)
{
    return NotImplementedSlot();
}
int32_t CZeqLocalVideoExternalTrack::OnSourceCaptureInfo(unsigned long, unsigned long) { return NotImplementedSlot(); }
int32_t CZeqLocalVideoExternalTrack::OnCaptureParameterChanged(kodo::VyrCameraCapability)
{
    return NotImplementedSlot();
}
int32_t CZeqLocalVideoExternalTrack::OnMqeInfoUpdate(void*) { return NotImplementedSlot(); }
int32_t CZeqLocalVideoExternalTrack::OnVideoContentTypeChanged(int32_t, uint64_t, int32_t)
{
    return NotImplementedSlot();
}
int32_t CZeqLocalVideoExternalTrack::OnVideoUseEarlyDenoise(bool) { return NotImplementedSlot(); }
int32_t CZeqLocalVideoExternalTrack::OnNotifyAV1RGBEncoding(bool) { return NotImplementedSlot(); }
int32_t CZeqLocalVideoExternalTrack::OnNewShareDpcStatus(int32_t) { return NotImplementedSlot(); }
int32_t CZeqLocalVideoExternalTrack::OnVideoSourceChannelError(uint32_t, uint32_t) { return NotImplementedSlot(); }

// Unlike its neighbours, this one answers success: the report is accepted and nothing is done with
// it.
int32_t CZeqLocalVideoExternalTrack::OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) { return ZEQ_S_OK; }
int32_t CZeqLocalVideoExternalTrack::DisableDenoise(bool) { return NotImplementedSlot(); }
int32_t CZeqLocalVideoExternalTrack::OnTransferSceneChangeType(int32_t) { return NotImplementedSlot(); }

// ---- statistics ----

ZEQRESULT CZeqLocalVideoExternalTrack::GetStatistics(_tagVideoStatistics& statistics, bool bReset)
{
    // Held across the entity's call as well as the null test, so code that changes the pointer
    // under this mutex has to wait until the call returns. Without an entity the call fails and
    // the caller's record is left untouched.
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    if (!m_pTrackvaultEntity)
        return ZEQ_E_FAIL;
    return m_pTrackvaultEntity->GetStatistics(statistics, bReset);
}

// Succeeds without filling anything in, so the caller's record keeps what it held.
ZEQRESULT CZeqLocalVideoExternalTrack::GetStatisticsOthers(_tagVideoStatistics&) { return ZEQ_S_FALSE; }

ZEQRESULT CZeqLocalVideoExternalTrack::appendVideoRender(void*) { return ZEQ_S_OK; }
ZEQRESULT CZeqLocalVideoExternalTrack::removeVideoRender(void*) { return ZEQ_S_OK; }
ZEQRESULT CZeqLocalVideoExternalTrack::OnExternalRenderSizeChanged(int, int, int, int, void*) { return ZEQ_S_OK; }

// Zeroes the same seven values that ReadSendStatistics returns, in one locked step. The bandwidth,
// the encoded configuration and the resolution-down values are not touched and stay readable
// afterwards.
void CZeqLocalVideoExternalTrack::ClearSendStatistics()
{
    std::lock_guard<std::mutex> lock(m_mutexStats);
    m_uiInstantEncBitrate_STAT = 0;
    m_uiAverageEncBitrate_STAT = 0;
    m_uEncodedFrameRate = 0;
    m_uEncodedWidth = 0;
    m_uEncodedHeight = 0;
    m_dwIDRReqNum = 0;
    m_dwIDRSentNum = 0;
}

CZeqLocalVideoExternalTrack::SourceBandwidth CZeqLocalVideoExternalTrack::ReadSourceBandwidth()
{
    std::lock_guard<std::mutex> lock(m_mutexStats);
    // The maximum comes first here, while the engine's report passes the minimum first. A report
    // of (100, 800, 1200) is returned as {800, 100, 1200}.
    return {m_dwMaxBw, m_dwMinBw, m_dwMaxSubscribeBw};
}

_tagVideoEncodeConfiguration CZeqLocalVideoExternalTrack::ReadEncodedParameter()
{
    std::lock_guard<std::mutex> lock(m_mutexStats);
    // The copy is made before the guard is released, so the caller owns a complete configuration
    // that later reports cannot change.
    return m_stEncodedParameter;
}

CZeqLocalVideoExternalTrack::SendStatistics CZeqLocalVideoExternalTrack::ReadSendStatistics()
{
    std::lock_guard<std::mutex> lock(m_mutexStats);
    // Filled by position, so the order must match the fields of SendStatistics. Width and height
    // come from the same report, but the bitrates, the frame rate and the key-frame counts arrive
    // in reports of their own and may differ in age.
    return {m_uiInstantEncBitrate_STAT,
            m_uiAverageEncBitrate_STAT,
            m_uEncodedFrameRate,
            m_uEncodedWidth,
            m_uEncodedHeight,
            m_dwIDRReqNum,
            m_dwIDRSentNum};
}

CZeqLocalVideoExternalTrack::ResolutionDown CZeqLocalVideoExternalTrack::ReadResolutionDown()
{
    std::lock_guard<std::mutex> lock(m_mutexStats);
    // The two sizes and the type were stored together by OnNotifyResDownChangeInfo, and are read
    // under the same lock so they stay one report's set.
    return {m_uScrMaxFS, m_uActualMaxFS, m_eDownType};
}

} // namespace zeq
