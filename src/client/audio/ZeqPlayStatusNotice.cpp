#include "ZeqPlayStatusNotice.h"

#include <new>
#include <vector>

#include "ZeqApplicationCall.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {
// Scopes open on this thread, and the deliveries they hold back. The queue
// keeps its room between requests, so that a drain allocates nothing once
// the thread has queued a notice before.
// The depth is read twice for every provider on every playback request: in
// the initial-exec model that is one load relative to the thread pointer,
// not a call to the loader; four bytes of the static room kept for loaded
// libraries suffice.
__attribute__((tls_model("initial-exec"))) thread_local int t_iScopeDepth = 0;
thread_local std::vector<CZeqPlayStatusNotice*> t_queue;
} // namespace

CZeqPlayStatusNotice::CZeqPlayStatusNotice(const void* provider) : m_pProvider(provider) {}

uint32_t CZeqPlayStatusNotice::AddRef() { return m_uRefCount.fetch_add(1) + 1; }

uint32_t CZeqPlayStatusNotice::Release()
{
    const uint32_t count = m_uRefCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return count;
}

void CZeqPlayStatusNotice::SetSink(IZeqLocalPlayStatusSink* sink)
{
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked()) {
        // A sink left in place could be called after the application let it go.
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDataProvider::SetProviderPlayStatusSink() lock fail, sink not changed"
                             << self(m_pProvider));
        return;
    }
    m_pSink = sink;
}

void CZeqPlayStatusNotice::Defer()
{
    AddRef();
    try {
        t_queue.push_back(this);
    } catch (const std::bad_alloc&) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDataProvider::FetchDataInMode() out of memory, play finished notice lost"
                             << self(m_pProvider));
        Release();
        return;
    }
    // Queued outside every scope: nothing of the caller is locked here.
    if (t_iScopeDepth == 0)
        RunQueued();
}

void CZeqPlayStatusNotice::Deliver()
{
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDataProvider::FetchDataInMode() lock fail, play finished notice lost"
                             << self(m_pProvider));
        return;
    }
    IZeqLocalPlayStatusSink* sink = m_pSink;
    if (!sink)
        return;
    static_cast<void>(ZeqGuardApplicationCall("CZeqAudioDataProvider::FetchDataInMode()", m_pProvider, [sink] {
        sink->OnLocalPlayFinished();
        return ZEQ_S_OK;
    }));
}

void CZeqPlayStatusNotice::RunQueued()
{
    // A sink's call may queue (and run) further notices of its own.
    std::vector<CZeqPlayStatusNotice*> batch;
    while (!t_queue.empty()) {
        batch.swap(t_queue);
        for (CZeqPlayStatusNotice* notice : batch) {
            notice->Deliver();
            notice->Release();
        }
        batch.clear();
        if (t_queue.empty())
            t_queue.swap(batch);
    }
}

CZeqPlayStatusNotice::Scope::Scope() { ++t_iScopeDepth; }

CZeqPlayStatusNotice::Scope::~Scope()
{
    if (--t_iScopeDepth == 0)
        RunQueued();
}

} // namespace zeq
