#include "ZeqAppCallGate.h"

#include <algorithm>

namespace zeq {

uint64_t CZeqAppCallGate::Enter(const void* target)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t ticket = m_next++;
    m_inside.push_back(Inside{ticket, std::this_thread::get_id(), target});
    return ticket;
}

void CZeqAppCallGate::Leave(uint64_t ticket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it =
        std::find_if(m_inside.begin(), m_inside.end(), [ticket](const Inside& call) { return call.ticket == ticket; });
    if (it != m_inside.end())
        m_inside.erase(it);
    m_left.notify_all();
}

// Only under m_mutex.
bool CZeqAppCallGate::OthersInsideBefore(uint64_t ticket, const void* target) const
{
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(m_inside.begin(), m_inside.end(), [&](const Inside& call) {
        return call.ticket < ticket && call.thread != self && (!target || call.target == target);
    });
}

void CZeqAppCallGate::WaitForEarlierCallsOf(const void* target)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t ticket = m_next;
    m_left.wait(lock, [&] { return !OthersInsideBefore(ticket, target); });
}

} // namespace zeq
