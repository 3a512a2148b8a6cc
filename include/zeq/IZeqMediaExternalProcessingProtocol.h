#pragma once
#include "zeq/IZeqMediaExternalProcessing.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// How the application works on an audio track's PCM in place: the track
// registers the object with the audio engine at the location the object
// names.
class IZeqMediaExternalProcessingProtocol {
public:
    virtual ZEQRESULT AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) = 0;
    virtual ZEQRESULT RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) = 0;
    virtual ~IZeqMediaExternalProcessingProtocol() {}
};

} // namespace zeq
