// The send layer's codec: the default one, the application's through
// SetCodec, and the encoder layers a new source channel gets.
#include <cstring>
#include <new>

#include "ZeqLocalVideoTrackBase.h"
#include "ZeqVideoCodec.h"
#include "kodo/VyrShareSourceParams.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {

const ZeqVideoCodecStruct kLayerDefaultCodec = {ZeqCodecType_Video1, "H264-SVC", 8, 98, 90000};

struct DefaultLayer {
    uint64_t width;
    uint64_t height;
    float frameRate;
};
constexpr DefaultLayer kDefaultLayers[] = {{160, 90, 6.0f}, {320, 180, 12.0f}, {640, 360, 30.0f}, {1280, 720, 30.0f}};
constexpr uint32_t kLayerCodecSvc = 1;
constexpr uint64_t kCodecLayerBitrate = 1400000;

} // namespace

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::CreateDefaultVideoCodec()
{
    auto* codec = new (std::nothrow) CZeqVideoCodec(kLayerDefaultCodec);
    if (!codec)
        return ZEQ_E_OUTOFMEMORY;
    this->PutCodec(codec);
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetDefaultSourceConfig(kodo::st_VyrSourceConfigParams& config)
{
    if (const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef())
        (void)channel->GetConfigParams(&config);
    config.uNumLayers = 4;
    for (size_t i = 0; i < 4; ++i) {
        kodo::st_VyrSourceLayerConfig& layer = config.stLayers[i];
        layer.uCodecType = kLayerCodecSvc;
        layer.uWidth = kDefaultLayers[i].width;
        layer.uHeight = kDefaultLayers[i].height;
        layer.fMaxFrameRate = kDefaultLayers[i].frameRate;
    }
    return ZEQ_S_OK;
}

// The new codec is the track's once the channel took it.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetCodec(IZeqMediaCodec* pCodec)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetCodec";
    if (!pCodec)
        return ZEQ_E_INVALIDARG;
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_DETAIL, kWhere << " begin");
    // Held for a channel made later; taken back if the engine refuses it.
    auto trial = this->TryCodec(pCodec);
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel) {
        trial.Keep();
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    ZeqCodecType type = static_cast<ZeqCodecType>(0);
    if (pCodec->GetCodecType(type) != ZEQ_S_OK)
        type = static_cast<ZeqCodecType>(0);
    int64_t typeValue = static_cast<int64_t>(type);
    int32_t ret = channel->SetParams(kodo::VYR_EXTERNAL_CODEC_TYPE, typeValue, nullptr, 0);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoSourceChannel->SetParams(VYR_EXTERNAL_CODEC_TYPE) return " << ret
                                    << self(this));
        return ret;
    }
    const auto vyrCodec = static_cast<uint32_t>(mapToVyr(type));
    kodo::st_VyrSourceConfigParams config;
    std::memset(&config, 0, sizeof config);
    ret = channel->GetConfigParams(&config);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoSourceChannel->GetConfigParams return " << ret << self(this));
        return ret;
    }
    config.uNumLayers = 1;
    kodo::st_VyrSourceLayerConfig& layer = config.stLayers[0];
    layer.uCodecType = vyrCodec;
    layer.uWidth = 1280;
    layer.uHeight = 720;
    layer.fMaxFrameRate = 30.0f;
    layer.uBitrate = kCodecLayerBitrate;
    ret = channel->SetConfigParams(&config);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoSourceChannel->SetConfigParams return " << ret << self(this));
        return ret;
    }
    int64_t engineCodec = vyrCodec;
    // An engine without this codec goes on with the one it had: the caller
    // is told, since nothing of the new codec would be sent.
    ret = channel->SetParams(kodo::VYR_ENGINE_CODEC_TYPE, engineCodec, nullptr, 0);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoSourceChannel->SetParams(VYR_ENGINE_CODEC_TYPE) return " << ret
                                    << self(this));
        return ret;
    }
    trial.Keep();
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << " end, wCodecType=" << static_cast<uint32_t>(type));
    return ZEQ_S_OK;
}

// The layer's only instance.
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::CreateDefaultVideoCodec();
template ZEQRESULT
CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::GetDefaultSourceConfig(kodo::st_VyrSourceConfigParams&);
template ZEQRESULT CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>::SetCodec(IZeqMediaCodec*);

} // namespace zeq
