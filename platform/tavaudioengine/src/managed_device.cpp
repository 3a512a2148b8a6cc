/*
 * Runs a device for an application's handler, converting between its wave format and the mono
 * 16-bit blocks of the capture and playback devices. Start chooses the side by flow, builds the
 * object and then sets the device running; from there OnCaptureBlock feeds the sink or RenderBlock
 * asks the provider. Both use m_bytes as their one block of scratch space.
 */
#include "managed_device.h"

#include <algorithm>
#include <cstring>

#include "tavaudioengine/IPlaybackProviderInterface.h"
#include "tavaudioengine/ITavAeAudioDataExternalTransport.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr uint32_t kLowestRate = 8000;
constexpr uint32_t kHighestRate = 384000;

bool Runnable(const TavWaveFormat& format)
{
    return format.nChannels > 0 && format.nSamplesPerSec >= kLowestRate && format.nSamplesPerSec <= kHighestRate &&
           (format.wBitsPerSample == 16 || format.wBitsPerSample == 32);
}

bool IsFloat(const TavWaveFormat& format) { return format.wBitsPerSample == 32; }
size_t BytesPerSample(const TavWaveFormat& format) { return IsFloat(format) ? 4 : 2; }
} // namespace

std::shared_ptr<CManagedDevice> CManagedDevice::Start(int32_t flow, const TavWaveFormat& format, DeviceHandler* handler,
                                                      std::shared_ptr<CPlaybackDevice> callPlayback)
{
    if (!Runnable(format))
        return nullptr;
    // The flow decides which interface is looked for, so a handler with both is used for one; a
    // handler lacking the one its flow needs gives null.
    auto* sink = flow == 0 ? dynamic_cast<ITavAeAudioDataExternalTransport*>(handler) : nullptr;
    auto* provider = flow != 0 ? dynamic_cast<IPlaybackProviderInterface*>(handler) : nullptr;
    if (!sink && !provider)
        return nullptr;
    // Must be owned by a shared_ptr before it runs, as the block callbacks call shared_from_this.
    auto device = std::make_shared<CManagedDevice>(format, sink, provider);
    if (sink) {
        // The device gets a plain pointer back to this object, which is why the destructor shuts
        // it down through Stop.
        device->m_pCapture = CCaptureDevice::Make(format.nSamplesPerSec, device.get());
        // Set running once the member is assigned, since blocks may start arriving from here on.
        device->m_pCapture->SetRunning(true);
    } else {
        // Summed only at the call's rate.
        if (callPlayback && callPlayback->Rate() == format.nSamplesPerSec)
            device->m_callPlayback = callPlayback;
        device->m_pPlayback = CPlaybackDevice::Make(format.nSamplesPerSec, device.get());
        device->m_pPlayback->SetRunning(true);
    }
    return device;
}

CManagedDevice::CManagedDevice(const TavWaveFormat& format, ITavAeAudioDataExternalTransport* sink,
                               IPlaybackProviderInterface* provider)
    : m_format(format),
      m_pSink(sink),
      m_pProvider(provider),
      m_bytes(size_t{format.nSamplesPerSec} / 100 * format.nChannels * BytesPerSample(format))
{}

CManagedDevice::~CManagedDevice() { Stop(); }

void CManagedDevice::Stop()
{
    if (m_pCapture)
        m_pCapture->Shutdown();
    if (m_pPlayback)
        m_pPlayback->Shutdown();
}

void CManagedDevice::TakePlayed(std::vector<int16_t>& out)
{
    out.clear();
    if (m_pPlayback)
        m_pPlayback->TakePlayed(out);
}

// The mono signal on every channel, as 16-bit samples or as floats of full
// scale 1 for 32 bits.
void CManagedDevice::OnCaptureBlock(const int16_t* block, size_t count, uint64_t captureUs)
{
    // The sink may close the device from inside the block: this object
    // lives until the block is done.
    const auto keep = shared_from_this();
    const size_t channels = m_format.nChannels;
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < channels; ++c) {
            uint8_t* at = m_bytes.data() + (i * channels + c) * BytesPerSample(m_format);
            if (IsFloat(m_format)) {
                // Maps -32768 to -1 and 32767 to just under 1.
                const float f = static_cast<float>(block[i]) / 32768.0f;
                std::memcpy(at, &f, sizeof f);
            } else {
                // Copied bytewise, as in the float case, because m_bytes is a byte buffer and not
                // an array of samples.
                std::memcpy(at, &block[i], sizeof block[i]);
            }
        }
    }
    (void)m_pSink->SendData(
        m_bytes.data(), static_cast<uint32_t>(m_bytes.size()), &m_format, static_cast<uint32_t>(captureUs / 1000));
}

// The first channel of what the provider gives; silence when it gives
// nothing.
void CManagedDevice::RenderBlock(int16_t* block, size_t count)
{
    const auto keep = shared_from_this();
    // Cleared first so that a provider that leaves part of the block unwritten does not repeat old
    // audio.
    std::fill(m_bytes.begin(), m_bytes.end(), 0);
    unsigned char* data = m_bytes.data();
    const int length = static_cast<int>(m_bytes.size());
    const int got = m_pProvider->GetData(data, length, &m_format);
    const size_t stride = size_t{m_format.nChannels} * BytesPerSample(m_format);
    for (size_t i = 0; i < count; ++i) {
        block[i] = 0;
        // Samples count only when GetData reports the full length and `data` still points at
        // m_bytes; a short block is replaced by silence as a whole.
        if (got != length || data != m_bytes.data())
            continue;
        const uint8_t* at = m_bytes.data() + i * stride;
        if (IsFloat(m_format)) {
            float f;
            std::memcpy(&f, at, sizeof f);
            // Clamped before the cast, since full scale 1.0 would give 32768, one more than
            // int16_t holds.
            block[i] = static_cast<int16_t>(std::clamp(f * 32768.0f, -32768.0f, 32767.0f));
        } else {
            std::memcpy(&block[i], at, sizeof block[i]);
        }
    }
    // Held weakly, so this device does not keep the call's playback alive; once that is gone, the
    // block is simply not summed.
    if (auto call = m_callPlayback.lock())
        call->MixIn(block, count);
}

} // namespace detail
} // namespace tavaudioengine
