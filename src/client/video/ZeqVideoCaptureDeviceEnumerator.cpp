/*
 * Lists the engine's cameras as media devices. Init obtains an engine enumerator through the hook,
 * and the first count or lookup walks it to its end and wraps each accepted camera in a
 * CZeqVideoCaptureDevice. The wrappers stay in m_listDevices, which holds one reference on each
 * and answers later calls until Uninit empties it. CreateVideoCaptureEnumerator is the way in that
 * also runs Init.
 */
#include "ZeqVideoCaptureDeviceEnumerator.h"

#include <new>

#include "ZeqTrace.h"
#include "ZeqTraceRateLimit.h"
#include "ZeqVideoCaptureDevice.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {
// The GetDevice success line is written on the first call and every 20th
// after it.
constexpr int kGetDeviceTraceEvery = 20;
// One counter for all enumerators, stepped by successful lookups only.
CZeqTraceRateLimit g_getDeviceTrace;

// The selector of the cameras the list shows.
constexpr int32_t kCameraSelector = 0;
} // namespace

// Uninit leaves an empty list and a null pointer behind, so running it here after an explicit call
// releases nothing twice.
CZeqVideoCaptureDeviceEnumerator::~CZeqVideoCaptureDeviceEnumerator() { static_cast<void>(Uninit()); }

void CZeqVideoCaptureDeviceEnumerator::ResetTraceCounters() { g_getDeviceTrace.Reset(); }

ZEQRESULT CZeqVideoCaptureDeviceEnumerator::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaDeviceEnumerator, IZeqMediaDeviceEnumerator)
    return QueryUnknown(static_cast<IZeqMediaDeviceEnumerator*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoCaptureDeviceEnumerator::Init()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCaptureDeviceEnumerator::Init begin" << self(this));
    // The shared pointer keeps the hook alive for the length of the call. Without a hook, Init
    // fails.
    const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    const ZEQRESULT result =
        hook ? hook->KodoVyrCreateEnumVideoCapDevice(kCameraSelector, &m_pEnumVideoCapDevice) : ZEQ_E_FAIL;
    if (result != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceEnumerator::Init(), KodoVyrCreateEnumVideoCapDevice fail"
                             << self(this));
        return result;
    }
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceEnumerator::Init end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDeviceEnumerator::Uninit()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCaptureDeviceEnumerator::Uninit begin" << self(this));
    for (IZeqMediaDevice*& device : m_listDevices) {
        if (!device)
            continue;
        device->Release();
        // Cleared at once, so no entry still points to a device whose reference was given up.
        device = nullptr;
        ZEQ_TRACE_DETAIL_LINE("CZeqVideoCaptureDeviceEnumerator::Uninit, release camera device" << self(this));
    }
    m_listDevices.clear();
    if (m_pEnumVideoCapDevice) {
        m_pEnumVideoCapDevice->Release();
        m_pEnumVideoCapDevice = nullptr;
    }
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceEnumerator::Uninit end" << self(this));
    return ZEQ_S_OK;
}

// Takes one camera from the engine and returns whether to go on. False has two meanings: with
// failure untouched the engine's list has ended, with failure set the walk broke off. The caller
// must therefore test failure after the loop.
bool CZeqVideoCaptureDeviceEnumerator::AppendNextDevice(ZEQRESULT& engineResult, ZEQRESULT& failure)
{
    kodo::IVyrVideoCapDevice* engineDevice = nullptr;
    engineResult = m_pEnumVideoCapDevice->Next(&engineDevice);
    if (engineResult != 0) {
        // A non-zero result ends the walk, but a device delivered along with it still carries a
        // reference to give back.
        if (engineDevice)
            engineDevice->Release();
        return false;
    }
    if (!engineDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceEnumerator::GetDeviceNumber fail, pCapDevice = NULL" << self(this));
        failure = ZEQ_E_FAIL;
        return false;
    }
    auto cameraType = static_cast<kodo::VyrCameraDeviceType>(0);
    // An iOS camera is passed over, and true keeps the walk going. A camera whose type cannot be
    // read is kept, since both conditions must hold.
    if (engineDevice->GetCameraDeviceType(cameraType) == 0 && cameraType == kodo::VyrCameraDeviceType_iOS) {
        engineDevice->Release();
        return true;
    }
    auto* device = new (std::nothrow) CZeqVideoCaptureDevice(engineDevice);
    // Drops the reference that came from Next. The wrapper has taken its own in its constructor;
    // if the allocation failed, this is the only one to give back, so it must come before the null
    // check.
    engineDevice->Release();
    if (!device) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceEnumerator::GetDeviceNumber, out of memory" << self(this));
        failure = ZEQ_E_OUTOFMEMORY;
        return false;
    }
    IZeqMediaDevice* view = device;
    // The list's reference, taken before push_back so that the catch block can undo it with one
    // Release when the list cannot grow.
    view->AddRef();
    try {
        m_listDevices.push_back(view);
    } catch (const std::bad_alloc&) {
        view->Release();
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceEnumerator::GetDeviceNumber, out of memory" << self(this));
        failure = ZEQ_E_OUTOFMEMORY;
        return false;
    }
    return true;
}

