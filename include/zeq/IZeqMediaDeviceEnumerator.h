#pragma once
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

// The devices of one media type and direction, as the engine reports them.
class IZeqMediaDeviceEnumerator : public IZeqUnknown {
public:
    virtual ZEQRESULT GetDeviceNumber(int& iCount) = 0;
    // A device with one reference for the caller.
    virtual ZEQRESULT GetDevice(int iIndex, IZeqMediaDevice** ppDevice) = 0;
    // True when the two are the capture and the playback side of one USB
    // device.
    virtual bool IsSameUSBDevice(IZeqMediaDevice* pFirst, IZeqMediaDevice* pSecond) = 0;
    virtual void SetDuckingPreference(const bool& bPrefer) = 0;
    virtual ZEQRESULT SetEnableVirtualCamera(bool bEnable) = 0;
};

} // namespace zeq
