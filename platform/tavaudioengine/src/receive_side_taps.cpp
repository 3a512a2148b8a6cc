// The playback side's data taps and processing locations, the levels of
// what is played, and the hand-over of the playback to a platform.
#include <algorithm>
#include <cstdlib>

#include "paced_device.h"
#include "receive_side.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kChannelMixTap = 7;
constexpr int32_t kMixedPlaybackTap = 3;
constexpr int32_t kPlayedTap = 6;
constexpr int32_t kFirstPlaybackProcessing = 4;
constexpr int32_t kPlaybackMixProcessing = 5;
constexpr int32_t kLastPlaybackProcessing = 6;
constexpr float kFullScale = 32768.0f;

uint32_t Peak(const int16_t* block, size_t count)
{
    uint32_t peak = 0;
    for (size_t i = 0; i < count; ++i)
        peak = std::max<uint32_t>(peak, static_cast<uint32_t>(std::abs(int32_t{block[i]})));
    return std::min<uint32_t>(peak, 32767);
}
} // namespace

void CReceiveSide::RenderBlock(int16_t* block, size_t count)
{
    std::lock_guard<std::mutex> lock(m_renderMutex);
    MixChannels(block, count);
    if (m_bOnHold.load())
        std::fill(block, block + count, int16_t{0});
    if (m_pTaps) {
        const TavWaveFormat format = CAudioTaps::MonoFormat(m_uDeviceRate);
        const auto now = static_cast<uint32_t>(ClockMicros() / 1000u);
        m_pTaps->Deliver(kChannelMixTap, block, count, format, now);
        m_pTaps->Process(kFirstPlaybackProcessing, block, count, format);
        m_pTaps->Process(kPlaybackMixProcessing, block, count, format);
        m_pTaps->Deliver(kMixedPlaybackTap, block, count, format, now);
        m_pTaps->Process(kLastPlaybackProcessing, block, count, format);
        m_pTaps->Deliver(kPlayedTap, block, count, format, now);
    }
    m_uPlayedPeak.store(Peak(block, count));
    m_fPlayedDb.store(GetPowerdBShort(block, static_cast<unsigned>(count), kFullScale));
}

void CReceiveSide::SetPlatformPlays(bool plays) { ChangeRun(m_bPlatformPlays, plays); }

// The device is started and stopped with no lock held: a stop may come from
// inside one of its blocks.
void CReceiveSide::ChangeRun(bool& wish, bool value)
{
    (void)m_runDriver.Drive(
        [&] {
            wish = value;
            return true;
        },
        [this] { return m_bRunWanted && !m_bPlatformPlays; }, [this](bool run) { m_pDevice->SetRunning(run); });
}

} // namespace detail
} // namespace tavaudioengine
