#pragma once
#include <cstdint>

#include "zeq/IZeqAudioTrack.h"
#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqRemoteAudioTrackObserver.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

class IZeqRemoteAudioMixTrack;

// A track that plays one received voice stream (IID_IZeqRemoteAudioTrack).
// The media engine hands it out from a pool of ten; a media session binds
// its RTP channel, and while it is live every received packet goes to a
// playback channel of the call's audio engine.
class IZeqRemoteAudioTrack : public IZeqAudioTrack {
public:
    // Always 1.
    virtual ZEQRESULT ReservedQuery() = 0;
    virtual ZEQRESULT GetPlayFormat(_tagAudioRawFormat& format) = 0;
    // A new mixed-playback track of the call, with one reference.
    virtual ZEQRESULT GetPlayMixTrack(IZeqRemoteAudioMixTrack** ppTrack) = 0;
    // Smallest and largest playout buffer time in ms; -1 keeps the engine's
    // default.
    virtual ZEQRESULT SetPlayBufferTime(int32_t nMin, int32_t nMax) = 0;
    virtual ZEQRESULT GetPlayBufferTime(int32_t& nMin, int32_t& nMax) = 0;
    virtual ZEQRESULT SetPlayAngle(int32_t angle, uint32_t value) = 0;
    virtual ZEQRESULT GetPlayAngle(int32_t& angle) = 0;
    virtual ZEQRESULT AddObserver(IZeqRemoteAudioTrackObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqRemoteAudioTrackObserver* pObserver) = 0;
    // Where the track asks for the start and stop of the call's playback;
    // the media engine installs its own sink when it makes the track.
    virtual ZEQRESULT SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink) = 0;
    virtual ZEQRESULT SpecialInit4RemoteAudioTrack() = 0;
    // Pauses or resumes the whole playback of the call's audio engine.
    virtual ZEQRESULT PausePlaybackAudio(bool bPause) = 0;
    // The CSI filters of the call's whole playback, not of this track.
    virtual ZEQRESULT SetCsi4Playback(uint32_t* pCsi, uint32_t uCount, bool bFlag) = 0;
    virtual ZEQRESULT ResetCsiStatus4Playback() = 0;
    virtual ZEQRESULT SetCsi4Stream(uint32_t* pCsi, uint32_t uCount, bool bFlag, uint32_t uValue) = 0;
    virtual ZEQRESULT ResetCsiStatus4Stream() = 0;
    // Parks a live track (its playback channel goes) and brings it back.
    virtual ZEQRESULT Pending() = 0;
    virtual ZEQRESULT Restore() = 0;
    // The track's inputter face, with one reference for the caller.
    virtual ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) = 0;
};

} // namespace zeq
