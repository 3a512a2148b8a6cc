/*
 * Keeps the state of one synthetic screen capturer and runs its capture thread. Setters check and
 * store targets, options and settings under SceneMutex() and leave a journal line through Note;
 * JournalLocked and SettingLocked give these back to tests. Start, Stop, Pause and Resume go
 * through Transition, which changes the status and queues a notice, and CaptureLoop delivers the
 * notices and captures frames at the configured rate. Stop, SetSink(null) and Destroy wait for
 * sink calls running on other threads, while calls on the caller's own thread are left out so that
 * a sink may call back in.
 */
#include "capturer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "registry.h"
#include "scene.h"
#include "share_source.h"
#include "zeq/ZeqResult.h"

namespace deskcast {

namespace {

// Answers a call that found nothing to change: a source already held or not held, or a transition
// that does not apply.
constexpr int32_t kNothingDone = -305;
constexpr int32_t kInvalid = ZEQ_E_INVALIDARG;
// What the synthetic desktop cannot do: a window class, an annotation
// window, a capture mode or an option it has no model of.
constexpr int32_t kUnsupported = ZEQ_E_NOTIMPL;
// An exclusion beyond the most excluded windows the capturer was given.
constexpr int32_t kTooManyExcluded = ZEQ_E_FAIL;
// The most capture workers one frame is painted by.
constexpr uint32_t kMostCaptureThreads = 64;
// The option that sets the most windows the capturer excludes. Kept out of
// the class: a static member the code takes a reference to becomes a unique
// symbol in an unoptimised build, and such a symbol keeps the framework
// from ever being unloaded.
constexpr int32_t kExcludedWindowLimitOption = 7;
// The option that tells the capturer the content type: unknown, text or
// video.
constexpr int32_t kContentTypeOption = 8;
constexpr int32_t kContentUnknown = 0;
constexpr int32_t kContentVideo = 2;

// Handles are journalled in decimal, so window 0x1001 reads 4097.
std::string Handle(const void* window) { return std::to_string(reinterpret_cast<intptr_t>(window)); }
// Building a std::string from a null pointer is undefined, so null gets a text of its own.
std::string Text(const char* text) { return text ? text : "(null)"; }

// Desktop 2 gives "desktop:2"; a type other than desktop is written as an application.
std::string SourceText(int32_t type, uint64_t id)
{
    return (type == zeq::ShareSourceTypeDesktop ? "desktop:" : "application:") + std::to_string(id);
}

// Adds or removes a value, as a target operation does.
template <class Set, class Value>
void Update(Set& set, const Value& value, bool add)
{
    if (add)
        set.insert(value);
    else
        set.erase(value);
}

} // namespace

ShareCapturer::ShareCapturer(zeq::ZeqShareType type) : m_eType(type) {}

// Gives back the scene's counts for the sources still held. It takes no lock itself, so whoever
// deletes the capturer must hold SceneMutex(), as Destroy and the end of CaptureLoop do.
ShareCapturer::~ShareCapturer() { ReleaseSourcesLocked(); }

// The first byte alone decides, which fits the one-byte options; an option that was not set counts
// as off.
bool ShareCapturer::OptionOnLocked(int32_t id) const
{
    auto it = m_options.find(id);
    return it != m_options.end() && !it->second.empty() && it->second[0] != 0;
}

namespace {
// Shared by all capturers: how many SetSink(null) calls are still to be refused, and the code they
// answer. They are atomic because the test control arms them without taking the scene lock.
std::atomic<int> g_nRefusedWithdrawals{0};
std::atomic<int32_t> g_nWithdrawalRefusal{0};
} // namespace

// Uses up one armed refusal and answers its code, or 0 when none is left. After arming 2, two
// withdrawals get the code and the third gets 0.
int32_t TakeSinkWithdrawalRefusal()
{
    int pending = g_nRefusedWithdrawals.load();
    while (pending > 0) {
        // A failed exchange reloads `pending`, so the loop tries again with the fresh count and
        // two threads cannot both take the last refusal.
        if (g_nRefusedWithdrawals.compare_exchange_weak(pending, pending - 1))
            return g_nWithdrawalRefusal.load();
    }
    return 0;
}

// The caller holds SceneMutex(), which guards the journal. Passing the result through lets a call
// be recorded and answered in one statement; refused calls are recorded too, without their result.
int32_t ShareCapturer::Note(const std::string& entry, int32_t result)
{
    m_journal.push_back(entry);
    return result;
}

// The scene counts the holders of each source, and a capturer adds at most one to a count. An
// entry goes when its count reaches zero, so a source held by two capturers stays listed when one
// of them lets go.
void ShareCapturer::ReleaseSourcesLocked()
{
    Scene& scene = TheScene();
    for (const auto& source : m_vecSources) {
        auto it = scene.held.find(source);
        if (it != scene.held.end() && --it->second <= 0)
            scene.held.erase(it);
    }
    m_vecSources.clear();
    SourcesChangedLocked();
}

int32_t ShareCapturer::AddShareSource(zeq::IShareSource* source)
{
    // The cast gives null for a null pointer as well as for another implementation of the
    // interface. This refusal comes before the lock and leaves no journal line.
    auto* own = dynamic_cast<ShareSource*>(source);
    if (!own)
        return kInvalid;
    // Type and id are copied into the key, so the source object itself is not kept after the call.
    const auto key = std::make_pair(static_cast<int32_t>(own->GetSourceType()), own->GetSourceId());
    std::lock_guard<std::mutex> lock(SceneMutex());
    // Checked before the duplicate search: a source that is held but has left the desktop answers
    // kInvalid, not kNothingDone.
    if (!TheScene().SourceExists(key.first, key.second))
        return Note("AddShareSource(" + SourceText(key.first, key.second) + ")", kInvalid);
    for (const auto& held : m_vecSources)
        if (held == key)
            return Note("AddShareSource(" + SourceText(key.first, key.second) + ")", kNothingDone);
    // The own list and the scene's count must change together, because removal and
    // ReleaseSourcesLocked take one off the count for each key in the list.
    m_vecSources.push_back(key);
    ++TheScene().held[key];
    SourcesChangedLocked();
    return Note("AddShareSource(" + SourceText(key.first, key.second) + ")");
}

int32_t ShareCapturer::RemoveShareSource(zeq::IShareSource* source)
{
    auto* own = dynamic_cast<ShareSource*>(source);
    std::lock_guard<std::mutex> lock(SceneMutex());
    if (!own)
        return Note("RemoveShareSource(null)", kInvalid);
    // Whether the source still exists is not asked here, so one whose application has gone can
    // still be removed.
    const auto key = std::make_pair(static_cast<int32_t>(own->GetSourceType()), own->GetSourceId());
    const std::string entry = "RemoveShareSource(" + SourceText(key.first, key.second) + ")";
    for (auto it = m_vecSources.begin(); it != m_vecSources.end(); ++it) {
        if (*it != key)
            continue;
        // The erase invalidates `it`, so the method returns from inside the loop. One match is
        // enough, since AddShareSource lets no key in twice.
        m_vecSources.erase(it);
        auto held = TheScene().held.find(key);
        if (held != TheScene().held.end() && --held->second <= 0)
            TheScene().held.erase(held);
        SourcesChangedLocked();
        return Note(entry);
    }
    return Note(entry, kNothingDone);
}

// One thing to capture is enough. Excluded and transparent windows do not count, as they only
// change how a frame looks, and a filter sequence of 0 means no filter.
bool ShareCapturer::HasTargetLocked() const
{
    return !m_vecSources.empty() || !m_sharedWindows.empty() || !m_sharedProcesses.empty() || m_bDisplaySelected ||
           m_bPortionSelected || m_uFilterSeq != 0;
}

// Checks and changes the status under one lock, so of two simultaneous Start calls one finds the
// capturer already capturing and gets kNothingDone. A missing target gives the same answer, and
// both cases are still journalled.
int32_t ShareCapturer::Transition(const char* call, std::initializer_list<zeq::SHARE_CAPTURE_ENGINE_STATUS> from,
                                  zeq::SHARE_CAPTURE_ENGINE_STATUS to, bool needsTarget, bool startsOver)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const bool applies = std::find(from.begin(), from.end(), m_eStatus) != from.end();
    if (!applies || (needsTarget && !HasTargetLocked()))
        return Note(std::string(call) + "()", kNothingDone);
    // Under the same lock as the status: the capture thread may take its
    // first frame as soon as the status says capturing.
    if (startsOver) {
        // A new run counts its frames from zero, so the statistics do not mix two runs, and it
        // begins with a whole frame.
        m_uCaptured = 0;
        m_bKeyFrame = true;
    }
    m_eStatus = to;
    Notice notice;
    notice.a = to;
    // The status change stands whatever the queue answers.
    static_cast<void>(QueueNoticeLocked(std::move(notice)));
    return Note(std::string(call) + "()");
}

