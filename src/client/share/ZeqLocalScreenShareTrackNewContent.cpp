// What the share shows decides how it is captured and coded: text wants
// sharpness, video wants motion. The applied content type comes from the
// application or from the video engine's detection (directly, or through a
// middle state handled as text until the next report confirms it); the
// capture engine's content type and capture mode, the source type the
// encoder works for and the capture limits follow it, and the application
// hears every change as capture event 104.
#include <cstdint>

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqShareClock.h"
#include "ZeqTrace.h"
#include "corekit/os_version.h"
#include "kodo/VyrShareSourceParams.h"

namespace zeq {

namespace {

// _UpdateZeqContentType sends this event with the new type as its value. StartCapture in the
// life-cycle code sends the same number with the current type, so the two constants must stay
// equal.
constexpr ZeqShareCaptureEvent kContentTypeChangedEvent = static_cast<ZeqShareCaptureEvent>(104);
// Carries only a preference to the source channel. The applied type in m_eZeqContentType is not
// touched by it.
constexpr int32_t kContentTypePreferredParam = 0x10019;
// Feature toggle: a presenter overlay may hint the content type although
// detection is off.
constexpr uint32_t kTogglePreferredContentType = 118;

// The middle-state machine: 3 until the first report after detection was
// (re)enabled, 1 handled as text until the next report confirms, 0 text
// and 2 video confirmed.
constexpr int32_t kTextConfirmed = 0;
constexpr int32_t kMiddleState = 1;
constexpr int32_t kVideoConfirmed = 2;

// The text and video modes are used only below macOS 13.1; _switchCapturerPolicy overrides both
// from that version on.
constexpr ZeqScreenCaptureMode kTextCaptureMode = static_cast<ZeqScreenCaptureMode>(1);
constexpr ZeqScreenCaptureMode kVideoCaptureMode = static_cast<ZeqScreenCaptureMode>(5);
// The newer capture mode of macOS 13.1 and later serves both content types.
constexpr ZeqScreenCaptureMode kNewerSystemCaptureMode = static_cast<ZeqScreenCaptureMode>(9);

int32_t AsInt(ZeqContentType type) { return static_cast<int32_t>(type); }

// A report never moves straight between 0 and 2: it first leads to 1, and the next report decides.
// From 3, video then video gives 1, 2; a following text, text gives 1, 0. Video then text from 3
// gives 1, 0, so one stray video report never reaches the video pipeline.
int32_t NextDetectionState(int32_t former, ZeqContentType detected)
{
    if (former == kMiddleState)
        return detected == ZeqContentType_Video ? kVideoConfirmed : kTextConfirmed;
    return kMiddleState;
}

} // namespace

int32_t CZeqLocalScreenShareTrackNew::OnVideoContentTypeChanged(int32_t type, uint64_t detectionTimeMs, int32_t method)
{
    // With detection off, reports are dropped here, so the type the application set stays in
    // force.
    if (!m_bEnableAutoContentTypeDetect.load())
        return 0;
    // Every value other than video counts as text, so both paths below see only these two types.
    const ZeqContentType detected = type == ZeqContentType_Video ? ZeqContentType_Video : ZeqContentType_Text;
    if (m_bEnableAutoContentMiddleState.load())
        return _VideoContentTypeChangedByMiddleState(detected);
    // Only this path measures how long the change took, so only it needs the detection time and
    // the method.
    return _VideoContentTypeChangedNoMiddleState(
        detected, detectionTimeMs, static_cast<ZeqShareContentDetectedMethod>(method));
}

int32_t CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedByMiddleState(ZeqContentType eType)
{
    const int32_t former = m_shareAutoDetectionState.load();
    const ZeqContentType lastDetected = m_eLastDetectedContentType.load();
    // A repeat is dropped only in a confirmed state. In the middle state the same type again is
    // the confirmation and must pass, and state 3 takes any first report.
    if ((former == kTextConfirmed || former == kVideoConfirmed) && eType == lastDetected)
        return 0;
    const int32_t state = NextDetectionState(former, eType);
    m_shareAutoDetectionState.exchange(state);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedByMiddleState state = "
                                       << state << ", former state = " << former << ", last detected = "
                                       << AsInt(lastDetected) << ", detected = " << AsInt(eType));
    // The stored value is the raw detection, not the applied type: after a first video report it
    // holds video while m_eZeqContentType is still set to text.
    m_eLastDetectedContentType.store(eType);
    // The capture mode follows the detected type at once, even in the middle state, where the
    // content type below is still text.
    _switchCapturerPolicy(eType);
    switch (state) {
    // Reached only from the middle state, which has already turned the video pipeline off, so only
    // the type is applied here.
    case kTextConfirmed:
        _UpdateZeqContentType(eType, false);
        break;
    case kVideoConfirmed:
        _UpdateZeqContentType(ZeqContentType_Video, false);
        _UpdateShareOverVideoPipeline(true);
        break;
    // The middle state is applied as text whatever was detected. Coming from confirmed video, this
    // turns the video pipeline off; coming from confirmed text, type and pipeline are unchanged
    // and both calls return early.
    default:
        _UpdateZeqContentType(ZeqContentType_Text, false);
        _UpdateShareOverVideoPipeline(false);
        break;
    }
    m_contentChangePoint.exchange(ShareClockMs());
    return 0;
}