ZEQRESULT CZeqVideoCaptureDeviceEnumerator::GetDeviceNumber(int& iCount)
{
    // Held over the whole walk, so two first callers cannot both fill the list.
    CRkMutexGuard guard(m_mutex);
    // A filled list is final until Uninit: cameras that appear later are not seen. An empty list
    // is no answer, so the next call asks the engine again.
    if (!m_listDevices.empty()) {
        iCount = static_cast<int>(m_listDevices.size());
        return ZEQ_S_OK;
    }
    ZEQRESULT engineResult = ZEQ_S_OK;
    if (m_pEnumVideoCapDevice) {
        ZEQRESULT failure = ZEQ_S_OK;
        // The work happens in the condition. If the engine delivers a USB camera, an iOS camera
        // and another USB camera and then a non-zero result, the loop ends with two entries.
        while (AppendNextDevice(engineResult, failure)) {
        }
        if (failure != ZEQ_S_OK)
            return failure;
    }
    // Without an engine enumerator this reports 0 with ZEQ_S_OK. The engine's last result goes
    // only to the trace, because a non-zero value is the normal end of a walk.
    iCount = static_cast<int>(m_listDevices.size());
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceEnumerator::GetDeviceNumber, DeviceNumber is "
                        << iCount << ", ZEQRESULT is " << engineResult << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDeviceEnumerator::GetDevice(int iIndex, IZeqMediaDevice** ppDevice)
{
    if (!ppDevice)
        return ZEQ_E_INVALIDARG;
    // Fills the list if need be, so a lookup works without an earlier count. With two cameras,
    // indexes 0 and 1 pass.
    int count = 0;
    if (GetDeviceNumber(count) != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceEnumerator::GetDevice FAILED, GetDeviceNumber fail" << self(this));
        return ZEQ_E_FAIL;
    }
    if (iIndex < 0 || iIndex >= count) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceEnumerator::GetDevice FAILED, index is invalid, index="
                             << iIndex << ",num=" << count << self(this));
        return ZEQ_E_FAIL;
    }
    IZeqMediaDevice* device = m_listDevices[static_cast<size_t>(iIndex)];
    // The caller's own reference, to be released by the caller; the device thus outlives an Uninit
    // of this list.
    device->AddRef();
    *ppDevice = device;
    if (g_getDeviceTrace.Step(kGetDeviceTraceEvery))
        ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceEnumerator::GetDevice Success, iIndex is " << iIndex << self(this));
    return ZEQ_S_OK;
}

// Answers false for every pair without looking at the devices.
bool CZeqVideoCaptureDeviceEnumerator::IsSameUSBDevice(IZeqMediaDevice*, IZeqMediaDevice*) { return false; }

void CZeqVideoCaptureDeviceEnumerator::SetDuckingPreference(const bool&) {}

ZEQRESULT CZeqVideoCaptureDeviceEnumerator::ExitVirtualCamera()
{
    // With no engine enumerator there is nothing to leave, which counts as success.
    if (!m_pEnumVideoCapDevice)
        return ZEQ_S_OK;
    const ZEQRESULT result = m_pEnumVideoCapDevice->ExitVirtualCamera(true);
    if (result != 0)
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera(), ExitVirtualCamera fail"
                             << self(this));
    return result;
}

ZEQRESULT CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera(bool bEnable)
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera  start" << self(this));
    const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    if (bEnable) {
        // Released before the hook stores a new enumerator in the same member; otherwise the old
        // reference would be lost.
        if (m_pEnumVideoCapDevice) {
            m_pEnumVideoCapDevice->Release();
            m_pEnumVideoCapDevice = nullptr;
        }
        ZEQRESULT result = hook ? hook->KodoVyrSetEnableVirtualCamera(1) : ZEQ_S_OK;
        if (hook)
            result = hook->KodoVyrCreateEnumVideoCapDevice(kCameraSelector, &m_pEnumVideoCapDevice);
        if (result != 0) {
            ZEQ_TRACE_ERROR_LINE(
                "CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera(), KodoVyrCreateEnumVideoCapDevice fail"
                << self(this));
            return result;
        }
    } else if (hook) {
        // Switching off keeps the current engine enumerator and ignores the hook's answer; the
        // result comes from ExitVirtualCamera alone.
        static_cast<void>(hook->KodoVyrSetEnableVirtualCamera(0));
    }
    const ZEQRESULT exited = ExitVirtualCamera();
    if (exited != 0)
        return exited;
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceEnumerator::SetEnableVirtualCamera  end" << self(this));
    return ZEQ_S_OK;
}

// On success the caller owns one reference; on failure *ppEnumerator is not written.
ZEQRESULT CreateVideoCaptureEnumerator(IZeqMediaDeviceEnumerator** ppEnumerator)
{
    if (!ppEnumerator)
        return ZEQ_E_INVALIDARG;
    ZEQ_TRACE_INFO_LINE("CreateVideoCaptureEnumerator");
    auto* enumerator = new (std::nothrow) CZeqVideoCaptureDeviceEnumerator();
    if (!enumerator) {
        ZEQ_TRACE_ERROR_LINE("CreateVideoCaptureEnumerator, out of memory");
        return ZEQ_E_OUTOFMEMORY;
    }
    // Taken before Init, so that the Release on the failure path gives up the last reference, and
    // on success it passes to the caller.
    enumerator->AddRef();
    const ZEQRESULT result = enumerator->Init();
    if (result != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CreateVideoCaptureEnumerator, Android. Init() fail, ret=" << result);
        enumerator->Release();
        return result;
    }
    *ppEnumerator = enumerator;
    return ZEQ_S_OK;
}

} // namespace zeq
