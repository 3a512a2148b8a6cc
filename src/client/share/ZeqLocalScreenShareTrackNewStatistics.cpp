// The share statistics and the track's statistics entity. The entity
// fills the stream entries; the track adds the summary of the last stream,
// the capture statistics (the capture engine's, or the camera's frame
// estimate), the code mode, the encoder's figures, the content-detection
// snapshot and the store's slide-detection figures.
#include <cstring>

#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqTrace.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/ZeqScreenShareStatistics.h"

namespace zeq {

namespace {

constexpr int32_t kParamEncoderFigures = 21;
constexpr uint32_t kEncoderFiguresSize = 784;
constexpr uint32_t kEncodedPicturesOffset = 772;
constexpr uint32_t kSlideDetectionGroup = 2;
constexpr const char* kSlideDetectionKey = "Metrics_videoslide_content_detection";

template <class V>
void Put(uint8_t* at, const V& value)
{
    std::memcpy(at, &value, sizeof value);
}

} // namespace

ZEQRESULT CZeqLocalScreenShareTrackNew::GetStatistics(_tagScreenShareStatistics& statistics, bool reset)
{
    zeqStore::ITrackvaultEntity* const entity = m_pTrackvaultEntity;
    if (!entity)
        return ZEQ_E_FAIL;
    const ZEQRESULT result = entity->GetStatistics(statistics, reset);
    (void)GetStatisticsOthers(statistics);
    return result;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::GetStatisticsOthers(_tagScreenShareStatistics& statistics)
{
    FillStreamSummary(statistics);
    FillCaptureStatistics(statistics);
    statistics.uScreenCodeMode = static_cast<uint32_t>(m_iScreenCodecMode);
    FillEncoderFigures(statistics);
    FillContentDetection(statistics);
    return ZEQ_S_OK;
}

// The last valid stream's figures; a count outside 1 to 6 leaves them.
void CZeqLocalScreenShareTrackNew::FillStreamSummary(_tagScreenShareStatistics& statistics)
{
    const uint32_t count = statistics.uNumStreams;
    if (count < 1 || count > kScreenShareMaxStreams)
        return;
    const uint8_t* last = statistics.aStreams[count - 1];
    std::memcpy(statistics.aLastStreamId, last, sizeof statistics.aLastStreamId);
    std::memcpy(&statistics.uLastStreamValue48, last + 48, sizeof statistics.uLastStreamValue48);
    std::memcpy(&statistics.fLastStreamValue40, last + 40, sizeof statistics.fLastStreamValue40);
    std::memcpy(&statistics.uLastStreamValue28, last + 28, sizeof statistics.uLastStreamValue28);
    statistics.bVideoContent = m_eZeqContentType.load() == ZeqContentType_Video ? 1 : 0;
}

// A camera source reports its frame estimate (brought up to date first),
// frame interval and the source size (twice); a screen source what the capture engine counts.
void CZeqLocalScreenShareTrackNew::FillCaptureStatistics(_tagScreenShareStatistics& statistics)
{
    if (!_isScreenCapturer()) {
        _updateCameraCapatureFrames();
        auto* at = reinterpret_cast<uint8_t*>(&statistics.stCaptureStatistics);
        const auto width = static_cast<uint32_t>(m_nSourceWidth.load());
        const auto height = static_cast<uint32_t>(m_nSourceHeight.load());
        Put(at + 0, m_uCameraCapturedFrames);
        Put(at + 4, m_uCameraFrameInterval);
        Put(at + 8, width);
        Put(at + 12, height);
        Put(at + 16, width);
        Put(at + 20, height);
        return;
    }
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer())
        (void)engine->GetShareCapturerStatistics(statistics.stCaptureStatistics);
}

void CZeqLocalScreenShareTrackNew::FillEncoderFigures(_tagScreenShareStatistics& statistics)
{
    const SourceChannelRef channel = SourceChannel();
    if (!channel) {
        statistics.bHardwareEncoding = 0;
        statistics.uEncodedFrames = 0;
        return;
    }
    int64_t value = 0;
    (void)channel->GetParams(kodo::VYR_HARDWARE_ACCELERATOR, value, nullptr, 0);
    statistics.bHardwareEncoding = value != 0 ? 1 : 0;
    uint8_t block[kEncoderFiguresSize] = {};
    value = 0;
    (void)channel->GetParams(kParamEncoderFigures, value, block, sizeof block);
    std::memcpy(&statistics.uEncodedFrames, block + kEncodedPicturesOffset, sizeof statistics.uEncodedFrames);
}

void CZeqLocalScreenShareTrackNew::FillContentDetection(_tagScreenShareStatistics& statistics)
{
    const uint64_t snapshot = m_uMqeContentDetectInfo.load();
    statistics.uContentDetectDelayMax = static_cast<uint32_t>(snapshot >> 32);
    statistics.uDetectedContentType = static_cast<uint8_t>(snapshot >> 16);
    statistics.uDetectionMethod = static_cast<uint8_t>(snapshot);
    corekit::ConfigData value;
    uint32_t length = 0;
    const int32_t ret =
        GetDynamicConfig(kSlideDetectionKey, value, kSlideDetectionGroup, corekit::ConfigData(""), &length);
    const std::string bytes = value.ToString();
    if (ret == 0 && length == sizeof statistics.aSlideContentDetection &&
        bytes.size() == sizeof statistics.aSlideContentDetection)
        std::memcpy(statistics.aSlideContentDetection, bytes.data(), sizeof statistics.aSlideContentDetection);
    else
        std::memset(statistics.aSlideContentDetection, 0, sizeof statistics.aSlideContentDetection);
}

// A new call id gets a new entity; the old one goes back under the call id
// it was made for, so that the store finds it.
ZEQRESULT CZeqLocalScreenShareTrackNew::CreateTrackvaultEntity()
{
    const uint32_t callId = m_uCallId;
    if (m_pTrackvaultEntity && m_pTrackvaultEntity->GetCallId() == callId) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::CreateTrackvaultEntity, same CallId to create. Do nothing"
                            << ", callId=" << callId << self(this));
        return ZEQ_S_FALSE;
    }
    if (zeqStore::ITrackvaultEntity* old = m_pTrackvaultEntity) {
        m_pTrackvaultEntity = nullptr;
        (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityShare, old->GetCallId(), old);
    }
    zeqStore::ITrackvaultEntity* entity = nullptr;
    const int32_t result = zeqStore::createTrackvaultEntity(zeqStore::kEntityShare, callId, &entity);
    ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::CreateTrackvaultEntity, trackvault created with callId="
                        << callId << self(this));
    if ((result & 0xF000) != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalScreenShareTrackNew::CreateTrackvaultEntity, create TrackvaultEntity failed"
                             << ", result=" << result << self(this));
        return result;
    }
    m_pTrackvaultEntity = entity;
    return result;
}

} // namespace zeq
