// Capture engines of the video engine stand-in: one per KodoVyrCreateVideoCapEngine,
// each with a thread of its own while started that paints a moving test
// pattern at the capture format's size and rate and hands every picture to
// the appended deliverers. Tests pace the thread by hand and raise the
// engine's callbacks through kodo/testing.h.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "camera_share_pictures.h"
#include "capture_engine_options.h"
#include "corekit/clock.h"
#include "corekit/refusal_testing.h"
#include "corekit/testing.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"
#include "video_cameras_internal.h"

namespace kodo {

namespace {

// Simulates camera capture: KodoVyrCreateVideoCapEngine fits a format to a plugged camera and
// returns a reference-counted engine whose methods work on a shared EngineState. StartCapture runs
// RunCapture on a new thread, which reports the start to the sink, then runs queued callbacks and
// makes, paints and delivers pictures, at the frame rate or as steps are asked for. The state's
// mutex is released around sink calls, deliverers and painting, and one condition variable wakes
// its waiters. The testing functions reach engines through a global list, whose lock is taken
// before a state's, not after.
constexpr uint32_t kRawI420 = 1;
constexpr uint32_t kRawBGRA = 11;
constexpr int32_t kStartFailureNone = 0;

std::atomic<int> g_liveEngines{0};

// Milliseconds from the mock clock when a test has set one, else from the tick clock. Both are
// divided by 1000, so a reading of 5000000 becomes 5000.
uint64_t NowMs()
{
    const unsigned long long mock = corekit::get_mock_time();
    const long long now = mock != corekit::kMockTimeUnset ? static_cast<long long>(mock) : corekit::tick_policy::now();
    return static_cast<uint64_t>(now) / 1000u;
}

// What a test asked the next creation or start to do.
struct EngineControls {
    std::mutex mutex;
    // The failure, report and answer codes use 0 for "nothing asked". They are cleared by the
    // creation or start that reads them, so each request works once.
    int32_t createFailure = 0;
    bool createHandsOut = false;
    int32_t startReport = 0;    // OnStarted's result of the next start
    int32_t startAnswer = 0;    // StartCapture's own answer of the next start
    bool holdNextStart = false; // the next start waits before OnStarted
    bool createEmpty = false;   // the next creation answers OK with no engine
    // Unlike the requests above, this one is not used up: it is copied into each engine created
    // while it is set.
    bool manualAll = false;
};

EngineControls& Controls()
{
    // Allocated once and never freed, so it stays usable for code that still runs at process exit.
    static EngineControls* controls = new EngineControls;
    return *controls;
}

// One kind of work of an engine's thread (a delivery, a callback), numbered
// as it begins. A caller off that thread that must not overlap it waits for
// the one under way when it asks, never for a pause between two, which work
// that follows on at once never leaves.
struct WorkInProgress {
    bool running = false;
    uint64_t begun = 0;
    uint64_t ended = 0;

    uint64_t Begin()
    {
        running = true;
        return ++begun;
    }
    void End(uint64_t serial)
    {
        running = false;
        ended = serial;
    }
};

// Everything the thread of an engine shares with the engine object; the
// thread keeps it alive while it runs.
struct EngineState {
    // Guards the rest of the state. StartCapture and StopCapture may hold the engine's m_lifeMutex
    // when they take it, so never take m_lifeMutex while holding this one.
    std::mutex mutex;
    // Shared by waiters with different conditions (a finished delivery, a finished task, a start,
    // a stop), so it is signalled with notify_all: waking just one could pick a waiter whose
    // condition still fails.
    std::condition_variable changed;
    // Borrowed, with no reference taken: the sink must outlive its use here, which ends when a
    // SetSink that replaces it returns to a caller off the capture thread.
    IVyrVideoCapEngineSink* sink = nullptr;
    // Each entry holds one reference, taken by AppendVideoDeliverer and given back by
    // RemoveVideoDeliverer or the engine's destructor.
    std::vector<IVyrVideoDeliverer*> deliverers;
    std::map<int32_t, std::vector<uint8_t>> options;
    // Run by the capture thread through CallSink, with the lock released, so a task that needs the
    // state must lock it itself.
    std::deque<std::function<void(IVyrVideoCapEngineSink*)>> tasks;
    uint32_t cid = 0;
    int cidSets = 0;
    // Together with tasksQueued this forms a ticket system: the task that raised tasksQueued to 5
    // has run once tasksDone reaches 5, since tasks run in order.
    uint64_t tasksDone = 0;
    uint64_t tasksQueued = 0;
    // Says what the callers asked for, not whether the thread has ended: StopCapture clears it
    // first and joins afterwards.
    bool capturing = false;
    bool stop = false;
    bool started = false;    // OnStarted ran for the current start
    bool framesRun = false;  // the current start delivers pictures
    WorkInProgress callback; // SetSink waits for the one under way
    WorkInProgress delivery; // RemoveVideoDeliverer waits for the one under way
    int removalsWaiting = 0;
    int sinkChangesWaiting = 0;
    bool manual = false;
    int steps = 0; // manual frames asked and not yet made
    // Counts pictures that went to the deliverer list, even an empty one. It differs from
    // frameCounter, which also counts photos and pictures for which no sample could be had.
    uint64_t framesDelivered = 0;
    uint64_t frameCounter = 0;
    // Pictures stepped by hand carry the camera's own clock: the capture's
    // start plus one frame interval per picture.
    uint64_t captureStartMs = 0;
    uint64_t framesSinceStart = 0;
    int32_t startReport = 0;
    bool holdStart = false;  // OnStarted waits until a test lets it run
    uint64_t generation = 0; // one per start: a thread left by a stop ends
    std::thread::id thread;

