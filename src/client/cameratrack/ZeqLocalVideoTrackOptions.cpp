// The camera track's option setter: the dispatch, the value checks the
// handlers share, and the options of detection, render effects, the video
// processor's own parameters, the call id, the forced data callback,
// rotation, resize method and immersive sharing. The encoder options are in
// ZeqLocalVideoTrackEncoderOptions.cpp.
#include <cstring>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "ZeqCaptureInstance.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"
#include "ZeqVideoSendOptions.h"

namespace zeq {

namespace {

// Video processor parameters.
constexpr int32_t kProcessorParam7 = 7;
constexpr int32_t kProcessorParam8 = 8;
constexpr int32_t kProcessorFaceDetect = 10;
constexpr int32_t kProcessorLipDetect = 13;
// The same number the option query reads the rotation back with; the two constants sit in
// different files and have to stay equal.
constexpr int32_t kProcessorRotation = 16;
constexpr int32_t kProcessorResizeMethod = 17;
constexpr int32_t kProcessorParam23 = 23;
// The capture engine's option that option 43 switches on.
constexpr auto kCaptureOptionParam7 = static_cast<kodo::VyrCapEngineOption>(104);
// Source-channel parameters of the immersive share.
constexpr int32_t kParamImmersiveOverlapPos = 0x10010;
constexpr int32_t kParamImmersiveShareEn = 0x10014;
// The exact size of the overlap record, used for the check and again as the length handed to the
// channel.
constexpr uint32_t kOverlapPosSize = 28;
// One enable byte at offset 0 and a float radius at offset 4 make 8 bytes; bytes 1 to 3 are not
// read.
constexpr uint32_t kRoundRectSize = 8;
constexpr uint32_t kMaxCidSize = 127;

// Reads without a check, so it may be called only once the pointer is known to be non-null and at
// least one byte is there.
uint8_t ByteOf(const void* pValue) { return *static_cast<const uint8_t*>(pValue); }

} // namespace

ZEQRESULT CZeqLocalVideoTrack::CheckOptionValue(const char* name, const void* pValue, uint32_t uSize,
                                                uint32_t uRequired, ZEQRESULT nullResult)
{
    // The common gate of the handlers: zero lets the value through, anything else is the result
    // the handler returns as it is. Handlers call it before reading pValue, since the reads that
    // follow check nothing.
    return SendOptions().CheckValue(name, pValue, uSize, uRequired, nullResult);
}

bool CZeqLocalVideoTrack::HasOptionChannel(const char* name) { return SendOptions().HasChannel(name); }

ZEQRESULT CZeqLocalVideoTrack::SetChannelParam(const char* name, const char* callText, int32_t param, int64_t value,
                                               void* data, uint32_t size)
{
    return SendOptions().SetChannelParam(name, callText, param, value, data, size);
}

ZEQRESULT CZeqLocalVideoTrack::SetProcessorOption(int32_t param, void* pValue, uint32_t uSize)
{
    // A missing processor counts as success. Callers that want the value to outlive this case have
    // to store it in a member themselves, as the detection flags and the resize method do.
    if (!m_pVideoProcessor)
        return ZEQ_S_OK;
    return m_pVideoProcessor->SetOption(param, pValue, uSize);
}

CZeqLocalVideoTrack::OptionMembers CZeqLocalVideoTrack::ReadOptionMembers() const
{
    // Filled by position: the order has to follow the declaration of OptionMembers. Many
    // neighbours are flags of the same kind, so a member inserted at a different place in the two
    // lists compiles and shifts the values after it.
    return {m_bEnableFaceDetect,
            m_bEnableLipDetect,
            m_bForceEnableDataCallback,
            m_bVideoProcessorParam7,
            m_uVideoResizeMethod,
            m_bEnableHardwareAccelerator,
            m_bEnableAV1,
            m_bEnalbeSimulcastAVC,
            m_bSendingData,
            static_cast<uint32_t>(m_eVideoQualityType),
            m_iAV1EncoderSpeed,
            m_bAsyncStartCamera,
            m_bVideoFrameTimestampAdjustment,
            m_bEnableVideoStabilization,
            m_bLandscapeForce,
            m_bEnableCVO,
            m_bEnableUpdateCapParam,
            m_bEnableSelfPreviewHorizontalMirror,
            m_bEnableAdapFpsAdj,
            m_bEnable4KP,
            m_iCaptureFailCount.load(),
            m_uVideoBoostingMode,
            m_bEnableCscUseExternalVp,
            m_bEnableAdjustContrast};
}

ZEQRESULT CZeqLocalVideoTrack::SetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // Each step reads the channel with a reference of its own: no hold of
    // the channel's lock lasts across a call out of the track.
    if (const std::optional<ZEQRESULT> shared =
            SendOptions().SetSharedOption(eOption, pValue, uSize, {m_stEncodedParameter, m_mutexEncodedParameter}))
        return *shared;
    // Reached only if the shared options returned no result. A shared option that was refused has
    // one too, so its error goes back above, and a case added here for an option handled there
    // would not be entered.
    switch (eOption) {
    case ZeqTrackOption_EnableFaceDetect:
    case ZeqTrackOption_EnableLipDetect:
        return SetDetectOption(eOption, pValue, uSize);
    // Several handlers treat their last option as the default branch: SetRenderOption takes
    // anything unknown as RoundRectRender, and SetEncoderByte as EnableAV1. An option added to one
    // of these groups therefore needs its own case in the handler as well.
    case ZeqTrackOption_CircularRender:
    case ZeqTrackOption_BlurringRender:
    case ZeqTrackOption_EllipseRender:
    case ZeqTrackOption_RoundRectRender:
        return SetRenderOption(eOption, pValue, uSize);
    case ZeqTrackOption_EnableHardwareVideoCapencoder:
    case ZeqTrackOption_EnableAV1:
    case ZeqTrackOption_EnableSimulcastAVC:
        return SetEncoderOption(eOption, pValue, uSize);
    // Taken without effect, whatever comes with them.
    case ZeqTrackOption_Reserved38:
    // Answered before any check, so a null pointer or an odd size is accepted here too.
    case ZeqTrackOption_Reserved39:
    case ZeqTrackOption_Reserved196:
        return ZEQ_S_OK;
    case ZeqTrackOption_VideoProcessorParam7:
    case ZeqTrackOption_VideoProcessorParam8:
    case ZeqTrackOption_VideoProcessorParam23:
        return SetProcessorParamOption(eOption, pValue, uSize);
    case ZeqTrackOption_Cid:
        return SetCidOption(pValue, uSize);
    case ZeqTrackOption_ForceEnableDataCallback:
        return SetForceDataCallback(pValue, uSize);
    case ZeqTrackOption_VideoRotation:
    case ZeqTrackOption_VideoResizeMethod:
        return SetRotationOption(eOption, pValue, uSize);
    case ZeqTrackOption_VideoQuality:
    case ZeqTrackOption_SendingData:
    case ZeqTrackOption_AV1_ENCODER_SPEED:
        return SetSendOption(eOption, pValue, uSize);
    case ZeqTrackOption_VideoFrameTimestampAdjustment:
    case ZeqTrackOption_VideoStabilization:
    case ZeqTrackOption_LandscapeForce:
    case ZeqTrackOption_EnableCVO:
    case ZeqTrackOption_EnableUpdateCapParam:
    case ZeqTrackOption_EnableSelfPreviewHorizontalMirror:
    case ZeqTrackOption_Disable90P:
    case ZeqTrackOption_Enable1080P:
    case ZeqTrackOption_Enable4KP:
    case ZeqTrackOption_EnableAdapFpsAdj:
    case ZeqTrackOption_VideoStrategy:
    case ZeqTrackOption_VideoProcessingStrategy:
    case ZeqTrackOption_CaptureFailCount:
    case ZeqTrackOption_CaptureStartAsync:
        return SetCaptureFormatOption(eOption, pValue, uSize);
    case ZeqTrackOption_VideoZoomFactor:
    case ZeqTrackOption_VideoFocusPoint:
    case ZeqTrackOption_VideoFlashMode:
    case ZeqTrackOption_VideoTorchMode:
    case ZeqTrackOption_VideoCustomeExposureDurationISO:
    case ZeqTrackOption_VideoAutoExposureTargetBias:
    case ZeqTrackOption_VideoBoostingMode:
    case ZeqTrackOption_DisableDenoise:
    case ZeqTrackOption_EnableUIOrientation:
    case ZeqTrackOption_UIOrientation:
    case ZeqTrackOption_DeviceMotion:
    case ZeqTrackOption_EnableCscUseExternalVp:
    case ZeqTrackOption_EnableAdjustContrast:
        return SetCameraControl(eOption, pValue, uSize);
    case ZeqTrackOption_SetImmersiveOverlapPos:
    case ZeqTrackOption_SetImmersiveShareEn:
        return SetImmersiveOption(eOption, pValue, uSize);
    // What the track does not know goes to the base class, whose result is the caller's answer.
    default:
        return VideoLayer::SetOption(eOption, pValue, uSize);
    }
}

