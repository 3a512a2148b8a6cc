#pragma once
#include "ZeqObserverManager.h"
#include "ZeqTrace.h"

namespace zeq {

// Implements a notifier interface T. Concrete classes forward each typed
// AddObserver/RemoveObserver pair of T to AddObserverOf/RemoveObserverOf.
template <class T>
class CZeqMediaEventNotifier : public T {
public:
    CZeqMediaEventNotifier() : m_pObserverManager(new CZeqObserverManager())
    {
        m_pObserverManager->AddRef();
    }

    ~CZeqMediaEventNotifier() override
    {
        if (m_pObserverManager) {
            m_pObserverManager->Release();
            m_pObserverManager = nullptr;
        }
    }

    CZeqMediaEventNotifier(const CZeqMediaEventNotifier&) = delete;
    CZeqMediaEventNotifier& operator=(const CZeqMediaEventNotifier&) = delete;

protected:
    template <class O>
    ZEQRESULT AddObserverOf(O* pObserver)
    {
        if (!pObserver || !m_pObserverManager)
            return ZEQ_E_POINTER;
        const ZEQRESULT res = m_pObserverManager->addOneObserver<O>(pObserver);
        if (res == ZEQ_S_OK)
            return ZEQ_S_OK;
        if (res == ZEQ_E_ALREADYEXIST) {
            ZEQ_TRACE_WARNING_LINE("CZeqMediaEventNotifier::AddObserver, observer was already exist, pObserver = "
                                   << static_cast<const void*>(pObserver) << self(this));
            return ZEQ_E_ALREADYEXIST;
        }
        ZEQ_TRACE_ERROR_LINE(
            "CZeqMediaEventNotifier::AddObserver fail. m_pObserverManager->addOneObserver fail, pObserver = "
            << static_cast<const void*>(pObserver) << self(this));
        return res;
    }

    template <class O>
    ZEQRESULT RemoveObserverOf(O* pObserver)
    {
        if (!pObserver || !m_pObserverManager)
            return ZEQ_E_POINTER;
        return m_pObserverManager->removeOneObserver<O>(pObserver) == ZEQ_S_OK ? ZEQ_S_OK : ZEQ_E_FAIL;
    }

    // Raises one event to every observer of interface O (see
    // CZeqObserverManager::notifyObservers). False without an observer
    // manager or without a group of O.
    template <class O, class F>
    bool NotifyObservers(const char* where, F&& fn)
    {
        return m_pObserverManager && m_pObserverManager->notifyObservers<O>(where, fn);
    }

    CZeqObserverManager* m_pObserverManager;
};

} // namespace zeq
