#pragma once
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqDeviceTypes.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// Chooses the devices the call's audio engine captures from and plays to.
// Devices must be audio devices of this library. The format operations are
// not supported (ZEQ_E_NOTIMPL).
class IZeqAudioDeviceController : public IZeqUnknown {
public:
    virtual ZEQRESULT SetCaptureDevice(IZeqMediaDevice* pDevice) = 0;
    virtual ZEQRESULT GetCaptureDevice(IZeqMediaDevice** ppDevice) = 0;
    virtual ZEQRESULT SetCaptureFormat(_tagAudioRawFormat* pFormat) = 0;
    virtual ZEQRESULT GetCaptureFormat(_tagAudioRawFormat& format) = 0;
    virtual ZEQRESULT SetPlayDevice(IZeqMediaDevice* pDevice) = 0;
    virtual ZEQRESULT GetPlayDevice(IZeqMediaDevice** ppDevice) = 0;
    virtual ZEQRESULT SetPlayFormat(_tagAudioRawFormat* pFormat) = 0;
    virtual ZEQRESULT GetPlayFormat(_tagAudioRawFormat& format) = 0;
    virtual ZEQRESULT DeviceChangedNotification(ZeqDeviceNotification eType, int iDeviceValue, int iMoreValue) = 0;
    virtual ZEQRESULT GetDefaultDevice(IZeqMediaDevice** ppDevice, ZeqDeviceInOutType eType) = 0;
};

} // namespace zeq