int32_t ShareCapturer::Start()
{
    // Runs before this method takes any lock and before the status is looked at, so the hook is
    // called even when the start is then refused.
    RunCallHook(0);
    const int32_t result = Transition(
        "Start", {zeq::SHARE_CAPTURE_ENGINE_STATUS_STOPPED}, zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING, true, true);
    if (result != 0)
        return result;
    // Transition has let go of the lock, so a Stop may slip in before this line. CaptureLoop looks
    // at the status itself and then captures nothing.
    std::lock_guard<std::mutex> lock(SceneMutex());
    StartThreadLocked();
    m_wake.notify_all();
    return 0;
}

// Waits even when the transition did not apply, so stopping a stopped capturer also returns only
// once sink calls on other threads are back.
int32_t ShareCapturer::Stop()
{
    RunCallHook(1);
    const int32_t result =
        Transition("Stop", {zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING, zeq::SHARE_CAPTURE_ENGINE_STATUS_PAUSED},
                   zeq::SHARE_CAPTURE_ENGINE_STATUS_STOPPED);
    std::unique_lock<std::mutex> lock(SceneMutex());
    // The wake comes before the waits: the capture thread may be asleep on m_wake and must get up
    // to deliver the notice that Transition queued.
    m_wake.notify_all();
    WaitForNoticesLocked(lock);
    WaitForSinkCallsLocked(lock);
    return result;
}

