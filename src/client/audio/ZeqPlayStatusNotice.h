#pragma once
#include <atomic>
#include <cstdint>

#include "corekit/mutex.h"
#include "zeq/IZeqLocalPlayStatusSink.h"

namespace zeq {

// The drained-data notice of one application audio data provider, carried
// out of the provider so that the application's sink is called after every
// lock of the playback road is released.
//
// A provider that finds its data used up (under its own lock, and usually
// under the playback engine's) only queues its notice on the calling thread.
// The queue runs when the outermost Scope of that thread ends: the playback
// engine opens one around a whole request and the provider around each of
// its entry points, each before taking its lock, so the locks are gone by
// then. The sink may then add or remove requesters, or drop the provider,
// from inside its call.
//
// The notice is reference counted: the provider holds one reference, every
// queued notice one more, so a provider dropped inside (or before) the call
// leaves the notice intact. The sink is read and called under the notice's
// own lock, so that a sink the application replaces or clears (or a provider
// that goes) is never called afterwards.
class CZeqPlayStatusNotice {
public:
    // `provider` only names the provider in trace lines.
    explicit CZeqPlayStatusNotice(const void* provider);
    CZeqPlayStatusNotice(const CZeqPlayStatusNotice&) = delete;
    CZeqPlayStatusNotice& operator=(const CZeqPlayStatusNotice&) = delete;

    uint32_t AddRef();
    uint32_t Release();

    // The sink told by later deliveries; null tells nobody.
    void SetSink(IZeqLocalPlayStatusSink* sink);

    // Queues one delivery on the calling thread, run when its outermost
    // Scope ends.
    void Defer();

    // Runs the queued deliveries of its thread when the outermost one ends.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    ~CZeqPlayStatusNotice() = default;
    // Calls the sink, if one is set, keeping exceptions on this side.
    void Deliver();
    static void RunQueued();

    std::atomic<uint32_t> m_uRefCount{1};
    corekit::CRkMutexThreadRecursive m_mutex;
    IZeqLocalPlayStatusSink* m_pSink = nullptr;
    const void* m_pProvider;
};

} // namespace zeq
