#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ZeqAudioDataTransport.h"
#include "ZeqCallbackGate.h"
#include "ZeqAudioEngineReference.h"
#include "ZeqAudioTrackImp.h"
#include "ZeqLocalAudioTrackSteps.h"
#include "ZeqMediaTrackImp.h"
#include "ZeqRelaxedAtomic.h"
#include "ZeqSharedSlot.h"
#include "corekit/thread.h"
#include "corekit/timer.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalAudioTrack.h"
#include "zeq/ZeqHookInterfaces.h"

namespace zeq {

class CZeqMediaDataPlaybackManager;

// Start-of-capture refusals the track reports: the device could not be
// used (the engine's codes 0x46014163 and 0x46014167), or anything else.
constexpr ZEQRESULT kZeqCaptureStartRefused = static_cast<ZEQRESULT>(0x46014103);

// The call's microphone track. It owns the audio engine's record channel of
// the call and the transport through which the engine hands over every
// encoded packet of it; binding an RTP channel to the track binds it to the
// transport. Capture starts and stops through the media engine's status
// sink. A one-second statistics timer runs on the shared thread
// "low-pri-stat" from the capture start to Stop or UnInit.
//
// Threads: application threads may call anything at any time, also from
// the track's own callbacks (a renderer or processing object on the
// engine's capture thread, an observer on thread 0); the engine calls the
// transport on its own threads; the timer and its start and stop events run
// on "low-pri-stat"; the configuration callbacks run on the store's thread.
// So: no lock of the track is held while it calls the engine, the status
// sink or the statistics thread (SendEvent waits for it); what other
// threads replace (the engine reference, the transport, the channel
// managers, the thread, the sink) is read whole and used through a
// reference of the reader's own; the codec record is copied under its
// mutex. Concurrent Start and Stop are safe, the last one to reach the
// engine wins.
class CZeqLocalAudioTrack : public CZeqAudioTrack<IZeqLocalAudioTrack>,
                            public corekit::CRkTimerWrapperIDSink,
                            public IZeqExternalInputter {
public:
    explicit CZeqLocalAudioTrack(std::weak_ptr<ITavAudioEngine> engine);
    ~CZeqLocalAudioTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    friend class CZeqLocalAudioTrackSteps;
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& role) override { return WriteOutReference(role, 1); }
    ZEQRESULT SetTrackLabel(uint32_t label) override;
    ZEQRESULT SetCodec(IZeqMediaCodec* codec) override;
    ZEQRESULT SwitchCodec(IZeqMediaCodec* codec) override;
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* data, uint32_t size) override;
    // The microphone path's options (ZeqLocalAudioTrackOptions.cpp) and
    // their queries (ZeqLocalAudioTrackOptionQueries.cpp). The setter hands
    // what it does not know to the media layer; the reader has no fallback.
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT Start(bool bStartDevice) override;
    ZEQRESULT StartCaptureEngine() override;
    ZEQRESULT StopCaptureEngine() override;
    ZEQRESULT StartPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT DisposeAudioUnit4IOS() override;
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool bStart) override;
    ZEQRESULT Stop() override;
    ZEQRESULT UnInit() override;
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection dir) override;

    // IZeqAudioTrack
    ZEQRESULT GetStatistics(_tagAudioStatistics& stats) override;
    int32_t GetChannelId() override { return m_iChannelId_Record; }
    ZEQRESULT GetVoiceLevel(uint32_t& level) override;
    ZEQRESULT GetVoiceDBLevel(int32_t& level) override;

    // IZeqLocalAudioTrack
    ZEQRESULT GetCaptureDevice(IZeqMediaDevice**) override { return NotImplementedSlot(); }
    ZEQRESULT GetCaptureFormat(_tagAudioRawFormat&) override { return NotImplementedSlot(); }
    ZEQRESULT AddObserver(IZeqAudioEngineStatusObserver* pObserver) override { return AddObserverOf(pObserver); }
    ZEQRESULT RemoveObserver(IZeqAudioEngineStatusObserver* pObserver) override { return RemoveObserverOf(pObserver); }
    ZEQRESULT SetAudioTrackStatusSink(IZeqAudioTrackStatusSink* pSink) override;
    ZEQRESULT SpecialInit4LocalAudioTrack() override;
    ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) override;

    // The packet interface and the media layer's slots.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override;
    ZEQRESULT UpdateIdentityToInstances() override;

    // IZeqExternalInputter: only clips are taken, which the track's clip
    // mixer mixes into the sent audio (ZeqLocalAudioTrackRenderers.cpp).
    ZEQRESULT InputMediaData(IZeqMediaPackage*) override { return NotImplementedSlot(); }
    ZEQRESULT InputMediaData(int64_t, ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        return NotImplementedSlot();
    }
    ZEQRESULT InputMediaDataEx(int64_t timestamp, ZeqMediaFormatType formatType, void* format, uint8_t* data,
                               uint32_t length, const _tagInputMediaDataConfig* config) override;

    // The renderers of the send side's PCM taps (ZeqLocalAudioTrackRenderers.cpp).
    ZEQRESULT AddExternalRenderer(IZeqExternalRenderer* pExternalRender, void* pFormat) override;
    ZEQRESULT RemoveExternalRenderer(IZeqExternalRenderer* pExternalRender) override;

    // Always 0: the record channel is forgotten, the engine owns it.
    virtual ZEQRESULT CloseMediaDevice();
    // Processing objects at the send side's locations 1 to 3.
    virtual ZEQRESULT AddMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) override;
    virtual ZEQRESULT RemoveMediaExternalProcessing(IZeqMediaExternalProcessing* pProcessing) override;
    virtual ZEQRESULT Init(const uint32_t& callId);
    // corekit::CRkTimerWrapperIDSink: the statistics tick.
    void OnTimer(corekit::CRkTimerWrapperID* timer) override;
    virtual ZEQRESULT CreateTrackvaultEntity();

    // The transport of the record channel, with a reference; empty before
    // Init and after UnInit.
    [[nodiscard]] std::shared_ptr<CAudioDataTransport> GetAudioDataTransport() const
    {
        return m_pRecordTransport.Load();
    }
    using CZeqAudioTrack<IZeqLocalAudioTrack>::ResetStatistic;

    // Run on "low-pri-stat" by the start and stop events.
    [[nodiscard]] ZEQRESULT StartTimer();
    [[nodiscard]] ZEQRESULT StopTimer();

    // Posted without waiting for it, by a Start that may race UnInit and the
    // last release: it reaches the track through the track's gate, which
    // the destructor closes, so it never runs on a freed track.
    class CStartEvent : public corekit::IRkEvent {
    public:
        explicit CStartEvent(CZeqLocalAudioTrack* track) : IRkEvent(0), m_gate(track->m_pStartGate) {}
        int OnEventFire() override
        {
            return m_gate->Run(0, [](CZeqLocalAudioTrack& track) { return static_cast<int>(track.StartTimer()); });
        }

    private:
        std::shared_ptr<CZeqCallbackGate<CZeqLocalAudioTrack>> m_gate;
    };
    class CStopEvent : public corekit::IRkEvent {
    public:
        explicit CStopEvent(CZeqLocalAudioTrack* track) : IRkEvent(0), m_pTrack(track) {}
        int OnEventFire() override { return m_pTrack->StopTimer(); }

    private:
        CZeqLocalAudioTrack* m_pTrack;
    };

