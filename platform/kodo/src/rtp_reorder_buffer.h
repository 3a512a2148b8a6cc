#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "listen_packet.h"

namespace kodo {

// What the reorder window did with the packets it was given.
struct ReorderCounts {
    uint64_t reordered = 0;  // arrived after a packet of a higher sequence
    uint64_t duplicates = 0; // a sequence already held or already handed on, dropped
    uint64_t late = 0;       // a sequence the window had already declared lost, dropped
    uint64_t lost = 0;       // sequences declared lost when the window passed them
};

// Puts the packets of one RTP stream back in sequence order before they are
// depacketised. A packet after a gap is held until the gap fills, or until
// the oldest held packet has waited `windowMs` or more than `maxPackets`
// are held; the gap is then declared lost and the run after it handed on.
// Duplicates are dropped, and so is a packet that comes after its gap was
// declared lost. The caller serialises every call.
//
// The window adapts to how late the packets that fill gaps come (packets
// reordered by the network, and retransmissions the RTP stack asked for
// when it saw the gap): it grows at once to hold the latest of them with a
// margin, up to kMaxWindowMs, and shrinks back towards its first size by a
// quarter of the excess each second in which none needed more, as a
// jitter buffer's target delay does.
class CRtpReorderBuffer {
public:
    // What is handed on, in sequence order; a sequence gap before a packet
    // is one the window declared lost.
    using Sink = std::function<void(ListenPacket& packet)>;

    static constexpr uint64_t kDefaultWindowMs = 50;
    static constexpr size_t kDefaultMaxPackets = 64;
    // About a retransmission asked for twice over a slow round trip; a
    // picture waiting longer is better given up for a key frame.
    static constexpr uint64_t kMaxWindowMs = 200;
    static constexpr uint64_t kMarginMs = 20;
    static constexpr uint64_t kShrinkEveryMs = 1000;

    CRtpReorderBuffer(uint64_t windowMs = kDefaultWindowMs, size_t maxPackets = kDefaultMaxPackets)
        : m_uBaseWindowMs(windowMs), m_uWindowMs(windowMs), m_uMaxPackets(maxPackets)
    {
        Reset();
    }

    void Push(ListenPacket packet, const Sink& sink);
    // Declares lost the gaps whose window passed by `nowMs`.
    void Expire(uint64_t nowMs, const Sink& sink);
    // Hands on everything held, the gaps declared lost.
    void Flush(const Sink& sink);
    // Forgets the stream: the next packet starts it again.
    void Reset();

    [[nodiscard]] size_t HeldCount() const { return m_held.size(); }
    // When the oldest held packet's window passes; 0 when nothing is held.
    [[nodiscard]] uint64_t DeadlineMs() const;
    [[nodiscard]] const ReorderCounts& Counts() const { return m_counts; }
    // How long a gap is waited for now.
    [[nodiscard]] uint64_t WindowMs() const { return m_uWindowMs; }

private:
    // Extended sequences start this far up, so that none goes below 0.
    static constexpr int64_t kFirstExtended = int64_t{1} << 20;
    // How far behind the next expected sequence a packet may be before it is
    // taken as a restart of the sequence rather than a late arrival.
    static constexpr int32_t kRestartBehind = 1000;
    // Sequences handed on or declared lost, remembered to tell a duplicate
    // from a late packet.
    static constexpr size_t kHistory = 1024;

    void Release(const Sink& sink);
    void SkipToHeld(const Sink& sink);
    void Remember(int64_t extended, bool handedOn);
    [[nodiscard]] int64_t Extend(uint16_t sequence) const;
    [[nodiscard]] bool WasHandedOn(int64_t extended) const;

    // A packet that filled a gap (or came after it was given up) had to
    // wait `waitedMs`: the window grows to hold such a one.
    void Grow(uint64_t waitedMs, uint64_t nowMs);
    void Relax(uint64_t nowMs);

    const uint64_t m_uBaseWindowMs;
    uint64_t m_uWindowMs;
    uint64_t m_uChangedMs = 0; // when the window last grew or shrank
    uint64_t m_uGaveUpMs = 0;  // when a gap was last declared lost
    const size_t m_uMaxPackets;
    ReorderCounts m_counts;
    bool m_bStarted = false;
    int64_t m_iNext = 0;    // the extended sequence handed on next
    int64_t m_iHighest = 0; // the highest extended sequence seen
    std::map<int64_t, ListenPacket> m_held;
    // Per slot: the extended sequence it last recorded, handed on (> 0) or
    // declared lost (< 0), as sequence + 1 to leave 0 for "none".
    std::array<int64_t, kHistory> m_history{};
};

} // namespace kodo