    // The camera.
    IVyrVideoCapDevice* device = nullptr;
    std::string cameraName;
    video_frame_struct_ format{};
    float minRate = 1.0f;
    float maxRate = 30.0f;
    IVyrVideoSampleAllocator* allocator = nullptr;
};

using StateLock = std::unique_lock<std::mutex>;

// Runs `call` on the sink as a callback of the engine: the sink is read
// under the lock, and SetSink waits for the callback under way.
void CallSink(EngineState& s, StateLock& lock, const std::function<void(IVyrVideoCapEngineSink*)>& call)
{
    IVyrVideoCapEngineSink* sink = s.sink;
    if (!sink)
        return;
    const uint64_t serial = s.callback.Begin();
    lock.unlock();
    call(sink);
    lock.lock();
    s.callback.End(serial);
    s.changed.notify_all();
}

// Fits the wanted format to the camera and stores it with the allowed rate range. Fails, leaving
// the state untouched, when the camera is unplugged or lists no capability. A null `wanted` gives
// the first capability's size and top rate.
bool ChooseFormat(EngineState& s, const video_frame_struct_* wanted)
{
    std::vector<VyrCameraCapability> caps;
    if (!detail::PluggedCamera(s.cameraName, caps) || caps.empty())
        return false;
    // Copied before anything is stored, so `wanted` may point at s.format itself, as it does when
    // StartCapture calls.
    video_frame_struct_ f = wanted ? *wanted : video_frame_struct_{};
    const VyrCameraCapability* match = &caps.front();
    if (f.iWidth <= 0 || f.iHeight <= 0) {
        f.iWidth = caps.front().iWidth;
        f.iHeight = caps.front().iHeight;
        f.fFrameRate = caps.front().fMaxFrameRate;
    } else {
        for (const VyrCameraCapability& cap : caps) {
            // A size that no capability lists is kept as asked; only the rate range then comes
            // from the first capability.
            if (cap.iWidth == f.iWidth && cap.iHeight == f.iHeight) {
                match = &cap;
                break;
            }
        }
    }
    if (f.eRawType == 0)
        f.eRawType = kRawI420;
    s.minRate = std::max(1.0f, match->fMinFrameRate);
    s.maxRate = std::max(s.minRate, match->fMaxFrameRate);
    // Written as a negated comparison so that NaN enters the branch too. With a range of 5 to 30,
    // NaN, 0 and -1 become 30, a rate of 2 becomes 5, and the min below turns 60 into 30.
    if (!(f.fFrameRate >= s.minRate))
        f.fFrameRate = std::isnan(f.fFrameRate) || f.fFrameRate <= 0.0f ? s.maxRate : s.minRate;
    f.fFrameRate = std::min(f.fFrameRate, s.maxRate);
    s.format = f;
    return true;
}

// Paints picture number `n`: a luma ramp that moves one step per picture,
// chroma bars, and the low byte of the counter in the top-left 8x8 block.
void PaintI420(IVyrVideoSample* sample, int64_t width, int64_t height, uint64_t n)
{
    uint8_t* plane[3] = {};
    uint64_t stride[3] = {};
    for (uint32_t p = 0; p < 3; ++p) {
        static_cast<void>(sample->GetPlaneDataPointer(p, &plane[p]));
        static_cast<void>(sample->GetPlaneStride(p, &stride[p]));
    }
    if (!plane[0] || !plane[1] || !plane[2])
        return;
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = plane[0] + static_cast<uint64_t>(y) * stride[0];
        // The sum wraps at 256 through the cast: with n = 250, pixel (10, 0) gets 260, stored as
        // 4.
        for (int64_t x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>(x + y + static_cast<int64_t>(n));
    }
    // Painted after the ramp so that it overwrites it, which lets a reader recover the picture
    // number modulo 256: picture 300 fills the block with 44. Pictures smaller than 8 pixels get a
    // smaller block.
    for (int64_t y = 0; y < std::min<int64_t>(8, height); ++y)
        std::memset(plane[0] + static_cast<uint64_t>(y) * stride[0], static_cast<int>(n & 0xFF),
                    static_cast<size_t>(std::min<int64_t>(8, width)));
    for (int64_t y = 0; y < height / 2; ++y) {
        uint8_t* u = plane[1] + static_cast<uint64_t>(y) * stride[1];
        uint8_t* v = plane[2] + static_cast<uint64_t>(y) * stride[2];
        for (int64_t x = 0; x < width / 2; ++x) {
            // Eight bars whose values step by 32 from 0 to 224. For a width of 1280 the chroma row
            // has 640 samples, so x = 320 falls in bar 4 and gets 128. The max keeps the divisor
            // above zero.
            u[x] = static_cast<uint8_t>((x * 8 / std::max<int64_t>(1, width / 2)) * 32);
            v[x] = 128;
        }
    }
}

// The packed counterpart of PaintI420: one pass writes four bytes per pixel, with the ramp and
// number block in the blue and green bytes and the bars in the red one.
void PaintBGRA(IVyrVideoSample* sample, int64_t width, int64_t height, uint64_t n)
{
    uint8_t* data = nullptr;
    uint64_t stride = 0;
    static_cast<void>(sample->GetDataPointer(&data));
    static_cast<void>(sample->GetPlaneStride(0, &stride));
    if (!data)
        return;
    // A sample that reports no stride is taken as tightly packed, four bytes per pixel.
    if (stride == 0)
        stride = static_cast<uint64_t>(width) * 4u;
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = data + static_cast<uint64_t>(y) * stride;
        for (int64_t x = 0; x < width; ++x) {
            const bool block = x < 8 && y < 8;
            const auto luma = static_cast<uint8_t>(block ? (n & 0xFF) : static_cast<uint64_t>(x + y) + n);
            row[4 * x + 0] = luma;
            row[4 * x + 1] = luma;
            // The bars cross the number block as well, so the picture number can be read from
            // bytes 0 and 1 of a pixel there, not from this one.
            row[4 * x + 2] = static_cast<uint8_t>((x * 8 / std::max<int64_t>(1, width)) * 32);
            row[4 * x + 3] = 0xFF;
        }
    }
}

// Options 27 (16 bytes: pictures made so far as 64 bits, then the
// capture size as two 32-bit values) and 28 (the capture frame rate as a
// float, 0 while not capturing) are figures of the engine, not kept values.
bool IsCaptureFigure(int32_t id) { return id == 27 || id == 28; }

// Call with the state's lock held. The size must match exactly, unlike for kept options, where
// GetOption accepts a larger buffer.
int32_t ReadCaptureFigure(const EngineState& s, int32_t id, void* value, size_t size)
{
    if (!value)
        return VYR_E_INVALIDARG;
    if (id == 28) {
        if (size != sizeof(float))
            return VYR_E_INVALIDARG;
        const float rate = s.capturing ? s.format.fFrameRate : 0.0f;
        std::memcpy(value, &rate, sizeof rate);
        return VYR_OK;
    }
    if (size != 16)
        return VYR_E_INVALIDARG;
    uint8_t figures[16] = {};
    const uint64_t pictures = s.frameCounter;
    const uint32_t width = static_cast<uint32_t>(s.format.iWidth);
    const uint32_t height = static_cast<uint32_t>(s.format.iHeight);
    // Copied piece by piece in the machine's own byte order: the count in bytes 0 to 7, the width
    // in 8 to 11, the height in 12 to 15.
    std::memcpy(figures, &pictures, 8);
    std::memcpy(figures + 8, &width, 4);
    std::memcpy(figures + 12, &height, 4);
    std::memcpy(value, figures, sizeof figures);
    return VYR_OK;
}

// One picture of the current format, or null.
IVyrVideoSample* MakePicture(EngineState& s, StateLock& lock)
{
    video_frame_struct_ f = s.format;
    // The option overrides the raw type in the local copy only, so s.format keeps the type that
    // was chosen for the capture.
    auto bgra = s.options.find(VyrCapEngineOption_BGRAOutput);
    if (bgra != s.options.end() && !bgra->second.empty() && bgra->second[0] != 0)
        f.eRawType = kRawBGRA;
    if (s.manual && f.fFrameRate > 0.0f)
        f.uTimestamp = s.captureStartMs + static_cast<uint64_t>(static_cast<double>(s.framesSinceStart++) * 1000.0 /
                                                                static_cast<double>(f.fFrameRate));
    else
        f.uTimestamp = NowMs();
    const uint64_t n = s.frameCounter++;
    // Read before unlocking, like the format and number, so that the unlocked part works on locals
    // alone.
    IVyrVideoSampleAllocator* allocator = s.allocator;
    lock.unlock();
    IVyrVideoSample* sample = nullptr;
    if (allocator && allocator->GetVideoSample(f, &sample, 0) == VYR_OK && sample) {
        if (f.eRawType == kRawBGRA)
            PaintBGRA(sample, f.iWidth, f.iHeight, n);
        else if (f.eRawType == kRawNV12)
            PaintNV12(sample, f.iWidth, f.iHeight, n);
        else
            PaintI420(sample, f.iWidth, f.iHeight, n);
    }
    lock.lock();
    return sample;
}

// Must close each delivery begun, failed ones included; otherwise a thread in RemoveVideoDeliverer
// or StepFrames would wait forever.
void EndDelivery(EngineState& s, uint64_t serial)
{
    s.delivery.End(serial);
    s.changed.notify_all();
}

// Hands one picture to every deliverer. The deliverers are read after the
// picture is made: one removed before then gets nothing, one removed later
// is waited for (RemoveVideoDeliverer).
void DeliverFrame(EngineState& s, StateLock& lock)
{
    // Begun before the picture is made, so a removal that arrives while it is being painted also
    // waits for this delivery.
    const uint64_t serial = s.delivery.Begin();
    IVyrVideoSample* sample = MakePicture(s, lock);
    if (!sample) {
        EndDelivery(s, serial);
        return;
    }
    // Each deliverer is held while it runs: what it passes the picture on
    // to may let the last other reference of it go meanwhile.
    std::vector<IVyrVideoDeliverer*> targets = s.deliverers;
    for (IVyrVideoDeliverer* deliverer : targets)
        deliverer->AddRef();
    lock.unlock();
    for (IVyrVideoDeliverer* deliverer : targets)
        static_cast<void>(deliverer->DeliverImage(sample));
    for (IVyrVideoDeliverer* deliverer : targets)
        deliverer->Release();
    sample->Release();
    lock.lock();
    ++s.framesDelivered;
    EndDelivery(s, serial);
}

// Whether a caller on this thread has work under way to wait for: the
// engine's own thread never waits for itself.
bool MustWaitFor(const EngineState& s, const WorkInProgress& work)
{
    return work.running && std::this_thread::get_id() != s.thread;
}

// Returns once the work under way when called has ended.
void WaitForWorkInProgress(EngineState& s, StateLock& lock, const WorkInProgress& work)
{
    // The number is fixed at the time of asking: if delivery 7 is running, the wait ends once
    // `ended` reaches 7, even if delivery 8 has begun by then. Waiting for `running` to turn false
    // could miss that gap.
    const uint64_t inProgress = work.begun;
    s.changed.wait(lock, [&] { return work.ended >= inProgress; });
}

// Counted in `waiting` while it waits, for the tests.
void WaitCounted(EngineState& s, StateLock& lock, const WorkInProgress& work, int& waiting)
{
    if (!MustWaitFor(s, work))
        return;
    // Raised and signalled before the wait starts, so that WaitForWaitingRemovals and
    // WaitForWaitingSinkChanges can tell that a caller has got this far.
    ++waiting;
    s.changed.notify_all();
    WaitForWorkInProgress(s, lock, work);
    --waiting;
}

// Tells the sink the outcome of the start and, on success, the type, size, rate and start time, in
// that order. The lock is dropped for each call, so the sink may change or vanish between two of
// them.
void ReportStart(EngineState& s, StateLock& lock)
{
    const int32_t report = s.startReport;
    IVyrVideoCapDevice* device = s.device;
    CallSink(s, lock, [&](IVyrVideoCapEngineSink* sink) { sink->OnStarted(device, report, 0); });
    // Set after OnStarted has returned, so a synchronous StartCapture does not return before the
    // sink has handled it.
    s.started = true;
    s.changed.notify_all();
    // After a reported failure framesRun stays false: the thread goes on and still runs tasks, but
    // makes no pictures. The stop check covers a sink that stops the capture from within
    // OnStarted.
    if (report != kStartFailureNone || s.stop)
        return;
    const video_frame_struct_ f = s.format;
    const uint64_t startMs = NowMs();
    s.captureStartMs = startMs;
    s.framesSinceStart = 0;
    CallSink(s, lock, [&](IVyrVideoCapEngineSink* sink) {
        sink->OnCaptureVideoTypeChanged(static_cast<zeq::ZeqVideoRawType>(f.eRawType));
    });
    CallSink(s, lock, [&](IVyrVideoCapEngineSink* sink) {
        sink->OnCaptureResolutionChanged(static_cast<unsigned long>(f.iWidth), static_cast<unsigned long>(f.iHeight));
    });
    // The rate is cut to a whole number for this callback: 29.97 is reported as 29, while s.format
    // keeps the fraction.
    CallSink(s, lock, [&](IVyrVideoCapEngineSink* sink) {
        sink->OnCaptureFPSChanged(static_cast<unsigned long>(f.fFrameRate));
    });
    CallSink(
        s, lock, [&](IVyrVideoCapEngineSink* sink) { sink->OnCaptureStartTime(static_cast<unsigned long>(startMs)); });
    // Set last, so that no picture reaches a deliverer before the sink has been told about the
    // format.
    s.framesRun = true;
}

bool CameraStillPlugged(const EngineState& s)
{
    std::vector<VyrCameraCapability> caps;
    return detail::PluggedCamera(s.cameraName, caps);
}

// The body of the capture thread. Holding the shared pointer keeps the state alive even if the
// engine object goes first. `generation` names the start this thread belongs to: a later start
// clears `stop`, so that flag alone would not end an older thread.
void RunCapture(const std::shared_ptr<EngineState>& state, uint64_t generation)
{
    EngineState& s = *state;
    StateLock lock(s.mutex);
    // A stop also ends the hold, so a held start cannot block a StopCapture that joins this
    // thread.
    s.changed.wait(lock, [&] { return !s.holdStart || s.stop || s.generation != generation; });
    ReportStart(s, lock);
    // Taken after the start was reported, so the first picture is due at once.
    auto next = std::chrono::steady_clock::now();
    while (!s.stop && s.generation == generation) {
        // Tasks go ahead of pictures, one per turn of the loop, so stop and generation are checked
        // again between two tasks.
        if (!s.tasks.empty()) {
            // Taken off the queue before it runs, because CallSink releases the lock and other
            // threads may then add to the queue.
            auto task = std::move(s.tasks.front());
            s.tasks.pop_front();
            CallSink(s, lock, task);
            // Counted after the call has returned, and also when there was no sink to take it, so
            // a caller waiting on its ticket is released either way.
            ++s.tasksDone;
            s.changed.notify_all();
            continue;
        }
        const bool frames = s.framesRun && CameraStillPlugged(s);
        if (!frames && s.manual && s.steps > 0) {
            // StepFrames waits for this count to reach 0; leaving it would block the test for as
            // long as no picture can be made.
            s.steps = 0; // an unplugged camera or a failed start makes none
            s.changed.notify_all();
        }
        if (frames && s.manual && s.steps > 0) {
            // Lowered before the delivery, but without releasing the lock until DeliverFrame has
            // marked the delivery as running. StepFrames relies on this to catch the last picture.
            --s.steps;
            DeliverFrame(s, lock);
            continue;
        }
        if (frames && !s.manual) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= next) {
                DeliverFrame(s, lock);
                // Advancing from the due time, not from now, keeps the average rate: 25 a second
                // adds 40000 microseconds each time. The lower bound limits catching up to one
                // second: after a 10 second gap, about 25 pictures follow at once rather than 250.
                next = std::max(next + std::chrono::microseconds(static_cast<long long>(1e6 / s.format.fFrameRate)),
                                std::chrono::steady_clock::now() - std::chrono::seconds(1));
                continue;
            }
            // A task, a stop or a change of pacing signals `changed` and ends this wait early; the
            // loop then decides afresh.
            s.changed.wait_until(lock, next);
            continue;
        }
        // Reached under manual pacing with no step left, or when no pictures can be made. The time
        // limit makes the loop look at the camera again even if nothing signals the state.
        s.changed.wait_for(lock, std::chrono::milliseconds(frames ? 50 : 200));
    }
}

