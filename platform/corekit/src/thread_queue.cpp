/*
 * Runs events and timer ticks on a worker thread or on a caller's thread, with one mutex per queue
 * guarding its state. PostEvent and SendEvent go through EnqueueLocked, which gives the event a
 * ticket and starts the worker if needed; RunFront later fires it and sets m_uCompleted past that
 * ticket, which a waiting sender looks for. Work is run by whoever holds m_runner, so a worker and
 * a helping caller take turns. Callbacks run with the mutex released, so queue state must be read
 * again after them.
 */
#include "thread_queue.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>

#include <pthread.h>

#include "corekit/clock.h"
#include "testing_state.h"

namespace corekit {
namespace detail {

using testing::Thread0Mode;

namespace {

thread_local CRkThreadQueue* t_currentQueue = nullptr;

// Marks the calling thread as running the work of `queue` while it lives.
class CurrentQueueScope {
public:
    // Saves the earlier value instead of assuming null, because scopes nest: an event of one queue
    // can call SendEvent on a Manual queue and run that queue's events on the same thread.
    explicit CurrentQueueScope(CRkThreadQueue* queue) : m_saved(t_currentQueue) { t_currentQueue = queue; }
    ~CurrentQueueScope() { t_currentQueue = m_saved; }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

private:
    CRkThreadQueue* m_saved;
};

void Fire(IRkEvent* event)
{
    event->OnEventFire();
    event->OnDestorySelf();
}

constexpr long long kNoDue = std::numeric_limits<long long>::max();

struct QueueRegistry {
    std::mutex mutex;
    std::vector<CRkThreadQueue*> queues;
};

QueueRegistry& Registry()
{
    static auto* registry = new QueueRegistry();
    return *registry;
}

// Hands out a copy, so the registry lock is released before a caller takes a queue's own lock.
std::vector<CRkThreadQueue*> AllQueues()
{
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.queues;
}

} // namespace

long long ClockNowUs()
{
    const unsigned long long mock = get_mock_time();
    return mock != kMockTimeUnset ? static_cast<long long>(mock) : tick_policy::now();
}

void RegisterQueue(CRkThreadQueue* queue)
{
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.queues.push_back(queue);
}

void NotifyClockChanged()
{
    for (CRkThreadQueue* queue : AllQueues())
        queue->ClockChanged();
}

int CountTimers()
{
    int count = 0;
    for (CRkThreadQueue* queue : AllQueues())
        count += queue->TimerCount();
    return count;
}

std::atomic<int>& PendingSendEventFailures()
{
    static std::atomic<int> pending{0};
    return pending;
}

std::atomic<int>& PendingScheduleFailures()
{
    static std::atomic<int> pending{0};
    return pending;
}

std::atomic<int>& PendingCancelFailures()
{
    static std::atomic<int> pending{0};
    return pending;
}

CRkThreadQueue& Thread0Queue()
{
    // Never destroyed, so that work handed over late in the process still
    // finds it.
    static auto* queue = new CRkThreadQueue(true);
    return *queue;
}

// A permanent queue takes work from the start; any other refuses it until AddUser or Open sets
// m_bOpen.
CRkThreadQueue::CRkThreadQueue(bool permanent) : m_bPermanent(permanent), m_bOpen(permanent) { RegisterQueue(this); }

CRkThreadQueue* CRkThreadQueue::Current() { return t_currentQueue; }

IRkEventQueue* CRkThreadQueue::GetEventQueue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eMode == Thread0Mode::NoQueue ? nullptr : this;
}

// Takes over a non-null event whatever the outcome: on refusal it is given up here, so the caller
// must not release it after -1. That happens outside the lock, so the event may call the queue
// again.
int CRkThreadQueue::PostEvent(IRkEvent* event, int /*priority*/, int /*flags*/)
{
    if (!event)
        return -1;
    bool queued = false;
    if (!TakePendingFailure(m_failPosts)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        uint64_t ticket = 0;
        queued = EnqueueLocked(event, ticket);
    }
    if (!queued) {
        event->OnDestorySelf();
        return -1;
    }
    return 0;
}

int CRkThreadQueue::SendEvent(IRkEvent* event, int /*flags*/)
{
    if (!event)
        return -1;
    if (TakePendingFailure(PendingSendEventFailures())) {
        event->OnDestorySelf();
        return -1;
    }
    if (Current() == this) {
        // On the queue's own thread: waiting for the queue would wait for
        // the caller itself.
        Fire(event);
        return 0;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    uint64_t ticket = 0;
    if (!EnqueueLocked(event, ticket)) {
        lock.unlock();
        event->OnDestorySelf();
        return -1;
    }
    // The event has run once m_uCompleted is above its ticket. With ticket 5 and m_uCompleted at
    // 3, events 3, 4 and 5 run and the mark reaches 6.
    while (m_uCompleted <= ticket) {
        if (ticket >= m_uDisposedFrom && ticket < m_uDisposedTo)
            return -1; // disposed of unrun by CloseAndDispose
        // Without a worker nobody else may come to run the event, so the sender takes the free
        // runner role and runs the queue up to its own ticket, earlier events included.
        if (m_eMode != Thread0Mode::Worker && m_runner == std::thread::id()) {
            ClaimRunner(lock);
            RunHereLocked(lock, false, [this, ticket] { return m_uCompleted > ticket; });
            ReleaseRunner();
            continue;
        }
        m_changed.wait(lock);
    }
    return 0;
}

bool CRkThreadQueue::AddUser()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_eMode == Thread0Mode::Absent)
        return false;
    ++m_iUsers;
    m_bOpen = true;
    return true;
}

