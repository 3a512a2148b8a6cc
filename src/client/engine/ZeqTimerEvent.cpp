/*
 * Carries a timer request to another thread: the constructor stores the timer, sink, interval and
 * count, and OnEventFire, run by the receiving thread, schedules or cancels the timer there.
 */
#include "ZeqTimerEvent.h"

#include "ZeqTrace.h"

namespace zeq {

// Timer and sink are kept as plain pointers with no reference taken, so both must stay alive until
// the event has run.
CZeqTimerEvent::CZeqTimerEvent(corekit::CRkTimerWrapperID* timer, bool schedule, corekit::CRkTimerWrapperIDSink* sink,
                               double intervalSeconds, int count)
    : IRkEvent(0), m_pTimer(timer), m_bSchedule(schedule), m_pSink(sink), m_fInterval(intervalSeconds), m_iCount(count)
{
    ZEQ_TRACE_INFO_LINE("CZeqTimerEvent::CZeqTimerEvent" << self(this));
}

CZeqTimerEvent::~CZeqTimerEvent() { ZEQ_TRACE_INFO_LINE("CZeqTimerEvent::~CZeqTimerEvent" << self(this)); }

int CZeqTimerEvent::OnEventFire()
{
    ZEQ_TRACE_INFO_LINE("CZeqTimerEvent::OnEventFire, pTimer = "
                        << static_cast<const void*>(m_pTimer) << ", bSechdule = " << m_bSchedule
                        << ", pSink = " << static_cast<const void*>(m_pSink) << ", fInterval = " << m_fInterval
                        << ", iCount =" << m_iCount << self(this));
    // No timer is no error: the event does nothing.
    if (!m_pTimer)
        return 0;
    if (m_bSchedule)
        return m_pTimer->Schedule(m_pSink, corekit::CRkTimeValue(m_fInterval), m_iCount);
    return m_pTimer->Cancel(false);
}

} // namespace zeq
