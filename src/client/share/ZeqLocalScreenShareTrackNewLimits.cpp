// How large and how fast the share is captured: the capture engine follows
// what the encoder wants, within the track's own caps (performance
// control, text content, user configuration).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqShareTrackValues.h"
#include "ZeqTrace.h"
#include "corekit/debug_file_config.h"
#include "kodo/VyrShareSourceParams.h"

namespace zeq {

namespace {

constexpr const char* kMinHeightOption =
    "CZeqLocalScreenShareTrackNew::SetOption(ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight)";
constexpr const char* kMaxHeightOption =
    "CZeqLocalScreenShareTrackNew::SetOption(ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight)";
constexpr int32_t kDetectionMiddleState = 1;

// A parameter whose data is `size` bytes of `data`, value 0; the result is
// not used.
void SetParamData(kodo::IVyrVideoSourceChannel* channel, int32_t param, const void* data, uint32_t size)
{
    int64_t value = 0;
    (void)channel->SetParams(param, value, const_cast<void*>(data), size);
}

} // namespace

ZEQRESULT CZeqLocalScreenShareTrackNew::SetDownSampleHeight(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    const bool minimum = option == ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight;
    const char* const where = minimum ? kMinHeightOption : kMaxHeightOption;
    if (uSize != sizeof(int32_t)) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, uSize = " << sizeof(int32_t) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE(where << ", Invalid argument, pValue = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    int32_t height = 0;
    std::memcpy(&height, pValue, sizeof height);
    ZEQ_SHARE_LINE(
        ZEQ_TRACE_INFO,
        where << (minimum ? ", nSourceDownSampleMinHeight = " : ", nSourceDownSampleMaxHeight = ") << height);
    (minimum ? m_nSourceDownSampleMinHeight : m_nSourceDownSampleMaxHeight).store(height, std::memory_order_relaxed);
    if (const SourceChannelRef channel = SourceChannel(); channel && height > 0)
        SetParamData(channel.Get(), minimum ? kodo::VYR_DOWNSAMPLE_MIN_HEIGHT : kodo::VYR_DOWNSAMPLE_MAX_HEIGHT,
                     &height, sizeof height);
    _UpdateMaxFrameSizeFpsToCapture(true, true);
    return ZEQ_S_OK;
}

void CZeqLocalScreenShareTrackNew::_UpdateMaxFrameSizeFpsToCapture(bool bSize, bool bFps)
{
    if (m_bShareOverVideoPipeline.load())
        ApplyPipelineLimits(bSize, bFps);
    else
        ApplyNormalLimits(bSize, bFps);
}

int32_t CZeqLocalScreenShareTrackNew::ReadEncoderFpsLimit()
{
    const SourceChannelRef channel = SourceChannel();
    if (!channel)
        return 0;
    int32_t limit = 0;
    int64_t value = 0;
    (void)channel->GetParams(kodo::VYR_SHARE_SPC_FPS, value, &limit, sizeof limit);
    return limit;
}

// The video pipeline captures at most the encoder's largest size, at the
// configured rate within the encoder's and the performance control's caps.
void CZeqLocalScreenShareTrackNew::ApplyPipelineLimits(bool bSize, bool bFps)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (bSize && engine && _isScreenCapturer() && !_IsDisableCaptureDownsample()) {
        const int32_t width = m_nEncodeMaxW.load();
        const int32_t height = m_nEncodeMaxH.load();
        if (width > 0 && height > 0)
            (void)engine->SetCaptureMaxFrameSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }
    if (!bFps)
        return;
    const int32_t fpsMax = m_nFPSMax.load();
    int32_t fps = fpsMax > 0 ? fpsMax : 0;
    const int32_t limit = ReadEncoderFpsLimit();
    if (limit != 0)
        fps = fps == 0 ? limit : std::min(fps, limit);
    if (fps <= 0 || !engine)
        return;
    if (fps >= 21 && m_syncTextDpcToVideo.load())
        fps = 20;
    const int32_t dpcMax = m_nShareDpcMaxFps.load();
    if (dpcMax > 0 && fps > dpcMax)
        fps = dpcMax;
    (void)engine->SetCaptureFps(static_cast<uint32_t>(_UpdateSetCaptureFps(fps)));
}

