#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "played_listener.h"
#include "tavaudioengine/CtavResample.h"

namespace tavaudioengine {
namespace detail {

// What the playback played, handed to the capture path's echo canceller as
// its far-end reference at the capture rate. The producers (the playback
// device, or an application pulling the playback through its platform, a
// block at a time; one at a time under the producer lock, as a platform may
// start pulling while the device plays its last block) and one consumer
// (the capture processing, under its own lock) share a bounded ring through
// two atomic positions: the playback never waits for the capture thread. When
// the ring is full the producer drops the block and marks the overflow; the
// consumer then starts afresh, so that the reference never lags the capture
// by more than the ring once the capture runs again.
class CFarEndQueue : public IPlayedListener {
public:
    explicit CFarEndQueue(uint32_t captureRate);
    CFarEndQueue(const CFarEndQueue&) = delete;
    CFarEndQueue& operator=(const CFarEndQueue&) = delete;

    // Producer side.
    void OnPlayed(const int16_t* block, size_t count, uint32_t rate, uint64_t blockUs) override;

    // Consumer side: `count` samples of reference, oldest first, silence
    // for what was not played yet; the number of played samples given.
    size_t Pop(int16_t* out, size_t count);
    // Drops what is queued (a canceller that starts wants no old audio).
    void Clear();

    [[nodiscard]] size_t Capacity() const { return m_ring.size(); }

private:
    void Write(const int16_t* samples, size_t count);
    [[nodiscard]] const int16_t* AtCaptureRate(const int16_t* block, size_t& count, uint32_t rate);

    const uint32_t m_uCaptureRate;
    std::mutex m_producerMutex; // the producer's side: the converter and the writing
    std::vector<int16_t> m_ring;
    std::atomic<uint64_t> m_uWritten{0}; // samples ever written (the producer's)
    std::atomic<uint64_t> m_uRead{0};    // samples ever read (the consumer's)
    std::atomic<bool> m_bOverflow{false};

    // The producer's converter for a playback at another rate.
    uint32_t m_uFromRate = 0;
    CtavResample m_resampler;
    std::vector<float> m_in;
    std::vector<float> m_out;
    std::vector<int16_t> m_converted;
};

} // namespace detail
} // namespace tavaudioengine
