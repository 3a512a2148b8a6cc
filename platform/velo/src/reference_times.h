#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "rtcp_compound.h"

namespace velo {

// The round trip of a session that sends no media (RFC 3611 §4.4, §4.5):
// such a session has no sender report for the far end to echo, so its
// reports carry a receiver reference time, and the far end echoes the last
// one of each source with the delay since it came. Both ends keep their
// part here: the reference times heard, to echo them, and the round trip
// measured from an echo. Its own lock, never held across a call; reached
// from the report thread and from whatever thread delivers RTCP.
class CReferenceTimes {
public:
    // Sources whose last reference time is kept; later ones are not.
    static constexpr size_t kMaxSources = 64;

    // A reference time of `sender` taken at `ntp` arrived at `arrivalNtp`.
    void Heard(uint32_t sender, uint64_t ntp, uint64_t arrivalNtp);
    // The echo of every reference time heard, for a report at `nowNtp`.
    [[nodiscard]] std::vector<RtcpCompound::ReferenceEcho> Echoes(uint64_t nowNtp) const;
    // An echo of the far end arrived at `arrivalNtp`: the round trip, when
    // it is about `ownSsrc` and not negative (clocks that disagree).
    void Echoed(const RtcpCompound::ReferenceEcho& echo, uint32_t ownSsrc, uint64_t arrivalNtp);
    // The last round trip measured; false before the first.
    [[nodiscard]] bool RoundTrip(uint32_t& roundTripMs) const;

private:
    struct Source {
        uint32_t uLastReference = 0; // middle 32 bits of its NTP time
        uint64_t uArrival = 0;
    };
    mutable std::mutex m_mutex;
    std::map<uint32_t, Source> m_heard;
    bool m_bRoundTrip = false;
    uint32_t m_uRoundTripMs = 0;
};

} // namespace velo
