#pragma once
#include <cstdint>

#include "ZeqMediaEventNotifier.h"
#include "ZeqUnknown.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "zeq/IZeqMediaDeviceNotifier.h"

namespace zeq {

// Tells its observers of cameras plugged in and out. The video engine calls
// OnCameraNotify on a thread of its own; the observers are called there,
// synchronously, with no lock of the library held.
// Cameras of iOS devices are not reported. Releasing the engine's notifier
// (Uninit, from the destructor) stops the callbacks.
class CZeqVideoCaptureDeviceNotifier : public CZeqUnknown,
                                       public CZeqMediaEventNotifier<IZeqMediaDeviceNotifier>,
                                       public kodo::IVyrVideoCapDeviceNotifierSink {
public:
    CZeqVideoCaptureDeviceNotifier();
    ~CZeqVideoCaptureDeviceNotifier() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT AddObserver(IZeqMediaDeviceObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqMediaDeviceObserver* pObserver) override;
    using CZeqMediaEventNotifier<IZeqMediaDeviceNotifier>::AddObserver;
    using CZeqMediaEventNotifier<IZeqMediaDeviceNotifier>::RemoveObserver;

    // Opens the observer group and registers with the video engine.
    [[nodiscard]] ZEQRESULT Init();
    void Uninit();
    [[nodiscard]] ZEQRESULT RegDeviceNotify();
    ZEQRESULT UnRegDeviceNotify();

    // The engine's callback. `device` need not be terminated: no more than
    // `length` bytes of it are read.
    int32_t OnCameraNotify(char* device, int length, kodo::VyrDeviceChangeType type) override;

    // The engine's camera whose unique name is `name` (counted up to its
    // terminator, never beyond `maxLength`), with one reference for the
    // caller, or null.
    [[nodiscard]] static kodo::IVyrVideoCapDevice* SearchVideoCapDevice(kodo::VyrCameraDeviceType type, char* name,
                                                                        int maxLength);
    [[nodiscard]] static uint32_t ConvertDeviceChangeType(kodo::VyrDeviceChangeType type);

private:
    kodo::IVyrVideoCapDeviceNotifier* m_pVyrNotifier = nullptr;
};

} // namespace zeq