// The text pipeline captures at the size the encode control requires and
// at the smaller of the configured rate and the one it allows.
void CZeqLocalScreenShareTrackNew::ApplyNormalLimits(bool bSize, bool bFps)
{
    const int32_t sourceWidth = m_nSourceWidth.load();
    const int32_t sourceHeight = m_nSourceHeight.load();
    if (sourceHeight <= 0 || sourceWidth <= 0) {
        ZEQ_TRACE_WARNING_LINE("_UpdateMaxFrameSizeFpsToCapture m_nSourceHeight="
                               << sourceHeight << ",m_nSourceWidth=" << sourceWidth << ",m_nFPSMax=" << m_nFPSMax.load()
                               << ",[ScreenShare]");
        return;
    }
    _tagShareSourceInfoQuery query{GetSourceType(), 0, 0, 0.0f};
    const SourceChannelRef channel = SourceChannel();
    if (!channel)
        return;
    int64_t value = 0;
    if (channel->GetParams(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, value, &query, sizeof query) != 0)
        return;
    const bool changed = query.width != m_nCaptureRequireW.load() || query.height != m_nCaptureRequireH.load();
    if (bSize && changed) {
        m_nCaptureRequireW.store(query.width);
        m_nCaptureRequireH.store(query.height);
    }
    if (bFps)
        m_nFPS.exchange(std::min(m_nFPSMax.load(), share_values::TruncatedFps(query.fps)));
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (!_isScreenCapturer() || !engine)
        return;
    if (bSize && !_IsDisableCaptureDownsample()) {
        ZEQ_SHARE_LINE(
            ZEQ_TRACE_DETAIL,
            "CZeqLocalScreenShareTrackNew::_UpdateMaxFrameSizeFpsToCapture CaptureSize>>EncodeControl Require"
                << ",w=" << query.width << ",h=" << query.height);
        (void)engine->SetCaptureMaxFrameSize(
            static_cast<uint32_t>(m_nCaptureRequireW.load()), static_cast<uint32_t>(m_nCaptureRequireH.load()));
    }
    if (!bFps)
        return;
    const int32_t current = m_nFPS.load();
    const int32_t limit = ReadEncoderFpsLimit();
    int32_t fps = limit != 0 && limit < current ? limit : current;
    const int32_t textFps = m_newShareDpcTextFps.load();
    if (textFps > 0 && m_shareAutoDetectionState.load() != kDetectionMiddleState && fps > textFps)
        fps = textFps;
    (void)engine->SetCaptureFps(static_cast<uint32_t>(_UpdateSetCaptureFps(fps)));
}

bool CZeqLocalScreenShareTrackNew::_IsDisableCaptureDownsample()
{
    int value = 0;
    if (corekit::CZeqDebugFileConfig::instance().GetValueInt("zeq_share_capturer_downsample", value) == 0)
        return value == 0;
    return m_bDisableCaptureDownsample;
}

int32_t CZeqLocalScreenShareTrackNew::_UpdateSetCaptureFps(int32_t fps)
{
    const int32_t cap = m_nNormalShareCaptureMaxFps.load();
    if (m_bEnableAutoContentTypeDetect.load() && fps > 0 && cap > 0 &&
        m_eZeqContentType.load() == ZeqContentType_Text && m_shareAutoDetectionState.load() != kDetectionMiddleState)
        return std::min(fps, cap);
    return fps;
}

void CZeqLocalScreenShareTrackNew::_UpdateEncodeControlSourceInfo(int32_t width, int32_t height, int32_t fpsMax)
{
    bool changed = false;
    if (width > 0 && width != m_nSourceWidth.load()) {
        m_nSourceWidth.store(width);
        changed = true;
    }
    if (height > 0 && height != m_nSourceHeight.load()) {
        m_nSourceHeight.store(height);
        changed = true;
    }
    if (fpsMax > 0 && fpsMax != m_nFPSMax.load()) {
        m_nFPSMax.exchange(fpsMax);
        changed = true;
    }
    const int32_t sourceWidth = m_nSourceWidth.load();
    const int32_t sourceHeight = m_nSourceHeight.load();
    const int32_t sourceFps = m_nFPSMax.load();
    if (sourceWidth <= 0 || sourceHeight <= 0 || sourceFps <= 0) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING, "_UpdateEncodeControlSourceInfo m_nSourceHeight="
                                              << sourceHeight << ",m_nSourceWidth=" << sourceWidth
                                              << ",m_nFPSMax=" << sourceFps);
        return;
    }
    const SourceChannelRef channel = SourceChannel();
    if (!changed || !channel)
        return;
    const uint8_t landscape = m_bLandscapeForce ? 1 : 0;
    SetParamData(channel.Get(), kodo::VYR_LANDSCAPE_FORCE, &landscape, sizeof landscape);
    for (const auto& [param, member] : {std::make_pair(kodo::VYR_DOWNSAMPLE_MIN_HEIGHT, &m_nSourceDownSampleMinHeight),
                                        std::make_pair(kodo::VYR_DOWNSAMPLE_MAX_HEIGHT, &m_nSourceDownSampleMaxHeight),
                                        std::make_pair(kodo::VYR_CAPTURE_MAX_FS, &m_nCaptureMaxFS)}) {
        const int32_t limit = member->load();
        if (limit > 0)
            SetParamData(channel.Get(), param, &limit, sizeof limit);
    }
    const _tagShareSourceInfoQuery source{GetSourceType(), sourceWidth, sourceHeight, static_cast<float>(sourceFps)};
    SetParamData(channel.Get(), kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, &source, sizeof source);
    _UpdateMaxFrameSizeFpsToCapture(true, true);
}

} // namespace zeq
