#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "zeq/AdaptiveAudioBWConfig.h"

namespace tavaudioengine {
namespace detail {

// The single values an engine keeps for its call.
enum class EngineSetting : int {
    StartupFlag,
    IOSVPIO,
    ReserveDelayForRTX,
    UseAAudioV4,
    EngineMode,
    CaptureRawData,
    AutoAudioDucking,
    PlaybackCNG,
    BypassPlaybackNR,
    StereoTSM,
    StaticPerfLevel,
    RxCallBNR,
    PlaybackCapabilityBNR,
    PlaybackCapabilityBWE,
    RxSpeechEnhancements,
    IntelSSTDriver,
    BypassWindowsAPOAllowList,
    StereoContentAudio,
    MeasureSNR,
    CommunicationDeviceAsDefault,
    BNRAGC,
    Watermark,
    SPCStatus,
    BypassWindowsAPOMode,
    BypassWindowsAPOValue,
    SCKAudioSharing,
    ProximityGroup,
    ProximityLeader,
    DPCModule,
    DPCUpgrade,
    Info6,
    Info12,
    Info19,
    Count,
};

// Everything an engine was told about its call, answered back on request.
// Numbers are atomic; the keyed values and texts share one mutex.
class CEngineSettings {
public:
    CEngineSettings();

    void Store(EngineSetting setting, int64_t value) { Slot(setting).store(value); }
    int64_t Load(EngineSetting setting) const { return Slot(setting).load(); }
    // 0 and the flag, or -1 for a null address.
    int32_t LoadFlag(EngineSetting setting, bool* out) const;

    // Gain control per type (speaker) and per side and type (capture).
    int32_t SetSpeakerGain(int32_t type, bool enable);
    int32_t GetSpeakerGain(int32_t type, bool* enable) const;
    int32_t SetCaptureGain(int32_t side, int32_t type, bool enable);
    int32_t GetCaptureGain(int32_t side, int32_t type, bool* enable) const;

    int32_t SetOption(int32_t option, const void* value, uint32_t size);
    int32_t GetOption(int32_t option, void* value, uint32_t size) const;

    void SetAdaptiveConfig(const AdaptiveAudioBWConfig& config);
    AdaptiveAudioBWConfig AdaptiveConfig() const;
    void SetWatermarkTexts(std::string orgId, std::string watermarkId);
    void SetDeviceSettings(const std::string& settings);

private:
    std::atomic<int64_t>& Slot(EngineSetting setting) { return m_values[static_cast<size_t>(setting)]; }
    const std::atomic<int64_t>& Slot(EngineSetting setting) const { return m_values[static_cast<size_t>(setting)]; }

    std::array<std::atomic<int64_t>, static_cast<size_t>(EngineSetting::Count)> m_values;
    mutable std::mutex m_mutex;
    std::map<int32_t, bool> m_speakerGain;
    std::map<std::pair<int32_t, int32_t>, bool> m_captureGain;
    std::map<int32_t, std::vector<uint8_t>> m_options;
    AdaptiveAudioBWConfig m_adaptiveConfig{};
    std::string m_orgId;
    std::string m_watermarkId;
    std::string m_deviceSettings;
};

} // namespace detail
} // namespace tavaudioengine
