/*
 * Answers questions about a camera by forwarding them to one engine device and turning the outcome
 * into ZEQRESULT codes. Names go through ReadName, which also bounds the text for the trace;
 * position, type and suspended state go through WithEngineView, which borrows a second engine
 * interface for a single read. Several other slots just end in NotImplementedSlot. The engine
 * pointer may be null for the object's whole life, so the methods that use it check it first, and
 * the error they then give differs between them.
 */
#include "ZeqVideoCaptureDevice.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "ZeqDefaultSlots.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqTrace.h"
#include "ZeqTraceRateLimit.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {
// The name lines are written on the first success and every 20th after it.
constexpr int kNameTraceEvery = 20;
// Shared by all camera objects, so the interval counts reads across cameras: two cameras asked in
// turn advance the same counter.
CZeqTraceRateLimit g_uniqueNameTrace;
CZeqTraceRateLimit g_friendlyNameTrace;

// The capability query's record kind and size.
constexpr uint32_t kCapabilityType = 1;
// GetCapabilities compares this for equality, so a caller's record of any other size is refused,
// even a larger one.
constexpr uint32_t kCapabilitySize = sizeof(kodo::VyrCameraCapability);

// The buffer the other device's unique name is fetched into.
constexpr int kNameBufferSize = 1024;

// The text the engine left in a caller's buffer: no more than the length it
// answered and the buffer held, and not past a terminator.
std::string_view NameInBuffer(const char* buffer, int answered, int capacity)
{
    // A negative answer becomes 0 here; cast to size_t unclamped it would be a huge length. With a
    // capacity of 1024, an answer of 2000 is cut to 1024, and an answer of 4 for "cam" plus its
    // terminator gives a bound of 4 and a view of 3 characters.
    const int bound = std::max(0, std::min(answered, capacity));
    const void* end = std::memchr(buffer, '\0', static_cast<size_t>(bound));
    return std::string_view(
        buffer, end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) : static_cast<size_t>(bound));
}

// One of the engine device's name queries into the caller's buffer, whose
// capacity `iLen` holds: ZEQ_E_INVALIDARG without a buffer, ZEQ_E_FAIL
// without an engine device or when the engine refuses (then `failLine` is
// written for `object`); otherwise 0 and `name` the text the engine left.
[[nodiscard]] ZEQRESULT ReadName(kodo::IVyrVideoCapDevice* device,
                                 int32_t (kodo::IVyrVideoCapDevice::*query)(char*, int&), const char* failLine,
                                 const void* object, char* buffer, int& iLen, std::string_view& name)
{
    if (!buffer)
        return ZEQ_E_INVALIDARG;
    if (!device)
        return ZEQ_E_FAIL;
    // Saved first because the query overwrites iLen with the length it answers, and NameInBuffer
    // needs both values.
    const int capacity = iLen;
    if ((device->*query)(buffer, iLen) != 0) {
        ZEQ_TRACE_ERROR_LINE(failLine << self(object));
        return ZEQ_E_FAIL;
    }
    // The view points into the caller's buffer and copies nothing, so it holds only while that
    // buffer lives unchanged.
    name = NameInBuffer(buffer, iLen, capacity);
    return ZEQ_S_OK;
}

// Runs `read` on the engine view of `iid`, which it releases afterwards:
// ZEQ_E_POINTER without an engine device, ZEQ_E_NOINTERFACE when the engine
// has no such view.
template <class View, class Read>
[[nodiscard]] ZEQRESULT WithEngineView(kodo::IVyrVideoCapDevice* device, const kodo::VyrInterfaceId& iid, Read&& read)
{
    if (!device)
        return ZEQ_E_POINTER;
    void* raw = nullptr;
    // The status is dropped because the pointer decides: it starts as null, and a null afterwards
    // means there is no such view.
    static_cast<void>(device->QueryInterface(iid, &raw));
    if (!raw)
        return ZEQ_E_NOINTERFACE;
    // The cast from void* is unchecked, so View must be the very interface that iid names.
    auto* view = static_cast<View*>(raw);
    read(*view);
    // Gives back the reference from QueryInterface. The callable must not keep the view beyond its
    // own call.
    view->Release();
    return ZEQ_S_OK;
}
} // namespace

CZeqVideoCaptureDevice::CZeqVideoCaptureDevice(kodo::IVyrVideoCapDevice* pCapDevice) : m_pCapDevice(pCapDevice)
{
    // The object's own reference, paired with the Release in the destructor. It lets the creator
    // drop its reference right after construction.
    if (m_pCapDevice)
        m_pCapDevice->AddRef();
}

