// The portrait filter of the video engine stand-in. It keeps every
// parameter as given and paints each picture delivered to it by its mode:
// blur around a centred ellipse (the person), replacement of what lies
// around it, or nothing. Its model is a fixed version text, announced on
// the filter's own thread once a sink is set.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "deliverer_chain.h"
#include "filter_controls.h"
#include "filter_sink_slot.h"
#include "kodo/IVyrPortraitFilter.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/filter_events_testing.h"
#include "kodo/filter_testing.h"
#include "kodo/vyrclient.h"
#include "ml_engine_thread.h"
#include "portrait_picture.h"

namespace kodo {

namespace {

constexpr char kModelVersion[] = "person-segmentation 2.4.1";
// Reads and writes of the configuration must give exactly this size.
constexpr int32_t kConfigSize = 32;
constexpr int32_t kStatisticsParam = 14;
constexpr int32_t kFrameworkParam = 22;
// The last field filled in ends at byte 92; the rest of the record stays zero.
constexpr int32_t kStatisticsSize = 136;
// The largest background the filter copies.
constexpr uint64_t kMaxBackgroundBytes = uint64_t{256} << 20;
constexpr uint32_t kMaxPictureSide = 16384;

class CPortraitFilter;

// The live portrait filters, in the order they were made.
struct Registry {
    std::mutex mutex;
    // Plain pointers without references. Lookups must take one with TryAddRef while they hold the
    // mutex, or the filter could be destroyed under them.
    std::vector<CPortraitFilter*> filters;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Settings, counters and the picture look are shared between callers and the picture thread under
// m_mutex. Sinks and deliverers are called with that mutex released, so they may call back into
// the setters. Lifetime goes by reference count, with the registry holding none.
class CPortraitFilter final : public CChainedFilter<IVyrPortraitFilter> {
public:
    CPortraitFilter(testing::FilterKind kind, uint32_t value) : m_kind(kind), m_uValue(value)
    {
        // First flag, second flag (the creation's value), the selector of
        // this kind, and the fixed fields.
        const uint8_t defaults[kConfigSize] = {1,
                                               static_cast<uint8_t>(value != 0 ? 1 : 0),
                                               0,
                                               0,
                                               0,
                                               0,
                                               0,
                                               0,
                                               static_cast<uint8_t>(kind == testing::FilterKind::Portrait ? 1 : 0),
                                               0,
                                               0,
                                               0,
                                               0,
                                               0,
                                               0,
                                               0,
                                               1,
                                               0,
                                               0,
                                               0,
                                               1,
                                               0,
                                               0,
                                               0,
                                               1,
                                               0,
                                               0,
                                               0,
                                               2,
                                               0,
                                               0,
                                               0};
        std::memcpy(m_config, defaults, sizeof(m_config));
        filters::CountLive(kind, 1);
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Listed last, once members and defaults are in place, because other threads can find the
        // filter from here on.
        registry.filters.push_back(this);
    }

    int32_t SetBackground(const void* data, uint64_t length, uint32_t strategy,
                          video_frame_stride_struct_ format) override
    {
        // Null data with length 0 is accepted and removes the background. The limit is inclusive:
        // 268435456 bytes pass and one more is refused. A refused call changes neither the
        // counters nor the current background.
        if ((!data && length != 0) || length > kMaxBackgroundBytes)
            return VYR_E_INVALIDARG;
        std::shared_ptr<const std::vector<uint8_t>> copy;
        if (data) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            // Copied before the lock is taken, so a large background does not hold up the picture
            // thread. Non-null data of length 0 gives an empty vector, which is not the same as no
            // background.
            copy = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + length);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.backgroundCalls;
        m_report.backgroundNullData = data == nullptr;
        m_report.backgroundLength = length;
        m_report.strategy = strategy;
        m_report.backgroundFormat = format;
        // Only the pointer is replaced. A picture being painted at this moment has its own copy of
        // the look, which keeps the old bytes alive until it is done.
        m_look.background = std::move(copy);
        m_look.backgroundFormat = format;
        return VYR_OK;
    }

