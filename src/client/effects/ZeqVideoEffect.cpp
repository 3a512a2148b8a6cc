#include "ZeqVideoEffect.h"

namespace zeq {

CZeqVideoEffect::CZeqVideoEffect(ZeqVideoEffectType type, bool withObserverGroup)
    : m_eType(type), m_bObserverGroup(withObserverGroup)
{
    if (m_bObserverGroup && m_pObserverManager)
        static_cast<void>(m_pObserverManager->addObserverGroup<IZeqVideoEffectObserver>());
}

CZeqVideoEffect::~CZeqVideoEffect()
{
    if (m_bObserverGroup && m_pObserverManager)
        static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqVideoEffectObserver>());
}

ZEQRESULT CZeqVideoEffect::GetEffectType(ZeqVideoEffectType& type)
{
    type = m_eType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoEffect::AddObserver(IZeqVideoEffectObserver* pObserver) { return AddObserverOf(pObserver); }

ZEQRESULT CZeqVideoEffect::RemoveObserver(IZeqVideoEffectObserver* pObserver) { return RemoveObserverOf(pObserver); }

ZEQRESULT CZeqVideoEffect::QueryEffect(CZeqUnknown& self, bool notifierView, const _tagUUID& iid, void** ppInterface)
{
    if (notifierView && iid == IID_IZeqMediaEventNotifier) {
        if (!ppInterface)
            return ZEQ_E_INVALIDARG;
        *ppInterface = static_cast<IZeqMediaEventNotifier*>(this);
        self.InternalAddRef();
        return ZEQ_S_OK;
    }
    if (!ppInterface)
        return ZEQ_E_POINTER;
    if (iid == IID_IZeqUnknown) {
        *ppInterface = static_cast<IZeqUnknown*>(this);
        self.InternalAddRef();
        return ZEQ_S_OK;
    }
    *ppInterface = nullptr;
    return ZEQ_E_NOINTERFACE;
}

} // namespace zeq