CZeqVideoCaptureDevice::~CZeqVideoCaptureDevice()
{
    if (m_pCapDevice) {
        m_pCapDevice->Release();
        m_pCapDevice = nullptr;
    }
}

void CZeqVideoCaptureDevice::ResetTraceCounters()
{
    g_uniqueNameTrace.Reset();
    g_friendlyNameTrace.Reset();
}

ZEQRESULT CZeqVideoCaptureDevice::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaDevice, IZeqMediaDevice)
    ZEQ_QI_OWN(IID_IZeqVideoCapDevicePosition, IZeqVideoCapDevicePosition)
    ZEQ_QI_OWN(IID_IZeqVideoCapDeviceType, IZeqVideoCapDeviceType)
    ZEQ_QI_OWN(IID_IZeqMediaDeviceProperty, IZeqMediaDeviceProperty)
    ZEQ_QI_OWN(IID_IZeqMediaDeviceSuspended, IZeqMediaDeviceSuspended)
    return QueryUnknown(static_cast<IZeqMediaDevice*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoCaptureDevice::GetMediaType(ZeqMediaType& eType)
{
    eType = ZeqMediaType_Video;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDevice::GetInOutType(ZeqDeviceInOutType& eType)
{
    eType = ZeqDeviceIn;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDevice::GetUniqueName(char* szUniqueName, int& iLen)
{
    std::string_view name;
    const ZEQRESULT result = ReadName(m_pCapDevice, &kodo::IVyrVideoCapDevice::GetUniqueName,
                                      "CZeqVideoCaptureDevice::GetUniqueName, fail.", this, szUniqueName, iLen, name);
    // The counter steps only after a success, since the left operand is tested first; failed reads
    // do not use up the interval.
    if (result == ZEQ_S_OK && g_uniqueNameTrace.Step(kNameTraceEvery))
        ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDevice::GetUniqueName, UniqueName is " << name << ",Len is " << iLen
                                                                                    << self(this));
    return result;
}

ZEQRESULT CZeqVideoCaptureDevice::GetFriendlyName(char* szFriendName, int& iLen)
{
    std::string_view name;
    const ZEQRESULT result = ReadName(m_pCapDevice, &kodo::IVyrVideoCapDevice::GetFriendlyName,
                                      "CZeqVideoCaptureDevice::GetFriendlyName, fail.", this, szFriendName, iLen, name);
    // Only the trace gets the masked name; the caller's buffer keeps the text as the engine wrote
    // it.
    if (result == ZEQ_S_OK && g_friendlyNameTrace.Step(kNameTraceEvery))
        ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDevice::GetFriendlyName, FriendName is "
                            << MaskDeviceNameForLog(std::string(name)) << " Len is " << iLen << self(this));
    return result;
}

ZEQRESULT CZeqVideoCaptureDevice::GetShortName(char*, int&) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCaptureDevice::GetInterfaceID(char*, int&) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCaptureDevice::GetDeviceID(int&) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCaptureDevice::GetCapabilities(int iIndex, _tagDeviceCapability* pCapability)
{
    // The caller prepares the record: type, exact size and a data pointer must be set before the
    // call, because pData is later written as a VyrCameraCapability.
    if (iIndex < 0 || !pCapability || pCapability->uType != kCapabilityType ||
        pCapability->uDataSize != kCapabilitySize || !pCapability->pData)
        return ZEQ_E_INVALIDARG;
    if (!m_pCapDevice)
        return ZEQ_E_FAIL;
    // The engine fills a local record, so a refused index leaves the caller's data untouched.
    kodo::VyrCameraCapability capability{};
    if (m_pCapDevice->GetCapability(iIndex, &capability) != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoCaptureDevice::GetCapabilities, fail, index=" << iIndex << self(this));
        return ZEQ_E_FAIL;
    }
    // Field by field: the caller's reserved bytes stay as they were.
    auto* out = static_cast<kodo::VyrCameraCapability*>(pCapability->pData);
    out->eVideoType = capability.eVideoType;
    out->iWidth = capability.iWidth;
    out->iHeight = capability.iHeight;
    out->fMinFrameRate = capability.fMinFrameRate;
    out->fMaxFrameRate = capability.fMaxFrameRate;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDevice::IsSameDevice(IZeqMediaDevice* pDevice)
{
    if (!pDevice)
        return ZEQ_E_INVALIDARG;
    // The same object matches without asking the engine, so this holds even when there is no
    // engine device.
    if (pDevice == static_cast<IZeqMediaDevice*>(this))
        return ZEQ_S_OK;
    char buffer[kNameBufferSize] = {};
    // Goes in as the buffer's capacity and comes back as the length of the name. The name is
    // fetched through the interface, so the other device need not be of this class.
    int iLen = kNameBufferSize;
    const ZEQRESULT result = pDevice->GetUniqueName(buffer, iLen);
    if (result != ZEQ_S_OK)
        return result;
    // A length the other device answered beyond its buffer names no more
    // than the buffer holds.
    return IsSameDevice(buffer, std::clamp(iLen, 0, kNameBufferSize));
}

ZEQRESULT CZeqVideoCaptureDevice::IsSameDevice(char* szUniqueName, int iLen)
{
    // A zero length is a failure, not a mismatch. The overload above ends here too when the other
    // device answers a length of zero or less, because it clamps that to 0.
    if (!szUniqueName || iLen == 0 || !m_pCapDevice)
        return ZEQ_E_FAIL;
    return m_pCapDevice->IsSameDevice(szUniqueName, iLen);
}

ZEQRESULT CZeqVideoCaptureDevice::GetDeviceTransType(ZeqDeviceTransType& eType)
{
    if (!m_pCapDevice)
        return ZEQ_E_POINTER;
    eType = ZeqDeviceTransType_Unknown;
    // The query's status is not looked at; if the engine leaves this variable alone, the type with
    // value 0 is what gets mapped.
    auto cameraType = static_cast<kodo::VyrCameraDeviceType>(0);
    static_cast<void>(m_pCapDevice->GetCameraDeviceType(cameraType));
    eType = mapToZeqForDeviceType(cameraType);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDevice::GetDeviceDefaultSampleRate(unsigned int&) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCaptureDevice::GetUSBSerialNumber(char*, int&) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCaptureDevice::GetBluetoothMode(ZeqBlueToothMode&) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCaptureDevice::GetBluetoothAdapterID(char*, int&) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCaptureDevice::GetExtendedProperty(int, void*, int&) { return NotImplementedSlot(); }

ZEQRESULT CZeqVideoCaptureDevice::GetPosition(ZeqVideoCapDevicePosition* pPosition)
{
    if (!pPosition)
        return ZEQ_E_INVALIDARG;
    // Written to the caller only once the view was found. If the view leaves it alone, the caller
    // receives 0 with ZEQ_S_OK, because the view's own status is ignored.
    int32_t position = 0;
    const ZEQRESULT result = WithEngineView<kodo::IVyrVideoCapDevicePosition>(
        m_pCapDevice, kodo::VYRIID_IVyrVideoCapDevicePosition,
        [&](kodo::IVyrVideoCapDevicePosition& view) { static_cast<void>(view.GetPosition(&position)); });
    if (result != ZEQ_S_OK)
        return result;
    *pPosition = position;
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDevice::GetPosition, pos=" << position << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDevice::GetType(ZeqVideoCapDeviceType* pType)
{
    if (!pType)
        return ZEQ_E_INVALIDARG;
    // Same pattern as GetPosition: without the view *pType keeps its old value, and 0 is reported
    // when the view sets nothing.
    int32_t type = 0;
    const ZEQRESULT result = WithEngineView<kodo::IVyrVideoCapDeviceTypeView>(
        m_pCapDevice, kodo::VYRIID_IVyrVideoCapDeviceType,
        [&](kodo::IVyrVideoCapDeviceTypeView& view) { static_cast<void>(view.GetType(&type)); });
    if (result != ZEQ_S_OK)
        return result;
    *pType = type;
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDevice::GetType, type=" << type << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDevice::GetSuspended(bool& bSuspended)
{
    // Unlike the two getters above, the view writes straight into the caller's variable, so
    // without the view, or if it sets nothing, bSuspended keeps the value it came with.
    const ZEQRESULT result = WithEngineView<kodo::IVyrVideoCapDeviceSuspended>(
        m_pCapDevice, kodo::VYRIID_IVyrVideoCapDeviceSuspended,
        [&](kodo::IVyrVideoCapDeviceSuspended& view) { static_cast<void>(view.GetSuspended(bSuspended)); });
    if (result != ZEQ_S_OK)
        return result;
    ZEQ_TRACE_INFO_LINE("CZeqVideoCaptureDevice::GetSuspended, bSuspended = " << bSuspended << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCaptureDevice::CanShowProperties()
{
    if (!m_pCapDevice)
        return ZEQ_E_FAIL;
    // Every non-zero engine code is folded into ZEQ_E_FAIL, so a caller cannot tell the engine's
    // refusals apart or from a missing device.
    return m_pCapDevice->CanShowProperties() == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqVideoCaptureDevice::ShowProperties(char* szTitle, int iLen, void* pParent)
{
    if (!m_pCapDevice)
        return ZEQ_E_FAIL;
    return m_pCapDevice->ShowProperties(szTitle, iLen, pParent) == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

} // namespace zeq
