#pragma once
#include <cstdint>

#include "ZeqObjectRef.h"
#include "corekit/unknown_impl.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

// The implementation base of every reference-counted class. A concrete class
// derives from its interfaces and from exactly one CZeqUnknown; all of its
// IZeqUnknown views share this one count.
class CZeqUnknown : public corekit::CZeqUnknownImpl {
public:
    CZeqUnknown();
    virtual ~CZeqUnknown();

    // Runs once, when the count reaches zero. Deletes the object by default.
    virtual void OnReferenceDestory();

    // Answers only IID_IZeqUnknown (for classes with a single IZeqUnknown base).
    virtual ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface);

    uint32_t InternalAddRef();
    uint32_t InternalRelease();
    uint32_t InternalGetRefCount() const;
    // A reference taken by a thread that holds none (a callback that may
    // race the last Release): false once the object is being destroyed.
    [[nodiscard]] bool InternalAddRefUnlessDestroying();

protected:
    // The default answer for ids a class does not own: null out-pointer is
    // ZEQ_E_POINTER, IID_IZeqUnknown hands out `unknownView`, anything else
    // is ZEQ_E_NOINTERFACE with the out-pointer cleared.
    ZEQRESULT QueryUnknown(IZeqUnknown* unknownView, const _tagUUID& iid, void** ppInterface);
};

// Releases the one reference a holder owns and clears the holder.
void ReleaseHeldUnknown(CZeqUnknown*& pHeld) noexcept;

// Keeps `pObject` alive across a callback it delivers: a holder with one
// reference, or an empty one once the object is being destroyed, when the
// callback must return without touching it.
template <class T>
[[nodiscard]] CZeqObjectRef<T> HoldUnlessDestroying(T* pObject)
{
    if (!pObject || !pObject->InternalAddRefUnlessDestroying())
        return CZeqObjectRef<T>();
    return CZeqObjectRef<T>::Adopt(pObject);
}

} // namespace zeq

// The IZeqUnknown count operations of a concrete class, forwarded to its
// CZeqUnknown part so that every interface view shares one count.
#define ZEQ_IMPLEMENT_REFCOUNT()                                                                                       \
    uint32_t AddRef() override { return ::zeq::CZeqUnknown::InternalAddRef(); }                                        \
    uint32_t Release() override { return ::zeq::CZeqUnknown::InternalRelease(); }                                      \
    uint32_t GetRefCount() override { return ::zeq::CZeqUnknown::InternalGetRefCount(); }

// One own interface of a class inside its QueryInterface: a null out-pointer
// is ZEQ_E_INVALIDARG for an own id.
#define ZEQ_QI_OWN(iidName, Interface)                                                                                 \
    if (iid == (iidName)) {                                                                                            \
        if (!ppInterface)                                                                                              \
            return ZEQ_E_INVALIDARG;                                                                                   \
        *ppInterface = static_cast<Interface*>(this);                                                                  \
        static_cast<Interface*>(this)->AddRef();                                                                       \
        return ZEQ_S_OK;                                                                                               \
    }
