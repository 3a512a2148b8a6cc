#pragma once
#include <condition_variable>
#include <mutex>

namespace zeq {

// Whether one kind of effect is on a track (the portrait effect, the gesture
// filter), with at most one thread changing it at a time. Putting an effect
// on or taking it off calls capture instances and filters whose removals
// wait for the camera's delivery in progress, so no lock is held across the
// change: a thread takes the turn, changes the effect and gives the turn
// back. A change that finds the slot already as it wants it, or being
// changed by another thread, does nothing: it counts as done before the
// change under way (an add meeting a removal found the effect still on, a
// removal meeting an add found it still off). Only a teardown waits for a
// change under way, and it waits with no lock held.
class CZeqEffectSlot {
public:
    struct TeardownTag {};

    // One thread's turn, for as long as it lives. The slot ends as Finish
    // said, or as it was before the turn.
    class Turn {
    public:
        // `on`: the turn of an add; otherwise of a removal. Empty when the
        // slot is already so or another thread has the turn.
        Turn(CZeqEffectSlot& slot, bool on);
        // Waits for a turn under way on another thread; always held.
        Turn(CZeqEffectSlot& slot, TeardownTag);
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

    [[nodiscard]] bool IsOn() const;

private:
    enum class State { Off, On, Changing };

    [[nodiscard]] bool Begin(bool on, bool& wasOn);
    [[nodiscard]] bool BeginTeardown();
    void End(bool on);

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    State m_state = State::Off;
};

} // namespace zeq
