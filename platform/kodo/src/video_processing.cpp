// The colour-space converter and the processing object of the video engine
// stand-in. The converter converts for real what the samples can convert
// (pictures into four bytes per pixel); the processing object keeps its
// options, its configuration, its notification sink and the deliverers
// behind its provider view.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/ref_counted.h"
#include "corekit/refusal_testing.h"
#include "corekit/testing.h"
#include "kodo/IVyrColorspaceConverter.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"
#include "camera_share_pictures.h"
#include "processing_convert.h"
#include "processing_crop.h"
#include "processing_hosted_filter.h"
#include "processing_rotate.h"

namespace kodo {

namespace {

// Raised in the constructors and lowered in the destructors, so the counts follow object lifetime
// and not reference counts. They are atomic because objects may be made and released on different
// threads.
std::atomic<int> g_liveConverters{0};
std::atomic<int> g_liveProcessings{0};

// Objects of the stand-in answer no interface id beyond their own pointer,
// which callers already hold.
int32_t NoOtherView(void** ppInterface)
{
    // Clears the caller's pointer, so that a refused query leaves no stale value behind to be used
    // or released.
    if (ppInterface)
        *ppInterface = nullptr;
    return VYR_E_NOTIMPL;
}

// Holds no state of its own beyond the reference count. Each Convert call works only on the two
// samples it is given.
class CColorspaceConverter : public corekit::CRefCounted<IVyrColorspaceConverter> {
public:
    CColorspaceConverter() { g_liveConverters.fetch_add(1); }

    int32_t QueryInterface(const VyrInterfaceId&, void** ppInterface) override { return NoOtherView(ppInterface); }

    // The target keeps its format; its memory receives the picture in the
    // target's raw type.
    int32_t Convert(IVyrVideoSample* source, IVyrVideoSample* target, int32_t /*flags*/) override
    {
        // Source and target must differ, since the target's memory is written while the source is
        // being read.
        if (!source || !target || source == target)
            return VYR_E_INVALIDARG;
        video_frame_struct_ from{};
        video_frame_struct_ to{};
        uint8_t* data = nullptr;
        uint64_t room = 0;
        // A target can report success and still hand back no memory, hence the separate check of
        // `data`. Nothing has been written at this point, so a failure here leaves the target as
        // it was.
        if (source->GetFormat(&from) != VYR_OK || target->GetFormat(&to) != VYR_OK ||
            target->GetDataPointer(&data) != VYR_OK || target->GetDataSize(&room) != VYR_OK || !data)
            return VYR_E_FAIL;
        // There is no scaling in this step: a 640x480 source needs a 640x480 target. Only the raw
        // type may differ.
        if (from.iWidth != to.iWidth || from.iHeight != to.iHeight)
            return VYR_E_INVALIDARG;
        // ConvertTo takes a 32-bit size, so larger buffers are capped and not truncated.
        // 5,000,000,000 bytes of room become 4,294,967,295, where a plain cast would leave
        // 705,032,704.
        uint32_t size = room > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(room);
        const int32_t converted = source->ConvertTo(to.eRawType, data, &size);
        if (converted != VYR_OK)
            return converted;
        // `size` went in as the room available, and whatever ConvertTo left in it becomes the
        // target's data length. After a failed conversion the old length stays.
        return target->SetDataLength(size);
    }

private:
    ~CColorspaceConverter() override { g_liveConverters.fetch_sub(1); }
};

class CVideoProcessing;

// The live processing objects for the test controls, in the order made.
struct ProcessingRegistry {
    // Guards `live`, and also the drop of a processing object's last reference. It is not
    // recursive, so a thread that holds it must not call CVideoProcessing::Release.
    std::mutex mutex;
    // Plain pointers without references. An entry is valid only under `mutex`, unless a reference
    // was taken there.
    std::vector<CVideoProcessing*> live;
};

ProcessingRegistry& Processings()
{
    // Allocated once and never deleted, so objects released while the program's statics are being
    // destroyed can still lock the registry.
    static ProcessingRegistry* registry = new ProcessingRegistry;
    return *registry;
}

void Journal(const std::string& entry)
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall(entry);
}

// Every option but the aspect-ratio switch is kept as given (id, bytes,
// size) for the report.
bool IsKeptOption(int32_t option) { return option != kVyrProcessingOptionAdaptiveAspectRatio; }

// Pictures enter through DeliverImage here or on the deliverer view, and both lead to Process.
// From there they pass an optional NV12 conversion, the hosted filter, Output and OutputAsIs,
// which rotates, crops and hands them to the deliverers. The setters only store values that later
// pictures read.
class CVideoProcessing : public corekit::CRefCounted<IVyrVideoProcessing> {
public:
    CVideoProcessing(int32_t kind, uint32_t value) : m_provider(*this)
    {
        g_liveProcessings.fetch_add(1);
        // The address is stored as an IVyrVideoProcessing pointer, the same view FindProcessing
        // compares with, so a report's `processing` can be passed back to the Raise functions.
        m_report.processing = static_cast<IVyrVideoProcessing*>(this);
        m_report.kind = kind;
        m_report.value = value;
        // Registration comes in the constructor's body, when all members are already built,
        // because a test control may call Report as soon as the object is listed.
        std::lock_guard<std::mutex> lock(Processings().mutex);
        Processings().live.push_back(this);
    }

