#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ZeqAudioTrackImp.h"
#include "ZeqExternalRef.h"
#include "ZeqMediaTrackImp.h"
#include "corekit/mutex.h"
#include "corekit/thread.h"
#include "corekit/timer.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "velo/VELOMediaData.h"
#include "velo/VeloRtcpMetrics.h"
#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqExternalRenderAnswerer.h"
#include "zeq/IZeqMediaSyncController.h"
#include "zeq/IZeqMediaSyncObject.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqAudioConcealmentMetrics.h"
#include "zeq/ZeqHookInterfaces.h"

namespace zeq {

class CZeqMediaDataPlaybackManager;
// The platform of the pull-mode renderers, made by the first of them.
class CZeqExternalPlaybackDataPlatform;

// Start-of-playback refusal the track reports when the engine's answer is
// not a device fault.
constexpr ZEQRESULT kZeqPlaybackStartRefused = static_cast<ZEQRESULT>(0x46014104);

// Totals over the playback channels the track released, from each channel's
// concealment metrics.
struct ZeqReleasedChannelTotals {
    uint32_t uConcealedTime = 0;       // sum
    uint32_t uMaxConcealedTime = 0;    // maximum
    uint32_t uActiveSpeechTime = 0;    // last value
    uint32_t uInterruptCount = 0;      // sum
    uint32_t uMaxBufferDelay = 0;      // maximum
    uint16_t uLossBursts[4] = {};      // lane-wise sums, wrapping
    uint16_t uConcealedFrames[2] = {}; // codec and silence; lane-wise sums, wrapping
};

// One received voice stream of a call. The track is its RTP channel's audio
// media-data sink; while it is live it pushes every received packet into a
// playback channel of the call's audio engine, made on the first packet
// (again after each release), and, as sync source of a sync box, feeds the
// box's controller and hands the controller's directive to the engine. It
// asks the media engine for the start and stop of the call's playback
// through the engine's status sink, counts itself in the engine's external
// reference while its playback runs, and ticks once a second on the shared
// thread "low-pri-stat"; 30 s without a packet release the channel.
//
// Threads: the application serialises the life-cycle calls; the RTP stack
// calls the sink on a thread of its choosing; the timer and its start and
// stop events run on "low-pri-stat". Lock order: the channel guard
// (m_mutexPlaybackChannel), then the sync lock (m_mutexAudioTrack), then the
// controller's own lock. The channel guard covers the channel id from its
// creation through the push and the sync step, and its release, so that a
// channel is never deleted while a packet goes into it. The sink and the
// timer read the media layer's track state without a lock; the state is
// relaxed, so Restore orders the counters it resets before the state with a
// fence that the timer's read pairs with.
class CZeqRemoteAudioTrack : public CZeqAudioTrack<IZeqRemoteAudioTrack>,
                             public IZeqMediaSyncObject,
                             public velo::IMediaDataRecvAudioSink,
                             public IZeqExternalRefSink,
                             public corekit::CRkTimerWrapperIDSink,
                             public IZeqExternalRenderAnswerer,
                             public IZeqExternalInputter {
public:
    CZeqRemoteAudioTrack(std::weak_ptr<ITavAudioEngine> engine, IZeqExternalRef* externalRef);
    ~CZeqRemoteAudioTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& role) override { return WriteOutReference(role, 2); }
    ZEQRESULT GetTrackLabel(uint32_t& label) override;
    ZEQRESULT SetTrackLabel(uint32_t label) override;
    // Options and events of the playback (ZeqRemoteAudioTrackOptions.cpp);
    // the options every track takes (the identity among them) are the media
    // layer's.
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize) override;
    ZEQRESULT SetOption(ZeqTrackOption option, void* value, uint32_t size) override;
    ZEQRESULT GetOption(ZeqTrackOption option, void* value, uint32_t size) override;
    ZEQRESULT Start(bool bStartDevice) override;
    ZEQRESULT StartCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StartPlaybackEngine() override;
    ZEQRESULT StopPlaybackEngine() override;
    ZEQRESULT DisposeAudioUnit4IOS() override;
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool bStart) override;
    ZEQRESULT Stop() override;
    ZEQRESULT UnInit() override;
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection dir) override;

    // IZeqAudioTrack (ZeqRemoteAudioTrackQueries.cpp).
    ZEQRESULT GetStatistics(_tagAudioStatistics& stats) override;
    int32_t GetChannelId() override { return m_iPlaybackChannelID.load(); }
    ZEQRESULT GetVoiceLevel(uint32_t& level) override;
    ZEQRESULT GetVoiceDBLevel(int32_t& level) override;

    // IZeqRemoteAudioTrack
    ZEQRESULT ReservedQuery() override { return 1; }
    ZEQRESULT GetPlayFormat(_tagAudioRawFormat&) override { return ZEQ_S_OK; }
    ZEQRESULT GetPlayMixTrack(IZeqRemoteAudioMixTrack** ppTrack) override;
    ZEQRESULT SetPlayBufferTime(int32_t nMin, int32_t nMax) override;
    ZEQRESULT GetPlayBufferTime(int32_t& nMin, int32_t& nMax) override;
    ZEQRESULT SetPlayAngle(int32_t angle, uint32_t value) override;
    ZEQRESULT GetPlayAngle(int32_t& angle) override;
    ZEQRESULT AddObserver(IZeqRemoteAudioTrackObserver* pObserver) override { return AddObserverOf(pObserver); }
    ZEQRESULT RemoveObserver(IZeqRemoteAudioTrackObserver* pObserver) override { return RemoveObserverOf(pObserver); }
    ZEQRESULT SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink) override;
    ZEQRESULT SpecialInit4RemoteAudioTrack() override;
    ZEQRESULT PausePlaybackAudio(bool bPause) override;
    ZEQRESULT SetCsi4Playback(uint32_t* pCsi, uint32_t uCount, bool bFlag) override;
    ZEQRESULT ResetCsiStatus4Playback() override;
    ZEQRESULT SetCsi4Stream(uint32_t* pCsi, uint32_t uCount, bool bFlag, uint32_t uValue) override;
    ZEQRESULT ResetCsiStatus4Stream() override;
    ZEQRESULT Pending() override;
    ZEQRESULT Restore() override;
    ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) override;

    // The packet interface and the media layer's slots.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override;
    ZEQRESULT UpdateIdentityToInstances() override;

    // velo::IMediaDataRecvAudioSink
    int32_t OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo* integrity,
                            velo::VELONetworkStat* network) override;
    int32_t GetVoipMetrics(velo::RTCPVoIPMetric& metric) override;
    int32_t GetAudioConcealmentStat(velo::RTCPLossConcealmentMetric& loss,
                                    velo::RTCPConcealedSecondsMetric& seconds) override;
    int32_t QueryRTXStartingSeq(uint32_t& ssrc, uint16_t& sequence) override;
    int32_t GetCodecFECFlag(uint32_t& ssrc, bool& fec) override;

    // IZeqMediaSyncObject
    ZEQRESULT GetSyncPriority(int32_t& priority) override;
    ZEQRESULT SetSyncSource(bool bSyncSource) override;
    ZEQRESULT SetSyncController(IZeqMediaSyncController* pController) override;

    // IZeqExternalRefSink
    ZEQRESULT OnRefAdded(unsigned int count) override;
    ZEQRESULT OnRefReleased(unsigned int count) override;

    // Renderers of the playback taps, of the RTP data hook and of pulled
    // playback; processing objects at the playback side's locations 4 to
    // 6; clips mixed into the played audio by the track's clip mixer at
    // location 5 (ZeqRemoteAudioTrackRenderers.cpp). Only clips are taken
    // as raw input.
    ZEQRESULT AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* pFormat) override;
    ZEQRESULT RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender) override;
    ZEQRESULT AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) override;
    ZEQRESULT RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) override;
    // A pull of a pull-mode renderer, on its thread: the playback in the
    // platform's format.
    ZEQRESULT OnRequestData(int64_t& timestamp, ZeqMediaFormatType& type, void* format, uint8_t* data,
                            uint32_t& length) override;
    ZEQRESULT InputMediaData(IZeqMediaPackage*) override { return NotImplementedSlot(); }
    ZEQRESULT InputMediaData(int64_t, ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        return NotImplementedSlot();
    }
    ZEQRESULT InputMediaDataEx(int64_t timestamp, ZeqMediaFormatType formatType, void* format, uint8_t* data,
                               uint32_t length, const _tagInputMediaDataConfig* config) override;

    // corekit::CRkTimerWrapperIDSink: the statistics tick.
    void OnTimer(corekit::CRkTimerWrapperID* timer) override;

    virtual ZEQRESULT Init(const uint32_t& callId);
    // Tells the observers which RTP timestamp is being played.
    ZEQRESULT NotifyPlaybackTimestamp(uint32_t uPlaybackTimestamp);
    using CZeqAudioTrack<IZeqRemoteAudioTrack>::ResetStatistic;
    virtual ZEQRESULT CreateTrackvaultEntity();
    // The totals of the released channels so far.
    [[nodiscard]] ZeqReleasedChannelTotals ReleasedChannelTotals() const;
    // Leaves the media engine that made the track: no status request and no
    // external reference reach it afterwards. The engine calls it before it
    // lets go of a pooled track; the application may keep the track longer.
    void DetachFromMediaEngine();

    // Run on "low-pri-stat" by the start and stop events.
    [[nodiscard]] ZEQRESULT StartTimer();
    [[nodiscard]] ZEQRESULT StopTimer();

    class CStartEvent : public corekit::IRkEvent {
    public:
        explicit CStartEvent(CZeqRemoteAudioTrack* track) : IRkEvent(0), m_pTrack(track) {}
        int OnEventFire() override { return m_pTrack->StartTimer(); }

    private:
        CZeqRemoteAudioTrack* m_pTrack;
    };
    class CStopEvent : public corekit::IRkEvent {
    public:
        explicit CStopEvent(CZeqRemoteAudioTrack* track) : IRkEvent(0), m_pTrack(track) {}
        int OnEventFire() override { return m_pTrack->StopTimer(); }

    private:
        CZeqRemoteAudioTrack* m_pTrack;
    };

