/*
 * Keeps what the engine was told about its call and does not act on it. Single numbers live in
 * atomic slots filled by the constructor, while keyed values, texts and the bandwidth
 * configuration are copied in and out under one mutex. A key that was never set reads as "off"
 * with success for the gains, but as a failure for the options.
 */
#include "engine_settings.h"

#include <cstring>

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
} // namespace

CEngineSettings::CEngineSettings()
{
    // Before C++20 a default-constructed atomic holds no defined value, so each slot is zeroed
    // first and the exceptions stored after.
    for (auto& value : m_values)
        value.store(0);
    Store(EngineSetting::StartupFlag, 1);
    Store(EngineSetting::ReserveDelayForRTX, -1);
    Store(EngineSetting::StaticPerfLevel, -1);
    Store(EngineSetting::PlaybackCNG, 1);
    Store(EngineSetting::IntelSSTDriver, 1);
}

int32_t CEngineSettings::LoadFlag(EngineSetting setting, bool* out) const
{
    if (!out)
        return kFail;
    *out = Load(setting) != 0;
    return 0;
}

int32_t CEngineSettings::SetSpeakerGain(int32_t type, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The last call for a type wins.
    m_speakerGain[type] = enable;
    return 0;
}

int32_t CEngineSettings::GetSpeakerGain(int32_t type, bool* enable) const
{
    if (!enable)
        return kFail;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_speakerGain.find(type);
    *enable = it != m_speakerGain.end() && it->second;
    return 0;
}

int32_t CEngineSettings::SetCaptureGain(int32_t side, int32_t type, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_captureGain[std::make_pair(side, type)] = enable;
    return 0;
}

int32_t CEngineSettings::GetCaptureGain(int32_t side, int32_t type, bool* enable) const
{
    if (!enable)
        return kFail;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_captureGain.find(std::make_pair(side, type));
    *enable = it != m_captureGain.end() && it->second;
    return 0;
}

int32_t CEngineSettings::SetOption(int32_t option, const void* value, uint32_t size)
{
    if (!value || size == 0)
        return kFail;
    const auto* bytes = static_cast<const uint8_t*>(value);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces any earlier value, whatever its size; the caller's buffer is not needed afterwards.
    m_options[option].assign(bytes, bytes + size);
    return 0;
}

int32_t CEngineSettings::GetOption(int32_t option, void* value, uint32_t size) const
{
    if (!value || size == 0)
        return kFail;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_options.find(option);
    // The size must match exactly: an option stored with 4 bytes and read with 8 answers -1, and
    // `value` stays untouched.
    if (it == m_options.end() || it->second.size() != size)
        return kFail;
    std::memcpy(value, it->second.data(), size);
    return 0;
}

void CEngineSettings::SetAdaptiveConfig(const AdaptiveAudioBWConfig& config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_adaptiveConfig = config;
}

AdaptiveAudioBWConfig CEngineSettings::AdaptiveConfig() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is made before the lock is released.
    return m_adaptiveConfig;
}

void CEngineSettings::SetWatermarkTexts(std::string orgId, std::string watermarkId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_orgId = std::move(orgId);
    m_watermarkId = std::move(watermarkId);
}

void CEngineSettings::SetDeviceSettings(const std::string& settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceSettings = settings;
}

} // namespace detail
} // namespace tavaudioengine
