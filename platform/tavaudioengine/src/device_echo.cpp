#include "device_echo.h"

#include <algorithm>
#include <cmath>

namespace tavaudioengine {
namespace detail {

namespace {
// The longest delay and the blocks of a pacing step behind it.
constexpr uint32_t kHistoryMs = CDeviceEcho::kMaxDelayMs * 2;
} // namespace

CDeviceEcho::CDeviceEcho(uint32_t captureRate) : m_uRate(captureRate) {}

int32_t CDeviceEcho::Set(uint32_t delayMs, double attenuationDb)
{
    if (delayMs > kMaxDelayMs || !std::isfinite(attenuationDb) || attenuationDb > 0.0)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_history.empty())
        m_history.resize(size_t{m_uRate} * kHistoryMs / 1000);
    m_bOn = true;
    m_uDelaySamples = uint64_t{delayMs} * m_uRate / 1000;
    m_fGain = static_cast<float>(std::pow(10.0, attenuationDb / 20.0));
    return 0;
}

void CDeviceEcho::Off()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOn = false;
    Forget();
}

// The caller holds the lock.
void CDeviceEcho::Forget() { m_uBegin = m_uEnd = 0; }

uint64_t CDeviceEcho::SampleAt(uint64_t us) const { return us * m_uRate / 1000000u; }

void CDeviceEcho::OnPlayed(const int16_t* block, size_t count, uint32_t rate, uint64_t blockUs)
{
    if (rate != m_uRate)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bOn)
        return;
    const uint64_t at = SampleAt(blockUs);
    const size_t size = m_history.size();
    if (m_uEnd == 0 || at < m_uEnd || at - m_uEnd >= size) {
        // A first block, a clock that went back or a long pause: start over.
        m_uBegin = m_uEnd = at;
    }
    for (; m_uEnd < at; ++m_uEnd)
        m_history[m_uEnd % size] = 0; // what was not played is silence
    for (size_t i = 0; i < count; ++i)
        m_history[(at + i) % size] = block[i];
    m_uEnd = at + count;
    m_uBegin = std::max(m_uBegin, m_uEnd > size ? m_uEnd - size : 0);
}

void CDeviceEcho::AddTo(int16_t* block, size_t count, uint64_t blockUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bOn || m_uEnd == 0)
        return;
    const uint64_t now = SampleAt(blockUs);
    if (now < m_uDelaySamples)
        return;
    const uint64_t from = now - m_uDelaySamples;
    const size_t size = m_history.size();
    for (size_t i = 0; i < count; ++i) {
        const uint64_t t = from + i;
        if (t < m_uBegin || t >= m_uEnd)
            continue;
        const float v = block[i] + m_fGain * m_history[t % size];
        block[i] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
    }
}

} // namespace detail
} // namespace tavaudioengine
