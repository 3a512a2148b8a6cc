#pragma once
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/ZeqDeviceTypes.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// What an audio track answers when the start of its capture or playback
// path was refused with `answer` (the audio engine's, passed on by the media
// engine's status sink): ZEQ_E_AUDIO_DEVICE_UNUSABLE when the engine says
// the device cannot be used, else the track's own `refused`.
[[nodiscard]] constexpr ZEQRESULT ZeqAudioStartFailure(ZEQRESULT answer, ZEQRESULT refused)
{
    return answer == kTavAEDeviceWrongFlow || answer == kTavAEDeviceOpenFailed ? ZEQ_E_AUDIO_DEVICE_UNUSABLE : refused;
}

} // namespace zeq
