#pragma once
#include "zeq/IZeqAudioEngineStatusNotifier.h"
#include "zeq/IZeqAudioTrack.h"
#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// An audio track that sends (IID_IZeqLocalAudioTrack): the call's
// microphone, shared computer audio or audio the application pushes in.
// The shared-audio track's UnInit and last Release do not stop the shared
// audio capture of the call: call Stop first.
class IZeqLocalAudioTrack : public IZeqAudioTrack {
public:
    virtual ZEQRESULT GetCaptureDevice(IZeqMediaDevice** ppDevice) = 0;
    virtual ZEQRESULT GetCaptureFormat(_tagAudioRawFormat& format) = 0;
    virtual ZEQRESULT AddObserver(IZeqAudioEngineStatusObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqAudioEngineStatusObserver* pObserver) = 0;
    // Where the track asks for the start and stop of its capture; the media
    // engine installs its own sink when it hands the track out.
    virtual ZEQRESULT SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink) = 0;
    virtual ZEQRESULT SpecialInit4LocalAudioTrack() = 0;
    // The track's inputter face, with one reference for the caller.
    virtual ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) = 0;
};

} // namespace zeq
