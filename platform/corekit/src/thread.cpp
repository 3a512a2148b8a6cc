/*
 * Looks up threads by number and passes the thread 0 test controls on to the one queue behind
 * Thread0Queue.
 */
#include "corekit/thread.h"

#include "corekit/testing.h"
#include "thread_queue.h"

namespace corekit {

IRkThread* GetThread(int threadId)
{
    // Zero is the only number known here; even thread 0 gives null while its mode is Absent.
    if (threadId != 0)
        return nullptr;
    detail::CRkThreadQueue& thread = detail::Thread0Queue();
    return thread.Exists() ? &thread : nullptr;
}

namespace testing {
void SetThread0Mode(Thread0Mode mode) { detail::Thread0Queue().SetMode(mode); }
int RunThread0Queue() { return detail::Thread0Queue().RunQueue(); }
void WaitThread0Idle() { detail::Thread0Queue().WaitIdle(); }
int PendingThread0Events() { return detail::Thread0Queue().Pending(); }
void FailNextThread0Posts(int count) { detail::Thread0Queue().FailNextPosts(count); }
} // namespace testing

} // namespace corekit
