// The gesture filter of the video engine stand-in: it recognises nothing
// and hands every picture on unchanged to the deliverers behind it.
#include "deliverer_chain.h"
#include "filter_controls.h"
#include "kodo/IVyrGestureFilter.h"
#include "kodo/vyrclient.h"

namespace kodo {

namespace {

class CGestureFilter final : public CChainedFilter<IVyrGestureFilter> {
public:
    CGestureFilter() { filters::CountLive(testing::FilterKind::Gesture, 1); }

    int32_t DeliverImage(IVyrVideoSample* sample) override
    {
        if (!sample)
            return VYR_E_INVALIDARG;
        m_chain.Deliver(sample);
        return VYR_OK;
    }

private:
    ~CGestureFilter() override { filters::CountLive(testing::FilterKind::Gesture, -1); }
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
