#pragma once
#include <memory>

#include "ZeqAudioTrackImp.h"
#include "ZeqMediaTrackImp.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/IZeqRemoteAudioMixTrack.h"

namespace zeq {

// A track-shaped handle on the audio engine's mixed playback of one call:
// the level of the mix, renderers of type 5 at the engine's tap 3 (the
// mixed playback) and processing objects at location 5. Made by a remote
// audio track's GetPlayMixTrack over the same engine; it owns no channel,
// and its options, events, start and stop do nothing.
//
// Threads: the operations run on the caller's thread; the engine calls the
// renderer transports and processing wrappers on its own threads, and a
// renderer or processing object may call the track from inside its
// delivery. The layer's list mutexes and per-transport mutex guard them; an
// addition or removal claims its entry while it calls the engine, with no
// list mutex held.
class CZeqRemoteAudioMixerTrack : public CZeqAudioTrack<IZeqRemoteAudioMixTrack> {
public:
    explicit CZeqRemoteAudioMixerTrack(std::weak_ptr<ITavAudioEngine> engine);
    // Takes every renderer transport and processing wrapper out of the
    // engine before the layer frees them.
    ~CZeqRemoteAudioMixerTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& role) override { return WriteOutReference(role, 2); }
    ZEQRESULT SendEvent(ZeqTrackEvent, void*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT SetOption(ZeqTrackOption, void*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT GetOption(ZeqTrackOption, void*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT Start(bool) override { return ZEQ_S_OK; }
    ZEQRESULT StartCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StartPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT DisposeAudioUnit4IOS() override { return NotImplementedSlot(); }
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool) override { return NotImplementedSlot(); }
    ZEQRESULT Stop() override { return ZEQ_S_OK; }
    ZEQRESULT UnInit() override { return NotImplementedSlot(); }

    // IZeqAudioTrack
    ZEQRESULT GetStatistics(_tagAudioStatistics&) override { return NotImplementedSlot(); }
    int32_t GetChannelId() override { return 0; }
    ZEQRESULT GetVoiceLevel(uint32_t& level) override;
    // -127 first; the engine's level truncated toward zero.
    ZEQRESULT GetVoiceDBLevel(int32_t& level) override;

    // IZeqRemoteAudioMixTrack
    ZEQRESULT ReservedQuery() override { return 1; }
    ZEQRESULT GetPlayFormat(_tagAudioRawFormat&) override { return NotImplementedSlot(); }

    // The media layer's slots and the render and processing faces.
    ZEQRESULT RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender) override;
    ZEQRESULT UpdateIdentityToInstances() override { return NotImplementedSlot(); }
    // The format is not used.
    ZEQRESULT AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* pFormat) override;
    ZEQRESULT AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) override;
    ZEQRESULT RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) override;

private:
    std::weak_ptr<ITavAudioEngine> m_pEngine;
};

} // namespace zeq