    int32_t SetBlurSigma(float blurSigma, float edgeSigma) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.sigmaCalls;
        // Stored as given; DeliverImage copies the look for each picture, so new values show from
        // the next one.
        m_look.blurSigma = blurSigma;
        m_look.edgeSigma = edgeSigma;
        return VYR_OK;
    }

    int32_t SetGamma(float gamma) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.gammaCalls;
        m_look.gamma = gamma;
        return VYR_OK;
    }

    int32_t Shutdown() override
    {
        // Stopped before m_mutex is taken, so a callback still running on that thread can use
        // GetParam or SetParam. Pictures are still painted and delivered after a shutdown, since
        // DeliverImage does not look at it.
        m_thread.Stop();
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.shutdowns;
        return VYR_OK;
    }

    // An id that was not set gives VYR_E_FAIL, while a known one read with the wrong size gives
    // VYR_E_INVALIDARG. The model version is the exception: it accepts any positive size and is
    // cut to fit.
    int32_t GetParam(int32_t id, void* buffer, int32_t size) override
    {
        if (!buffer || size <= 0)
            return VYR_E_INVALIDARG;
        auto* out = static_cast<uint8_t*>(buffer);
        if (id == kVyrPortraitParamModelVersion) {
            // One byte is kept for the terminator. The text has 25 characters, so a size of 10
            // copies min(25, 9) = 9 of them, "person-se", and a size of 1 yields an empty text.
            // The check for size <= 0 above keeps the subtraction from wrapping.
            const size_t n = std::min(sizeof(kModelVersion) - 1, static_cast<size_t>(size) - 1);
            std::memcpy(out, kModelVersion, n);
            out[n] = 0;
            return VYR_OK;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // Answered before the stored values are searched, so these two ids return computed figures
        // even if SetParam was given bytes for them.
        if (id == kStatisticsParam || id == kFrameworkParam)
            return ReadFigures(id, out, size);
        if (id == kVyrPortraitParamConfig) {
            if (size != kConfigSize)
                return VYR_E_INVALIDARG;
            std::memcpy(out, m_config, sizeof(m_config));
            return VYR_OK;
        }
        if (id == kVyrPortraitParamMode) {
            if (size != static_cast<int32_t>(sizeof(int32_t)))
                return VYR_E_INVALIDARG;
            std::memcpy(out, &m_look.mode, sizeof(int32_t));
            return VYR_OK;
        }
        auto it = m_values.find(id);
        if (it == m_values.end())
            return VYR_E_FAIL;
        // The size must equal that of the last successful SetParam for this id; there are no
        // partial reads.
        if (it->second.size() != static_cast<size_t>(size))
            return VYR_E_INVALIDARG;
        std::memcpy(out, it->second.data(), it->second.size());
        return VYR_OK;
    }

    // Every call is recorded in the report, refused ones included, with its result and, where
    // there was a buffer and a valid size, its bytes.
    int32_t SetParam(int32_t id, const void* buffer, int32_t size) override
    {
        testing::FilterParamCall call;
        call.id = id;
        call.nullBuffer = buffer == nullptr;
        call.size = size;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Must come before the bytes are copied: a negative size would make the end of the range
        // lie before its start. A null buffer of size 0 passes and stores an empty value, except
        // for the configuration and the mode, whose size checks below refuse it.
        if (size < 0 || (!buffer && size != 0)) {
            call.result = VYR_E_INVALIDARG;
            m_report.params.push_back(call);
            return call.result;
        }
        if (buffer) {
            const auto* bytes = static_cast<const uint8_t*>(buffer);
            call.bytes.assign(bytes, bytes + size);
        }
        // These checks guarantee the 32 and 4 bytes that the copies below read from call.bytes.
        if (id == kVyrPortraitParamConfig && size != kConfigSize)
            call.result = VYR_E_INVALIDARG;
        else if (id == kVyrPortraitParamMode && size != static_cast<int32_t>(sizeof(int32_t)))
            call.result = VYR_E_INVALIDARG;
        if (call.result == VYR_OK) {
            if (id == kVyrPortraitParamConfig)
                std::memcpy(m_config, call.bytes.data(), sizeof(m_config));
            else if (id == kVyrPortraitParamMode)
                std::memcpy(&m_look.mode, call.bytes.data(), sizeof(int32_t));
            else
                m_values[id] = call.bytes;
        }
        // Recorded under the same lock as the store, so the order of the list is the order in
        // which the values took effect.
        m_report.params.push_back(call);
        return call.result;
    }

    int32_t SetMLEngineSink(IVyrMLEngineSink* sink) override
    {
        m_thread.SetSink(sink, kModelVersion);
        return VYR_OK;
    }

    int32_t Prepare() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Preparation has no work to do; the count is what parameter 14 returns at byte 48.
        ++m_report.prepareCalls;
        return VYR_OK;
    }

