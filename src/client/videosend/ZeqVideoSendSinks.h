#pragma once
#include <cstdint>

#include "kodo/IVyrVideoProcessingNotifySink.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"

// The operations through which the engine's source channel and video
// processor report to a video send track that implements both sinks, in the
// sinks' slot order; each track defines them in its own source files.
#define ZEQ_VIDEO_SEND_TRACK_SINKS()                                                                                   \
    /* kodo::IVyrVideoSourceChannelNotifySink */                                                                       \
    int32_t OnSourceChannelStateChanged(unsigned long state, unsigned long value) override;                            \
    int32_t OnSourceParameterChanged(unsigned long channel, unsigned long kind, unsigned long value) override;         \
    int32_t OnSourceCaptureInfo(unsigned long kind, unsigned long value) override;                                     \
    int32_t OnNotifySourceBitrateInfo(unsigned long dwMinBw, unsigned long dwMaxBw, unsigned long dwMaxSubscribeBw)    \
        override;                                                                                                      \
    int32_t OnCaptureParameterChanged(kodo::VyrCameraCapability cap) override;                                         \
    int32_t OnMqeInfoUpdate(void* info) override;                                                                      \
    int32_t OnVideoContentTypeChanged(int32_t type, uint64_t detectionTimeMs, int32_t method) override;                \
    int32_t OnVideoUseEarlyDenoise(bool use) override;                                                                 \
    int32_t OnNotifyAV1RGBEncoding(bool rgb) override;                                                                 \
    int32_t OnNewShareDpcStatus(int32_t status) override;                                                              \
    int32_t OnNotifyVideoEncoderBitrateInfo(unsigned long dwInstantBitrate, unsigned long dwAverageBitrate) override;  \
    int32_t OnNotifyIDRInfo(unsigned long dwIDRReqNum, unsigned long dwIDRSentNum, int reserved) override;             \
    int32_t OnVideoSourceChannelError(uint32_t error, uint32_t detail) override;                                       \
    int32_t OnNotifyStreamBandwidthChanged(unsigned int uNumStreams, kodo::tagStreamInfo* streams) override;           \
    int32_t OnNotifyResDownChangeInfo(unsigned int uScrMaxFS, unsigned int uActualMaxFS, int32_t eDownType) override;  \
    /* kodo::IVyrVideoProcessingNotifySink */                                                                          \
    int32_t OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo* info) override;                                       \
    int32_t DisableDenoise(bool bDisable) override;                                                                    \
    int32_t OnTransferSceneChangeType(int32_t type) override;
