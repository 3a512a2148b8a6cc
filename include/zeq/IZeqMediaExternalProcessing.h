#pragma once
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// The points of the audio engine's pipeline at which a processing object is
// called: 1 to 3 on the send side (local audio tracks), 4 to 6 on the
// playback side (remote audio tracks).
enum ZeqMediaExternalProcessingLocation : int32_t {};

// An object of the application (or of the library) that works on audio in
// place. Not reference counted: the application keeps it alive while it is
// attached to a track.
class IZeqMediaExternalProcessing {
public:
    // Called on the audio engine's threads with the engine's own buffer;
    // `context` and `contextValue` come from the engine unchanged.
    virtual ZEQRESULT OnMediaProcessing(ZeqMediaFormatType type, _tagAudioRawFormat* format, uint8_t* data,
                                        uint32_t length, const void* context, uint32_t contextValue) = 0;
    virtual ZeqMediaExternalProcessingLocation GetProcessingLocation() { return m_eLocation; }
    virtual void SetProcessingLocation(ZeqMediaExternalProcessingLocation location) { m_eLocation = location; }
    virtual ~IZeqMediaExternalProcessing() {}

protected:
    ZeqMediaExternalProcessingLocation m_eLocation{};
};

} // namespace zeq
