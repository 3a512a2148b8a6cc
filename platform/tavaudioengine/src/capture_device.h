#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "capture_signal.h"
#include "tavaudioengine/testing.h"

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

// The capture device of one engine: records the process-wide capture
// signal in 10 ms blocks at the engine's rate while it runs, measures their
// levels and hands them to its listener. Block k after a start is stamped
// start + k × 10 ms (utility framework clock). Real-time pacing runs a
// thread per running device; the thread keeps the device alive, so a
// listener may let go of the device from inside a block.
class CCaptureDevice : public std::enable_shared_from_this<CCaptureDevice> {
public:
    static std::shared_ptr<CCaptureDevice> Make(uint32_t rate, ICaptureListener* listener);
    CCaptureDevice(uint32_t rate, ICaptureListener* listener);
    ~CCaptureDevice();
    CCaptureDevice(const CCaptureDevice&) = delete;
    CCaptureDevice& operator=(const CCaptureDevice&) = delete;

    void SetRunning(bool run);
    bool Running() const { return m_bRunning.load(); }
    // The listener is gone: once this returns no block is delivered any more
    // (called from inside a block: after that block).
    void Shutdown();

    // Manual pacing: `milliseconds` more of capture; the blocks delivered.
    int Advance(uint32_t milliseconds);
    // The pacing of every device changed.
    void OnPacingChanged(testing::AudioPacing pacing);

    uint32_t BlocksRecorded() const { return m_uBlocks.load(); }
    uint32_t PeakLevel() const { return m_uPeak.load(); }
    float PowerDb() const { return m_fPowerDb.load(); }
    float NoiseDb() const { return m_fNoiseDb.load(); }

private:
    void StartThread(std::unique_lock<std::mutex>& lock);
    void StopThread(std::unique_lock<std::mutex>& lock);
    static void Pace(std::shared_ptr<CCaptureDevice> self, uint64_t generation);
    // One block: false when the device no longer delivers for that
    // generation.
    bool DeliverBlock(uint64_t generation);
    void Measure(const int16_t* block, size_t count);

    const uint32_t m_uRate;
    std::mutex m_stateMutex;  // the pacing thread
    std::condition_variable m_wake;
    std::atomic<bool> m_bRunning{false};
    bool m_bShutdown = false;
    std::atomic<uint64_t> m_uGeneration{0};  // a new value ends the pacing thread of the old one
    std::thread m_thread;
    uint64_t m_uStartUs = 0;
    uint64_t m_uBlockIndex = 0;  // blocks since the last start
    uint32_t m_uPendingMs = 0;   // manual pacing time below one block

    std::recursive_mutex m_deliveryMutex;  // held while a block is delivered
    ICaptureListener* m_pListener;
    CSignalReader m_reader;
    std::vector<int16_t> m_block;
    bool m_bNoiseKnown = false;

    std::atomic<uint32_t> m_uBlocks{0};
    std::atomic<uint32_t> m_uPeak{0};
    std::atomic<float> m_fPowerDb{-127.0f};
    std::atomic<float> m_fNoiseDb{-127.0f};
};

// The clock of the utility framework in microseconds: the test clock when
// one is set, else the tick clock.
uint64_t ClockMicros();

} // namespace detail
} // namespace tavaudioengine
