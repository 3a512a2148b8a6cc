/*
 * Connects an application's playback platform to the receive side. Install swaps the platform
 * pointer, reads the format, opens the device and hands over this object as the sink; the platform
 * then pulls audio through ReadPlaybackData, where Fill renders and converts whole blocks.
 * m_installMutex guards just the pointer, while m_readMutex keeps a format change from landing in
 * the middle of a read.
 */
#include "playback_platform_link.h"

#include <algorithm>
#include <cstring>

#include "corekit/testing.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

// Callers journal before making the call, so that calls the platform makes from inside it are
// recorded after it.
void Journal(const char* call)
{
    if (corekit::testing::JournalActive())
        corekit::testing::RecordCall(std::string("ITavAeAudioPlayPlatform::") + call);
}
} // namespace

CPlaybackPlatformLink::CPlaybackPlatformLink(CReceiveSide& side) : m_side(side), m_block(side.DeviceRate() / 100) {}

CPlaybackPlatformLink::~CPlaybackPlatformLink()
{
    if (ITavAeAudioPlayPlatform* const platform = Swap(nullptr))
        Close(platform);
}

ITavAeAudioPlayPlatform* CPlaybackPlatformLink::Installed()
{
    std::lock_guard<std::mutex> lock(m_installMutex);
    return m_pPlatform;
}

ITavAeAudioPlayPlatform* CPlaybackPlatformLink::Swap(ITavAeAudioPlayPlatform* platform)
{
    std::lock_guard<std::mutex> lock(m_installMutex);
    ITavAeAudioPlayPlatform* const previous = m_pPlatform;
    m_pPlatform = platform;
    return previous;
}

bool CPlaybackPlatformLink::StillInstalled(ITavAeAudioPlayPlatform* platform)
{
    std::lock_guard<std::mutex> lock(m_installMutex);
    return m_pPlatform == platform;
}

// Results are ignored so that a failing step does not keep the later ones from running. The sink
// is detached last, so this object must be able to serve reads until then.
void CPlaybackPlatformLink::Close(ITavAeAudioPlayPlatform* platform)
{
    Journal("StopPlayback");
    (void)platform->StopPlayback();
    Journal("CloseDevice");
    (void)platform->CloseDevice();
    Journal("SetSink(null)");
    (void)platform->SetSink(nullptr);
}

// The platform is taken in (or out) first and called without the lock: it
// may install or withdraw a platform from inside its own calls. One that is
// withdrawn meanwhile is not called on: the withdrawal wins.
int32_t CPlaybackPlatformLink::Install(ITavAeAudioPlayPlatform* platform)
{
    ITavAeAudioPlayPlatform* const previous = Swap(platform);
    if (!platform) {
        if (previous)
            Close(previous);
        m_side.SetPlatformPlays(false);
        return 0;
    }
    // The old platform is closed before the new one opens, so the two are not open together.
    // Reinstalling the same one skips this and keeps it running.
    if (previous && previous != platform)
        Close(previous);
    TavWaveFormat format{};
    Journal("GetDefaultFormat");
    if (platform->GetDefaultFormat(&format) != 0) {
        // A platform that was already installed stays so, with its former format.
        if (previous != platform)
            (void)Withdraw(platform); // never opened: not installed
        return kFail;
    }
    if (previous == platform) {
        SetFormat(format);
        return 0;
    }
    Journal("OpenDevice");
    if (platform->OpenDevice(&format) != 0) {
        (void)Withdraw(platform);
        return kFail;
    }
    // OpenDevice may have led to another Install. That later call decides the state, so this one
    // stops without touching the format or the sink.
    if (!StillInstalled(platform))
        return 0;
    // Must precede SetSink: reads can start as soon as the platform has the sink, and with a
    // zeroed format they return 0 bytes.
    SetFormat(format);
    m_side.SetPlatformPlays(true);
    Journal("SetSink");
    (void)platform->SetSink(this);
    if (!StillInstalled(platform))
        return 0;
    Journal("StartPlayback");
    (void)platform->StartPlayback();
    return 0;
}

