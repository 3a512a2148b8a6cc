/*
 * Each device tick runs through OnBlock: the source fills the block, waiting samples from MixIn
 * are added, the level is measured, and the result goes to the ring and then to the listeners. The
 * mix queue and the ring have a lock each, so other threads can add or take audio, and neither
 * lock is held while the source or a listener runs.
 */
#include "playback_device.h"

#include <algorithm>

#include "tavaudioengine/AudioSampleHelpers.h"
#include "tavaudioengine/device_io.h"

namespace tavaudioengine {
namespace detail {

std::shared_ptr<CPlaybackDevice> CPlaybackDevice::Make(uint32_t rate, IPlaybackSource* source)
{
    auto device = std::make_shared<CPlaybackDevice>(rate, source);
    Register(device);
    return device;
}

CPlaybackDevice::CPlaybackDevice(uint32_t rate, IPlaybackSource* source)
    : CPacedDevice(Kind::Playback, rate), m_pSource(source), m_block(rate / 100)
{}

namespace {
// Kept per thread because the source renders on the thread that runs OnBlock. A render started
// elsewhere reads 0, and a channel then leaves its last block time alone.
thread_local uint64_t t_uPlayoutBlockUs = 0;
} // namespace

uint64_t PlayoutBlockUs() { return t_uPlayoutBlockUs; }

void CPlaybackDevice::OnBlock(uint64_t blockUs)
{
    t_uPlayoutBlockUs = blockUs;
    m_pSource->RenderBlock(m_block.data(), m_block.size());
    t_uPlayoutBlockUs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mixMutex);
        const size_t n = std::min(m_mixIn.size(), m_block.size());
        for (size_t i = 0; i < n; ++i) {
            // Summed in 32 bits: 30000 + 10000 gives 40000, which clamps to 32767 instead of
            // wrapping negative.
            const int32_t sum = int32_t{m_block[i]} + m_mixIn.front();
            m_block[i] = static_cast<int16_t>(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
            m_mixIn.pop_front();
        }
    }
    m_fLastLevelDb.store(GetPowerdBShort(m_block.data(), static_cast<unsigned>(m_block.size()), 32768.0f));
    m_uBlocks.fetch_add(1);
    Keep(m_block.data(), m_block.size());
    for (const auto& listener : m_listeners)
        listener->OnPlayed(m_block.data(), m_block.size(), Rate(), blockUs);
}

void CPlaybackDevice::MixIn(const int16_t* block, size_t count)
{
    if (!Running())
        return;
    std::lock_guard<std::mutex> lock(m_mixMutex);
    m_mixIn.insert(m_mixIn.end(), block, block + count);
    // A tenth of a second, 4800 samples at 48000. Beyond that the oldest go, which bounds the
    // delay of mixed-in audio.
    const size_t most = Rate() / 10;
    while (m_mixIn.size() > most)
        m_mixIn.pop_front();
}

void CPlaybackDevice::Keep(const int16_t* block, size_t count)
{
    std::lock_guard<std::mutex> lock(m_playedMutex);
    if (m_played.empty())
        m_played.resize(size_t{Rate()} * kPlayedAudioKeepSeconds);
    const size_t capacity = m_played.size();
    for (size_t i = 0; i < count; ++i) {
        // Once full, this slot holds the oldest sample: with capacity 5, start 3 and count 5 it is
        // index 3, and the start then moves to 4.
        m_played[(m_uPlayedStart + m_uPlayedCount) % capacity] = block[i];
        if (m_uPlayedCount < capacity)
            ++m_uPlayedCount;
        else
            m_uPlayedStart = (m_uPlayedStart + 1) % capacity;
    }
}

void CPlaybackDevice::TakePlayed(std::vector<int16_t>& out)
{
    std::lock_guard<std::mutex> lock(m_playedMutex);
    out.clear();
    out.reserve(m_uPlayedCount);
    // Before the first block the count is 0, so the modulo by an empty ring's size is not reached.
    for (size_t i = 0; i < m_uPlayedCount; ++i)
        out.push_back(m_played[(m_uPlayedStart + i) % m_played.size()]);
    m_uPlayedStart = 0;
    m_uPlayedCount = 0;
}

size_t CPlaybackDevice::PlayedPending()
{
    std::lock_guard<std::mutex> lock(m_playedMutex);
    return m_uPlayedCount;
}

} // namespace detail
} // namespace tavaudioengine