// Does not wait as Stop does, so a sink call already under way may still be running when this
// returns.
int32_t ShareCapturer::Pause()
{
    const int32_t result =
        Transition("Pause", {zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING}, zeq::SHARE_CAPTURE_ENGINE_STATUS_PAUSED);
    std::lock_guard<std::mutex> lock(SceneMutex());
    m_wake.notify_all();
    return result;
}

// Does not start over: the frame count goes on from before the pause, and no key frame is asked
// for.
int32_t ShareCapturer::Resume()
{
    const int32_t result =
        Transition("Resume", {zeq::SHARE_CAPTURE_ENGINE_STATUS_PAUSED}, zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING);
    std::lock_guard<std::mutex> lock(SceneMutex());
    m_wake.notify_all();
    return result;
}

int32_t ShareCapturer::SetSink(zeq::IShareCaptureEngineSink* sink)
{
    std::unique_lock<std::mutex> lock(SceneMutex());
    // A refused withdrawal keeps the sink, which the capturer goes on calling.
    if (const int32_t refused = sink ? 0 : TakeSinkWithdrawalRefusal())
        return Note("SetSink(null)", refused);
    m_pSink = sink;
    const int32_t result = Note(sink ? "SetSink(sink)" : "SetSink(null)");
    // Only a withdrawal waits. The wait releases the lock, so a sink call under way on another
    // thread can finish, and the caller gets its answer after that.
    if (!sink)
        WaitForSinkCallsLocked(lock);
    return result;
}

// Returns once the calling thread is the only one left in m_sinkCallers, at once when the list is
// empty. Leaving out its own entries is needed: a sink that calls Stop from inside a callback
// would otherwise wait for itself forever. With callers A and B, a call from A waits for B alone.
void ShareCapturer::WaitForSinkCallsLocked(std::unique_lock<std::mutex>& lock)
{
    const std::thread::id self = std::this_thread::get_id();
    m_sinkIdle.wait(lock, [&] {
        return std::all_of(m_sinkCallers.begin(), m_sinkCallers.end(), [&](std::thread::id id) { return id == self; });
    });
}

// The caller passes SceneMutex() locked. The order matters: ask the loop to quit, let waiting
// threads leave, let sink calls end, get rid of the thread, and only then delete.
void ShareCapturer::Destroy(ShareCapturer* capturer, std::unique_lock<std::mutex>& lock)
{
    const std::thread::id self = std::this_thread::get_id();
    capturer->m_bQuit = true;
    capturer->m_wake.notify_all();
    capturer->m_sinkIdle.notify_all();
    // Threads still waiting for notices go on using the capturer's members when they wake, so the
    // object has to outlast them.
    capturer->m_sinkIdle.wait(lock, [&] { return capturer->m_iNoticeWaiters == 0; });
    capturer->WaitForSinkCallsLocked(lock);
    if (capturer->m_thread.joinable()) {
        // A thread cannot join itself. On the capture thread the handle is handed on instead,
        // which leaves m_thread empty; destroying a std::thread that is still joinable would end
        // the process.
        if (capturer->m_thread.get_id() == self) {
            KeepOrphanThread(std::move(capturer->m_thread));
        } else {
            // The handle is moved out while the lock is still held. The lock must then be open
            // during the join, because the capture thread needs it to leave its loop and would
            // otherwise deadlock with this one.
            std::thread thread = std::move(capturer->m_thread);
            lock.unlock();
            thread.join();
            lock.lock();
        }
    }
    // Asked from inside a sink call: the capturer goes when that call is
    // back.
    const auto& callers = capturer->m_sinkCallers;
    if (std::find(callers.begin(), callers.end(), self) != callers.end()) {
        // The capturer's own code is still on this thread's stack and will use its members on the
        // way back. On the capture thread, CaptureLoop does the deletion after its loop.
        capturer->m_bDeleteOnExit = true;
        return;
    }
    delete capturer;
}

