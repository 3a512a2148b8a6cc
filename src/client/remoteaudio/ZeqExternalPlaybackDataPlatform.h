#pragma once
#include <atomic>
#include <cstdint>

#include "tavaudioengine/ITavAeAudioPlayPlatform.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// Results of the platform besides the library's codes.
constexpr int32_t kZeqPlatformNullFormat = 0x46014149;
constexpr int32_t kZeqPlatformNullDevice = 0x46014152;

// Stands in for the audio engine's playback device when the application
// plays the call's audio itself: the engine installs it in place of its
// device and audio leaves only when the application pulls it
// (GetPlaybackData), through the sink the engine gives. Exported: an
// application may make one of its own.
//
// Threads: the engine calls the device half and SetSink on its threads;
// pulls come on the application renderer's thread, serialised with the
// platform's teardown by its owner. The platform has no lock; the sink is
// an atomic pointer since the engine may set it while a pull runs. The sink
// is the engine's and goes with it: whoever pulls holds the engine for the
// length of the pull.
class CZeqExternalPlaybackDataPlatform : public ITavAeAudioPlayPlatform {
public:
    CZeqExternalPlaybackDataPlatform();
    ~CZeqExternalPlaybackDataPlatform() override = default;

    CZeqExternalPlaybackDataPlatform(const CZeqExternalPlaybackDataPlatform&) = delete;
    CZeqExternalPlaybackDataPlatform& operator=(const CZeqExternalPlaybackDataPlatform&) = delete;

    int32_t QueryPlatformKind() override { return -1; }
    int32_t IsFormatSupport(const TavWaveFormat&) override { return 0; }
    int32_t GetDefaultFormat(TavWaveFormat* format) override;
    int32_t OpenDevice(TavWaveFormat* format) override;
    int32_t CloseDevice() override;
    int32_t StartPlayback() override;
    int32_t StopPlayback() override;
    int32_t SetDevice(const TavAEdeviceID* device) override;
    int32_t IsDeviceSet(const TavAEdeviceID*) override { return 0; }
    int32_t SetSink(ITavAeAudioPlaybackDataSink* sink) override;
    int32_t QueryPlaybackLatency() override { return 0; }
    // No timer of its own: buffers are filled only when the application
    // pulls.
    void AddCaptureTimer(IUnifiedTimer*) override {}
    void RmvCaptureTimer(IUnifiedTimer*) override {}
    int32_t QueryDeviceBufferSize() override { return -1; }
    int32_t QueryDeviceChannelMask() override { return -1; }
    void NotifyRouteChanged() override {}
    int32_t ReopenDevice() override { return static_cast<int32_t>(0x46004004); }
    void NotifyInterruptionBegin() override {}
    void NotifyInterruptionEnd() override {}
    int32_t GetDeviceSpecificInfo() override { return static_cast<int32_t>(0x46004004); }
    int32_t SetDeviceSpecificInfo() override { return static_cast<int32_t>(0x46004004); }

    // Replace the default format; a null pointer is 0x46014149. The raw
    // form takes linear PCM's layout and refuses (ZEQ_E_INVALIDARG, format
    // kept) negative values and a byte rate beyond 32 bits.
    int32_t SetDefaultFormat(TavWaveFormat* format);
    int32_t SetDefaultFormat(_tagAudioRawFormat* format);
    // Fills `data` with up to `length` bytes of playback from the engine's
    // sink and leaves in `length` what it wrote (0 without a sink, as after
    // the engine has gone). 0, or ZEQ_E_INVALIDARG for a null buffer
    // or a length of 0.
    int32_t GetPlaybackData(uint8_t* data, uint32_t& length);

private:
    TavWaveFormat m_defaultFormat;
    std::atomic<ITavAeAudioPlaybackDataSink*> m_pSink{nullptr};
};

} // namespace zeq
