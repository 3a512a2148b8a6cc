#pragma once
#include <cstddef>
#include <cstdint>

class ITavAudioEngine;
class ITavAeAudioPlayPlatform;

// Test controls of the stand-in engine's data taps, processing locations and
// playback platform. Not for production callers.
//
// The calls are journaled as "ITavAudioEngine::AddAudioLocalDataTransport(<tap>)",
// "...::RemoveAudioLocalDataTransport(<tap>)",
// "...::AddAudioDataExternalProcessing(<location>)",
// "...::RemoveAudioDataExternalProcessing(<location>)",
// "...::SetPlaybackDataPlatform(platform)" or "(null)",
// "...::GetPlaybackVoiceLevel", "...::GetPlaybackVoiceDBLevel(<channel>)";
// the engine's calls of a platform as "ITavAeAudioPlayPlatform::GetDefaultFormat",
// "...::OpenDevice", "...::SetSink", "...::StartPlayback", "...::StopPlayback",
// "...::CloseDevice", "...::SetSink(null)". FailNextEngineCall applies to
// the engine's calls by those names.
namespace tavaudioengine {
namespace testing {

// The objects registered at a tap (1 to 7) or processing location (1 to 6);
// 0 for an engine of another framework.
size_t RegisteredTransports(ITavAudioEngine* engine, int32_t location);
size_t RegisteredProcessing(ITavAudioEngine* engine, int32_t location);
// The playback platform installed, or null.
ITavAeAudioPlayPlatform* InstalledPlaybackPlatform(ITavAudioEngine* engine);

} // namespace testing
} // namespace tavaudioengine
