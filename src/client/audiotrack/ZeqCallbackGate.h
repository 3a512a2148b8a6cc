#pragma once
#include <mutex>

namespace zeq {

// Lets an event that was posted to another thread reach its object only
// while the object lives: the object closes the gate first thing in its
// destructor, which waits for a call that is running through the gate. An
// event holds the gate, not the object, so a posted event does not keep the
// object alive past its owner's last release. What runs through the gate
// must not wait for the thread that destroys the object.
template <class T>
class CZeqCallbackGate {
public:
    explicit CZeqCallbackGate(T* target) : m_target(target) {}
    CZeqCallbackGate(const CZeqCallbackGate&) = delete;
    CZeqCallbackGate& operator=(const CZeqCallbackGate&) = delete;

    // `call(object)`'s answer, or `closed` once the gate is closed.
    template <class R, class F>
    R Run(R closed, F&& call)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_target ? call(*m_target) : closed;
    }
    void Close()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_target = nullptr;
    }

private:
    std::mutex m_mutex;
    T* m_target;
};

} // namespace zeq
