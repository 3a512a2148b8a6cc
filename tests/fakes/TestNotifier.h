#pragma once
#include <functional>

#include "ZeqMediaEventNotifier.h"
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaEventNotifier.h"

// A notifier with two observer interfaces, built the way the library's
// notifying classes are.
namespace zeqtest {

class ITestObserver {
public:
    virtual void OnEvent(int value) = 0;

protected:
    ~ITestObserver() = default;
};

class IOtherObserver {
public:
    virtual void OnOther() = 0;

protected:
    ~IOtherObserver() = default;
};

class ITestNotifier : public zeq::IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT AddObserver(ITestObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(ITestObserver* pObserver) = 0;
    virtual ZEQRESULT AddObserver(IOtherObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IOtherObserver* pObserver) = 0;
};

class CTestNotifier : public zeq::CZeqMediaEventNotifier<ITestNotifier>, public zeq::CZeqUnknown {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        ZEQ_QI_OWN(zeq::IID_IZeqMediaEventNotifier, zeq::IZeqMediaEventNotifier)
        return QueryUnknown(static_cast<ITestNotifier*>(this), iid, ppInterface);
    }

    ZEQRESULT AddObserver(ITestObserver* p) override { return AddObserverOf(p); }
    ZEQRESULT RemoveObserver(ITestObserver* p) override { return RemoveObserverOf(p); }
    ZEQRESULT AddObserver(IOtherObserver* p) override { return AddObserverOf(p); }
    ZEQRESULT RemoveObserver(IOtherObserver* p) override { return RemoveObserverOf(p); }

    ZEQRESULT CreateGroup() { return m_pObserverManager->addObserverGroup<ITestObserver>(); }
    ZEQRESULT DropGroup() { return m_pObserverManager->removeObserverGroup<ITestObserver>(); }
    ZEQRESULT Raise(int value)
    {
        return NotifyObservers<ITestObserver>("CTestNotifier::Raise", [value](ITestObserver* o) { o->OnEvent(value); });
    }
    void DropManager()
    {
        m_pObserverManager->Release();
        m_pObserverManager = nullptr;
    }
};

// Records events; may run an action inside its callback.
class RecordingObserver final : public ITestObserver {
public:
    RecordingObserver(std::vector<std::pair<int, int>>* log, int id) : m_log(log), m_id(id) {}
    void OnEvent(int value) override
    {
        m_log->push_back({m_id, value});
        if (action)
            action();
    }
    std::function<void()> action;

private:
    std::vector<std::pair<int, int>>* m_log;
    int m_id;
};

} // namespace zeqtest
