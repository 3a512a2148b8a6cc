#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoSourceEvents.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"

namespace velo {
class IRTPChannel;
}

namespace kodo {

// Application kinds of CreateVideoSourceChannel.
constexpr int32_t VYR_REALTIME_APP = 0;

// Source-channel parameters of SetParams and GetParams.
constexpr int32_t VYR_SOURCE_RESOLUTION = 7;     // record VyrSourceResolution, value 0
constexpr int32_t VYR_EXTERNAL_CODEC_TYPE = 15;  // the library's codec type
constexpr int32_t VYR_ENGINE_CODEC_TYPE = 27;    // the engine's codec number
constexpr int32_t VYR_HARDWARE_ACCELERATOR = 30; // hardware encoding wanted
constexpr int32_t VYR_SOURCE_IDENTITY = 54;      // call id bits 0-31, identity field bits 32-35

// One spatial layer of the encoder configuration.
struct st_VyrSourceLayerConfig {
    uint32_t uEnabled;   // non-zero: the layer is encoded
    uint32_t uCodecType; // the engine's codec number
    uint64_t uWidth;
    uint64_t uHeight;
    float fMaxFrameRate;
    uint8_t aReserved1[44];
    uint64_t uBitrate; // bits per second
    uint8_t aReserved2[144];
};
static_assert(sizeof(st_VyrSourceLayerConfig) == 224, "layer entries are 224 bytes");
static_assert(offsetof(st_VyrSourceLayerConfig, uEnabled) == 0, "enabled flag at 0");
static_assert(offsetof(st_VyrSourceLayerConfig, uCodecType) == 4, "codec number at 4");
static_assert(offsetof(st_VyrSourceLayerConfig, uWidth) == 8, "width at 8");
static_assert(offsetof(st_VyrSourceLayerConfig, uHeight) == 16, "height at 16");
static_assert(offsetof(st_VyrSourceLayerConfig, fMaxFrameRate) == 24, "frame rate at 24");
static_assert(offsetof(st_VyrSourceLayerConfig, uBitrate) == 72, "bit rate at 72");

constexpr int kVyrSourceConfigLayers = 8;
// The encoder configuration of a source channel.
struct st_VyrSourceConfigParams {
    uint8_t aReserved0[40];
    uint32_t uMode; // the layering mode; 0 for plain layers
    uint8_t aReserved0b[4];
    uint64_t uNumLayers;
    uint8_t aReserved1[8];
    st_VyrSourceLayerConfig stLayers[kVyrSourceConfigLayers];
    uint8_t aReserved2[16];
};
static_assert(sizeof(st_VyrSourceConfigParams) == 1872, "source configurations are 1872 bytes");
static_assert(offsetof(st_VyrSourceConfigParams, uMode) == 40, "mode at 40");
static_assert(offsetof(st_VyrSourceConfigParams, uNumLayers) == 48, "layer count at 48");
static_assert(offsetof(st_VyrSourceConfigParams, stLayers) == 64, "layers from 64");

// The picture source a channel is told of (parameter 7).
struct VyrSourceResolution {
    uint32_t uSourceKind;
    uint32_t uWidth;
    uint32_t uHeight;
    float fFrameRate;
};
static_assert(sizeof(VyrSourceResolution) == 16, "source resolution records are 16 bytes");

// A channel that encodes the pictures delivered to it and sends them into
// the bound RTP channel. The engine that made it owns it.
class IVyrVideoSourceChannel : public IVyrVideoDeliverer {
public:
    // Null stops the notifications; the call returns once none runs.
    virtual int32_t SetNotifySink(IVyrVideoSourceChannelNotifySink* sink) = 0;
    virtual int32_t SetCid(uint32_t callId) = 0;
    virtual int32_t InitZeqConfig(uint32_t callId, int32_t sessionType, int32_t direction) = 0;
    // Parameters are kept per number: the value and a copy of the data.
    virtual int32_t SetParams(int32_t param, int64_t& value, void* data, uint32_t size) = 0;
    // The value and, when `data` has room for it, the data kept.
    virtual int32_t GetParams(int32_t param, int64_t& value, void* data, uint32_t size) = 0;
    virtual int32_t GetConfigParams(st_VyrSourceConfigParams* params) = 0;
    virtual int32_t SetConfigParams(st_VyrSourceConfigParams* params) = 0;
    virtual int32_t StartSend() = 0;
    virtual int32_t StopSend() = 0;
    // What the network and the sender report about the outgoing stream.
    // The next encoded picture is an IDR.
    virtual int32_t ForceKeyFrame(bool bInstant, uint32_t uResolutionIndex, uint32_t uTimestamp, int32_t reason) = 0;
    // Lowers the encoder's target to the evaluated bandwidth. `reserved` is 0.
    virtual int32_t UpdateUpLinkStat(VyrUpLinkStat* stat, int32_t reserved) = 0;
    virtual int32_t UpdateStreamInfo(tagStreamInfo* info) = 0;
    // `type`: 0 filtered, 1 resumed, 2 neither; the data is copied.
    virtual int32_t UpdateSendingFilterInfo(int32_t type, uint32_t totalLen, uint8_t* infoData,
                                            uint32_t infoDataLen) = 0;
    virtual int32_t UpdateSendingBufferStatus(uint32_t uUsedBufferSize, uint32_t uCurrentBufferFrames,
                                              uint32_t uTotalBufferSize, uint32_t uDid) = 0;
    // Keeps one reference; null lets the channel go.
    virtual int32_t SetRTPChannel(velo::IRTPChannel* channel) = 0;
    virtual int32_t GetChannelId() = 0;
    // The camera's capability list: kept (a null list or a count of 0 is
    // refused), and the entry the channel prefers for its configuration.
    virtual int32_t SetCaptureCameraCapability(uint32_t /*count*/, VyrCameraCapability* /*list*/)
    {
        return VYR_E_NOTIMPL;
    }
    virtual int32_t GetCaptureCapability(uint32_t /*count*/, VyrCameraCapability* /*list*/,
                                         VyrCameraCapability* /*out*/)
    {
        return VYR_E_NOTIMPL;
    }
};

} // namespace kodo
