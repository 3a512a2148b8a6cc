/*
 * Carries camera events from the capture engine to the application: start outcome, format changes,
 * failures, photos and capability text. Every operation is pure virtual, so an implementer defines
 * them all, even those it ignores. As calls come on the capture thread, state shared with other
 * threads needs its own synchronisation.
 */
#pragma once
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqResult.h"

namespace kodo {
struct tagCameraProperty;
}

namespace zeq {

class IZeqMediaTrack;
class IZeqVideoSamplePackage;

// Implemented by the application to hear of a video track's camera; called
// on the capture engine's thread. Results are not read.
class IZeqMediaCaptureObserver {
public:
    virtual ZEQRESULT OnStarted(IZeqMediaTrack* track, int32_t result, int64_t extError) = 0;
    virtual ZEQRESULT OnCaptureResolutionChanged(IZeqMediaTrack* track, unsigned long width, unsigned long height) = 0;
    virtual ZEQRESULT OnCaptureFPSChanged(IZeqMediaTrack* track, unsigned long fps) = 0;
    virtual ZEQRESULT OnCaptureVideoTypeChanged(IZeqMediaTrack* track, ZeqVideoRawType type) = 0;
    virtual ZEQRESULT OnCameraRuntimeDie(IZeqMediaTrack* track, uint32_t reason) = 0;
    virtual ZEQRESULT OnCameraErrorEvicted(IZeqMediaTrack* track) = 0;
    // No track comes with this call, unlike OnStarted, so an observer registered on two tracks
    // cannot tell from the arguments which camera it concerns.
    virtual ZEQRESULT OnCaptureStartTime(uint64_t milliseconds) = 0;
    virtual ZEQRESULT OnCameraNoAuth(IZeqMediaTrack* track) = 0;
    virtual ZEQRESULT OnCameraProperty(kodo::tagCameraProperty* property) = 0;
    virtual ZEQRESULT OnCapturePhotoOutput(IZeqVideoSamplePackage* photo) = 0;
    virtual ZEQRESULT OnCameraResume(IZeqMediaTrack* track) = 0;
    virtual ZEQRESULT OnSetCameraCapability(const char* first, uint32_t firstLength, const char* second,
                                            uint32_t secondLength) = 0;
    virtual ZEQRESULT OnGetCameraCapablity(const char* text, uint32_t length, uint32_t value) = 0;
};

} // namespace zeq
