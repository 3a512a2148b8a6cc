/*
 * Sets up OpenH264 encoders in two steps: the first function creates one with logging silenced,
 * the second reads that encoder's defaults and overrides them for a single real-time camera layer,
 * which the caller may adjust before initialising the encoder.
 */
#include "openh264_setup.h"

#include <cstring>

namespace kodo {

ISVCEncoder* CreateQuietEncoder()
{
    ISVCEncoder* encoder = nullptr;
    if (WelsCreateSVCEncoder(&encoder) != 0 || !encoder)
        return nullptr;
    int quiet = WELS_LOG_QUIET;
    (void)encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &quiet);
    return encoder;
}

SEncParamExt OneLayerParams(ISVCEncoder& encoder, uint32_t width, uint32_t height, uint32_t bitrate, float frameRate)
{
    SEncParamExt param;
    std::memset(&param, 0, sizeof param);
    (void)encoder.GetDefaultParams(&param);
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = static_cast<int>(width);
    param.iPicHeight = static_cast<int>(height);
    param.iTargetBitrate = static_cast<int>(bitrate);
    param.iMaxBitrate = UNSPECIFIED_BIT_RATE;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = frameRate;
    param.iSpatialLayerNum = 1;
    param.iTemporalLayerNum = 1;
    param.iMultipleThreadIdc = 1;
    param.bEnableFrameSkip = false;
    // The only layer is also the whole output, so its size, frame rate and bitrate repeat the
    // picture-wide values set above.
    SSpatialLayerConfig& layer = param.sSpatialLayers[0];
    layer.iVideoWidth = param.iPicWidth;
    layer.iVideoHeight = param.iPicHeight;
    layer.fFrameRate = frameRate;
    layer.iSpatialBitrate = param.iTargetBitrate;
    layer.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    return param;
}

} // namespace kodo
