#pragma once
#include "ZeqMediaEventNotifier.h"
#include "ZeqUnknown.h"
#include "zeq/IZeqVideoEffect.h"

namespace zeq {

// What every video effect shares: its type, fixed at construction, and the
// observer operations. Only the effects that open the observer group
// (`withObserverGroup`) accept observers; the others answer
// ZEQ_E_NOTFOUND.
class CZeqVideoEffect : public CZeqMediaEventNotifier<IZeqVideoEffect> {
public:
    CZeqVideoEffect(ZeqVideoEffectType type, bool withObserverGroup);
    ~CZeqVideoEffect() override;

    ZEQRESULT GetEffectType(ZeqVideoEffectType& type) override;
    ZEQRESULT AddObserver(IZeqVideoEffectObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqVideoEffectObserver* pObserver) override;

protected:
    // IID_IZeqMediaEventNotifier (when `notifierView`) and IID_IZeqUnknown,
    // each with one more reference on `self`.
    ZEQRESULT QueryEffect(CZeqUnknown& self, bool notifierView, const _tagUUID& iid, void** ppInterface);

private:
    const ZeqVideoEffectType m_eType;
    const bool m_bObserverGroup;
};

// An effect without parameters: both parameter operations answer
// ZEQ_E_NOTIMPL and change nothing.
class CZeqParameterlessEffect : public CZeqVideoEffect, public CZeqUnknown {
public:
    CZeqParameterlessEffect(ZeqVideoEffectType type, bool withObserverGroup) : CZeqVideoEffect(type, withObserverGroup)
    {}

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryEffect(*this, false, iid, ppInterface);
    }
    ZEQRESULT SetEffectParam(ZeqVideoEffectType, void*, int*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetEffectParam(ZeqVideoEffectType, void*, int*) override { return ZEQ_E_NOTIMPL; }
};

} // namespace zeq