// The flag is stored also without a processor: the camera start hands it on.
ZEQRESULT CZeqLocalVideoTrack::SetDetectOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // Both detection options run through the same steps; this choice picks the name, the member
    // and the processor parameter, and the three have to agree.
    const bool face = eOption == ZeqTrackOption_EnableFaceDetect;
    if (const ZEQRESULT checked = CheckOptionValue(
            face ? "ZeqTrackOption_EnableFaceDetect" : "ZeqTrackOption_EnableLipDetect", pValue, uSize, 1))
        return checked;
    // The member keeps only zero or nonzero, while the processor is given the caller's byte as it
    // came.
    const uint8_t flag = ByteOf(pValue);
    if (face) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableFaceDetect) enable face detect = "
                            << static_cast<int>(flag) << self(this));
        m_bEnableFaceDetect = flag != 0;
    } else {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableLipDetect) enable lip detect = "
                            << static_cast<int>(flag) << self(this));
        m_bEnableLipDetect = flag != 0;
    }
    (void)SetProcessorOption(face ? kProcessorFaceDetect : kProcessorLipDetect, pValue, 1);
    // The processor's answer is dropped: the flag is stored by now, so the option has succeeded
    // even if the running processor declines it.
    return ZEQ_S_OK;
}

// The render effects are drawn elsewhere; the track only reports the wish.
ZEQRESULT CZeqLocalVideoTrack::SetRenderOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // Each branch checks the value and traces it; nothing is stored and no other object is called.
    // The success returned means only that the value was well formed.
    switch (eOption) {
    case ZeqTrackOption_CircularRender:
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_CircularRender", pValue, uSize, 1))
            return checked;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_CircularRender) enable circular render = "
                            << static_cast<int>(ByteOf(pValue)) << self(this));
        return ZEQ_S_OK;
    case ZeqTrackOption_BlurringRender:
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_BlurringRender", pValue, uSize, 1))
            return checked;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_BlurringRender) enable blurring render = "
                            << static_cast<int>(ByteOf(pValue)) << self(this));
        return ZEQ_S_OK;
    case ZeqTrackOption_EllipseRender:
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_EllipseRender", pValue, uSize, 1))
            return checked;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EllipseRender) enable ellipse render = "
                            << static_cast<int>(ByteOf(pValue)) << self(this));
        return ZEQ_S_OK;
    default: {
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_RoundRectRender", pValue, uSize, kRoundRectSize))
            return checked;
        // Read by offset: the bytes of 1 and a radius of 12.0 at offset 4 trace as enabled = 1,
        // radius = 12. OptionValueOf takes the float from the raw bytes.
        const auto* bytes = static_cast<const uint8_t*>(pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_RoundRectRender) enable round rect render = "
                            << static_cast<int>(bytes[0]) << ", radius = " << OptionValueOf<float>(bytes + 4)
                            << self(this));
        return ZEQ_S_OK;
    }
    }
}

