#pragma once
#include <cstdint>

#include "ZeqRemoteVideoTrack.h"

namespace zeq {

// A remote video track for received screen sharing: it installs an H.264
// codec description and two listen-channel parameters after the base
// initialisation, tags its lines "[ScreenShare]", and asks the listen
// channel for text recognition of a frame the application sends, whose
// lines reach the IZeqOcrOutputTrackObserver observers.
class CZeqRemoteScreenShareTrack : public CZeqRemoteVideoTrack {
public:
    CZeqRemoteScreenShareTrack();
    ~CZeqRemoteScreenShareTrack() override;

    ZEQRESULT SendEvent(ZeqTrackEvent eEvent, void* pValue, uint32_t uSize) override;
    ZEQRESULT UnInit() override;
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType, ZeqDirection eDirection) override;
    int32_t OnOcrOutput(uint32_t id, int32_t count, int32_t status, _tagOcrLine* lines) override;

    using CZeqRemoteVideoTrack::Init;
    // Called once by the engine's factory: 0, or the base Init's failure.
    virtual ZEQRESULT Init(uint32_t callId);
    int32_t OnVideoListenChannelError(uint32_t error, uint32_t detail) override;

private:
    [[nodiscard]] ZEQRESULT RequestOcr(void* pValue, uint32_t uSize);
};

} // namespace zeq