// Each round looks first for a quit, then for notices, then at the status, then at the time, and
// starts again after every wait, since anything may have changed while the lock was open.
void ShareCapturer::CaptureLoop()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(SceneMutex());
    m_captureThreadId = std::this_thread::get_id();
    Clock::time_point next = Clock::now();
    while (!m_bQuit) {
        // Notices come before the status check, because the one that reports a stop or a pause is
        // queued when the status no longer says capturing.
        if (!m_notices.empty()) {
            DeliverNoticesLocked(lock);
            continue;
        }
        if (m_eStatus != zeq::SHARE_CAPTURE_ENGINE_STATUS_CAPTURING || TheScene().manualFrames) {
            m_wake.wait(lock);
            // Makes a frame due as soon as capturing goes on, not after the rest of an interval
            // that began before the wait.
            next = Clock::now();
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now < next) {
            m_wake.wait_until(lock, next);
            continue;
        }
        // Counted from now and not from the last due time, so a slow frame puts off the next ones
        // and no burst follows. A rate of 5 gives 200000 microseconds and 30 gives 33333; above
        // 1000000 the interval is 0. CaptureRateLocked does not return 0, so the division holds.
        next = now + std::chrono::microseconds(1000000 / CaptureRateLocked());
        // Read while the lock is held. Any road but 0 passes null, and the frame then travels
        // without a library buffer.
        zeq::ShareFrameBufferFactory* factory = TheScene().frameRoad == 0 ? CurrentFrameFactory() : nullptr;
        // Other calls, and a sink that calls back into the capturer, need this lock while the
        // frame is under way.
        lock.unlock();
        static_cast<void>(CaptureOneFrame(factory, true));
        lock.lock();
    }
    // Set when Destroy was called from inside a sink call on this thread. The destructor needs the
    // lock, which is still held here, and no member may be touched afterwards.
    if (m_bDeleteOnExit)
        delete this;
}

// A rate of 0 is stored as given, and CaptureRateLocked then falls back to its default. The thread
// is not woken, so an interval already running keeps its length.
int32_t ShareCapturer::SetCaptureFps(uint32_t fps)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    m_settings["fps"] = fps;
    return Note("SetCaptureFps(" + std::to_string(fps) + ")");
}

int32_t ShareCapturer::SetCaptureMaxFrameSize(uint32_t width, uint32_t height)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    m_settings["maxWidth"] = width;
    m_settings["maxHeight"] = height;
    return Note("SetCaptureMaxFrameSize(" + std::to_string(width) + "," + std::to_string(height) + ")");
}

// Each use defines one whole method. #Name turns the method's name into the journal text, so
// renaming a method also changes what tests read back.
#define DESKCAST_WINDOW_TARGET(Name, set, add)                                                                         \
    int32_t ShareCapturer::Name(void* window)                                                                          \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(SceneMutex());                                                                \
        Update(set, reinterpret_cast<intptr_t>(window), add);                                                          \
        return Note(#Name "(" + Handle(window) + ")");                                                                 \
    }
// Takes the lock although no target is kept, because Note writes to the journal.
#define DESKCAST_UNSUPPORTED_TARGET(Name, Parameter, text)                                                             \
    int32_t ShareCapturer::Name(Parameter)                                                                             \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(SceneMutex());                                                                \
        return Note(#Name "(" + text + ")", kUnsupported);                                                             \
    }
#define DESKCAST_PROCESS_TARGET(Name, set, add)                                                                        \
    int32_t ShareCapturer::Name(uint32_t processId)                                                                    \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(SceneMutex());                                                                \
        Update(set, processId, add);                                                                                   \
        return Note(#Name "(" + std::to_string(processId) + ")");                                                      \
    }

