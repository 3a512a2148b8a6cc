#include "corekit/timer.h"

#include <cmath>

#include "testing_state.h"
#include "thread_queue.h"

namespace corekit {

CRkTimeValue::CRkTimeValue(double seconds) : m_llUsec(std::llround(seconds * 1e6)) {}

CRkTimerWrapperID::CRkTimerWrapperID() = default;

CRkTimerWrapperID::~CRkTimerWrapperID() { CancelEntry(); }

int CRkTimerWrapperID::Schedule(CRkTimerWrapperIDSink* sink, const CRkTimeValue& interval, int count)
{
    if (detail::TakePendingFailure(detail::PendingScheduleFailures()))
        return -1;
    const long long intervalUs = interval.GetTotalInUsec();
    if (!sink || intervalUs < 0 || count < 0)
        return -1;
    CancelEntry();
    detail::CRkThreadQueue* queue = detail::CRkThreadQueue::Current();
    if (!queue)
        queue = &detail::Thread0Queue();
    auto entry = std::make_shared<detail::TimerEntry>(this, sink, intervalUs, queue, count);
    if (!queue->AddTimer(entry, detail::ClockNowUs() + intervalUs))
        return -1;
    m_entry = std::move(entry);
    return 0;
}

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
