#include "ZeqVideoCaptureDeviceNotifier.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "ZeqTrace.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {
// The library's change types of the engine's 0 to 3.
constexpr uint32_t kChangeTypes[] = {0, 1, 5, 6};
constexpr uint32_t kUnknownChangeType = 0xFFFFFFFFu;

// The device text the engine gave: up to its terminator, never beyond the
// length (none for a negative length).
std::string_view DeviceText(const char* device, int length)
{
    if (!device || length <= 0)
        return std::string_view("", 0);
    const void* end = std::memchr(device, '\0', static_cast<size_t>(length));
    return std::string_view(
        device, end ? static_cast<size_t>(static_cast<const char*>(end) - device) : static_cast<size_t>(length));
}
} // namespace

CZeqVideoCaptureDeviceNotifier::CZeqVideoCaptureDeviceNotifier()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCaptureDeviceNotifier::CZeqVideoCaptureDeviceNotifier begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceNotifier::CZeqVideoCaptureDeviceNotifier end" << self(this));
}

CZeqVideoCaptureDeviceNotifier::~CZeqVideoCaptureDeviceNotifier()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCaptureDeviceNotifier::~CZeqVideoCaptureDeviceNotifier begin" << self(this));
    Uninit();
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceNotifier::~CZeqVideoCaptureDeviceNotifier end" << self(this));
}

ZEQRESULT CZeqVideoCaptureDeviceNotifier::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaEventNotifier, IZeqMediaDeviceNotifier)
    return QueryUnknown(static_cast<IZeqMediaDeviceNotifier*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoCaptureDeviceNotifier::AddObserver(IZeqMediaDeviceObserver* pObserver)
{
    return AddObserverOf(pObserver);
}

ZEQRESULT CZeqVideoCaptureDeviceNotifier::RemoveObserver(IZeqMediaDeviceObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

ZEQRESULT CZeqVideoCaptureDeviceNotifier::Init()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCaptureDeviceNotifier::Init begin" << self(this));
    if (!m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceNotifier::Init the pObserverManager is zero" << self(this));
        return ZEQ_E_POINTER;
    }
    const ZEQRESULT added = m_pObserverManager->addObserverGroup<IZeqMediaDeviceObserver>();
    if (added != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceNotifier::Init add observerID ZEQIID_IZeqMediaDeviceObserver fail"
                             << self(this));
        return added;
    }
    const ZEQRESULT registered = RegDeviceNotify();
    if (registered != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceNotifier::Init register device notify fail" << registered
                                                                                                << self(this));
        return registered;
    }
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceNotifier::Init end" << self(this));
    return ZEQ_S_OK;
}

void CZeqVideoCaptureDeviceNotifier::Uninit()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCaptureDeviceNotifier::Uninit begin" << self(this));
    static_cast<void>(UnRegDeviceNotify());
    if (m_pObserverManager)
        static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqMediaDeviceObserver>());
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceNotifier::Uninit end" << self(this));
}

ZEQRESULT CZeqVideoCaptureDeviceNotifier::RegDeviceNotify()
{
    if (m_pVyrNotifier)
        return ZEQ_S_OK;
    const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    if (!hook)
        return ZEQ_S_OK;
    return hook->KodoVyrCreateVideoCapDevicesNotifier(0, this, &m_pVyrNotifier);
}

ZEQRESULT CZeqVideoCaptureDeviceNotifier::UnRegDeviceNotify()
{
    if (m_pVyrNotifier) {
        m_pVyrNotifier->Release();
        m_pVyrNotifier = nullptr;
    }
    return ZEQ_S_OK;
}

uint32_t CZeqVideoCaptureDeviceNotifier::ConvertDeviceChangeType(kodo::VyrDeviceChangeType type)
{
    const auto value = static_cast<int32_t>(type);
    if (value < 0 || value >= static_cast<int32_t>(sizeof kChangeTypes / sizeof kChangeTypes[0]))
        return kUnknownChangeType;
    return kChangeTypes[value];
}

