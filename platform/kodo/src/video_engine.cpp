// Video engine objects of the stand-in: one IVyrEngine per KodoVyrCreateEngine,
// owning the source channels it makes. Each channel keeps what it is told
// (parameters, encoder configuration, call binding, RTP channel) and raises
// its notifications on a thread of its own, in order. Pictures delivered to
// a channel are encoded as H.264 and sent into its RTP channel.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "corekit/ref_counted.h"
#include "corekit/refusal_testing.h"
#include "corekit/testing.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoMetricsGetter.h"
#include "kodo/VyrShareSourceParams.h"
#include "kodo/source_param_testing.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"
#include "listen_controls.h"
#include "source_channel_events.h"
#include "source_channel_figures.h"
#include "source_channel_capability.h"
#include "source_channel_provider.h"
#include "source_channel_records.h"
#include "source_encode_control.h"
#include "source_encoder.h"
#include "source_fps_table.h"
#include "source_fail_controls.h"
#include "source_layers.h"
#include "source_params.h"
#include "source_plan_reports.h"
#include "source_share_fps.h"
#include "source_content_detect.h"
#include "source_load_measure.h"
#include "velo/IRTPChannel.h"

namespace kodo {

namespace {

// Creates the engine and its source channels, takes settings and pictures for them, and gives the
// test controls a view of both. A picture passes through DeliverImage: it takes a snapshot of the
// settings and the RTP channel under the channel's mutex, runs the encoder without that mutex,
// then updates the metrics and queues reports. Reports travel through the channel's NotifyQueue,
// whose thread calls the sink. Two process-wide registries list live channels and engines for the
// functions in the testing namespace. A channel goes in a fixed order: its queue is closed, it
// leaves the registry, it is shut down, and the engine's reference is released.
std::atomic<int> g_liveEngines{0};
std::atomic<int> g_liveChannels{0};
std::atomic<int32_t> g_nextChannelId{1};
// The settings the test controls make fail.
std::atomic<int32_t> g_failParam{0};
// Zero means no failure is set, here and in the codes below; SetParams compares the parameter
// number only once this code is nonzero.
std::atomic<int32_t> g_failParamCode{0};
std::atomic<int32_t> g_failConfigCode{0};
std::atomic<int32_t> g_failConfigReadCode{0};
// Taken with exchange(0) in StartSend, so one set code fails one start, while the codes above stay
// until they are set back to 0.
std::atomic<int32_t> g_failNextStartSend{0};

void Journal(const std::string& entry)
{
    // Without an active journal the entry is dropped here; the caller has already built its text
    // by then.
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall(entry);
}

// The notification thread of one channel. Queued calls run in order with
// the sink mutex held, so that a sink change waits for a running call.
// Shared with the test controls, which may wait on it while the channel
// goes. A running call holds a reference of its own: the sink may let the
// channel go from inside it (an application that releases its last track
// from a report), and with the channel the last other owner of the queue.
class NotifyQueue : public std::enable_shared_from_this<NotifyQueue> {
public:
    using Call = std::function<void(IVyrVideoSourceChannelNotifySink*)>;

    // The thread starts while the object is still being constructed, which is why m_thread is
    // declared after the mutexes, conditions and queue that Run uses. No shared_ptr owns the
    // object yet, so Run cannot take its own reference at this point.
    NotifyQueue() : m_thread([this] { Run(); }), m_threadId(m_thread.get_id()) {}
    // Can run on the notification thread itself, when Run's own reference was the last; Stop then
    // detaches, because a thread cannot join itself.
    ~NotifyQueue() { Stop(); }
    NotifyQueue(const NotifyQueue&) = delete;
    NotifyQueue& operator=(const NotifyQueue&) = delete;

    // A call that starts later sees the new sink; one that runs is waited
    // for, unless it is the caller.
    void SetSink(IVyrVideoSourceChannelNotifySink* sink)
    {
        // The store comes before the wait. A call that takes the sink mutex afterwards loads the
        // new pointer, and one that loaded the old pointer still holds the mutex, so getting it
        // means that call has ended.
        m_sink.store(sink);
        // A sink that changes the sink from inside its own call already has m_sinkMutex locked on
        // this thread, and locking it again would deadlock. Any other caller must hold no lock
        // that a running sink call may need.
        if (std::this_thread::get_id() != m_threadId) {
            std::lock_guard<std::mutex> running(m_sinkMutex);
        }
    }
    bool HasSink() const { return m_sink.load() != nullptr; }

    // Can be called from any thread, also from inside a sink call, since Run holds m_mutex neither
    // during the call nor while it destroys it. After Close the call is discarded and not counted
    // as posted.
    void Post(Call call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_calls.push_back(std::move(call));
        ++m_posted;
        m_wake.notify_all();
    }

    // Until everything posted so far ran or was dropped.
    void Drain()
    {
        // On the notification thread the wait could not end, because the running call counts as
        // finished only after it returns.
        if (std::this_thread::get_id() == m_threadId)
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        // The target is fixed at entry, so calls posted during the wait do not prolong it. With 5
        // posted and 3 finished, the wait ends at 5 even if a sixth has been queued by then.
        const uint64_t target = m_posted;
        // A closed queue ends the wait at once, even if a call is still running; waiting for that
        // call is the work of SetSink and Stop.
        m_done.wait(lock, [&] { return m_finished >= target || m_stopping; });
    }

    // Drops what is queued and takes no more.
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Dropped calls count as finished, which keeps the two totals in step. With 3 posted, one
        // running and two queued, this adds 2, and the running call adds the third when it
        // returns.
        m_finished += m_calls.size();
        m_calls.clear();
        m_wake.notify_all();
        // Wakes threads in Drain, which would otherwise wait for calls that are no longer going to
        // run.
        m_done.notify_all();
    }

    // Drops what is queued; returns once no call runs.
    void Stop()
    {
        Close();
        // A thread already joined or detached leaves nothing to do, so Stop may be called again,
        // as the destructor does after a Shutdown.
        if (!m_thread.joinable())
            return;
        // Reached when a sink call lets the channel go. The thread goes on alone after the detach,
        // and the reference held in Run keeps the queue's members alive until it leaves its loop.
        if (std::this_thread::get_id() == m_threadId)
            m_thread.detach();
        else
            m_thread.join();
    }

