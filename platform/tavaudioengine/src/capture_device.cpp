#include "capture_device.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "corekit/clock.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr uint32_t kBlockMs = 10;
constexpr float kNoiseRiseDbPerBlock = 0.1f;  // the floor follows a louder signal at 10 dB/s

struct DeviceRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<CCaptureDevice>> devices;
    std::atomic<testing::AudioPacing> pacing{testing::AudioPacing::RealTime};
};

// Never destroyed, so that devices released at process exit still find it.
DeviceRegistry& Registry()
{
    static DeviceRegistry* registry = new DeviceRegistry();
    return *registry;
}

std::vector<std::shared_ptr<CCaptureDevice>> LiveDevices()
{
    DeviceRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<std::shared_ptr<CCaptureDevice>> live;
    std::vector<std::weak_ptr<CCaptureDevice>> kept;
    for (const auto& weak : registry.devices) {
        if (auto device = weak.lock()) {
            live.push_back(std::move(device));
            kept.push_back(weak);
        }
    }
    registry.devices.swap(kept);
    return live;
}

// At exit every device stops before the statics of the libraries its
// transports call into are destroyed: a test or program that never stopped
// its capture would otherwise send from a detached thread into them.
void ShutdownAllDevices()
{
    for (auto& device : LiveDevices())
        device->Shutdown();
}

void EnsureExitShutdown()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(ShutdownAllDevices); });
}
} // namespace

uint64_t ClockMicros()
{
    const unsigned long long mock = corekit::get_mock_time();
    if (mock != corekit::kMockTimeUnset)
        return mock;
    return static_cast<uint64_t>(corekit::tick_policy::now());
}

std::shared_ptr<CCaptureDevice> CCaptureDevice::Make(uint32_t rate, ICaptureListener* listener)
{
    auto device = std::make_shared<CCaptureDevice>(rate, listener);
    DeviceRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.devices.push_back(device);
    return device;
}

CCaptureDevice::CCaptureDevice(uint32_t rate, ICaptureListener* listener)
    : m_uRate(rate), m_pListener(listener), m_block(rate / 100)
{
}

CCaptureDevice::~CCaptureDevice()
{
    // The pacing threads hold the device, so none runs any more but the one
    // that let go of it last.
    if (m_thread.joinable())
        m_thread.detach();
}

void CCaptureDevice::SetRunning(bool run)
{
    if (run) {
        if (m_bRunning.load())
            return;
        std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
        if (m_bRunning.load() || !m_pListener)
            return;
        m_uStartUs = ClockMicros();
        m_uBlockIndex = 0;
        m_uPendingMs = 0;
        m_bRunning.store(true);
    } else if (!m_bRunning.exchange(false)) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_stateMutex);
    if (run && Registry().pacing.load() == testing::AudioPacing::RealTime)
        StartThread(lock);
    else if (!run)
        StopThread(lock);
}

void CCaptureDevice::Shutdown()
{
    {
        std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
        m_pListener = nullptr;
        m_bRunning.store(false);
    }
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_bShutdown = true;
    StopThread(lock);
}

void CCaptureDevice::OnPacingChanged(testing::AudioPacing pacing)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    if (pacing == testing::AudioPacing::RealTime && m_bRunning.load())
        StartThread(lock);
    else if (pacing == testing::AudioPacing::Manual)
        StopThread(lock);
}

void CCaptureDevice::StartThread(std::unique_lock<std::mutex>& lock)
{
    if (m_bShutdown || m_thread.joinable())
        return;
    // A thread told to end may still be on its way out; it ends on the old
    // generation.
    EnsureExitShutdown();
    m_thread = std::thread(&CCaptureDevice::Pace, shared_from_this(), m_uGeneration.fetch_add(1) + 1);
    (void)lock;
}

// The thread is not waited for: it may be in a block whose transport waits
// for the caller. It delivers no block of the old generation any more and
// ends on its own, holding the device until then.
void CCaptureDevice::StopThread(std::unique_lock<std::mutex>& lock)
{
    m_uGeneration.fetch_add(1);
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.detach();
    (void)lock;
}

void CCaptureDevice::Pace(std::shared_ptr<CCaptureDevice> self, uint64_t generation)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (uint64_t k = 1;; ++k) {
        {
            std::unique_lock<std::mutex> lock(self->m_stateMutex);
            const auto due = start + std::chrono::milliseconds(kBlockMs * k);
            if (self->m_wake.wait_until(lock, due, [&] { return self->m_uGeneration.load() != generation; }))
                return;
        }
        if (!self->DeliverBlock(generation))
            return;
    }
}

int CCaptureDevice::Advance(uint32_t milliseconds)
{
    std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
    if (!m_bRunning.load())
        return 0;
    m_uPendingMs += milliseconds;
    int delivered = 0;
    while (m_uPendingMs >= kBlockMs && Registry().pacing.load() == testing::AudioPacing::Manual) {
        m_uPendingMs -= kBlockMs;
        if (!DeliverBlock(m_uGeneration.load()))
            break;
        ++delivered;
    }
    return delivered;
}

bool CCaptureDevice::DeliverBlock(uint64_t generation)
{
    std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
    if (!m_pListener || !m_bRunning.load() || m_uGeneration.load() != generation)
        return false;
    ReadCaptureSignal(m_reader, m_block.data(), m_block.size(), m_uRate);
    Measure(m_block.data(), m_block.size());
    const uint64_t captureUs = m_uStartUs + m_uBlockIndex * kBlockMs * 1000;
    ++m_uBlockIndex;
    m_uBlocks.fetch_add(1);
    // The listener may end the device's life here; nothing of it is
    // touched afterwards but through the pacing thread's reference.
    m_pListener->OnCaptureBlock(m_block.data(), m_block.size(), captureUs);
    return m_pListener != nullptr && m_bRunning.load();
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

namespace testing {

void SetAudioPacing(AudioPacing pacing)
{
    detail::Registry().pacing.store(pacing);
    for (auto& device : detail::LiveDevices())
        device->OnPacingChanged(pacing);
}

AudioPacing GetAudioPacing() { return detail::Registry().pacing.load(); }

int AdvanceAudio(uint32_t milliseconds)
{
    if (GetAudioPacing() != AudioPacing::Manual)
        return 0;
    int delivered = 0;
    for (auto& device : detail::LiveDevices())
        delivered += device->Advance(milliseconds);
    return delivered;
}

} // namespace testing
} // namespace tavaudioengine
