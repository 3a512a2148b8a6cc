#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ImpairmentSchedule.h"

namespace zeqcall {

// One direction of an impairing network: packets are sent into it from any
// thread and handed over by `deliver` as the schedule decides. A link whose
// figures impair nothing hands each packet over at once, on the sender's
// thread and without a copy; any other runs a delivery thread of its own
// that hands packets over in the order they fall due. The link's mutex
// guards the schedule only: it is never held while handing a packet over,
// so `deliver` may take any lock of its receiver. After Stop returns
// nothing more is handed over; Stop must not be called from `deliver`.
class ImpairedLink {
public:
    // The packet may be changed by the receiver (it is the sender's own
    // buffer, or the link's copy).
    using Deliver = std::function<void(uint8_t* data, uint32_t size, bool rtcp)>;

    ImpairedLink(const ImpairmentFigures& figures, Deliver deliver);
    ~ImpairedLink();
    ImpairedLink(const ImpairedLink&) = delete;
    ImpairedLink& operator=(const ImpairedLink&) = delete;

    // Any thread. A packet sent after Stop is dropped (and not counted).
    // `taken`, when given, is called for a packet the link takes, under the
    // link's mutex, before it is handed over or counted: what it records
    // (a capture of what was sent) then agrees with the counts, even when
    // Stop comes at the same time. It must not call back into the link.
    using Taken = std::function<void()>;
    void Send(uint8_t* data, uint32_t size, bool rtcp, const Taken& taken = {});
    // Ends the deliveries: waits for those under way and drops the packets
    // still waiting. Idempotent.
    void Stop();

    // False when the link needed its delivery thread and could not start
    // it: it drops every packet.
    bool Working() const { return m_bWorking; }
    ImpairmentCounts Counts() const;
    // Packets still on their way (none on a link that impairs nothing).
    size_t Waiting() const;
    // Packets handed over (each copy of a duplicate counts).
    uint32_t Delivered() const { return m_uDelivered.load(); }

private:
    void Run();
    [[nodiscard]] int64_t NowUs() const;
    void Hand(uint8_t* data, uint32_t size, bool rtcp);

    const bool m_bImpairs;
    const Deliver m_deliver;
    const std::chrono::steady_clock::time_point m_origin;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    ImpairmentSchedule m_schedule; // guarded by m_mutex
    bool m_bWorking = true;        // set in the constructor only
    bool m_bStopping = false;      // guarded by m_mutex
    // Hand-overs on senders' threads under way, for Stop to wait for (a link
    // that impairs nothing); guarded by m_mutex.
    uint32_t m_uPassing = 0;
    std::atomic<uint32_t> m_uDelivered{0};
    std::thread m_thread;
};

} // namespace zeqcall