    std::thread::id ThreadId() const { return m_threadId; }

private:
    // From the first call on, the thread holds a reference until it stops,
    // and gives it up as the last thing it does.
    void Run()
    {
        // Declared before the lock so that it is destroyed after it: giving up the last reference
        // destroys the queue, and with it the mutex the lock refers to.
        std::shared_ptr<NotifyQueue> self;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_calls.empty(); });
            // Checked before the queue, so a stop wins over calls that are waiting.
            if (m_stopping) {
                lock.unlock();
                return;
            }
            // Taken at the first call rather than at thread start: a call can only be posted once
            // the constructor is done and an owner exists, so weak_from_this has something to lock
            // by then. An idle queue holds no reference to itself.
            if (!self)
                self = weak_from_this().lock();
            Call call = std::move(m_calls.front());
            m_calls.pop_front();
            lock.unlock();
            {
                // Held for the whole sink call; this is what SetSink waits on when it replaces the
                // sink. m_mutex is free meanwhile, so posting does not wait for a slow sink.
                std::lock_guard<std::mutex> running(m_sinkMutex);
                // Loaded once per call, under the sink mutex. With no sink set the call is skipped
                // but still counts as finished, so Drain does not hang.
                if (IVyrVideoSourceChannelNotifySink* sink = m_sink.load())
                    call(sink);
            }
            // Destroys what the call captured before it is counted as finished and while m_mutex
            // is not held.
            call = nullptr;
            lock.lock();
            ++m_finished;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Call> m_calls;
    // Posted and finished totals only grow. Their difference is what is queued or running, and
    // Drain compares against them instead of looking at the queue, which is already empty while
    // the last call runs.
    uint64_t m_posted = 0;
    uint64_t m_finished = 0;
    bool m_stopping = false;
    std::mutex m_sinkMutex;
    // Atomic because HasSink and SetSink touch it without the sink mutex.
    std::atomic<IVyrVideoSourceChannelNotifySink*> m_sink{nullptr};
    std::thread m_thread;
    // Fixed at construction, so that no reader touches m_thread, which Stop
    // joins.
    const std::thread::id m_threadId;
};

// Declared early because EngineRegistry stores pointers to it before the class is defined.
class CVyrEngine;

// Parameters of the source channel with an effect here.
constexpr int32_t kParamSubscribeMultiStream = 22;
constexpr int32_t kParamDynamicPerf = 37;
constexpr int32_t kParam1080P = 34;
constexpr int32_t kParamStrategy = 48;
constexpr int32_t kParam4K = 57;
// What GetParams answers for kParamDynamicPerf until that parameter has been set.
constexpr int64_t kDefaultDynamicPerf = 2;
// The multi-stream subscription record: a count, then 80-byte entries with
// the largest frame (macroblocks) at 8 and the engine's answer at 41.
constexpr uint32_t kSubscriptionSize = 488;
// The record size follows from these: 8 bytes of head plus 6 entries of 80 make 488.
constexpr size_t kSubscriptionStreams = 6;
constexpr size_t kSubscriptionEntry = 80;
// Counted from the start of an entry. The first answer is byte 8 + 41 = 49 of the record, the
// sixth is byte 8 + 400 + 41 = 449, still inside the 488.
constexpr size_t kEntryAnswer = 41;

// Switches whose record is the engine's own business: a null record is no
// record, whatever size comes with it.
bool TakesNoRecord(int32_t param)
{
    // SetParams uses this to turn the size into 0 when the record is null. For other parameters a
    // null record with a nonzero size is refused.
    return param == kParam1080P || param == kParam4K || param == kParamStrategy || TakesNoSwitchRecord(param);
}

// What one channel produced, for its common metrics.
struct ChannelMetrics {
    // Counts layer frames, not pictures: one picture encoded in three layers adds 3. The dropped
    // count below goes up by one per failed picture.
    uint64_t encoded = 0;
    uint64_t dropped = 0;
    uint64_t keyFrames = 0;
    uint64_t bytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Of the last whole second.
    uint32_t frameRate = 0;
    uint32_t bitrate = 0;
};

// What a new channel reports: four layers up to 1280x720, none enabled
// until a track configures them, so that a channel nobody configured
// encodes each picture at its own size.
void SetDefaultLayers(st_VyrSourceConfigParams& config)
{
    struct Layer {
        uint64_t width;
        uint64_t height;
        uint64_t bitrate;
    };
    constexpr Layer kLayers[] = {{160, 90, 90000}, {320, 180, 250000}, {640, 360, 700000}, {1280, 720, 1500000}};
    // Four here. Layer fields not written below keep what the caller had in them.
    config.uNumLayers = sizeof kLayers / sizeof kLayers[0];
    for (size_t i = 0; i < config.uNumLayers; ++i) {
        config.stLayers[i].uEnabled = 0;
        config.stLayers[i].uWidth = kLayers[i].width;
        config.stLayers[i].uHeight = kLayers[i].height;
        config.stLayers[i].fMaxFrameRate = 30.0f;
        config.stLayers[i].uBitrate = kLayers[i].bitrate;
    }
}

// One reference count serves the channel, its metrics interface and its provider, however a caller
// got its pointer. m_mutex guards the report, the current settings, the metrics, the RTP channel
// and the preferred capability. It must not be held while waiting for the notification thread,
// since a running sink call may call back into the channel and need it.
class CSourceChannel : public corekit::CRefCounted<IVyrVideoSourceChannel>, public IVyrVideoMetricsGetter {
    using Counted = corekit::CRefCounted<IVyrVideoSourceChannel>;

public:
    uint32_t AddRef() override { return Counted::AddRef(); }
    uint32_t Release() override { return Counted::Release(); }

    // The queue is made with make_shared because Run obtains its reference through weak_from_this,
    // which needs a shared owner.
    CSourceChannel(const void* engine, uint32_t label, int32_t appType, int32_t sourceType)
        : m_queue(std::make_shared<NotifyQueue>())
    {
        // The interface address identifies the channel to the test controls, which cast to the
        // same base before they compare. With several bases, a pointer to another one may have a
        // different value.
        m_report.channel = static_cast<IVyrVideoSourceChannel*>(this);
        m_report.engine = engine;
        // Process-wide and starting at 1, so channels of different engines do not share an id.
        m_report.id = g_nextChannelId.fetch_add(1);
        m_report.label = label;
        m_report.appType = appType;
        m_report.sourceType = sourceType;
        SetDefaultLayers(m_report.config);
        // Must follow the default layers, which the settings are built from. It also makes
        // m_settings non-null before the first picture, as DeliverImage dereferences it unchecked.
        // No lock is needed, as no other thread knows the channel yet.
        SettingsChanged();
        g_liveChannels.fetch_add(1);
    }

    int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
    {
        if (!ppInterface)
            return VYR_E_INVALIDARG;
        // Each interface handed out carries a reference that the caller must give back; an unknown
        // id gets a null pointer and VYR_E_NOTIMPL.
        if (iid == VYRIID_IVyrVideoDeliverer) {
            AddRef();
            *ppInterface = static_cast<IVyrVideoDeliverer*>(this);
            return VYR_OK;
        }
        if (iid == VYRIID_IVyrVideoMetricsGetter) {
            AddRef();
            *ppInterface = static_cast<IVyrVideoMetricsGetter*>(this);
            return VYR_OK;
        }
        if (iid == VYRIID_IVyrVideoProvider) {
            // The provider is a member, not an object of its own lifetime, so the reference is
            // taken on the channel that contains it.
            AddRef();
            *ppInterface = static_cast<IVyrVideoProvider*>(&m_provider);
            return VYR_OK;
        }
        *ppInterface = nullptr;
        return VYR_E_NOTIMPL;
    }

