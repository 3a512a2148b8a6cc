#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ZeqAudioDataTransport.h"
#include "ZeqAudioEngineReference.h"
#include "ZeqAudioTrackImp.h"
#include "ZeqLocalAudioTrackSteps.h"
#include "ZeqMediaTrackImp.h"
#include "ZeqRelaxedAtomic.h"
#include "ZeqSharedSlot.h"
#include "corekit/mutex.h"
#include "corekit/thread.h"
#include "corekit/timer.h"
#include "tavaudioengine/AudioSyncInterface.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/IZeqLocalAudioTrack.h"
#include "zeq/IZeqMediaSyncController.h"
#include "zeq/IZeqMediaSyncObject.h"

namespace zeq {

// The call's sharing track: sends the computer's shared audio. The audio
// engine captures and encodes it in a sharing channel that the engine's
// channel manager makes for the track; every packet reaches the track's own
// transport, which hands it to the RTP channel the session bound. Capture
// starts and stops through the media engine's status sink. The track is a
// member of sync boxes (priority 1) and answers the engine's time-difference
// question for the sharing channel from the box's controller. A one-second
// statistics timer runs on the shared thread "low-pri-stat" while started.
//
// UnInit forgets the status sink before it stops the track, so releasing a
// started track leaves the engine's shared-audio capture running:
// applications call Stop first.
//
// Threads: application threads may call anything at any time; the engine
// calls the transport and DecideTimeDiff on its own threads; the timer and
// its start and stop events run on "low-pri-stat". No lock of the track is
// held while it calls the engine, the status sink or the statistics thread;
// what UnInit replaces (the engine reference, the transport, the thread, the
// sink) is read whole, and the tick holds its own reference to the
// transport; the codec record is copied under its mutex. A start event that
// reaches the statistics thread after UnInit schedules no timer.
class CZeqLocalAudioSharingTrack : public CZeqAudioTrack<IZeqLocalAudioTrack>,
                                   public AudioSyncInterface,
                                   public IZeqMediaSyncObject,
                                   public corekit::CRkTimerWrapperIDSink {
public:
    explicit CZeqLocalAudioSharingTrack(std::weak_ptr<ITavAudioEngine> engine);
    ~CZeqLocalAudioSharingTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    friend class CZeqLocalAudioTrackSteps;

    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& role) override { return WriteOutReference(role, 1); }
    ZEQRESULT SetCodec(IZeqMediaCodec* codec) override;
    ZEQRESULT SwitchCodec(IZeqMediaCodec*) override { return NotImplementedSlot(); }
    ZEQRESULT SendEvent(ZeqTrackEvent, void*, uint32_t) override { return NotImplementedSlot(); }
    // The sharing channel's options (ZeqLocalAudioSharingTrackOptions.cpp);
    // nothing is handed on to the media layer.
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT Start(bool bStartDevice) override;
    ZEQRESULT StartCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StartPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT DisposeAudioUnit4IOS() override { return NotImplementedSlot(); }
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool) override { return NotImplementedSlot(); }
    ZEQRESULT Stop() override;
    ZEQRESULT UnInit() override;

    // IZeqAudioTrack
    ZEQRESULT GetStatistics(_tagAudioStatistics& stats) override;
    int32_t GetChannelId() override { return m_iChannelId_Record; }
    ZEQRESULT GetVoiceLevel(uint32_t&) override { return NotImplementedSlot(); }
    ZEQRESULT GetVoiceDBLevel(int32_t&) override { return NotImplementedSlot(); }

    // IZeqLocalAudioTrack
    ZEQRESULT GetCaptureDevice(IZeqMediaDevice**) override { return ZEQ_E_NOINTERFACE; }
    ZEQRESULT GetCaptureFormat(_tagAudioRawFormat&) override { return ZEQ_E_NOINTERFACE; }
    ZEQRESULT AddObserver(IZeqAudioEngineStatusObserver* pObserver) override { return AddObserverOf(pObserver); }
    ZEQRESULT RemoveObserver(IZeqAudioEngineStatusObserver* pObserver) override { return RemoveObserverOf(pObserver); }
    ZEQRESULT SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink) override;
    ZEQRESULT SpecialInit4LocalAudioTrack() override { return NotImplementedSlot(); }
    ZEQRESULT GetExternalInputter(IZeqExternalInputter**) override { return ZEQ_E_NOINTERFACE; }

    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override;
    ZEQRESULT UpdateIdentityToInstances() override;

    // Renderers of the shared audio (type 3 only, at the engine's tap 5)
    // and processing objects at location 3 (ZeqLocalAudioSharingTrackRenderers.cpp).
    ZEQRESULT AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* pFormat) override;
    ZEQRESULT RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender) override;
    ZEQRESULT AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) override;
    ZEQRESULT RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) override;

    virtual ZEQRESULT Init(const uint32_t& callId);
    virtual ZEQRESULT CloseMediaDevice();
    virtual ZEQRESULT CreateTrackvaultEntity();

    // AudioSyncInterface: asked by the engine for the sharing channel.
    int32_t DecideTimeDiff(uint32_t timestamp, int32_t& diff) override;
    // IZeqMediaSyncObject
    ZEQRESULT GetSyncPriority(int32_t& priority) override;
    ZEQRESULT SetSyncSource(bool bSyncSource) override;
    ZEQRESULT SetSyncController(IZeqMediaSyncController* pController) override;
    // corekit::CRkTimerWrapperIDSink: the statistics tick.
    void OnTimer(corekit::CRkTimerWrapperID* timer) override;

    // Run on "low-pri-stat" by the start and stop events.
    [[nodiscard]] ZEQRESULT StartTimer();
    [[nodiscard]] ZEQRESULT StopTimer();

    // The transport of the sharing channel; empty before Init and after UnInit.
    [[nodiscard]] std::shared_ptr<CAudioDataTransport> GetAudioDataTransport() const
    {
        return m_pRecordTransport.Load();
    }

