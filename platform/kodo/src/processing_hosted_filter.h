#pragma once
#include <atomic>
#include <functional>
#include <mutex>

#include "kodo/IVyrPortraitFilter.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoProvider.h"

namespace kodo {

// The portrait filter a processing object hosts (its option 4): each picture
// goes through the filter first and comes back, painted, through a tap
// behind the filter to the processing object's own output. The tap holds no
// reference on its owner, so the two never keep each other alive.
class CHostedFilter {
public:
    using Output = std::function<int32_t(IVyrVideoSample*)>;

    explicit CHostedFilter(Output output) : m_tap(new Tap(std::move(output))) {}
    CHostedFilter(const CHostedFilter&) = delete;
    CHostedFilter& operator=(const CHostedFilter&) = delete;
    ~CHostedFilter()
    {
        Set(nullptr);
        m_tap->Detach();
        m_tap->Release();
    }

    // Hosts `filter` (null: none) with a reference of its own.
    void Set(IVyrPortraitFilter* filter)
    {
        if (filter)
            filter->AddRef();
        IVyrPortraitFilter* previous = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            previous = m_pFilter;
            m_pFilter = filter;
        }
        if (previous == filter) {
            if (filter)
                filter->Release();
            return;
        }
        if (previous) {
            Provider(previous, false);
            previous->Release();
        }
        if (filter)
            Provider(filter, true);
    }

    // False (and nothing done) without a hosted filter.
    bool Run(IVyrVideoSample* sample)
    {
        IVyrPortraitFilter* filter = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            filter = m_pFilter;
            if (filter)
                filter->AddRef();
        }
        if (!filter)
            return false;
        void* view = nullptr;
        if (filter->QueryInterface(VYRIID_IVyrVideoDeliverer, &view) == VYR_OK && view) {
            auto* deliverer = static_cast<IVyrVideoDeliverer*>(view);
            (void)deliverer->DeliverImage(sample);
            deliverer->Release();
        }
        filter->Release();
        return true;
    }

private:
    class Tap final : public IVyrVideoDeliverer {
    public:
        explicit Tap(Output output) : m_output(std::move(output)) {}
        uint32_t AddRef() override { return m_refs.fetch_add(1) + 1; }
        uint32_t Release() override
        {
            const uint32_t left = m_refs.fetch_sub(1) - 1;
            if (left == 0)
                delete this;
            return left;
        }
        int32_t QueryInterface(const VyrInterfaceId&, void** ppInterface) override
        {
            if (ppInterface)
                *ppInterface = nullptr;
            return VYR_E_NOTIMPL;
        }
        int32_t DeliverImage(IVyrVideoSample* sample) override
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_output ? m_output(sample) : VYR_OK;
        }
        int32_t DeliverEnd() override { return VYR_OK; }
        // Returns once no picture goes to the owner any more.
        void Detach()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_output = nullptr;
        }

    private:
        ~Tap() override = default;
        std::atomic<uint32_t> m_refs{1};
        std::mutex m_mutex;
        Output m_output;
    };

    void Provider(IVyrPortraitFilter* filter, bool append)
    {
        void* view = nullptr;
        if (filter->QueryInterface(VYRIID_IVyrVideoProvider, &view) != VYR_OK || !view)
            return;
        auto* provider = static_cast<IVyrVideoProvider*>(view);
        (void)(append ? provider->AppendDeliverer(m_tap) : provider->RemoveDeliverer(m_tap));
        provider->Release();
    }

    std::mutex m_mutex;
    IVyrPortraitFilter* m_pFilter = nullptr;
    Tap* m_tap;
};

} // namespace kodo
