// The sharing performance control: when the video engine reports the
// machine or the encoder overloaded, or with room again, the share takes one
// step down or up of its load. Video content steps its quality level and
// frame rate by the macroblock rate of the captured picture; text content
// steps its capture frame rate, which never exceeds 10 frames per second.
// Switching AV1 off comes before a down step where it can.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqShareClock.h"
#include "ZeqTrace.h"
#include "kodo/VyrShareSourceParams.h"

namespace zeq {

namespace {

// No step for this long after the applied content type changed: the new
// pipeline's load is not known yet.
constexpr uint64_t kDpcSettleMs = 10000;
constexpr int32_t kDetectionMiddleState = 1;
constexpr uint32_t kStatusCpuBusy = 1u << 0;
constexpr uint32_t kStatusRoom = 1u << 1;
constexpr uint32_t kStatusLoadBusy = 1u << 2;
constexpr uint32_t kStatusRoomDespiteLoad = 1u << 3;
constexpr int32_t kTextFpsTop = 10;
constexpr int32_t kVideoFpsTop = 30;

uint32_t Saturated(uint64_t value)
{
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

// The 16 x 16 macroblocks of the picture's 16:9 frame (for a picture wider
// than 16:9 both factors come from the width).
uint64_t MBs(uint32_t w, uint32_t h)
{
    const uint64_t width = w;
    const uint64_t height = h;
    if (9 * width > 16 * height)
        return ((width + 15) / 16) * ((width + 8) / 9);
    return ((height + 8) / 9) * ((height + 15) / 16);
}

// The macroblocks of a 16:9 frame as high as the picture's shorter side.
uint64_t MBsMin(uint32_t w, uint32_t h)
{
    const uint64_t d = std::min(w, h);
    return ((d + 15) / 16) * ((d + 8) / 9);
}

// The measured frame rate rounded; not a number or negative gives 0.
int32_t FpsFromStat(float measured)
{
    const double rounded = static_cast<double>(measured) + 0.5;
    if (!(rounded > 0.0))
        return 0;
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

// The frame rate a measured rate counts as for a down step.
int32_t FpsClass(int32_t fps)
{
    if (fps < 16)
        return fps;
    return fps < 26 ? 20 : 30;
}

struct VideoRow {
    uint32_t atLeast;
    int32_t level1080P;
    int32_t fps1080P;
    int32_t level;
    int32_t fps;
};

// From the highest rate down; a row holds from its bound up to the row above.
constexpr VideoRow kUpRows[] = {
    {163200, ZeqVideoQualityType_1080P, 30, ZeqVideoQualityType_720P, 30},
    {108000, ZeqVideoQualityType_1080P, 20, ZeqVideoQualityType_720P, 30},
    {72000, ZeqVideoQualityType_720P, 30, ZeqVideoQualityType_720P, 30},
    {27600, ZeqVideoQualityType_720P, 20, ZeqVideoQualityType_720P, 20},
    {18400, ZeqVideoQualityType_360P, 30, ZeqVideoQualityType_360P, 30},
    {1, ZeqVideoQualityType_360P, 20, ZeqVideoQualityType_360P, 20},
};
constexpr VideoRow kDownRows[] = {
    {244800, ZeqVideoQualityType_1080P, 20, ZeqVideoQualityType_720P, 20},
    {163200, ZeqVideoQualityType_720P, 30, ZeqVideoQualityType_720P, 20},
    {108000, ZeqVideoQualityType_720P, 20, ZeqVideoQualityType_720P, 20},
    {72000, ZeqVideoQualityType_360P, 30, ZeqVideoQualityType_360P, 30},
    {1, ZeqVideoQualityType_360P, 20, ZeqVideoQualityType_360P, 20},
};

template <size_t N>
const VideoRow& RowFor(const VideoRow (&rows)[N], uint32_t rate)
{
    for (const VideoRow& row : rows)
        if (rate >= row.atLeast)
            return row;
    return rows[N - 1];
}

int32_t ReadChannelInt(kodo::IVyrVideoSourceChannel* channel, int32_t param)
{
    if (!channel)
        return 0;
    int32_t answer = 0;
    int64_t value = 0;
    (void)channel->GetParams(param, value, &answer, sizeof answer);
    return answer;
}

// The highest rate an up step may reach: none (0) without a configured
// rate, else the configured rate within the top and the engine's limit.
int32_t FpsCeiling(int32_t configured, int32_t top, int32_t fpsSpc)
{
    if (configured <= 0)
        return 0;
    const int32_t fpsMax = std::min(configured, top);
    return fpsSpc != 0 ? std::min(fpsMax, fpsSpc) : fpsMax;
}

} // namespace

// ---- the gate ----

bool CZeqLocalScreenShareTrackNew::_NewShareDpcAllowed(const char* who, uint64_t elapsed,
                                                       IZeqScreenCaptureEngine* engine)
{
    const int32_t state = m_shareAutoDetectionState.load();
    if (elapsed < kDpcSettleMs || state == kDetectionMiddleState) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "[dynperformace] CZeqLocalScreenShareTrackNew::"
                                           << who << " not now, m_shareAutoDetectionState = " << state << ", elapsed = "
                                           << elapsed << ", m_contentChangePoint = " << m_contentChangePoint.load());
        return false;
    }
    if (!_isScreenCapturer() || !engine) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "[dynperformace] CZeqLocalScreenShareTrackNew::"
                                              << who << " no screen capturer, m_pScreenCapturer = "
                                              << static_cast<const void*>(engine));
        return false;
    }
    return true;
}