// Options 43 and 46 read one byte, so they need at least one; 47 hands any
// bytes to the processor as they are.
ZEQRESULT CZeqLocalVideoTrack::SetProcessorParamOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    // Leaves before the checks below, so a null pointer or a size of 0 reaches the processor too,
    // and its answer is returned, where the two other options drop it.
    if (eOption == ZeqTrackOption_VideoProcessorParam23)
        return SetProcessorOption(kProcessorParam23, pValue, uSize);
    const bool param7 = eOption == ZeqTrackOption_VideoProcessorParam7;
    const char* name = param7 ? "ZeqTrackOption_VideoProcessorParam7" : "ZeqTrackOption_VideoProcessorParam8";
    // The size is given as 1 on purpose, so that the pointer is what gets refused: a null pointer
    // with a size of 0 or 4 is reported as a null pointer.
    if (!pValue)
        return CheckOptionValue(name, pValue, 1, 1);
    // Only 0 is too small here. A size of 4 passes and its first byte is used, unlike in the
    // handlers that demand exactly one byte.
    if (uSize == 0)
        return CheckOptionValue(name, pValue, uSize, 1);
    // A local copy, so the processor is handed exactly one byte of the track's own and not the
    // caller's buffer.
    uint8_t flag = ByteOf(pValue);
    // Parameter 8 goes to the processor alone and is not stored: without a processor it is lost,
    // and the call still succeeds.
    if (!param7) {
        (void)SetProcessorOption(kProcessorParam8, &flag, 1);
        return ZEQ_S_OK;
    }
    // The member changes only together with a processor that can be told. Without one, the flag
    // reported by ReadOptionMembers stays at its old value.
    if (m_pVideoProcessor) {
        m_bVideoProcessorParam7 = flag != 0;
        (void)m_pVideoProcessor->SetOption(kProcessorParam7, &flag, 1);
    }
    if (CCaptureInstance* instance = QueryCaptureInstance()) {
        // The capture engine gets 1 whatever the caller's flag is; a flag of 0 reaches the
        // processor only.
        uint8_t on = 1;
        (void)instance->SetOption(kCaptureOptionParam7, &on, sizeof on);
        instance->Release();
    }
    return ZEQ_S_OK;
}