protected:
    // The identity's call id, apart from the call id given to Init.
    [[nodiscard]] uint32_t IdentityCallId() const { return ZEQIdentity::m_uCallId; }
    [[nodiscard]] ZEQRESULT TellSink(AUDIOTRACKSTATUS status, long reserved);
    // The track's use of the shared statistics thread: taken by Init (false
    // when there is none), given back by UnInit.
    [[nodiscard]] bool AcquireStatThread();
    void ReleaseStatThread();
    [[nodiscard]] ZEQRESULT HandOverStopEvent(const char* failureLine, const char* allocationLine = nullptr);
    [[nodiscard]] ZEQRESULT ChooseEnginePayloadType(IZeqMediaCodec* codec, int32_t& payloadType);
    [[nodiscard]] TavAECodecInst MakeCodecRecord(ITavAudioEngine& engine, int32_t payloadType);
    void TickBitRate(uint32_t nowMs);
    void TickCapture(ITavAudioEngine& engine, uint32_t elapsedMs);
    void PushBitRateMetrics(const std::shared_ptr<ITavAudioEngine>& engine);
    void EndDumps();
    void RemoveEngineAdapters();
    // The engine tap of a renderer type, 0 for a type the track does not
    // serve; the send side's processing locations.
    [[nodiscard]] static int32_t RenderLocationOf(int32_t type);
    [[nodiscard]] static ProcessingPlace SendProcessingPlace() { return {"CZeqLocalAudioTrack", 1, 3}; }
    void ReleaseEntity();
    // Deletes the record channel in the engine and forgets it; a refusal is
    // traced as `failureLine` with the channel.
    void DeleteRecordChannel(const char* failureLine);
    [[nodiscard]] ZEQRESULT OnUpLinkStat(const void* data, uint32_t size);
    [[nodiscard]] ZEQRESULT OnCaptureDataError(const void* data, uint32_t size);
    void OnQuenAEC(const zeqStore::ZeqConfigEvent& event);
    void OnDREDEncPerf(const zeqStore::ZeqConfigEvent& event);
    void OnOpusDeepRed(const zeqStore::ZeqConfigEvent& event);
    void OnAdpOpusDredBW(const zeqStore::ZeqConfigEvent& event);
    [[nodiscard]] static uint64_t ClockMs();

    // One call of the setter or the reader: the locked engine, the hook made
    // for the call (may be empty) and the caller's arguments.
    struct OptionCall {
        ITavAudioEngine& engine;
        IZeqAudioInterfaceHook* hook;
        ZeqTrackOption option;
        void* pValue;
        uint32_t uSize;
    };
    [[nodiscard]] ZEQRESULT SetSpecialOption(const OptionCall& call, bool& handled);
    [[nodiscard]] ZEQRESULT SetDumpAll(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetLongTermModuleDump(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetKeyDumpTime(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetModuleOption(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetECType(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetSendingData(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetVidList(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetQVFId(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetVAD(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetMusicModeOption(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetEncodedBandwidthOption(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetAdaptiveBandwidth(const OptionCall& call);
    [[nodiscard]] ZEQRESULT SetAGCParamData(const OptionCall& call);
    [[nodiscard]] ZEQRESULT GetSpecialOption(const OptionCall& call, bool& handled);
    [[nodiscard]] ZEQRESULT GetBandwidth(const OptionCall& call);
    [[nodiscard]] ZEQRESULT GetAdaptiveBandwidth(const OptionCall& call);
    [[nodiscard]] ZEQRESULT GetECType(const OptionCall& call);
    [[nodiscard]] ZEQRESULT GetCaptureVoiceDBLevelOption(const OptionCall& call);
    [[nodiscard]] ZEQRESULT GetSendingData(const OptionCall& call);

    CZeqRelaxedAtomic<uint32_t> m_uCallId{0xFFFFFFFFu};
    CZeqAudioEngineReference m_pEngine;
    // The engine the adapters were registered with, never let go of: an
    // addition that raced UnInit may have registered one after UnInit took
    // them out, and the destructor takes it out again before freeing it.
    const std::weak_ptr<ITavAudioEngine> m_pAdaptersEngine;
    CZeqSharedSlot<AudioChannelManagerInterface> m_pAudioChannelManager;
    CZeqSharedSlot<DeviceManagerInterface> m_pAudioDeviceManager;
    // Read by the configuration callbacks on the store's thread.
    std::atomic<int32_t> m_iChannelId_Record{-1};
    CZeqSharedSlot<CAudioDataTransport> m_pRecordTransport;
    // The shared thread's queues live as long as the process; UnInit gives
    // the track's use back while other calls may still read the pointer.
    std::atomic<corekit::IRkThread*> m_pStatThread{nullptr};
    // Dumps of the options 121, 122, 123, 124 and 132 (only 121 and 132 set
    // theirs). The dump state is written by the application's SetOption and
    // by the statistics thread when a timed dump ends.
    std::atomic<bool> m_bDumpAllFile{false};
    std::atomic<bool> m_bDumpType2File{false};
    std::atomic<bool> m_bDumpType3File{false};
    std::atomic<bool> m_bDumpType4File{false};
    std::atomic<bool> m_bKeyDumpFile{false};
    std::atomic<IZeqAudioTrackStatusSink*> m_pAudioTrackStatusSink{nullptr};
    // The capture-frame count at the last tick and the running count the
    // engine reports; Start and Stop clear them on the application's thread.
    std::atomic<uint32_t> m_uLastCaptureCount{0};
    CZeqRelaxedAtomic<int32_t> m_iTimePer1s{0};
    std::atomic<uint32_t>* m_pAudioStatus = nullptr;
    corekit::CRkTimerWrapperID m_statTimer;
    std::atomic<uint32_t> m_uKeyDumpDuration{0};
    std::atomic<uint32_t> m_uKeyDumpTimeBase{0};
    bool m_bTimerStarted = false;
    // Set once UnInit has let go of everything; a later UnInit is a no-op.
    std::atomic<bool> m_bUninitialised{false};
    uint32_t m_uLastTickMs = 0;
    std::atomic<uint32_t> m_uMaxDumpDuration{300000};
    std::atomic<uint32_t> m_uAudioDumpDataTimeBase{0};
    std::atomic<uint32_t> m_uCaptureErrorCount{0};
    CZeqRelaxedAtomic<uint32_t> m_uDefaultEncodeSampleRate{24000};
    CZeqRelaxedAtomic<bool> m_bEnableDropSeconds{true};
    std::atomic<bool> m_bDumpForever{false};
    // The last mask of the long-term module dump; none before the first.
    CZeqRelaxedAtomic<uint32_t> m_uLongTermDumpModules{0xFFFFFFFFu};
    // VAD as the application wants it; held off while music mode is on.
    CZeqRelaxedAtomic<bool> m_bEnableVAD{false};
    CZeqRelaxedAtomic<bool> m_bMusicMode{false};
    // Encode at 48000 Hz while music mode is on (music) or off (speech).
    CZeqRelaxedAtomic<bool> m_bFullbandMusicMode{false};
    CZeqRelaxedAtomic<bool> m_bFullbandSpeechMode{false};
    // Read on the statistics thread by the capture-error event.
    std::atomic<uint64_t> m_uStartTimeMs{0};
    CZeqRelaxedAtomic<bool> m_bEnableHexel{false};
    CZeqRelaxedAtomic<bool> m_bCodecDelaySwitch{false};
    // Written by the configuration callbacks on the store's thread.
    std::atomic<bool> m_bDREDEncPerf{false};
    std::atomic<bool> m_bEnableAdpOpusDredBW{false};
    CZeqMediaDataPlaybackManager* m_pMediaDataPlaybackManager = nullptr;
    // Guards the use of the trackvault entity, which the application's
    // thread renews and releases while the statistics thread reports to it.
    std::mutex m_mutexEntity;
    // The way of the posted start events into the track; closed by the
    // destructor before anything else.
    const std::shared_ptr<CZeqCallbackGate<CZeqLocalAudioTrack>> m_pStartGate =
        std::make_shared<CZeqCallbackGate<CZeqLocalAudioTrack>>(this);
    // The configuration subscriptions, ended before the members they use.
    std::vector<int32_t> m_vecSubscriptions;
};

} // namespace zeq