bool CZeqLocalScreenShareTrackNew::_DisableAV1ForDpc()
{
    uint8_t disable = 1;
    return SetOption(ZeqTrackOption_DisableAV1Encode, &disable, 1) == ZEQ_S_OK;
}

// ---- the step ----

int32_t CZeqLocalScreenShareTrackNew::OnNewShareDpcStatus(int32_t status)
{
    return OnNewShareDpcStatus(static_cast<uint32_t>(status), ShareClockMs());
}

int32_t CZeqLocalScreenShareTrackNew::OnNewShareDpcStatus(uint32_t status, uint64_t timePoint)
{
    // The engine is read once: the application may replace it meanwhile.
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!_NewShareDpcAllowed("OnNewShareDpcStatus", timePoint - m_contentChangePoint.load(), engine.Get()))
        return ZEQ_S_FALSE;
    if (status == 0) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_WARNING, "[dynperformace] CZeqLocalScreenShareTrackNew::OnNewShareDpcStatus status = 0");
        return ZEQ_S_FALSE;
    }
    // The capturer's record has no room for more than its measured rate
    // and, in its last field, the load flag.
    _tagScreenShareCaptureStatistics stats{};
    (void)engine->GetShareCapturerStatistics(stats);
    const bool loadBusy = (stats.uReserved & 0xffu) != 0;
    const bool down = (status & kStatusCpuBusy) != 0 || ((status & kStatusLoadBusy) != 0 && loadBusy);
    const bool up = !down && (status & kStatusRoom) != 0 && (!loadBusy || (status & kStatusRoomDespiteLoad) != 0);
    if (!down && !up) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_INFO, "[dynperformace] CZeqLocalScreenShareTrackNew::OnNewShareDpcStatus no step, status = "
                                << status << ", load = " << static_cast<int>(loadBusy));
        return ZEQ_S_FALSE;
    }
    const auto fpsFromCapture = static_cast<int32_t>(
        std::min<uint32_t>(engine->GetCaptureFps(), static_cast<uint32_t>(std::numeric_limits<int32_t>::max())));
    const int32_t fpsFromStat = FpsFromStat(stats.fCaptureFps);
    switch (m_eZeqContentType.load()) {
    case ZeqContentType_Video:
        return _NewShareDpcVideoStep(*engine.Get(), status, up, fpsFromCapture, fpsFromStat);
    case ZeqContentType_Text:
        return _NewShareDpcTextStep(status, up, fpsFromCapture, fpsFromStat);
    default:
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_INFO, "[dynperformace] CZeqLocalScreenShareTrackNew::OnNewShareDpcStatus content type = "
                                << static_cast<int32_t>(m_eZeqContentType.load()));
        return ZEQ_S_FALSE;
    }
}

