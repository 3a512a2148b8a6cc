#pragma once
#include <new>
#include <utility>

#include "corekit/assertion.h"
#include "corekit/thread.h"

namespace zeq {

enum class Thread0Post {
    Posted,   // the work now belongs to thread 0's queue
    NoThread, // there is no thread 0; the work is still the caller's
    Dropped,  // thread 0 has no queue, or would not take the work
};

// The priority and flags with which notifications are queued on thread 0.
constexpr int kThread0Priority = 128;
constexpr int kThread0Flags = 0;

// Hands `work` (a closure that owns copies of its data and answers an int)
// to thread 0 of the utility framework as an invoke event. When there is no
// thread 0 the closure is left to the caller, who may run it at once; a
// thread without a queue raises the framework's assertion report. Work that
// was not posted is destroyed with the caller's closure, work that the queue
// refused with its event, so what it owns is given back either way.
template <class F>
[[nodiscard]] Thread0Post PostToThread0(F& work)
{
    corekit::IRkThread* pThread = corekit::GetThread(0);
    if (!pThread)
        return Thread0Post::NoThread;
    corekit::IRkEventQueue* pEventQueue = pThread->GetEventQueue();
    if (!RK_VERIFY(pEventQueue))
        return Thread0Post::Dropped;
    auto* event = new (std::nothrow) corekit::CRkInvokeEvent<F>(std::move(work));
    if (!event)
        return Thread0Post::Dropped;
    return pEventQueue->PostEvent(event, kThread0Priority, kThread0Flags) == 0 ? Thread0Post::Posted
                                                                               : Thread0Post::Dropped;
}

} // namespace zeq
