#pragma once
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqVideoDeviceTypes.h"

namespace zeq {

// The further views of a camera (IID_IZeqVideoCapDevicePosition and so on),
// reached from its IZeqMediaDevice with QueryInterface. All views of one
// camera share its reference count.

// Where the camera sits, as the video engine numbers it.
class IZeqVideoCapDevicePosition : public IZeqUnknown {
public:
    virtual ZEQRESULT GetPosition(ZeqVideoCapDevicePosition* pPosition) = 0;
};

// The camera's kind, as the video engine numbers it.
class IZeqVideoCapDeviceType : public IZeqUnknown {
public:
    virtual ZEQRESULT GetType(ZeqVideoCapDeviceType* pType) = 0;
};

// The device's own settings dialog.
class IZeqMediaDeviceProperty : public IZeqUnknown {
public:
    // ZEQ_S_OK when the device has a settings dialog.
    virtual ZEQRESULT CanShowProperties() = 0;
    // Shows it: the title, its length and the parent window go to the engine.
    virtual ZEQRESULT ShowProperties(char* szTitle, int iLen, void* pParent) = 0;
};

// Whether the system took the device away for now.
class IZeqMediaDeviceSuspended : public IZeqUnknown {
public:
    virtual ZEQRESULT GetSuspended(bool& bSuspended) = 0;
};

} // namespace zeq
