/*
 * Keeps the list of open cameras and hands each owner a capture instance on the camera that
 * matches its device. Attaching walks the list under m_lock, joins a camera whose device has the
 * same unique name, or opens a new one and adds it. Detaching undoes this in two stages: the list
 * is changed under the lock, then the engine is stopped and its sinks are cleared with the lock
 * released. Device removal events take the same two stages but leave the camera in the list. The
 * list owns one reference to each camera, and each camera owns one to each of its instances.
 */
#include "ZeqCameraAssistant.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "corekit/assertion.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqMediaDeviceEnumerator.h"
#include "zeq/IZeqVideoCapDeviceViews.h"
#include "zeq/ZeqInterfaceIds.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {

// Returned by GetDefaultCamera when the enumerator lists no device or none of the listed devices
// can be fetched.
constexpr ZEQRESULT kNoCamera = static_cast<ZEQRESULT>(0x46024103);
// The position that ends the search in GetDefaultCamera early; a device elsewhere can still be
// chosen.
constexpr int32_t kDefaultPosition = 2;

using CameraRef = CZeqObjectRef<CameraProperties>;
using VyrDeviceRef = CZeqObjectRef<kodo::IVyrVideoCapDevice>;
using EngineRef = CZeqObjectRef<kodo::IVyrVideoCapEngine>;

} // namespace

CZeqCameraAssistant::CZeqCameraAssistant()
{
    ZEQ_TRACE_INFO_LINE("CZeqCameraAssistant::CZeqCameraAssistant");
    // The result is dropped because the pointer tells enough: without a notifier the assistant
    // still works, but it gets no device change events through it.
    static_cast<void>(CreateVideoInputDeviceNotifier(&m_pNotifier));
    if (m_pNotifier)
        static_cast<void>(m_pNotifier->AddObserver(static_cast<IZeqMediaDeviceObserver*>(this)));
}

// Open cameras are not stopped here; their sinks are cleared first, so that
// no engine calls into a camera that is being given back.
CZeqCameraAssistant::~CZeqCameraAssistant()
{
    // Unregistering comes first, while the camera list is still whole, since OnDeviceChanged walks
    // that list.
    if (m_pNotifier)
        static_cast<void>(m_pNotifier->RemoveObserver(static_cast<IZeqMediaDeviceObserver*>(this)));
    ZEQ_TRACE_INFO_LINE("CZeqCameraAssistant::~CZeqCameraAssistant");
    if (m_pNotifier)
        m_pNotifier->Release();
    m_pNotifier = nullptr;
    // The list is swapped out under the lock and worked on afterwards, so no engine or device is
    // called while m_lock is held.
    std::vector<CameraProperties*> cameras;
    {
        CRkMutexGuard guard(m_lock);
        cameras.swap(m_cameras);
    }
    // Two passes: the sinks of all cameras are cleared before the first camera is released.
    for (CameraProperties* camera : cameras)
        camera->ClearSinks(nullptr);
    for (CameraProperties* camera : cameras)
        camera->Release();
}

CZeqCameraAssistant* CZeqCameraAssistant::Instance()
{
    using Holder = corekit::CRkSingletonT<CZeqCameraAssistant>;
    // The usual path returns here without taking the singleton mutex.
    if (CZeqCameraAssistant* existing = Holder::Get())
        return existing;
    if (corekit::CRkMutexThreadRecursive* mutex = corekit::RkGetSingletonMutex()) {
        CRkMutexGuard guard(*mutex);
        static_cast<void>(Holder::Create());
    }
    // The instance is read back instead of trusting the result of Create(), so a missing mutex and
    // a failed creation both end in the null return below.
    CZeqCameraAssistant* m_psInstance = Holder::Get();
    if (!RK_VERIFY(m_psInstance))
        return nullptr;
    return m_psInstance;
}

bool CZeqCameraAssistant::HasOpenCameras()
{
    CZeqCameraAssistant* assistant = corekit::CRkSingletonT<CZeqCameraAssistant>::Get();
    if (!assistant)
        return false;
    CRkMutexGuard guard(assistant->m_lock);
    return !assistant->m_cameras.empty();
}

