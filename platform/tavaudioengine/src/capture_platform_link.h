#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "tavaudioengine/CtavResample.h"
#include "tavaudioengine/ITavAeAudioCapturePlatform.h"

namespace tavaudioengine {
namespace detail {

class CSendSide;

// The engine's end of an application's capture platform. While a platform
// is installed and open, every write into the engine's sink is taken in the
// platform's format, mixed to mono, converted to the engine's rate and cut
// into 10 ms blocks, which run the send side (taps, encoders, transports)
// on the writing thread: the writes set the pace, no device thread runs.
//
// The send side runs without a lock of the link held: what it calls (a
// renderer, processing, the application's transport) may write again on
// the same thread. One thread at a time runs blocks; a write that finds
// another write running them (its own thread's, from inside, or another
// thread's) leaves its blocks queued behind, and the running write runs
// them before it returns. So blocks leave in the order they were written
// and no write waits for another one.
//
// The platform is called without a lock of the link held, since it may call
// back into the engine (restart recording) from inside its own operations.
// A call counts as in flight until it returns, and Install returns only once
// no other thread is inside a call: the owner of a platform that was
// replaced (or let go of) may free it as soon as it has been taken out.
class CCapturePlatformLink : public ITavAeAudioDataSink {
public:
    CCapturePlatformLink(CSendSide& sendSide, uint32_t engineRate);

    // Installs a platform or (null) lets go of the one installed, whose sink
    // then becomes null.
    void Install(ITavAeAudioCapturePlatform* platform);
    bool Installed();
    // Asks the platform its format, opens it with that format, gives it the
    // sink and starts it. 0, or -1 without a platform or when it refuses.
    int32_t Open();
    // Stops the platform; the sink takes nothing until the next Open.
    void Close();
    // The rate of the open platform, 0 while none is open.
    uint32_t OpenRate();

    int32_t WriteCaptureData(const void* data, uint32_t bytes) override;

private:
    // The installed platform, counted in flight for the caller's thread
    // (null without one), and the end of such a call.
    [[nodiscard]] ITavAeAudioCapturePlatform* EnterCall(bool close);
    void LeaveCall();
    void WaitForOtherCalls(std::unique_lock<std::mutex>& lock);

    void ConvertToEngineRate(const int16_t* samples, size_t frames, uint16_t channels, uint32_t rate);
    // Runs the queued blocks until none is left; the caller has set the
    // running flag.
    void RunBlocks();
    // The next queued block, copied out under the write mutex, with its
    // capture time; false (and the running flag cleared) when none is left.
    [[nodiscard]] bool TakeBlock(uint64_t& captureUs);

    CSendSide& m_sendSide;
    const uint32_t m_uEngineRate;

    std::mutex m_mutex; // the platform, its format and whether it is open
    ITavAeAudioCapturePlatform* m_pPlatform = nullptr;
    TavWaveFormat m_format{};
    bool m_bOpen = false;
    uint32_t m_uCallsInFlight = 0;
    std::condition_variable m_callsDone;

    // The conversion of the writes and the queue of blocks; never held
    // while the send side runs.
    std::mutex m_writeMutex;
    uint32_t m_uStreamRate = 0;
    CtavResample m_resampler;
    std::vector<float> m_resampleIn;
    std::vector<float> m_resampleOut;
    std::vector<int16_t> m_pending;
    uint64_t m_uSamplesDelivered = 0;
    bool m_bRunning = false;      // a write runs the queued blocks
    std::vector<int16_t> m_block; // the block it runs, its own alone
};

} // namespace detail
} // namespace tavaudioengine
