#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio_jitter_buffer {

// The concealment statistics of one receive side of the audio engine: a
// block of counters and two lists of counts.
class AudioConcealmentInfo {
public:
    // The counters, named after their byte offsets.
    struct Counters {
        uint32_t uValue0 = 0;
        uint32_t uValue4 = 0;
        uint32_t uValue8 = 0;
        uint8_t reserved12[4] = {};
        uint32_t uValue16 = 0;
        uint32_t uValue20 = 0;
        uint8_t reserved24[28] = {};
        uint32_t uValue52 = 0;
        uint32_t uValue56 = 0;
        uint32_t uValue60 = 0;
        uint32_t uValue64 = 0;
        uint32_t uValue68 = 0;
        uint8_t reserved72[64] = {};
        uint8_t aBlock136[8] = {};
    };

    Counters counters;

    // With a null buffer writes the number of conceal buckets into *count.
    // Otherwise copies up to *count buckets into the buffer and writes the
    // number copied. 0, or -1 for a null count or a buffer too small.
    int32_t GetConcealBuckets(uint32_t* buffer, uint32_t* count) const;
    // Replaces `out` with the burst loss counts.
    void GetBurstLossCount(std::vector<uint32_t>& out) const;
    uint32_t GetAbnormalConcealed() const { return m_uAbnormalConcealed; }

    // Filled by the engine.
    void SetConcealBuckets(std::vector<uint32_t> buckets) { m_concealBuckets = std::move(buckets); }
    void SetBurstLossCount(std::vector<uint32_t> counts) { m_burstLossCount = std::move(counts); }
    void SetAbnormalConcealed(uint32_t count) { m_uAbnormalConcealed = count; }

private:
    std::vector<uint32_t> m_concealBuckets;
    std::vector<uint32_t> m_burstLossCount;
    uint32_t m_uAbnormalConcealed = 0;
};

static_assert(sizeof(AudioConcealmentInfo::Counters) == 144, "the counters are 144 bytes");
static_assert(offsetof(AudioConcealmentInfo::Counters, uValue16) == 16, "counter at 16");
static_assert(offsetof(AudioConcealmentInfo::Counters, uValue52) == 52, "counter at 52");
static_assert(offsetof(AudioConcealmentInfo::Counters, uValue68) == 68, "counter at 68");
static_assert(offsetof(AudioConcealmentInfo::Counters, aBlock136) == 136, "block at 136");

} // namespace audio_jitter_buffer