// The whole attach runs under m_lock, so that looking for an open camera and adding a new one are
// one step; otherwise two owners attaching at once could open the same device twice. The returned
// pointer carries no reference for the caller: the camera's list keeps the instance alive until
// DetachCaptureInstance.
CCaptureInstance* CZeqCameraAssistant::AttachCaptureInstance(kodo::IVyrVideoCapEngineSink* pOwner,
                                                             IZeqMediaDevice* pDevice)
{
    if (!RK_VERIFY(pDevice != nullptr) || !RK_VERIFY(pOwner != nullptr))
        return nullptr;
    CRkMutexGuard guard(m_lock);
    CCaptureInstance* existing = nullptr;
    // An owner has at most one instance across all cameras, so each camera is searched, not just
    // the one for pDevice.
    for (CameraProperties* camera : m_cameras) {
        if (CCaptureInstance* found = camera->FindOwnerInstance(pOwner))
            existing = found;
    }
    if (existing) {
        // IsSameDevice answers 0 for a match. An owner that moves to another device has to detach
        // first; asking again for the same device gives back the instance it already has.
        if (pDevice->IsSameDevice(existing->GetDevice()) != 0) {
            ZEQ_TRACE_ERROR_LINE("CZeqCameraAssistant::AttachCaptureInstance, Unexpected call, should detach before "
                                 "attach to a new device, owner="
                                 << static_cast<const void*>(pOwner));
            return nullptr;
        }
        ZEQ_TRACE_INFO_LINE("CZeqCameraAssistant::AttachCaptureInstance, Found existing, owner="
                            << static_cast<const void*>(pOwner)
                            << ", pCaptureInstance=" << static_cast<const void*>(existing));
        return existing;
    }
    auto* made = new (std::nothrow) CCaptureInstance(nullptr);
    if (!made)
        return nullptr;
    // This local reference frees the instance on the early returns below. After AppendInstance the
    // camera holds its own, so the instance outlives this function.
    CZeqObjectRef<CCaptureInstance> instance(made);
    instance->SetOwner(pOwner);
    instance->SetDevice(pDevice);
    // Device type 0 is searched first and type 2 only when that finds nothing. Both searches
    // return an owned reference, which is why it is adopted.
    VyrDeviceRef pVyrCapDev =
        VyrDeviceRef::Adopt(searchForVyrCaptureDevice(static_cast<kodo::VyrCameraDeviceType>(0), pDevice));
    if (!pVyrCapDev)
        pVyrCapDev = VyrDeviceRef::Adopt(searchForVyrCaptureDevice(static_cast<kodo::VyrCameraDeviceType>(2), pDevice));
    if (!RK_VERIFY(pVyrCapDev.Get() != nullptr))
        return nullptr;
    std::string name(2048, '\0');
    int length = static_cast<int>(name.size());
    static_cast<void>(pDevice->GetUniqueName(&name[0], length));
    for (CameraProperties* camera : m_cameras) {
        kodo::IVyrVideoCapDevice* device = camera->GetCapDevice();
        // A match means the physical camera is already open: the instance joins it, and the device
        // object found above is released on return, unused.
        if (device && device->IsSameDevice(name.data(), length) == 0) {
            ZEQ_TRACE_INFO_LINE("CZeqCameraAssistant::AttachCaptureInstance, found opening camera, add to the list. "
                                "pCaptureInstance="
                                << static_cast<const void*>(made));
            camera->AppendInstance(made);
            return made;
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqCameraAssistant::AttachCaptureInstance, open new camera, pCaptureInstance="
                        << static_cast<const void*>(made));
    auto* opened = new (std::nothrow) CameraProperties(pVyrCapDev.Get());
    if (!opened)
        return nullptr;
    // This reference belongs to m_cameras. DetachCaptureInstance takes it over when the last
    // instance leaves, and the destructor releases it for cameras still open.
    opened->AddRef();
    opened->AppendInstance(made);
    // The instance that opens the camera becomes its capability owner, and so gets the capability
    // set and get callbacks; instances that join later are not marked here.
    made->SetCapabilityOwner(true);
    static_cast<void>(pVyrCapDev->SetSink(opened));
    // The result cannot serve as a success test, because the capability walk ends on a non-zero
    // result even after a complete list.
    static_cast<void>(opened->UpdateCameraCapability(true));
    m_cameras.push_back(opened);
    return made;
}

// Finds the engine's device object for a media device by comparing unique names. Returns it with
// one reference that the caller must release, or null when the name, the enumerator or a match is
// missing.
kodo::IVyrVideoCapDevice* CZeqCameraAssistant::searchForVyrCaptureDevice(kodo::VyrCameraDeviceType type,
                                                                         IZeqMediaDevice* pDevice)
{
    if (!pDevice)
        return nullptr;
    std::string name(1024, '\0');
    int length = static_cast<int>(name.size());
    if (pDevice->GetUniqueName(&name[0], length) != 0)
        return nullptr;
    const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    kodo::IVyrEnumVideoCapDevice* made = nullptr;
    const int32_t created = hook ? hook->KodoVyrCreateEnumVideoCapDevice(type, &made) : ZEQ_E_FAIL;
    // Adopted before the result is checked, so that an enumerator handed out along with an error
    // is released too.
    CZeqObjectRef<kodo::IVyrEnumVideoCapDevice> enumerator = CZeqObjectRef<kodo::IVyrEnumVideoCapDevice>::Adopt(made);
    if (created != 0) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqCameraAssistant::searchForVyrCaptureDevice fail. KodoVyrCreateEnumVideoCapDevice error");
        return nullptr;
    }
    if (!enumerator)
        return nullptr;
    for (;;) {
        kodo::IVyrVideoCapDevice* next = nullptr;
        // Any non-zero result ends the walk, whether the list is finished or the enumerator
        // failed; both count as not found.
        if (enumerator->Next(&next) != 0)
            return nullptr;
        // Each device that does not match is released at the end of its turn. Detach() on a match
        // passes that reference to the caller.
        VyrDeviceRef device = VyrDeviceRef::Adopt(next);
        if (device && device->IsSameDevice(name.data(), length) == 0) {
            ZEQ_TRACE_INFO_LINE("CZeqCameraAssistant::searchForVyrCaptureDevice success, pVyrCapDevice="
                                << static_cast<const void*>(device.Get()));
            return device.Detach();
        }
    }
}