// AddUnSharedWindow is not among these, as it has a limit to check first; it is written out below.
DESKCAST_WINDOW_TARGET(AddSharedWindow, m_sharedWindows, true)
DESKCAST_WINDOW_TARGET(RemoveSharedWindow, m_sharedWindows, false)
DESKCAST_WINDOW_TARGET(RemoveUnSharedWindow, m_unsharedWindows, false)
DESKCAST_WINDOW_TARGET(AddTransparentWindow, m_transparentWindows, true)
DESKCAST_WINDOW_TARGET(RemoveTransparentWindow, m_transparentWindows, false)
DESKCAST_PROCESS_TARGET(AddSharedProcess, m_sharedProcesses, true)
DESKCAST_PROCESS_TARGET(RemoveSharedProcess, m_sharedProcesses, false)
DESKCAST_PROCESS_TARGET(AddUnSharedProcess, m_unsharedProcesses, true)
DESKCAST_PROCESS_TARGET(RemoveUnSharedProcess, m_unsharedProcesses, false)
// The synthetic windows have no class names, and annotation windows no
// model in the synthetic desktop: these are refused and nothing is kept.
DESKCAST_UNSUPPORTED_TARGET(AddTesqaAnnotationWindow, void* window, Handle(window))
DESKCAST_UNSUPPORTED_TARGET(RemoveTesqaAnnotationWindow, void* window, Handle(window))
DESKCAST_UNSUPPORTED_TARGET(AddTesqaAnnotationWindowByClassName, const char* className, Text(className))
DESKCAST_UNSUPPORTED_TARGET(RemoveTesqaAnnotationWindowByClassName, const char* className, Text(className))
DESKCAST_UNSUPPORTED_TARGET(AddTesqaAnnotationProcess, uint32_t processId, std::to_string(processId))
DESKCAST_UNSUPPORTED_TARGET(RemoveTesqaAnnotationProcess, uint32_t processId, std::to_string(processId))
DESKCAST_UNSUPPORTED_TARGET(AddTransparentWindowByClassName, const char* className, Text(className))
DESKCAST_UNSUPPORTED_TARGET(RemoveTransparentWindowByClassName, const char* className, Text(className))

int32_t ShareCapturer::AddUnSharedWindow(void* window)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const std::string entry = "AddUnSharedWindow(" + Handle(window) + ")";
    const auto handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(window));
    const int32_t most = ExcludedWindowLimitLocked();
    // A limit of 0 means none. A window already excluded passes even when the set is full, since
    // it adds nothing: with a limit of 2 and two windows excluded, a third is refused but either
    // of the two answers 0 again.
    if (most > 0 && !m_unsharedWindows.count(handle) && m_unsharedWindows.size() >= static_cast<size_t>(most))
        return Note(entry, kTooManyExcluded);
    m_unsharedWindows.insert(handle);
    return Note(entry);
}

#undef DESKCAST_WINDOW_TARGET
#undef DESKCAST_PROCESS_TARGET
#undef DESKCAST_UNSUPPORTED_TARGET

int32_t ShareCapturer::SelectSharedDisplay(uint32_t displayId)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const std::string entry = "SelectSharedDisplay(" + std::to_string(displayId) + ")";
    // A display the desktop does not have is refused, and the one chosen
    // before stays chosen.
    if (!TheScene().FindDisplay(displayId))
        return Note(entry, kInvalid);
    m_bDisplaySelected = true;
    m_uDisplayId = displayId;
    return Note(entry);
}

int32_t ShareCapturer::SelectSharedDisplay(const char* displayName)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const std::string entry = "SelectSharedDisplay(\"" + Text(displayName) + "\")";
    // A display is known by the name its desktop source shows.
    for (const Display& display : TheScene().displays) {
        // Null is tested first, because comparing a std::string with a null pointer is undefined.
        // A null name thus matches no display and ends in kInvalid.
        if (!displayName || DisplayName(display.id) != displayName)
            continue;
        m_bDisplaySelected = true;
        m_uDisplayId = display.id;
        return Note(entry);
    }
    return Note(entry, kInvalid);
}

// Kept unchecked. A sequence other than 0 is by itself a target for Start; 0 takes that target
// away.
int32_t ShareCapturer::SetShareableContentFilterSeq(uint64_t sequence)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    m_uFilterSeq = sequence;
    return Note("SetShareableContentFilterSeq(" + std::to_string(sequence) + ")");
}

