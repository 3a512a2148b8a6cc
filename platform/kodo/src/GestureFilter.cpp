// The gesture filter of the video engine stand-in: it recognises nothing
// and hands every picture on unchanged to the deliverers behind it.
#include <atomic>

#include "deliverer_chain.h"
#include "filter_controls.h"
#include "kodo/IVyrGestureFilter.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/vyrclient.h"

namespace kodo {

namespace {

class CGestureFilter final : public IVyrGestureFilter, public IVyrVideoDeliverer, public IVyrVideoProvider {
public:
    CGestureFilter() { filters::CountLive(testing::FilterKind::Gesture, 1); }

    uint32_t AddRef() override { return m_uRefs.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        const uint32_t count = m_uRefs.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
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

    int32_t DeliverImage(IVyrVideoSample* sample) override
    {
        if (!sample)
            return VYR_E_INVALIDARG;
        m_chain.Deliver(sample);
        return VYR_OK;
    }
    int32_t DeliverEnd() override
    {
        m_chain.End();
        return VYR_OK;
    }

    int32_t AppendDeliverer(IVyrVideoDeliverer* deliverer) override { return m_chain.Append(deliverer); }
    int32_t RemoveDeliverer(IVyrVideoDeliverer* deliverer) override { return m_chain.Remove(deliverer); }

private:
    ~CGestureFilter() override { filters::CountLive(testing::FilterKind::Gesture, -1); }

    std::atomic<uint32_t> m_uRefs{0};
    CDelivererChain m_chain;
};

} // namespace

} // namespace kodo

extern "C" int32_t KodoVyrCreateGestureFilter(kodo::IVyrGestureFilter** filter)
{
    if (!filter)
        return kodo::VYR_E_INVALIDARG;
    *filter = nullptr;
    if (kodo::filters::TakeCreationFailure(kodo::testing::FilterKind::Gesture))
        return kodo::VYR_E_FAIL;
    auto* made = new kodo::CGestureFilter();
    made->AddRef();
    *filter = made;
    return kodo::VYR_OK;
}
