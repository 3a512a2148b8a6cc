#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <utility>

namespace corekit {

// Work handed to a thread. The thread that takes it runs OnEventFire once and
// then disposes of it through OnDestorySelf; an event that could not be
// queued is disposed of unrun.
class IRkEvent {
public:
    explicit IRkEvent(int eventArg = 0) : m_iEventArg(eventArg) {}
    virtual int OnEventFire() = 0;
    virtual void OnDestorySelf() { delete this; }
    virtual ~IRkEvent() = default;
    IRkEvent(const IRkEvent&) = delete;
    IRkEvent& operator=(const IRkEvent&) = delete;

    int EventArg() const { return m_iEventArg; }

private:
    int m_iEventArg;
};

// An event over a closure that owns its data; whatever the closure holds is
// destroyed with the event, whether it ran or not.
template <class F>
class CRkInvokeEvent final : public IRkEvent {
public:
    explicit CRkInvokeEvent(F&& fn) : IRkEvent(0), m_fn(std::move(fn)) {}
    int OnEventFire() override { return m_fn(); }

private:
    F m_fn;
};

// The events of one thread, run one after the other on that thread.
class IRkEventQueue {
public:
    // Queues `event` behind the events queued before it; from this call on
    // the queue owns the event. 0 when it was queued; otherwise a failure,
    // and the event was disposed of unrun. Events run in posting order; the
    // priority (128 is the normal one) and the flags (0) are accepted as the
    // framework's callers pass them.
    virtual int PostEvent(IRkEvent* event, int priority = 128, int flags = 0) = 0;

    // Hands `event` to the queue's thread and returns once it has run there,
    // behind the events handed over before it; called on the queue's own
    // thread it runs the event at once. From this call on the queue owns the
    // event. 0 when it ran; otherwise a failure, and the event was disposed
    // of unrun. The flags (0) are accepted as the framework's callers pass
    // them.
    virtual int SendEvent(IRkEvent* event, int flags = 0) = 0;

protected:
    virtual ~IRkEventQueue() = default;
};

class IRkThread {
public:
    // The thread's queue, or null when it has none.
    virtual IRkEventQueue* GetEventQueue() = 0;

protected:
    virtual ~IRkThread() = default;
};

// A thread of the framework by its number, or null. Only thread 0 exists:
// a thread of the framework's own, started when the first event is posted to
// it (or the first timer is scheduled on it), that lives as long as the
// process (corekit/testing.h can stand it in with a queue that a test runs
// itself, or take it away).
IRkThread* GetThread(int threadId);

// Shared threads by name. Every user of a name gets the same thread and
// counts as one user until it gives the thread back. A real thread runs the
// name's events and timers from the first work handed to it until the last
// user gives the thread back, which lets it run what is queued, joins it and
// drops its timers. Work handed to a thread that has no user any more is
// refused (an event is disposed of unrun). The next first user gets the same
// thread object again.
class ARkThreadSingletonFactory {
public:
    static ARkThreadSingletonFactory* Instance();

    // The thread of `name` into `thread`, counted as one more user: 0.
    // Otherwise (an empty name, no such thread to be had) -1 and `thread`
    // becomes null. The policy (-1, the default) is accepted as the
    // framework's callers pass it.
    int GetSingletonThread(const std::string& name, IRkThread*& thread, int32_t policy = -1);

    // Gives back one use of the thread of `name`; the last one stops the
    // thread as above. 0; -1 when `thread` is not the thread of that name or
    // the name has no user.
    static int ResleseSingletonThread(const std::string& name, IRkThread* thread);

private:
    ARkThreadSingletonFactory() = default;
};

} // namespace corekit
