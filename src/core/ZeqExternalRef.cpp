#include "ZeqExternalRef.h"

#include "ZeqMutexGuard.h"

namespace zeq {

CZeqExternalRef::CZeqExternalRef() = default;
CZeqExternalRef::~CZeqExternalRef() = default;

// The sink is called under the mutex; what it changes on the same thread is
// part of the returned value.
unsigned int CZeqExternalRef::AddExternalRef(IZeqExternalRefSink* sink)
{
    CRkMutexGuard guard(m_mutex);
    ++m_nExternalRef;
    if (sink)
        (void)sink->OnRefAdded(m_nExternalRef);
    return m_nExternalRef;
}

// A release without a matching add stays at 0 instead of wrapping around.
unsigned int CZeqExternalRef::ReleaseExternalRef(IZeqExternalRefSink* sink)
{
    CRkMutexGuard guard(m_mutex);
    if (m_nExternalRef > 0)
        --m_nExternalRef;
    if (sink)
        (void)sink->OnRefReleased(m_nExternalRef);
    return m_nExternalRef;
}

unsigned int CZeqExternalRef::ExternalRefCount()
{
    CRkMutexGuard guard(m_mutex);
    return m_nExternalRef;
}

} // namespace zeq
