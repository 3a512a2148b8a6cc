#pragma once
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"

namespace zeq {
struct _tagZeqResultEx;
} // namespace zeq

namespace kodo {

class IVyrVideoCapDevice;
class IVyrVideoSample;
struct tagCameraProperty;

// What a capture engine tells the owner of a camera. Every callback answers
// 0 to the engine; the engine does not look at the answer.
class IVyrVideoCapEngineSink {
public:
    virtual ~IVyrVideoCapEngineSink() = default;
    virtual int32_t OnStarted(IVyrVideoCapDevice* device, int result, long long value) = 0;
    virtual int32_t OnCaptureResolutionChanged(unsigned long width, unsigned long height) = 0;
    virtual int32_t OnCaptureFPSChanged(unsigned long fps) = 0;
    virtual int32_t OnCaptureVideoTypeChanged(zeq::ZeqVideoRawType type) = 0;
    virtual int32_t OnCameraRuntimeDie(IVyrVideoCapDevice* device, unsigned int reason) = 0;
    virtual int32_t OnNotifyGLRenderError(IVyrVideoCapDevice* device) = 0;
    virtual int32_t OnCameraNoAuth(IVyrVideoCapDevice* device) = 0;
    virtual int32_t OnCameraErrorEvicted(IVyrVideoCapDevice* device) = 0;
    virtual int32_t OnCaptureStartTime(unsigned long time) = 0;
    virtual int32_t OnCameraProperty(tagCameraProperty* property) = 0;
    virtual int32_t OnCapturePhotoOutput(IVyrVideoSample* sample) = 0;
    virtual int32_t OnHWEncoderError(IVyrVideoCapDevice* device) = 0;
    virtual int32_t OnCameraResume(IVyrVideoCapDevice* device) = 0;
    virtual int32_t OnSetCameraCapability(const char* first, unsigned int firstLength, const char* second,
                                          unsigned int secondLength) = 0;
    virtual int32_t OnGetCameraCapablity(const char* text, unsigned int length, unsigned int value) = 0;
    virtual int32_t OnCameraCapabilityComplete(const zeq::_tagZeqResultEx& result) = 0;
};

} // namespace kodo
