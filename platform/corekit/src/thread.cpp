#include "corekit/thread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "corekit/testing.h"
#include "testing_state.h"

namespace corekit {

namespace {

using testing::Thread0Mode;

void Fire(IRkEvent* event)
{
    event->OnEventFire();
    event->OnDestorySelf();
}

// Thread 0 and its queue. In Worker mode a thread of its own runs the
// events; in Manual mode they wait for the test that runs them.
class CThread0 final : public IRkThread, public IRkEventQueue {
public:
    IRkEventQueue* GetEventQueue() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_eMode == Thread0Mode::NoQueue ? nullptr : this;
    }

    int PostEvent(IRkEvent* event, int /*priority*/, int /*flags*/) override
    {
        if (!event)
            return -1;
        bool queued = false;
        if (!detail::TakePendingFailure(m_failPosts)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(event);
            queued = m_eMode != Thread0Mode::Worker || StartWorkerLocked();
            if (!queued)
                m_events.pop_back();
        }
        if (!queued) {
            event->OnDestorySelf();
            return -1;
        }
        m_wake.notify_one();
        return 0;
    }

    bool Exists()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_eMode != Thread0Mode::Absent;
    }

    void SetMode(Thread0Mode mode)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_eMode = mode;
        if (mode != Thread0Mode::Worker) {
            StopWorker(lock);
        } else if (!m_events.empty() && StartWorkerLocked()) {
            lock.unlock();
            m_wake.notify_one();
        }
        m_idle.notify_all();
    }

    int RunQueue()
    {
        int ran = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_eMode == Thread0Mode::Manual && !m_events.empty()) {
            RunFront(lock);
            ++ran;
        }
        return ran;
    }

    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return m_eMode != Thread0Mode::Worker || (m_events.empty() && m_iRunning == 0); });
    }

    int Pending()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_events.size());
    }

    void FailNextPosts(int count) { m_failPosts.store(count); }

private:
    // Runs the first queued event without holding the lock.
    void RunFront(std::unique_lock<std::mutex>& lock)
    {
        IRkEvent* event = m_events.front();
        m_events.pop_front();
        ++m_iRunning;
        lock.unlock();
        Fire(event);
        lock.lock();
        --m_iRunning;
        if (m_events.empty() && m_iRunning == 0)
            m_idle.notify_all();
    }

    bool StartWorkerLocked()
    {
        if (m_worker.joinable())
            return true;
        try {
            m_worker = std::thread([this] { WorkerLoop(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // Lets the worker run what is queued, then joins it.
    void StopWorker(std::unique_lock<std::mutex>& lock)
    {
        if (!m_worker.joinable())
            return;
        m_bStopping = true;
        std::thread worker = std::move(m_worker);
        lock.unlock();
        m_wake.notify_all();
        worker.join();
        lock.lock();
        m_bStopping = false;
    }

    void WorkerLoop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_bStopping || !m_events.empty(); });
            if (m_events.empty())
                return;
            RunFront(lock);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<IRkEvent*> m_events;
    Thread0Mode m_eMode = Thread0Mode::Worker;
    std::thread m_worker;
    bool m_bStopping = false;
    int m_iRunning = 0;
    std::atomic<int> m_failPosts{0};
};

// Never destroyed, so that events posted late in the process still find it.
CThread0& Thread0()
{
    static CThread0* thread = new CThread0();
    return *thread;
}

} // namespace

IRkThread* GetThread(int threadId)
{
    if (threadId != 0)
        return nullptr;
    CThread0& thread = Thread0();
    return thread.Exists() ? &thread : nullptr;
}

namespace testing {
void SetThread0Mode(Thread0Mode mode) { Thread0().SetMode(mode); }
int RunThread0Queue() { return Thread0().RunQueue(); }
void WaitThread0Idle() { Thread0().WaitIdle(); }
int PendingThread0Events() { return Thread0().Pending(); }
void FailNextThread0Posts(int count) { Thread0().FailNextPosts(count); }
} // namespace testing

} // namespace corekit
