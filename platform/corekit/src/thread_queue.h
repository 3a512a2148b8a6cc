#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corekit/testing.h"
#include "corekit/thread.h"
#include "timer_entry.h"

namespace corekit {
namespace detail {

// The framework's clock in microseconds: the test clock when it is set,
// else the tick clock.
long long ClockNowUs();

// One thread of the framework with its event queue and its timers: thread 0
// (permanent, open for the whole process) or a shared thread of a name (open
// from its first user to its last). In Worker mode a thread of its own runs
// the events and fires the timers, started when there is first work for it;
// in Manual mode the test runs them on its own thread. Only one thread runs
// the queue's work at a time (the runner), so events and ticks never
// overlap. Queues are never destroyed, so that a thread pointer kept too
// long still finds one (which refuses work once closed).
class CRkThreadQueue final : public IRkThread, public IRkEventQueue {
public:
    explicit CRkThreadQueue(bool permanent);
    CRkThreadQueue(const CRkThreadQueue&) = delete;
    CRkThreadQueue& operator=(const CRkThreadQueue&) = delete;

    IRkEventQueue* GetEventQueue() override;
    int PostEvent(IRkEvent* event, int priority, int flags) override;
    int SendEvent(IRkEvent* event, int flags) override;

    // The queue whose event or tick runs on the calling thread, or null.
    static CRkThreadQueue* Current();

    // Users of a shared thread. AddUser fails in Absent mode; the last
    // RemoveUser runs what is queued, stops the thread and drops its timers.
    [[nodiscard]] bool AddUser();
    [[nodiscard]] bool RemoveUser();
    int Users();

    // Timers; AddTimer fails when the queue is closed or cannot run.
    [[nodiscard]] bool AddTimer(const std::shared_ptr<TimerEntry>& entry, long long firstDueUs);
    // Once this returns the entry fires no more (see CRkTimerWrapperID::Cancel).
    void CancelTimer(const std::shared_ptr<TimerEntry>& entry);
    [[nodiscard]] bool IsTimerScheduled(const std::shared_ptr<TimerEntry>& entry);
    int TimerCount();
    // The test clock moved: due times are looked at again.
    void ClockChanged();

    // Test controls (corekit/testing.h).
    bool Exists();
    void SetMode(testing::Thread0Mode mode);
    int RunQueue();
    void WaitIdle();
    int Pending();
    bool WorkerRunning();
    void FailNextPosts(int count) { m_failPosts.store(count); }

    // Task threads (corekit/task_thread.h). The OS name a worker started
    // from now on gives its thread.
    void SetName(const std::string& name);
    // Opens the queue for one owner.
    [[nodiscard]] bool Open();
    // Closes the queue: events not yet run are disposed of unrun (a
    // SendEvent waiting for one of them fails), timers are dropped, and the
    // worker ends after the event or tick it runs now.
    void CloseAndDispose();
    // Waits for the worker to end; false when called on the worker itself
    // (it is let go and ends by itself).
    [[nodiscard]] bool JoinWorker();

private:
    struct Queued {
        IRkEvent* event;
        uint64_t ticket;
    };

    [[nodiscard]] bool AcceptsWorkLocked() const;
    [[nodiscard]] bool CanRunLocked() const;
    // Queues the event and wakes whoever runs the queue; false (the event
    // not queued) when the queue takes no work.
    [[nodiscard]] bool EnqueueLocked(IRkEvent* event, uint64_t& ticket);
    // Waits until no other thread runs the queue, then runs it.
    void ClaimRunner(std::unique_lock<std::mutex>& lock);
    // As ClaimRunner; false (nothing claimed) when the calling thread runs
    // the queue already.
    [[nodiscard]] bool ClaimRunnerIfFree(std::unique_lock<std::mutex>& lock);
    void ReleaseRunner();
    // Runs the first queued event without holding the lock (runner only).
    void RunFront(std::unique_lock<std::mutex>& lock);
    // Fires one tick of `entry` without holding the lock (runner only).
    void FireTimer(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TimerEntry>& entry, long long now);
    // A scheduled timer that is due at `now` and not in `skip`, or null.
    [[nodiscard]] std::shared_ptr<TimerEntry>
    DueTimerLocked(long long now, const std::vector<std::shared_ptr<TimerEntry>>& skip) const;
    [[nodiscard]] long long EarliestDueLocked() const;
    void RemoveTimerLocked(TimerEntry* entry);
    void DropTimersLocked();
    // Runs events (and ticks with `withTimers`) on the calling thread until
    // `done` answers true or there is nothing left; the number run.
    template <class Done>
    int RunHereLocked(std::unique_lock<std::mutex>& lock, bool withTimers, Done done);

    [[nodiscard]] bool StartWorkerLocked();
    // Lets the worker run what is queued, then joins it (or lets it go when
    // called on the worker itself).
    void StopWorker(std::unique_lock<std::mutex>& lock);
    void WorkerLoop(std::shared_ptr<bool> stop);

    const bool m_bPermanent;
    std::mutex m_mutex;
    std::condition_variable m_wake;    // the worker: work, a stop or the clock
    std::condition_variable m_changed; // events done, ticks done, runner free, idle
    std::deque<Queued> m_events;
    std::vector<std::shared_ptr<TimerEntry>> m_timers;
    testing::Thread0Mode m_eMode = testing::Thread0Mode::Worker;
    bool m_bOpen;
    int m_iUsers = 0;
    std::thread m_worker;
    std::thread::id m_workerId;
    std::shared_ptr<bool> m_workerStop;
    std::thread::id m_runner; // the thread running the queue's work now
    int m_iRunning = 0;       // events and ticks running now
    uint64_t m_uNextTicket = 0;
    uint64_t m_uCompleted = 0; // events run, in ticket order
    std::atomic<int> m_failPosts{0};
    std::string m_name;
    // Tickets disposed of unrun by CloseAndDispose: [from, to).
    uint64_t m_uDisposedFrom = 0;
    uint64_t m_uDisposedTo = 0;
};

// Every queue of the process, for the clock and the timer count.
void RegisterQueue(CRkThreadQueue* queue);
void NotifyClockChanged();
int CountTimers();

// The injected failures of SendEvent, Schedule and Cancel.
std::atomic<int>& PendingSendEventFailures();
std::atomic<int>& PendingScheduleFailures();
std::atomic<int>& PendingCancelFailures();

// Thread 0's queue.
CRkThreadQueue& Thread0Queue();

} // namespace detail
} // namespace corekit
