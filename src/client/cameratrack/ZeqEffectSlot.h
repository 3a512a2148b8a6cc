#pragma once
#include <functional>
#include <mutex>

namespace zeq {

// Whether one kind of effect is on a track (the portrait effect, the gesture
// filter), with at most one thread changing it at a time. Putting an effect
// on or taking it off calls capture instances and filters that wait for
// another thread (a removal waits for the camera's delivery in progress, a
// filter's sink change for its report in progress, whose observers may call
// the track), so no lock is held across a change and nobody waits for one:
// a thread takes the turn, changes the effect and gives the turn back. A
// change that finds the slot already as it wants it, or another thread
// with the turn, does nothing: it counts as done before the change under
// way (an add meeting a removal found the effect still on, a removal
// meeting an add found it still off). A teardown that finds the turn taken
// is left to the thread that has it, which runs it as it gives the turn
// back.
class CZeqEffectSlot {
public:
    // What a teardown runs: lets the effect go, whatever state it is in.
    explicit CZeqEffectSlot(std::function<void()> teardown) : m_teardown(std::move(teardown)) {}
    CZeqEffectSlot(const CZeqEffectSlot&) = delete;
    CZeqEffectSlot& operator=(const CZeqEffectSlot&) = delete;

    // One thread's turn, for as long as it lives. The slot ends as Finish
    // said, or as it was before the turn.
    class Turn {
    public:
        // `on`: the turn of an add; otherwise of a removal. Empty when the
        // slot is already so or another thread has the turn.
        Turn(CZeqEffectSlot& slot, bool on);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        explicit operator bool() const { return m_held; }
        void Finish(bool on) { m_endOn = on; }

    private:
        CZeqEffectSlot& m_slot;
        bool m_held = false;
        bool m_endOn = false;
    };

    // Runs the teardown now, or has the thread with the turn run it when
    // it gives the turn back; never waits. The slot stays on or off.
    void Teardown();

private:
    enum class State { Off, On, Changing };

    [[nodiscard]] bool Begin(bool on, bool& wasOn);
    // The slot ends `on`, unless a teardown came meanwhile: then true, and
    // the caller still has the turn.
    [[nodiscard]] bool End(bool on);
    void GiveBack(bool on);

    const std::function<void()> m_teardown;
    std::mutex m_mutex;
    State m_state = State::Off;
    bool m_teardownPending = false;
};

} // namespace zeq
