#pragma once
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include "kodo/IVyrVideoDeliverer.h"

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