// Only the walk runs under the lock. Once it is released the instance's
// owner gate is closed (callbacks on other threads in progress are waited
// for), its deliverers leave the engine (which waits for a delivery in
// progress), and a closing camera's sinks are cleared and its engine
// stopped; the camera stays alive until then, so that a callback that
// waited for its lock still finds it.
ZEQRESULT CZeqCameraAssistant::DetachCaptureInstance(CCaptureInstance* pCaptureInstance)
{
    ZEQ_TRACE_INFO_LINE(
        "CZeqCameraAssistant::DetachCaptureInstance, pCaptureInstance=" << static_cast<const void*>(pCaptureInstance));
    if (!RK_VERIFY(pCaptureInstance != nullptr))
        return ZEQ_E_INVALIDARG;
    ZEQRESULT hr = ZEQ_E_NOTFOUND;
    kodo::IVyrVideoCapEngine* theEngine = nullptr;
    CameraRef closing;
    CZeqObjectRef<CCaptureInstance> removed;
    {
        CRkMutexGuard guard(m_lock);
        for (auto it = m_cameras.begin(); it != m_cameras.end(); ++it) {
            // RemoveInstance has three answers: ZEQ_E_NOTFOUND sends the walk to the next camera,
            // ZEQ_S_FALSE means other instances still use this camera, and ZEQ_S_OK means the last
            // one has left and the camera closes.
            const ZEQRESULT taken = (*it)->RemoveInstance(pCaptureInstance, theEngine, removed);
            if (taken == ZEQ_E_NOTFOUND)
                continue;
            hr = ZEQ_S_OK;
            if (taken == ZEQ_S_OK) {
                // Takes over the list's reference before the entry is erased, so the camera stays
                // alive for the steps after the lock.
                closing = CameraRef::Adopt(*it);
                m_cameras.erase(it);
            }
            break;
        }
    }
    // Owned in both cases: an added reference while the camera stays open, or the camera's own
    // reference when it closes.
    EngineRef engine = EngineRef::Adopt(theEngine);
    if (removed) {
        removed->LeaveCamera();
        removed->RemoveVideoDeliverers(engine.Get(), true);
    }
    if (closing)
        closing->ClearSinks(engine.Get());
    // The engine is stopped only for a closing camera; otherwise the remaining instances are still
    // using it.
    if (closing && engine)
        static_cast<void>(engine->StopCapture());
    ZEQ_TRACE_INFO_LINE("CZeqCameraAssistant::DetachCaptureInstance, end, hr="
                        << hr << ", theEngine=" << static_cast<const void*>(closing ? engine.Get() : nullptr));
    // The engine goes first, while the camera that was its sink and the instance whose deliverers
    // it carried still exist.
    engine.Reset();
    closing.Reset();
    removed.Reset();
    return hr;
}

CCaptureInstance* CZeqCameraAssistant::QueryCaptureInstance(kodo::IVyrVideoCapEngineSink* pOwner)
{
    CRkMutexGuard guard(m_lock);
    for (CameraProperties* camera : m_cameras) {
        if (CCaptureInstance* found = camera->FindOwnerInstance(pOwner)) {
            // Unlike AttachCaptureInstance, this gives the caller a reference to release. It is
            // added under the lock, before a detach on another thread can drop the instance.
            found->AddRef();
            return found;
        }
    }
    return nullptr;
}

