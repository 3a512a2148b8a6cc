#pragma once
#include <memory>

#include "capture_device.h"
#include "playback_device.h"
#include "tavaudioengine/DeviceHandler.h"
#include "tavaudioengine/TavWaveFormat.h"

class IPlaybackProviderInterface;
class ITavAeAudioDataExternalTransport;

namespace tavaudioengine {
namespace detail {

// A device opened through an engine's device manager with a handler, run
// as the call's devices run: a capture device records the capture signal
// and hands every 10 ms block, in the format the device was opened with, to
// its sink's SendData; a playback device pulls a 10 ms block from its
// provider's GetData and plays it (what it played is kept for tests, mono
// 16-bit at the device's rate), summed into the call's playback when the
// engine plays to the same device at the same rate. Real-time pacing runs a thread per device;
// manual pacing steps it with AdvanceAudio.
class CManagedDevice final : public std::enable_shared_from_this<CManagedDevice>,
                             private ICaptureListener,
                             private IPlaybackSource {
public:
    // Null for a handler of neither kind or a format it cannot run (no
    // channels, a rate outside 8000 to 384000 Hz, other than 16 or 32 bits).
    // `callPlayback`: the call's playback device when the engine plays to
    // the same device; a playback device's blocks are summed into it.
    static std::shared_ptr<CManagedDevice> Start(int32_t flow, const TavWaveFormat& format, DeviceHandler* handler,
                                                 std::shared_ptr<CPlaybackDevice> callPlayback);
    CManagedDevice(const TavWaveFormat& format, ITavAeAudioDataExternalTransport* sink,
                   IPlaybackProviderInterface* provider);
    ~CManagedDevice();
    CManagedDevice(const CManagedDevice&) = delete;
    CManagedDevice& operator=(const CManagedDevice&) = delete;

    // No block reaches the handler once this returns (called from inside a
    // block: after that block).
    void Stop();
    // What a playback device played since the last take.
    void TakePlayed(std::vector<int16_t>& out);
    uint32_t Rate() const { return m_format.nSamplesPerSec; }

private:
    void OnCaptureBlock(const int16_t* block, size_t count, uint64_t captureUs) override;
    void RenderBlock(int16_t* block, size_t count) override;

    const TavWaveFormat m_format;
    ITavAeAudioDataExternalTransport* const m_pSink;
    IPlaybackProviderInterface* const m_pProvider;
    std::vector<uint8_t> m_bytes; // one block in the device's format
    std::shared_ptr<CCaptureDevice> m_pCapture;
    std::shared_ptr<CPlaybackDevice> m_pPlayback;
    std::weak_ptr<CPlaybackDevice> m_callPlayback;
};

} // namespace detail
} // namespace tavaudioengine
