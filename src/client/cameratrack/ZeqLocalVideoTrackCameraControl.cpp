// The camera track's camera-control options: zoom, focus, flash, torch,
// exposure, orientation and motion go to the running camera; boosting,
// colour conversion and contrast to the processor; denoising to the
// channel. The camera keeps its values itself: the track keeps none.
#include <cstring>

#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "ZeqVideoOptionCheck.h"

namespace zeq {

namespace {

// One camera value: its capture-engine option and size.
struct CameraValue {
    ZeqTrackOption option;
    const char* name;
    int32_t engineOption;
    uint32_t size;
};
constexpr CameraValue kCameraValues[] = {
    {ZeqTrackOption_VideoZoomFactor, "ZeqTrackOption_VideoZoomFactor", 14, 4},
    {ZeqTrackOption_VideoFocusPoint, "ZeqTrackOption_VideoFocusPoint", 15, 8},
    {ZeqTrackOption_VideoFlashMode, "ZeqTrackOption_VideoFlashMode", 16, 4},
    {ZeqTrackOption_VideoTorchMode, "ZeqTrackOption_VideoTorchMode", 17, 4},
    {ZeqTrackOption_VideoCustomeExposureDurationISO, "ZeqTrackOption_VideoCustomeExposureDurationISO", 18, 16},
    {ZeqTrackOption_VideoAutoExposureTargetBias, "ZeqTrackOption_VideoAutoExposureTargetBias", 19, 4},
    {ZeqTrackOption_EnableUIOrientation, "ZeqTrackOption_EnableUIOrientation", 24, 1},
    {ZeqTrackOption_UIOrientation, "ZeqTrackOption_UIOrientation", 25, 4},
    {ZeqTrackOption_DeviceMotion, "ZeqTrackOption_DeviceMotion", 26, 4},
};

constexpr int32_t kProcessorBoostingMode = 25;
constexpr int32_t kProcessorCscUseExternalVp = 33;
constexpr int32_t kProcessorAdjustContrast = 34;
constexpr int32_t kParamDisableDenoise = 53;

} // namespace

// The camera's answer is not the caller's: 0 in every case.
ZEQRESULT CZeqLocalVideoTrack::SetCameraValue(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    const CameraValue* value = nullptr;
    for (const CameraValue& candidate : kCameraValues)
        if (candidate.option == eOption)
            value = &candidate;
    if (!value)
        return VideoLayer::SetOption(eOption, pValue, uSize);
    if (const ZEQRESULT checked = CheckOptionValue(value->name, pValue, uSize, value->size))
        return checked;
    // The zoom factor and the focus point go as the track's own copies.
    uint8_t copy[8];
    void* handed = pValue;
    if (eOption == ZeqTrackOption_VideoZoomFactor || eOption == ZeqTrackOption_VideoFocusPoint) {
        std::memcpy(copy, pValue, value->size);
        handed = copy;
    }
    (void)SetCaptureInstanceOption(static_cast<kodo::VyrCapEngineOption>(value->engineOption), handed, value->size);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::SetCameraControl(ZeqTrackOption eOption, void* pValue, uint32_t uSize)
{
    switch (eOption) {
    case ZeqTrackOption_VideoBoostingMode: {
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_VideoBoostingMode", pValue, uSize, 4))
            return checked;
        const auto mode = OptionValueOf<uint32_t>(pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoBoostingMode) mode = " << mode
                                                                                                       << self(this));
        (void)SetProcessorOption(kProcessorBoostingMode, pValue, 4);
        m_uVideoBoostingMode = mode;
        return ZEQ_S_OK;
    }
    case ZeqTrackOption_DisableDenoise: {
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_DisableDenoise", pValue, uSize, 1))
            return checked;
        const int64_t disable = *static_cast<const uint8_t*>(pValue);
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_DisableDenoise) = " << disable
                                                                                               << self(this));
        if (!SourceChannel())
            return ZEQ_S_OK;
        return SetChannelParam("ZeqTrackOption_DisableDenoise", nullptr, kParamDisableDenoise, disable, nullptr, 8);
    }
    case ZeqTrackOption_EnableCscUseExternalVp: {
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_EnableCscUseExternalVp", pValue, uSize, 1))
            return checked;
        m_bEnableCscUseExternalVp = *static_cast<const uint8_t*>(pValue) != 0;
        uint8_t flag = m_bEnableCscUseExternalVp ? 1 : 0;
        return SetProcessorOption(kProcessorCscUseExternalVp, &flag, 1);
    }
    case ZeqTrackOption_EnableAdjustContrast: {
        if (const ZEQRESULT checked = CheckOptionValue("ZeqTrackOption_EnableAdjustContrast", pValue, uSize, 1))
            return checked;
        m_bEnableAdjustContrast = *static_cast<const uint8_t*>(pValue) != 0;
        if (!m_pVideoProcessor)
            return ZEQ_S_OK;
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_EnableAdjustContrast), "
                            "m_bEnableAdjustContrast = "
                            << m_bEnableAdjustContrast << self(this));
        uint8_t flag = m_bEnableAdjustContrast ? 1 : 0;
        return m_pVideoProcessor->SetOption(kProcessorAdjustContrast, &flag, 1);
    }
    default:
        return SetCameraValue(eOption, pValue, uSize);
    }
}

} // namespace zeq
