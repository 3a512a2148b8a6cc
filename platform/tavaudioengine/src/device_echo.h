#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "played_listener.h"

namespace tavaudioengine {
namespace detail {

// A test control: the capture device hears the engine's own playback as a
// room would give it back, `delay` later and attenuated, so that echo
// cancelling can be measured. Both devices stamp their blocks on the same
// clock, so the echo of capture time t is what was played at t - delay,
// whatever order the two devices run their blocks in; a delay shorter than
// the pacing step finds nothing played yet and adds silence there. The
// lock guards only copies into and out of the history.
class CDeviceEcho : public IPlayedListener {
public:
    explicit CDeviceEcho(uint32_t captureRate);
    CDeviceEcho(const CDeviceEcho&) = delete;
    CDeviceEcho& operator=(const CDeviceEcho&) = delete;

    static constexpr uint32_t kMaxDelayMs = 1000;

    // 0, or -1 (nothing changed) for a delay above kMaxDelayMs or a gain
    // that is not a finite figure of 0 dB or less.
    [[nodiscard]] int32_t Set(uint32_t delayMs, double attenuationDb);
    void Off();

    // The playback side: keeps what was played (at the capture rate only).
    void OnPlayed(const int16_t* block, size_t count, uint32_t rate, uint64_t blockUs) override;
    // The capture side: adds the echo of the block stamped `blockUs`.
    void AddTo(int16_t* block, size_t count, uint64_t blockUs);

private:
    [[nodiscard]] uint64_t SampleAt(uint64_t us) const;
    void Forget();

    const uint32_t m_uRate;
    std::mutex m_mutex; // everything below
    bool m_bOn = false;
    uint64_t m_uDelaySamples = 0;
    float m_fGain = 0.0f;
    std::vector<int16_t> m_history; // a ring over sample times, made when first on
    uint64_t m_uBegin = 0;          // the oldest sample time kept
    uint64_t m_uEnd = 0;            // one past the newest
};

} // namespace detail
} // namespace tavaudioengine
