#pragma once
#include <cstdint>

#include "ZeqVideoEffect.h"

namespace zeq {

// The retouch effect: one signed 32-bit strength, set and read back
// through the record pointer (the type and the size are not looked at).
class CZeqRetouchEffect : public CZeqVideoEffect, public CZeqUnknown {
public:
    explicit CZeqRetouchEffect(ZeqVideoEffectType type) : CZeqVideoEffect(type, true) {}

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryEffect(*this, false, iid, ppInterface);
    }
    ZEQRESULT SetEffectParam(ZeqVideoEffectType type, void* pParam, int* size) override;
    ZEQRESULT GetEffectParam(ZeqVideoEffectType type, void* pParam, int* size) override;

private:
    int32_t m_iRetouch = 0;
};

} // namespace zeq
