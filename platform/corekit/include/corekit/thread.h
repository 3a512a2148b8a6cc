#pragma once
#include <new>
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
// it, that lives as long as the process (corekit/testing.h can stand it in
// with a queue that a test runs itself, or take it away).
IRkThread* GetThread(int threadId);

} // namespace corekit
