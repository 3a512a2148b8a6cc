#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio_taps.h"
#include "capture_device.h"
#include "capture_processing.h"
#include "metrics_sink.h"
#include "record_channel.h"
#include "zeq/AdaptiveAudioBWConfig.h"

namespace tavaudioengine {
namespace detail {

// The send side of one engine: its record channels, the capture device that
// feeds them, its metrics sink and what it was told about the call.
class CSendSide : public ICaptureListener {
public:
    explicit CSendSide(uint32_t deviceRate);
    ~CSendSide();
    CSendSide(const CSendSide&) = delete;
    CSendSide& operator=(const CSendSide&) = delete;

    // The new channel's id, or -1. A shared-audio channel (with a packet
    // listener) is left out of the microphone's blocks and device.
    int32_t CreateChannel(IPacketListener* sharedAudio = nullptr);
    [[nodiscard]] int32_t DeleteChannel(int32_t channelId);
    std::shared_ptr<CRecordChannel> Channel(int32_t channelId);
    int ChannelCount();

    // Capture of a channel; the device runs while a channel captures or the
    // capture unit is held on.
    [[nodiscard]] int32_t StartCapture(int32_t channelId);
    [[nodiscard]] int32_t StopCapture(int32_t channelId);
    void HoldCaptureUnit(bool hold);
    // While an application's platform supplies the audio the capture
    // device stays off; the platform's writes run the blocks instead.
    void SetExternalSource(bool external);
    // The ids of the channels, in order of creation.
    std::vector<int32_t> ChannelIds();

    void SetAllocatedBandwidth(uint32_t bitsPerSecond);
    void SetCallConfig(uint32_t callId, int32_t sessionType, int32_t direction);
    void SetTrackLabel(uint32_t label) { m_uTrackLabel.store(label); }
    void SetQuenAEC(bool enable) { m_bQuenAEC.store(enable); }
    // The external digital mute and volume (0 to 65535) applied to what the
    // device captured before any channel takes it.
    void SetDigitalMute(bool mute) { m_bDigitalMute.store(mute); }
    void SetDigitalVolume(int32_t volume) { m_iDigitalVolume.store(volume); }
    // On hold the channels take no blocks, so nothing is sent.
    void SetOnHold(bool onHold) { m_bOnHold.store(onHold); }
    // Whether the capture processing runs on an application platform's
    // blocks as on the device's.
    void SetProcessExternalSource(bool process) { m_bProcessExternal.store(process); }
    [[nodiscard]] bool ProcessesExternalSource() const { return m_bProcessExternal.load(); }
    // The capture device's own gain (its volume control, a pause), asked
    // for every block; set once, before the device first runs.
    void SetGainSource(std::function<float()> source) { m_gainSource = std::move(source); }
    testing::EngineSendState State();

    CCaptureDevice& Device() { return *m_pDevice; }
    CMetricsSink& Metrics() { return m_metrics; }
    CCaptureProcessing& Processing() { return m_processing; }
    // What the playback device must hand its blocks to: the echo
    // canceller's reference and the capture device's own echo.
    std::shared_ptr<CFarEndQueue> FarEnd() const { return m_pFarEnd; }
    std::shared_ptr<CDeviceEcho> DeviceEcho() const { return m_pDeviceEcho; }

    void OnCaptureBlock(const int16_t* block, size_t count, uint64_t captureUs) override;

    // The engine's taps and processing locations, set once before any
    // channel or block (send_side_taps.cpp).
    void SetTaps(CAudioTaps* taps) { m_pTaps = taps; }

private:
    void UpdateDevice();
    // Whether the device should run, as the channels are now.
    [[nodiscard]] bool DeviceWanted();

    const uint32_t m_uDeviceRate;
    const std::shared_ptr<CFarEndQueue> m_pFarEnd;
    const std::shared_ptr<CDeviceEcho> m_pDeviceEcho;
    CCaptureProcessing m_processing; // before the device that feeds it
    std::shared_ptr<CCaptureDevice> m_pDevice;
    CMetricsSink m_metrics;
    std::mutex m_updateMutex; // whether an update runs and another is due
    bool m_bUpdating = false;
    bool m_bUpdateAgain = false;
    std::mutex m_mutex; // the channel table and the call values
    std::map<int32_t, std::shared_ptr<CRecordChannel>> m_channels;
    int32_t m_iNextChannel = 1;
    bool m_bUnitHeld = false;
    bool m_bExternalSource = false;
    bool m_bCallConfigured = false;
    uint32_t m_uCallId = 0;
    int32_t m_iSessionType = 0;
    int32_t m_iDirection = 0;
    uint32_t m_uAllocatedBandwidth = 0;
    std::atomic<uint32_t> m_uTrackLabel{0};
    std::atomic<bool> m_bQuenAEC{false};
    std::atomic<bool> m_bDigitalMute{false};
    std::atomic<bool> m_bOnHold{false};
    std::atomic<bool> m_bProcessExternal{true};
    std::atomic<int32_t> m_iDigitalVolume{65535};
    std::function<float()> m_gainSource;

    // The capture processing of a block, when it is to run on it: the block
    // to go on with.
    [[nodiscard]] const int16_t* Process(const int16_t* block, size_t count, bool external);
    // Tap 1 and processing 1 and 2 of a captured block: the block to go on
    // with (the processed copy when something is registered).
    [[nodiscard]] const int16_t* RunCaptureTaps(const int16_t* block, size_t count, uint64_t captureUs);
    // Tap 2: the block the channels take.
    void DeliverSendTap(const int16_t* block, size_t count, uint64_t captureUs);
    CAudioTaps* m_pTaps = nullptr;
    // The scratch blocks (processed, scaled) are per thread: the capture
    // device's last block may still run while an application's platform
    // writes its first, and pushes on several threads each run a block.
};

} // namespace detail
} // namespace tavaudioengine