class CVideoCapEngine;

// Holds plain pointers without references. An engine enters in its constructor and leaves at the
// start of its destructor, so an entry may be used only while the mutex is held.
struct EngineList {
    std::mutex mutex;
    std::vector<CVideoCapEngine*> engines;
};

EngineList& Engines()
{
    // Never destroyed: engines may still go at process exit.
    static EngineList* list = new EngineList;
    return *list;
}

// The engine object callers hold. What the capture thread needs lives in EngineState instead, so
// that the thread never has to touch this object.
class CVideoCapEngine final : public IVyrVideoCapEngine {
public:
    explicit CVideoCapEngine(std::shared_ptr<EngineState> state) : m_state(std::move(state))
    {
        g_liveEngines.fetch_add(1);
        std::lock_guard<std::mutex> lock(Engines().mutex);
        Engines().engines.push_back(this);
    }

    uint32_t AddRef() override { return m_count.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        const uint32_t count = m_count.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
    }

    int32_t AppendVideoDeliverer(IVyrVideoDeliverer* deliverer) override
    {
        if (int32_t refused = 0; Refused("AppendVideoDeliverer", deliverer, refused))
            return refused;
        if (!deliverer)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        auto& list = m_state->deliverers;
        // A second append takes no second reference, so one removal always undoes it.
        if (std::find(list.begin(), list.end(), deliverer) != list.end())
            return VYR_S_ALREADY;
        deliverer->AddRef();
        list.push_back(deliverer);
        return VYR_OK;
    }
    int32_t RemoveVideoDeliverer(IVyrVideoDeliverer* deliverer) override
    {
        if (int32_t refused = 0; Refused("RemoveVideoDeliverer", deliverer, refused))
            return refused;
        StateLock lock(m_state->mutex);
        auto& list = m_state->deliverers;
        auto it = std::find(list.begin(), list.end(), deliverer);
        if (it == list.end())
            return VYR_E_FAIL;
        list.erase(it);
        // The delivery under way may still hand out the deliverer.
        WaitCounted(*m_state, lock, m_state->delivery, m_state->removalsWaiting);
        // Released first because letting go of the last reference can run the deliverer's own
        // cleanup, which should not happen under the engine's lock.
        lock.unlock();
        deliverer->Release();
        return VYR_OK;
    }
    int32_t SetSink(IVyrVideoCapEngineSink* sink) override
    {
        if (int32_t refused = 0; corekit::testing::JournaledRefusal(
                std::string("kodo::IVyrVideoCapEngine::SetSink(") + (sink ? "sink" : "null") + ")", refused))
            return refused;
        StateLock lock(m_state->mutex);
        // Setting the same sink again returns at once, without waiting for a callback under way.
        if (m_state->sink == sink)
            return VYR_OK;
        m_state->sink = sink;
        // The new sink is in place before the wait, so later callbacks go to it. Once this returns
        // off the capture thread, the old sink gets no more calls and its owner may let it go.
        WaitCounted(*m_state, lock, m_state->callback, m_state->sinkChangesWaiting);
        return VYR_OK;
    }
    int32_t StartCapture(bool bSync) override
    {
        corekit::testing::RecordCall(std::string("kodo::IVyrVideoCapEngine::StartCapture(") + (bSync ? "1" : "0") +
                                     ")");
        int32_t report = 0;
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(Controls().mutex);
            const int32_t answer = Controls().startAnswer;
            Controls().startAnswer = 0;
            // An answer set by the test ends the start here, before the report and the hold are
            // read, so those two remain for the start after it.
            if (answer != 0)
                return answer;
            report = Controls().startReport;
            Controls().startReport = 0;
            hold = Controls().holdNextStart;
            Controls().holdNextStart = false;
        }
        // Starts and stops of other threads wait here; the capture thread's
        // own calls never do, so that a callback cannot wait for a start
        // that waits for it.
        const bool own = std::this_thread::get_id() == ThreadId();
        std::unique_lock<std::mutex> life(m_lifeMutex, std::defer_lock);
        if (!own)
            life.lock();
        {
            std::lock_guard<std::mutex> running(m_state->mutex);
            if (m_state->capturing)
                return VYR_OK;
        }
        // The thread of an earlier start was told to stop.
        JoinEnded();
        StateLock lock(m_state->mutex);
        // Chosen anew at each start: the camera may have been unplugged since, and a format set
        // through SetOption has not yet been fitted to its capabilities.
        if (!ChooseFormat(*m_state, &m_state->format))
            return VYR_E_FAIL;
        m_state->capturing = true;
        m_state->stop = false;
        m_state->started = false;
        m_state->framesRun = false;
        m_state->startReport = report;
        m_state->holdStart = hold;
        const uint64_t generation = ++m_state->generation;
        try {
            // The state's lock is held here, so the new thread stops at its first lock until this
            // one releases it. Its id is thus stored below before any callback can ask whether it
            // runs on the capture thread.
            m_thread = std::thread([state = m_state, generation] { RunCapture(state, generation); });
        } catch (const std::system_error&) {
            // Undone so that the next StartCapture tries again instead of taking the engine for
            // one already running.
            m_state->capturing = false;
            return VYR_E_FAIL;
        }
        m_state->thread = m_thread.get_id();
        // Given up before the wait below, so that another thread can call StopCapture while this
        // start is still waiting for OnStarted.
        if (life.owns_lock())
            life.unlock();
        // The wait also ends on a stop or a newer start, as OnStarted of this one may then never
        // be seen. On the capture thread it is skipped, since that thread would have to run the
        // callback itself.
        if (bSync && !own)
            m_state->changed.wait(
                lock, [&] { return m_state->generation != generation || m_state->stop || m_state->started; });
        return VYR_OK;
    }
    int32_t StopCapture() override
    {
        corekit::testing::RecordCall("kodo::IVyrVideoCapEngine::StopCapture");
        const bool own = std::this_thread::get_id() == ThreadId();
        std::unique_lock<std::mutex> life(m_lifeMutex, std::defer_lock);
        // The capture thread must not take this lock: another thread may hold it while joining the
        // capture thread, and each would then wait for the other.
        if (!own)
            life.lock();
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (!m_state->capturing)
                return VYR_OK;
            m_state->capturing = false;
            m_state->stop = true;
            m_state->changed.notify_all();
        }
        // From its own thread the thread ends once the callback returns; the
        // next start or the engine's end joins it.
        if (!own)
            JoinEnded();
        return VYR_OK;
    }
    int32_t TakePhoto() override
    {
        corekit::testing::RecordCall("kodo::IVyrVideoCapEngine::TakePhoto");
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->capturing)
            return VYR_E_FAIL;
        // The task sits in a queue inside the state, so a strong pointer here would make the state
        // own itself and never be freed.
        std::weak_ptr<EngineState> weak = m_state;
        m_state->tasks.push_back([weak](IVyrVideoCapEngineSink* sink) {
            std::shared_ptr<EngineState> state = weak.lock();
            if (!state)
                return;
            IVyrVideoSample* photo = nullptr;
            {
                StateLock inner(state->mutex);
                // Takes the next picture number, and under manual pacing a frame's slot on the
                // camera clock, but does not raise framesDelivered.
                photo = MakePicture(*state, inner);
            }
            if (!photo)
                return;
            sink->OnCapturePhotoOutput(photo);
            photo->Release();
        });
        ++m_state->tasksQueued;
        m_state->changed.notify_all();
        return VYR_OK;
    }
    int32_t SetOption(VyrCapEngineOption id, void* value, size_t size) override
    {
        corekit::testing::RecordCall("kodo::IVyrVideoCapEngine::SetOption(" + std::to_string(id) + "," +
                                     OptionText(value, size) + ")");
        if ((!value && size) || !CaptureOptionSizeFits(id, size))
            return VYR_E_INVALIDARG;
        if (const int32_t refused = CheckCaptureOptionValue(id, value, size))
            return refused;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // The format is copied to where StartCapture reads it, and the raw bytes are kept below
        // for GetOption. It cannot change during a capture, whose thread works from the same
        // field.
        if (id == VyrCapEngineOption_CaptureFormat) {
            if (m_state->capturing || size < sizeof(video_frame_struct_))
                return VYR_E_FAIL;
            std::memcpy(&m_state->format, value, sizeof(video_frame_struct_));
        }
        const auto* bytes = static_cast<const uint8_t*>(value);
        m_state->options[id] = std::vector<uint8_t>(bytes, bytes + size);
        return VYR_OK;
    }
    int32_t GetOption(VyrCapEngineOption id, void* value, size_t size) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (IsCaptureFigure(id))
            return ReadCaptureFigure(*m_state, id, value, size);
        auto it = m_state->options.find(id);
        std::vector<uint8_t> preset;
        // A value that was set wins over the preset; an id with neither fails.
        if (it == m_state->options.end() && !DefaultCaptureOption(id, preset))
            return VYR_E_FAIL;
        const std::vector<uint8_t>& held = it == m_state->options.end() ? preset : it->second;
        // The buffer may be larger than the value. Only the value's own bytes are written, and the
        // rest is left as it was.
        if (!value || size < held.size())
            return VYR_E_INVALIDARG;
        std::memcpy(value, held.data(), held.size());
        return VYR_OK;
    }

    int32_t SetCid(uint32_t cid) override
    {
        corekit::testing::RecordCall("kodo::IVyrVideoCapEngine::SetCid(" + std::to_string(cid) + ")");
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->cid = cid;
        // Counts each call, including ones that repeat the same value.
        ++m_state->cidSets;
        return VYR_OK;
    }

    const std::shared_ptr<EngineState>& State() const { return m_state; }

    // The text a journal entry gives an option value: its bytes in hex.
    static std::string OptionText(const void* value, size_t size)
    {
        static const char digits[] = "0123456789abcdef";
        std::string text;
        const auto* bytes = static_cast<const uint8_t*>(value);
        // Stops after 48 bytes, so the text has at most 96 digits; a null value gives an empty
        // text.
        for (size_t i = 0; bytes && i < size && i < 48; ++i) {
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 0xF];
        }
        return text;
    }
    static std::string Address(const void* p) { return testing::PointerText(p); }
    // Journals a deliverer call of the engine; true, with the code, when a
    // test refuses it (the engine then keeps its list as it was).
    static bool Refused(const char* name, IVyrVideoDeliverer* deliverer, int32_t& code)
    {
        return corekit::testing::JournaledRefusal(
            std::string("kodo::IVyrVideoCapEngine::") + name + "(" + Address(deliverer) + ")", code);
    }