    // The last reference goes under the registry's lock, where the object
    // also leaves the live list: a test control that finds an object there
    // (and takes a reference under that lock) never finds one already on
    // its way to destruction.
    uint32_t AddRef() override { return m_refs.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        uint32_t count = 0;
        {
            std::lock_guard<std::mutex> lock(Processings().mutex);
            // fetch_sub gives the value before the decrement: an old value of 1 yields 0 here, and
            // this caller alone goes on to delete the object.
            count = m_refs.fetch_sub(1) - 1;
            if (count == 0) {
                auto& live = Processings().live;
                live.erase(std::remove(live.begin(), live.end(), this), live.end());
            }
        }
        // The delete waits until the lock is gone, because the destructor locks the same
        // non-recursive mutex and would otherwise block on itself.
        if (count == 0)
            delete this;
        return count;
    }

    // Both views are members that forward AddRef and Release to this object, so the reference
    // taken here keeps the whole object alive and may be released through either view. A null
    // `ppInterface` matches neither branch and ends in VYR_E_NOTIMPL.
    int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
    {
        if (iid == VYRIID_IVyrVideoProvider && ppInterface) {
            Journal("kodo::IVyrVideoProcessing::QueryInterface(IVyrVideoProvider)");
            AddRef();
            *ppInterface = static_cast<IVyrVideoProvider*>(&m_provider);
            return VYR_OK;
        }
        if (iid == VYRIID_IVyrVideoDeliverer && ppInterface) {
            AddRef();
            *ppInterface = static_cast<IVyrVideoDeliverer*>(&m_deliverer);
            return VYR_OK;
        }
        return NoOtherView(ppInterface);
    }