    int32_t GetMetrics(int32_t kind, char* buffer, uint32_t size) override
    {
        if (kind != MetricsGetter_Common || !buffer)
            return VYR_E_INVALIDARG;
        ChannelMetrics metrics;
        std::string identity;
        {
            // The numbers and the identity are copied under one lock, so they belong together; the
            // text is built after it is released.
            std::lock_guard<std::mutex> lock(m_mutex);
            metrics = m_metrics;
            identity = IdentityText();
        }
        const std::string text =
            "frames encoded=" + std::to_string(metrics.encoded) + ",dropped=" + std::to_string(metrics.dropped) +
            ",key=" + std::to_string(metrics.keyFrames) + ",bytes=" + std::to_string(metrics.bytes) +
            ",size=" + std::to_string(metrics.width) + "x" + std::to_string(metrics.height) +
            ",fps=" + std::to_string(metrics.frameRate) + ",bitrate=" + std::to_string(metrics.bitrate) + identity;
        // The buffer must also hold the terminating zero: a text of 90 characters needs a size of
        // 91. If it is too small, nothing is written.
        if (text.size() + 1 > size)
            return VYR_E_OUTOFMEMORY;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return VYR_OK;
    }

    // Encoded on the caller's thread; see CSourceEncoder.
    int32_t DeliverImage(IVyrVideoSample* sample) override
    {
        std::shared_ptr<const EncoderSettings> held;
        velo::IRTPChannel* rtp = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Sharing the settings object is enough, because SettingsChanged replaces it and does
            // not edit one that is in use.
            held = m_settings;
            // Referenced while still under the mutex; otherwise Bind on another thread could
            // release the channel between the read and the AddRef.
            rtp = m_pRTPChannel;
            if (rtp)
                rtp->AddRef();
        }
        const EncoderSettings& settings = *held;
        PictureRequest request;
        request.targetBitrate = m_events.TargetBitrate();
        // A request waits for a picture that is sent.
        if (settings.sending && rtp)
            request.keyFrames = m_events.TakeKeyFrames();
        m_provider.DeliverPicture(sample);
        EncoderEvents events;
        const int32_t result = m_encoder.Deliver(sample, rtp, settings, request, events);
        if (rtp)
            rtp->Release();
        const LayerEvents* top = events.Top();
        // The metrics are brought up to date before any report is queued, so a sink that reads
        // them from inside a report finds this picture counted.
        NoteEncoded(events, top, result);
        // Load is measured for screen pictures that produced a top layer; other pictures leave the
        // measure untouched.
        if (settings.screen && top)
            PostLoadStatus(m_loadMeasure.Measure(top->timestampMs, top->encodeMicros));
        PostEncoderReports(events, top);
        return result;
    }
    int32_t DeliverEnd() override { return VYR_OK; }

    int32_t SetNotifySink(IVyrVideoSourceChannelNotifySink* sink) override
    {
        // A refusal set by a test returns here and leaves the earlier sink in place.
        if (int32_t refused = 0; corekit::testing::JournaledRefusal(
                std::string("kodo::IVyrVideoSourceChannel::SetNotifySink(") + (sink ? "sink" : "null") + ")", refused))
            return refused;
        // Called without m_mutex, because it may wait for a running sink call that is itself
        // waiting for that mutex. After it returns, the old sink is no longer being called, unless
        // this was called from the notification thread.
        m_queue->SetSink(sink);
        return VYR_OK;
    }
    int32_t SetCid(uint32_t callId) override
    {
        Journal("kodo::IVyrVideoSourceChannel::SetCid(" + std::to_string(callId) + ")");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.cid = callId;
        ++m_report.cidSets;
        return VYR_OK;
    }
    int32_t InitZeqConfig(uint32_t callId, int32_t sessionType, int32_t direction) override
    {
        Journal("kodo::IVyrVideoSourceChannel::InitZeqConfig(" + std::to_string(callId) + "," +
                std::to_string(sessionType) + "," + std::to_string(direction) + ")");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.configCallId = callId;
        m_report.configSessionType = sessionType;
        m_report.configDirection = direction;
        ++m_report.configCalls;
        return VYR_OK;
    }
    // The checks run in order: failures set by tests, the record's presence, then
    // CheckSourceParam. A refused call changes neither the kept parameters nor the settings, but
    // it is journaled all the same.
    int32_t SetParams(int32_t param, int64_t& value, void* data, uint32_t size) override
    {
        Journal("kodo::IVyrVideoSourceChannel::SetParams(" + std::to_string(param) + "," + std::to_string(value) + "," +
                std::to_string(size) + ")");
        // Applies to each call with the chosen parameter until the code is set back to 0; the
        // check after it takes a failure that is used up.
        if (const int32_t code = g_failParamCode.load(); code != 0 && param == g_failParam.load())
            return code;
        if (int32_t once = 0; TakeNextParamFailure(param, once))
            return once;
        if (!data && TakesNoRecord(param))
            size = 0;
        if (!data && size)
            return VYR_E_INVALIDARG;
        if (const int32_t refused = CheckSourceParam(param, value, data, size))
            return refused;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The answers are written into the caller's record before it is copied below, so both the
        // caller and the kept copy have them.
        if (param == kParamSubscribeMultiStream)
            AnswerSubscription(data, size);
        // Plans are compared only while sending; otherwise StartSend reports the configuration
        // when sending begins.
        const bool replan = m_report.sending && ChangesLayerPlan(param);
        // Taken before the parameter is stored, because the plan is computed from m_report and the
        // old state is gone afterwards.
        const LayerPlan before = replan ? LayerPlanOf(m_report) : LayerPlan{};
        testing::SourceParam& kept = m_report.params[param];
        kept.value = value;
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The table is kept in the form FpsTableBytes gives it, which TableLimit reads back with
        // FpsTableOf. Other records are kept byte for byte, and a null record empties what was
        // kept before.
        if (param == kParamFpsTable)
            kept.data = FpsTableBytes(data);
        else
            kept.data.assign(bytes, bytes + (bytes ? size : 0));
        ++kept.sets;
        // Comes after the store, as the settings are computed from the kept parameters.
        SettingsChanged();
        m_contentDetect.OnParam(param, value);
        if (replan)
            for (SourceCall& call : ParameterReports(param, before, LayerPlanOf(m_report), m_report))
                m_queue->Post(std::move(call));
        if (param == kParamSceneChange)
            m_events.AskKeyFramesForNewScene();
        return VYR_OK;
    }
    int32_t GetParams(int32_t param, int64_t& value, void* data, uint32_t size) override
    {
        // Answered before the lock is taken: TableLimit locks m_mutex itself, and a std::mutex
        // cannot be locked twice by one thread.
        if (param == VYR_SHARE_SPC_FPS)
            return AnswerShareSpcFps(value, data, size, TableLimit());
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_report.params.find(param);
        if (int32_t figures = 0; AnswerEncoderFigures(param, value, data, size, m_metrics.encoded, figures))
            return figures;
        // The answer goes into both data and value. It is cut to the low 32 bits, so a kept value
        // of 0x100000003 reads as 3, and a parameter never set reads as 2.
        if (param == kParamDynamicPerf) {
            // The level last set, as a 32-bit value.
            const auto level =
                static_cast<uint32_t>(it == m_report.params.end() ? kDefaultDynamicPerf : it->second.value);
            if (!data || size < sizeof level)
                return VYR_E_INVALIDARG;
            std::memcpy(data, &level, sizeof level);
            value = level;
            return VYR_OK;
        }
        // The default stands in only until the parameter is set; after that the kept record is
        // returned by the general path below.
        if (param == kParamMaxEncoderCapability && it == m_report.params.end())
            return DefaultEncoderCapability(value, data, size);
        if (param == VYR_ENCODE_CONTROL_SOURCE_INFO && it != m_report.params.end() &&
            it->second.data.size() >= kEncodeControlRecordSize)
            return AnswerEncodeControl(m_report, it->second, value, data, size);
        // A parameter that was never set and has no answer of its own above is a failure, not a
        // zero.
        if (it == m_report.params.end())
            return VYR_E_FAIL;
        // A caller may pass null or a size of 0 to read the value alone.
        if (data && size) {
            // A short buffer gets an error and no partial copy: a kept record of 488 bytes does
            // not go into 400, and value stays unchanged too.
            if (size < it->second.data.size())
                return VYR_E_OUTOFMEMORY;
            std::memcpy(data, it->second.data.data(), it->second.data.size());
            // The feedback is written into the caller's copy; the kept record stays as it was set.
            if (param == kParamSubscribeMultiStream)
                WriteSubscriptionFeedback(static_cast<uint8_t*>(data), it->second.data.size());
        }
        value = it->second.value;
        return VYR_OK;
    }
    int32_t GetConfigParams(st_VyrSourceConfigParams* params) override
    {
        Journal("kodo::IVyrVideoSourceChannel::GetConfigParams");
        if (!params)
            return VYR_E_INVALIDARG;
        if (const int32_t code = g_failConfigReadCode.load())
            return code;
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(params, &m_report.config, sizeof *params);
        return VYR_OK;
    }
    int32_t SetConfigParams(st_VyrSourceConfigParams* params) override
    {
        Journal("kodo::IVyrVideoSourceChannel::SetConfigParams");
        if (!params)
            return VYR_E_INVALIDARG;
        if (const int32_t code = g_failConfigCode.load())
            return code;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied whole, including a layer count that is not checked here, so loops over the layers
        // must bound it, as UpdateUpLinkStat does.
        std::memcpy(&m_report.config, params, sizeof *params);
        ++m_report.configWrites;
        SettingsChanged();
        // While not sending, the new configuration is just kept; StartSend reports it later.
        if (m_report.sending) {
            PostConfigurationReports();
            PostPreferredCapability();
        }
        return VYR_OK;
    }
    int32_t StartSend() override
    {
        Journal("kodo::IVyrVideoSourceChannel::StartSend");
        // Reads and clears the code in one step, so two starts at once cannot both take it. A
        // failed start is not counted and leaves the sending state alone.
        if (const int32_t code = g_failNextStartSend.exchange(0))
            return code;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counts repeated starts too, and is raised before the settings are rebuilt from the
        // report.
        ++m_report.startSends;
        const bool already = m_report.sending;
        m_report.sending = true;
        // Each start asks for a key frame, a repeated one too.
        SettingsChanged();
        // A repeated start has renewed the settings by now but sends no second set of
        // configuration reports.
        if (already)
            return VYR_S_ALREADY;
        PostConfigurationReports();
        // What the channel prefers when it starts is what it was asked for.
        (void)PreferredCapabilityChanged(m_report.config, m_report.capabilities, m_preferred);
        return VYR_OK;
    }
    int32_t StopSend() override
    {
        Journal("kodo::IVyrVideoSourceChannel::StopSend");
        if (const int32_t code = TakeNextStopSendFailure())
            return code;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.stopSends;
        // A picture already being encoded keeps its earlier settings and may still be sent; the
        // change reaches the pictures delivered after it. Stopping a channel that is not sending
        // also returns VYR_OK.
        m_report.sending = false;
        SettingsChanged();
        return VYR_OK;
    }
    int32_t ForceKeyFrame(bool bInstant, uint32_t uResolutionIndex, uint32_t uTimestamp, int32_t reason) override
    {
        Journal("kodo::IVyrVideoSourceChannel::ForceKeyFrame(" + std::to_string(bInstant) + "," +
                std::to_string(uResolutionIndex) + "," + std::to_string(uTimestamp) + "," + std::to_string(reason) +
                ")");
        uint32_t requests = 0;
        const int32_t result = m_events.ForceKeyFrame(bInstant, uResolutionIndex, uTimestamp, reason, requests);
        // Reports the request with nothing answered yet. DeliverImage takes the request up with a
        // later picture, and the answered count follows from PostEncoderReports once an IDR was
        // sent.
        if (result == VYR_OK)
            m_queue->Post(
                [requests](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnNotifyIDRInfo(requests, 0, 0); });
        return result;
    }
    int32_t UpdateUpLinkStat(VyrUpLinkStat* stat, int32_t reserved) override
    {
        Journal("kodo::IVyrVideoSourceChannel::UpdateUpLinkStat");
        uint64_t configured = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Bounded by the size of the layer array, since the count comes from the caller's
            // configuration. Layers that are not enabled are summed as well: the defaults give
            // 90000 + 250000 + 700000 + 1500000 = 2540000.
            const uint64_t layers = std::min<uint64_t>(m_report.config.uNumLayers, kVyrSourceConfigLayers);
            for (uint64_t i = 0; i < layers; ++i)
                configured += m_report.config.stLayers[i].uBitrate;
        }
        return m_events.UpdateUpLinkStat(stat, reserved, configured);
    }
    int32_t UpdateStreamInfo(tagStreamInfo* info) override
    {
        Journal("kodo::IVyrVideoSourceChannel::UpdateStreamInfo");
        return m_events.UpdateStreamInfo(info);
    }
    int32_t UpdateSendingFilterInfo(int32_t type, uint32_t totalLen, uint8_t* infoData, uint32_t infoDataLen) override
    {
        Journal("kodo::IVyrVideoSourceChannel::UpdateSendingFilterInfo(" + std::to_string(type) + ")");
        return m_events.UpdateSendingFilterInfo(type, totalLen, infoData, infoDataLen);
    }
    int32_t UpdateSendingBufferStatus(uint32_t uUsedBufferSize, uint32_t uCurrentBufferFrames,
                                      uint32_t uTotalBufferSize, uint32_t uDid) override
    {
        Journal("kodo::IVyrVideoSourceChannel::UpdateSendingBufferStatus");
        return m_events.UpdateSendingBufferStatus(uUsedBufferSize, uCurrentBufferFrames, uTotalBufferSize, uDid);
    }
    SourceChannelEvents& Events() { return m_events; }

    int32_t SetRTPChannel(velo::IRTPChannel* channel) override
    {
        Journal(std::string("kodo::IVyrVideoSourceChannel::SetRTPChannel(") + (channel ? "channel" : "null") + ")");
        // A nonzero answer goes straight to the caller, and the channel bound before stays bound.
        if (const int32_t answer = m_events.EnterSetRTPChannel())
            return answer;
        Bind(channel);
        return VYR_OK;
    }
    void Bind(velo::IRTPChannel* channel)
    {
        velo::IRTPChannel* old = nullptr;
        // The new channel is referenced before the old one is released. If both are the same
        // object, its count goes up and then down and does not touch zero in between.
        if (channel)
            channel->AddRef();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            old = m_pRTPChannel;
            m_pRTPChannel = channel;
            m_report.rtpChannel = channel;
        }
        // Released after the mutex is free, because a last release runs the other object's
        // destruction, which should not happen under this lock.
        if (old)
            old->Release();
    }
    // The id is fixed in the constructor, so it is read without the mutex.
    int32_t GetChannelId() override { return m_report.id; }
    int32_t SetCaptureCameraCapability(uint32_t count, VyrCameraCapability* list) override
    {
        Journal("kodo::IVyrVideoSourceChannel::SetCaptureCameraCapability(" + std::to_string(count) + ")");
        if (!list || count == 0)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Replaces the whole list and reports nothing by itself; the preference is worked out
        // again at the next start or at a configuration change while sending.
        m_report.capabilities.assign(list, list + count);
        return VYR_OK;
    }
    int32_t GetCaptureCapability(uint32_t count, VyrCameraCapability* list, VyrCameraCapability* out) override
    {
        if (!list || count == 0 || !out)
            return VYR_E_INVALIDARG;
        // Chooses from the list passed in, not from the kept one, and leaves m_preferred alone.
        // The lock is for the configuration.
        std::lock_guard<std::mutex> lock(m_mutex);
        *out = PreferredCapability(m_report.config, list, count);
        return VYR_OK;
    }

    // The channel's metrics after a picture: every layer's frames, the
    // largest layer's size and rates.
    void NoteEncoded(const EncoderEvents& events, const LayerEvents* top, int32_t result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < events.count; ++i) {
            const LayerEvents& layer = events.layers[i];
            if (!layer.encoded)
                continue;
            ++m_metrics.encoded;
            m_metrics.keyFrames += layer.key ? 1 : 0;
            m_metrics.bytes += layer.bytes;
        }
        if (top) {
            m_metrics.width = top->width;
            m_metrics.height = top->height;
            // Rates are taken over when a second has passed, so between those moments the metrics
            // keep the figures of the last whole second.
            if (top->secondPassed) {
                m_metrics.frameRate = top->frameRate;
                m_metrics.bitrate = top->instantBitrate;
            }
        } else if (result != VYR_OK) {
            // Counts a picture that gave no layer and failed. One that gave no layer but returned
            // VYR_OK is not counted as dropped.
            ++m_metrics.dropped;
        }
    }

    // The encoded size and rates the track keeps are its largest layer's;
    // the key frames are counted over every layer.
    void PostEncoderReports(const EncoderEvents& events, const LayerEvents* top)
    {
        if (top && top->sizeChanged) {
            // Width in the low 16 bits, height above it: 1280x720 becomes 720 * 65536 + 1280 =
            // 47187200. The width has to stay below 65536 or it would run into the height.
            const unsigned long packed = (unsigned long){top->width} | ((unsigned long){top->height} << 16);
            m_queue->Post([packed](IVyrVideoSourceChannelNotifySink* sink) {
                (void)sink->OnSourceParameterChanged(0, VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE, packed);
            });
        }
        if (top && top->secondPassed) {
            // One sink call per queued call: the sink may let its track go
            // from inside the first report, and the next one must find the
            // sink it was given in its place.
            const LayerEvents rates = *top;
            m_queue->Post([rates](IVyrVideoSourceChannelNotifySink* sink) {
                (void)sink->OnSourceParameterChanged(0, VYR_SOURCE_CHANNEL_ENCODED_FPS, rates.frameRate);
            });
            m_queue->Post([rates](IVyrVideoSourceChannelNotifySink* sink) {
                (void)sink->OnNotifyVideoEncoderBitrateInfo(rates.instantBitrate, rates.averageBitrate);
            });
        }
        if (events.idrSent) {
            const uint32_t requests = events.idrRequests;
            const uint32_t answered = events.idrAnswered;
            m_queue->Post([requests, answered](IVyrVideoSourceChannelNotifySink* sink) {
                (void)sink->OnNotifyIDRInfo(requests, answered, 0);
            });
        }
    }

    // The engine lets the channel go: nothing queued is delivered, and no
    // call runs once this returns.
    void Shutdown()
    {
        // The order matters. Closing first keeps further queued calls from starting, clearing the
        // sink then waits for a running one, and Stop ends the thread. From inside a notification
        // neither wait takes place, and the thread is detached.
        m_queue->Close();
        m_queue->SetSink(nullptr);
        m_queue->Stop();
        Bind(nullptr);
        m_provider.ReleaseHooks();
    }

    testing::SourceChannelReport Report()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        testing::SourceChannelReport report = m_report;
        // The sink is kept by the queue, not in the report, so this is filled in on the copy.
        report.hasSink = m_queue->HasSink();
        return report;
    }
    std::shared_ptr<NotifyQueue> Queue() const { return m_queue; }