int32_t ShareCapturer::SetCaptureMode(uint32_t mode)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const std::string entry = "SetCaptureMode(" + std::to_string(mode) + ")";
    // The synthetic desktop is grabbed one way only, the system's default:
    // 0 or 1 as asked for, 9 or 10 as the library corrects them. A mode
    // that asks for another way is refused and the mode kept.
    if (mode != 0 && mode != 1 && mode != 9 && mode != 10)
        return Note(entry, kUnsupported);
    m_settings["mode"] = mode;
    return Note(entry);
}

int32_t ShareCapturer::SetBackgroundColor(int32_t colour)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    m_settings["background"] = colour;
    return Note("SetBackgroundColor(" + std::to_string(colour) + ")");
}

zeq::SHARE_CAPTURE_ENGINE_STATUS ShareCapturer::GetStatus()
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    return m_eStatus;
}

int32_t ShareCapturer::GetStatistics(zeq::_tagScreenShareCaptureStatistics& stats)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    stats = zeq::_tagScreenShareCaptureStatistics{};
    stats.uCapturedFrames = static_cast<uint32_t>(m_uCaptured);
    const double seconds = std::chrono::duration<double>(m_lastCapture - m_firstCapture).count();
    // Frames are counted but intervals are timed: 11 frames over 2 seconds are 10 intervals, so 5
    // per second. With fewer than two frames or no time between them the rate stays 0 and nothing
    // is divided by zero.
    if (m_uCaptured >= 2 && seconds > 0)
        stats.fCaptureFps = static_cast<float>(static_cast<double>(m_uCaptured - 1) / seconds);
    stats.iLastFrameWidth = m_iCapturedWidth;
    stats.iLastFrameHeight = m_iCapturedHeight;
    // Must come last, or the measured rate would overwrite the one a test has set.
    ApplyStatisticsOverride(m_statisticsOverride, TheScene().statistics, stats);
    return 0;
}

// Answers 5 when no rate was set or it was 0, so the result is at least 1, which CaptureLoop
// relies on when it divides by it.
int64_t ShareCapturer::CaptureRateLocked() const
{
    auto fps = m_settings.find("fps");
    return fps != m_settings.end() && fps->second > 0 ? fps->second : 5;
}

// A process counts when it was added directly or through an application source. Sharing one of its
// windows does not make it shared.
bool ShareCapturer::IsApplicationShared(uint32_t processId)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    if (m_sharedProcesses.count(processId))
        return true;
    for (const auto& source : m_vecSources)
        if (source.first == zeq::ShareSourceTypeApplication && source.second == processId)
            return true;
    return false;
}

bool ShareCapturer::IsWindowShared(void* window)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    return m_sharedWindows.count(reinterpret_cast<intptr_t>(window)) != 0;
}

bool ShareCapturer::IsDisplayShared(uint32_t displayId)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    if (m_bDisplaySelected && m_uDisplayId == displayId)
        return true;
    for (const auto& source : m_vecSources)
        if (source.first == zeq::ShareSourceTypeDesktop && source.second == displayId)
            return true;
    return false;
}

int32_t ShareCapturer::GetSharedAppCount(uint32_t* count)
{
    if (!count)
        return kInvalid;
    std::lock_guard<std::mutex> lock(SceneMutex());
    // The set merges both ways of sharing, so process 101 added directly and as a source counts
    // once. It holds 64-bit values because source ids are that wide.
    std::set<uint64_t> apps(m_sharedProcesses.begin(), m_sharedProcesses.end());
    for (const auto& source : m_vecSources)
        if (source.first == zeq::ShareSourceTypeApplication)
            apps.insert(source.second);
    *count = static_cast<uint32_t>(apps.size());
    return 0;
}

int32_t ShareCapturer::GetShareableContentFilterSeq(uint64_t* sequence)
{
    if (!sequence)
        return kInvalid;
    std::lock_guard<std::mutex> lock(SceneMutex());
    *sequence = m_uFilterSeq;
    return 0;
}

int32_t ShareCapturer::SetCaptureThreadCount(uint32_t count)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const std::string entry = "SetCaptureThreadCount(" + std::to_string(count) + ")";
    if (count > kMostCaptureThreads)
        return Note(entry, kInvalid);
    m_settings["threads"] = count;
    return Note(entry);
}

