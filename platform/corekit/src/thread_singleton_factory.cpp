/*
 * Keeps one queue per name and counts its users, so callers that ask for the same name share a
 * thread. Getting a thread adds a user, which opens the queue, and each successful get needs one
 * matching release; the last release closes the queue but leaves it in the map for the next user.
 * The test controls reach the same queues by name.
 */
#include <map>
#include <mutex>
#include <string>

#include "corekit/testing.h"
#include "corekit/thread.h"
#include "testing_state.h"
#include "thread_queue.h"

namespace corekit {

namespace {

struct NamedThreads {
    std::mutex mutex;
    std::map<std::string, detail::CRkThreadQueue*> byName;
};

NamedThreads& Named()
{
    static auto* named = new NamedThreads();
    return *named;
}

// The queue of `name`; made on first use when `create` is set, else null
// for a name never used. Queues are never destroyed.
detail::CRkThreadQueue* NamedQueue(const std::string& name, bool create)
{
    NamedThreads& named = Named();
    // Held over both lookup and insert, so two threads asking for a new name at once get the same
    // queue.
    std::lock_guard<std::mutex> lock(named.mutex);
    auto it = named.byName.find(name);
    if (it != named.byName.end())
        return it->second;
    if (!create)
        return nullptr;
    auto* queue = new detail::CRkThreadQueue(false);
    named.byName.emplace(name, queue);
    return queue;
}

} // namespace

ARkThreadSingletonFactory* ARkThreadSingletonFactory::Instance()
{
    static ARkThreadSingletonFactory factory;
    return &factory;
}

// `thread` is cleared first, so it is null after any failure: an empty name, or a queue in Absent
// mode. The policy has no effect.
int ARkThreadSingletonFactory::GetSingletonThread(const std::string& name, IRkThread*& thread, int32_t /*policy*/)
{
    thread = nullptr;
    if (name.empty())
        return -1;
    detail::CRkThreadQueue* queue = NamedQueue(name, true);
    if (!queue->AddUser())
        return -1;
    thread = queue;
    return 0;
}

int ARkThreadSingletonFactory::ResleseSingletonThread(const std::string& name, IRkThread* thread)
{
    // Looks the name up without creating it, and refuses a pointer that belongs to another name,
    // so a mixed-up release cannot lower the wrong user count.
    detail::CRkThreadQueue* queue = NamedQueue(name, false);
    if (!queue || thread != static_cast<IRkThread*>(queue))
        return -1;
    return queue->RemoveUser() ? 0 : -1;
}

namespace testing {

// Creates the queue if needed, so a test can set the mode before the first user arrives.
void SetSingletonThreadMode(const std::string& name, Thread0Mode mode) { NamedQueue(name, true)->SetMode(mode); }

int RunSingletonThreadQueue(const std::string& name)
{
    detail::CRkThreadQueue* queue = NamedQueue(name, false);
    return queue ? queue->RunQueue() : 0;
}

void WaitSingletonThreadIdle(const std::string& name)
{
    if (detail::CRkThreadQueue* queue = NamedQueue(name, false))
        queue->WaitIdle();
}

int PendingSingletonThreadEvents(const std::string& name)
{
    detail::CRkThreadQueue* queue = NamedQueue(name, false);
    return queue ? queue->Pending() : 0;
}

int SingletonThreadUsers(const std::string& name)
{
    detail::CRkThreadQueue* queue = NamedQueue(name, false);
    return queue ? queue->Users() : 0;
}

bool SingletonThreadRunning(const std::string& name)
{
    detail::CRkThreadQueue* queue = NamedQueue(name, false);
    return queue && queue->WorkerRunning();
}

void FailNextSingletonThreadPosts(const std::string& name, int count) { NamedQueue(name, true)->FailNextPosts(count); }

// These three counters are shared by all queues, unlike the post failures, and a new count
// replaces what was left of the old one.
void FailNextSendEvents(int count) { detail::PendingSendEventFailures().store(count); }
void FailNextSchedules(int count) { detail::PendingScheduleFailures().store(count); }
void FailNextCancels(int count) { detail::PendingCancelFailures().store(count); }
int ScheduledTimerCount() { return detail::CountTimers(); }

} // namespace testing

} // namespace corekit
