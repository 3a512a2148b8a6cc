/*
 * Tracks calls into the transport with a shared count under m_mutex and a per-thread list of
 * gates. Enter adds to both and Leave takes from both, so Replace can tell its own thread's calls
 * from those it must wait for.
 */
#include "transport_gate.h"

#include <algorithm>
#include <vector>

namespace velo {

namespace {
// The gates this thread has calls counted in, once per call.
thread_local std::vector<const CTransportGate*> t_inside;

[[nodiscard]] uint32_t OwnCalls(const CTransportGate* gate)
{
    return static_cast<uint32_t>(std::count(t_inside.begin(), t_inside.end(), gate));
}
} // namespace

zeq::IZeqMediaTransport* CTransportGate::Enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pTransport)
        return nullptr;
    ++m_uInside;
    t_inside.push_back(this);
    return m_pTransport;
}

void CTransportGate::Leave()
{
    const auto own = std::find(t_inside.rbegin(), t_inside.rend(), this);
    if (own != t_inside.rend())
        t_inside.erase(std::next(own).base());
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_uInside;
    m_idle.notify_all();
}

bool CTransportGate::IsCurrent(const zeq::IZeqMediaTransport* transport) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return transport && transport == m_pTransport;
}

void CTransportGate::Replace(zeq::IZeqMediaTransport* transport)
{
    const uint32_t own = OwnCalls(this);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pTransport = transport;
    // With 3 calls inside and 1 of them this thread's, it waits until the count is 1.
    m_idle.wait(lock, [this, own] { return m_uInside <= own; });
}

} // namespace velo
