#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "far_end_queue.h"

struct SpeexPreprocessState_;
struct SpeexEchoState_;

namespace tavaudioengine {
namespace detail {

// The capture path's processing by the Speex DSP library, on the device's
// 10 ms blocks before the send tap and the record channels: the echo
// canceller (an adaptive filter against what the playback device played,
// taken from the far-end queue) and the preprocessor, which suppresses the
// canceller's residual echo jointly with noise and runs the gain control.
// The switches are set from any thread (atomics); Run() is called on the
// capture thread, which alone owns the library's states under its own lock
// (an external capture may deliver on a thread of its own). A state lives
// while a switch needs it, so the filter, the noise estimate and the gain
// carry from block to block.
class CCaptureProcessing {
public:
    CCaptureProcessing(uint32_t deviceRate, std::shared_ptr<CFarEndQueue> farEnd);
    ~CCaptureProcessing();
    CCaptureProcessing(const CCaptureProcessing&) = delete;
    CCaptureProcessing& operator=(const CCaptureProcessing&) = delete;

    void SetNoiseSuppression(bool enable) { m_bNoiseSuppression.store(enable); }
    void SetGainControl(bool enable) { m_bGainControl.store(enable); }
    void SetEchoCancelling(bool enable) { m_bEchoCancelling.store(enable); }
    // Deeper noise suppression (the background noise), on with or without
    // the noise suppression switch.
    void SetBackgroundNoiseReduction(bool enable) { m_bBackgroundNoise.store(enable); }
    // Stronger suppression of the echo the filter leaves.
    void SetLessEcho(bool enable) { m_bLessEcho.store(enable); }
    // The residual echo suppressed as deeply while the near end talks too.
    void SetJointNlp(bool enable) { m_bJointNlp.store(enable); }
    // The filter covers a longer echo path (kLongTailMs instead of
    // kTailMs): a device whose playback reaches the microphone late.
    void SetLongEchoTail(bool enable) { m_bLongTail.store(enable); }
    // Music passes untouched by the noise suppression and the gain control
    // (the echo canceller still runs).
    void SetMusicMode(bool enable) { m_bMusic.store(enable); }

    static constexpr uint32_t kTailMs = 128;
    static constexpr uint32_t kLongTailMs = 400;

    [[nodiscard]] bool On() const
    {
        return m_bEchoCancelling.load() ||
               (!m_bMusic.load() && (m_bNoiseSuppression.load() || m_bGainControl.load() || m_bBackgroundNoise.load()));
    }
    // Processes the block in place; false (the block untouched) when
    // nothing is on or the block is not the device's 10 ms.
    [[nodiscard]] bool Run(int16_t* block, size_t count);
    // For a block while nothing is on: drops the states left, so that a
    // switch turned on again starts afresh.
    void Release();

private:
    struct Switches {
        bool noise = false, gain = false, echo = false, background = false;
        bool lessEcho = false, jointNlp = false, longTail = false;
        bool operator==(const Switches& o) const
        {
            return noise == o.noise && gain == o.gain && echo == o.echo && background == o.background &&
                   lessEcho == o.lessEcho && jointNlp == o.jointNlp && longTail == o.longTail;
        }
        [[nodiscard]] bool Preprocess() const { return echo || noise || gain || background; }
    };
    struct PreprocessDeleter {
        void operator()(SpeexPreprocessState_* s) const;
    };
    struct EchoDeleter {
        void operator()(SpeexEchoState_* s) const;
    };
    [[nodiscard]] Switches Wanted() const;
    [[nodiscard]] bool Configure(const Switches& want);
    [[nodiscard]] bool MakeStates(const Switches& want);
    void ApplyPreprocess(const Switches& want);
    void CancelEcho(int16_t* block, size_t count);
    void Drop();

    const uint32_t m_uDeviceRate;
    const size_t m_uFrame;
    const std::shared_ptr<CFarEndQueue> m_pFarEnd;
    std::atomic<bool> m_bNoiseSuppression{false};
    std::atomic<bool> m_bGainControl{false};
    std::atomic<bool> m_bEchoCancelling{false};
    std::atomic<bool> m_bBackgroundNoise{false};
    std::atomic<bool> m_bLessEcho{false};
    std::atomic<bool> m_bJointNlp{false};
    std::atomic<bool> m_bLongTail{false};
    std::atomic<bool> m_bMusic{false};

    std::mutex m_mutex; // the states, what they were set to and the blocks
    std::unique_ptr<SpeexEchoState_, EchoDeleter> m_pEcho;
    std::unique_ptr<SpeexPreprocessState_, PreprocessDeleter> m_pPreprocess;
    bool m_bApplied = false; // m_applied holds what the preprocessor was set to
    Switches m_applied;
    std::vector<int16_t> m_farEnd;
    std::vector<int16_t> m_cancelled;
};

} // namespace detail
} // namespace tavaudioengine
