#pragma once
#include <string>
#include <vector>

// Test controls of the corekit stand-in. Not for production callers.
namespace corekit {
namespace testing {

struct TraceRecord {
    unsigned long level;
    std::string module;
    std::string text;
};

// Records every line written while it lives (one capture at a time).
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<TraceRecord> Lines() const;
    // True when some captured line has exactly this text.
    bool Has(const std::string& text) const;
    // True when some captured line contains this fragment.
    bool Contains(const std::string& fragment) const;
    void Clear();
};

// The next `count` calls of CRkMutexThreadRecursive::Lock (any mutex) fail
// without taking the lock.
void FailNextLocks(int count = 1);

// The next `count` calls of read_wall_clock fail.
void FailNextWallClockReads(int count = 1);

// Convenience over set_mock_time; ClearMockTime() returns to the real clock.
void SetMockTime(unsigned long long t);
void ClearMockTime();

// One ordered record of calls into the sibling frameworks, shared by every
// stand-in and by the test's own fakes, so that a test can check the order of
// calls across frameworks. Entries are kept only while a journal lives (one
// at a time).
class CallJournal {
public:
    CallJournal();
    ~CallJournal();
    CallJournal(const CallJournal&) = delete;
    CallJournal& operator=(const CallJournal&) = delete;

    std::vector<std::string> Calls() const;
    void Clear();
};
// Appends an entry when a journal lives; does nothing otherwise.
void RecordCall(const std::string& entry);
// Whether a journal lives, so that a caller on a hot path builds its entry
// only then.
bool JournalActive();

// Library loading controls. A hidden name makes zeq_get_proc_address answer
// null for it; an overridden module path replaces what zeq_get_module_path
// answers (an empty text makes it fail).
void HideProcAddress(const std::string& name);
void OverrideModulePath(const std::string& directory);
void ClearModuleControls();
// Number of zeq_free_library_s calls that unloaded a library.
int FreedLibraryCount();

// Number of RkRidoInit calls not yet matched by RkRidoCleanup.
int RidoInitDepth();

// Thread 0 (corekit/thread.h). By default it is a real thread, started on
// the first GetThread(0), that runs posted events in posting order.
enum class Thread0Mode {
    Worker,  // a real thread runs the events (the default)
    Manual,  // events wait until RunThread0Queue runs them on the caller's thread
    Absent,  // GetThread(0) answers null
    NoQueue, // thread 0 exists but has no event queue
};
// Leaving Worker lets the worker run what is queued and joins it first.
// Events queued in Manual mode wait for the next RunThread0Queue or for a
// switch to Worker.
void SetThread0Mode(Thread0Mode mode);
// Manual mode: runs the queued events, and those they post, on the calling
// thread until the queue is empty, and fires, once each, the timers of
// thread 0 whose due time the clock has reached (the events those ticks post
// run too). The number of events run and ticks fired; 0 in the other modes.
int RunThread0Queue();
// Worker mode: returns once every event posted so far has run.
void WaitThread0Idle();
// Events posted and not yet run.
int PendingThread0Events();
// The next `count` posts to thread 0 fail; their events are disposed of unrun.
void FailNextThread0Posts(int count = 1);

// Shared threads by name (ARkThreadSingletonFactory, corekit/thread.h). Each
// name has the modes of thread 0, Worker by default: in Manual mode the
// events and timers of the name wait for RunSingletonThreadQueue on the
// test's thread, and a SendEvent from a thread that is not the queue's runs
// the queue up to and including that event on the calling thread; in Absent
// mode GetSingletonThread fails; in NoQueue mode the thread has no queue. A
// mode may be set before the name's first user; leaving Worker lets the
// worker run what is queued and joins it first.
void SetSingletonThreadMode(const std::string& name, Thread0Mode mode);
// As RunThread0Queue, for the thread of `name`; 0 for a name never used.
int RunSingletonThreadQueue(const std::string& name);
// Worker mode: returns once every event posted to `name` so far has run and
// no tick runs.
void WaitSingletonThreadIdle(const std::string& name);
int PendingSingletonThreadEvents(const std::string& name);
// Users that hold the thread of `name` (GetSingletonThread calls not yet
// given back).
int SingletonThreadUsers(const std::string& name);
// True while a real thread of `name` runs.
bool SingletonThreadRunning(const std::string& name);
// The next `count` posts to the thread of `name` fail; their events are
// disposed of unrun.
void FailNextSingletonThreadPosts(const std::string& name, int count = 1);

// The next `count` calls of IRkEventQueue::SendEvent (any queue) fail; their
// events are disposed of unrun.
void FailNextSendEvents(int count = 1);
// The next `count` calls of CRkTimerWrapperID::Schedule fail (the timer
// stays as it was) or of CRkTimerWrapperID::Cancel fail (the timer runs on).
void FailNextSchedules(int count = 1);
void FailNextCancels(int count = 1);
// Timers scheduled now on every thread of the framework.
int ScheduledTimerCount();

// Task threads (corekit/task_thread.h). Each has the Worker and Manual
// modes of thread 0: the mode applies to the live task threads and to those
// made from now on (Worker by default). In Manual mode a SendEvent from a
// thread that is not the queue's runs the queue up to and including that
// event on the calling thread.
void SetTaskThreadMode(Thread0Mode mode);
// As RunThread0Queue, for every live task thread named `name`.
int RunTaskThreadQueue(const std::string& name);
// Worker mode: returns once every live task thread of `name` has run what
// was posted to it so far and no tick runs.
void WaitTaskThreadIdle(const std::string& name);
// The next `count` CreateUserTaskThread calls fail.
void FailNextTaskThreadCreations(int count = 1);
// The next `count` PostEvent calls to any task thread fail; their events
// are disposed of unrun.
void FailNextTaskThreadPosts(int count = 1);
// Task threads made and not yet destroyed.
int LiveTaskThreadCount();

// While set, RkGetSingletonMutex answers null (singletons are not made).
void FailSingletonMutex(bool fail);
// Destroys the framework's singletons now, newest first, as the last
// RkRidoCleanup does.
void RunSingletonCleanUp();

// Makes the operating-system version query answer as macOS major.minor
// would; ClearMacOSVersion returns to the real system (not macOS).
void SetMacOSVersion(int major, int minor);
void ClearMacOSVersion();

} // namespace testing
} // namespace corekit