    // Values are checked first, then kept, then acted on. A malformed value therefore never
    // reaches the report, while one refused with VYR_E_NOTIMPL is stored and still answered with
    // that code.
    int32_t SetOption(int32_t option, void* value, uint32_t size) override
    {
        Journal("kodo::IVyrVideoProcessing::SetOption(" + std::to_string(option) + "," + std::to_string(size) + ")");
        if (IsKeptOption(option)) {
            // A switch of work not done here is refused, but the report
            // still shows what was asked for.
            const int32_t refused = CheckProcessingValue(option, value, size);
            if (refused != VYR_OK && refused != VYR_E_NOTIMPL)
                return refused;
            const auto* bytes = static_cast<const uint8_t*>(value);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Replaces the earlier value entirely, including its length, which GetOption later
                // demands exactly.
                m_report.options[option].assign(bytes, bytes + size);
            }
            if (refused != VYR_OK)
                return refused;
            // The option's bytes are themselves a pointer to the filter. They are copied out with
            // memcpy, so `value` need not be aligned for a pointer. m_mutex is already released
            // here; Output, the filter's way back, takes it too.
            if (option == kHostedFilterOption && size == sizeof(IVyrPortraitFilter*)) {
                IVyrPortraitFilter* filter = nullptr;
                std::memcpy(&filter, value, sizeof filter);
                m_hosted.Set(filter);
            }
            return VYR_OK;
        }
        if (option != kVyrProcessingOptionAdaptiveAspectRatio)
            return VYR_E_NOTIMPL;
        if (!value || size != 1)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Any nonzero byte turns the switch on, and it reads back as 1: setting 5 and then getting
        // gives 1.
        m_bAdaptiveAspectRatio = *static_cast<const uint8_t*>(value) != 0;
        return VYR_OK;
    }
    int32_t GetOption(int32_t option, void* value, uint32_t size) override
    {
        // The computed options must be picked out first. IsKeptOption is true for their ids as
        // well, so further down they would be looked up among the stored bytes.
        if (option == kStatisticsOption || option == kOutputChangesOption)
            return ReadFigures(option, value, size);
        // These switches read as off whatever SetOption stored for the report, so this test too
        // must come before the lookup of kept options.
        if (IsUnsupportedProcessingSwitch(option)) {
            if (!value || size != 1)
                return VYR_E_INVALIDARG;
            *static_cast<uint8_t*>(value) = 0;
            return VYR_OK;
        }
        if (IsKeptOption(option)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_report.options.find(option);
            // An option that was never set fails with VYR_E_FAIL before the buffer is looked at,
            // so a caller can tell it from a wrong size.
            if (it == m_report.options.end())
                return VYR_E_FAIL;
            // The size must match exactly: an option stored with 4 bytes cannot be read into an
            // 8-byte buffer, nor partly into a smaller one.
            if (!value || size != it->second.size())
                return VYR_E_INVALIDARG;
            std::memcpy(value, it->second.data(), size);
            return VYR_OK;
        }
        if (option != kVyrProcessingOptionAdaptiveAspectRatio)
            return VYR_E_NOTIMPL;
        if (!value || size != 1)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        *static_cast<uint8_t*>(value) = m_bAdaptiveAspectRatio ? 1 : 0;
        return VYR_OK;
    }
    // Waits for a running callback, so that a sink that leaves is not
    // called afterwards.
    int32_t SetNotifySink(IVyrVideoProcessingNotifySink* sink) override
    {
        // A scripted refusal returns before the sink is touched, so the previous sink stays in
        // place.
        if (int32_t refused = 0; corekit::testing::JournaledRefusal(
                std::string("kodo::IVyrVideoProcessing::SetNotifySink(") + (sink ? "sink" : "null") + ")", refused))
            return refused;
        // The mutex is recursive, so a sink may replace or remove itself from inside its own
        // callback. Another thread waits here until the callback has returned.
        std::lock_guard<std::recursive_mutex> running(m_sinkMutex);
        m_pSink = sink;
        return VYR_OK;
    }
    int32_t SetInputFormat(VyrVideoProcessingInput* input) override
    {
        Journal("kodo::IVyrVideoProcessing::SetInputFormat");
        if (!input)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(&m_report.input, input, sizeof *input);
        // Counts each accepted write, even one that repeats the same input.
        ++m_report.inputWrites;
        return VYR_OK;
    }
    int32_t DeliverImage(IVyrVideoSample* sample) override
    {
        if (!sample)
            return VYR_E_INVALIDARG;
        return Process(sample);
    }
    int32_t SetProcessingConfig(VyrVideoProcessingConfig* config) override
    {
        Journal("kodo::IVyrVideoProcessing::SetProcessingConfig");
        if (!config)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // OutputAsIs copies stOutput from here for each picture, so a new output size applies from
        // the next picture that reaches it. The write count is what option 30 reports.
        std::memcpy(&m_report.config, config, sizeof *config);
        ++m_report.configWrites;
        return VYR_OK;
    }

    // Calls `report` with the sink; false without one.
    template <class Report>
    bool RaiseOnSink(Report&& report)
    {
        // Held for the whole call into the sink, which is what makes SetNotifySink wait.
        std::lock_guard<std::recursive_mutex> running(m_sinkMutex);
        if (!m_pSink)
            return false;
        report(*m_pSink);
        return true;
    }

    // Takes `info` by value because the sink gets a non-const pointer. Whatever it writes there
    // stays in this copy and does not reach the caller.
    bool RaiseOutputChanged(tagVyrVideoSizeInfo info)
    {
        std::lock_guard<std::recursive_mutex> running(m_sinkMutex);
        if (!m_pSink)
            return false;
        (void)m_pSink->OnProcessingOutputChanged(&info);
        return true;
    }