int32_t CZeqLocalScreenShareTrackNew::_NewShareDpcVideoStep(IZeqScreenCaptureEngine& engine, uint32_t status, bool up,
                                                            int32_t fpsFromCapture, int32_t fpsFromStat)
{
    m_syncTextDpcToVideo.store(false);
    uint32_t width = 0;
    uint32_t height = 0;
    (void)engine.GetCaptureMaxFrameSize(width, height);
    const int32_t fps = up || fpsFromStat == 0 ? fpsFromCapture : FpsClass(fpsFromStat);
    const uint32_t rate = Saturated(MBs(width, height) * static_cast<uint64_t>(std::max(fps, 0)));
    int32_t level = m_newShareDpcVideoLevel.load();
    int32_t newFps = m_nShareDpcMaxFps.load();
    (void)_SetNewShareDpcContextForVideo(rate, up, level, newFps);
    if (!up && m_bEnableAV1.load() && !m_bDisableAV1Encode) {
        if (_DisableAV1ForDpc()) {
            ZEQ_SHARE_LINE(
                ZEQ_TRACE_INFO,
                "[dynperformace] CZeqLocalScreenShareTrackNew::OnNewShareDpcStatus motion disable AV1 OK, cpu busy = "
                    << (status & kStatusCpuBusy));
            if ((status & kStatusCpuBusy) != 0) {
                m_newShareDpcDownActionCnt.fetch_add(1);
                return ZEQ_S_OK;
            }
        } else {
            ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "OnNewShareDpcStatus motion disable AV1 Fail !");
        }
    }
    m_nShareDpcMaxFps.exchange(newFps);
    m_newShareDpcVideoLevel.store(level);
    if (const SourceChannelRef channel = SourceChannel()) {
        int64_t value = level;
        (void)channel->SetParams(kodo::VYR_VIDEO_DYNAMIC_PERF, value, nullptr, 0);
    }
    (up ? m_newShareDpcUpActionCnt : m_newShareDpcDownActionCnt).fetch_add(1);
    _UpdateMaxFrameSizeFpsToCapture(true, true);
    return ZEQ_S_OK;
}

int32_t CZeqLocalScreenShareTrackNew::_NewShareDpcTextStep(uint32_t status, bool up, int32_t fpsFromCapture,
                                                           int32_t fpsFromStat)
{
    m_syncTextDpcToVideo.store(!up);
    if (!up && (status & kStatusCpuBusy) != 0 && m_bEnableAV1.load() && !m_bDisableAV1Encode && fpsFromCapture == 1) {
        if (!_DisableAV1ForDpc()) {
            ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "OnNewShareDpcStatus sharpness disable AV1 failed !");
            return ZEQ_S_FALSE;
        }
        m_newShareDpcDownActionCnt.fetch_add(1);
        ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "[dynperformace] shareDpcCheck OnNewShareDpcStatus sharpness disable AV1 OK !");
        return ZEQ_S_OK;
    }
    const int32_t rate = up || fpsFromStat == 0 ? fpsFromCapture : fpsFromStat;
    (void)_SetNewShareDpcContextForText(static_cast<uint32_t>(std::max(rate, 0)), up);
    (up ? m_newShareDpcUpActionCnt : m_newShareDpcDownActionCnt).fetch_add(1);
    _UpdateMaxFrameSizeFpsToCapture(true, true);
    return ZEQ_S_OK;
}

// ---- the tables ----

ZEQRESULT CZeqLocalScreenShareTrackNew::_SetNewShareDpcContextForVideo(uint32_t ttlMbs, bool bIsUpGrade, int32_t& level,
                                                                       int32_t& fps)
{
    if (ttlMbs == 0) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "_SetNewShareDpcContextForVideo ttlMbs 0 !!!");
        return ZEQ_S_FALSE;
    }
    const VideoRow& row = bIsUpGrade ? RowFor(kUpRows, ttlMbs) : RowFor(kDownRows, ttlMbs);
    const bool enable1080P = m_bEnable1080P.load();
    level = enable1080P ? row.level1080P : row.level;
    fps = enable1080P ? row.fps1080P : row.fps;
    ZEQ_SHARE_LINE(
        ZEQ_TRACE_INFO, "[dynperformace] CZeqLocalScreenShareTrackNew::_SetNewShareDpcContextForVideo ttlMbs = "
                            << ttlMbs << ", bIsUpGrade = " << static_cast<int>(bIsUpGrade) << ", level = " << level
                            << ", fps = " << fps);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::_SetNewShareDpcContextForText(uint32_t fps, bool bIsUpGrade)
{
    if (fps == 0) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "_SetNewShareDpcContext textFps 0 !!!");
        return ZEQ_S_FALSE;
    }
    int32_t textFps = 0;
    if (bIsUpGrade)
        textFps = fps >= 5 ? kTextFpsTop : fps >= 2 ? 5 : 2;
    else
        textFps = fps >= 10 ? 5 : fps >= 2 ? static_cast<int32_t>(fps / 2) : 1;
    m_newShareDpcTextFps.exchange(textFps);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "[dynperformace] CZeqLocalScreenShareTrackNew::_SetNewShareDpcContextForText fps = "
                                       << fps << ", bIsUpGrade = " << static_cast<int>(bIsUpGrade)
                                       << ", m_newShareDpcTextFps = " << textFps);
    return ZEQ_S_OK;
}

