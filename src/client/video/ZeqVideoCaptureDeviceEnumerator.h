#pragma once
#include <vector>

#include "ZeqMutexGuard.h"
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaDeviceEnumerator.h"

namespace kodo {
class IVyrEnumVideoCapDevice;
} // namespace kodo

namespace zeq {

// The cameras of the video engine (iOS devices left out), in the engine's
// order. The list is built once, by the first GetDeviceNumber; a new
// enumerator is the way to see cameras plugged in or out since. Each user
// makes its own and uses it from one thread.
class CZeqVideoCaptureDeviceEnumerator : public CZeqUnknown, public IZeqMediaDeviceEnumerator {
public:
    CZeqVideoCaptureDeviceEnumerator() = default;
    ~CZeqVideoCaptureDeviceEnumerator() override;
    CZeqVideoCaptureDeviceEnumerator(const CZeqVideoCaptureDeviceEnumerator&) = delete;
    CZeqVideoCaptureDeviceEnumerator& operator=(const CZeqVideoCaptureDeviceEnumerator&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetDeviceNumber(int& iCount) override;
    ZEQRESULT GetDevice(int iIndex, IZeqMediaDevice** ppDevice) override;
    bool IsSameUSBDevice(IZeqMediaDevice* pFirst, IZeqMediaDevice* pSecond) override;
    void SetDuckingPreference(const bool& bPrefer) override;
    ZEQRESULT SetEnableVirtualCamera(bool bEnable) override;

    // Makes the engine's camera enumerator; does not enumerate.
    [[nodiscard]] ZEQRESULT Init();
    // Releases the cameras and the engine's enumerator; always 0.
    ZEQRESULT Uninit();

    // Back to the first pass for the rate-limited GetDevice line.
    static void ResetTraceCounters();

private:
    // Takes the engine's next camera into the list; false when the walk
    // ends: `engineResult` receives the engine's answer, `failure` what
    // GetDeviceNumber is to report (0 at the end of the engine's list).
    [[nodiscard]] bool AppendNextDevice(ZEQRESULT& engineResult, ZEQRESULT& failure);
    // Lets the engine's virtual cameras go; the result of that.
    [[nodiscard]] ZEQRESULT ExitVirtualCamera();

    std::vector<IZeqMediaDevice*> m_listDevices;
    kodo::IVyrEnumVideoCapDevice* m_pEnumVideoCapDevice = nullptr;
    corekit::CRkMutexThreadRecursive m_mutex;
};

} // namespace zeq
