#include "ZeqRetouchEffect.h"

#include <cstring>

#include "ZeqTrace.h"

namespace zeq {

// The record is one 32-bit value: a null record pointer is refused rather
// than read or written.
ZEQRESULT CZeqRetouchEffect::SetEffectParam(ZeqVideoEffectType, void* pParam, int*)
{
    if (!pParam) {
        ZEQ_TRACE_ERROR_LINE("CZeqRetouchEffect::SetEffectParam, Invalid argument, pParam = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    std::memcpy(&m_iRetouch, pParam, sizeof(m_iRetouch));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRetouchEffect::GetEffectParam(ZeqVideoEffectType, void* pParam, int*)
{
    if (!pParam) {
        ZEQ_TRACE_ERROR_LINE("CZeqRetouchEffect::GetEffectParam, Invalid argument, pParam = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    std::memcpy(pParam, &m_iRetouch, sizeof(m_iRetouch));
    return ZEQ_S_OK;
}

} // namespace zeq
