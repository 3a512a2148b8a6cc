#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/IVyrVideoCapDevice.h"

namespace kodo {

// Source-channel parameter kinds of OnSourceParameterChanged.
constexpr unsigned long VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE = 1; // width bits 0-15, height bits 16-31
constexpr unsigned long VYR_SOURCE_CHANNEL_ENCODED_FPS = 2;
constexpr unsigned long VYR_SOURCE_CHANNEL_ENCODED_PARAMETER = 8; // the value is a VyrEncodedParameter*

// One outgoing stream as the engine reports its bandwidth.
struct tagStreamInfo {
    uint8_t uDID;
    uint8_t aReserved1[7];
    uint8_t* pVIDs;
    uint8_t uVIDCount;
    uint8_t aReserved2[3];
    uint32_t uStreamValue;
    uint32_t uStreamValue2;
    uint32_t uReserved3;
    uint32_t uBandwidth;
    uint32_t uReserved4;
};
static_assert(sizeof(tagStreamInfo) == 40, "stream records are 40 bytes");
static_assert(offsetof(tagStreamInfo, pVIDs) == 8, "VIDs at 8");
static_assert(offsetof(tagStreamInfo, uVIDCount) == 16, "VID count at 16");
static_assert(offsetof(tagStreamInfo, uStreamValue) == 20, "stream value at 20");
static_assert(offsetof(tagStreamInfo, uBandwidth) == 32, "bandwidth at 32");

// The layers the encoder produces now, largest last as a rule.
constexpr int kVyrEncodedParameterLayers = 6;
struct VyrEncodedParameter {
    uint32_t uReserved0;
    int32_t iLayerCount;
    uint8_t aReserved1[56];
    uint64_t uWidth[kVyrEncodedParameterLayers];
    uint64_t uHeight[kVyrEncodedParameterLayers];
    float fFrameRate[kVyrEncodedParameterLayers];
};
static_assert(sizeof(VyrEncodedParameter) == 184, "encoded-parameter records are 184 bytes");
static_assert(offsetof(VyrEncodedParameter, iLayerCount) == 4, "layer count at 4");
static_assert(offsetof(VyrEncodedParameter, uWidth) == 64, "widths at 64");
static_assert(offsetof(VyrEncodedParameter, uHeight) == 112, "heights at 112");
static_assert(offsetof(VyrEncodedParameter, fFrameRate) == 160, "frame rates at 160");

// Implemented by the owner of a source channel; called on the channel's
// notification thread, in order. Every operation answers a result of the
// owner's numbering, which the channel does not look at.
class IVyrVideoSourceChannelNotifySink {
public:
    virtual ~IVyrVideoSourceChannelNotifySink() = default;

    virtual int32_t OnSourceChannelStateChanged(unsigned long state, unsigned long value) = 0;
    virtual int32_t OnSourceParameterChanged(unsigned long channel, unsigned long kind, unsigned long value) = 0;
    virtual int32_t OnSourceCaptureInfo(unsigned long kind, unsigned long value) = 0;
    virtual int32_t OnNotifySourceBitrateInfo(unsigned long dwMinBw, unsigned long dwMaxBw,
                                              unsigned long dwMaxSubscribeBw) = 0;
    // The camera capability the channel prefers now, by value.
    virtual int32_t OnCaptureParameterChanged(VyrCameraCapability cap) = 0;
    virtual int32_t OnMqeInfoUpdate(void* info) = 0;
    // A detected content type (1 text, 2 video), when it was detected in
    // milliseconds of corekit's low-resolution clock, and how (1 the
    // picture-difference detector).
    virtual int32_t OnVideoContentTypeChanged(int32_t type, uint64_t detectionTimeMs, int32_t method) = 0;
    virtual int32_t OnVideoUseEarlyDenoise(bool use) = 0;
    virtual int32_t OnNotifyAV1RGBEncoding(bool rgb) = 0;
    virtual int32_t OnNewShareDpcStatus(int32_t status) = 0;
    virtual int32_t OnNotifyVideoEncoderBitrateInfo(unsigned long dwInstantBitrate, unsigned long dwAverageBitrate) = 0;
    virtual int32_t OnNotifyIDRInfo(unsigned long dwIDRReqNum, unsigned long dwIDRSentNum, int reserved) = 0;
    // `detail` is what the error is about (for a capture size too small, the size).
    virtual int32_t OnVideoSourceChannelError(uint32_t error, uint32_t detail) = 0;
    virtual int32_t OnNotifyStreamBandwidthChanged(unsigned int uNumStreams, tagStreamInfo* streams) = 0;
    virtual int32_t OnNotifyResDownChangeInfo(unsigned int uScrMaxFS, unsigned int uActualMaxFS, int32_t eDownType) = 0;
};

} // namespace kodo