// ---- the checks ----

bool CZeqLocalScreenShareTrackNew::_GetNewShareDpcCanDown()
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!_NewShareDpcAllowed("_GetNewShareDpcCanDown", ShareClockMs() - m_contentChangePoint.load(), engine.Get()))
        return false;
    const uint32_t fps = engine->GetCaptureFps();
    bool canDown = false;
    switch (m_eZeqContentType.load()) {
    case ZeqContentType_Video: {
        uint32_t width = 0;
        uint32_t height = 0;
        (void)engine->GetCaptureMaxFrameSize(width, height);
        canDown = MBs(width, height) * fps >= 18401;
        break;
    }
    case ZeqContentType_Text:
        canDown = (m_bEnableAV1.load() && !m_bDisableAV1Encode) || fps >= 2;
        break;
    default:
        break;
    }
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "[dynperformace] CZeqLocalScreenShareTrackNew::_GetNewShareDpcCanDown fps = "
                                       << fps << ", content type = " << static_cast<int32_t>(m_eZeqContentType.load())
                                       << ", canDown = " << static_cast<int>(canDown));
    return canDown;
}

bool CZeqLocalScreenShareTrackNew::_GetNewShareDpcCanUp()
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!_NewShareDpcAllowed("_GetNewShareDpcCanUp", ShareClockMs() - m_contentChangePoint.load(), engine.Get()))
        return false;
    const SourceChannelRef channel = SourceChannel();
    const auto fpsFromCapture = static_cast<int64_t>(engine->GetCaptureFps());
    const int32_t fpsSpc = ReadChannelInt(channel.Get(), kodo::VYR_SHARE_SPC_FPS);
    bool canUp = false;
    switch (m_eZeqContentType.load()) {
    case ZeqContentType_Video: {
        const int32_t level = ReadChannelInt(channel.Get(), kodo::VYR_VIDEO_DYNAMIC_PERF);
        const bool enable1080P = m_bEnable1080P.load();
        const uint64_t ceiling = enable1080P ? 120 * 68 : 80 * 45;
        const int32_t dpcFps = m_nShareDpcMaxFps.load();
        if ((enable1080P && level == ZeqVideoQualityType_1080P && dpcFps == kVideoFpsTop) ||
            (!enable1080P && level == ZeqVideoQualityType_720P && dpcFps == kVideoFpsTop))
            break;
        const int32_t fpsMax = FpsCeiling(m_nFPSMax.load(), kVideoFpsTop, fpsSpc);
        uint32_t width = 0;
        uint32_t height = 0;
        (void)engine->GetCaptureMaxFrameSize(width, height);
        const uint64_t mbs = MBsMin(width, height) * static_cast<uint64_t>(fpsFromCapture);
        if (static_cast<int64_t>(mbs) >= static_cast<int64_t>(ceiling) * fpsMax)
            break;
        int32_t nextLevel = 0;
        int32_t nextFps = 0;
        (void)_SetNewShareDpcContextForVideo(Saturated(mbs), true, nextLevel, nextFps);
        canUp = level < nextLevel || nextFps != 20;
        break;
    }
    case ZeqContentType_Text: {
        if (m_newShareDpcTextFps.load() > 9)
            break;
        const int32_t fpsMax = FpsCeiling(m_nFPS.load(), kTextFpsTop, fpsSpc);
        canUp = fpsFromCapture < fpsMax;
        break;
    }
    default:
        break;
    }
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO,
                   "[dynperformace] CZeqLocalScreenShareTrackNew::_GetNewShareDpcCanUp fpsFromCapture = "
                       << fpsFromCapture << ", fpsSpc = " << fpsSpc << ", content type = "
                       << static_cast<int32_t>(m_eZeqContentType.load()) << ", canUp = " << static_cast<int>(canUp));
    return canUp;
}

// ---- the resolution-down notification ----

int32_t CZeqLocalScreenShareTrackNew::OnNotifyResDownChangeInfo(unsigned int uScrMaxFS, unsigned int uActualMaxFS,
                                                                int32_t eDownType)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_DETAIL, "CZeqLocalScreenShareTrackNew::OnNotifyResDownChangeInfo, uScrMaxFS="
                                         << uScrMaxFS << ",uActualMaxFS=" << uActualMaxFS
                                         << ",eDownType=" << eDownType);
    return 0;
}

} // namespace zeq