private:
    ~CVideoCapEngine() override
    {
        {
            // Left first, so that no test function can find the engine while it is being taken
            // apart.
            std::lock_guard<std::mutex> lock(Engines().mutex);
            auto& list = Engines().engines;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->stop = true;
            m_state->capturing = false;
            // Clearing the sink means that tasks still queued are dropped by CallSink rather than
            // called on an owner that may be going too.
            m_state->sink = nullptr;
            m_state->changed.notify_all();
        }
        JoinEnded();
        std::vector<IVyrVideoDeliverer*> deliverers;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            // Swapped out so that the releases below, which may run foreign cleanup, happen
            // without the lock.
            deliverers.swap(m_state->deliverers);
        }
        for (IVyrVideoDeliverer* deliverer : deliverers)
            deliverer->Release();
        if (m_state->allocator)
            m_state->allocator->Release();
        if (m_state->device)
            m_state->device->Release();
        // Lowered last: when LiveCaptureEngines reads 0, the references to deliverers, allocators
        // and devices have been given back.
        g_liveEngines.fetch_sub(1);
    }

    // Joins a thread told to stop; from the thread itself it is left to end
    // once its callback returns.
    void JoinEnded()
    {
        if (!m_thread.joinable())
            return;
        // A thread cannot join itself, and destroying or reassigning a std::thread that is still
        // joinable ends the process, so it is detached here.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }

    std::thread::id ThreadId() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->thread;
    }

    // Starts at 0, not 1: the creator must call AddRef before handing the engine out.
    std::atomic<uint32_t> m_count{0};
    std::shared_ptr<EngineState> m_state;
    std::mutex m_lifeMutex; // over m_thread
    std::thread m_thread;
};