    int32_t SetFilterSink(IVyrFerunFilterSink* sink) override
    {
        m_sink.Set(sink);
        return VYR_OK;
    }

    // Reports to the filter's sink; false without one.
    template <class Report>
    bool ReportToSink(Report&& report)
    {
        return m_sink.Call(report);
    }

    int32_t DeliverImage(IVyrVideoSample* sample) override
    {
        if (!sample)
            return VYR_E_INVALIDARG;
        // ReportActivity locks m_mutex itself, and that mutex is not recursive, so this call has
        // to stay outside the block below.
        ReportActivity();
        PortraitLook look;
        IVyrVideoSampleAllocator* allocator = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_report.pictures;
            // A snapshot: painting then runs unlocked, and a setter called meanwhile affects the
            // next picture instead of half of this one. The background is shared by pointer, not
            // copied.
            look = m_look;
            // Painted pictures need memory of their own; made on the first.
            if (!m_pAllocator && look.mode != kVyrPortraitModeNone)
                CreateVideoSampleAllocator2(64, &m_pAllocator, kMaxPictureSide, kMaxPictureSide);
            // Remains null while the mode has been "none" for every picture so far. Once made, the
            // allocator is kept until the destructor, so the pointer can be used after the lock is
            // released.
            allocator = m_pAllocator;
        }
        IVyrVideoSample* painted = PaintPortrait(sample, look, allocator);
        // A null result from painting means the original picture goes on as it came.
        m_chain.Deliver(painted ? painted : sample);
        // The painted sample's reference belongs to this method and ends here; the incoming sample
        // stays the caller's and is not released.
        if (painted)
            painted->Release();
        return VYR_OK;
    }
    testing::PortraitFilterReport Report()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Starts from the recorded calls and counters, then fills in what is kept elsewhere: the
        // look, the identity and the sinks.
        testing::PortraitFilterReport report = m_report;
        report.filter = static_cast<IVyrPortraitFilter*>(this);
        report.kind = m_kind;
        report.createValue = m_uValue;
        report.mode = m_look.mode;
        // No background and an empty one both report no bytes; backgroundNullData tells them
        // apart.
        if (m_look.background)
            report.background = *m_look.background;
        report.blurSigma = m_look.blurSigma;
        report.edgeSigma = m_look.edgeSigma;
        report.gamma = m_look.gamma;
        report.hasSink = m_thread.HasSink();
        report.hasFilterSink = m_sink.Has();
        return report;
    }

    int32_t Raise(const std::string& text) { return m_thread.Raise(text); }
    void WaitIdle() { m_thread.WaitIdle(); }

