#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture_signal.h"
#include "device_echo.h"
#include "paced_device.h"

namespace tavaudioengine {
namespace detail {

// Takes the blocks a capture device records; called on the device's thread
// (or the test's, under manual pacing).
class ICaptureListener {
public:
    virtual void OnCaptureBlock(const int16_t* block, size_t count, uint64_t captureUs) = 0;

protected:
    ~ICaptureListener() = default;
};

// The capture device of one engine: records a process-wide signal (the
// microphone's, or the computer's own audio for the shared-audio capture)
// in 10 ms blocks at the engine's rate while it runs, measures their levels
// and hands them to its listener.
class CCaptureDevice : public CPacedDevice {
public:
    static std::shared_ptr<CCaptureDevice> Make(uint32_t rate, ICaptureListener* listener,
                                                SignalSource source = SignalSource::Microphone,
                                                std::shared_ptr<CDeviceEcho> echo = nullptr);
    // `echo`, when given, adds the engine's own playback to what is recorded.
    CCaptureDevice(uint32_t rate, ICaptureListener* listener, SignalSource source, std::shared_ptr<CDeviceEcho> echo);

    uint32_t BlocksRecorded() const { return m_uBlocks.load(); }
    uint32_t PeakLevel() const { return m_uPeak.load(); }
    float PowerDb() const { return m_fPowerDb.load(); }
    float NoiseDb() const { return m_fNoiseDb.load(); }

private:
    bool HasClient() const override { return m_pListener != nullptr; }
    void ForgetClient() override { m_pListener = nullptr; }
    void OnBlock(uint64_t blockUs) override;
    void Measure(const int16_t* block, size_t count);

    ICaptureListener* m_pListener;
    const SignalSource m_eSource;
    const std::shared_ptr<CDeviceEcho> m_pEcho;
    CSignalReader m_reader;
    std::vector<int16_t> m_block;
    bool m_bNoiseKnown = false;

    std::atomic<uint32_t> m_uBlocks{0};
    std::atomic<uint32_t> m_uPeak{0};
    std::atomic<float> m_fPowerDb{-127.0f};
    std::atomic<float> m_fNoiseDb{-127.0f};
};

} // namespace detail
} // namespace tavaudioengine
