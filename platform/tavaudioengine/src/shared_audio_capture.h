#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "capture_device.h"

namespace tavaudioengine {
namespace detail {

class CTavAudioEngine;

// The engine's shared-audio capture: while sharing runs, a capture device
// of its own records the computer's audio (the system-audio signal) in
// 10 ms blocks; every block goes through data tap 5 and processing
// location 3, is silenced by the sharing mute and scaled by the shared-audio
// device's volume control, and is taken by the sharing channel, which
// encodes it and hands the packets to the channel's transport.
class CSharedAudioCapture : public ICaptureListener {
public:
    CSharedAudioCapture(CTavAudioEngine& engine, uint32_t rate);
    // May run inside a block (a transport letting go of the engine there);
    // no block reaches this object afterwards.
    ~CSharedAudioCapture();
    CSharedAudioCapture(const CSharedAudioCapture&) = delete;
    CSharedAudioCapture& operator=(const CSharedAudioCapture&) = delete;

    // Starts or stops the device and the sharing channel's capture.
    void SetRunning(bool run);
    bool Running() const { return m_pDevice->Running(); }

    void OnCaptureBlock(const int16_t* block, size_t count, uint64_t captureUs) override;

private:
    // The block after the taps, the processing, the mute and the gain.
    [[nodiscard]] const int16_t* Prepare(const int16_t* block, size_t count, uint64_t captureUs);

    CTavAudioEngine& m_engine;
    const uint32_t m_uRate;
    std::shared_ptr<CCaptureDevice> m_pDevice;
    std::vector<int16_t> m_prepared; // capture thread only
};

} // namespace detail
} // namespace tavaudioengine
