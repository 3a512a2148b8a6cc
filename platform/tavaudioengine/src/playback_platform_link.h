#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "receive_side.h"
#include "tavaudioengine/CtavResample.h"
#include "tavaudioengine/ITavAeAudioPlayPlatform.h"

namespace tavaudioengine {
namespace detail {

// The engine's end of a playback platform: installs and withdraws the
// platform, and is the sink through which the platform reads the playback.
// A read runs the playback side block by block at the device rate and
// converts it to the platform's rate and channel count (16-bit only).
class CPlaybackPlatformLink : public ITavAeAudioPlaybackDataSink {
public:
    explicit CPlaybackPlatformLink(CReceiveSide& side);
    // Closes a platform still installed.
    ~CPlaybackPlatformLink() override;
    CPlaybackPlatformLink(const CPlaybackPlatformLink&) = delete;
    CPlaybackPlatformLink& operator=(const CPlaybackPlatformLink&) = delete;

    // Null withdraws the platform. Installing the platform already
    // installed reads its format again. 0, or -1 when the platform gives no
    // format or does not open.
    [[nodiscard]] int32_t Install(ITavAeAudioPlayPlatform* platform);
    [[nodiscard]] ITavAeAudioPlayPlatform* Installed();

    int32_t ReadPlaybackData(uint8_t* data, uint32_t length, int32_t mode) override;

    // Told of every block a read takes, as the device tells of what it
    // plays: what the application pulls is what its speaker plays. Set once,
    // before any platform is installed.
    void SetPulledListener(std::shared_ptr<IPlayedListener> listener) { m_pPulled = std::move(listener); }

private:
    // The installed platform replaced, and the one it replaced.
    [[nodiscard]] ITavAeAudioPlayPlatform* Swap(ITavAeAudioPlayPlatform* platform);
    [[nodiscard]] bool StillInstalled(ITavAeAudioPlayPlatform* platform);
    // Takes the platform out unless another took its place already.
    [[nodiscard]] bool Withdraw(ITavAeAudioPlayPlatform* platform);
    void Close(ITavAeAudioPlayPlatform* platform);
    void SetFormat(const TavWaveFormat& format);
    // Renders blocks until `frames` samples at the platform's rate wait.
    void Fill(size_t frames);

    CReceiveSide& m_side;
    std::shared_ptr<IPlayedListener> m_pPulled;
    std::mutex m_installMutex; // the platform; never held across a call of it
    ITavAeAudioPlayPlatform* m_pPlatform = nullptr;
    std::mutex m_readMutex; // the format and the conversion state
    TavWaveFormat m_format{};
    CtavResample m_resampler;
    std::vector<int16_t> m_block; // one block at the device rate
    std::vector<float> m_in;      // samples the converter kept, then the new block
    std::vector<float> m_out;
    std::vector<int16_t> m_pending; // converted samples not read yet
};

} // namespace detail
} // namespace tavaudioengine