kodo::IVyrVideoCapDevice* CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice(kodo::VyrCameraDeviceType type,
                                                                               char* name, int maxLength)
{
    if (!name)
        return nullptr;
    const std::string_view wanted = DeviceText(name, maxLength);
    if (wanted.empty())
        return nullptr;
    const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    kodo::IVyrEnumVideoCapDevice* enumerator = nullptr;
    const int32_t made = hook ? hook->KodoVyrCreateEnumVideoCapDevice(type, &enumerator) : ZEQ_E_FAIL;
    if (made != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice fail. "
                             "KodoVyrCreateEnumVideoCapDevice error");
        return nullptr;
    }
    if (!enumerator)
        return nullptr;
    kodo::IVyrVideoCapDevice* found = nullptr;
    kodo::IVyrVideoCapDevice* device = nullptr;
    while (!found && enumerator->Next(&device) == 0) {
        if (!device)
            continue;
        if (device->IsSameDevice(wanted.data(), static_cast<int>(wanted.size())) == 0) {
            found = device;
            ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice success, pVyrCapDevice="
                                << static_cast<const void*>(found));
        } else {
            device->Release();
        }
        device = nullptr;
    }
    enumerator->Release();
    return found;
}

int32_t CZeqVideoCaptureDeviceNotifier::OnCameraNotify(char* device, int length, kodo::VyrDeviceChangeType type)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCaptureDeviceNotifier::OnCameraNotify begin" << self(this));
    if (!m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceNotifier::OnCameraNotify, m_pObserverManager = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const std::string_view text = DeviceText(device, length);
    uint32_t changeType = ConvertDeviceChangeType(type);
    if (type == kodo::VyrDeviceChangeType_Arrival) {
        kodo::IVyrVideoCapDevice* camera = SearchVideoCapDevice(kodo::VyrCameraDeviceType_Unknown, device, length);
        if (!camera) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDeviceNotifier::OnCameraNotify SearchVideoCapDevice fail, iType = "
                                 << 0 << ", device = " << text << self(this));
            return ZEQ_E_FAIL;
        }
        auto cameraType = kodo::VyrCameraDeviceType_Unknown;
        static_cast<void>(camera->GetCameraDeviceType(cameraType));
        camera->Release();
        if (cameraType == kodo::VyrCameraDeviceType_iOS) {
            ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceNotifier::OnCameraNotify end. It is iOS device, don't handle "
                                "it. iType = "
                                << 0 << ", device = " << text << self(this));
            return ZEQ_S_OK;
        }
        changeType = 0;
    }
    // Observers get the text's own length: the engine's may count the
    // terminator, run past the buffer or be negative.
    _tagEventDataDeviceChanged event{device, static_cast<uint32_t>(text.size()), changeType};
    IZeqMediaEventNotifier* notifier = static_cast<CZeqMediaEventNotifier<IZeqMediaDeviceNotifier>*>(this);
    // An observer may drop the last reference on this notifier: the manager
    // whose locks the walk holds stays until the walk is over, and nothing of
    // the notifier is read after it.
    CZeqObserverManager* manager = m_pObserverManager;
    manager->AddRef();
    const ZEQRESULT result = manager->notifyObservers<IZeqMediaDeviceObserver>(
        "CZeqVideoCaptureDeviceNotifier::OnCameraNotify",
        [&](IZeqMediaDeviceObserver* observer) { static_cast<void>(observer->OnDeviceChanged(notifier, event)); });
    manager->Release();
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDeviceNotifier::OnCameraNotify end, zeqResult = "
                        << result << ", iType = " << static_cast<int32_t>(type) << ", device = " << text << self(this));
    return result;
}

ZEQRESULT CreateVideoInputDeviceNotifier(IZeqMediaDeviceNotifier** ppNotifier)
{
    if (!ppNotifier)
        return ZEQ_E_INVALIDARG;
    auto* notifier = new (std::nothrow) CZeqVideoCaptureDeviceNotifier();
    if (!notifier) {
        ZEQ_TRACE_ERROR_LINE("CreateVideoInputDeviceNotifier, out of memory");
        return ZEQ_E_OUTOFMEMORY;
    }
    notifier->AddRef();
    if (notifier->Init() != ZEQ_S_OK) {
        notifier->Release();
        return ZEQ_E_FAIL;
    }
    *ppNotifier = notifier;
    return ZEQ_S_OK;
}

} // namespace zeq