// Runs `fn` on the live engine `engine` (any live engine when null) under
// the list's lock.
template <class F>
void ForEngines(const void* engine, F&& fn)
{
    std::lock_guard<std::mutex> lock(Engines().mutex);
    for (CVideoCapEngine* each : Engines().engines) {
        if (!engine || each == engine)
            fn(each->State());
    }
}

// With a null `engine` this gives the longest-living one, as the list is in order of creation. The
// returned pointer keeps the state usable after the list's lock is gone, even if the engine itself
// goes.
std::shared_ptr<EngineState> StateOf(const void* engine)
{
    std::shared_ptr<EngineState> found;
    ForEngines(engine, [&](const std::shared_ptr<EngineState>& state) {
        if (!found)
            found = state;
    });
    return found;
}

} // namespace

namespace testing {

std::string PointerText(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", p);
    return text;
}

int LiveCaptureEngines() { return g_liveEngines.load(); }

// Copies each engine's state under its own lock, so one report is consistent in itself. The engine
// and deliverer pointers in it carry no reference.
std::vector<CaptureEngineReport> CaptureEngines()
{
    std::vector<CaptureEngineReport> reports;
    std::lock_guard<std::mutex> lock(Engines().mutex);
    for (CVideoCapEngine* engine : Engines().engines) {
        EngineState& s = *engine->State();
        std::lock_guard<std::mutex> inner(s.mutex);
        CaptureEngineReport report;
        report.engine = engine;
        report.cameraName = s.cameraName;
        report.format = s.format;
        report.capturing = s.capturing;
        report.hasSink = s.sink != nullptr;
        report.framesDelivered = s.framesDelivered;
        for (IVyrVideoDeliverer* deliverer : s.deliverers)
            report.deliverers.push_back(deliverer);
        for (const auto& option : s.options)
            report.options[option.first] = option.second;
        report.cid = s.cid;
        report.cidSets = s.cidSets;
        reports.push_back(std::move(report));
    }
    return reports;
}

// Clears the requests for coming creations and starts; engines that already exist keep their
// pacing and any start that is held.
void ResetCaptureEngines()
{
    std::lock_guard<std::mutex> lock(Controls().mutex);
    Controls().createFailure = 0;
    Controls().createHandsOut = false;
    Controls().startReport = 0;
    Controls().startAnswer = 0;
    Controls().holdNextStart = false;
    Controls().createEmpty = false;
    Controls().manualAll = false;
}

// With `handOutEngine` the creation returns both the code and a working engine, which the caller
// then has to release.
void FailNextCaptureEngineCreation(int32_t code, bool handOutEngine)
{
    std::lock_guard<std::mutex> lock(Controls().mutex);
    Controls().createFailure = code;
    Controls().createHandsOut = handOutEngine;
}

void AnswerNextCreationWithoutEngine()
{
    std::lock_guard<std::mutex> lock(Controls().mutex);
    Controls().createEmpty = true;
}

// A synchronous StartCapture off the capture thread will block until another thread calls
// ReleaseHeldStart or stops the engine.
void HoldNextStart()
{
    std::lock_guard<std::mutex> lock(Controls().mutex);
    Controls().holdNextStart = true;
}

bool ReleaseHeldStart(const void* engine)
{
    // The wait for OnStarted runs outside the list's lock, which the
    // callbacks' owners may need.
    std::shared_ptr<EngineState> held;
    ForEngines(engine, [&](const std::shared_ptr<EngineState>& state) {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Takes the first held engine only; with a null `engine`, several held starts need one
        // call each.
        if (!held && state->holdStart)
            held = state;
    });
    if (!held)
        return false;
    StateLock lock(held->mutex);
    held->holdStart = false;
    held->changed.notify_all();
    held->changed.wait(lock, [&] { return held->started || held->stop; });
    return true;
}

// StartCapture itself still answers OK and the result arrives through OnStarted, whereas
// AnswerNextStart makes StartCapture return the code without starting a thread.
void ReportOnNextStart(int32_t result)
{
    std::lock_guard<std::mutex> lock(Controls().mutex);
    Controls().startReport = result;
}

void AnswerNextStart(int32_t code)
{
    std::lock_guard<std::mutex> lock(Controls().mutex);
    Controls().startAnswer = code;
}

void SetManualPacing(const void* engine, bool manual)
{
    // With no engine named, the choice also applies to engines created later; naming one changes
    // that engine alone.
    if (!engine) {
        std::lock_guard<std::mutex> lock(Controls().mutex);
        Controls().manualAll = manual;
    }
    ForEngines(engine, [&](const std::shared_ptr<EngineState>& state) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->manual = manual;
        state->changed.notify_all();
    });
}

