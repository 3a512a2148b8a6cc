#pragma once
#include <vector>

#include "ZeqCameraProperties.h"
#include "ZeqCaptureInstance.h"
#include "corekit/mutex.h"
#include "corekit/singleton.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqMediaDeviceNotifier.h"

namespace zeq {

// The process-wide registry of cameras in use: owners attach to a camera
// through it and get a capture instance; one shared camera per physical
// camera; the engine of a camera that is unplugged is stopped.
//
// Threads: the lock guards the camera list only; it comes before a
// camera's lock and is never held while an engine is stopped, a deliverer
// is taken off an engine or a detached owner's callbacks are waited for.
class CZeqCameraAssistant : public IZeqMediaDeviceObserver {
public:
    CZeqCameraAssistant();
    ~CZeqCameraAssistant() override;
    CZeqCameraAssistant(const CZeqCameraAssistant&) = delete;
    CZeqCameraAssistant& operator=(const CZeqCameraAssistant&) = delete;

    ZEQRESULT OnDeviceChanged(IZeqMediaEventNotifier* notifier, _tagEventDataDeviceChanged& event) override;
    // The camera holding the instance, with one reference; null when none.
    virtual CameraProperties* QueryCameraProp(CCaptureInstance* pCaptureInstance);

    static CZeqCameraAssistant* Instance();
    // True while the process-wide assistant exists and has open cameras;
    // never creates it.
    static bool HasOpenCameras();

    CCaptureInstance* AttachCaptureInstance(kodo::IVyrVideoCapEngineSink* pOwner, IZeqMediaDevice* pDevice);
    ZEQRESULT DetachCaptureInstance(CCaptureInstance* pCaptureInstance);
    CCaptureInstance* QueryCaptureInstance(kodo::IVyrVideoCapEngineSink* pOwner);
    ZEQRESULT GetDefaultCamera(IZeqMediaDevice** ppDevice);
    kodo::IVyrVideoCapDevice* searchForVyrCaptureDevice(kodo::VyrCameraDeviceType type, IZeqMediaDevice* pDevice);
    void FreeCameraResources();

private:
    std::vector<CameraProperties*> m_cameras;
    corekit::CRkMutexThreadRecursive m_lock;
    IZeqMediaDeviceNotifier* m_pNotifier = nullptr;
};

} // namespace zeq
