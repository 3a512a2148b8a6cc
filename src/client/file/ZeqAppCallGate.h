#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zeq {

// Keeps count of the calls into an application object its owner holds no
// reference on (a render sink, a request answerer), so that the owner can
// call it with none of its own locks held and still promise that an object
// taken off is called no more once the change returns. A call enters (under
// the owner's lock, as it reads the pointer) and leaves when it returns;
// `WaitForEarlierCalls`, called after the pointer was replaced and with no
// lock held, waits for the calls that entered before it on other threads.
// A call on the waiting thread itself (an object that takes itself off from
// its own call) is not waited for, nor is one that entered later (it read
// the new pointer). The gate's mutex is held only for its own bookkeeping,
// never across a call.
class CZeqAppCallGate {
public:
    // One call inside the gate, for as long as it lives.
    class Pass {
    public:
        explicit Pass(CZeqAppCallGate& gate) : m_gate(gate), m_ticket(gate.Enter()) {}
        ~Pass() { m_gate.Leave(m_ticket); }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        CZeqAppCallGate& m_gate;
        const uint64_t m_ticket;
    };

    void WaitForEarlierCalls();

private:
    struct Inside {
        uint64_t ticket;
        std::thread::id thread;
    };

    [[nodiscard]] uint64_t Enter();
    void Leave(uint64_t ticket);
    [[nodiscard]] bool OthersInsideBefore(uint64_t ticket) const;

    std::mutex m_mutex;
    std::condition_variable m_left;
    std::vector<Inside> m_inside;
    uint64_t m_next = 0;
};

} // namespace zeq