int32_t CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedNoMiddleState(ZeqContentType eType,
                                                                            uint64_t detectionTimeMs,
                                                                            ZeqShareContentDetectedMethod eMethod)
{
    // Compared with the applied type, not with the last detection, so a type the application has
    // already set causes no work.
    if (eType == m_eZeqContentType.load())
        return 0;
    ZEQ_SHARE_LINE(
        ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedNoMiddleState type = " << AsInt(eType));
    // False keeps the type from being sent to the source channel as VYR_SHARE_CONTENT_TYPE; the
    // channel gets the source type below instead.
    _UpdateZeqContentType(eType, false);
    _switchCapturerPolicy(eType);
    _UpdateShareOverVideoPipeline(eType == ZeqContentType_Video);
    if (const SourceChannelRef channel = SourceChannel()) {
        int64_t none = 0;
        // Read after the type and the pipeline flag have been updated. The value travels by
        // pointer and size, so the integer argument is a plain zero.
        uint32_t sourceType = GetSourceType();
        (void)channel->SetParams(kodo::VYR_SOURCE_TYPE, none, &sourceType, sizeof sourceType);
    }
    // _UpdateShareOverVideoPipeline does this only when its flag flips; here the limits are
    // evaluated for every applied type change.
    _UpdateMaxFrameSizeFpsToCapture(true, true);
    const uint64_t now = ShareClockMs();
    m_contentChangePoint.exchange(now);
    // Whole milliseconds of one clock: the low 32 bits wrap together.
    const uint32_t delay = static_cast<uint32_t>(now) - static_cast<uint32_t>(detectionTimeMs);
    // Keeps the longest delay since the last OnMqeInfoUpdate, with the type and method that belong
    // to it. With delays of 40 and then 25 ms, the 40 stays. The test is "not less", so a delay of
    // 0 is still recorded in a fresh period. Across a wrap, now = 5 and detection = 0xFFFFFFFB
    // give 10.
    if (delay >= m_uShareContentDetected2ApplyDelayMax.load()) {
        m_uShareContentDetected2ApplyDelayMax.store(delay);
        m_eShareContentDetectedType.store(eType);
        m_eShareContentDetectedMethod.store(static_cast<int32_t>(eMethod));
        ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_VideoContentTypeChangedNoMiddleState delay = "
                                           << delay << ", type = " << AsInt(eType)
                                           << ", method = " << static_cast<int32_t>(eMethod));
    }
    return 0;
}

int32_t CZeqLocalScreenShareTrackNew::OnMqeInfoUpdate(void*)
{
    // Each exchange reads a value and clears it, so the next report starts a new period.
    const uint64_t delay = m_uShareContentDetected2ApplyDelayMax.exchange(0);
    const auto type = static_cast<uint32_t>(m_eShareContentDetectedType.exchange(ZeqContentType_Unknown));
    const auto method = static_cast<uint32_t>(m_eShareContentDetectedMethod.exchange(0));
    // Delay sits in the upper 32 bits, type in bits 16 to 31, method in the low 16. Delay 40, type
    // value 1 and method 2 give 0x0000002800010002. Type and method must each fit 16 bits to keep
    // the fields apart.
    m_uMqeContentDetectInfo.exchange(delay << 32 | static_cast<uint64_t>(type) << 16 | method);
    return 0;
}

