#include "ZeqEffectSlot.h"

namespace zeq {

CZeqEffectSlot::Turn::Turn(CZeqEffectSlot& slot, bool on) : m_slot(slot)
{
    bool wasOn = false;
    m_held = slot.Begin(on, wasOn);
    m_endOn = wasOn;
}

CZeqEffectSlot::Turn::Turn(CZeqEffectSlot& slot, TeardownTag) : m_slot(slot), m_held(true)
{
    m_endOn = slot.BeginTeardown();
}

CZeqEffectSlot::Turn::~Turn()
{
    if (m_held)
        m_slot.End(m_endOn);
}

bool CZeqEffectSlot::IsOn() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state == State::On;
}

bool CZeqEffectSlot::Begin(bool on, bool& wasOn)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    wasOn = m_state == State::On;
    if (m_state != (on ? State::Off : State::On))
        return false;
    m_state = State::Changing;
    return true;
}

bool CZeqEffectSlot::BeginTeardown()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock, [this] { return m_state != State::Changing; });
    const bool wasOn = m_state == State::On;
    m_state = State::Changing;
    return wasOn;
}

void CZeqEffectSlot::End(bool on)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_state = on ? State::On : State::Off;
    }
    m_ended.notify_all();
}

} // namespace zeq