private:
    ~CPortraitFilter() override
    {
        {
            // Leaving the registry comes first, so no lookup can reach the filter while the rest
            // is taken down.
            Registry& registry = TheRegistry();
            std::lock_guard<std::mutex> lock(registry.mutex);
            registry.filters.erase(
                std::remove(registry.filters.begin(), registry.filters.end(), this), registry.filters.end());
        }
        // Stopped while all members still exist, as its callbacks may use them. After an earlier
        // Shutdown this is a second stop.
        m_thread.Stop();
        if (m_pAllocator)
            m_pAllocator->Release();
        filters::CountLive(m_kind, -1);
    }

    // Parameter 14: a 136-byte record of the filter's counters (pictures
    // as 32 bits at 0, preparations at 48, pictures as 64 bits at 52, the
    // mode at 60, whether a sink is set at 61, background calls at 64, the
    // blur sigma at 68, the gamma at 76, the background length at 80, the
    // edge sigma at 88); parameter 22: the framework the filter runs on, 1
    // for the engine's own and 2 for the system's ML framework. Called with
    // m_mutex held.
    int32_t ReadFigures(int32_t id, uint8_t* out, int32_t size)
    {
        if (id == kFrameworkParam) {
            if (size != static_cast<int32_t>(sizeof(int32_t)))
                return VYR_E_INVALIDARG;
            // A filter made by KodoVyrCreatePortraitFilter answers 1, one made by
            // KodoVyrCreatePortraitFilterCoreML answers 2.
            const int32_t framework = m_kind == testing::FilterKind::Portrait ? 1 : 2;
            std::memcpy(out, &framework, sizeof framework);
            return VYR_OK;
        }
        if (size != kStatisticsSize)
            return VYR_E_INVALIDARG;
        // Zeroed first, so the gaps between fields, such as bytes 4 to 47, go out as zeros rather
        // than stack contents.
        uint8_t record[kStatisticsSize] = {};
        // Keeps the low 32 bits: after 4294967297 pictures this field reads 1, while the 64-bit
        // one at byte 52 has the full count.
        const uint32_t pictures = static_cast<uint32_t>(m_report.pictures);
        const uint32_t prepares = static_cast<uint32_t>(m_report.prepareCalls);
        const uint32_t backgrounds = static_cast<uint32_t>(m_report.backgroundCalls);
        std::memcpy(record, &pictures, 4);
        std::memcpy(record + 48, &prepares, 4);
        // Offset 52 is not a multiple of 8, so the value is copied as bytes instead of being
        // written through a 64-bit pointer.
        std::memcpy(record + 52, &m_report.pictures, 8);
        record[60] = static_cast<uint8_t>(m_look.mode);
        // This is the sink given to SetFilterSink, not the one given to SetMLEngineSink.
        record[61] = m_sink.Has() ? 1 : 0;
        std::memcpy(record + 64, &backgrounds, 4);
        std::memcpy(record + 68, &m_look.blurSigma, 4);
        std::memcpy(record + 76, &m_look.gamma, 4);
        std::memcpy(record + 80, &m_report.backgroundLength, 8);
        std::memcpy(record + 88, &m_look.edgeSigma, 4);
        std::memcpy(out, record, sizeof record);
        return VYR_OK;
    }

    // The sink hears that the filter changes pictures once its mode makes
    // it do so, and that it no longer does once the mode is "none" again;
    // told on the picture thread, before the picture is painted.
    void ReportActivity()
    {
        bool active = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            active = m_look.mode != kVyrPortraitModeNone;
            // Only a change between "none" and another mode is told. Pictures in the modes none,
            // blur, replacement, none cause two calls: true with the second picture and false with
            // the fourth.
            if (active == m_bReportedActive)
                return;
            // Set whether or not a sink is there, so a sink registered later hears of the next
            // change, not of the present state.
            m_bReportedActive = active;
        }
        // Called after m_mutex is released, so the sink may read or set parameters from inside the
        // callback.
        m_sink.Call([active](IVyrFerunFilterSink& sink) { (void)sink.OnEffectsStatusChanged(active); });
    }

    const testing::FilterKind m_kind;
    const uint32_t m_uValue;
    CFilterSinkSlot<IVyrFerunFilterSink> m_sink;
    // What ReportActivity last settled on, guarded by m_mutex. It starts false, so a filter that
    // stays in mode "none" reports nothing.
    bool m_bReportedActive = false;
    // Holds one reference, given back in the destructor.
    IVyrVideoSampleAllocator* m_pAllocator = nullptr;
    std::mutex m_mutex;
    uint8_t m_config[kConfigSize] = {};
    PortraitLook m_look;
    // Parameters other than the configuration and the mode, as raw bytes by id.
    std::map<int32_t, std::vector<uint8_t>> m_values;
    testing::PortraitFilterReport m_report;
    // Declared last and therefore destroyed first, before the members its callbacks could touch.
    CMLEngineThread m_thread;
};

int32_t HandOutPortraitFilter(testing::FilterKind kind, IVyrPortraitFilter** filter, uint32_t value)
{
    if (!filter)
        return VYR_E_INVALIDARG;
    *filter = nullptr;
    // Taken before anything is built, so a failed creation leaves the live count and the registry
    // as they were, and the caller's pointer is already null.
    if (filters::TakeCreationFailure(kind))
        return VYR_E_FAIL;
    auto* made = new CPortraitFilter(kind, value);
    made->AddRef();
    *filter = made;
    return VYR_OK;
}

