#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "paced_device.h"
#include "played_listener.h"

namespace tavaudioengine {
namespace detail {

// Fills the playback device's blocks; called on the device's thread (or
// the test's, under manual pacing).
class IPlaybackSource {
public:
    // `count` mono samples at the device's rate.
    virtual void RenderBlock(int16_t* block, size_t count) = 0;

protected:
    ~IPlaybackSource() = default;
};

// The nominal time in microseconds of the block the playback device of
// this thread is filling (the device's start plus 10 ms a block), 0 outside
// a block: the playout clock of the channels, which under manual pacing
// runs with the blocks and not with the wall clock.
uint64_t PlayoutBlockUs();

// The playback device of one engine: takes a 10 ms block from its source
// while it runs and keeps what it played (the last
// kPlayedAudioKeepSeconds) for programs and tests to take.
class CPlaybackDevice : public CPacedDevice {
public:
    static std::shared_ptr<CPlaybackDevice> Make(uint32_t rate, IPlaybackSource* source);
    CPlaybackDevice(uint32_t rate, IPlaybackSource* source);

    uint32_t BlocksPlayed() const { return m_uBlocks.load(); }
    // The power of the last block played in dB of full scale (-127 silence).
    float LastLevelDb() const { return m_fLastLevelDb.load(); }
    // What was played since the last take, oldest first.
    void TakePlayed(std::vector<int16_t>& out);
    size_t PlayedPending();
    // Another player's block on the same device, summed into the blocks
    // this device plays next (dropped while it does not run; at most
    // 100 ms wait).
    void MixIn(const int16_t* block, size_t count);
    // Is handed every block played from the next one on; set before the
    // device first runs (the engine's echo paths).
    void AddPlayedListener(std::shared_ptr<IPlayedListener> listener) { m_listeners.push_back(std::move(listener)); }

private:
    bool HasClient() const override { return m_pSource != nullptr; }
    void ForgetClient() override { m_pSource = nullptr; }
    void OnBlock(uint64_t blockUs) override;
    void Keep(const int16_t* block, size_t count);

    IPlaybackSource* m_pSource;
    std::vector<int16_t> m_block;
    std::atomic<uint32_t> m_uBlocks{0};
    std::atomic<float> m_fLastLevelDb{-127.0f};
    std::vector<std::shared_ptr<IPlayedListener>> m_listeners;

    std::mutex m_mixMutex;
    std::deque<int16_t> m_mixIn;

    std::mutex m_playedMutex;
    std::vector<int16_t> m_played; // a ring, made at the first block
    size_t m_uPlayedStart = 0;
    size_t m_uPlayedCount = 0;
};

} // namespace detail
} // namespace tavaudioengine
