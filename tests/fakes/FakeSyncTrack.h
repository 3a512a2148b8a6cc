#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaSyncController.h"
#include "zeq/IZeqMediaSyncObject.h"
#include "zeq/IZeqMediaTrack.h"

namespace zeqtest {

// A track that takes part in a sync box the way the library's tracks do: it
// answers the sync interface, keeps its own reference to the controller it
// is given (under its own lock) and remembers whether it is the source.
//
// Every sync call is written as a trace line of module "FAKE" (for example
// "audio SetSyncSource(1)"), so that one trace capture shows the box's, the
// controller's and the members' steps in the order they happened.
class FakeSyncTrack : public zeq::IZeqMediaTrack, public zeq::IZeqMediaSyncObject, public zeq::CZeqUnknown {
public:
    struct Identity {
        zeq::ZeqTrackType type = zeq::ZeqTrackType_Audio;
        zeq::ZeqTrackRole role = zeq::ZeqTrackRole_Remote;
        uint32_t label = 0;
    };

    FakeSyncTrack(std::string name, int32_t priority, Identity identity);
    FakeSyncTrack(std::string name, int32_t priority) : FakeSyncTrack(std::move(name), priority, Identity{}) {}
    ~FakeSyncTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaSyncObject
    ZEQRESULT GetSyncPriority(int32_t& priority) override;
    ZEQRESULT SetSyncSource(bool bSyncSource) override;
    ZEQRESULT SetSyncController(zeq::IZeqMediaSyncController* pController) override;

    // IZeqMediaTrack: identity; everything else answers ZEQ_E_NOTIMPL.
    ZEQRESULT GetMediaType(zeq::ZeqTrackType& type) override;
    ZEQRESULT GetTrackRole(zeq::ZeqTrackRole& role) override;
    ZEQRESULT GetTrackLabel(uint32_t& label) override;
    ZEQRESULT SetTrackLabel(uint32_t) override;
    ZEQRESULT SetTrackEnabled(bool) override;
    ZEQRESULT GetTrackEnabled(bool&) override;
    ZEQRESULT GetTrackState(zeq::ZeqTrackState&) override;
    ZEQRESULT SetCodec(zeq::IZeqMediaCodec*) override;
    ZEQRESULT GetCodec(zeq::IZeqMediaCodec**) override;
    ZEQRESULT SwitchCodec(zeq::IZeqMediaCodec*) override;
    ZEQRESULT AttachRTPChannel(velo::IRTPChannel*) override;
    ZEQRESULT SendEvent(zeq::ZeqTrackEvent, void*, uint32_t) override;
    ZEQRESULT SetOption(zeq::ZeqTrackOption, void*, uint32_t) override;
    ZEQRESULT GetOption(zeq::ZeqTrackOption, void*, uint32_t) override;
    ZEQRESULT Start(bool) override;
    ZEQRESULT StartCaptureEngine() override;
    ZEQRESULT StopCaptureEngine() override;
    ZEQRESULT StartPlaybackEngine() override;
    ZEQRESULT StopPlaybackEngine() override;
    ZEQRESULT DisposeAudioUnit4IOS() override;
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool) override;
    ZEQRESULT Stop() override;
    ZEQRESULT CheckRTPChannel() override;
    ZEQRESULT UnInit() override;
    ZEQRESULT InitZeqConfig(uint32_t, zeq::ZeqSessionType, zeq::ZeqDirection) override;

    // Test controls.
    void SetPriority(int32_t priority) { m_priority = priority; }
    // A member that leaves GetSyncPriority's out-value untouched.
    void SetWritesPriority(bool writes) { m_writesPriority = writes; }
    // A track without the sync interface.
    void SetSyncCapable(bool capable) { m_syncCapable = capable; }
    bool IsSource() const { return m_source; }
    // The controller held now (no reference is taken for the caller).
    zeq::IZeqMediaSyncController* Controller() const;
    // Runs `use` with the held controller under the track's lock, as a
    // track's media thread does; false without a controller.
    bool WithController(const std::function<void(zeq::IZeqMediaSyncController*)>& use);
    const std::string& Name() const { return m_name; }
    zeq::IZeqMediaSyncObject* SyncView() { return this; }
    zeq::IZeqMediaTrack* TrackView() { return this; }

private:
    void Log(const std::string& text) const;

    std::string m_name;
    std::atomic<int32_t> m_priority;
    std::atomic<bool> m_writesPriority{true};
    std::atomic<bool> m_syncCapable{true};
    std::atomic<bool> m_source{false};
    Identity m_identity;
    mutable std::recursive_mutex m_mutex;
    zeq::IZeqMediaSyncController* m_pController = nullptr;
};

} // namespace zeqtest