private:
    ~CSourceChannel() override
    {
        // Often the second time, after Drop. The queue is then closed and its thread no longer
        // joinable, and Bind finds no channel to release.
        Shutdown();
        g_liveChannels.fetch_sub(1);
    }

    // The frame-rate table's limit for the size last coded; 0 for none.
    int32_t TableLimit()
    {
        // Takes the mutex itself, so callers must not hold it. Until a picture has been encoded
        // the size passed on is 0x0.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_report.params.find(kParamFpsTable);
        if (it == m_report.params.end())
            return 0;
        return static_cast<int32_t>(FpsTableRate(FpsTableOf(it->second.data), m_metrics.width, m_metrics.height));
    }

    // Under m_mutex: the track the channel sends for, as its metrics name
    // it once it was told (the call id and the session type of
    // VYR_SOURCE_IDENTITY); empty before.
    std::string IdentityText() const
    {
        auto it = m_report.params.find(VYR_SOURCE_IDENTITY);
        // A record shorter than the 8 bytes read below adds nothing to the metrics text.
        if (it == m_report.params.end() || it->second.data.size() < sizeof(uint64_t))
            return {};
        uint64_t identity = 0;
        std::memcpy(&identity, it->second.data.data(), sizeof identity);
        // The low 32 bits are the call id and the next 4 the session type: 0x200000007 gives
        // ",call=7,session=2". The leading comma lets GetMetrics append the text as it is.
        return ",call=" + std::to_string(static_cast<uint32_t>(identity)) +
               ",session=" + std::to_string((identity >> 32) & 0xFu);
    }

    // Under m_mutex, after each change of what the encoder's settings are
    // made of (the parameters, the configuration, sending): the settings
    // the next pictures take.
    void SettingsChanged()
    {
        // A new object each time, because pictures being encoded on other threads may still hold
        // the old one.
        auto settings = std::make_shared<EncoderSettings>(EncoderSettingsOf(m_report));
        // Captures the plain pointer: a counted reference would make the channel own itself
        // through its settings and never go. Whoever delivers a picture must therefore keep the
        // channel alive until DeliverImage returns.
        settings->onEncoded = [this](const video_frame_struct_& frame, const uint8_t* data, size_t length, bool key) {
            m_provider.DeliverEncoded(frame, data, length, key);
        };
        settings->onScreenPicture = [this](const uint8_t* luma, uint32_t width, uint32_t height, size_t stride,
                                           uint64_t ms) {
            PostContentReports(m_contentDetect.Feed(luma, width, height, stride, ms));
        };
        // Pictures that start after this take the new settings; the old object goes when the last
        // picture using it ends.
        m_settings = std::move(settings);
    }

    // Under m_mutex: what the encoder will produce, as the engine reports it
    // when sending starts or the configuration changes while it sends.
    void PostConfigurationReports()
    {
        // Posting under m_mutex fixes the lock order as channel first, then queue. Run lets go of
        // the queue's mutex before it calls the sink, so a sink that calls back into the channel
        // does not take the two the other way round.
        for (SourceCall& call : ConfigurationReports(m_report))
            m_queue->Post(std::move(call));
    }

    // Under m_mutex: the capture format to ask the camera for, when the
    // entry the channel prefers changed.
    void PostPreferredCapability()
    {
        // Also stores the new choice in m_preferred, so the same preference is not reported twice
        // in a row.
        if (!PreferredCapabilityChanged(m_report.config, m_report.capabilities, m_preferred))
            return;
        m_queue->Post([cap = m_preferred](IVyrVideoSourceChannelNotifySink* sink) {
            (void)sink->OnCaptureParameterChanged(cap);
        });
    }
    VyrCameraCapability m_preferred{};

    // Under m_mutex: each used stream of a subscription is answered whether
    // the encoder will send it a layer (SubscribedStreamServed).
    void AnswerSubscription(void* data, uint32_t size)
    {
        // A record that is missing or shorter than 488 bytes is left unanswered; the writes below
        // rely on this length.
        if (!data || size < kSubscriptionSize)
            return;
        auto* bytes = static_cast<uint8_t*>(data);
        uint32_t streams = 0;
        std::memcpy(&streams, bytes, sizeof streams);
        // The count comes from the caller and is held to the six entries there is room for: a
        // count of 9 answers 6.
        for (size_t i = 0; i < std::min<size_t>(streams, kSubscriptionStreams); ++i) {
            // The second entry begins at 8 + 80 = 88, so its answer is byte 129 of the record.
            uint8_t* entry = bytes + 8 + i * kSubscriptionEntry;
            entry[kEntryAnswer] = SubscribedStreamServed(m_report, entry) ? 1 : 0;
        }
    }

    // A screen's content detection and load, reported on the notification
    // thread as the channel's other reports are.
    void PostContentReports(const ContentReports& reports)
    {
        if (reports.mqeInfo)
            m_queue->Post([](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnMqeInfoUpdate(nullptr); });
        // A type of 0 means there is no change to report. The reports are captured by value, as
        // the call runs later on another thread.
        if (reports.type != 0)
            m_queue->Post([reports](IVyrVideoSourceChannelNotifySink* sink) {
                (void)sink->OnVideoContentTypeChanged(
                    reports.type, reports.detectionMs, kContentDetectedByPictureDifference);
            });
    }
    void PostLoadStatus(int32_t status)
    {
        if (status != 0)
            m_queue->Post(
                [status](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnNewShareDpcStatus(status); });
    }
    CSourceContentDetect m_contentDetect;
    CSourceLoadMeasure m_loadMeasure;

    std::mutex m_mutex;
    testing::SourceChannelReport m_report;
    std::shared_ptr<const EncoderSettings> m_settings;
    ChannelMetrics m_metrics;
    velo::IRTPChannel* m_pRTPChannel = nullptr;
    // Set in the constructor and not replaced, so it is used without m_mutex. Shared, so that a
    // test control can go on waiting on it after the channel is gone.
    std::shared_ptr<NotifyQueue> m_queue;
    SourceChannelEvents m_events;
    CSourceEncoder m_encoder;
    CSourceChannelProvider m_provider{*this};
};