// 0, 1 and no setting all mean one worker. The narrowing loses nothing, as SetCaptureThreadCount
// refuses counts above 64.
uint32_t ShareCapturer::CaptureWorkersLocked() const
{
    auto threads = m_settings.find("threads");
    return threads != m_settings.end() && threads->second > 1 ? static_cast<uint32_t>(threads->second) : 1;
}

// 0 stands for no limit, also when the option was not set. CheckOptionLocked keeps negative values
// out, so callers may cast the result to an unsigned size.
int32_t ShareCapturer::ExcludedWindowLimitLocked() const
{
    auto it = m_options.find(kExcludedWindowLimitOption);
    if (it == m_options.end() || it->second.size() != 4)
        return 0;
    int32_t most = 0;
    std::memcpy(&most, it->second.data(), 4);
    return most;
}

namespace {
// The option's value as a number: 1 byte unsigned, 4 bytes signed.
std::string OptionValue(const void* value, uint32_t size)
{
    // SetOption and ShareConfig build their journal entry before they refuse a null value, so null
    // has to be handled here.
    if (!value)
        return "null";
    if (size == 1)
        return std::to_string(*static_cast<const uint8_t*>(value));
    if (size == 4) {
        int32_t v = 0;
        std::memcpy(&v, value, 4);
        return std::to_string(v);
    }
    return std::to_string(size) + " bytes";
}
} // namespace

int32_t ShareCapturer::SetOption(int32_t id, void* value, uint32_t size)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const std::string entry = "SetOption(" + std::to_string(id) + "," + OptionValue(value, size) + ")";
    if (!value || size == 0)
        return Note(entry, kInvalid);
    // Checked before anything is stored, so a refused option keeps its earlier value.
    const int32_t result = CheckOptionLocked(id, static_cast<const uint8_t*>(value), size);
    if (result != 0)
        return Note(entry, result);
    const auto* bytes = static_cast<const uint8_t*>(value);
    // The bytes are copied, so the caller's memory is needed only during the call.
    m_options[id].assign(bytes, bytes + size);
    // Option 3 asks for a key frame: the next frame is whole.
    if (id == 3 && std::any_of(bytes, bytes + size, [](uint8_t b) { return b != 0; }))
        m_bKeyFrame = true;
    return Note(entry);
}

int32_t ShareCapturer::CheckOptionLocked(int32_t id, const uint8_t* bytes, uint32_t size) const
{
    switch (id) {
    case 1: // the duplicate check
    case 3: // a whole next frame
        return size == 1 ? 0 : kInvalid;
    case 2: // window-based content
    case 4: // the menu bar left out
    case 5: // system animations off
    case 6: // magnifier exceptions caught
        // The synthetic desktop has no menu bar, animations or magnifier,
        // and grabs no window content apart from the screen: off is what
        // it does, on is refused.
        if (size != 1)
            return kInvalid;
        return bytes[0] == 0 ? 0 : kUnsupported;
    // 0 lifts the limit and is accepted at any time. With three windows excluded, 3 is accepted
    // and 2 is refused.
    case kExcludedWindowLimitOption: {
        if (size != 4)
            return kInvalid;
        int32_t most = 0;
        std::memcpy(&most, bytes, 4);
        if (most < 0)
            return kInvalid;
        // A limit below the windows already excluded is refused.
        return most == 0 || m_unsharedWindows.size() <= static_cast<size_t>(most) ? 0 : kTooManyExcluded;
    }
    case kContentTypeOption: {
        // The synthetic desktop is grabbed alike for text and for video:
        // every content type is what it does; the pacing that follows the
        // type is the library's.
        if (size != 4)
            return kInvalid;
        int32_t type = 0;
        std::memcpy(&type, bytes, 4);
        return type >= kContentUnknown && type <= kContentVideo ? 0 : kInvalid;
    }
    default:
        // Ids not listed above are not stored, so SettingLocked reports them as not given.
        return kUnsupported;
    }
}

int32_t ShareCapturer::ShareConfig(zeq::ZeqShareConfigOption option, void* value, uint32_t size)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    const std::string entry =
        "ShareConfig(" + std::to_string(static_cast<int32_t>(option)) + "," + OptionValue(value, size) + ")";
    if (!value || size == 0)
        return Note(entry, kInvalid);
    const auto* bytes = static_cast<const uint8_t*>(value);
    // Any id and size is kept as raw bytes, without the checks that SetOption makes; a later value
    // replaces the earlier one.
    m_shareConfig[static_cast<int32_t>(option)].assign(bytes, bytes + size);
    return Note(entry);
}