    // Takes the two mutexes one after the other and never together, so no lock order arises
    // between them. The deliverers in the result are bare pointers without references.
    testing::VideoProcessingReport Report()
    {
        bool hasSink = false;
        {
            std::lock_guard<std::recursive_mutex> sink(m_sinkMutex);
            hasSink = m_pSink != nullptr;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        testing::VideoProcessingReport report = m_report;
        report.hasSink = hasSink;
        for (IVyrVideoDeliverer* deliverer : m_deliverers)
            report.deliverers.push_back(deliverer);
        return report;
    }

private:
    // The provider view shares the object's count.
    class Provider : public IVyrVideoProvider {
    public:
        explicit Provider(CVideoProcessing& owner) : m_owner(owner) {}
        uint32_t AddRef() override { return m_owner.AddRef(); }
        uint32_t Release() override { return m_owner.Release(); }
        int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
        {
            return m_owner.QueryInterface(iid, ppInterface);
        }
        int32_t AppendDeliverer(IVyrVideoDeliverer* deliverer) override { return m_owner.Append(deliverer); }
        int32_t RemoveDeliverer(IVyrVideoDeliverer* deliverer) override { return m_owner.Remove(deliverer); }
        int32_t ConfigVideoDeliverInterval(IVyrVideoDeliverer* deliverer, uint32_t intervalMs) override
        {
            return m_owner.ConfigInterval(deliverer, intervalMs);
        }

    private:
        CVideoProcessing& m_owner;
    };

    // Starts at zero; HandOut adds the creator's reference. This object counts for itself so that
    // Release can lower the count under the registry's lock.
    std::atomic<uint32_t> m_refs{0};

    // The deliverer view: pictures are cut to the output's aspect ratio and
    // go to every deliverer behind the provider.
    class Deliverer : public IVyrVideoDeliverer {
    public:
        explicit Deliverer(CVideoProcessing& owner) : m_owner(owner) {}
        uint32_t AddRef() override { return m_owner.AddRef(); }
        uint32_t Release() override { return m_owner.Release(); }
        int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
        {
            return m_owner.QueryInterface(iid, ppInterface);
        }
        int32_t DeliverImage(IVyrVideoSample* sample) override { return m_owner.Process(sample); }
        int32_t DeliverEnd() override { return VYR_OK; }

    private:
        CVideoProcessing& m_owner;
    };

    // Option 14: a 136-byte record of the object's counters (pictures in
    // as 64 bits at 0, pictures out at 8 and pictures dropped at 12 as 32
    // bits, the last output size at 16 and 20); option 30: how often the
    // output configuration was written, 32 bits.
    int32_t ReadFigures(int32_t option, void* value, uint32_t size)
    {
        if (!value)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (option == kOutputChangesOption) {
            if (size != sizeof(int32_t))
                return VYR_E_INVALIDARG;
            // Copied into a local of fixed width, so exactly four bytes are written to the
            // caller's buffer.
            const int32_t writes = m_report.configWrites;
            std::memcpy(value, &writes, sizeof writes);
            return VYR_OK;
        }
        if (size != kStatisticsSize)
            return VYR_E_INVALIDARG;
        // Zeroed first, so the bytes from 24 to 135, which no counter fills, read as zero. The
        // size comes from the output configuration and not from a delivered picture.
        uint8_t record[kStatisticsSize] = {};
        const uint32_t width = static_cast<uint32_t>(m_report.config.stOutput.iWidth);
        const uint32_t height = static_cast<uint32_t>(m_report.config.stOutput.iHeight);
        std::memcpy(record, &m_uPicturesIn, 8);
        std::memcpy(record + 8, &m_uPicturesOut, 4);
        std::memcpy(record + 12, &m_uPicturesDropped, 4);
        std::memcpy(record + 16, &width, 4);
        std::memcpy(record + 20, &height, 4);
        std::memcpy(value, record, sizeof record);
        return VYR_OK;
    }

    // A hosted portrait filter paints the picture first and hands it back
    // to the output.
    int32_t Process(IVyrVideoSample* sample)
    {
        // `kind` is written only in the constructor, so it can be read here without m_mutex.
        if (m_report.kind == kCameraKind && IsNV12(sample))
            return ProcessAsI420(sample);
        // True means the filter has taken the picture, which then comes back through Output.
        // Process answers VYR_OK in that case, with no result from Output to pass on.
        if (m_hosted.Run(sample))
            return VYR_OK;
        return Output(sample);
    }

    // A camera's NV12 pictures (a camera shared as the screen) go on as
    // I420.
    int32_t ProcessAsI420(IVyrVideoSample* sample)
    {
        IVyrVideoSample* converted = nullptr;
        const int32_t made = NV12ToI420(sample, &converted);
        if (made != VYR_OK)
            return made;
        // Enters Process again, so the converted picture still goes through the hosted filter. The
        // reference held here is dropped afterwards, and a deliverer that keeps the picture longer
        // needs its own.
        const int32_t result = Process(converted);
        converted->Release();
        return result;
    }
    static bool IsNV12(IVyrVideoSample* sample)
    {
        video_frame_struct_ format{};
        return sample->GetFormat(&format) == VYR_OK && format.eRawType == kRawNV12;
    }
    static constexpr int32_t kCameraKind = 7;

    // The object feeding a source channel hands on I420 only; a picture
    // it cannot convert reaches no deliverer.
    int32_t Output(IVyrVideoSample* sample)
    {
        if (m_report.kind != kProcessingKindSource)
            return OutputAsIs(sample);
        IVyrVideoSample* converted = nullptr;
        // Any nonzero answer counts as a refusal. The picture is counted here because OutputAsIs,
        // which does the counting otherwise, is not reached. With ten pictures of which two are
        // refused and the rest succeed, the figures are 10 in, 8 out and 2 dropped.
        if (const int32_t refused = ConvertForSource(sample, &converted)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_uPicturesIn;
            ++m_uPicturesDropped;
            return refused;
        }
        // A null `converted` after success means the sample needed no conversion and goes on
        // itself.
        const int32_t result = OutputAsIs(converted ? converted : sample);
        if (converted)
            converted->Release();
        return result;
    }

    // Works on a snapshot: the output size, the rotation and the deliverers due are collected
    // under m_mutex, and the picture is delivered after it is released. A deliverer may therefore
    // append or remove deliverers during delivery without blocking on the mutex.
    int32_t OutputAsIs(IVyrVideoSample* sample)
    {
        std::vector<IVyrVideoDeliverer*> deliverers;
        video_frame_struct_ output{};
        int32_t rotation = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            output = m_report.config.stOutput;
            auto turned = m_report.options.find(kProcessingRotation);
            // Without a stored rotation option RotationOf gets null. The stored bytes are read
            // while the lock still keeps SetOption from replacing them.
            rotation = RotationOf(turned == m_report.options.end() ? nullptr : &turned->second);
            const uint64_t timestamp = TimestampOf(sample);
            for (IVyrVideoDeliverer* deliverer : m_deliverers) {
                if (!IntervalAllows(deliverer, timestamp))
                    continue;
                // This reference keeps the deliverer alive through delivery, even if Remove drops
                // the list's own reference meanwhile.
                deliverer->AddRef();
                deliverers.push_back(deliverer);
            }
        }
        // The lambda refers to locals of this method, and the deliverers' references are dropped
        // right after the call, so it has to run before RotateThen returns.
        const int32_t result = RotateThen(sample, rotation, [&output, &deliverers](IVyrVideoSample* picture) {
            return CropAndDeliver(picture, output, deliverers);
        });
        for (IVyrVideoDeliverer* deliverer : deliverers)
            deliverer->Release();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_uPicturesIn;
            // One picture counts once, however many deliverers received it. Any result other than
            // VYR_OK counts it as dropped.
            ++(result == VYR_OK ? m_uPicturesOut : m_uPicturesDropped);
        }
        return result;
    }

    ~CVideoProcessing() override
    {
        {
            std::lock_guard<std::mutex> lock(Processings().mutex);
            auto& live = Processings().live;
            // Release has normally removed the entry already; the erase then covers an empty range
            // and changes nothing.
            live.erase(std::remove(live.begin(), live.end(), this), live.end());
        }
        for (IVyrVideoDeliverer* deliverer : m_deliverers)
            deliverer->Release();
        g_liveProcessings.fetch_sub(1);
    }

    int32_t Append(IVyrVideoDeliverer* deliverer)
    {
        if (int32_t refused = 0; corekit::testing::JournaledRefusal(
                "kodo::IVyrVideoProvider::AppendDeliverer(" + testing::PointerText(deliverer) + ")", refused))
            return refused;
        if (!deliverer)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // A deliverer is listed at most once. A second append takes no further reference, so a
        // single Remove undoes any number of appends.
        if (std::find(m_deliverers.begin(), m_deliverers.end(), deliverer) != m_deliverers.end())
            return VYR_S_ALREADY;
        deliverer->AddRef();
        m_deliverers.push_back(deliverer);
        return VYR_OK;
    }
    // Under m_mutex: whether `deliverer` is due a picture of `timestamp`,
    // which then counts as its last one.
    bool IntervalAllows(IVyrVideoDeliverer* deliverer, uint64_t timestamp)
    {
        // Deliverers without a configured interval, or with an interval of 0, receive every
        // picture.
        auto it = m_intervals.find(deliverer);
        if (it == m_intervals.end() || it->second.intervalMs == 0)
            return true;
        Interval& gate = it->second;
        // With an interval of 100 and a last timestamp of 1000, a picture at 1060 is held back and
        // one at 1100 passes. A timestamp lower than the last one passes too and becomes the new
        // base; testing for that first keeps the unsigned subtraction from wrapping.
        if (gate.delivered && timestamp >= gate.lastTimestamp && timestamp - gate.lastTimestamp < gate.intervalMs)
            return false;
        // Set when the deliverer is chosen, before rotation and cropping, so a picture that fails
        // later still uses up the interval.
        gate.delivered = true;
        gate.lastTimestamp = timestamp;
        return true;
    }
    // A picture whose format cannot be read counts as timestamp 0.
    static uint64_t TimestampOf(IVyrVideoSample* sample)
    {
        video_frame_struct_ format{};
        return sample && sample->GetFormat(&format) == VYR_OK ? format.uTimestamp : 0;
    }
    int32_t ConfigInterval(IVyrVideoDeliverer* deliverer, uint32_t intervalMs)
    {
        Journal("kodo::IVyrVideoProvider::ConfigVideoDeliverInterval(" + testing::PointerText(deliverer) + "," +
                std::to_string(intervalMs) + ")");
        if (!deliverer)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // An interval for a deliverer not in the list is answered with VYR_OK but not stored, so
        // it has no effect if that deliverer is appended later.
        if (std::find(m_deliverers.begin(), m_deliverers.end(), deliverer) == m_deliverers.end())
            return VYR_OK;
        // Also resets the gate: the next picture passes whatever its timestamp, and the new
        // interval is measured from there.
        m_intervals[deliverer] = Interval{intervalMs, 0, false};
        m_report.intervals[deliverer] = intervalMs;
        return VYR_OK;
    }
    int32_t Remove(IVyrVideoDeliverer* deliverer)
    {
        if (int32_t refused = 0; corekit::testing::JournaledRefusal(
                "kodo::IVyrVideoProvider::RemoveDeliverer(" + testing::PointerText(deliverer) + ")", refused))
            return refused;
        IVyrVideoDeliverer* found = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = std::find(m_deliverers.begin(), m_deliverers.end(), deliverer);
            if (it == m_deliverers.end())
                return VYR_E_INVALIDARG;
            found = *it;
            m_deliverers.erase(it);
            // The interval goes with the deliverer. The map is keyed by address, so an entry left
            // behind would also apply to a later deliverer at the same address.
            m_intervals.erase(deliverer);
            m_report.intervals.erase(deliverer);
        }
        // The list's reference is dropped outside m_mutex, since it may be the last one and run
        // the deliverer's destructor, which could call back into this object.
        found->Release();
        return VYR_OK;
    }

    static constexpr int32_t kStatisticsOption = 14;
    static constexpr int32_t kOutputChangesOption = 30;
    static constexpr uint32_t kStatisticsSize = 136;

    // Guards the report, the counters, the aspect-ratio switch, the deliverers and their
    // intervals. The sink has its own mutex, so a running callback does not hold up pictures or
    // options.
    std::mutex m_mutex;
    uint64_t m_uPicturesIn = 0;
    uint32_t m_uPicturesOut = 0;
    uint32_t m_uPicturesDropped = 0;
    bool m_bAdaptiveAspectRatio = false;
    testing::VideoProcessingReport m_report;
    std::vector<IVyrVideoDeliverer*> m_deliverers;
    struct Interval {
        uint32_t intervalMs;
        uint64_t lastTimestamp;
        // False until the first picture passes, so that a `lastTimestamp` of 0 is not mistaken for
        // a real one.
        bool delivered;
    };
    std::map<const IVyrVideoDeliverer*, Interval> m_intervals;
    Deliverer m_deliverer{*this};
    std::recursive_mutex m_sinkMutex;
    // Held without a reference, so the sink must stay alive until it is replaced or set to null.
    IVyrVideoProcessingNotifySink* m_pSink = nullptr;
    Provider m_provider;
    static constexpr int32_t kHostedFilterOption = 4;
    // Last, so that it goes first: no picture comes back through it once
    // the rest of the object is gone.
    CHostedFilter m_hosted{[this](IVyrVideoSample* sample) { return Output(sample); }};
};