// The live channels for the test controls, in the order they were made.
struct ChannelRegistry {
    std::mutex mutex;
    // Plain pointers without a reference. They are valid while the mutex is held, because Drop
    // takes a channel out before it releases it.
    std::vector<CSourceChannel*> channels;
    // Marks the two fields below as meant for the next creation, which clears it.
    bool armed = false;
    int32_t nextAnswer = 0;
    bool nextHandsOut = false;
};

ChannelRegistry& Registry()
{
    // Allocated once and not deleted, so that an engine released while the process exits still
    // finds the registry and its mutex.
    static ChannelRegistry* registry = new ChannelRegistry;
    return *registry;
}

struct EngineRegistry {
    std::mutex mutex;
    std::vector<CVyrEngine*> engines;
};

EngineRegistry& EngineObjects()
{
    static EngineRegistry* registry = new EngineRegistry;
    return *registry;
}

// Holds one reference to each channel it made, until DeleteVideoSourceChannel or its own
// destructor passes the channel to Drop. Its mutex is never held while a channel is dropped.
class CVyrEngine : public corekit::CRefCounted<IVyrEngine> {
public:
    CVyrEngine()
    {
        g_liveEngines.fetch_add(1);
        std::lock_guard<std::mutex> lock(EngineObjects().mutex);
        EngineObjects().engines.push_back(this);
    }

