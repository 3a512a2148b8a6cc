/*
 * Creates one gesture filter through the hook interface, keeps it for the effect's lifetime and
 * hands out further references to it, so a caller may hold the filter longer than the effect
 * lives.
 */
#include "ZeqVideoGestureEffect.h"

#include "ZeqTrace.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

CZeqVideoGestureEffect::CZeqVideoGestureEffect(ZeqVideoEffectType type) : CZeqParameterlessEffect(type, true)
{
    // The effect is usable without a filter: GetFitler then answers null.
    if (const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        static_cast<void>(hook->KodoVyrCreateGestureFilter(&m_pFilter));
    if (m_pFilter)
        ZEQ_TRACE_INFO_LINE("CZeqVideoGestureEffect::CZeqVideoGestureEffect, m_pFilter = "
                            << static_cast<const void*>(m_pFilter) << self(this));
}

CZeqVideoGestureEffect::~CZeqVideoGestureEffect()
{
    if (m_pFilter) {
        const uint32_t count = m_pFilter->Release();
        ZEQ_TRACE_INFO_LINE("CZeqVideoGestureEffect::~CZeqVideoGestureEffect, refCount = " << count << self(this));
        m_pFilter = nullptr;
    }
}

kodo::IVyrGestureFilter* CZeqVideoGestureEffect::GetFitler()
{
    if (!m_pFilter)
        return nullptr;
    // The added reference belongs to the caller, who has to release it; the destructor gives back
    // only the one obtained at creation.
    const uint32_t count = m_pFilter->AddRef();
    ZEQ_TRACE_INFO_LINE("CZeqVideoGestureEffect::GetFitler, refCount = " << count << self(this));
    return m_pFilter;
}

} // namespace zeq
