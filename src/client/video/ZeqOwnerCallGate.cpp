/*
 * Counts the callbacks running per thread, so that Close can refuse new ones and then sleep until
 * the remaining entries all belong to the closing thread.
 */
#include "ZeqOwnerCallGate.h"

#include <algorithm>

namespace zeq {

bool CZeqOwnerCallGate::Enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return false;
    // One entry per pass: a thread nested twice is listed twice, and Leave removes one.
    m_inside.push_back(std::this_thread::get_id());
    return true;
}

void CZeqOwnerCallGate::Leave()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find(m_inside.begin(), m_inside.end(), std::this_thread::get_id());
    if (it != m_inside.end())
        m_inside.erase(it);
    m_left.notify_all();
}

// Only under m_mutex.
bool CZeqOwnerCallGate::OnlyThisThreadInside() const
{
    const std::thread::id self = std::this_thread::get_id();
    return std::all_of(m_inside.begin(), m_inside.end(), [&](std::thread::id inside) { return inside == self; });
}

void CZeqOwnerCallGate::Close()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Set before the wait, so the list can only shrink.
    m_closed = true;
    m_left.wait(lock, [&] { return OnlyThisThreadInside(); });
}

bool CZeqOwnerCallGate::IsClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

} // namespace zeq
