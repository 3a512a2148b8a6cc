// The share track's default codec and encoder layers.
#include <new>

#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqVideoCodec.h"

namespace zeq {

namespace {

const ZeqVideoCodecStruct kShareDefaultCodec = {ZeqCodecType_H264, "H264", 4, 96, 90000};
constexpr uint64_t kShareLayerBitrate = 1400000;

} // namespace

ZEQRESULT CZeqLocalScreenShareTrackNew::CreateDefaultVideoCodec()
{
    auto* codec = new (std::nothrow) CZeqVideoCodec(kShareDefaultCodec);
    if (!codec)
        return ZEQ_E_OUTOFMEMORY;
    PutCodec(codec);
    return ZEQ_S_OK;
}

// One layer of 1920 x 1080 at the capture frame rate; the layer form's
// other layers stay behind the count.
ZEQRESULT CZeqLocalScreenShareTrackNew::GetDefaultSourceConfig(kodo::st_VyrSourceConfigParams& config)
{
    (void)SendLayer::GetDefaultSourceConfig(config);
    config.uNumLayers = 1;
    kodo::st_VyrSourceLayerConfig& layer = config.stLayers[0];
    layer.uCodecType = 0;
    layer.uWidth = 1920;
    layer.uHeight = 1080;
    layer.fMaxFrameRate = static_cast<float>(m_nFPS.load());
    layer.uBitrate = kShareLayerBitrate;
    return ZEQ_S_OK;
}

} // namespace zeq