    int32_t QueryInterface(const VyrInterfaceId&, void** ppInterface) override
    {
        if (ppInterface)
            *ppInterface = nullptr;
        return VYR_E_NOTIMPL;
    }

    int32_t CreateVideoSourceChannel(uint32_t label, int32_t appType, int32_t sourceType, void*,
                                     IVyrVideoSourceChannel** channel) override
    {
        Journal("kodo::IVyrEngine::CreateVideoSourceChannel(" + std::to_string(label) + "," + std::to_string(appType) +
                "," + std::to_string(sourceType) + ")");
        if (!channel)
            return VYR_E_INVALIDARG;
        *channel = nullptr;
        int32_t answer = VYR_OK;
        bool handOut = true;
        {
            ChannelRegistry& registry = Registry();
            std::lock_guard<std::mutex> lock(registry.mutex);
            // Taken once, whatever the outcome, so the creation after this one behaves normally
            // again.
            if (registry.armed) {
                answer = registry.nextAnswer;
                handOut = registry.nextHandsOut;
                registry.armed = false;
            }
        }
        // The answer can be VYR_OK here as well, which gives the caller success with a null
        // channel. The opposite also occurs: a failing code returned together with a channel.
        if (!handOut)
            return answer;
        auto* made = new (std::nothrow) CSourceChannel(static_cast<IVyrEngine*>(this), label, appType, sourceType);
        if (!made)
            return VYR_E_OUTOFMEMORY;
        // This is the engine's reference, which Drop gives back. The pointer handed to the caller
        // has none of its own, so a caller that keeps it past the channel's deletion needs its own
        // AddRef.
        made->AddRef();
        {
            // The engine's mutex and the registry's are taken one after the other, not nested,
            // which leaves no order between them to break.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_channels.push_back(made);
        }
        {
            ChannelRegistry& registry = Registry();
            std::lock_guard<std::mutex> lock(registry.mutex);
            registry.channels.push_back(made);
        }
        *channel = made;
        return answer;
    }

