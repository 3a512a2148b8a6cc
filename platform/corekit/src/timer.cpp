/*
 * Ties a timer handle to the entry that a queue fires, and drops that entry on cancel or
 * destruction.
 */
#include "corekit/timer.h"

#include <cmath>

#include "testing_state.h"
#include "thread_queue.h"

namespace corekit {

// Rounds to the nearest microsecond, so 0.0015 seconds gives 1500 even if the product falls
// slightly short.
CRkTimeValue::CRkTimeValue(double seconds) : m_llUsec(std::llround(seconds * 1e6)) {}

CRkTimerWrapperID::CRkTimerWrapperID() = default;

CRkTimerWrapperID::~CRkTimerWrapperID() { CancelEntry(); }

// Inside an event or tick the timer stays on that queue; elsewhere it goes to thread 0.
int CRkTimerWrapperID::Schedule(CRkTimerWrapperIDSink* sink, const CRkTimeValue& interval, int count)
{
    detail::CRkThreadQueue* queue = detail::CRkThreadQueue::Current();
    return ScheduleInThread(queue ? queue : &detail::Thread0Queue(), sink, interval, count);
}

// An injected failure returns before the entry is touched, so the timer stays scheduled.
int CRkTimerWrapperID::Cancel(bool /*flag*/)
{
    if (detail::TakePendingFailure(detail::PendingCancelFailures()))
        return -1;
    CancelEntry();
    return 0;
}

bool CRkTimerWrapperID::IsScheduled() const { return m_entry && m_entry->queue->IsTimerScheduled(m_entry); }

void CRkTimerWrapperID::CancelEntry()
{
    std::shared_ptr<detail::TimerEntry> entry = std::move(m_entry);
    m_entry.reset();
    if (entry)
        entry->queue->CancelTimer(entry);
}

} // namespace corekit