bool CRkThreadQueue::RemoveUser()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_bPermanent || m_iUsers <= 0)
        return false;
    if (--m_iUsers > 0)
        return true;
    // Closed before the worker is stopped, so no new work gets in while it drains.
    m_bOpen = false;
    StopWorker(lock);
    if (Current() != this && !m_events.empty()) {
        // No worker ran them: the last user runs them here.
        const bool claimed = ClaimRunnerIfFree(lock);
        RunHereLocked(lock, false, [] { return false; });
        if (claimed)
            ReleaseRunner();
    }
    // The lock was released while the worker was joined or events ran, and AddUser may have opened
    // the queue again; its new timers must then survive.
    if (!m_bOpen)
        DropTimersLocked();
    m_changed.notify_all();
    return true;
}

int CRkThreadQueue::Users()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iUsers;
}

bool CRkThreadQueue::AddTimer(const std::shared_ptr<TimerEntry>& entry, long long firstDueUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bOpen || (m_eMode != Thread0Mode::Worker && m_eMode != Thread0Mode::Manual))
        return false;
    entry->dueUs = firstDueUs;
    entry->scheduled = true;
    m_timers.push_back(entry);
    if (m_eMode == Thread0Mode::Worker && !StartWorkerLocked()) {
        m_timers.pop_back();
        entry->scheduled = false;
        return false;
    }
    m_wake.notify_all();
    return true;
}

// Removing the entry stops later ticks, but one may be running already, so the call waits for it,
// except from inside that tick, where it would wait for itself. A caller must not hold a lock that
// OnTimer needs.
void CRkThreadQueue::CancelTimer(const std::shared_ptr<TimerEntry>& entry)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (entry->scheduled)
        RemoveTimerLocked(entry.get());
    if (entry->firing && entry->firingThread != std::this_thread::get_id())
        m_changed.wait(lock, [&entry] { return !entry->firing; });
}

bool CRkThreadQueue::IsTimerScheduled(const std::shared_ptr<TimerEntry>& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return entry->scheduled;
}

int CRkThreadQueue::TimerCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_timers.size());
}

void CRkThreadQueue::ClockChanged()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake.notify_all();
}

bool CRkThreadQueue::Exists()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eMode != Thread0Mode::Absent;
}

// Entering Worker mode starts a thread at once only if an open queue already holds work; otherwise
// the next event or timer starts it.
void CRkThreadQueue::SetMode(Thread0Mode mode)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_eMode = mode;
    if (mode != Thread0Mode::Worker) {
        StopWorker(lock);
    } else if (m_bOpen && (!m_events.empty() || !m_timers.empty()) && StartWorkerLocked()) {
        m_wake.notify_all();
    }
    m_changed.notify_all();
}

int CRkThreadQueue::RunQueue()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_eMode != Thread0Mode::Manual)
        return 0;
    const bool claimed = ClaimRunnerIfFree(lock);
    const int ran = RunHereLocked(lock, true, [this] { return m_eMode != Thread0Mode::Manual; });
    if (claimed)
        ReleaseRunner();
    return ran;
}

// Scheduled timers do not count as work, or a repeating one would keep this waiting; a tick that
// is running does count. Outside Worker mode it returns at once.
void CRkThreadQueue::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_eMode != Thread0Mode::Worker || (m_events.empty() && m_iRunning == 0); });
}

