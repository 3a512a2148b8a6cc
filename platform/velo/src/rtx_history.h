#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velo {

// The RTP packets a stream sent lately, as they went out before SRTP, so
// that one a receiver asks for again can be re-sent (RFC 4588). A ring of
// kSlots slots indexed by sequence number: storing reuses a slot's bytes,
// so a stream that runs on allocates nothing per packet.
class CRtxHistory {
public:
    static constexpr size_t kSlots = 512;

    void Store(uint16_t sequence, const uint8_t* packet, size_t bytes, uint32_t nowMs);
    // The packet of `sequence` when it is held, sent at most `maxAgeMs`
    // ago and not re-sent within the last `resendGapMs`; it is then noted
    // re-sent at `nowMs`. Null otherwise. Valid until the next Store.
    [[nodiscard]] const std::vector<uint8_t>* TakeForResend(uint16_t sequence, uint32_t nowMs, uint32_t maxAgeMs,
                                                            uint32_t resendGapMs);

private:
    struct Slot {
        bool bUsed = false;
        bool bResent = false;
        uint16_t uSequence = 0;
        uint32_t uSentMs = 0;
        uint32_t uResentMs = 0;
        std::vector<uint8_t> bytes;
    };
    std::array<Slot, kSlots> m_slots;
};

} // namespace velo
