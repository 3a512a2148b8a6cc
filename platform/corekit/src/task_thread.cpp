/*
 * Creates, controls and destroys named task threads, each an ARkThread handle over a
 * CRkThreadQueue that takes its events. CreateUserTaskThread takes a queue, opens it and lists the
 * thread; Destory closes the queue, joins its worker, delists the thread and keeps the queue for a
 * later one. One registry mutex guards the live list, the spare queues and the mode, and the test
 * functions reach live queues through it.
 */
#include "corekit/task_thread.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "corekit/testing.h"
#include "testing_state.h"
#include "thread_queue.h"

namespace corekit {

namespace {

struct LiveThread {
    ARkThread* thread;
    std::string name;
    // Kept beside the thread pointer so that the test functions can use the queue without touching
    // an ARkThread that may be deleted meanwhile.
    detail::CRkThreadQueue* queue;
};

// The live task threads, the queues of threads that were destroyed (served
// again by the next task thread, since queues are never freed) and the test
// controls.
struct TaskThreads {
    std::mutex mutex;
    std::vector<LiveThread> live;
    std::vector<detail::CRkThreadQueue*> spare;
    testing::Thread0Mode mode = testing::Thread0Mode::Worker;
};

TaskThreads& Registry()
{
    // Allocated and left alive, so that a thread destroyed during process exit still finds the
    // mutex and the lists.
    static auto* registry = new TaskThreads();
    return *registry;
}

std::atomic<int>& PendingCreateFailures()
{
    static std::atomic<int> pending{0};
    return pending;
}

std::atomic<int>& PendingPostFailures()
{
    static std::atomic<int> pending{0};
    return pending;
}

// The queues of the live task threads of `name`.
std::vector<detail::CRkThreadQueue*> QueuesNamed(const std::string& name)
{
    TaskThreads& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Copied out so that callers run or wait on the queues without the registry lock; an event
    // that creates or destroys a task thread needs that lock itself.
    std::vector<detail::CRkThreadQueue*> queues;
    for (const LiveThread& live : registry.live) {
        if (live.name == name)
            queues.push_back(live.queue);
    }
    return queues;
}

// A queue for a new task thread: a spare one, else a new one. Null when
// memory runs out.
detail::CRkThreadQueue* TakeQueue(testing::Thread0Mode& mode)
{
    TaskThreads& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    mode = registry.mode;
    if (!registry.spare.empty()) {
        detail::CRkThreadQueue* queue = registry.spare.back();
        registry.spare.pop_back();
        return queue;
    }
    return new (std::nothrow) detail::CRkThreadQueue(false);
}

} // namespace

ARkThread::ARkThread(const std::string& name, detail::CRkThreadQueue* queue) : m_name(name), m_queue(queue) {}

ARkThread::~ARkThread() = default;

int ARkThread::PostEvent(IRkEvent* event, int priority, int flags)
{
    if (!event)
        return -1;
    if (detail::TakePendingFailure(PendingPostFailures())) {
        // On this failure the event has already been told to destroy itself, so the caller must
        // not do it again.
        event->OnDestorySelf();
        return -1;
    }
    return m_queue->PostEvent(event, priority, flags);
}

int ARkThread::SendEvent(IRkEvent* event, int flags) { return m_queue->SendEvent(event, flags); }

int ARkThread::Stop(int /*flags*/)
{
    m_queue->CloseAndDispose();
    return 0;
}

int ARkThread::Join()
{
    m_queue->CloseAndDispose();
    if (!m_queue->JoinWorker())
        return -1;
    // Remembered so that Destory does not join a second time and still keeps the queue as a spare.
    m_bJoined = true;
    return 0;
}

void ARkThread::Destory(int /*flags*/)
{
    m_queue->CloseAndDispose();
    // Joined before the registry lock is taken: a worker still inside an event may need that lock,
    // and waiting for it with the lock held would deadlock.
    const bool joined = m_bJoined || m_queue->JoinWorker();
    {
        TaskThreads& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.live.erase(std::remove_if(registry.live.begin(), registry.live.end(),
                                           [this](const LiveThread& live) { return live.thread == this; }),
                            registry.live.end());
        // A queue whose worker still ends by itself is not served again.
        if (joined)
            registry.spare.push_back(m_queue);
    }
    // The object must come from new, as CreateUserTaskThread makes it, and the caller's pointer is
    // dead from here on.
    delete this;
}

int CreateUserTaskThread(const char* name, ARkThread** thread, int /*type*/, int /*flags*/, uint32_t /*stackSize*/,
                         uint32_t /*affinity*/)
{
    if (!thread)
        return -1;
    *thread = nullptr;
    // A null or empty name is refused first, so it does not use up an armed failure.
    if (!name || !*name || detail::TakePendingFailure(PendingCreateFailures()))
        return -1;
    testing::Thread0Mode mode = testing::Thread0Mode::Worker;
    detail::CRkThreadQueue* queue = TakeQueue(mode);
    if (!queue)
        return -1;
    queue->SetName(name);
    queue->SetMode(mode);
    auto* made = new (std::nothrow) ARkThread(name, queue);
    TaskThreads& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Either failure gives the queue back as a spare, so it is not lost; deleting a null `made`
    // does nothing.
    if (!made || !queue->Open()) {
        delete made;
        registry.spare.push_back(queue);
        return -1;
    }
    registry.live.push_back(LiveThread{made, name, queue});
    *thread = made;
    return 0;
}

int SetCurrentThreadPriority(int priority)
{
    // Linux keeps a nice value for each thread, so the kernel's thread id limits the change to the
    // calling thread.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // -1 is also a valid nice value; errno, cleared beforehand, tells it from a failure.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0)
        return -1;
    // Priority 5 asks for nice -10, each step below for two less.
    const int wanted = std::max(-20, std::min(19, -2 * std::max(0, std::min(priority, 5))));
    // Tries the wanted value first, then weaker ones, so that a process with limited rights gets
    // the best it is allowed. Priority 3 at nice 0 tries -6, -5 and so on up to -1. When the
    // wanted value is not below the current one, as for priority 0 at nice 0, nothing is tried and
    // the result is -1.
    for (int nice = wanted; nice < current; ++nice) {
        if (::setpriority(PRIO_PROCESS, tid, nice) == 0)
            return 0;
    }
    return -1;
}

namespace testing {

void SetTaskThreadMode(Thread0Mode mode)
{
    std::vector<detail::CRkThreadQueue*> queues;
    {
        TaskThreads& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Stored for threads created later; the live ones get it below, once the lock is released.
        registry.mode = mode;
        for (const LiveThread& live : registry.live)
            queues.push_back(live.queue);
    }
    for (detail::CRkThreadQueue* queue : queues)
        queue->SetMode(mode);
}

int RunTaskThreadQueue(const std::string& name)
{
    int ran = 0;
    // Live threads may share a name; their queues then run one after another and the counts add
    // up.
    for (detail::CRkThreadQueue* queue : QueuesNamed(name))
        ran += queue->RunQueue();
    return ran;
}

void WaitTaskThreadIdle(const std::string& name)
{
    for (detail::CRkThreadQueue* queue : QueuesNamed(name))
        queue->WaitIdle();
}

void FailNextTaskThreadCreations(int count) { PendingCreateFailures().store(count); }
void FailNextTaskThreadPosts(int count) { PendingPostFailures().store(count); }

int LiveTaskThreadCount()
{
    TaskThreads& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return static_cast<int>(registry.live.size());
}

} // namespace testing

} // namespace corekit