int CRkThreadQueue::Pending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_events.size());
}

bool CRkThreadQueue::WorkerRunning()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_worker.joinable();
}

bool CRkThreadQueue::EnqueueLocked(IRkEvent* event, uint64_t& ticket)
{
    if (!m_bOpen)
        return false;
    // If the worker cannot be started, the event and its ticket are both taken back, so tickets
    // keep no gaps. The lock is held throughout, so no other event can have taken the next ticket.
    ticket = m_uNextTicket++;
    m_events.push_back(Queued{event, ticket});
    if (m_eMode == Thread0Mode::Worker && !StartWorkerLocked()) {
        m_events.pop_back();
        --m_uNextTicket;
        return false;
    }
    m_wake.notify_all();
    return true;
}

void CRkThreadQueue::ClaimRunner(std::unique_lock<std::mutex>& lock)
{
    const std::thread::id self = std::this_thread::get_id();
    m_changed.wait(lock, [this] { return m_runner == std::thread::id(); });
    m_runner = self;
}

// Lets an event call RunQueue on the queue that is running it, where waiting for the runner would
// never end. On false the outer run keeps the role, so the caller must not release it.
bool CRkThreadQueue::ClaimRunnerIfFree(std::unique_lock<std::mutex>& lock)
{
    if (m_runner == std::this_thread::get_id())
        return false; // already running the queue further up this thread
    ClaimRunner(lock);
    return true;
}

void CRkThreadQueue::ReleaseRunner()
{
    m_runner = std::thread::id();
    m_changed.notify_all();
}

// Needs a non-empty queue and the lock held. m_iRunning tells WaitIdle that work goes on although
// the event has left the queue.
void CRkThreadQueue::RunFront(std::unique_lock<std::mutex>& lock)
{
    const Queued queued = m_events.front();
    m_events.pop_front();
    ++m_iRunning;
    lock.unlock();
    {
        CurrentQueueScope scope(this);
        Fire(queued.event);
    }
    lock.lock();
    --m_iRunning;
    m_uCompleted = queued.ticket + 1;
    m_changed.notify_all();
}

void CRkThreadQueue::FireTimer(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TimerEntry>& entry,
                               long long now)
{
    entry->firing = true;
    entry->firingThread = std::this_thread::get_id();
    // A count of 1 drops to 0 and leaves the list before the callback, so the timer is already
    // unscheduled inside its last tick. A count that starts at 0 skips the decrement and repeats.
    if (entry->remaining > 0 && --entry->remaining == 0) {
        RemoveTimerLocked(entry.get());
    } else {
        // The next tick one interval after this one was due; a tick that
        // came late does not make the following ones bunch up.
        long long next = entry->dueUs + entry->intervalUs;
        // With interval 100 and due time 1000, a tick at 1030 sets the next to 1100, while a tick
        // at 1250 has missed 1100 and sets 1350.
        if (next <= now)
            next = now + entry->intervalUs;
        entry->dueUs = next;
    }
    ++m_iRunning;
    lock.unlock();
    {
        CurrentQueueScope scope(this);
        entry->sink->OnTimer(entry->timer);
    }
    lock.lock();
    --m_iRunning;
    entry->firing = false;
    m_changed.notify_all();
}

// Picks the earliest due timer; on equal due times the one listed first wins.
std::shared_ptr<TimerEntry> CRkThreadQueue::DueTimerLocked(long long now,
                                                           const std::vector<std::shared_ptr<TimerEntry>>& skip) const
{
    std::shared_ptr<TimerEntry> due;
    for (const auto& entry : m_timers) {
        if (entry->dueUs > now || (due && due->dueUs <= entry->dueUs))
            continue;
        if (std::find(skip.begin(), skip.end(), entry) != skip.end())
            continue;
        due = entry;
    }
    return due;
}

long long CRkThreadQueue::EarliestDueLocked() const
{
    long long earliest = kNoDue;
    for (const auto& entry : m_timers)
        earliest = std::min(earliest, entry->dueUs);
    return earliest;
}

void CRkThreadQueue::RemoveTimerLocked(TimerEntry* entry)
{
    entry->scheduled = false;
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [entry](const std::shared_ptr<TimerEntry>& e) { return e.get() == entry; }),
                   m_timers.end());
}

void CRkThreadQueue::DropTimersLocked()
{
    for (const auto& entry : m_timers)
        entry->scheduled = false;
    m_timers.clear();
}

