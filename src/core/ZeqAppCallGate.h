#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zeq {

// Keeps count of the calls into application objects its owner holds no
// reference on (a render sink, a request answerer, the observers of a
// group), so that the owner can call them with none of its own locks held
// and still promise that an object taken off is called no more once the
// change returns. A call enters (under the owner's lock, as it reads the
// pointer) and leaves when it returns; a wait, made after the pointer was
// replaced or the entry removed and with no lock held, waits for the calls
// that entered before it on other threads: all of them, or only those made
// to one object. A call on the waiting thread itself (an object that takes
// itself off from its own call) is not waited for, nor is one that entered
// later (it read the new pointer). The gate's mutex is held only for its
// own bookkeeping, never across a call.
class CZeqAppCallGate {
public:
    // One call inside the gate, for as long as it lives; `target` names the
    // object called, for waits on that object alone.
    class Pass {
    public:
        explicit Pass(CZeqAppCallGate& gate, const void* target = nullptr) : m_gate(gate), m_ticket(gate.Enter(target))
        {}
        ~Pass() { m_gate.Leave(m_ticket); }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        CZeqAppCallGate& m_gate;
        const uint64_t m_ticket;
    };

    // Every earlier call of another thread.
    void WaitForEarlierCalls() { WaitForEarlierCallsOf(nullptr); }
    // The earlier calls of other threads made to `target`.
    void WaitForEarlierCallsTo(const void* target) { WaitForEarlierCallsOf(target); }

private:
    struct Inside {
        uint64_t ticket;
        std::thread::id thread;
        const void* target;
    };

    [[nodiscard]] uint64_t Enter(const void* target);
    void Leave(uint64_t ticket);
    // Null `target`: calls made to any object.
    void WaitForEarlierCallsOf(const void* target);
    [[nodiscard]] bool OthersInsideBefore(uint64_t ticket, const void* target) const;

    std::mutex m_mutex;
    std::condition_variable m_left;
    std::vector<Inside> m_inside;
    uint64_t m_next = 0;
};

} // namespace zeq
