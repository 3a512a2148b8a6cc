#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kodo {

// What the depacketiser did with the packets it was given.
struct DepacketizerCounts {
    uint64_t packets = 0;      // payloads seen
    uint64_t unsupported = 0;  // interleaved-mode and undefined packet types, dropped
    uint64_t unitsDropped = 0; // access units lost to a gap or a broken packet, or skipped up to an IDR
    uint64_t unitsBroken = 0;  // of those, the ones lost to a gap or a broken packet
    uint64_t accessUnits = 0;  // complete access units handed on
};

// One complete access unit in Annex B form (four-byte start codes).
struct AccessUnit {
    const uint8_t* pData;
    size_t uSize;
    uint32_t uTimestamp;
    bool bIdr;
};

// RFC 6184 receiving side in non-interleaved mode: single NAL unit packets
// (types 1 to 23), STAP-A (24) and FU-A (28). An access unit is the run of
// packets of one RTP timestamp and ends at the marker bit or when a new
// timestamp begins. A unit with a sequence gap or a broken packet is
// dropped, and nothing is handed on until the next unit with an IDR slice,
// so that the decoder never sees a picture whose references are missing.
class CH264Depacketizer {
public:
    using Sink = std::function<void(const AccessUnit&)>;

    // Largest access unit kept; a longer run is broken.
    static constexpr size_t kMaxUnitBytes = 4u << 20;

    // With `skipSvcUnits`, NAL unit types 14 and 20 (the enhancement layers
    // of H.264-SVC) are left out, so that the base layer remains.
    explicit CH264Depacketizer(bool skipSvcUnits) : m_bSkipSvc(skipSvcUnits) {}

    void Add(const uint8_t* payload, size_t size, uint16_t sequence, uint32_t timestamp, bool marker, const Sink& sink);
    // Forgets the unit being assembled and the sequence; waits for an IDR.
    void Reset();
    [[nodiscard]] const DepacketizerCounts& Counts() const { return m_counts; }
    // Nothing is handed on until the next IDR unit.
    [[nodiscard]] bool WaitingForIdr() const { return m_bWaitIdr; }
    // The RTP timestamp of the last unit dropped as broken.
    [[nodiscard]] uint32_t BrokenTimestamp() const { return m_uBrokenTimestamp; }

private:
    void Begin(uint32_t timestamp, bool broken);
    void Finish(const Sink& sink);
    void AppendNal(const uint8_t* nal, size_t size);
    void AddStapA(const uint8_t* payload, size_t size);
    void AddFuA(const uint8_t* payload, size_t size);
    [[nodiscard]] bool Room(size_t bytes);

    bool m_bSkipSvc;
    DepacketizerCounts m_counts;
    std::vector<uint8_t> m_unit;
    bool m_bActive = false;
    bool m_bBroken = false;
    bool m_bIdr = false;
    uint32_t m_uTimestamp = 0;
    bool m_bHaveSequence = false;
    uint16_t m_uLastSequence = 0;
    bool m_bInFragment = false;
    bool m_bSkipFragment = false;
    bool m_bWaitIdr = true;
    uint32_t m_uBrokenTimestamp = 0;
};

} // namespace kodo