// Events go before ticks, and a timer fires at most once per call. Without the `fired` list a
// timer with interval 0, due again at `now`, could keep the loop going for ever.
template <class Done>
int CRkThreadQueue::RunHereLocked(std::unique_lock<std::mutex>& lock, bool withTimers, Done done)
{
    int ran = 0;
    std::vector<std::shared_ptr<TimerEntry>> fired;
    while (!done()) {
        if (!m_events.empty()) {
            RunFront(lock);
            ++ran;
            continue;
        }
        if (!withTimers)
            break;
        const long long now = ClockNowUs();
        std::shared_ptr<TimerEntry> due = DueTimerLocked(now, fired);
        if (!due)
            break;
        fired.push_back(due);
        FireTimer(lock, due, now);
        ++ran;
    }
    return ran;
}

bool CRkThreadQueue::StartWorkerLocked()
{
    if (m_worker.joinable())
        return true;
    // Each worker has a stop flag of its own: one let go by StopWorker may still be draining when
    // its successor starts, and must go on seeing its own stop.
    auto stop = std::make_shared<bool>(false);
    try {
        m_worker = std::thread([this, stop, name = m_name] {
            // Linux takes at most 15 characters and a closing null as a thread name and refuses
            // longer ones, hence the cut.
            if (!name.empty())
                pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            WorkerLoop(stop);
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_workerStop = std::move(stop);
    return true;
}

void CRkThreadQueue::StopWorker(std::unique_lock<std::mutex>& lock)
{
    if (!m_worker.joinable())
        return;
    *m_workerStop = true;
    m_workerStop.reset();
    // Moved out so that m_worker is no longer joinable and another worker can be started while
    // this one is being joined.
    std::thread worker = std::move(m_worker);
    m_wake.notify_all();
    m_changed.notify_all();
    if (worker.get_id() == std::this_thread::get_id()) {
        // Stopped from one of its own events: it finishes what is queued
        // and ends by itself.
        worker.detach();
        return;
    }
    // The worker needs the lock to drain and finish, so joining with it held would never end.
    lock.unlock();
    worker.join();
    lock.lock();
}

void CRkThreadQueue::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_name = name;
}

bool CRkThreadQueue::Open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_eMode == Thread0Mode::Absent)
        return false;
    m_bOpen = true;
    return true;
}

void CRkThreadQueue::CloseAndDispose()
{
    std::deque<Queued> disposed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = false;
        // Taken out under the lock but given up after it, since OnDestorySelf may call back into
        // the queue.
        disposed.swap(m_events);
        if (!disposed.empty()) {
            // Queued tickets follow each other without gaps, so the two ends describe them all: 4,
            // 5 and 6 give [4, 7).
            m_uDisposedFrom = disposed.front().ticket;
            m_uDisposedTo = disposed.back().ticket + 1;
        }
        DropTimersLocked();
        if (m_workerStop)
            *m_workerStop = true;
        m_wake.notify_all();
        m_changed.notify_all();
    }
    for (const Queued& queued : disposed)
        queued.event->OnDestorySelf();
}

bool CRkThreadQueue::JoinWorker()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Worked out first, because StopWorker moves m_worker away.
    const bool self = m_worker.joinable() && m_worker.get_id() == std::this_thread::get_id();
    StopWorker(lock);
    return !self;
}

void CRkThreadQueue::WorkerLoop(std::shared_ptr<bool> stop)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        if (m_runner != std::thread::id() && m_runner != self) {
            m_changed.wait(lock);
            continue;
        }
        if (!m_events.empty()) {
            m_runner = self;
            RunFront(lock);
            ReleaseRunner();
            continue;
        }
        // Looked at after the events and before the timers: a stopped worker still runs what is
        // queued but starts no further tick.
        if (*stop)
            return;
        const long long now = ClockNowUs();
        if (std::shared_ptr<TimerEntry> due = DueTimerLocked(now, {})) {
            m_runner = self;
            FireTimer(lock, due, now);
            ReleaseRunner();
            continue;
        }
        // No timer is due at this point, so `earliest` lies after `now` and the timed wait is
        // positive. New work or a stop wakes it sooner.
        const long long earliest = EarliestDueLocked();
        if (earliest == kNoDue || get_mock_time() != kMockTimeUnset)
            m_wake.wait(lock); // the test clock moves only when told to
        else
            m_wake.wait_for(lock, std::chrono::microseconds(earliest - now));
    }
}

} // namespace detail
} // namespace corekit
