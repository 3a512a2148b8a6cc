/*
 * Reserves the slot through the Changing state rather than the mutex, which is held only to read
 * or switch the state.
 */
#include "ZeqEffectSlot.h"

namespace zeq {

CZeqEffectSlot::Turn::Turn(CZeqEffectSlot& slot, bool on) : m_slot(slot)
{
    bool wasOn = false;
    m_held = slot.Begin(on, wasOn);
    m_endOn = wasOn;
}

CZeqEffectSlot::Turn::~Turn()
{
    if (m_held)
        m_slot.GiveBack(m_endOn);
}

bool CZeqEffectSlot::Begin(bool on, bool& wasOn)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    wasOn = m_state == State::On;
    // An add needs Off and a removal needs On; Changing matches neither, so a second thread is
    // refused here too.
    if (m_state != (on ? State::Off : State::On))
        return false;
    m_state = State::Changing;
    return true;
}

bool CZeqEffectSlot::End(bool on)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // m_state stays Changing on this path, and several requests made meanwhile collapse into one
    // run.
    if (m_teardownPending) {
        m_teardownPending = false;
        return true;
    }
    m_state = on ? State::On : State::Off;
    return false;
}

// The teardowns run outside the slot's mutex, by the thread with the turn.
void CZeqEffectSlot::GiveBack(bool on)
{
    // Asks again after each run, since another Teardown may arrive while m_teardown is running.
    while (End(on))
        m_teardown();
}

void CZeqEffectSlot::Teardown()
{
    bool wasOn = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_state == State::Changing) {
            m_teardownPending = true;
            return;
        }
        wasOn = m_state == State::On;
        m_state = State::Changing;
    }
    m_teardown();
    GiveBack(wasOn);
}

} // namespace zeq
