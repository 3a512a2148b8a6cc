// The share configuration values the track applies itself: the capture
// size and frame-rate limits, the largest sharing quality, the two flags
// for the encoder and the content-type handling, the largest resolution and
// the switch back to the built-in capture engine.
#include <algorithm>
#include <cstring>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqShareConfigOption.h"
#include "ZeqTrace.h"
#include "kodo/VyrShareSourceParams.h"

namespace zeq {

namespace {

// Source-channel parameters of these values.
constexpr int32_t kParamAdjustResolutionByUplink = 0x10008;
// Travels as a four-byte record, with the accompanying 64-bit value left at 0; ApplyMaxResolution
// sends it.
constexpr int32_t kParamMaxResolution = 0x10018;
// Index of the last row of ShareMaxCaptureSizeTable. Both the lookup and the setter clamp to it,
// so it has to change together with the length of the table.
constexpr uint32_t kLargestSharingQuality = 3;
constexpr const char* kHandler = "CZeqLocalScreenShareTrackNew::_HandleZeqShareTrackOptionData ";

// The size of the value of an id the track handles; 0 for the others.
[[nodiscard]] uint32_t HandledSize(int32_t id)
{
    // These ids and the cases of _HandleZeqShareTrackOptionData must agree. An id given a size
    // here but no case there would reach that switch's default and be applied as a maximum
    // resolution.
    switch (id) {
    case SHARE_CONFIG_SET_CAPTURE_MAX_FS:
    case SHARE_CONFIG_SET_NORMAL_SHARE_CAPTURE_MAX_FPS:
    case SHARE_CONFIG_SET_MAX_SHARING_VIDEO_QUALITY:
    case SHARE_CONFIG_SET_MAX_RESOLUTION:
        return 4;
    case SHARE_CONFIG_ENABLE_ADJUST_RESOLUTION_BY_UPLINK:
    case SHARE_CONFIG_ENABLEAUTOCONTENTMIDDLESTATE:
    case SHARE_CONFIG_SWITCH_LOCAL_TRACK_CAPTURER:
        return 1;
    default:
        return 0;
    }
}

[[nodiscard]] uint32_t Word32Of(const void* pValue)
{
    // Copied byte by byte because the caller's untyped pointer need not be aligned for a 32-bit
    // read. Four bytes are read unconditionally, so the size must have been checked before.
    uint32_t value = 0;
    std::memcpy(&value, pValue, sizeof value);
    return value;
}

// Any non-zero byte counts as true, so 2 gives the same flag as 1. The pointer must be non-null.
[[nodiscard]] bool FlagOf(const void* pValue) { return *static_cast<const uint8_t*>(pValue) != 0; }

} // namespace

// Returns a reference into the table, not a copy. A quality of 7 gives row 3; no lower bound is
// needed because the argument is unsigned.
const ShareMaxCaptureSize& ShareMaxCaptureSizeOf(uint32_t quality)
{
    return ShareMaxCaptureSizeTable[std::min(quality, kLargestSharingQuality)];
}

// Applies the track's own part of an option that SetShareOption received.
ZEQRESULT CZeqLocalScreenShareTrackNew::_HandleZeqShareTrackOptionData(ZeqShareTrackOptionData& data)
{
    const auto id = static_cast<int32_t>(data.eOption);
    const uint32_t size = HandledSize(id);
    // ZEQ_S_OK here means "not for the track", not "applied": SetShareOption still passes the
    // option on. A maximum resolution sent with a size of 8 instead of 4, for example, is skipped
    // at this point.
    if (size == 0 || !data.pValue || data.uSize != size)
        return ZEQ_S_OK;
    switch (id) {
    case SHARE_CONFIG_SET_CAPTURE_MAX_FS:
        return ApplyCaptureMaxFS(static_cast<int32_t>(Word32Of(data.pValue)));
    case SHARE_CONFIG_SET_NORMAL_SHARE_CAPTURE_MAX_FPS: {
        const auto fps = static_cast<int32_t>(Word32Of(data.pValue));
        // Stored before the update below, which is not passed the new limit as an argument.
        m_nNormalShareCaptureMaxFps.store(fps);
        ZEQ_TRACE_INFO_LINE(
            "CZeqLocalScreenShareTrackNew::SHARE_CONFIG_SET_NORMAL_SHARE_CAPTURE_MAX_FPS,value=" << fps << self(this));
        _UpdateMaxFrameSizeFpsToCapture(true, true);
        return ZEQ_S_OK;
    }
    case SHARE_CONFIG_SET_MAX_SHARING_VIDEO_QUALITY:
        return ApplyMaxSharingVideoQuality(Word32Of(data.pValue));
    case SHARE_CONFIG_ENABLE_ADJUST_RESOLUTION_BY_UPLINK:
        m_bAdjustResolutionByUplink = FlagOf(data.pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::SHARE_CONFIG_ENABLE_ADJUST_RESOLUTION_BY_UPLINK,value="
                            << static_cast<int>(m_bAdjustResolutionByUplink) << self(this));
        // Without a channel the flag is only remembered in the member. With one, the 1 or 0
        // travels in the 64-bit value itself, with no record attached, and the channel's answer is
        // dropped.
        if (const SourceChannelRef channel = SourceChannel()) {
            int64_t value = m_bAdjustResolutionByUplink ? 1 : 0;
            (void)channel->SetParams(kParamAdjustResolutionByUplink, value, nullptr, 0);
        }
        return ZEQ_S_OK;
    case SHARE_CONFIG_ENABLEAUTOCONTENTMIDDLESTATE:
        m_bEnableAutoContentMiddleState = FlagOf(data.pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::SHARE_CONFIG_ENABLEAUTOCONTENTMIDDLESTATE,value="
                            << static_cast<int>(m_bEnableAutoContentMiddleState) << self(this));
        return ZEQ_S_OK;
    case SHARE_CONFIG_SWITCH_LOCAL_TRACK_CAPTURER:
        return SwitchToBuiltInCapturer(FlagOf(data.pValue));
    default:
        // Only SHARE_CONFIG_SET_MAX_RESOLUTION gets here, since ids without a size were turned
        // away above.
        return ApplyMaxResolution(Word32Of(data.pValue));
    }
}

// Every value is stored and followed by an update of the capture side, but only a positive one is
// sent to the source channel. With 0, the member becomes 0 and the update runs, yet SetParams is
// not called.
ZEQRESULT CZeqLocalScreenShareTrackNew::ApplyCaptureMaxFS(int32_t maxFS)
{
    m_nCaptureMaxFS.store(maxFS);
    ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::SHARE_CONFIG_SET_CAPTURE_MAX_FS,value=" << maxFS << self(this));
    if (const SourceChannelRef channel = SourceChannel(); channel && maxFS > 0) {
        int64_t value = 0;
        int32_t record = maxFS;
        (void)channel->SetParams(kodo::VYR_CAPTURE_MAX_FS, value, &record, sizeof record);
    }
    _UpdateMaxFrameSizeFpsToCapture(true, true);
    return ZEQ_S_OK;
}

// The table has four rows: a larger quality is the largest row.
ZEQRESULT CZeqLocalScreenShareTrackNew::ApplyMaxSharingVideoQuality(uint32_t quality)
{
    // A quality of 9 is traced with its original value and then goes on as 3, so the member never
    // holds an index beyond the table.
    if (quality > kLargestSharingQuality) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalScreenShareTrackNew::SHARE_CONFIG_SET_MAX_SHARING_VIDEO_QUALITY, limited to "
                               << kLargestSharingQuality << ", value=" << quality << self(this));
        quality = kLargestSharingQuality;
    }
    m_uMaxSharingVideoQuality = quality;
    ZEQ_TRACE_INFO_LINE(
        "CZeqLocalScreenShareTrackNew::SHARE_CONFIG_SET_MAX_SHARING_VIDEO_QUALITY,value=" << quality << self(this));
    // The engine is given the width and height of the chosen row, not the quality number. Without
    // an engine only the member changes.
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer()) {
        const ShareMaxCaptureSize& size = ShareMaxCaptureSizeOf(quality);
        (void)engine->SetCaptureMaxFrameSize(size.width, size.height);
    }
    return ZEQ_S_OK;
}

