#pragma once
#include "ZeqUnknown.h"

namespace zeq {

// Keeps an object alive for the length of one of its own calls: takes a
// reference when made and gives it back when the call returns, whichever
// way it returns.
class CZeqCallReference {
public:
    explicit CZeqCallReference(CZeqUnknown* pObject) : m_pObject(pObject) { m_pObject->InternalAddRef(); }
    ~CZeqCallReference() { m_pObject->InternalRelease(); }
    CZeqCallReference(const CZeqCallReference&) = delete;
    CZeqCallReference& operator=(const CZeqCallReference&) = delete;

private:
    CZeqUnknown* m_pObject;
};

} // namespace zeq
