#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zeq {

// Lets a camera's callbacks reach one owner until the owner leaves the
// camera. The camera calls owners with none of its locks held (an owner may
// call its instance, and so the assistant, from a callback), so a leaving
// owner cannot count on the camera lock to keep callbacks away: `Close`
// shuts the gate and waits for the callbacks already inside on other
// threads. A callback on the closing thread itself (an owner that leaves
// from its own callback) is not waited for. The gate's mutex is held only
// for its own bookkeeping, never across a call.
class CZeqOwnerCallGate {
public:
    // One callback inside the gate, for as long as it lives.
    class Pass {
    public:
        explicit Pass(CZeqOwnerCallGate& gate) : m_gate(gate), m_open(gate.Enter()) {}
        ~Pass()
        {
            if (m_open)
                m_gate.Leave();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return m_open; }

    private:
        CZeqOwnerCallGate& m_gate;
        const bool m_open;
    };

    // Shuts the gate and waits for the callbacks inside on other threads.
    // The caller holds no lock that such a callback may take.
    void Close();
    [[nodiscard]] bool IsClosed() const;

private:
    [[nodiscard]] bool Enter();
    void Leave();
    [[nodiscard]] bool OnlyThisThreadInside() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_left;
    std::vector<std::thread::id> m_inside;
    bool m_closed = false;
};

} // namespace zeq