// The text is not read: the channel and the camera take the call id the
// track already has.
ZEQRESULT CZeqLocalVideoTrack::SetCidOption(void* pValue, uint32_t uSize)
{
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_Cid), Invalid argument, pValue = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The length may lie anywhere from 1 to 127, so the exact-size check of the other handlers
    // does not fit: 127 passes, 128 is refused.
    if (uSize == 0 || uSize > kMaxCidSize) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_Cid), Invalid argument, uSize = " << uSize << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The cast to void pointer makes the trace print the address. As a character pointer it would
    // be read as text, and nothing promises a terminator.
    ZEQ_TRACE_INFO_LINE("CZeqLocalVIdeoTrack::SetOption(ZeqTrackOption_Cid), pValue = "
                        << static_cast<const void*>(pValue) << ", uSize = " << uSize << self(this));
    (void)VideoLayer::SetOption(ZeqTrackOption_Cid, pValue, uSize);
    // The base class has been given the option before CallId() is read here and for the capture
    // instance below, so this order should stay.
    if (const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannel())
        (void)channel->SetCid(CallId());
    if (CCaptureInstance* instance = QueryCaptureInstance()) {
        {
            // The call id is written under the mutex for values shared with the engine's threads.
            // The inner block ends the lock before Release, so an instance that goes away with its
            // last reference is not torn down while the mutex is held.
            std::lock_guard<std::mutex> guard(m_mutexQueryValues);
            instance->m_uCallId = CallId();
        }
        instance->Release();
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::SetForceDataCallback(void* pValue, uint32_t uSize)
{
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_ForceEnableDataCallback", pValue, uSize, 1))
        return checked;
    // Only stored: neither the channel nor the processor is told here, so the change shows when
    // the track next reads the member.
    m_bForceEnableDataCallback = ByteOf(pValue) != 0;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_ForceEnableDataCallback) = "
                        << m_bForceEnableDataCallback << self(this));
    return ZEQ_S_OK;
}

// Rotation reaches only a processor that exists; the resize method is kept
// for the next camera start as well.
ZEQRESULT CZeqLocalVideoTrack::SetRotationOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    if (eOption == ZeqTrackOption_VideoRotation) {
        // The rotation is not kept in a member: set before a processor exists, it succeeds, is
        // lost, and has to be set again later.
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_VideoRotation", pValue, uSize, 4))
            return checked;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoRotation) rotation = "
                            << OptionValueOf<int32_t>(pValue) << self(this));
        (void)SetProcessorOption(kProcessorRotation, pValue, 4);
        return ZEQ_S_OK;
    }
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_VideoResizeMethod", pValue, uSize, 4))
        return checked;
    // Read out before the processor gets the pointer, which is not const, so the stored value is
    // the one the caller passed.
    const auto method = OptionValueOf<uint32_t>(pValue);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoResizeMethod) method = " << method
                                                                                                     << self(this));
    (void)SetProcessorOption(kProcessorResizeMethod, pValue, 4);
    // Stored whatever the processor answered, and also when there is none. A value the running
    // processor declines is still the one kept for the next start.
    m_uVideoResizeMethod = method;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::SetImmersiveOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    if (eOption == ZeqTrackOption_SetImmersiveOverlapPos) {
        if (const ZEQRESULT checked =
                CheckOptionValue("ZeqTrackOption_SetImmersiveOverlapPos", pValue, uSize, kOverlapPosSize))
            return checked;
        // Nothing is stored on this path, so ZEQ_S_FALSE tells the caller to send the position
        // again once a channel exists. The value check comes first, so a malformed record is
        // refused with or without a channel.
        if (!SourceChannel())
            return ZEQ_S_FALSE;
        // The position travels as a data block with the number argument at 0; the enable switch
        // below does the opposite, with the number set and no data.
        return SetChannelParam(
            "ZeqTrackOption_SetImmersiveOverlapPos", nullptr, kParamImmersiveOverlapPos, 0, pValue, kOverlapPosSize);
    }
    if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_SetImmersiveShareEn", pValue, uSize, 4))
        return checked;
    if (!SourceChannel())
        return ZEQ_S_FALSE;
    // Any nonzero number becomes 1, so -5 and 7 both switch sharing on and the channel sees only 0
    // or 1.
    const int64_t enable = OptionValueOf<int32_t>(pValue) != 0 ? 1 : 0;
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_SetImmersiveShareEn), enbale = " << enable
                                                                                                        << self(this));
    return SetChannelParam("ZeqTrackOption_SetImmersiveShareEn", nullptr, kParamImmersiveShareEn, enable, nullptr, 0);
}

} // namespace zeq
