#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>

#include "zeq/ZeqResult.h"

namespace kodo {
class IVyrVideoDeliverer;
class IVyrVideoSample;
}

namespace zeq {

// The throttle state of one appended deliverer.
struct DELIVER_INTERVAL_STRU {
    uint32_t uInterval = 0;     // milliseconds between two deliveries
    uint64_t uLastDelivery = 0; // tick-clock milliseconds; 0 = none yet
};

// The video-engine deliverers appended to a capture engine, each with its
// own minimum interval, and one delivery pass over them per frame. Both
// capture engines use it, each with its own trace texts.
//
// A pass works on a snapshot that holds a reference on each deliverer, so a
// deliverer a blocked pass still calls stays valid after its removal. A
// removal waits for running passes without holding the list's mutex (a
// pass needs it for its snapshot), then erases; a pass skips a deliverer
// that is no longer listed, so once a removal returns no later frame
// reaches that deliverer.
class CZeqVideoDelivererSet {
public:
    // The texts the owning engine writes: "<Class>::<Method>" of each
    // operation.
    struct Texts {
        const char* append;
        const char* remove;
        const char* config;
        const char* discard;
        const char* wait;
    };

    CZeqVideoDelivererSet(const Texts& texts, const void* engine);
    ~CZeqVideoDelivererSet();
    CZeqVideoDelivererSet(const CZeqVideoDelivererSet&) = delete;
    CZeqVideoDelivererSet& operator=(const CZeqVideoDelivererSet&) = delete;

    ZEQRESULT Append(kodo::IVyrVideoDeliverer* deliverer);
    ZEQRESULT Remove(kodo::IVyrVideoDeliverer* deliverer);
    ZEQRESULT ConfigInterval(kodo::IVyrVideoDeliverer* deliverer, uint32_t intervalMs);
    // One pass over the appended deliverers, each as its interval allows.
    void DoDeliverImage(kodo::IVyrVideoSample* sample);
    // Releases every deliverer and interval record.
    void Clear();

    // The pause of one round of a removal's wait; tests put in one that
    // counts rounds. A null function restores the real sleep.
    using SleepFunction = void (*)(uint32_t milliseconds);
    static void SetWaitSleep(SleepFunction sleep);

private:
    [[nodiscard]] bool CanDeliver_i(kodo::IVyrVideoDeliverer* deliverer);
    [[nodiscard]] bool GetVideoDeliverInterval_i(kodo::IVyrVideoDeliverer* deliverer, DELIVER_INTERVAL_STRU*& record);
    [[nodiscard]] bool Listed_i(kodo::IVyrVideoDeliverer* deliverer) const;
    void WaitForDeliverDone();

    const Texts m_texts;
    const void* m_pEngine;
    std::mutex m_mutexDeliverer;
    // Removals under way, and passes under way.
    std::atomic<int> m_iRemovingDeliverer{0};
    std::atomic<int> m_iDelivering{0};
    std::list<kodo::IVyrVideoDeliverer*> m_listVideoDeliverer;
    std::map<kodo::IVyrVideoDeliverer*, DELIVER_INTERVAL_STRU*> m_mapDeliverInterval;
};

} // namespace zeq