    int32_t DeleteVideoSourceChannel(int32_t channelId) override
    {
        if (int32_t refused = 0; corekit::testing::JournaledRefusal(
                "kodo::IVyrEngine::DeleteVideoSourceChannel(" + std::to_string(channelId) + ")", refused))
            return refused;
        CSourceChannel* found = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = std::find_if(m_channels.begin(), m_channels.end(),
                                   [channelId](CSourceChannel* c) { return c->GetChannelId() == channelId; });
            // An id already deleted, or one belonging to another engine, ends here.
            if (it == m_channels.end())
                return VYR_E_INVALIDARG;
            found = *it;
            m_channels.erase(it);
        }
        // Outside the mutex, because Drop may wait for a running notification whose sink may be
        // calling this engine. The channel is already off the list, so no second delete can reach
        // it.
        Drop(found);
        return VYR_OK;
    }

    int32_t InitZeqConfig(uint32_t callId, int32_t sessionType, int32_t direction) override
    {
        Journal("kodo::IVyrEngine::InitZeqConfig(" + std::to_string(callId) + "," + std::to_string(sessionType) + "," +
                std::to_string(direction) + ")");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.configCallId = callId;
        m_report.configSessionType = sessionType;
        m_report.configDirection = direction;
        ++m_report.configCalls;
        return VYR_OK;
    }

    int32_t CreateVideoListenChannel(uint32_t label, int32_t threadMode, int32_t rawType, int32_t codec,
                                     int32_t appType, IVyrVideoSampleAllocator* allocator,
                                     IVyrVideoListenChannel** channel) override
    {
        return m_listenChannels.Create(
            static_cast<IVyrEngine*>(this), label, threadMode, rawType, codec, appType, allocator, channel);
    }
    int32_t DeleteVideoListenChannel(int32_t handle) override { return m_listenChannels.Delete(handle); }

    testing::EngineReport Report()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        testing::EngineReport report = m_report;
        report.engine = static_cast<IVyrEngine*>(this);
        report.channels = static_cast<int>(m_channels.size());
        return report;
    }

private:
    ~CVyrEngine() override
    {
        std::vector<CSourceChannel*> channels;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Swapped out under the lock and dropped without it, for the same reason as in
            // DeleteVideoSourceChannel.
            channels.swap(m_channels);
        }
        for (CSourceChannel* channel : channels)
            Drop(channel);
        {
            std::lock_guard<std::mutex> lock(EngineObjects().mutex);
            auto& all = EngineObjects().engines;
            all.erase(std::remove(all.begin(), all.end(), this), all.end());
        }
        g_liveEngines.fetch_sub(1);
    }

    static void Drop(CSourceChannel* channel)
    {
        // What is queued is dropped before the channel leaves the registry:
        // a test control that no longer finds the channel can rely on no
        // queued notification running any more.
        channel->Queue()->Close();
        {
            ChannelRegistry& registry = Registry();
            std::lock_guard<std::mutex> lock(registry.mutex);
            auto& all = registry.channels;
            all.erase(std::remove(all.begin(), all.end(), channel), all.end());
        }
        // Shutdown does not rely on the release below destroying the channel. An application may
        // hold references of its own, and the channel must stop notifying and let its RTP channel
        // go even so.
        channel->Shutdown();
        channel->Release();
    }

    std::mutex m_mutex;
    std::vector<CSourceChannel*> m_channels;
    testing::EngineReport m_report;
    // Deleted with the engine, after the source channels.
    CListenChannelSet m_listenChannels;
};

// The queue of the channel (the first live one when null).
std::shared_ptr<NotifyQueue> QueueOf(const void* channel)
{
    ChannelRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (CSourceChannel* live : registry.channels) {
        if (!channel || static_cast<const void*>(static_cast<IVyrVideoSourceChannel*>(live)) == channel)
            return live->Queue();
    }
    return nullptr;
}

