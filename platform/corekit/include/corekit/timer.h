#pragma once
#include <memory>

#include "corekit/time_value.h"

namespace corekit {

class CRkTimerWrapperID;
class IRkThread;

// What a timer calls when it fires.
class CRkTimerWrapperIDSink {
public:
    virtual void OnTimer(CRkTimerWrapperID* aId) = 0;
    virtual ~CRkTimerWrapperIDSink() = default;
};

namespace detail {
struct TimerEntry;
}

// A timer handle. A scheduled timer fires on the framework's thread that
// scheduled it (a shared thread or thread 0, while one of their events or
// ticks runs), or on thread 0 when it was scheduled from a thread that is
// not the framework's; its due times follow the framework's clock (the test
// clock of set_mock_time when that is set, else the tick clock). The handle
// is used by one owner at a time (it is not to be scheduled and cancelled
// from two threads at once); the ticks run on the timer's thread.
class CRkTimerWrapperID {
public:
    CRkTimerWrapperID();
    // Cancels the timer (waiting for a tick that runs on another thread).
    virtual ~CRkTimerWrapperID();
    CRkTimerWrapperID(const CRkTimerWrapperID&) = delete;
    CRkTimerWrapperID& operator=(const CRkTimerWrapperID&) = delete;

    // Fires `sink` every `interval` from now, `count` times (0: until
    // cancelled). A timer that was scheduled is cancelled first. 0; -1 for a
    // null sink, a negative interval or count, or when the thread cannot take
    // timers (there is no thread 0, or the shared thread has no user any
    // more); the timer is then not scheduled.
    int Schedule(CRkTimerWrapperIDSink* sink, const CRkTimeValue& interval, int count = 0);
    // As Schedule, firing on `thread` (a thread of GetThread); -1 also for a
    // null thread.
    int ScheduleInThread(IRkThread* thread, CRkTimerWrapperIDSink* sink, const CRkTimeValue& interval, int count = 0);

    // Stops the timer: once this returns no tick runs any more. A tick that
    // runs on another thread is waited for; called from inside its own tick
    // it only stops the ticks after it. 0 (also for a timer that is not
    // scheduled); otherwise a failure, and the timer runs on. The flag is
    // accepted as the framework's callers pass it (false).
    int Cancel(bool flag = false);

    // True from a successful Schedule until Cancel or the last tick of a
    // counted timer.
    bool IsScheduled() const;

private:
    void CancelEntry();

    std::shared_ptr<detail::TimerEntry> m_entry;
};

} // namespace corekit
