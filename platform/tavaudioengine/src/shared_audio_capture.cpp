#include "shared_audio_capture.h"

#include <algorithm>
#include <cmath>

#include "audio_engine.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kSharedTap = 5;
constexpr int32_t kSharedProcessing = 3;

uint32_t Millis(uint64_t us) { return static_cast<uint32_t>(us / 1000u); }
} // namespace

CSharedAudioCapture::CSharedAudioCapture(CTavAudioEngine& engine, uint32_t rate)
    : m_engine(engine), m_uRate(rate), m_pDevice(CCaptureDevice::Make(rate, this, SignalSource::SystemAudio))
{}

CSharedAudioCapture::~CSharedAudioCapture() { m_pDevice->Shutdown(); }

// The channel captures before the device delivers and after it stopped, so
// that a block still on its way after a stop is ignored by the channel. The
// engine's wrapper makes one start or stop at a time, with no lock held:
// the channel's and the device's locks are held while a block is delivered,
// and a stop may come from there.
void CSharedAudioCapture::SetRunning(bool run)
{
    auto channel = m_engine.SendSide().Channel(m_engine.ChannelManager().SharingChannel());
    if (run) {
        if (channel)
            channel->StartCapture();
        m_pDevice->SetRunning(true);
        return;
    }
    m_pDevice->SetRunning(false);
    if (channel)
        channel->StopCapture();
}

// Nothing of this object is touched once the channel has had the block: its
// transport may release the engine from inside it.
void CSharedAudioCapture::OnCaptureBlock(const int16_t* block, size_t count, uint64_t captureUs)
{
    auto channel = m_engine.SendSide().Channel(m_engine.ChannelManager().SharingChannel());
    block = Prepare(block, count, captureUs);
    if (channel)
        channel->OnBlock(block, count, captureUs);
}

const int16_t* CSharedAudioCapture::Prepare(const int16_t* block, size_t count, uint64_t captureUs)
{
    CAudioTaps& taps = m_engine.Taps();
    const TavWaveFormat format = CAudioTaps::MonoFormat(m_uRate);
    taps.Deliver(kSharedTap, block, count, format, Millis(captureUs));
    const bool mute = m_engine.ChannelManager().SharingMuteOn();
    const float gain = mute ? 0.0f : std::clamp(m_engine.SharedAudioGain(), 0.0f, 1.0f);
    if (!taps.HasProcessing(kSharedProcessing) && gain == 1.0f)
        return block;
    m_prepared.assign(block, block + count);
    taps.Process(kSharedProcessing, m_prepared.data(), count, format);
    if (gain != 1.0f) {
        for (auto& sample : m_prepared)
            sample = static_cast<int16_t>(std::lround(sample * gain));
    }
    return m_prepared.data();
}

} // namespace detail
} // namespace tavaudioengine
