#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoProvider.h"

namespace kodo {

// The deliverers behind a filter, one reference each. Pictures go to a
// snapshot of the list taken under its lock, so that a deliverer may append
// or remove deliverers while it is called.
class CDelivererChain {
public:
    CDelivererChain() = default;
    CDelivererChain(const CDelivererChain&) = delete;
    CDelivererChain& operator=(const CDelivererChain&) = delete;
    ~CDelivererChain()
    {
        for (IVyrVideoDeliverer* deliverer : m_deliverers)
            deliverer->Release();
    }

    int32_t Append(IVyrVideoDeliverer* deliverer)
    {
        if (!deliverer)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::find(m_deliverers.begin(), m_deliverers.end(), deliverer) != m_deliverers.end())
            return VYR_S_ALREADY;
        m_deliverers.push_back(deliverer);
        deliverer->AddRef();
        return VYR_OK;
    }

    int32_t Remove(IVyrVideoDeliverer* deliverer)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = std::find(m_deliverers.begin(), m_deliverers.end(), deliverer);
            if (!deliverer || it == m_deliverers.end())
                return VYR_E_FAIL;
            m_deliverers.erase(it);
        }
        deliverer->Release();
        return VYR_OK;
    }

    void Deliver(IVyrVideoSample* sample)
    {
        for (IVyrVideoDeliverer* deliverer : Snapshot()) {
            deliverer->DeliverImage(sample);
            deliverer->Release();
        }
    }

    void End()
    {
        for (IVyrVideoDeliverer* deliverer : Snapshot()) {
            deliverer->DeliverEnd();
            deliverer->Release();
        }
    }

    // Calls `fn(deliverer)` for a snapshot of the list, each held for its call.
    template <class F>
    void ForEach(F&& fn)
    {
        for (IVyrVideoDeliverer* deliverer : Snapshot()) {
            fn(deliverer);
            deliverer->Release();
        }
    }

    // The deliverers, in the order they were appended.
    std::vector<const void*> List()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_deliverers.begin(), m_deliverers.end()};
    }

    // Lets every deliverer go.
    void Clear()
    {
        std::vector<IVyrVideoDeliverer*> gone;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            gone.swap(m_deliverers);
        }
        for (IVyrVideoDeliverer* deliverer : gone)
            deliverer->Release();
    }

private:
    std::vector<IVyrVideoDeliverer*> Snapshot()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<IVyrVideoDeliverer*> copy = m_deliverers;
        for (IVyrVideoDeliverer* deliverer : copy)
            deliverer->AddRef();
        return copy;
    }

    std::mutex m_mutex;
    std::vector<IVyrVideoDeliverer*> m_deliverers;
};

} // namespace kodo

namespace kodo {

// A filter of the engine that is also a deliverer (VYRIID_IVyrVideoDeliverer)
// and a provider (VYRIID_IVyrVideoProvider) with the deliverers behind it:
// one reference count for all three views. The last Release deletes it.
template <class FilterInterface>
class CChainedFilter : public FilterInterface, public IVyrVideoDeliverer, public IVyrVideoProvider {
public:
    uint32_t AddRef() override { return m_uRefs.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        const uint32_t count = m_uRefs.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    // A reference for a caller that found the filter in a list of its own;
    // false for a filter already on its way out.
    bool TryAddRef()
    {
        uint32_t count = m_uRefs.load();
        while (count > 0) {
            if (m_uRefs.compare_exchange_weak(count, count + 1))
                return true;
        }
        return false;
    }
    int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
    {
        if (!ppInterface)
            return VYR_E_INVALIDARG;
        if (iid == VYRIID_IVyrVideoDeliverer)
            *ppInterface = static_cast<IVyrVideoDeliverer*>(this);
        else if (iid == VYRIID_IVyrVideoProvider)
            *ppInterface = static_cast<IVyrVideoProvider*>(this);
        else {
            *ppInterface = nullptr;
            return VYR_E_NOTIMPL;
        }
        AddRef();
        return VYR_OK;
    }

    int32_t DeliverEnd() override
    {
        m_chain.End();
        return VYR_OK;
    }
    int32_t AppendDeliverer(IVyrVideoDeliverer* deliverer) override { return m_chain.Append(deliverer); }
    int32_t RemoveDeliverer(IVyrVideoDeliverer* deliverer) override { return m_chain.Remove(deliverer); }

protected:
    ~CChainedFilter() override = default;

    CDelivererChain m_chain;

private:
    std::atomic<uint32_t> m_uRefs{0};
};

} // namespace kodo