// Turns a test's description into a call that owns copies of its data, since it runs later on the
// notification thread.
NotifyQueue::Call CallOf(const testing::SourceNotification& n)
{
    using testing::SourceNotify;
    const auto a = static_cast<unsigned long>(n.a);
    const auto b = static_cast<unsigned long>(n.b);
    const auto c = static_cast<unsigned long>(n.c);
    switch (n.what) {
    case SourceNotify::ParameterChanged:
        // This parameter's value is an address. The call keeps its own copy of the structure and
        // passes a pointer to it, valid just for the length of the sink call; mutable lets that
        // pointer be non-const.
        if (a == VYR_SOURCE_CHANNEL_ENCODED_PARAMETER) {
            const bool null = n.nullPointer;
            return [encoded = n.encoded, null](IVyrVideoSourceChannelNotifySink* sink) mutable {
                (void)sink->OnSourceParameterChanged(
                    0, VYR_SOURCE_CHANNEL_ENCODED_PARAMETER, null ? 0ul : reinterpret_cast<unsigned long>(&encoded));
            };
        }
        return [a, b](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnSourceParameterChanged(0, a, b); };
    case SourceNotify::SourceBitrate:
        return [a, b, c](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnNotifySourceBitrateInfo(a, b, c); };
    case SourceNotify::EncoderBitrate:
        return [a, b](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnNotifyVideoEncoderBitrateInfo(a, b); };
    case SourceNotify::IDRInfo:
        return [a, b, c](IVyrVideoSourceChannelNotifySink* sink) {
            (void)sink->OnNotifyIDRInfo(a, b, static_cast<int>(c));
        };
    case SourceNotify::StreamBandwidth: {
        // Held to the entries really present: a stream count of 5 with 2 streams is reported as 2.
        const uint32_t count = std::min<uint32_t>(n.streamCount, static_cast<uint32_t>(n.streams.size()));
        const bool null = n.nullPointer;
        // With nullPointer set the sink gets a null list but still the count, so a test can
        // present that combination.
        return [streams = n.streams, count, null](IVyrVideoSourceChannelNotifySink* sink) mutable {
            (void)sink->OnNotifyStreamBandwidthChanged(count, null || streams.empty() ? nullptr : streams.data());
        };
    }
    case SourceNotify::ResDown:
        return [n](IVyrVideoSourceChannelNotifySink* sink) {
            (void)sink->OnNotifyResDownChangeInfo(
                static_cast<unsigned int>(n.a), static_cast<unsigned int>(n.b), static_cast<int32_t>(n.c));
        };
    case SourceNotify::StateChanged:
        return [a, b](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnSourceChannelStateChanged(a, b); };
    case SourceNotify::CaptureInfo:
        return [a, b](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnSourceCaptureInfo(a, b); };
    case SourceNotify::CaptureParameterChanged:
        return [cap = n.capability](IVyrVideoSourceChannelNotifySink* sink) {
            (void)sink->OnCaptureParameterChanged(cap);
        };
    case SourceNotify::MqeInfo:
        return [](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnMqeInfoUpdate(nullptr); };
    case SourceNotify::ContentType:
        return [a, b, c](IVyrVideoSourceChannelNotifySink* sink) {
            (void)sink->OnVideoContentTypeChanged(static_cast<int32_t>(a), b, static_cast<int32_t>(c));
        };
    case SourceNotify::EarlyDenoise:
        return [a](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnVideoUseEarlyDenoise(a != 0); };
    case SourceNotify::AV1RGBEncoding:
        return [a](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnNotifyAV1RGBEncoding(a != 0); };
    case SourceNotify::ShareDpcStatus:
        return
            [a](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnNewShareDpcStatus(static_cast<int32_t>(a)); };
    case SourceNotify::ChannelError:
        return [n](IVyrVideoSourceChannelNotifySink* sink) {
            (void)sink->OnVideoSourceChannelError(static_cast<uint32_t>(n.a), static_cast<uint32_t>(n.b));
        };
    }
    // A value outside the cases gives an empty call, which RaiseSourceNotification turns into
    // false.
    return nullptr;
}

} // namespace

namespace testing {

int LiveEngines() { return g_liveEngines.load(); }
int LiveSourceChannels() { return g_liveChannels.load(); }

void AnswerNextSourceChannelCreation(int32_t code, bool handOutChannel)
{
    ChannelRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A code of 0 with a channel is the normal behaviour, so that combination disarms an answer
    // set earlier.
    registry.armed = code != 0 || !handOutChannel;
    registry.nextAnswer = code;
    registry.nextHandsOut = handOutChannel;
}

std::vector<SourceChannelReport> SourceChannels()
{
    ChannelRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<SourceChannelReport> reports;
    // Report locks the channel's mutex while the registry's is held. Code that holds a channel's
    // mutex must therefore not take the registry's.
    for (CSourceChannel* channel : registry.channels)
        reports.push_back(channel->Report());
    return reports;
}

bool SourceEvents(const void* channel, SourceEventReport& report)
{
    ChannelRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Null has no special meaning here, unlike in QueueOf. When nothing matches, the report is
    // left untouched.
    for (CSourceChannel* live : registry.channels)
        if (static_cast<const void*>(static_cast<IVyrVideoSourceChannel*>(live)) == channel) {
            report = live->Events().Report();
            return true;
        }
    return false;
}

std::vector<EngineReport> VideoEngines()
{
    EngineRegistry& registry = EngineObjects();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<EngineReport> reports;
    // The engine list's mutex is held while Report locks the engine's own, so the two must not be
    // taken in the reverse order.
    for (CVyrEngine* engine : registry.engines)
        reports.push_back(engine->Report());
    return reports;
}

bool RaiseSourceNotification(const void* channel, const SourceNotification& notification)
{
    const std::shared_ptr<NotifyQueue> queue = QueueOf(channel);
    NotifyQueue::Call call = CallOf(notification);
    if (!queue || !call)
        return false;
    queue->Post(std::move(call));
    // True means the call was handed to the queue, not that it ran; a queue closed in the meantime
    // drops it.
    return true;
}

void WaitForSourceNotifications(const void* channel)
{
    // The local owner keeps the queue alive during the wait, even if the channel is deleted
    // meanwhile. Without a matching channel it returns at once.
    if (const std::shared_ptr<NotifyQueue> queue = QueueOf(channel))
        queue->Drain();
}

std::thread::id SourceChannelThread(const void* channel)
{
    const std::shared_ptr<NotifyQueue> queue = QueueOf(channel);
    // An id that belongs to no thread when there is no such channel.
    return queue ? queue->ThreadId() : std::thread::id();
}

} // namespace testing

} // namespace kodo

extern "C" int32_t KodoVyrCreateEngine(kodo::IVyrEngine** engine)
{
    kodo::Journal("kodo::KodoVyrCreateEngine");
    if (!engine)
        return kodo::VYR_E_INVALIDARG;
    auto* made = new (std::nothrow) kodo::CVyrEngine();
    if (!made) {
        *engine = nullptr;
        return kodo::VYR_E_OUTOFMEMORY;
    }
    // The caller's reference. Releasing the last one runs the engine's destructor, which drops the
    // channels still on its list.
    made->AddRef();
    *engine = made;
    return kodo::VYR_OK;
}

namespace kodo {
namespace testing {

void FailSourceParam(int32_t param, int32_t code)
{
    // The parameter is stored before the code, and SetParams reads them the other way round. A
    // call that sees a newly set code therefore also sees the parameter it belongs to.
    g_failParam.store(param);
    g_failParamCode.store(code);
}

void FailSourceConfigWrites(int32_t code) { g_failConfigCode.store(code); }
void FailSourceConfigReads(int32_t code) { g_failConfigReadCode.store(code); }
void FailNextStartSend(int32_t code) { g_failNextStartSend.store(code); }
st_VyrSourceConfigParams NewSourceChannelConfig()
{
    // Cleared first, because SetDefaultLayers writes only some of the fields.
    st_VyrSourceConfigParams config{};
    SetDefaultLayers(config);
    return config;
}

} // namespace testing
} // namespace kodo
