#pragma once
#include <atomic>
#include <cstdint>

namespace zeqshare {

// Counts the share's RTP as it leaves engine A: packets, bytes, pictures
// (the marker closes each one) and key frames (a picture whose packets
// begin its parameter sets or an IDR slice, counted once). Called on the
// sending session's threads, one packet at a time.
class ShareRtpCounter {
public:
    // Retransmissions, of their own payload type, are counted apart and
    // not as the share's packets.
    explicit ShareRtpCounter(uint8_t retransmissionPayloadType) : m_uRetransmissionType(retransmissionPayloadType) {}

    void Count(const uint8_t* rtp, uint32_t length);

    uint64_t Packets() const { return m_uPackets.load(); }
    uint64_t Bytes() const { return m_uBytes.load(); }
    uint64_t Frames() const { return m_uFrames.load(); }
    uint64_t KeyFrames() const { return m_uKeyFrames.load(); }
    uint64_t Retransmissions() const { return m_uRetransmissions.load(); }

private:
    const uint8_t m_uRetransmissionType;
    std::atomic<uint64_t> m_uRetransmissions{0};
    std::atomic<uint64_t> m_uPackets{0};
    std::atomic<uint64_t> m_uBytes{0};
    std::atomic<uint64_t> m_uFrames{0};
    std::atomic<uint64_t> m_uKeyFrames{0};
    std::atomic<bool> m_bAnyKey{false};
    std::atomic<uint32_t> m_uLastKeyTimestamp{0};
};

} // namespace zeqshare
