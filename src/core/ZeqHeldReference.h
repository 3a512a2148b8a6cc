#pragma once
#include <utility>

#include "ZeqUnknown.h"

namespace zeq {

// One reference on an object, taken when made and given back when the holder
// goes, wherever it went in between: posted work carries its target this way,
// so that the reference is dropped whether the work ran or was discarded.
class CZeqHeldReference {
public:
    explicit CZeqHeldReference(CZeqUnknown* pObject) : m_pObject(pObject)
    {
        if (m_pObject)
            m_pObject->InternalAddRef();
    }
    CZeqHeldReference(CZeqHeldReference&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    ~CZeqHeldReference() { ReleaseHeldUnknown(m_pObject); }
    CZeqHeldReference(const CZeqHeldReference&) = delete;
    CZeqHeldReference& operator=(const CZeqHeldReference&) = delete;
    CZeqHeldReference& operator=(CZeqHeldReference&&) = delete;

private:
    CZeqUnknown* m_pObject;
};

} // namespace zeq
