#pragma once
// Receive-road tests over an impairing network: what a session sends
// through the test's capturing transport goes over the example call's
// impairing link (loss, reordering, duplicates, delay and jitter from a
// seed) and reaches `receive` on the link's delivery thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

#include "ImpairedLink.h"
#include "fakes/RtpTestSupport.h"

namespace zeqtest {

class ImpairedRoad {
public:
    // Takes over `transport`'s RTP hand-over; before the session sends.
    ImpairedRoad(CapturingTransport& transport, const zeqcall::ImpairmentFigures& figures,
                 zeqcall::ImpairedLink::Deliver receive)
        : m_link(figures, std::move(receive))
    {
        transport.onRTP = [this](uint8_t* data, uint32_t size) { m_link.Send(data, size, false); };
    }

    // Waits until nothing is on its way any more (a held packet goes at its
    // time limit at the latest); false when that took longer than 20 s.
    [[nodiscard]] bool Drain() const
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_link.Waiting() != 0) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Before the receiving session goes: nothing reaches it afterwards.
    void Stop() { m_link.Stop(); }

    zeqcall::ImpairmentCounts Counts() const { return m_link.Counts(); }
    uint32_t Delivered() const { return m_link.Delivered(); }

private:
    zeqcall::ImpairedLink m_link;
};

} // namespace zeqtest