// Returns how many pictures were delivered, which is less than `count` if the capture stops, the
// camera is unplugged or no sample can be had. Must not be called on the capture thread, which
// would then wait for pictures that only it can make.
uint64_t StepFrames(const void* engine, int count)
{
    std::shared_ptr<EngineState> state = StateOf(engine);
    if (!state || count <= 0)
        return 0;
    StateLock lock(state->mutex);
    if (!state->capturing || !state->manual)
        return 0;
    const uint64_t before = state->framesDelivered;
    state->steps += count;
    state->changed.notify_all();
    state->changed.wait(lock, [&] { return state->steps == 0 || state->stop; });
    // The count reaches 0 when the last picture begins, not when it ends, so this second wait
    // covers its delivery.
    state->changed.wait(lock, [&] { return !state->delivery.running; });
    return state->framesDelivered - before;
}

namespace {

// The member pointer selects which counter to watch. It counts callers waiting at that moment, not
// in total, and the wait has no time limit.
bool WaitForWaiting(const void* engine, int count, int EngineState::*waiting)
{
    std::shared_ptr<EngineState> state = StateOf(engine);
    if (!state)
        return false;
    StateLock lock(state->mutex);
    state->changed.wait(lock, [&] { return (*state).*waiting >= count; });
    return true;
}

} // namespace

