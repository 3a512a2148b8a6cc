#pragma once
#include <cstdint>

#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/ZeqMediaTypes.h"

namespace velo {
class IRTPChannel;
}

namespace zeq {

class IZeqMediaCodec;

// The kind a track answers to GetMediaType; a numbering of its own, distinct
// from ZeqMediaType.
enum ZeqTrackType : int32_t {
    ZeqTrackType_Audio = 1,
    ZeqTrackType_Video = 2,   // camera, external video, remote video, screen share, preview
    ZeqTrackType_Gamestate = 4,
};

// Track options and events; their values belong to the track framework.
enum ZeqTrackOption : int32_t;
enum ZeqTrackEvent : int32_t;

// The base interface of every track.
class IZeqMediaTrack : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT GetMediaType(ZeqTrackType& type) = 0;
    virtual ZEQRESULT GetTrackRole(ZeqTrackRole& role) = 0;
    virtual ZEQRESULT GetTrackLabel(uint32_t& label) = 0;
    virtual ZEQRESULT SetTrackLabel(uint32_t label) = 0;
    virtual ZEQRESULT SetTrackEnabled(bool bEnabled) = 0;
    virtual ZEQRESULT GetTrackEnabled(bool& bEnabled) = 0;
    virtual ZEQRESULT GetTrackState(uint32_t& state) = 0;
    virtual ZEQRESULT SetCodec(IZeqMediaCodec* pCodec) = 0;
    virtual ZEQRESULT GetCodec(IZeqMediaCodec** ppCodec) = 0;
    virtual ZEQRESULT SwitchCodec(IZeqMediaCodec* pCodec) = 0;
    virtual ZEQRESULT AttachRTPChannel(velo::IRTPChannel* pChannel) = 0;
    virtual ZEQRESULT SendEvent(ZeqTrackEvent event, void* pData, uint32_t uSize) = 0;
    virtual ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) = 0;
    virtual ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) = 0;
    virtual ZEQRESULT Start(bool bFlag) = 0;
    virtual ZEQRESULT StartCaptureEngine() = 0;
    virtual ZEQRESULT StopCaptureEngine() = 0;
    virtual ZEQRESULT StartPlaybackEngine() = 0;
    virtual ZEQRESULT StopPlaybackEngine() = 0;
    virtual ZEQRESULT DisposeAudioUnit4IOS() = 0;
    virtual ZEQRESULT MandatoryStartOrStopAudioUnit(bool bStart) = 0;
    virtual ZEQRESULT Stop() = 0;
    // Runs the held RTP channel's check: 0 when it passes, ZEQ_E_FAIL when
    // not, ZEQ_E_POINTER without a channel.
    virtual ZEQRESULT InvokeRTPChannel() = 0;
    virtual ZEQRESULT UnInit() = 0;
    virtual ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction) = 0;
};

} // namespace zeq
