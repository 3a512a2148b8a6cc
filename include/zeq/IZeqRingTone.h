#pragma once
#include <cstdint>

#include "zeq/IZeqLocalPlayStatusSink.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqMediaExternalProcessing.h"
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqDTMFEvent.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// The two kinds of tone player the media engine makes.
enum EnumRingToneType : int32_t {
    // Keys replace the audio of the track the player is added to as
    // external processing.
    EnumRingToneType_InBand = 1,
    // Keys and ring clips play on a local output device.
    EnumRingToneType_Local = 2,
};

// Plays DTMF keys and ring-tone clips. Volume is an attenuation in whole
// decibels, 0 (loudest) to 36 (quietest).
class IZeqRingTone : public IZeqUnknown, public IZeqMediaExternalProcessing {
public:
    virtual ZEQRESULT Init() = 0;
    virtual ZEQRESULT Open(IZeqMediaDevice* pDevice) = 0;
    virtual ZEQRESULT Close() = 0;
    virtual ZEQRESULT StartDTMF(ZeqDTMFEvent eKey, int16_t sVolume, uint16_t uDurationMs) = 0;
    virtual ZEQRESULT StartRingTone(uint8_t* pData, _tagAudioRawFormat* pFormat, uint32_t uLength,
                                    uint32_t uPlaySeconds, IZeqMediaDevice* pDevice) = 0;
    virtual ZEQRESULT StopRingTone() = 0;
    virtual float GetVoiceLevel() = 0;
    virtual ZEQRESULT SetAudioPlayStatusSink(IZeqLocalPlayStatusSink* pSink) = 0;
    virtual ZEQRESULT GetRingtoneDevice(IZeqMediaDevice** ppDevice) = 0;
};

} // namespace zeq
