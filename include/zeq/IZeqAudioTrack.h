#pragma once
#include <cstdint>

#include "zeq/IZeqAudioRenderProtocol.h"
#include "zeq/IZeqMediaExternalProcessingProtocol.h"
#include "zeq/IZeqMediaTrack.h"
#include "zeq/ZeqAudioStatistics.h"

namespace zeq {

// The base interface of every audio track (microphone, shared audio,
// external input, remote audio).
class IZeqAudioTrack : public IZeqMediaTrack,
                       public IZeqAudioRenderProtocol,
                       public IZeqMediaExternalProcessingProtocol {
public:
    virtual ZEQRESULT GetStatistics(_tagAudioStatistics& statistics) = 0;
    // The track's channel in the audio engine, -1 for none.
    virtual int32_t GetChannelId() = 0;
    // The level of the audio last captured (send tracks) or played (remote
    // track): a peak value, and the power in whole dB of full scale.
    virtual ZEQRESULT GetVoiceLevel(uint32_t& level) = 0;
    virtual ZEQRESULT GetVoiceDBLevel(int32_t& level) = 0;
};

} // namespace zeq