// Only a stopped track on the external-input engine goes back to the
// built-in one; a failed creation leaves it in error without an engine.
ZEQRESULT CZeqLocalScreenShareTrackNew::SwitchToBuiltInCapturer(bool bSwitch)
{
    // A false flag is no request for the external engine; it changes nothing. This refusal and the
    // one below both answer ZEQ_S_OK, so the caller learns of them only from the trace.
    if (!bSwitch || m_eState != ZeqTrackState_Stopped) {
        ZEQ_TRACE_INFO_LINE(kHandler << "SHARE_CONFIG_SWITCH_LOCAL_TRACK_CAPTURER,Can't switch, bSwitch="
                                     << static_cast<int>(bSwitch) << ",TrackState=" << static_cast<int32_t>(m_eState)
                                     << self(this));
        return ZEQ_S_OK;
    }
    if (!m_bExternalCapturer) {
        ZEQ_TRACE_INFO_LINE(kHandler << "SHARE_CONFIG_SWITCH_LOCAL_TRACK_CAPTURER, need not switch!" << self(this));
        return ZEQ_S_OK;
    }
    // Cleared before the creation, because _CreateScreenCapturer takes no argument that would tell
    // it which kind of engine is wanted.
    m_bExternalCapturer = false;
    const ZEQRESULT result = _CreateScreenCapturer();
    if (result != ZEQ_S_OK) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, kHandler << "SHARE_CONFIG_SWITCH_LOCAL_TRACK_CAPTURER, create screen capturer "
                                                    "fail, result = "
                                                 << result);
        // In this state the test at the top turns further switch requests away, as it lets only a
        // stopped track through.
        m_eState = ZeqTrackState_Error;
        return result;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::ApplyMaxResolution(uint32_t resolution)
{
    ZEQRESULT result = ZEQ_S_OK;
    // Repeating the current value costs nothing: neither the channel nor the capture side is
    // touched, and only the trace line is written.
    if (resolution != m_uMaxResolution) {
        m_uMaxResolution = resolution;
        if (const SourceChannelRef channel = SourceChannel()) {
            int64_t value = 0;
            uint32_t record = m_uMaxResolution;
            // The channel's answer becomes the method's result, but a refusal does not hold back
            // the update of the capture side below.
            result = channel->SetParams(kParamMaxResolution, value, &record, sizeof record);
        }
        _UpdateMaxFrameSizeFpsToCapture(true, true);
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalScreenShareTrackNew::SHARE_CONFIG_SET_MAX_RESOLUTION,uResolution=" << resolution
                                                                                                     << self(this));
    return result;
}

} // namespace zeq