// The live filter `filter` with one reference for the caller, or null.
CPortraitFilter* FindFilter(const void* filter)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (CPortraitFilter* live : registry.filters) {
        // Compares addresses only, so `filter` is not dereferenced and a stale or foreign pointer
        // simply finds nothing. A match that is already being destroyed also gives null.
        if (static_cast<const void*>(static_cast<IVyrPortraitFilter*>(live)) == filter)
            return live->TryAddRef() ? live : nullptr;
    }
    return nullptr;
}

// Every live filter, one reference each.
std::vector<CPortraitFilter*> LiveFilterList()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<CPortraitFilter*> live;
    for (CPortraitFilter* filter : registry.filters) {
        // Filters that refuse a reference are being destroyed and are left out; callers must
        // Release each one in the list.
        if (filter->TryAddRef())
            live.push_back(filter);
    }
    return live;
}

} // namespace

namespace testing {

std::vector<PortraitFilterReport> PortraitFilters()
{
    std::vector<PortraitFilterReport> reports;
    for (CPortraitFilter* filter : LiveFilterList()) {
        reports.push_back(filter->Report());
        // May be the last reference and run the destructor, which locks the registry;
        // LiveFilterList has released that lock by now.
        filter->Release();
    }
    return reports;
}

std::string PortraitModelVersion() { return kModelVersion; }

int32_t RaiseMLEngineReady(const void* filter, const std::string& text)
{
    CPortraitFilter* found = FindFilter(filter);
    if (!found)
        return VYR_E_FAIL;
    // The reference from FindFilter keeps the filter alive during the call, even if its owner
    // releases it meanwhile.
    const int32_t result = found->Raise(text);
    found->Release();
    return result;
}

namespace {
template <class Report>
int32_t RaiseOnPortrait(const void* filter, Report&& report)
{
    CPortraitFilter* found = FindFilter(filter);
    if (!found)
        return VYR_E_FAIL;
    const bool raised = found->ReportToSink(report);
    found->Release();
    // VYR_E_FAIL covers both an unknown filter and one without a filter sink.
    return raised ? VYR_OK : VYR_E_FAIL;
}
} // namespace

int32_t RaisePortraitGesture(const void* filter, int32_t gesture)
{
    return RaiseOnPortrait(filter, [gesture](IVyrFerunFilterSink& sink) {
        (void)sink.OnGestureDetectionResult(static_cast<eGestureType>(gesture));
    });
}

int32_t RaisePortraitBrb(const void* filter, bool brb)
{
    return RaiseOnPortrait(filter, [brb](IVyrFerunFilterSink& sink) { (void)sink.OnBrbResult(brb); });
}

int32_t RaisePortraitEffectsStatus(const void* filter, bool active)
{
    // Goes straight to the sink and leaves m_bReportedActive alone. After true is raised in mode
    // "none", the next picture therefore does not send a correcting false.
    return RaiseOnPortrait(filter, [active](IVyrFerunFilterSink& sink) { (void)sink.OnEffectsStatusChanged(active); });
}

void WaitForMLEngineCallbacks()
{
    // Works on a snapshot: filters made after it are not waited for. The registry is unlocked
    // during the wait, so callbacks may create or release filters.
    for (CPortraitFilter* filter : LiveFilterList()) {
        filter->WaitIdle();
        filter->Release();
    }
}

} // namespace testing
} // namespace kodo

extern "C" int32_t KodoVyrCreatePortraitFilter(kodo::IVyrPortraitFilter** filter, uint32_t value)
{
    // The kind selects the default configuration, the answer to parameter 22 and which pending
    // creation failure is used up.
    return kodo::HandOutPortraitFilter(kodo::testing::FilterKind::Portrait, filter, value);
}

extern "C" int32_t KodoVyrCreatePortraitFilterCoreML(kodo::IVyrPortraitFilter** filter, uint32_t value)
{
    return kodo::HandOutPortraitFilter(kodo::testing::FilterKind::PortraitCoreML, filter, value);
}
