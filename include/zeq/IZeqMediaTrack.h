#pragma once
#include <cstdint>

#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace velo {
class IRTPChannel;
}

namespace zeq {

class IZeqMediaCodec;

// The kind a track answers to GetMediaType; a numbering of its own, apart
// from ZeqMediaType.
enum ZeqTrackType : int32_t {
    ZeqTrackType_Audio = 1,
    ZeqTrackType_Video = 2, // camera, external video, remote video, screen share, preview
    ZeqTrackType_Gamestate = 4,
};

// The base interface of every track. Track interfaces of the media kinds
// continue after InitZeqConfig.
class IZeqMediaTrack : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT GetMediaType(ZeqTrackType& type) = 0;
    // 1 local, 2 remote, 3 preview; 0 when the track does not say.
    virtual ZEQRESULT GetTrackRole(ZeqTrackRole& role) = 0;
    virtual ZEQRESULT GetTrackLabel(uint32_t& label) = 0;
    // The label the next RTP channel binding asks the RTP stack for.
    virtual ZEQRESULT SetTrackLabel(uint32_t label) = 0;
    // A per-track flag, true until changed.
    virtual ZEQRESULT SetTrackEnabled(bool enabled) = 0;
    virtual ZEQRESULT GetTrackEnabled(bool& enabled) = 0;
    // Values per track class; every track starts at ZeqTrackState_Init.
    virtual ZEQRESULT GetTrackState(ZeqTrackState& state) = 0;
    virtual ZEQRESULT SetCodec(IZeqMediaCodec* codec) = 0;
    virtual ZEQRESULT GetCodec(IZeqMediaCodec** ppCodec) = 0;
    virtual ZEQRESULT SwitchCodec(IZeqMediaCodec* codec) = 0;
    // The same as IZeqRTPPackObject::SetRTPChannel on this track.
    virtual ZEQRESULT AttachRTPChannel(velo::IRTPChannel* channel) = 0;
    virtual ZEQRESULT SendEvent(ZeqTrackEvent event, void* data, uint32_t size) = 0;
    virtual ZEQRESULT SetOption(ZeqTrackOption option, void* value, uint32_t size) = 0;
    virtual ZEQRESULT GetOption(ZeqTrackOption option, void* value, uint32_t size) = 0;
    virtual ZEQRESULT Start(bool startDevice) = 0;
    // The engine operations below answer ZEQ_E_NOTIMPL on tracks they do
    // not concern: capture on the microphone track, playback on the remote
    // audio track, the audio unit on both.
    virtual ZEQRESULT StartCaptureEngine() = 0;
    virtual ZEQRESULT StopCaptureEngine() = 0;
    virtual ZEQRESULT StartPlaybackEngine() = 0;
    virtual ZEQRESULT StopPlaybackEngine() = 0;
    virtual ZEQRESULT DisposeAudioUnit4IOS() = 0;
    virtual ZEQRESULT MandatoryStartOrStopAudioUnit(bool start) = 0;
    virtual ZEQRESULT Stop() = 0;
    // Asks the held RTP channel whether it is usable: 0 when it is,
    // ZEQ_E_FAIL when it is not, ZEQ_E_POINTER without a channel.
    virtual ZEQRESULT CheckRTPChannel() = 0;
    // Releases the track's engine resources.
    virtual ZEQRESULT UnInit() = 0;
    // Binds the track's configuration to a call.
    virtual ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction) = 0;
};

} // namespace zeq
