// Timers that fire on a thread the caller names.
#include "corekit/thread.h"
#include "corekit/timer.h"
#include "testing_state.h"
#include "thread_queue.h"
#include "timer_entry.h"

namespace corekit {

int CRkTimerWrapperID::ScheduleInThread(IRkThread* thread, CRkTimerWrapperIDSink* sink, const CRkTimeValue& interval,
                                        int count)
{
    // Comes before any change, so an injected failure leaves an earlier timer running.
    if (detail::TakePendingFailure(detail::PendingScheduleFailures()))
        return -1;
    // Null, or a thread that is not one of these queues, casts to null and is refused below.
    auto* queue = dynamic_cast<detail::CRkThreadQueue*>(thread);
    const long long intervalUs = interval.GetTotalInUsec();
    if (!queue || !sink || intervalUs < 0 || count < 0)
        return -1;
    // A handle holds one timer at most. If AddTimer then refuses, the handle is left without any.
    CancelEntry();
    auto entry = std::make_shared<detail::TimerEntry>(this, sink, intervalUs, queue, count);
    if (!queue->AddTimer(entry, detail::ClockNowUs() + intervalUs))
        return -1;
    m_entry = std::move(entry);
    return 0;
}

} // namespace corekit
