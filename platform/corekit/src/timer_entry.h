#pragma once
#include <thread>

#include "corekit/timer.h"

namespace corekit {
namespace detail {

class CRkThreadQueue;

// One scheduling of a timer handle, shared by the handle and the queue whose
// thread fires it. Everything but the constants is read and written under
// the queue's lock.
struct TimerEntry {
    CRkTimerWrapperID* const timer;
    CRkTimerWrapperIDSink* const sink;
    const long long intervalUs;
    CRkThreadQueue* const queue;
    int remaining;         // ticks still to come; 0 repeats until cancelled
    long long dueUs;       // next tick, on the framework's clock
    bool scheduled = true; // in the queue's timer list
    bool firing = false;
    std::thread::id firingThread;

    TimerEntry(CRkTimerWrapperID* t, CRkTimerWrapperIDSink* s, long long interval, CRkThreadQueue* q, int count)
        : timer(t), sink(s), intervalUs(interval), queue(q), remaining(count), dueUs(0)
    {}
};

} // namespace detail
} // namespace corekit