CameraProperties* CZeqCameraAssistant::QueryCameraProp(CCaptureInstance* pCaptureInstance)
{
    CRkMutexGuard guard(m_lock);
    for (CameraProperties* camera : m_cameras) {
        if (camera->HasInstance(pCaptureInstance)) {
            camera->AddRef();
            return camera;
        }
    }
    return nullptr;
}

// Picks the first device at the default position, else the last device that could be fetched. With
// three devices at positions 1, 0 and 1, none matches and the one at index 2 is returned; with
// positions 1, 2 and 1 the loop stops at index 1.
ZEQRESULT CZeqCameraAssistant::GetDefaultCamera(IZeqMediaDevice** ppDevice)
{
    IZeqMediaDeviceEnumerator* made = nullptr;
    const ZEQRESULT created = CreateVideoCaptureEnumerator(&made);
    CZeqObjectRef<IZeqMediaDeviceEnumerator> list = CZeqObjectRef<IZeqMediaDeviceEnumerator>::Adopt(made);
    if (created != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqCameraAssistant::GetDefaultCamera fail"
                             << ", result return " << created);
        return created;
    }
    int count = 0;
    if (list)
        static_cast<void>(list->GetDeviceNumber(count));
    if (count <= 0)
        return kNoCamera;
    CZeqObjectRef<IZeqMediaDevice> candidate;
    for (int index = 0; index < count; ++index) {
        IZeqMediaDevice* device = nullptr;
        if (list->GetDevice(index, &device) != 0 || !device)
            continue;
        // Set before the position is asked for, so a device without the position interface can
        // still be the fallback.
        candidate = CZeqObjectRef<IZeqMediaDevice>::Adopt(device);
        IZeqVideoCapDevicePosition* view = nullptr;
        if (device->QueryInterface(IID_IZeqVideoCapDevicePosition, reinterpret_cast<void**>(&view)) != 0 || !view)
            continue;
        ZeqVideoCapDevicePosition position{};
        const bool atDefault = view->GetPosition(&position) == 0 && static_cast<int32_t>(position) == kDefaultPosition;
        view->Release();
        if (atDefault)
            break;
    }
    if (!candidate)
        return kNoCamera;
    // A null ppDevice is allowed and turns the call into a test for a camera; the candidate is
    // then released on return.
    if (ppDevice)
        *ppDevice = candidate.Detach();
    return ZEQ_S_OK;
}

// Called between the two tries of CreateEngineLocked with a camera's lock held. Code added here
// must not take m_lock, which comes before a camera's lock.
void CZeqCameraAssistant::FreeCameraResources()
{
    ZEQ_TRACE_WARNING_LINE("CZeqCameraAssistant::FreeCameraResources, this only designed for android and we should "
                           "resolve it from the root later.");
}

ZEQRESULT CZeqCameraAssistant::OnDeviceChanged(IZeqMediaEventNotifier*, _tagEventDataDeviceChanged& event)
{
    // Change type 1 is handled as a removal; other changes need no action, since the list holds
    // only cameras that owners have attached to.
    if (event.uChangeType != 1)
        return ZEQ_S_OK;
    // The name ends at its terminator, never past the length given.
    const std::string name =
        event.pGUID ? std::string(event.pGUID, strnlen(event.pGUID, event.uLength)) : std::string();
    ZEQ_TRACE_INFO_LINE("CZeqCameraAssistant::OnDeviceChanged, device removed:" << name.c_str());
    kodo::IVyrVideoCapEngine* taken = nullptr;
    {
        CRkMutexGuard guard(m_lock);
        for (CameraProperties* camera : m_cameras) {
            kodo::IVyrVideoCapDevice* device = camera->GetCapDevice();
            EngineRef engine = EngineRef::Adopt(camera->GetEngine());
            // A camera without an engine has nothing to stop. The reference taken for this test is
            // released at the end of each turn.
            if (!device || !engine || device->IsSameDevice(name.data(), static_cast<int>(name.size())) != 0)
                continue;
            ZEQ_TRACE_INFO_LINE(
                "CZeqCameraAssistant::OnDeviceChanged, found cameraProp=" << static_cast<const void*>(camera));
            // Only fetches the engine; it is stopped below, once the lock is released. The camera
            // and its instances stay attached until their owners detach.
            camera->SafeStopEngine(taken);
            break;
        }
    }
    EngineRef engine = EngineRef::Adopt(taken);
    if (engine)
        static_cast<void>(engine->StopCapture());
    return ZEQ_S_OK;
}

} // namespace zeq
