#include "paced_device.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "corekit/clock.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr uint32_t kBlockMs = 10;

struct DeviceRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<CPacedDevice>> devices;
    std::atomic<testing::AudioPacing> pacing{testing::AudioPacing::RealTime};
};

// Never destroyed, so that devices released at process exit still find it.
DeviceRegistry& Registry()
{
    static DeviceRegistry* registry = new DeviceRegistry();
    return *registry;
}

// At exit every device stops before the statics of the libraries its
// clients call into are destroyed: a test or program that never stopped
// its devices would otherwise run a detached thread into them.
void ShutdownAllDevices()
{
    for (auto& device : CPacedDevice::LiveDevices())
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

CPacedDevice::CPacedDevice(Kind kind, uint32_t rate) : m_eKind(kind), m_uRate(rate) {}

CPacedDevice::~CPacedDevice()
{
    // The pacing threads hold the device, so none runs any more but the one
    // that let go of it last.
    if (m_thread.joinable())
        m_thread.detach();
}

void CPacedDevice::Register(const std::shared_ptr<CPacedDevice>& device)
{
    DeviceRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.devices.push_back(device);
}

std::vector<std::shared_ptr<CPacedDevice>> CPacedDevice::LiveDevices()
{
    DeviceRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<std::shared_ptr<CPacedDevice>> live;
    std::vector<std::weak_ptr<CPacedDevice>> kept;
    for (const auto& weak : registry.devices) {
        if (auto device = weak.lock()) {
            live.push_back(std::move(device));
            kept.push_back(weak);
        }
    }
    registry.devices.swap(kept);
    std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        return static_cast<int>(a->DeviceKind()) < static_cast<int>(b->DeviceKind());
    });
    return live;
}

void CPacedDevice::SetRunning(bool run)
{
    if (run) {
        if (m_bRunning.load())
            return;
        std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
        if (m_bRunning.load() || !HasClient())
            return;
        m_uStartUs.store(ClockMicros());
        m_uBlockIndex.store(0);
        m_uPendingMs = 0;
        m_uManualNowUs.store(m_uStartUs.load());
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

void CPacedDevice::Shutdown()
{
    {
        std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
        ForgetClient();
        m_bRunning.store(false);
    }
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_bShutdown = true;
    StopThread(lock);
}

void CPacedDevice::OnPacingChanged(testing::AudioPacing pacing)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    if (pacing == testing::AudioPacing::RealTime && m_bRunning.load())
        StartThread(lock);
    else if (pacing == testing::AudioPacing::Manual)
        StopThread(lock);
}

void CPacedDevice::StartThread(std::unique_lock<std::mutex>& lock)
{
    if (m_bShutdown || m_thread.joinable())
        return;
    // A thread told to end may still be on its way out; it ends on the old
    // generation.
    EnsureExitShutdown();
    m_thread = std::thread(&CPacedDevice::Pace, shared_from_this(), m_uGeneration.fetch_add(1) + 1);
    (void)lock;
}

// The thread is not waited for: it may be in a block whose client waits
// for the caller. It delivers no block of the old generation any more and
// ends on its own, holding the device until then.
void CPacedDevice::StopThread(std::unique_lock<std::mutex>& lock)
{
    m_uGeneration.fetch_add(1);
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.detach();
    (void)lock;
}

void CPacedDevice::Pace(std::shared_ptr<CPacedDevice> self, uint64_t generation)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (uint64_t k = 1;; ++k) {
        {
            std::unique_lock<std::mutex> lock(self->m_stateMutex);
            const auto ended = [&] { return self->m_uGeneration.load() != generation; };
            // A stall: the blocks due meanwhile follow at once.
            if (const uint32_t stall = self->m_uStallMs.exchange(0);
                stall > 0 && self->m_wake.wait_for(lock, std::chrono::milliseconds(stall), ended))
                return;
            const auto due = start + std::chrono::milliseconds(kBlockMs * k);
            if (self->m_wake.wait_until(lock, due, ended))
                return;
        }
        if (!self->DeliverBlock(generation))
            return;
    }
}

int CPacedDevice::Advance(uint32_t milliseconds)
{
    std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
    if (!m_bRunning.load())
        return 0;
    m_uPendingMs += milliseconds;
    m_uManualNowUs.fetch_add(uint64_t{milliseconds} * 1000);
    uint32_t stall = m_uStallMs.load();
    while (stall > 0 && !m_uStallMs.compare_exchange_weak(stall, stall - std::min(stall, milliseconds))) {
    }
    if (stall > milliseconds)
        return 0; // the blocks of this time wait for the stall's end
    int delivered = 0;
    while (m_uPendingMs >= kBlockMs && Registry().pacing.load() == testing::AudioPacing::Manual) {
        m_uPendingMs -= kBlockMs;
        if (!DeliverBlock(m_uGeneration.load()))
            break;
        ++delivered;
    }
    return delivered;
}

uint64_t CPacedDevice::MediaNowUs() const
{
    if (!m_bRunning.load() || Registry().pacing.load() != testing::AudioPacing::Manual)
        return ClockMicros();
    return m_uManualNowUs.load();
}

uint64_t CPacedDevice::OwedUs() const
{
    if (!m_bRunning.load())
        return 0;
    const uint64_t now = MediaNowUs();
    const uint64_t elapsed = now - std::min(now, m_uStartUs.load());
    // Block n is due once n + 1 blocks of time have passed.
    const uint64_t delivered = (m_uBlockIndex.load() + 1) * kBlockMs * 1000;
    return elapsed > delivered ? elapsed - delivered : 0;
}

void CPacedDevice::Stall(uint32_t milliseconds) { m_uStallMs.store(milliseconds); }

bool CPacedDevice::DeliverBlock(uint64_t generation)
{
    std::lock_guard<std::recursive_mutex> delivery(m_deliveryMutex);
    if (!HasClient() || !m_bRunning.load() || m_uGeneration.load() != generation)
        return false;
    const uint64_t blockUs = m_uStartUs.load() + m_uBlockIndex.load() * kBlockMs * 1000;
    m_uBlockIndex.fetch_add(1);
    // The client may end the device's life here; nothing of it is touched
    // afterwards but through the pacing thread's reference.
    OnBlock(blockUs);
    return HasClient() && m_bRunning.load();
}

} // namespace detail

namespace testing {

void SetAudioPacing(AudioPacing pacing)
{
    detail::Registry().pacing.store(pacing);
    for (auto& device : detail::CPacedDevice::LiveDevices())
        device->OnPacingChanged(pacing);
}

AudioPacing GetAudioPacing() { return detail::Registry().pacing.load(); }

int AdvanceAudio(uint32_t milliseconds)
{
    if (GetAudioPacing() != AudioPacing::Manual)
        return 0;
    int delivered = 0;
    for (auto& device : detail::CPacedDevice::LiveDevices())
        delivered += device->Advance(milliseconds);
    return delivered;
}

} // namespace testing
} // namespace tavaudioengine
