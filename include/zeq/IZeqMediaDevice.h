#pragma once
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqDeviceTypes.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// One capture or playback device (audio) or camera (video). The text getters
// take the buffer's length in `iLen` and give back the text's length; a
// buffer shorter than the text is refused, and a text that fills the buffer
// exactly comes without a terminator.
class IZeqMediaDevice : public IZeqUnknown {
public:
    virtual ZEQRESULT GetMediaType(ZeqMediaType& eType) = 0;
    virtual ZEQRESULT GetInOutType(ZeqDeviceInOutType& eType) = 0;
    virtual ZEQRESULT GetUniqueName(char* szUniqueName, int& iLen) = 0;
    virtual ZEQRESULT GetFriendlyName(char* szFriendName, int& iLen) = 0;
    virtual ZEQRESULT GetShortName(char* szShortName, int& iLen) = 0;
    virtual ZEQRESULT GetInterfaceID(char* szInterfaceID, int& iLen) = 0;
    virtual ZEQRESULT GetDeviceID(int& iDeviceID) = 0;
    virtual ZEQRESULT GetCapabilities(int iIndex, _tagDeviceCapability* pCapability) = 0;
    // ZEQ_S_OK when both describe the same device, ZEQ_S_FALSE otherwise.
    virtual ZEQRESULT IsSameDevice(IZeqMediaDevice* pDevice) = 0;
    // ZEQ_S_OK when the first iLen bytes of the name are the unique name.
    virtual ZEQRESULT IsSameDevice(char* szUniqueName, int iLen) = 0;
    virtual ZEQRESULT GetDeviceTransType(ZeqDeviceTransType& eType) = 0;
    virtual ZEQRESULT GetDeviceDefaultSampleRate(unsigned int& ulSampleRate) = 0;
    virtual ZEQRESULT GetUSBSerialNumber(char* szUSBSerialNumber, int& iLen) = 0;
    virtual ZEQRESULT GetBluetoothMode(ZeqBlueToothMode& eMode) = 0;
    virtual ZEQRESULT GetBluetoothAdapterID(char* szAdapterID, int& iLen) = 0;
    // Room for a further device property; no device of this library has one.
    virtual ZEQRESULT GetExtendedProperty(int iProperty, void* pValue, int& iSize) = 0;
};

} // namespace zeq
