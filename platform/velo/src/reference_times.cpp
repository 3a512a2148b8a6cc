#include "reference_times.h"

#include "rtcp_clock.h"

namespace velo {

void CReferenceTimes::Heard(uint32_t sender, uint64_t ntp, uint64_t arrivalNtp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_heard.size() >= kMaxSources && m_heard.count(sender) == 0)
        return;
    m_heard[sender] = {NtpMiddle(ntp), arrivalNtp};
}

std::vector<RtcpCompound::ReferenceEcho> CReferenceTimes::Echoes(uint64_t nowNtp) const
{
    std::vector<RtcpCompound::ReferenceEcho> echoes;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_heard)
        echoes.push_back({entry.first, entry.second.uLastReference, NtpMiddle(nowNtp - entry.second.uArrival)});
    return echoes;
}

void CReferenceTimes::Echoed(const RtcpCompound::ReferenceEcho& echo, uint32_t ownSsrc, uint64_t arrivalNtp)
{
    // An LRR of 0: the far end heard no reference time of ours yet.
    if (echo.uReceiver != ownSsrc || echo.uLastReference == 0)
        return;
    const uint32_t span = NtpMiddle(arrivalNtp) - echo.uLastReference - echo.uDelay;
    if (static_cast<int32_t>(span) < 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRoundTrip = true;
    m_uRoundTripMs = MiddleSpanMs(span);
}

bool CReferenceTimes::RoundTrip(uint32_t& roundTripMs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRoundTrip)
        roundTripMs = m_uRoundTripMs;
    return m_bRoundTrip;
}

} // namespace velo
