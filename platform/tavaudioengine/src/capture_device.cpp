#include "capture_device.h"

#include <algorithm>
#include <cstdlib>

#include "tavaudioengine/AudioSampleHelpers.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr float kNoiseRiseDbPerBlock = 0.1f; // the floor follows a louder signal at 10 dB/s
} // namespace

std::shared_ptr<CCaptureDevice> CCaptureDevice::Make(uint32_t rate, ICaptureListener* listener, SignalSource source,
                                                     std::shared_ptr<CDeviceEcho> echo)
{
    auto device = std::make_shared<CCaptureDevice>(rate, listener, source, std::move(echo));
    Register(device);
    return device;
}

CCaptureDevice::CCaptureDevice(uint32_t rate, ICaptureListener* listener, SignalSource source,
                               std::shared_ptr<CDeviceEcho> echo)
    : CPacedDevice(Kind::Capture, rate),
      m_pListener(listener),
      m_eSource(source),
      m_pEcho(std::move(echo)),
      m_block(rate / 100)
{}

void CCaptureDevice::OnBlock(uint64_t blockUs)
{
    ReadCaptureSignal(m_reader, m_block.data(), m_block.size(), Rate(), m_eSource);
    if (m_pEcho)
        m_pEcho->AddTo(m_block.data(), m_block.size(), blockUs);
    Measure(m_block.data(), m_block.size());
    m_uBlocks.fetch_add(1);
    // The listener may end the device's life here.
    m_pListener->OnCaptureBlock(m_block.data(), m_block.size(), blockUs);
}

void CCaptureDevice::Measure(const int16_t* block, size_t count)
{
    uint32_t peak = 0;
    for (size_t i = 0; i < count; ++i)
        peak = std::max<uint32_t>(peak, static_cast<uint32_t>(std::abs(static_cast<int>(block[i]))));
    m_uPeak.store(std::min<uint32_t>(peak, 32767));
    const float db = GetPowerdBShort(block, static_cast<unsigned>(count), 32768.0f);
    m_fPowerDb.store(db);
    float noise = m_fNoiseDb.load();
    if (!m_bNoiseKnown || db < noise)
        noise = db;
    else
        noise = std::min(db, noise + kNoiseRiseDbPerBlock);
    m_bNoiseKnown = true;
    m_fNoiseDb.store(noise);
}

} // namespace detail
} // namespace tavaudioengine
