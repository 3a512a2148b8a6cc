#pragma once
#include "zeq/IZeqExtendHandler.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// Opens and closes audio devices of the call's audio engine for uses that
// belong to no track: the library's tone player plays into a playback device
// and its recorder captures from a device into a renderer. Devices must be
// audio devices of this library. Several users may open one playback device;
// it closes in the engine when the last of them closes it.
class IZeqAudioDeviceManager : public IZeqUnknown {
public:
    // `pExtendHandler` (may be null) receives captured audio (a renderer) or
    // provides playback audio (the library's playback handler).
    virtual ZEQRESULT Open(IZeqMediaDevice* pDevice, _tagAudioRawFormat* pFormat,
                           IZeqExtendHandler* pExtendHandler) = 0;
    // `pExtendHandler` is the handler given to Open (may be null).
    virtual ZEQRESULT Close(IZeqMediaDevice* pDevice, IZeqExtendHandler* pExtendHandler) = 0;
    virtual ZEQRESULT SetFormat(IZeqMediaDevice* pDevice, _tagAudioRawFormat* pFormat) = 0;
    // Room for a further operation; answers ZEQ_E_NOTIMPL.
    virtual ZEQRESULT ReservedOperation() = 0;
};

} // namespace zeq
