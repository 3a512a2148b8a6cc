/*
 * Counts references for all interface views of an object in one place and ends the object when the
 * last reference goes. The AddRef and Release of a concrete class land in the Internal methods
 * here, and the release that reaches zero calls OnReferenceDestory, which a class may override to
 * do something other than delete.
 */
#include "ZeqUnknown.h"

namespace zeq {

CZeqUnknown::CZeqUnknown() = default;
CZeqUnknown::~CZeqUnknown() = default;

void CZeqUnknown::OnReferenceDestory() { delete this; }

ZEQRESULT CZeqUnknown::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // A cross-cast from the counting base to the interface side of the object. It gives null when
    // there is no single IZeqUnknown base, and the query then ends in ZEQ_E_NOINTERFACE.
    return QueryUnknown(dynamic_cast<IZeqUnknown*>(this), iid, ppInterface);
}

uint32_t CZeqUnknown::InternalAddRef() { return static_cast<uint32_t>(IncrementRef()); }

bool CZeqUnknown::InternalAddRefUnlessDestroying() { return IncrementRefUnlessZero(); }

uint32_t CZeqUnknown::InternalRelease()
{
    // Kept in a local because the object may be gone after OnReferenceDestory.
    const uint32_t count = static_cast<uint32_t>(DecrementRef());
    if (count == 0)
        OnReferenceDestory();
    return count;
}

uint32_t CZeqUnknown::InternalGetRefCount() const { return static_cast<uint32_t>(RefCount()); }

ZEQRESULT CZeqUnknown::QueryUnknown(IZeqUnknown* unknownView, const _tagUUID& iid, void** ppInterface)
{
    if (!ppInterface)
        return ZEQ_E_POINTER;
    if (iid == IID_IZeqUnknown && unknownView) {
        *ppInterface = unknownView;
        unknownView->AddRef();
        return ZEQ_S_OK;
    }
    *ppInterface = nullptr;
    return ZEQ_E_NOINTERFACE;
}

void ReleaseHeldUnknown(CZeqUnknown*& pHeld) noexcept
{
    // The holder is emptied first, so code run by the destruction already finds it null.
    CZeqUnknown* held = pHeld;
    pHeld = nullptr;
    if (held && held->DecrementRef() == 0)
        held->OnReferenceDestory();
}

} // namespace zeq
