#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio_taps.h"
#include "playback_channel.h"
#include "playback_device.h"
#include "run_driver.h"

namespace tavaudioengine {
namespace detail {

// The receive side of one engine: its playback channels and the playback
// device that mixes them, the pause and the CSI filters of the whole
// playback.
class CReceiveSide : public IPlaybackSource {
public:
    explicit CReceiveSide(uint32_t deviceRate);
    ~CReceiveSide();
    CReceiveSide(const CReceiveSide&) = delete;
    CReceiveSide& operator=(const CReceiveSide&) = delete;

    // The new channel's id, or -1.
    int32_t CreateChannel();
    [[nodiscard]] int32_t DeleteChannel(int32_t channelId);
    std::shared_ptr<CPlaybackChannel> Channel(int32_t channelId);
    int ChannelCount();

    // The playback path of the wrapper: the device plays while it runs.
    void SetPlaybackRunning(bool run);
    void Pause(bool pause);
    [[nodiscard]] int32_t SetPlaybackCsi(const uint32_t* csi, uint32_t count, bool enable);
    void ResetPlaybackCsi();
    [[nodiscard]] int32_t SetStreamCsi(const uint32_t* csi, uint32_t count, bool enable, uint32_t ssrc);
    void ResetStreamCsi();

    // Whether the filters let the channel be heard now.
    bool IsHeard(const CPlaybackChannel& channel);
    CPlaybackDevice& Device() { return *m_pDevice; }
    std::shared_ptr<CPlaybackDevice> DeviceRef() { return m_pDevice; }
    testing::EnginePlaybackState State();

    // One block of the playback: the channels' mix through the engine's
    // playback taps and processing locations (receive_side_taps.cpp). The
    // device and the pulls of a playback platform take blocks through here,
    // one at a time.
    void RenderBlock(int16_t* block, size_t count) override;

    // The engine's taps and processing locations, set once before any block.
    void SetTaps(CAudioTaps* taps) { m_pTaps = taps; }
    // On hold every block is silence; the channels still take their
    // packets, so that none is played late when the hold ends.
    void SetOnHold(bool onHold) { m_bOnHold.store(onHold); }
    // While a playback platform plays, the device does not.
    void SetPlatformPlays(bool plays);
    // The peak (0 to 32767) and the power in dB of the last block played.
    uint32_t PlayedPeak() const { return m_uPlayedPeak.load(); }
    float PlayedDb() const { return m_fPlayedDb.load(); }
    uint32_t DeviceRate() const { return m_uDeviceRate; }
    // The playback device's own gain (its volume control), asked for every
    // block; set once, before the device first runs.
    void SetGainSource(std::function<float()> source) { m_gainSource = std::move(source); }

private:
    void MixChannels(int16_t* block, size_t count);
    // One of the two wishes set, and the device run to follow both.
    void ChangeRun(bool& wish, bool value);

    CAudioTaps* m_pTaps = nullptr;
    std::mutex m_renderMutex; // one block at a time
    CRunDriver m_runDriver;   // the two wishes below, and the device's run
    bool m_bRunWanted = false;
    bool m_bPlatformPlays = false;
    std::atomic<bool> m_bOnHold{false};
    std::atomic<uint32_t> m_uPlayedPeak{0};
    std::atomic<float> m_fPlayedDb{-127.0f};

    std::function<float()> m_gainSource;
    [[nodiscard]] bool Heard(const CPlaybackChannel& channel) const;

    const uint32_t m_uDeviceRate;
    std::shared_ptr<CPlaybackDevice> m_pDevice;
    mutable std::mutex m_mutex; // the channel table, the pause and the filters
    std::map<int32_t, std::shared_ptr<CPlaybackChannel>> m_channels;
    int32_t m_iNextChannel = 1;
    bool m_bPaused = false;
    bool m_bCsiFilter = false;
    std::vector<uint32_t> m_csiFilter;
    std::map<uint32_t, std::vector<uint32_t>> m_streamFilters; // by SSRC

    // Used on the device's thread only; kept between blocks so that a block
    // allocates nothing.
    std::vector<std::shared_ptr<CPlaybackChannel>> m_rendering;
    std::vector<bool> m_heard;
    std::vector<float> m_mix;
};

} // namespace detail
} // namespace tavaudioengine
