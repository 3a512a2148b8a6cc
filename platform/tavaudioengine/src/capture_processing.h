#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

struct SpeexPreprocessState_;

namespace tavaudioengine {
namespace detail {

// The capture path's noise suppression and automatic gain control, by the
// Speex DSP preprocessor, on the device's 10 ms blocks before the send
// tap and the record channels. The switches are set from any thread
// (atomics); Run() is called only on the capture thread, which alone owns
// the preprocessor's state under its own lock (an external capture may
// deliver on a thread of its own). The state lives while a switch is on,
// so the noise estimate and the gain carry from block to block.
class CCaptureProcessing {
public:
    explicit CCaptureProcessing(uint32_t deviceRate);
    ~CCaptureProcessing();
    CCaptureProcessing(const CCaptureProcessing&) = delete;
    CCaptureProcessing& operator=(const CCaptureProcessing&) = delete;

    void SetNoiseSuppression(bool enable) { m_bNoiseSuppression.store(enable); }
    void SetGainControl(bool enable) { m_bGainControl.store(enable); }

    [[nodiscard]] bool On() const { return m_bNoiseSuppression.load() || m_bGainControl.load(); }
    // Processes the block in place; false (the block untouched) when
    // nothing is on or the block is not the device's 10 ms.
    [[nodiscard]] bool Run(int16_t* block, size_t count);

private:
    struct StateDeleter {
        void operator()(SpeexPreprocessState_* s) const;
    };
    [[nodiscard]] bool Configure(bool noiseSuppression, bool gainControl);

    const uint32_t m_uDeviceRate;
    std::atomic<bool> m_bNoiseSuppression{false};
    std::atomic<bool> m_bGainControl{false};
    std::mutex m_mutex; // the state and its switches
    std::unique_ptr<SpeexPreprocessState_, StateDeleter> m_pState;
    bool m_bStateNoiseSuppression = false;
    bool m_bStateGainControl = false;
};

} // namespace detail
} // namespace tavaudioengine
