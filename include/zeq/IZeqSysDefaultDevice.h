#pragma once
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

// The system's current default audio devices.
class IZeqSysDefaultDevice : public IZeqUnknown {
public:
    // A new device object for the default device of the direction, with one
    // reference for the caller.
    virtual ZEQRESULT GetDefaultDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType) = 0;
    virtual ZEQRESULT GetDefaultCommunicationDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType) = 0;
};

} // namespace zeq