bool WaitForWaitingRemovals(const void* engine, int count)
{
    return WaitForWaiting(engine, count, &EngineState::removalsWaiting);
}

bool WaitForWaitingSinkChanges(const void* engine, int count)
{
    return WaitForWaiting(engine, count, &EngineState::sinkChangesWaiting);
}

bool RaiseEngineCallback(const void* engine, EngineCallback callback, int64_t value)
{
    std::shared_ptr<EngineState> state = StateOf(engine);
    if (!state)
        return false;
    StateLock lock(state->mutex);
    if (!state->capturing || state->stop)
        return false;
    IVyrVideoCapDevice* device = state->device;
    // Shared with the task, which std::function may copy, so the object passed to OnCameraProperty
    // lives until the task is gone.
    auto property = std::make_shared<tagCameraProperty>();
    property->iId = static_cast<int32_t>(value);
    property->iValue = value;
    state->tasks.push_back([callback, device, value, property](IVyrVideoCapEngineSink* sink) {
        static const char text[] = "capability";
        switch (callback) {
        case EngineCallback::RuntimeDie:
            sink->OnCameraRuntimeDie(device, static_cast<unsigned int>(value));
            break;
        case EngineCallback::GLRenderError:
            sink->OnNotifyGLRenderError(device);
            break;
        case EngineCallback::NoAuth:
            sink->OnCameraNoAuth(device);
            break;
        case EngineCallback::ErrorEvicted:
            sink->OnCameraErrorEvicted(device);
            break;
        case EngineCallback::HWEncoderError:
            sink->OnHWEncoderError(device);
            break;
        case EngineCallback::Resume:
            sink->OnCameraResume(device);
            break;
        case EngineCallback::Property:
            sink->OnCameraProperty(property.get());
            break;
        case EngineCallback::SetCapability:
            sink->OnSetCameraCapability(text, sizeof(text) - 1, text, sizeof(text) - 1);
            break;
        case EngineCallback::GetCapability:
            sink->OnGetCameraCapablity(text, sizeof(text) - 1, static_cast<unsigned int>(value));
            break;
        }
    });
    // If 4 tasks were queued before, the ticket is 5, and the wait below ends once 5 tasks have
    // run.
    const uint64_t ticket = ++state->tasksQueued;
    state->changed.notify_all();
    // The capture thread would wait here for a task that only it can run, so it returns with the
    // callback merely queued.
    if (std::this_thread::get_id() == state->thread)
        return true;
    state->changed.wait(lock, [&] { return state->tasksDone >= ticket || state->stop; });
    // False when a stop came before the callback had run.
    return state->tasksDone >= ticket;
}

} // namespace testing

} // namespace kodo