// Shared by both factory functions. On success the caller owns one reference and must release it;
// with a null `out` nothing is created.
template <class Made, class Out, class... Args>
int32_t HandOut(Out** out, Args... args)
{
    if (!out)
        return VYR_E_INVALIDARG;
    auto* made = new Made(args...);
    made->AddRef();
    *out = made;
    return VYR_OK;
}

} // namespace

namespace testing {
int LiveColorspaceConverters() { return g_liveConverters.load(); }
int LiveVideoProcessings() { return g_liveProcessings.load(); }

// Holds the registry's lock across all reports, so no listed object can be destroyed while it is
// read. The lock order is the registry's mutex first, then the object's own.
std::vector<VideoProcessingReport> VideoProcessings()
{
    std::lock_guard<std::mutex> lock(Processings().mutex);
    std::vector<VideoProcessingReport> reports;
    for (CVideoProcessing* processing : Processings().live)
        reports.push_back(processing->Report());
    return reports;
}

namespace {
// The live object `processing` (the first when null) with one reference.
CVideoProcessing* FindProcessing(const void* processing)
{
    std::lock_guard<std::mutex> lock(Processings().mutex);
    for (CVideoProcessing* live : Processings().live) {
        // Compares the IVyrVideoProcessing address only; a pointer to the provider or deliverer
        // view finds nothing.
        if (!processing || static_cast<const void*>(static_cast<IVyrVideoProcessing*>(live)) == processing) {
            live->AddRef();
            return live;
        }
    }
    return nullptr;
}

// False means either that no object matched or that the object has no sink.
template <class Report>
bool RaiseOnProcessing(const void* processing, Report&& report)
{
    CVideoProcessing* found = FindProcessing(processing);
    if (!found)
        return false;
    // The registry's lock is already released here, so the sink may create or release processing
    // objects. The reference from FindProcessing keeps this one alive meanwhile.
    const bool raised = found->RaiseOnSink(report);
    found->Release();
    return raised;
}
} // namespace

bool RaiseProcessingDisableDenoise(const void* processing, bool disable)
{
    return RaiseOnProcessing(
        processing, [disable](IVyrVideoProcessingNotifySink& sink) { (void)sink.DisableDenoise(disable); });
}

bool RaiseProcessingSceneChange(const void* processing, int32_t type)
{
    return RaiseOnProcessing(
        processing, [type](IVyrVideoProcessingNotifySink& sink) { (void)sink.OnTransferSceneChangeType(type); });
}

bool RaiseProcessingOutputChanged(const void* processing, const tagVyrVideoSizeInfo& info)
{
    CVideoProcessing* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(Processings().mutex);
        for (CVideoProcessing* live : Processings().live) {
            if (!processing || static_cast<const void*>(static_cast<IVyrVideoProcessing*>(live)) == processing) {
                found = live;
                // Taken before the lock is released; without it the object could be destroyed
                // before the callback starts.
                found->AddRef();
                break;
            }
        }
    }
    if (!found)
        return false;
    const bool raised = found->RaiseOutputChanged(info);
    // May be the last reference and destroy the object, so the result was saved beforehand.
    found->Release();
    return raised;
}
} // namespace testing

} // namespace kodo

extern "C" int32_t KodoVyrCreateColorspaceConverter(kodo::IVyrColorspaceConverter** converter)
{
    return kodo::HandOut<kodo::CColorspaceConverter>(converter);
}

// Every kind of processing object is the same small object here.
extern "C" int32_t KodoVyrCreateVideoProcessing(int32_t kind, void*, kodo::IVyrVideoProcessing** processing,
                                                uint32_t value)
{
    // Journaled before HandOut checks its argument, so a call with a null `processing` is recorded
    // too.
    kodo::Journal("kodo::KodoVyrCreateVideoProcessing(" + std::to_string(kind) + "," + std::to_string(value) + ")");
    return kodo::HandOut<kodo::CVideoProcessing>(processing, kind, value);
}
