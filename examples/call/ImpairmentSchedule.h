#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zeqcall {

// What the network does to each packet: a share lost, reordered and
// duplicated (whole percent, 0 to 100), a fixed delay and a random extra
// delay per packet (milliseconds), all drawn from `seed`.
struct ImpairmentFigures {
    uint32_t lossPercent = 0;
    uint32_t reorderPercent = 0;
    uint32_t duplicatePercent = 0;
    uint32_t delayMs = 0;
    uint32_t jitterMs = 0;
    uint32_t seed = 1;

    // False: every packet goes through at once, once and in order.
    bool Impairs() const
    {
        return lossPercent != 0 || reorderPercent != 0 || duplicatePercent != 0 || delayMs != 0 || jitterMs != 0;
    }
};

// What the network did, packet by packet.
struct ImpairmentCounts {
    uint32_t offered = 0;    // packets given to the network
    uint32_t lost = 0;       // of them never delivered
    uint32_t reordered = 0;  // delivered behind one sent after them (each copy apart)
    uint32_t duplicated = 0; // delivered twice

    ImpairmentCounts& operator+=(const ImpairmentCounts& other);
};

// One packet on its way.
struct ImpairedPacket {
    std::vector<uint8_t> data;
    bool rtcp = false;
    uint32_t offer = 0; // the how-manieth offer it came from
};

// The network's decisions, with no clock and no thread of its own: each
// offered packet is lost, or given the time it is due (the fixed delay
// plus a random part of the jitter, never before the packet offered just
// before it, so that jitter alone keeps the order), and perhaps a copy due
// with it. A reordered packet is held back until one or two later packets
// have been offered and then falls due just behind the last of them (or,
// when none come, a while after its own time). The same figures and seed
// give the same decisions: the media packets (RTP) and the RTCP draw from
// streams of their own, so that the n-th RTP packet meets the same fate
// however many reports the sessions' report threads send between. Not
// thread-safe: its owner locks.
class ImpairmentSchedule {
public:
    // How long a reordered packet waits for later ones at most.
    static constexpr int64_t kHoldLimitUs = 200000;

    explicit ImpairmentSchedule(const ImpairmentFigures& figures);

    // `nowUs`: the time of the offer on the owner's clock, in microseconds.
    void Offer(const uint8_t* data, uint32_t size, bool rtcp, int64_t nowUs);
    // The time the next packet is due; false when none is waiting.
    [[nodiscard]] bool NextDue(int64_t& dueUs) const;
    // Moves every packet due at `nowUs` into `due`, in the order they fall
    // due.
    void TakeDue(int64_t nowUs, std::vector<ImpairedPacket>& due);
    // Packets waiting.
    size_t Waiting() const { return m_queue.size(); }
    const ImpairmentCounts& Counts() const { return m_counts; }

private:
    // Due time, then the order packets were queued in, which breaks ties.
    using Key = std::pair<int64_t, uint64_t>;
    struct Held {
        Key key;
        uint32_t laterToWait; // later packets still to be offered before it goes
    };

    [[nodiscard]] static uint64_t Draw(uint64_t& random);
    [[nodiscard]] static bool Chance(uint64_t& random, uint32_t percent);
    [[nodiscard]] int64_t Jitter(uint64_t& random) const;
    [[nodiscard]] Key Queue(ImpairedPacket packet, int64_t dueUs);
    // A later packet due at `dueUs` was offered: the held packets it lets go
    // fall due behind it.
    void PassHeld(int64_t dueUs);

    const ImpairmentFigures m_figures;
    uint64_t m_uRtpRandom;
    uint64_t m_uRtcpRandom;
    uint64_t m_uNextOrder = 0;
    int64_t m_iLastDueUs = 0;
    std::map<Key, ImpairedPacket> m_queue;
    std::vector<Held> m_held;
    // The latest offer a taken packet came from, for telling which are taken
    // behind a later one; none before the first.
    bool m_bTakenAny = false;
    uint32_t m_uLatestTaken = 0;
    ImpairmentCounts m_counts;
};

} // namespace zeqcall
