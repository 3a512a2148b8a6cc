#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zeqcall {

// The RTP streams of engine A's camera as the example's network sees them:
// the layers of a simulcast, each its own SSRC, named by the order in which
// they first appear (the sender starts its layers smallest first, on the
// first picture). Only the listened layer goes on to engine B, as a
// conference server forwards each receiver the one layer it asked for.
// Called on the threads of A's video session.
class VideoStreams {
public:
    // `listened`: the layer handed on, 0 the smallest; `retransmission`:
    // the payload type of the retransmitted packets.
    VideoStreams(size_t listened, uint8_t retransmission) : m_uListened(listened), m_uRetransmission(retransmission) {}

    // Counts one RTP packet of `length` bytes; true when it belongs to the
    // listened layer. A retransmission answers a NACK of engine B, which
    // asks only about the layer it gets: it goes on, counted apart and
    // named no layer.
    [[nodiscard]] bool Forward(const uint8_t* packet, uint32_t length);

    struct Stream {
        uint32_t ssrc = 0;
        uint32_t packets = 0;
        uint32_t frames = 0; // packets with the marker bit
        uint64_t bytes = 0;  // whole RTP packets
    };
    // In the order they appeared.
    [[nodiscard]] std::vector<Stream> Streams() const;
    [[nodiscard]] size_t Listened() const { return m_uListened; }
    [[nodiscard]] uint32_t Retransmissions() const;

private:
    const size_t m_uListened;
    const uint8_t m_uRetransmission;
    uint32_t m_uRetransmissions = 0; // under m_mutex
    mutable std::mutex m_mutex;
    std::vector<Stream> m_streams;
};

} // namespace zeqcall