protected:
    // Internal steps of the receive road and the life cycle.
    [[nodiscard]] ZEQRESULT GetAudioPayloadType(ZeqCodecType codecType, TAVAE_AUDIO_PAYLOAD_TYPE& payloadType);
    // The caller holds the channel guard.
    [[nodiscard]] ZEQRESULT QueryPlaybackChannel();
    ZEQRESULT ReleasePlaybackChannel();
    void FoldReleasedChannel(const TavAEConcealmentMetrics& metrics);
    [[nodiscard]] int32_t SyncStep(ITavAudioEngine& engine, const velo::VELOMediaData& data, int32_t payloadType);

    // The identity as the receive road and the statistics thread read it:
    // the media layer's fields, published whole after every change.
    [[nodiscard]] uint32_t IdentityCallId() const { return static_cast<uint32_t>(IdentityValue()); }
    [[nodiscard]] uint64_t IdentityValue() const { return m_uIdentity.load(); }
    void PublishIdentity();
    [[nodiscard]] int32_t EntityKind() const;
    // A status request is sent only with a sink and for main audio.
    [[nodiscard]] bool MaySendStatus() const { return m_pAudioTrackStatusSink && m_uQVFID4SI == 0; }
    [[nodiscard]] ZEQRESULT AudioUnitRequest(AUDIOTRACKSTATUS status);
    // What Stop and UnInit trace when their stop event does not reach the
    // statistics thread.
    struct StopEventLines {
        const char* sendFailed;
        const char* allocationFailed;
    };
    [[nodiscard]] ZEQRESULT HandOverStopEvent(const StopEventLines& lines);
    [[nodiscard]] ZEQRESULT AcquirePlayback();
    ZEQRESULT ReleasePlayback(bool request);
    void PushStateMetric(uint32_t kind, uint32_t value);
    void ClearStatCounters();
    void ReleaseEntity();
    void TickChannel(ITavAudioEngine& engine, int32_t channel);
    // The pull mode's end (ZeqRemoteAudioTrackRenderers.cpp): the platform
    // out of the engine and deleted, the answerer taken back from every
    // pull-mode renderer still attached.
    void WithdrawPlaybackPlatform();
    // Binds `channel` (or none) and moves the track's sink to it, the sink
    // changes outside the channel mutex (ZeqRemoteAudioTrackReceive.cpp).
    // A channel that refused to let the sink go before is asked again. False
    // while a channel the track is not bound to keeps the sink.
    bool BindChannel(velo::IRTPChannel* channel);
    // Leaves the track's sink on `channel` exactly when it is the bound
    // one; a channel that refuses to let it go is kept in m_sinkKeptBy.
    [[nodiscard]] bool SettleSink(velo::IRTPChannel& channel);
    // A channel the track is no longer bound to that refused to let its sink
    // go, under m_mutexRTPChannel.
    CZeqObjectRef<velo::IRTPChannel> m_sinkKeptBy;
    // Before the track's adapters are freed: every one out of the engine.
    void UnregisterEngineAdapters(ITavAudioEngine& engine);
    [[nodiscard]] ZEQRESULT AddPushRenderer(ITavAudioEngine& engine, IZeqExternalRenderer* renderer, int32_t type,
                                            int32_t tap);
    [[nodiscard]] ZEQRESULT RemovePushRenderer(ITavAudioEngine& engine, IZeqExternalRenderer* renderer, int32_t tap);
    // The tap the push renderer was added at, or 0.
    [[nodiscard]] int32_t PushTapAddedAt(IZeqExternalRenderer* renderer);
    [[nodiscard]] ZEQRESULT AddPullRenderer(IZeqExternalRenderer* renderer, void* format);
    // The platform made with the engine's one platform slot claimed for the
    // track, and dropped with the slot given back (under m_mutexPlatform).
    [[nodiscard]] ZEQRESULT MakePlaybackPlatform();
    [[nodiscard]] ZEQRESULT DropPlaybackPlatform(ZEQRESULT engineGone);
    [[nodiscard]] ZEQRESULT RemovePullRenderer(IZeqExternalRenderer* renderer);
    [[nodiscard]] static ProcessingPlace PlaybackProcessingPlace() { return {"CZeqRemoteAudioTrack", 4, 6}; }
    // The option steps after the engine test (ZeqRemoteAudioTrackOptions.cpp).
    [[nodiscard]] ZEQRESULT SetPlaybackOption(const std::shared_ptr<ITavAudioEngine>& engine,
                                              IZeqAudioInterfaceHook* hook, ZeqTrackOption option, void* pValue,
                                              uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetPlaybackOption(const std::shared_ptr<ITavAudioEngine>& engine,
                                              IZeqAudioInterfaceHook* hook, ZeqTrackOption option, void* pValue,
                                              uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetInterpretationOption(ITavAudioEngine& engine, ZeqTrackOption option, uint32_t value);
    [[nodiscard]] ZEQRESULT GetInterpretationOption(ITavAudioEngine& engine, ZeqTrackOption option, void* pValue);
    // The figures since the previous query; reads and clears the
    // released-channel totals under the channel guard, which a release
    // holds while it adds to them.
    void QueryConcealmentMetrics(ITavAudioEngine& engine, _tagAudioConcealmentMetrics& metrics);
    [[nodiscard]] static uint64_t ClockUs();
    [[nodiscard]] static uint32_t ClockMs() { return static_cast<uint32_t>(ClockUs() / 1000u); }

    std::weak_ptr<ITavAudioEngine> m_pEngine;
    IZeqExternalRef* m_pExternalRef = nullptr;
    // Whether the track holds the call's playback (and counts in
    // m_pExternalRef), and whether Restore takes up the hold Pending gave.
    std::atomic<bool> m_bHoldsPlayback{false};
    std::atomic<bool> m_bResumePlayback{false};
    std::atomic<int32_t> m_iPlaybackChannelID{-1};
    // Guards the playback channel's life against the push (see above).
    mutable std::recursive_mutex m_mutexPlaybackChannel;
    // Guarded by the sync lock.
    IZeqMediaSyncController* m_pSyncController = nullptr;
    int32_t m_nSyncPriority = 0;
    std::atomic<bool> m_bSyncSource{false};
    // The receive road's own bookkeeping (the stack's thread).
    uint32_t m_uClockRate = 8000;
    uint32_t m_uRecvIntervalStart = 0xFFFFFFFFu;
    uint32_t m_uRecvIntervalPackets = 0;
    uint32_t m_uLastRecvMs = 0;
    uint32_t m_uLastRTPTimestamp = 0;
    uint32_t m_uLastPlayTimestamp = 0;
    uint32_t m_uCallId = 0xFFFFFFFFu;
    std::atomic<bool> m_bDiscardRecvData{false};
    IZeqAudioTrackStatusSink* m_pAudioTrackStatusSink = nullptr;
    corekit::IRkThread* m_pStatThread = nullptr;
    corekit::CRkTimerWrapperID m_statTimer;
    bool m_bTimerStarted = false;
    std::atomic<uint32_t> m_uLastTickMs{0};
    CZeqExternalPlaybackDataPlatform* m_pPlaybackPlatform = nullptr;
    corekit::CRkMutexThreadRecursive m_mutexPlatform;
    // The pull-mode renderers the track answers (not owned); guarded by
    // the platform mutex.
    std::vector<IZeqExternalRenderer*> m_vecPullRenderers;
    // The tap each push renderer went in at; its transport stays listed in
    // the audio layer for as long as the entry is here.
    std::map<IZeqExternalRenderer*, int32_t> m_mapPushTaps;
    std::mutex m_mutexPushTaps;
    // The buffer times (minimum in the high half) as one word, so that the
    // receive road never reads the minimum of one setting and the maximum of
    // another.
    static constexpr uint64_t PackBufferTimes(int32_t nMin, int32_t nMax)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(nMin)) << 32) | static_cast<uint32_t>(nMax);
    }
    std::atomic<uint64_t> m_uPlayBufferTimes{PackBufferTimes(-1, -1)};
    std::atomic<int32_t> m_nPlayAngle{0};
    std::atomic<uint64_t> m_uIdentity{static_cast<uint64_t>(kZeqIdentityNoSessionType) << 32};
    std::atomic<int64_t> m_llLastRecvTime{0};
    uint32_t m_ulRTT_ms = 0;
    // Written by the sync step, read by the stack's queries.
    std::atomic<uint32_t> m_ulSSRC{0};
    std::atomic<int32_t> m_MinRTPSeq{-1};
    ZeqReleasedChannelTotals m_releasedTotals;
    // Set by the application, read by the receive road's channel set-up.
    std::atomic<uint32_t> m_uMainChannelVolume{65535};
    std::atomic<uint32_t> m_uSIChannelVolume{65535};
    bool m_track_audio_no_device = false;
    CZeqMediaDataPlaybackManager* m_pPlaybackManager = nullptr;
    // Guards the entity against the statistics thread's reports.
    std::mutex m_mutexEntity;
};

} // namespace zeq
