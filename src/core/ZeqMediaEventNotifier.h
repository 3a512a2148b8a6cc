#pragma once
#include "ZeqObserverManager.h"
#include "ZeqTrace.h"

namespace zeq {

class IZeqAudioEngineStatusNotifier;
class IZeqAudioEngineStatusObserver;
class IZeqMediaDeviceNotifier;
class IZeqMediaDeviceObserver;

// The observer interface that the untyped AddObserver/RemoveObserver pair of
// a notifier interface T stands for; void when T has no untyped pair.
template <class T>
struct ZeqUntypedObserverOf {
    using type = void;
};
template <>
struct ZeqUntypedObserverOf<IZeqMediaDeviceNotifier> {
    using type = IZeqMediaDeviceObserver;
};
template <>
struct ZeqUntypedObserverOf<IZeqAudioEngineStatusNotifier> {
    using type = IZeqAudioEngineStatusObserver;
};

// Answers T's untyped pair by handing the observer to the typed pair of O,
// so that a concrete notifier declares only its typed pair: the untyped
// operations take no slot of their own in the concrete class.
template <class T, class O>
class CZeqUntypedObserverPair : public T {
public:
    using T::AddObserver;
    using T::RemoveObserver;
    // The id is not looked at: the observer must be an O.
    ZEQRESULT AddObserver(const _tagUUID& /*observerId*/, void* pObserver) override
    {
        return AddObserver(static_cast<O*>(pObserver));
    }
    ZEQRESULT RemoveObserver(const _tagUUID& /*observerId*/, void* pObserver) override
    {
        return RemoveObserver(static_cast<O*>(pObserver));
    }
};
template <class T>
class CZeqUntypedObserverPair<T, void> : public T {};

// Implements a notifier interface T. Concrete classes forward each typed
// AddObserver/RemoveObserver pair of T to AddObserverOf/RemoveObserverOf;
// the untyped pair, where T has one, is answered here.
template <class T>
class CZeqMediaEventNotifier : public CZeqUntypedObserverPair<T, typename ZeqUntypedObserverOf<T>::type> {
public:
    CZeqMediaEventNotifier() : m_pObserverManager(new CZeqObserverManager()) { m_pObserverManager->AddRef(); }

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
    // CZeqObserverManager::notifyObservers): ZEQ_E_FAIL without a manager
    // or a group of O.
    template <class O, class F>
    ZEQRESULT NotifyObservers(const char* where, F&& fn)
    {
        return m_pObserverManager ? m_pObserverManager->notifyObservers<O>(where, fn) : ZEQ_E_FAIL;
    }

    CZeqObserverManager* m_pObserverManager;
};

} // namespace zeq
