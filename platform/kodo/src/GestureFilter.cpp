// The gesture filter of the video engine stand-in: it recognises nothing by
// itself and hands every picture on unchanged to the deliverers behind it;
// a test control makes it report a gesture to its sink.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "deliverer_chain.h"
#include "filter_controls.h"
#include "filter_sink_slot.h"
#include "kodo/IVyrGestureFilter.h"
#include "kodo/filter_events_testing.h"
#include "kodo/vyrclient.h"

namespace kodo {

namespace {

class CGestureFilter;

// The live gesture filters, in the order they were made.
struct GestureRegistry {
    std::mutex mutex;
    // Plain pointers that hold no reference, so being listed does not keep a filter alive. The
    // constructor adds and the destructor removes, both under the mutex.
    std::vector<CGestureFilter*> filters;
};

GestureRegistry& Gestures()
{
    // Allocated once and not deleted, so a filter released during static destruction can still
    // lock the mutex and take itself off the list.
    static GestureRegistry* registry = new GestureRegistry;
    return *registry;
}

class CGestureFilter final : public CChainedFilter<IVyrGestureFilter> {
public:
    CGestureFilter()
    {
        filters::CountLive(testing::FilterKind::Gesture, 1);
        std::lock_guard<std::mutex> lock(Gestures().mutex);
        Gestures().filters.push_back(this);
    }

    int32_t DeliverImage(IVyrVideoSample* sample) override
    {
        if (!sample)
            return VYR_E_INVALIDARG;
        // Counted before delivery, so a report taken from a deliverer already includes the picture
        // in hand. A null sample is refused above and not counted.
        m_uPictures.fetch_add(1);
        m_chain.Deliver(sample);
        return VYR_OK;
    }

    int32_t SetGestureSink(IVyrVideoGestureFilterSink* sink) override
    {
        m_sink.Set(sink);
        return VYR_OK;
    }

    bool Raise(int32_t gesture)
    {
        return m_sink.Call([gesture](IVyrVideoGestureFilterSink& sink) {
            (void)sink.OnGestureDetectionResult(static_cast<eGestureType>(gesture));
        });
    }

    testing::GestureFilterReport Report()
    {
        testing::GestureFilterReport report;
        // The interface address is what the creator handed out; a pointer to the class itself
        // could differ from it.
        report.filter = static_cast<IVyrGestureFilter*>(this);
        report.hasSink = m_sink.Has();
        report.pictures = m_uPictures.load();
        return report;
    }

private:
    ~CGestureFilter() override
    {
        {
            std::lock_guard<std::mutex> lock(Gestures().mutex);
            auto& live = Gestures().filters;
            live.erase(std::remove(live.begin(), live.end(), this), live.end());
        }
        filters::CountLive(testing::FilterKind::Gesture, -1);
    }

    std::atomic<uint64_t> m_uPictures{0};
    CFilterSinkSlot<IVyrVideoGestureFilterSink> m_sink;
};

// Every live filter with one reference each (those still alive).
std::vector<CGestureFilter*> LiveGestureFilters()
{
    std::lock_guard<std::mutex> lock(Gestures().mutex);
    std::vector<CGestureFilter*> live;
    for (CGestureFilter* filter : Gestures().filters) {
        // A filter on its way out refuses the reference and is skipped. Its pointer is still valid
        // here, because its destructor needs this mutex to leave the list.
        if (filter->TryAddRef())
            live.push_back(filter);
    }
    return live;
}

} // namespace

namespace testing {

std::vector<GestureFilterReport> GestureFilters()
{
    std::vector<GestureFilterReport> reports;
    for (CGestureFilter* filter : LiveGestureFilters()) {
        reports.push_back(filter->Report());
        // Released after the registry lock is gone: a last reference runs the destructor, which
        // locks the same non-recursive mutex.
        filter->Release();
    }
    return reports;
}

int32_t RaiseGesture(const void* filter, int32_t gesture)
{
    bool raised = false;
    // The loop has no early exit, since each listed filter carries a reference that must be given
    // back. An address that matches none leaves `raised` false and ends in VYR_E_FAIL.
    for (CGestureFilter* live : LiveGestureFilters()) {
        if (static_cast<const void*>(static_cast<IVyrGestureFilter*>(live)) == filter)
            raised = live->Raise(gesture);
        live->Release();
    }
    return raised ? VYR_OK : VYR_E_FAIL;
}

} // namespace testing

} // namespace kodo

extern "C" int32_t KodoVyrCreateGestureFilter(kodo::IVyrGestureFilter** filter)
{
    if (!filter)
        return kodo::VYR_E_INVALIDARG;
    *filter = nullptr;
    if (kodo::filters::TakeCreationFailure(kodo::testing::FilterKind::Gesture))
        return kodo::VYR_E_FAIL;
    auto* made = new kodo::CGestureFilter();
    // This is the caller's reference; the private destructor leaves Release as the way to end the
    // filter.
    made->AddRef();
    *filter = made;
    return kodo::VYR_OK;
}
