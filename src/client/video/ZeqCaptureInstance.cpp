/*
 * Keeps what one owner asked of a shared camera (started flag, option records, frame consumers)
 * and turns each request into a call on the camera found at that moment. No camera pointer is
 * cached: an operation that needs one looks it up through the assistant, holds a reference while
 * it works, and ends with an error or a default when there is none. Options are copied under the
 * option lock and merged by the camera after that lock is released. Deliverers are listed under
 * their own lock and matched with an engine that may appear or go at any moment, so the list is
 * checked again after each gap.
 */
#include "ZeqCaptureInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "ZeqCameraAssistant.h"
#include "ZeqCameraProperties.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "corekit/assertion.h"
#include "zeq/ZeqInterfaceIds.h"

namespace zeq {

namespace {

// Used only for the trace in SetOption. Reads eight bytes at offset 8, so anything shorter than 16
// bytes gives 0 instead of a read past the end; memcpy avoids any demand on the alignment of the
// owner's buffer.
uint64_t FormatWidth(const void* value, uint64_t size)
{
    uint64_t width = 0;
    if (value && size >= 16)
        std::memcpy(&width, static_cast<const uint8_t*>(value) + 8, sizeof(width));
    return width;
}

// `size` bytes of `value` (zeros without one) followed by a zero byte.
[[nodiscard]] bool CopyValue(const void* value, size_t size, std::vector<uint8_t>& out)
{
    // Running out of memory becomes a plain false here, so SetOption can answer with a result code
    // and no exception reaches the owner.
    try {
        // A value of 4 bytes gives a 5-byte vector whose last byte is 0; the record's uSize stays
        // 4, so the extra byte is never counted as data.
        out.assign(size + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (size && value)
        std::memcpy(out.data(), value, size);
    return true;
}

// Copying a record allocates for its byte vector; a failed allocation is answered as none.
[[nodiscard]] std::optional<CCaptureInstance::CaptureOption> CopyOption(const CCaptureInstance::CaptureOption& option)
{
    try {
        return option;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// The one assertion every operation writes for an instance no camera holds.
bool VerifyCamera(const CameraProperties* pCam) { return RK_VERIFY(pCam != nullptr); }

using CameraRef = CZeqObjectRef<CameraProperties>;
using EngineRef = CZeqObjectRef<kodo::IVyrVideoCapEngine>;
using DelivererRef = CZeqObjectRef<kodo::IVyrVideoDeliverer>;

// The camera's engine with one reference, or none.
EngineRef EngineOf(CameraProperties* camera) { return EngineRef::Adopt(camera ? camera->GetEngine() : nullptr); }

} // namespace

// The assistant is kept as a plain pointer without a reference, and null is accepted:
// GetCameraAssistant then uses the shared instance.
CCaptureInstance::CCaptureInstance(CZeqCameraAssistant* assistant) : m_pAssistant(assistant) {}

CCaptureInstance::~CCaptureInstance()
{
    // Gives back the references taken by SetDevice and by the deliverer list. The owner is not
    // released, because SetOwner takes no reference on it.
    if (m_pDevice)
        m_pDevice->Release();
    for (kodo::IVyrVideoDeliverer* deliverer : m_deliverers)
        deliverer->Release();
}

ZEQRESULT CCaptureInstance::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(this, iid, ppInterface);
}

CZeqCameraAssistant* CCaptureInstance::GetCameraAssistant()
{
    return m_pAssistant ? m_pAssistant : CZeqCameraAssistant::Instance();
}

void CCaptureInstance::SetDevice(IZeqMediaDevice* device)
{
    // The new reference is taken before the old one is dropped, so setting the device that is
    // already held cannot bring its count to zero in between.
    if (device)
        device->AddRef();
    if (m_pDevice)
        m_pDevice->Release();
    m_pDevice = device;
}

// The result carries a reference that the caller must give back, which is why every caller adopts
// it into a CameraRef.
CameraProperties* CCaptureInstance::FindCamera()
{
    CZeqCameraAssistant* assistant = GetCameraAssistant();
    return assistant ? assistant->QueryCameraProp(this) : nullptr;
}

void CCaptureInstance::SetStarted(bool started)
{
    CRkMutexGuard guard(m_optionLock);
    m_bStarted.store(started);
}

ZEQRESULT CCaptureInstance::Start(bool bSync)
{
    // The flag goes up before the merge, because FeedsEngine reads it: a deliverer appended while
    // the start is under way can then already go to the engine.
    SetStarted(true);
    CameraRef camera = CameraRef::Adopt(FindCamera());
    ZEQRESULT result = ZEQ_E_INVALIDSTATUS;
    if (VerifyCamera(camera.Get()))
        result = camera->MergeStart(this, true, bSync);
    // Takes the flag back when any of bits 12 to 15 of the result is set. For example 0x46024109 &
    // 0xF000 is 0x4000, so the instance counts as not started, while a result of 0 keeps the flag.
    if (result & 0xF000)
        SetStarted(false);
    return result;
}

ZEQRESULT CCaptureInstance::Stop()
{
    // Cleared before the camera is looked up, so the instance counts as stopped even if no camera
    // holds it, and FeedsEngine refuses new deliverers from here on.
    SetStarted(false);
    CameraRef camera = CameraRef::Adopt(FindCamera());
    if (!VerifyCamera(camera.Get()))
        return ZEQ_E_INVALIDSTATUS;
    return camera->MergeStart(this, false, false);
}

ZEQRESULT CCaptureInstance::TakePhoto()
{
    CameraRef camera = CameraRef::Adopt(FindCamera());
    if (!VerifyCamera(camera.Get()))
        return ZEQ_E_INVALIDSTATUS;
    return camera->TakePhoto();
}

std::optional<CCaptureInstance::CaptureOption> CCaptureInstance::StoreOption(kodo::VyrCapEngineOption id,
                                                                             const void* value, size_t size)
{
    // The copy is made before the list is touched, so an allocation failure here leaves an earlier
    // value of this option intact.
    std::vector<uint8_t> copy;
    if (!CopyValue(value, size, copy))
        return std::nullopt;
    auto it = std::find_if(
        m_options.begin(), m_options.end(), [&](const CaptureOption& option) { return option.eOption == id; });
    if (it != m_options.end()) {
        // Swapping cannot fail, and the record keeps its place, which keeps StoredOptionIds in the
        // order of first setting.
        it->value.swap(copy);
        it->uSize = size;
        return CopyOption(*it);
    }
    try {
        m_options.push_back(CaptureOption{id, std::move(copy), size});
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return CopyOption(m_options.back());
}

// The camera merges a copy: the stored value may be replaced by another
// thread as soon as the option lock is released.
ZEQRESULT CCaptureInstance::SetOption(kodo::VyrCapEngineOption id, void* value, size_t size)
{
    std::optional<CaptureOption> stored;
    {
        CRkMutexGuard guard(m_optionLock);
        auto it = std::find_if(
            m_options.begin(), m_options.end(), [&](const CaptureOption& option) { return option.eOption == id; });
        // The capture format can be stored once per instance. A second call, even with the same
        // value, leaves the first record in place, merges nothing and answers ZEQ_S_FALSE.
        if (it != m_options.end() && id == kodo::VyrCapEngineOption_CaptureFormat) {
            ZEQ_TRACE_ERROR_LINE("CCaptureInstance::SetOption, old format="
                                 << FormatWidth(it->value.data(), it->uSize)
                                 << ", new format=" << FormatWidth(value, value ? size : 0)
                                 << ", But desktop don't support change capture format.");
            return ZEQ_S_FALSE;
        }
        stored = StoreOption(id, value, size);
        if (!stored)
            return ZEQ_E_OUTOFMEMORY;
    }
    // The option lock is already released here, so it is not held while the assistant or the
    // camera is asked. Without a camera the call fails, but the record stays stored and the
    // copying GetOption still returns it.
    CameraRef camera = CameraRef::Adopt(FindCamera());
    if (!VerifyCamera(camera.Get()))
        return ZEQ_E_INVALIDSTATUS;
    return camera->MergeUpdateOption(id, this, std::move(*stored));
}

std::optional<CCaptureInstance::CaptureOption> CCaptureInstance::GetOption(kodo::VyrCapEngineOption id)
{
    CRkMutexGuard guard(m_optionLock);
    auto it = std::find_if(
        m_options.begin(), m_options.end(), [&](const CaptureOption& option) { return option.eOption == id; });
    if (it == m_options.end())
        return std::nullopt;
    return CopyOption(*it);
}

std::vector<kodo::VyrCapEngineOption> CCaptureInstance::StoredOptionIds()
{
    // A snapshot of ids only. Records are replaced but never erased, so an id from this list still
    // has a record when it is looked up later.
    CRkMutexGuard guard(m_optionLock);
    std::vector<kodo::VyrCapEngineOption> ids;
    for (const CaptureOption& option : m_options)
        ids.push_back(option.eOption);
    return ids;
}

ZEQRESULT CCaptureInstance::GetOption(kodo::VyrCapEngineOption id, void* value, size_t size)
{
    CameraRef camera = CameraRef::Adopt(FindCamera());
    if (!VerifyCamera(camera.Get()))
        return ZEQ_E_INVALIDARG;
    // This overload asks the running engine for its current value, not the stored record, so it
    // fails without an engine even for an option this owner has set.
    EngineRef engine = EngineOf(camera.Get());
    if (!engine)
        return ZEQ_E_INVALIDSTATUS;
    return engine->GetOption(id, value, size);
}

// The camera and its engine are taken before the deliverer lock, so that no
// path holds an instance lock while it waits for the assistant or a camera.
ZEQRESULT CCaptureInstance::AppendVideoDeliverer(kodo::IVyrVideoDeliverer* deliverer)
{
    CameraRef camera = CameraRef::Adopt(FindCamera());
    EngineRef engine = EngineOf(camera.Get());
    {
        CRkMutexGuard guard(m_delivererLock);
        // A deliverer is listed at most once, and the list holds one reference for it; a repeated
        // append must leave before AddRef or that reference would never be given back.
        if (std::find(m_deliverers.begin(), m_deliverers.end(), deliverer) != m_deliverers.end()) {
            ZEQ_TRACE_INFO_LINE("CCaptureInstance::AppendVideoDeliverer, already exist, deliver=" << deliverer);
            return ZEQ_E_ALREADYEXIST;
        }
        if (deliverer)
            deliverer->AddRef();
        m_deliverers.push_back(deliverer);
        // The deliverer is already listed at this point and stays so, ready for
        // AddVideoDeliverers, although the call reports an error.
        if (!VerifyCamera(camera.Get()))
            return ZEQ_E_INVALIDSTATUS;
        // The append runs under the deliverer lock, so a removal on another thread cannot take the
        // deliverer off the list between the check and the engine call.
        if (engine && FeedsEngine(deliverer)) {
            const ZEQRESULT appended = engine->AppendVideoDeliverer(deliverer);
            return appended < 0 ? ForgetRefused(deliverer, appended) : ZEQ_S_OK;
        }
        // An engine exists but the owner is not started or has left its camera: the deliverer is
        // only listed.
        if (engine)
            return ZEQ_S_OK;
    }
    const ZEQRESULT handed = HandToLaterEngine(camera.Get(), deliverer);
    if (handed >= 0)
        return ZEQ_S_OK;
    CRkMutexGuard guard(m_delivererLock);
    return ForgetRefused(deliverer, handed);
}

// A deliverer the engine refused to take is no deliverer of this instance:
// no later engine is handed it. The caller holds the deliverer lock.
ZEQRESULT CCaptureInstance::ForgetRefused(kodo::IVyrVideoDeliverer* deliverer, ZEQRESULT refused)
{
    ZEQ_TRACE_ERROR_LINE("CCaptureInstance::AppendVideoDeliverer, the engine refused deliver="
                         << static_cast<const void*>(deliverer) << ", result = " << refused);
    // Searched again because on one path the lock was released before the refusal was known, and
    // another thread may have removed the entry and its reference already.
    auto it = std::find(m_deliverers.begin(), m_deliverers.end(), deliverer);
    if (it != m_deliverers.end()) {
        m_deliverers.erase(it);
        if (deliverer)
            deliverer->Release();
    }
    return ZEQ_E_FAIL;
}

bool CCaptureInstance::FeedsEngine(kodo::IVyrVideoDeliverer* deliverer) const
{
    // The list is consulted too, since callers may come here after a gap in which the deliverer
    // was removed. The gate is closed by LeaveCamera, after which nothing more is fed.
    const bool listed = std::find(m_deliverers.begin(), m_deliverers.end(), deliverer) != m_deliverers.end();
    return listed && IsStarted() && !m_ownerCalls.IsClosed();
}

// An engine made after the first look handed out the list it found; the
// deliverer is in the list now, so an engine made after this look gets it
// from the list, and one made before it gets it here (again, at worst).
ZEQRESULT CCaptureInstance::HandToLaterEngine(CameraProperties* camera, kodo::IVyrVideoDeliverer* deliverer)
{
    EngineRef engine = EngineOf(camera);
    if (!engine)
        return ZEQ_S_OK;
    // The engine is fetched before this lock is taken, and the conditions are checked only under
    // it; a deliverer removed in the meantime is then skipped and the answer is success.
    CRkMutexGuard guard(m_delivererLock);
    if (!FeedsEngine(deliverer))
        return ZEQ_S_OK;
    return engine->AppendVideoDeliverer(deliverer);
}

// The engine's removal waits for the delivery in progress, whose deliverers
// may call this instance: it runs after the deliverer lock is released. A
// deliverer appended again meanwhile goes back to the engine.
ZEQRESULT CCaptureInstance::RemoveVideoDeliverer(kodo::IVyrVideoDeliverer* deliverer)
{
    CameraRef camera = CameraRef::Adopt(FindCamera());
    EngineRef engine = EngineOf(camera.Get());
    DelivererRef removed;
    bool fed = false;
    {
        CRkMutexGuard guard(m_delivererLock);
        auto it = std::find(m_deliverers.begin(), m_deliverers.end(), deliverer);
        if (it == m_deliverers.end()) {
            ZEQ_TRACE_INFO_LINE("CCaptureInstance::RemoveVideoDeliverer, already removed, deliver=" << deliverer);
            return ZEQ_E_NOTFOUND;
        }
        // Leaves before the erase, so without a camera the deliverer stays listed.
        if (!VerifyCamera(camera.Get()))
            return ZEQ_E_INVALIDSTATUS;
        // Must be read before the erase: FeedsEngine answers false for a deliverer that is no
        // longer listed.
        fed = FeedsEngine(deliverer);
        m_deliverers.erase(it);
        // Takes over the list's reference, which keeps the deliverer alive during the engine's
        // removal below.
        removed = DelivererRef::Adopt(deliverer);
    }
    if (!engine)
        return ZEQ_E_INVALIDSTATUS;
    const ZEQRESULT result = engine->RemoveVideoDeliverer(deliverer);
    // A refusal counts only if the deliverer could have been fed. For one that was merely listed,
    // the engine may not know it, so its answer is passed on and the entry stays off the list.
    if (result != ZEQ_S_OK && fed)
        return KeepRefused(std::move(removed), result);
    // Does something only if another thread appended the deliverer again; its result is dropped
    // because the caller asked about the removal.
    static_cast<void>(HandToLaterEngine(camera.Get(), deliverer));
    return result;
}

// The engine still delivers to a deliverer whose removal it refused: it
// stays listed, so that the camera's close or a later removal takes it off
// the engine (unless it was appended again meanwhile).
ZEQRESULT CCaptureInstance::KeepRefused(DelivererRef deliverer, ZEQRESULT refused)
{
    ZEQ_TRACE_ERROR_LINE("CCaptureInstance::RemoveVideoDeliverer, the engine keeps deliver="
                         << static_cast<const void*>(deliverer.Get()) << ", result = " << refused);
    CRkMutexGuard guard(m_delivererLock);
    // Detach hands the reference back to the list. If the deliverer is listed again already, that
    // entry has its own reference and this one is dropped on return.
    if (std::find(m_deliverers.begin(), m_deliverers.end(), deliverer.Get()) == m_deliverers.end())
        m_deliverers.push_back(deliverer.Detach());
    return ZEQ_E_FAIL;
}

void CCaptureInstance::AddVideoDeliverers(kodo::IVyrVideoCapEngine* engine)
{
    CRkMutexGuard guard(m_delivererLock);
    if (!engine)
        return;
    // Runs under the lock, so a concurrent append is either in the list seen here or comes after
    // it. A refused deliverer stays listed, and the loop goes on to the next.
    for (kodo::IVyrVideoDeliverer* deliverer : m_deliverers)
        static_cast<void>(engine->AppendVideoDeliverer(deliverer));
}

// The list is taken under the lock and the engine's removals, which wait for
// the delivery in progress, run after it is released.
void CCaptureInstance::RemoveVideoDeliverers(kodo::IVyrVideoCapEngine* engine, bool bClear)
{
    std::vector<DelivererRef> taken;
    {
        CRkMutexGuard guard(m_delivererLock);
        // When clearing, the list's own references move into the local vector; otherwise each
        // entry gets an extra one. Either way the deliverers outlive the engine calls, even if
        // another thread removes them meanwhile.
        for (kodo::IVyrVideoDeliverer* deliverer : m_deliverers)
            taken.push_back(bClear ? DelivererRef::Adopt(deliverer) : DelivererRef(deliverer));
        if (bClear)
            m_deliverers.clear();
    }
    if (!engine)
        return;
    for (const DelivererRef& deliverer : taken)
        static_cast<void>(engine->RemoveVideoDeliverer(deliverer.Get()));
}

ZEQRESULT CCaptureInstance::GetCameraCapability(std::vector<kodo::VyrCameraCapability>& list)
{
    CameraRef camera = CameraRef::Adopt(FindCamera());
    if (!VerifyCamera(camera.Get()))
        return ZEQ_E_POINTER;
    const ZEQRESULT updated = camera->UpdateCameraCapability(false);
    // These two results end the call at once. After any other result, including another failure, a
    // list the camera already has is still handed out.
    if (updated == static_cast<ZEQRESULT>(0x46024109) || updated == static_cast<ZEQRESULT>(0x46024102))
        return updated;
    std::vector<kodo::VyrCameraCapability> capabilities = camera->GetCapabilities();
    // The caller's list is left untouched on this and every earlier return, so it changes only
    // together with ZEQ_S_OK.
    if (capabilities.empty())
        return updated;
    list = std::move(capabilities);
    return ZEQ_S_OK;
}

int32_t CCaptureInstance::GetDeviceCapsTime()
{
    CameraRef camera = CameraRef::Adopt(FindCamera());
    if (!camera)
        return -1;
    // A time of 0xFFFFFFFF converts to -1, the same answer as without a camera.
    return static_cast<int32_t>(camera->GetCapsTime());
}

ZEQRESULT CCaptureInstance::CheckCaptureFormatValid(const _tagVideoRawFormat& format)
{
    CameraRef camera = CameraRef::Adopt(FindCamera());
    if (!VerifyCamera(camera.Get()))
        return ZEQ_E_INVALIDSTATUS;
    const ZEQRESULT updated = camera->UpdateCameraCapability(false);
    if (updated == static_cast<ZEQRESULT>(0x46024109) || updated == static_cast<ZEQRESULT>(0x46024102))
        return updated;
    const std::vector<kodo::VyrCameraCapability> capabilities = camera->GetCapabilities();
    // An empty list has its own result, which lets callers tell it from ZEQ_E_FAIL, the answer
    // when entries exist but none fits.
    if (capabilities.empty())
        return static_cast<ZEQRESULT>(0x46024101);
    const float rate = format.fFrameRate;
    for (const kodo::VyrCameraCapability& entry : capabilities) {
        // Type and size must match exactly, while the rate may lie anywhere in the entry's range,
        // ends included. With an entry of 640 by 480 at 5 to 30, a rate of 30 passes and 30.5 does
        // not; a NaN rate fits no entry.
        if (entry.eVideoType == format.eRawType && entry.iWidth == static_cast<int64_t>(format.iWidth) &&
            entry.iHeight == static_cast<int64_t>(format.iHeight) && !std::isnan(rate) && entry.fMinFrameRate <= rate &&
            entry.fMaxFrameRate >= rate)
            return ZEQ_S_OK;
    }
    return ZEQ_E_FAIL;
}

// The argument is ignored and nothing is written through it.
ZEQRESULT CCaptureInstance::GetDriverInfo(_tagCaptureInfo*) { return ZEQ_E_NOTIMPL; }

} // namespace zeq