void CZeqLocalScreenShareTrackNew::_UpdateZeqContentType(ZeqContentType eType, bool bUpdateEncoder)
{
    // One exchange: a detection and the application's option racing apply
    // each type once.
    const ZeqContentType old = m_eZeqContentType.exchange(eType);
    if (eType == old)
        return;
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_UpdateZeqContentType old="
                                            << AsInt(old) << ", new=" << AsInt(eType));
    // The engine learns the type before the application hears the event, and the event is sent
    // even when there is no engine.
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer())
        (void)engine->SetShareContentType(eType);
    (void)OnCaptureEvent(SelfNotifier(), kContentTypeChangedEvent, eType, nullptr);
    if (const SourceChannelRef channel = SourceChannel(); channel && bUpdateEncoder) {
        int64_t value = eType;
        (void)channel->SetParams(kodo::VYR_SHARE_CONTENT_TYPE, value, nullptr, 0);
    }
}

void CZeqLocalScreenShareTrackNew::_switchCapturerPolicy(ZeqContentType eType)
{
    // Anything that is not text, the unknown type included, gets the video mode.
    ZeqScreenCaptureMode mode = eType == ZeqContentType_Text ? kTextCaptureMode : kVideoCaptureMode;
    if (corekit::IsMacOSVersionAtLeast(13, 1))
        mode = kNewerSystemCaptureMode;
    const ZeqScreenCaptureMode old = m_eZeqScreenCaptureMode.exchange(mode);
    // From macOS 13.1 on the mode is 9 for both types, so once it is stored, a switch between text
    // and video ends here without a call to the engine.
    if (mode == old)
        return;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_switchCapturerPolicy capture mode old = "
                                       << static_cast<int32_t>(old) << ", new = " << static_cast<int32_t>(mode));
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer())
        (void)engine->SetCaptureMode(mode);
}

void CZeqLocalScreenShareTrackNew::_UpdateShareOverVideoPipeline(bool bShareOverVideo)
{
    // The exchange lets only the caller that really flips the flag go on to the restart steps
    // below.
    const bool old = m_bShareOverVideoPipeline.exchange(bShareOverVideo);
    if (bShareOverVideo == old)
        return;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_UpdateShareOverVideoPipeline old="
                                       << static_cast<int>(old) << ", new=" << static_cast<int>(bShareOverVideo));
    if (m_syncTextDpcToVideo.load()) {
        // A text down step held the load low; the video pipeline starts as
        // low, without AV1.
        if (m_bEnableAV1.load() && !m_bDisableAV1Encode) {
            uint8_t disable = 1;
            // A refusal is only logged; the pipeline switch goes on.
            if (SetOption(ZeqTrackOption_DisableAV1Encode, &disable, 1) != ZEQ_S_OK)
                ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "m_syncTextDpcToVideo disable AV1 fail !");
        }
        if (const SourceChannelRef channel = SourceChannel()) {
            int64_t level = 2;
            (void)channel->SetParams(kodo::VYR_VIDEO_DYNAMIC_PERF, level, nullptr, 0);
        }
    }
    (void)PrepareForStart();
    // Comes last, so the capture limits are worked out with the new flag and after
    // PrepareForStart.
    _UpdateMaxFrameSizeFpsToCapture(true, true);
}

void CZeqLocalScreenShareTrackNew::_UpdateZeqContentTypePreferred(ZeqContentType eType)
{
    const corekit::ConfigData toggle = GetFeatureToggle(kTogglePreferredContentType);
    const bool detect = m_bEnableAutoContentTypeDetect.load();
    // The hint is held back only when the toggle is present and false, the type is a real one and
    // detection is off. The unknown type passes whatever the toggle says, so a hint given earlier
    // can still be withdrawn.
    if (toggle.IsValid() && !toggle.ToBool() && eType != ZeqContentType_Unknown && !detect) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_UpdateZeqContentTypePreferred ignored, "
                                       "m_bEnableAutoContentTypeDetect = "
                                           << static_cast<int>(detect) << ", type = " << AsInt(eType));
        return;
    }
    ZEQ_SHARE_MILESTONE(
        ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::_UpdateZeqContentTypePreferred type = " << AsInt(eType));
    if (const SourceChannelRef channel = SourceChannel()) {
        int64_t value = eType;
        (void)channel->SetParams(kContentTypePreferredParam, value, nullptr, 0);
    }
}

void CZeqLocalScreenShareTrackNew::OnPresenterOverlayStateConfig(const zeqStore::ZeqConfigEvent& event)
{
    const uint64_t value = event.value.ToUint64();
    // Any non-zero overlay state hints video; zero takes the hint back with the unknown type.
    _UpdateZeqContentTypePreferred(value != 0 ? ZeqContentType_Video : ZeqContentType_Unknown);
    ZEQ_SHARE_MILESTONE(
        ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::OnPresenterOverlayStateConfig, value = " << value);
}

} // namespace zeq
