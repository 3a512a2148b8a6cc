#pragma once
#include "corekit/thread.h"
#include "corekit/timer.h"

namespace zeq {

// An event that schedules or cancels a timer on the thread that runs it, so
// that the timer then fires on that thread. Nothing in the library makes
// one; applications hand it to a thread's queue.
class CZeqTimerEvent : public corekit::IRkEvent {
public:
    CZeqTimerEvent(corekit::CRkTimerWrapperID* timer, bool schedule, corekit::CRkTimerWrapperIDSink* sink,
                   double intervalSeconds, int count);
    ~CZeqTimerEvent() override;

    // Without a timer 0; otherwise the result of scheduling the timer for
    // the sink (interval in seconds, count) or of cancelling it.
    int OnEventFire() override;

private:
    corekit::CRkTimerWrapperID* m_pTimer;
    bool m_bSchedule;
    corekit::CRkTimerWrapperIDSink* m_pSink;
    double m_fInterval;
    int m_iCount;
};

} // namespace zeq
