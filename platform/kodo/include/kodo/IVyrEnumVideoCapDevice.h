#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoCapDevice.h"

namespace kodo {

// The cameras of one selector as they were when the enumerator was made.
class IVyrEnumVideoCapDevice : public IVyrUnknown {
public:
    // VYR_OK and the next camera with one reference for the caller; non-zero
    // after the last one.
    virtual int32_t Next(IVyrVideoCapDevice** device) = 0;
    // Back to the first camera.
    virtual int32_t Reset() = 0;
    // Lets the virtual cameras of the machine go (true) or keeps them.
    virtual int32_t ExitVirtualCamera(bool exit) = 0;
};

// The engine's kinds of camera change.
enum VyrDeviceChangeType : int32_t {
    VyrDeviceChangeType_Arrival = 0,
    VyrDeviceChangeType_Removal = 1,
    VyrDeviceChangeType_Second = 2,
    VyrDeviceChangeType_Third = 3,
};

// Told of every camera change, on a thread of the engine.
class IVyrVideoCapDeviceNotifierSink {
public:
    // `device` is the camera's unique name and `length` its length; the text
    // need not be terminated. The answer is not looked at.
    virtual int32_t OnCameraNotify(char* device, int length, VyrDeviceChangeType type) = 0;

protected:
    ~IVyrVideoCapDeviceNotifierSink() = default;
};

// Calls its sink while it lives. The last Release returns only when no
// callback runs any more (unless it is made from inside the callback).
class IVyrVideoCapDeviceNotifier : public IVyrUnknown {};

} // namespace kodo
