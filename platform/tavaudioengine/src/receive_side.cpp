/*
 * Owns the playback channels and mixes them into one mono block for whoever pulls playback. The
 * channel table, the pause flag and the filters share m_mutex; a block takes a snapshot of them
 * and renders without the lock, so changes apply from the next snapshot. The mixing buffers are
 * not locked, so blocks must be mixed one at a time.
 */
#include "receive_side.h"

#include <algorithm>
#include <cmath>

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
constexpr float kFullScale = 32768.0f; // the scale decoders use, so that one channel at unity plays its samples

bool Listed(const std::vector<uint32_t>& list, uint32_t csi)
{
    return std::find(list.begin(), list.end(), csi) != list.end();
}
} // namespace

CReceiveSide::CReceiveSide(uint32_t deviceRate)
    : m_uDeviceRate(deviceRate), m_pDevice(CPlaybackDevice::Make(deviceRate, this)), m_mix(deviceRate / 100)
{}

CReceiveSide::~CReceiveSide()
{
    // Comes first because the device holds a plain pointer to this object as its source.
    m_pDevice->Shutdown();
    std::map<int32_t, std::shared_ptr<CPlaybackChannel>> channels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        channels.swap(m_channels);
    }
    for (auto& entry : channels)
        entry.second->Close();
}

int32_t CReceiveSide::CreateChannel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids count upward and a deleted one is not given out again, so a stale id finds no channel.
    const int32_t id = m_iNextChannel++;
    m_channels[id] = std::make_shared<CPlaybackChannel>(id, m_uDeviceRate);
    return id;
}

int32_t CReceiveSide::DeleteChannel(int32_t channelId)
{
    std::shared_ptr<CPlaybackChannel> channel;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_channels.find(channelId);
        if (it == m_channels.end())
            return kFail;
        channel = std::move(it->second);
        m_channels.erase(it);
    }
    // Closed outside the lock, since Close waits for nothing that should hold up the table.
    channel->Close();
    return 0;
}

std::shared_ptr<CPlaybackChannel> CReceiveSide::Channel(int32_t channelId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_channels.find(channelId);
    return it == m_channels.end() ? nullptr : it->second;
}

int CReceiveSide::ChannelCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_channels.size());
}

void CReceiveSide::SetPlaybackRunning(bool run) { ChangeRun(m_bRunWanted, run); }

void CReceiveSide::Pause(bool pause)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPaused = pause;
}

int32_t CReceiveSide::SetPlaybackCsi(const uint32_t* csi, uint32_t count, bool enable)
{
    // An empty list is refused because it would silence every channel; the filter set before stays
    // in force.
    if (enable && (!csi || count == 0))
        return kFail;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCsiFilter = enable;
    m_csiFilter.clear();
    if (enable)
        m_csiFilter.assign(csi, csi + count);
    return 0;
}

void CReceiveSide::ResetPlaybackCsi()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCsiFilter = false;
    m_csiFilter.clear();
}

int32_t CReceiveSide::SetStreamCsi(const uint32_t* csi, uint32_t count, bool enable, uint32_t ssrc)
{
    if (enable && (!csi || count == 0))
        return kFail;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces the stream's former list. Other streams keep theirs, and disabling a stream without
    // one still returns 0.
    if (enable)
        m_streamFilters[ssrc].assign(csi, csi + count);
    else
        m_streamFilters.erase(ssrc);
    return 0;
}

void CReceiveSide::ResetStreamCsi()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streamFilters.clear();
}

// Needs m_mutex held by the caller. Both filters must pass: with a general list of 7 and 9 and a
// stream list of 9, csi 7 on that stream is not heard and 9 is.
bool CReceiveSide::Heard(const CPlaybackChannel& channel) const
{
    const uint32_t csi = channel.Csi();
    if (m_bCsiFilter && !Listed(m_csiFilter, csi))
        return false;
    auto it = m_streamFilters.find(channel.Ssrc());
    return it == m_streamFilters.end() || Listed(it->second, csi);
}

bool CReceiveSide::IsHeard(const CPlaybackChannel& channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Heard(channel);
}

testing::EnginePlaybackState CReceiveSide::State()
{
    testing::EnginePlaybackState state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        state.bPaused = m_bPaused;
        state.bCsiFilter = m_bCsiFilter;
        state.csiFilter = m_csiFilter;
        for (const auto& entry : m_streamFilters)
            state.streamFilterSsrcs.push_back(entry.first);
    }
    state.bDeviceRunning = m_pDevice->Running();
    state.uBlocksPlayed = m_pDevice->BlocksPlayed();
    return state;
}

// The channels are taken out of the table first, so that a channel deleted
// meanwhile plays its block to its end (it plays nothing once closed).
void CReceiveSide::MixChannels(int16_t* block, size_t count)
{
    // Silence first, so that the early returns for a pause or an oversized block leave a defined
    // block behind.
    std::fill(block, block + count, int16_t{0});
    if (count > m_mix.size())
        return;
    bool paused = false;
    m_rendering.clear();
    m_heard.clear();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        paused = m_bPaused;
        if (!paused) {
            for (const auto& entry : m_channels) {
                m_rendering.push_back(entry.second);
                m_heard.push_back(Heard(*entry.second));
            }
        }
    }
    if (paused)
        return;
    std::fill(m_mix.begin(), m_mix.begin() + static_cast<std::ptrdiff_t>(count), 0.0f);
    // Unheard channels are rendered too: they use up their buffered audio without adding to the
    // mix, and so are current when a filter lets them in again. A pause renders none.
    for (size_t i = 0; i < m_rendering.size(); ++i)
        m_rendering[i]->Render(m_mix.data(), count, m_heard[i]);
    // Lets go of the channels, so that a deleted one does not live on until the next block.
    m_rendering.clear();
    const float gain = m_gainSource ? std::clamp(m_gainSource(), 0.0f, 1.0f) : 1.0f;
    // Clamped after the sum: two channels at 0.75 make 1.5, or 49152, which becomes 32767.
    for (size_t i = 0; i < count; ++i)
        block[i] = static_cast<int16_t>(std::clamp<long>(std::lround(m_mix[i] * gain * kFullScale), -32768, 32767));
}

} // namespace detail
} // namespace tavaudioengine