extern "C" int32_t KodoVyrCreateVideoCapEngine(kodo::IVyrVideoCapDevice* device, kodo::video_frame_struct_* format,
                                               void*, kodo::IVyrVideoCapEngine** engine)
{
    using namespace kodo;
    corekit::testing::RecordCall("kodo::KodoVyrCreateVideoCapEngine(" +
                                 (format ? CVideoCapEngine::OptionText(format, sizeof(*format)) : std::string("null")) +
                                 ")");
    if (!engine)
        return VYR_E_INVALIDARG;
    *engine = nullptr;
    auto state = std::make_shared<EngineState>();
    // Checked before the test's requests are read, so a creation refused here leaves them in place
    // for the next one.
    if (!device || !detail::CameraNameOf(device, state->cameraName) || !ChooseFormat(*state, format))
        return VYR_E_FAIL;
    bool handOut = false;
    bool empty = false;
    int32_t failure = 0;
    {
        std::lock_guard<std::mutex> lock(Controls().mutex);
        failure = Controls().createFailure;
        handOut = Controls().createHandsOut;
        empty = Controls().createEmpty;
        Controls().createFailure = 0;
        Controls().createHandsOut = false;
        Controls().createEmpty = false;
        state->manual = Controls().manualAll;
    }
    // A failure without an engine takes precedence over an empty answer, and both requests are
    // used up by now.
    if (failure != 0 && !handOut)
        return failure;
    if (empty)
        return VYR_OK;
    if (CreateVideoSampleAllocator2(16, &state->allocator, 4096, 4096) != VYR_OK)
        return VYR_E_OUTOFMEMORY;
    // This reference and the allocator's belong to the engine from here on; its destructor gives
    // them back.
    device->AddRef();
    state->device = device;
    auto* made = new (std::nothrow) CVideoCapEngine(std::move(state));
    if (!made)
        return VYR_E_OUTOFMEMORY;
    // Raises the count from 0 to 1, the reference that the caller receives.
    made->AddRef();
    *engine = made;
    return failure != 0 ? failure : VYR_OK;
}