int32_t ShareCapturer::CopySharedRegionForRemoteControl(void** region)
{
    if (!region)
        return kInvalid;
    *region = nullptr;
    return kNothingDone;
}

// The report is always empty: a usable buffer gets just the terminator, a null or zero-sized one
// is left alone, and the answer is 0 either way.
int32_t ShareCapturer::GetShareHostCrashReport(char* buffer, uint32_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return 0;
}

int32_t ShareCapturer::SelectSharedPortion(zeq::TAVRect* portion)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    if (!portion)
        return Note("SelectSharedPortion(null)", kInvalid);
    m_bPortionSelected = true;
    // The rectangle is copied as given, without a check of its edges, so an empty one counts as a
    // target too.
    m_rcPortion = *portion;
    return Note("SelectSharedPortion(" + std::to_string(portion->left) + "," + std::to_string(portion->top) + "," +
                std::to_string(portion->right) + "," + std::to_string(portion->bottom) + ")");
}

int32_t ShareCapturer::InitConfig(uint32_t callId, zeq::ZeqSessionType sessionType, int32_t value)
{
    std::lock_guard<std::mutex> lock(SceneMutex());
    // Lets SettingLocked tell a configuration of zeros from none at all.
    m_bConfigured = true;
    m_uCallId = callId;
    m_iSessionType = static_cast<int32_t>(sessionType);
    m_iConfigValue = value;
    return Note("InitConfig(" + std::to_string(callId) + "," + std::to_string(m_iSessionType) + "," +
                std::to_string(value) + ")");
}

std::string ShareCapturer::JournalLocked() const
{
    std::string text;
    for (const std::string& entry : m_journal)
        text += entry + "\n";
    return text;
}

// The two prefixed families come first, then values kept in members, and what remains is looked up
// in m_settings. False means not given, which a test can tell apart from a stored 0.
bool ShareCapturer::SettingLocked(const std::string& name, int64_t& value) const
{
    if (name.compare(0, 6, "option") == 0) {
        // "option7" skips the six letters and looks up id 7.
        auto it = m_options.find(std::atoi(name.c_str() + 6));
        if (it == m_options.end() || it->second.empty())
            return false;
        if (it->second.size() >= 4) {
            int32_t v = 0;
            std::memcpy(&v, it->second.data(), 4);
            value = v;
        } else {
            value = it->second[0];
        }
        return true;
    }
    if (name.compare(0, 11, "shareConfig") == 0) {
        auto it = m_shareConfig.find(std::atoi(name.c_str() + 11));
        if (it == m_shareConfig.end() || it->second.empty())
            return false;
        // Starting from zero fills the bytes a shorter value lacks. A 4-byte value then goes
        // through int32_t to get its sign back: four bytes of 0xFF read 4294967295 here on a
        // little-endian machine and come out as -1.
        int64_t v = 0;
        std::memcpy(&v, it->second.data(), std::min<size_t>(it->second.size(), sizeof(v)));
        value = it->second.size() == 4 ? static_cast<int32_t>(v) : v;
        return true;
    }
    if (name == "callId" || name == "sessionType" || name == "configValue") {
        if (!m_bConfigured)
            return false;
        value = name == "callId" ? m_uCallId : (name == "sessionType" ? m_iSessionType : m_iConfigValue);
        return true;
    }
    if (name == "workers") {
        value = m_uLastWorkers;
        // 0 means no frame has been painted yet, which is reported as not given.
        return m_uLastWorkers != 0;
    }
    if (name == "keyFrame") {
        value = m_bKeyFrame ? 1 : 0;
        return true;
    }
    if (name == "status") {
        value = m_eStatus;
        return true;
    }
    if (name == "sink") {
        value = m_pSink ? 1 : 0;
        return true;
    }
    auto it = m_settings.find(name);
    if (it == m_settings.end())
        return false;
    value = it->second;
    return true;
}

} // namespace deskcast

extern "C" {

// "DeskcastTesting_RefuseNextSinkWithdrawals": the next `count` SetSink(null)
// calls of any capturer answer `code` and keep the sink; answers how many
// refusals armed before were not used up.
__attribute__((visibility("default"))) int DeskcastTesting_RefuseNextSinkWithdrawals(int count, int32_t code)
{
    // The code is stored before the count, so a thread that sees the new count also sees its code.
    // The exchange returns what was left: after arming 3 and using one, arming again answers 2.
    deskcast::g_nWithdrawalRefusal.store(code);
    return deskcast::g_nRefusedWithdrawals.exchange(count);
}

} // extern "C"
