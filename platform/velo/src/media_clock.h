#pragma once
#include <cstdint>

namespace velo {

// A sent stream's RTP clock on the wall clock, for the RTP time of its
// sender reports (the media clock at the report's NTP time, RFC 3550
// §6.4.1). A packet leaves some time after its media was taken (a video
// frame waits for its encoder), and that wait varies: the packet that went
// out soonest after its media marks the clock best, so the estimate keeps
// the packet whose send time is earliest against its timestamp. It keeps
// the best of the last two windows of kWindowMs, so that it follows a
// media clock that drifts against the wall clock, and starts again when
// the timestamps jump (a new timeline). Not thread-safe: its owner's lock
// guards it.
class CMediaClock {
public:
    static constexpr uint32_t kWindowMs = 30000;

    // A packet of `timestamp` was handed to the transport at `sendNtp`.
    void Note(uint64_t sendNtp, uint32_t timestamp, uint32_t clockRate);
    // The RTP timestamp the stream's clock shows at `nowNtp`; the last
    // timestamp sent while the clock rate is not known.
    [[nodiscard]] uint32_t TimestampAt(uint64_t nowNtp) const;

private:
    struct Anchor {
        bool bSet = false;
        uint64_t uNtp = 0;
        uint32_t uTimestamp = 0;
    };
    // How much earlier than `anchor` a packet went out against its media,
    // in NTP units (positive: it marks the clock better).
    [[nodiscard]] int64_t EarlierBy(const Anchor& anchor, uint64_t ntp, uint32_t timestamp) const;
    [[nodiscard]] const Anchor& Best() const;

    uint32_t m_uClockRate = 0;
    uint32_t m_uLastTimestamp = 0;
    uint64_t m_uWindowStart = 0;
    Anchor m_current;
    Anchor m_previous;
};

} // namespace velo