private:
    class CTimerEvent : public corekit::IRkEvent {
    public:
        CTimerEvent(CZeqLocalAudioSharingTrack* track, bool start) : IRkEvent(0), m_pTrack(track), m_bStart(start) {}
        int OnEventFire() override { return m_bStart ? m_pTrack->StartTimer() : m_pTrack->StopTimer(); }

    private:
        CZeqLocalAudioSharingTrack* m_pTrack;
        bool m_bStart;
    };

    [[nodiscard]] uint32_t IdentityCallId() const { return ZEQIdentity::m_uCallId; }
    // Hands a timer event to the statistics thread and waits for it to have
    // run; the queue's answer (ZEQ_E_OUTOFMEMORY without an event).
    [[nodiscard]] int HandOverTimerEvent(bool start, const char* failureLine, const char* allocationLine);
    [[nodiscard]] static ZEQRESULT ChooseEngineCodecId(IZeqMediaCodec* codec, int32_t& codecId);
    [[nodiscard]] TavAECodecInst MakeCodecRecord(ITavAudioEngine& engine, int32_t codecId);
    void ReleaseEntity();
    void ReleaseSyncController();
    void RemoveEngineAdapters();
    [[nodiscard]] static uint32_t ClockMs();

    // Option rows (ZeqLocalAudioSharingTrackOptions.cpp).
    [[nodiscard]] ZEQRESULT SetEnableFEC(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetEnableFEC(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetBandwidth(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetSharingMode(ZeqTrackOption option, void* pValue, uint32_t uSize);

    uint32_t m_eAudioSharingMode = 0;
    uint32_t m_eAudioSharingTransportMode = 0;
    std::shared_ptr<AudioChannelManagerInterface> m_channelMgr;
    corekit::CRkMutexThreadRecursive m_mutexSync;
    int32_t m_nSyncPriority = 1;
    std::atomic<bool> m_bSyncSource{false};
    // Set once UnInit has let go of everything; a later UnInit is a no-op.
    std::atomic<bool> m_bUninitialised{false};
    IZeqMediaSyncController* m_pSyncController = nullptr; // one reference; under m_mutexSync
    std::atomic<int32_t> m_iChannelId_Record{-1};
    std::atomic<IZeqAudioTrackStatusSink*> m_pAudioTrackStatusSink{nullptr};
    CZeqAudioEngineReference m_pEngine;
    // The engine the adapters were registered with, never let go of: an
    // addition that raced UnInit may have registered one after UnInit took
    // them out, and the destructor takes it out again before freeing it.
    const std::weak_ptr<ITavAudioEngine> m_pAdaptersEngine;
    CZeqSharedSlot<CAudioDataTransport> m_pRecordTransport;
    // The shared thread's queues live as long as the process.
    std::atomic<corekit::IRkThread*> m_pStatThread{nullptr};
    corekit::CRkTimerWrapperID m_statTimer;
    bool m_bTimerStarted = false;
    uint32_t m_uLastTickMs = 0;
    CZeqRelaxedAtomic<uint32_t> m_uCallId{0xFFFFFFFFu};
    CZeqRelaxedAtomic<bool> m_bEnableHexel{false};
    // Guards the trackvault entity, which the statistics thread reports to
    // while the application's thread renews or releases it.
    std::mutex m_mutexEntity;
};

} // namespace zeq
