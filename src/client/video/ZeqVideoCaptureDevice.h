#pragma once
#include <cstdint>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqVideoCapDeviceViews.h"

namespace kodo {
class IVyrVideoCapDevice;
} // namespace kodo

namespace zeq {

// One camera of the video engine, seen as a media device with position,
// type, settings-dialog and suspended views. Every answer comes from the
// engine's camera device, on which the object holds one reference for its
// whole life. No lock: the one field is set at construction.
class CZeqVideoCaptureDevice : public CZeqUnknown,
                               public IZeqMediaDevice,
                               public IZeqVideoCapDevicePosition,
                               public IZeqVideoCapDeviceType,
                               public IZeqMediaDeviceProperty,
                               public IZeqMediaDeviceSuspended {
public:
    explicit CZeqVideoCaptureDevice(kodo::IVyrVideoCapDevice* pCapDevice);
    ~CZeqVideoCaptureDevice() override;
    CZeqVideoCaptureDevice(const CZeqVideoCaptureDevice&) = delete;
    CZeqVideoCaptureDevice& operator=(const CZeqVideoCaptureDevice&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetMediaType(ZeqMediaType& eType) override;
    ZEQRESULT GetInOutType(ZeqDeviceInOutType& eType) override;
    ZEQRESULT GetUniqueName(char* szUniqueName, int& iLen) override;
    ZEQRESULT GetFriendlyName(char* szFriendName, int& iLen) override;
    ZEQRESULT GetShortName(char* szShortName, int& iLen) override;
    ZEQRESULT GetInterfaceID(char* szInterfaceID, int& iLen) override;
    ZEQRESULT GetDeviceID(int& iDeviceID) override;
    ZEQRESULT GetCapabilities(int iIndex, _tagDeviceCapability* pCapability) override;
    ZEQRESULT IsSameDevice(IZeqMediaDevice* pDevice) override;
    ZEQRESULT IsSameDevice(char* szUniqueName, int iLen) override;
    ZEQRESULT GetDeviceTransType(ZeqDeviceTransType& eType) override;
    ZEQRESULT GetDeviceDefaultSampleRate(unsigned int& ulSampleRate) override;
    ZEQRESULT GetUSBSerialNumber(char* szUSBSerialNumber, int& iLen) override;
    ZEQRESULT GetBluetoothMode(ZeqBlueToothMode& eMode) override;
    ZEQRESULT GetBluetoothAdapterID(char* szAdapterID, int& iLen) override;
    ZEQRESULT GetExtendedProperty(int iProperty, void* pValue, int& iSize) override;

    ZEQRESULT GetPosition(ZeqVideoCapDevicePosition* pPosition) override;
    ZEQRESULT GetType(ZeqVideoCapDeviceType* pType) override;
    ZEQRESULT CanShowProperties() override;
    ZEQRESULT ShowProperties(char* szTitle, int iLen, void* pParent) override;
    ZEQRESULT GetSuspended(bool& bSuspended) override;

    // The engine's camera device; no reference for the caller.
    kodo::IVyrVideoCapDevice* EngineDevice() const { return m_pCapDevice; }

    // Back to the first pass for the rate-limited name lines.
    static void ResetTraceCounters();

private:
    kodo::IVyrVideoCapDevice* m_pCapDevice;
};

} // namespace zeq