// Compares and clears under one lock. As two steps, a platform installed in between would be
// thrown out by mistake.
bool CPlaybackPlatformLink::Withdraw(ITavAeAudioPlayPlatform* platform)
{
    std::lock_guard<std::mutex> lock(m_installMutex);
    if (m_pPlatform != platform)
        return false;
    m_pPlatform = nullptr;
    return true;
}

void CPlaybackPlatformLink::SetFormat(const TavWaveFormat& format)
{
    std::lock_guard<std::mutex> lock(m_readMutex);
    m_format = format;
    // Samples waiting here were converted for the former rate and would play at the wrong speed;
    // input held for the converter goes below for the same reason.
    m_pending.clear();
    const uint32_t deviceRate = m_side.DeviceRate();
    (void)m_resampler.init(static_cast<int>(deviceRate), static_cast<int>(format.nSamplesPerSec));
    m_in.clear();
}

// Needs m_readMutex held by the caller. Whole blocks are rendered, so a surplus stays for the next
// read: 1024 frames at 48000 on both sides take three blocks of 480 and leave 416.
void CPlaybackPlatformLink::Fill(size_t frames)
{
    const uint32_t deviceRate = m_side.DeviceRate();
    const uint32_t rate = m_format.nSamplesPerSec;
    while (m_pending.size() < frames) {
        m_side.RenderBlock(m_block.data(), m_block.size());
        if (m_pPulled)
            m_pPulled->OnPlayed(m_block.data(), m_block.size(), deviceRate, 0);
        if (rate == deviceRate) {
            m_pending.insert(m_pending.end(), m_block.begin(), m_block.end());
            continue;
        }
        const size_t kept = m_in.size();
        m_in.resize(kept + m_block.size());
        ShortToFloat(m_block.data(), m_in.data() + kept, static_cast<unsigned>(m_block.size()));
        // Two samples of room above the rounded-down ratio: 481 samples from 48000 to 16000 give
        // 160 + 2.
        const size_t capacity = m_in.size() * rate / deviceRate + 2;
        m_out.resize(capacity);
        unsigned left = static_cast<unsigned>(m_in.size());
        const int produced =
            m_resampler.resample2(m_in.data(), &left, m_out.data(), static_cast<unsigned>(capacity), 0);
        // The converter sets `left` to the samples it did not use. These sit at the end and must
        // come first in the next round, or the audio would break between blocks.
        m_in.erase(m_in.begin(), m_in.end() - left);
        if (produced <= 0)
            continue;
        const size_t before = m_pending.size();
        m_pending.resize(before + static_cast<size_t>(produced));
        FloatToShort(m_out.data(), m_pending.data() + before, static_cast<unsigned>(produced));
    }
}

int32_t CPlaybackPlatformLink::ReadPlaybackData(uint8_t* data, uint32_t length, int32_t /*mode*/)
{
    if (!data || length == 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_readMutex);
    const uint32_t channels = m_format.nChannels;
    if (m_format.wBitsPerSample != 16 || channels == 0 || m_format.nSamplesPerSec == 0)
        return 0;
    const size_t frameBytes = size_t{channels} * sizeof(int16_t);
    // A partial frame at the end is left unwritten: 1003 bytes of 16-bit stereo make 250 frames,
    // and 1000 is returned.
    const size_t frames = length / frameBytes;
    if (frames == 0)
        return 0;
    Fill(frames);
    for (size_t i = 0; i < frames; ++i) {
        for (uint32_t c = 0; c < channels; ++c)
            std::memcpy(data + (i * channels + c) * sizeof(int16_t), &m_pending[i], sizeof(int16_t));
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(frames));
    return static_cast<int32_t>(frames * frameBytes);
}

} // namespace detail
} // namespace tavaudioengine
