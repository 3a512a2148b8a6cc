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
{
}

namespace {
thread_local uint64_t t_uPlayoutBlockUs = 0;
} // namespace

uint64_t PlayoutBlockUs() { return t_uPlayoutBlockUs; }

void CPlaybackDevice::OnBlock(uint64_t blockUs)
{
    t_uPlayoutBlockUs = blockUs;
    m_pSource->RenderBlock(m_block.data(), m_block.size());
    t_uPlayoutBlockUs = 0;
    m_fLastLevelDb.store(GetPowerdBShort(m_block.data(), static_cast<unsigned>(m_block.size()), 32768.0f));
    m_uBlocks.fetch_add(1);
    Keep(m_block.data(), m_block.size());
}

void CPlaybackDevice::Keep(const int16_t* block, size_t count)
{
    std::lock_guard<std::mutex> lock(m_playedMutex);
    if (m_played.empty())
        m_played.resize(size_t{Rate()} * kPlayedAudioKeepSeconds);
    const size_t capacity = m_played.size();
    for (size_t i = 0; i < count; ++i) {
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
