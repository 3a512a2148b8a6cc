#pragma once
#include <cstdint>

#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqResult.h"

namespace kodo {
struct tagVyrVideoSizeInfo;
}

namespace zeq {

class IZeqMediaTrack;

// Implemented by the application to hear what a local video track's encoder
// produces. Called on the video engine's threads; records handed over by
// pointer are valid only during the call. Results are not read.
class IZeqLocalVideoTrackObserver {
public:
    virtual ZEQRESULT OnEncoderStateChanged(IZeqMediaTrack* track, int32_t state) = 0;
    virtual ZEQRESULT OnEncodedResolutionUpdate(uint32_t width, uint32_t height) = 0;
    virtual ZEQRESULT OnEncodedFrameRateUpdate(uint32_t frameRate) = 0;
    virtual ZEQRESULT OnStreamBandwidthUpdate(ZeqStreamBandwidthInfo* info) = 0;
    virtual ZEQRESULT OnEncoderError(IZeqMediaTrack* track, int32_t error) = 0;
    virtual ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo* info) = 0;
    virtual ZEQRESULT OnGestureDetectionResult(int32_t gesture) = 0;
    virtual ZEQRESULT OnBrbResult(bool brb) = 0;
};

} // namespace zeq
