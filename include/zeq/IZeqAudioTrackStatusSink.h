#pragma once
#include <cstdint>

#include "zeq/ZeqResult.h"

namespace zeq {

// What an audio track or tone player reports of its own start and stop.
enum AUDIOTRACKSTATUS : int32_t {
    AUDIO_LOCALTRACK_START = 0,
    AUDIO_LOCALTRACK_STOP = 1,
    AUDIO_REMOTETRACK_START = 10,
    AUDIO_REMOTETRACK_STOP = 11,
    AUDIO_SHARINGTRACK_START = 100,
    AUDIO_SHARINGTRACK_STOP = 101,
    AUDIO_DTMF_START = 200,
    AUDIO_DTMF_STOP = 201,
    AUDIO_LOCALTRACK_DISPOSE = 202,
    AUDIO_REMOTETRACK_DISPOSE = 203,
    AUDIO_LOCALTRACK_SPECIALINIT = 204,
    AUDIO_REMOTETRACK_SPECIALINIT = 205,
    AUDIO_LOCALTRACK_MANDATORY_START = 206,
    AUDIO_LOCALTRACK_MANDATORY_STOP = 207,
    AUDIO_REMOTETRACK_MANDATORY_START = 208,
    AUDIO_REMOTETRACK_MANDATORY_STOP = 209,
    AUDIO_PROXIMITY_DISABLE_AAGC = 1001,
};

// Receives the start and stop reports of the audio tracks of one call.
class IZeqAudioTrackStatusSink {
public:
    virtual ZEQRESULT AudioTrackStatusChanged(AUDIOTRACKSTATUS eStatus, uint32_t callId, long reserved) = 0;

protected:
    ~IZeqAudioTrackStatusSink() = default;
};

} // namespace zeq
