#pragma once
#include <cstdint>
#include <string>

#include "corekit/thread.h"

namespace corekit {

namespace detail {
class CRkThreadQueue;
}

// A thread of its own with its event queue and its timers, made by
// CreateUserTaskThread for one owner. A real thread (its OS name is the
// name it was made with) runs the queued events in order and fires the
// timers scheduled from its events and ticks; corekit/testing.h can make
// task threads manual, so that a test runs their work on its own thread.
class ARkThread : public IRkThread, public IRkEventQueue {
public:
    ARkThread(const ARkThread&) = delete;
    ARkThread& operator=(const ARkThread&) = delete;

    IRkEventQueue* GetEventQueue() override { return this; }
    int PostEvent(IRkEvent* event, int priority = 128, int flags = 0) override;
    int SendEvent(IRkEvent* event, int flags = 0) override;

    // Stops the thread: it takes no more work, the events not yet run are
    // disposed of unrun, its timers are dropped, and it ends after the
    // event or tick it runs now. The flags (0) are accepted as the
    // framework's callers pass them. 0.
    int Stop(int flags = 0);
    // Waits for the thread to end (it is stopped first when it was not). 0;
    // -1 when called on the thread itself, which then ends by itself after
    // the work it runs now.
    int Join();
    // Stops the thread and frees this object; the pointer is dead after the
    // call. The flags (0) are accepted as the framework's callers pass them.
    void Destory(int flags = 0);

    const std::string& GetName() const { return m_name; }

private:
    friend int CreateUserTaskThread(const char*, ARkThread**, int, int, uint32_t, uint32_t);
    ARkThread(const std::string& name, detail::CRkThreadQueue* queue);
    ~ARkThread() override;

    const std::string m_name;
    detail::CRkThreadQueue* const m_queue;
    bool m_bJoined = false; // the worker was joined (the queue can serve again)
};

// A new task thread named `name` into `*thread`: 0. -1 (and `*thread` null)
// for a null or empty name or a null out pointer, or when no thread can be
// had. The type, flags, stack size and affinity (1, 1, 0xFFFFFFFF,
// 0xFFFFFFFF) are accepted as the framework's callers pass them.
int CreateUserTaskThread(const char* name, ARkThread** thread, int type = 1, int flags = 1,
                         uint32_t stackSize = 0xFFFFFFFF, uint32_t affinity = 0xFFFFFFFF);

// Raises the calling thread's scheduling priority as far as the process may
// (its nice value, down to the system's limit for the process; priority 5
// asks for the most, lower values for less). 0; -1 when the system refuses
// any raise.
int SetCurrentThreadPriority(int priority);

} // namespace corekit
