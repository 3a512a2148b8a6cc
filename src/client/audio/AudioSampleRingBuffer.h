#pragma once
#include <cstdint>
#include <memory>

namespace zeq {

// A bounded ring of float samples that stores whole chunks and reads them
// back in order, or, in loop mode, replays the stored clip a number of
// times without consuming it. Not locked: its owner guards it.
class AudioSampleRingBuffer {
public:
    static constexpr uint32_t kMinCapacity = 9600;
    static constexpr uint32_t kMaxCapacity = 5760000;
    // Results besides 0.
    static constexpr int kFull = 1;
    static constexpr int kFailed = -1;
    static constexpr int kNoData = -99;

    // The capacity is clamped to kMinCapacity .. kMaxCapacity.
    explicit AudioSampleRingBuffer(uint32_t capacity);

    AudioSampleRingBuffer(const AudioSampleRingBuffer&) = delete;
    AudioSampleRingBuffer& operator=(const AudioSampleRingBuffer&) = delete;

    // Empties the ring and zeroes its storage; the loop settings stay.
    void Clear();
    // Stores all n samples or none: 0, kFull without room for them all,
    // kFailed for no samples or a broken ring.
    [[nodiscard]] int Write(const float* samples, uint32_t n);
    // Consumes min(n, count) samples into `output`; n becomes that number.
    // kFailed (samples stored) or kNoData (none) with n = 0 when nothing can
    // be read.
    [[nodiscard]] int Read(float* output, uint32_t& n);
    // Replays n samples of the clip from the loop cursor, starting the clip
    // again at its end (one loop counted off per call that passes it).
    // Nothing is consumed. With no loops remaining the ring is cleared and
    // the result is kNoData.
    [[nodiscard]] int ReadLoop(float* output, uint32_t n);

    // Loops > 0 switch loop mode on with that many passes from the start of
    // the clip; anything else switches it off and keeps the loops remaining.
    void SetLoopNum(int loops);

    // The invariants every access checks first.
    [[nodiscard]] bool IsConsistent() const;

    uint32_t Capacity() const { return m_uCapacity; }
    uint32_t Count() const { return m_uCount; }
    bool LoopMode() const { return m_bLoopMode; }
    int32_t LoopsRemaining() const { return m_iLoopsRemaining; }

private:
    // Copies n samples of the clip from `offset` (within the clip) in ring
    // order.
    void CopyFromClip(float* output, uint32_t offset, uint32_t n) const;
    [[nodiscard]] uint32_t Advance(uint32_t position, uint32_t n) const { return Wrap(position + n); }
    // `value` modulo the capacity; positions rarely pass it by more than
    // once, so that case needs no division.
    [[nodiscard]] uint32_t Wrap(uint32_t value) const
    {
        if (value < m_uCapacity)
            return value;
        if (value - m_uCapacity < m_uCapacity)
            return value - m_uCapacity;
        return value % m_uCapacity;
    }

    uint32_t m_uCapacity;
    std::unique_ptr<float[]> m_pStorage; // capacity + 1 samples
    uint32_t m_uWrite = 0;
    uint32_t m_uRead = 0;
    uint32_t m_uLoopCursor = 0;
    uint32_t m_uCount = 0;
    bool m_bLoopMode = false;
    int32_t m_iLoopsRemaining = 1;
};

} // namespace zeq
