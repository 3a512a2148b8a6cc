#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

// A device of an engine that runs in 10 ms blocks: real-time pacing runs a
// thread per running device, manual pacing delivers blocks only when a test
// advances the audio. The thread keeps the device alive, so a client may
// let go of the device from inside a block. Block k after a start is
// stamped start + k × 10 ms (utility framework clock).
class CPacedDevice : public std::enable_shared_from_this<CPacedDevice> {
public:
    // Capture devices are advanced before playback devices, so that what
    // one engine records in a step can be played by another in the same
    // step.
    enum class Kind { Capture = 0, Playback = 1 };

    CPacedDevice(Kind kind, uint32_t rate);
    virtual ~CPacedDevice();
    CPacedDevice(const CPacedDevice&) = delete;
    CPacedDevice& operator=(const CPacedDevice&) = delete;

    // Makes the device known to the pacing controls.
    static void Register(const std::shared_ptr<CPacedDevice>& device);
    // The registered devices still alive, capture devices first.
    static std::vector<std::shared_ptr<CPacedDevice>> LiveDevices();

    void SetRunning(bool run);
    bool Running() const { return m_bRunning.load(); }
    // The client is gone: once this returns no block is delivered any more
    // (called from inside a block: after that block).
    void Shutdown();

    // Manual pacing: `milliseconds` more of the device; the blocks delivered.
    int Advance(uint32_t milliseconds);
    // The pacing of every device changed.
    void OnPacingChanged(testing::AudioPacing pacing);

    // The device's media time now: under manual pacing its start plus the
    // time it was advanced by (blocks and what is kept below a block), so
    // that what happens between two steps is timed as its blocks are; in
    // real time, and while it does not run, the clock.
    uint64_t MediaNowUs() const;
    // How far the running device's blocks lag its media time beyond the
    // block under way: what a starved device owes and will deliver at once
    // when it runs again. 0 while it does not run.
    uint64_t OwedUs() const;
    // The device delivers no block for the next `milliseconds` of its time
    // and then every block it owes at once, as a starved thread does when it
    // runs again. Under manual pacing the time is that AdvanceAudio gives;
    // in real time the pacing thread sleeps that long before its next block.
    void Stall(uint32_t milliseconds);

    Kind DeviceKind() const { return m_eKind; }
    uint32_t Rate() const { return m_uRate; }

protected:
    // Under the delivery lock: whether a client takes blocks, forgetting it,
    // and one block of the given time (the client may end the device's life
    // in there).
    virtual bool HasClient() const = 0;
    virtual void ForgetClient() = 0;
    virtual void OnBlock(uint64_t blockUs) = 0;

    std::recursive_mutex m_deliveryMutex; // held while a block is delivered

private:
    void StartThread(std::unique_lock<std::mutex>& lock);
    void StopThread(std::unique_lock<std::mutex>& lock);
    static void Pace(std::shared_ptr<CPacedDevice> self, uint64_t generation);
    // One block: false when the device no longer delivers for that
    // generation.
    bool DeliverBlock(uint64_t generation);

    const Kind m_eKind;
    const uint32_t m_uRate;
    std::mutex m_stateMutex; // the pacing thread
    std::condition_variable m_wake;
    std::atomic<bool> m_bRunning{false};
    bool m_bShutdown = false;
    std::atomic<uint64_t> m_uGeneration{0}; // a new value ends the pacing thread of the old one
    std::thread m_thread;
    // Written under the delivery lock, read by OwedUs from any thread.
    std::atomic<uint64_t> m_uStartUs{0};
    std::atomic<uint64_t> m_uBlockIndex{0};  // blocks since the last start
    uint32_t m_uPendingMs = 0;               // manual pacing time not yet delivered
    std::atomic<uint32_t> m_uStallMs{0};     // of a stall still to come
    std::atomic<uint64_t> m_uManualNowUs{0}; // the start plus all manual pacing time since
};

// The clock of the utility framework in microseconds: the test clock when
// one is set, else the tick clock.
uint64_t ClockMicros();

} // namespace detail
} // namespace tavaudioengine
