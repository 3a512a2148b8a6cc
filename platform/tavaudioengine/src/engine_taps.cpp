// The application's ways into the engine's audio: transports at the data
// taps, processing objects at the processing locations, the playback
// platform and the levels of what is played. Journaled, and failing on
// demand, like the engine's other calls.
#include "audio_engine.h"
#include "engine_calls_journal.h"
#include "tavaudioengine/taps_testing.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
constexpr int32_t kMixedPlayback = -1;
} // namespace

int32_t CTavAudioEngine::AddAudioLocalDataTransport(ITavAeAudioDataExternalTransport* transport, int32_t location)
{
    return EngineCall(
        "AddAudioLocalDataTransport", [&] { return m_taps.AddTransport(transport, location); }, location);
}

int32_t CTavAudioEngine::RemoveAudioLocalDataTransport(ITavAeAudioDataExternalTransport* transport, int32_t location)
{
    return EngineCall(
        "RemoveAudioLocalDataTransport", [&] { return m_taps.RemoveTransport(transport, location); }, location);
}

int32_t CTavAudioEngine::AddAudioDataExternalProcessing(ITavAeMediaExternalProcessing* processing, int32_t location)
{
    return EngineCall(
        "AddAudioDataExternalProcessing", [&] { return m_taps.AddProcessing(processing, location); }, location);
}

int32_t CTavAudioEngine::RemoveAudioDataExternalProcessing(ITavAeMediaExternalProcessing* processing, int32_t location)
{
    return EngineCall(
        "RemoveAudioDataExternalProcessing", [&] { return m_taps.RemoveProcessing(processing, location); }, location);
}

int32_t CTavAudioEngine::SetPlaybackDataPlatform(ITavAeAudioPlayPlatform* platform)
{
    return EngineCall(
        "SetPlaybackDataPlatform", [&] { return m_platformLink.Install(platform); }, platform ? "platform" : "null");
}

int32_t CTavAudioEngine::GetPlaybackVoiceLevel(uint32_t& level)
{
    return EngineCall("GetPlaybackVoiceLevel", [&] {
        level = m_receiveSide.PlayedPeak();
        return 0;
    });
}

int32_t CTavAudioEngine::GetPlaybackVoiceDBLevel(float& level, int32_t channel)
{
    return EngineCall(
        "GetPlaybackVoiceDBLevel",
        [&] {
            if (channel != kMixedPlayback)
                return kFail; // levels are measured on the mixed playback only
            level = m_receiveSide.PlayedDb();
            return 0;
        },
        channel);
}

} // namespace detail

namespace testing {

namespace {
detail::CTavAudioEngine* Own(ITavAudioEngine* engine) { return dynamic_cast<detail::CTavAudioEngine*>(engine); }
} // namespace

size_t RegisteredTransports(ITavAudioEngine* engine, int32_t location)
{
    auto* own = Own(engine);
    return own ? own->Taps().TransportCount(location) : 0;
}

size_t RegisteredProcessing(ITavAudioEngine* engine, int32_t location)
{
    auto* own = Own(engine);
    return own ? own->Taps().ProcessingCount(location) : 0;
}

ITavAeAudioPlayPlatform* InstalledPlaybackPlatform(ITavAudioEngine* engine)
{
    auto* own = Own(engine);
    return own ? own->PlatformLink().Installed() : nullptr;
}

} // namespace testing
} // namespace tavaudioengine
