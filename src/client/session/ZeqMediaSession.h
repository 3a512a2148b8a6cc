#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZeqMediaEventNotifier.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "corekit/timer.h"
#include "trackvault/ZeqConfigHelper.h"
#include "velo/IRTPSessionClient.h"
#include "velo/SessionCallbacks.h"
#include "velo/VeloRecords.h"
#include "zeq/IZeqMediaPackageAllocator.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTrack.h"

namespace zeq {

class IZeqRTPPackObject;
class CZeqRTPPacketQuerier;

// One RTP session of one media kind inside a call. Owns one session client
// of the RTP stack, binds tracks to its channels, routes received packets
// and carries the session options. The session lock guards the track
// lists; calls into tracks and the stack run with references of their own
// and without it: a track's channel is set and cleared outside it, since
// that reaches the track's engine objects and waits for a delivery in
// progress on the RTP stack's receiving thread.
class CZeqMediaSession : public CZeqMediaEventNotifier<IZeqMediaSession>,
                         public CZeqUnknown,
                         public velo::INetworkStatusObserver,
                         public velo::IMediaSessionFilter,
                         public velo::IRTPPayloadSpecificIndicationSink,
                         public velo::ISendingFilterSink,
                         public velo::IRTPSessionConfigObserver,
                         public corekit::CRkTimerWrapperIDSink,
                         public IZeqSimulcastRequester,
                         public velo::IRTPSimulcastRequestCallback,
                         public velo::IRTPSimulcastResponseCallback,
                         public zeqStore::ZeqConfigHelper {
public:
    static constexpr uint32_t kDefaultMaxRTPPayloadSize = 1184;
    // The feature toggle whose value goes to the stack with the session parameters.
    static constexpr uint32_t kSessionClientToggle = 158;

    CZeqMediaSession(ZeqSessionType eSessionType, uint32_t callId);
    ~CZeqMediaSession() override;

    // Observer groups, package allocator and session client; ZEQ_E_FAIL
    // when one of them cannot be had.
    [[nodiscard]] ZEQRESULT Init();

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaMessageTransmitter
    ZEQRESULT IndicatePictureLoss(uint32_t sourceId, uint32_t ssrc, uint32_t value, bool bFir, bool& flag) override;
    ZEQRESULT IndicatePictureLossTimeout(uint32_t sourceId) override;
    ZEQRESULT AddObserver(IZeqMediaMessageTransmitterObserver* observer) override;
    ZEQRESULT RemoveObserver(IZeqMediaMessageTransmitterObserver* observer) override;

    // IZeqMediaSession
    ZEQRESULT AddObserver(IZeqSimulcastRequestObserver* observer) override;
    ZEQRESULT RemoveObserver(IZeqSimulcastRequestObserver* observer) override;
    ZEQRESULT AddObserver(IZeqSimulcastResponseObserver* observer) override;
    ZEQRESULT RemoveObserver(IZeqSimulcastResponseObserver* observer) override;
    ZEQRESULT SendPexorinEyePosition(uint32_t vid, TagPexorinEyePosition position) override;
    ZEQRESULT GetSessionType(ZeqSessionType& type) override;
    ZEQRESULT AddTrack(IZeqMediaTrack* track, const ZeqRTPInfo& info) override;
    ZEQRESULT AddTrack(IZeqMediaTrack* track) override;
    ZEQRESULT RemoveTrack(IZeqMediaTrack* track) override;
    ZEQRESULT SetOption(ZeqSessionOption eOption, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetOption(ZeqSessionOption eOption, void* pValue, uint32_t uSize) override;
    ZEQRESULT SetTransport(IZeqMediaTransport* transport) override;
    ZEQRESULT ReceiveRTPPacket(IZeqMediaTrack* track, IZeqMediaPackage* package) override;
    ZEQRESULT ReceiveRTPPacket(IZeqMediaTrack* track, uint8_t* data, uint32_t size, bool discard) override;
    ZEQRESULT ReceiveRTCPPacket(IZeqMediaPackage* package) override;
    ZEQRESULT ReceiveRTCPPacket(uint8_t* data, uint32_t size) override;
    uint32_t GetRTCPPacketCnt(uint8_t packetType, bool bSent) override;
    ZEQRESULT TurnOnRTPHeaderExtensions(ZeqRTPHeaderExtType* types, uint8_t count) override;
    ZEQRESULT EnumBuiltinRTPHeaderExtensions(int (*iterate)(const char*)) override;
    ZEQRESULT EnableWebRTCAbsCapTimeExtToggle(bool enabled) override;
    ZEQRESULT EnableTWCCSeqExtToggle(bool enabled) override;
    ZEQRESULT RegisterRTPExtensionProcessFunc(const char* uri, ZeqRTPExtensionBuilder builder,
                                              ZeqRTPExtensionParser parser) override;
    ZEQRESULT QueryRTPExtensionID(const char* uri, eStreamDirection direction, uint8_t& id) override;
    ZEQRESULT GetStatistics(_tagSessionStatistics& statistics) override;
    ZEQRESULT GetTrackNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count, eStreamDirection direction,
                                    bool flag) override;
    ZEQRESULT GetE2EDStatistics(void* streamRecord, _tagEnd2EndDetailStatistics* statistics) override;
    ZEQRESULT GetLossBurstStatitics(_LossBurstLen& statistics) override;
    ZEQRESULT GetOOOStatistics(_OutOfOrderGapLen& statistics) override;
    ZEQRESULT GetSimulcastRequester(IZeqSimulcastRequester** ppRequester) override;
    ZEQRESULT GetRTPPacketQuerier(eStreamDirection direction, IZeqRTPPacketQuerier** ppQuerier) override;
    ZEQRESULT QueryRemoteCName(uint32_t ssrc, _CNameBlock& name) override;
    ZEQRESULT SetLocalCName(const char* name) override;
    ZEQRESULT GetLocalCName(_CNameBlock& name) override;
    ZEQRESULT Failover() override;
    ZEQRESULT OnSend() override;
    ZEQRESULT UpdateCSI(uint32_t value, uint32_t csi) override;
    ZEQRESULT GetCSI(uint32_t value, uint32_t& csi) override;
    uint64_t GetLossRawDataRecordedBytes() override;
    ZEQRESULT ResetCodecInfo() override;
    ZEQRESULT SendTelephoneEvent(uint8_t event, uint16_t duration, uint8_t volume) override;
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType type) override;
    ZEQRESULT SetDiscardRacketsAtRTP(bool discard) override;

    // Callbacks of the RTP stack.
    void OnAdjustment(const velo::NetworkStatus& status) override;
    void NotifyStreamBandwidth(const velo::StreamIdInfo_& info, uint32_t bandwidth) override;
    void OnReceiverBandwidthUpdate(uint32_t bandwidth) override;
    int32_t QueryRequirement(QUERY_TYPE query, uint32_t& value, AdaptiveAudioBWConfig& config) override;
    int32_t OnPictureLossIndication(uint32_t sourceId, uint32_t streamId, velo::PLIInfo* info) override;
    int32_t OnActiveSpeakerIndication(const std::vector<uint32_t>& speakers) override;
    void OnSendingFiltered(const velo::StreamIdInfo_& info, velo::FilterResult result, uint32_t totalLen,
                           uint8_t* infoData, uint32_t infoDataLen) override;
    void OnSendingStatusChanged(const velo::StreamIdInfo_& info, uint32_t usedBufferSize, uint32_t currentBufferFrames,
                                uint32_t totalBufferSize) override;
    void OnMaxRTPPayloadSizeUpdated(uint32_t size) override;
    int32_t OnPeloDredRecommended(bool recommended) override;

    // The session's timer sink. The session never schedules its timer
    // handle, so nothing of the session's own makes it fire.
    void OnTimer(corekit::CRkTimerWrapperID* timer) override;

    // IZeqSimulcastRequester
    ZEQRESULT RegisterPolicyId(uint8_t policyId, ZeqSCRRequestPolicyType type, uint16_t value,
                               eStreamDirection direction) override;
    ZEQRESULT SetMaxSubsessionChannels(uint8_t count, eStreamDirection direction) override;
    ZEQRESULT Subscribe(const ZeqSimulcastRequest& request) override;
    ZEQRESULT Unsubscribe(uint8_t id) override;
    ZEQRESULT UnsubscribeAll() override;
    ZEQRESULT SendRequest() override;
    ZEQRESULT Subscribe(const ZeqSimulcastRequest* requests, uint8_t count) override;
    ZEQRESULT Announce(const ZeqSimulcastAnnounce& announce, bool flag) override;

    void OnAnnounce(const velo::SubsessionChannelAnnounce& announce) override;
    int32_t OnSubscribe(const velo::SubsessionChannelRequest* requests, uint8_t count) override;

    // The held session client, without a reference.
    virtual velo::IRTPSessionClient* GetRTPSessionClient();

    // Gives every sending track that takes one (TakesMaxPayloadSize) `size`
    // as its maximum payload size; the result of the last such track's
    // SetOption, 0 without one.
    ZEQRESULT UpdateTrackMaxPayloadSize(uint32_t size);
    [[nodiscard]] static bool TakesMaxPayloadSize(ZeqTrackType type);
    // Size of the adaptive-bandwidth record the stack asks the tracks for.
    static constexpr uint32_t kAdaptiveAudioBWConfigSize = 28;
    // Records the statistics operations prepare per call.
    static constexpr uint32_t kMaxNetStatisticsRecords = 84;

    // RTP node type 2 for client type 1, 0 otherwise.
    static uint32_t GetRtpNodeType(int32_t clientType);
    // The number the RTP stack uses for a session kind.
    static uint32_t RTPSessionTypeOf(ZeqSessionType type);
    // Back to the first pass for the rate-limited end-to-end detail line,
    // which counts the calls of every session of the process.
    static void ResetTraceCounters();

protected:
    // The package allocator of alignment 0 with one reference for the
    // session; null when none can be had.
    [[nodiscard]] virtual IZeqMediaPackageAllocator* AcquirePackageAllocator();

private:
    using TrackList = std::vector<IZeqMediaTrack*>;
    // Tracks with one reference each, dropped when it goes.
    class TrackRefs {
    public:
        TrackRefs() = default;
        explicit TrackRefs(TrackList tracks) : m_tracks(std::move(tracks)) {}
        TrackRefs(TrackRefs&& other) noexcept : m_tracks(std::move(other.m_tracks)) { other.m_tracks.clear(); }
        TrackRefs(const TrackRefs&) = delete;
        TrackRefs& operator=(const TrackRefs&) = delete;
        TrackRefs& operator=(TrackRefs&&) = delete;
        ~TrackRefs()
        {
            for (IZeqMediaTrack* track : m_tracks)
                track->Release();
        }
        const TrackList& tracks() const { return m_tracks; }

    private:
        TrackList m_tracks;
    };
    struct OptionRow;
    struct OptionValue;
    friend CZeqTraceLine& operator<<(CZeqTraceLine& line, const OptionValue& value);

    void Uninit();
    [[nodiscard]] ZEQRESULT AddObserverGroups();
    void RemoveObserverGroups();
    void DetachTrackChannels();
    void ReleaseTracks();
    void RegisterWithClient();
    void UnregisterFromClient();

    // 0 and the track's type when the session has a client and accepts the
    // track; otherwise the refusal, after the error line under `where`.
    [[nodiscard]] ZEQRESULT CheckBindable(IZeqMediaTrack* track, const char* where, ZeqTrackType& type);
    [[nodiscard]] bool FitsSession(ZeqTrackType type) const;
    // What an AddTrack finds of its track: reserved for it to bind, bound
    // already, or being bound or unbound by another call.
    enum class BindingClaim { Reserved, Bound, Busy };
    [[nodiscard]] BindingClaim ReserveBinding(IZeqMediaTrack* track);
    // Lists the track as being bound or unbound by this thread (under the
    // track lock).
    void MarkBinding(IZeqMediaTrack* track);
    void EndBinding(IZeqMediaTrack* track);
    struct Binding;
    // The track's entry in the binding list (under the track lock).
    [[nodiscard]] std::vector<Binding>::iterator FindBinding(IZeqMediaTrack* track);
    // The count of ended bindings, and the wait until it moves on from
    // `seen`; read before a claim, so that no end after it is missed.
    [[nodiscard]] uint64_t BindingsEnded();
    void WaitForBindingEnd(uint64_t seen);
    // Ends the reservation and lists the track, with one reference.
    void PublishTrack(IZeqMediaTrack* track, bool sending);
    // A channel of the track's label handed to the track; the refusal
    // after its error line otherwise.
    [[nodiscard]] ZEQRESULT BindChannel(IZeqMediaTrack* track, ZeqTrackType type);
    void SetTrackPayloadLimit(IZeqMediaTrack* track, ZeqTrackType type);
    [[nodiscard]] bool IsAudioSession() const;
    // The packet interface of a bound track, one reference; null when the
    // track is not bound (after the warning line) or has none.
    [[nodiscard]] IZeqRTPPackObject* FindBoundPackObject(IZeqMediaTrack* track, bool& bound);
    // Hands a received packet to a bound track's packet interface
    // (`receive`); `pointer` names the packet in the failure line.
    template <class F>
    [[nodiscard]] ZEQRESULT RouteToBoundTrack(IZeqMediaTrack* track, const char* pointerName, const void* pointer,
                                              F&& receive);
    // The payload limit the tracks get under the current packetization mode.
    [[nodiscard]] uint32_t TrackPayloadLimit() const;
    // The sending tracks, in list order, each with a reference of its own.
    [[nodiscard]] TrackRefs SnapshotSendingTracks();
    // Every bound track, each with a reference of its own.
    [[nodiscard]] TrackRefs SnapshotTracks();
    // `list` (one of the track lists) with a reference on each, taken
    // under the track lock.
    [[nodiscard]] TrackRefs Snapshot(const TrackList& list);
    // The first sending track whose label is `label`, with one reference;
    // null when none.
    [[nodiscard]] IZeqMediaTrack* FindSendingTrack(uint32_t label);
    // Sends one event to the first sending track of `label`.
    void SendEventToStream(uint32_t label, ZeqTrackEvent event, void* data, uint32_t size);

    // Statistics.
    [[nodiscard]] ZEQRESULT GetLocalNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count, bool flag);
    [[nodiscard]] ZEQRESULT GetActiveNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count);
    // Asks the stack through `query` for at most `count` (at most 84)
    // records and fills as many of `statistics`; `count` receives how many.
    template <class Q>
    [[nodiscard]] ZEQRESULT CollectNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count, bool received,
                                                 Q&& query);
    // The answer of a client call that reports a missing client as
    // ZEQ_E_FAIL after `missingLine`.
    [[nodiscard]] bool HasClientOrLog(const char* missingLine) const;
    [[nodiscard]] velo::IRTPSimulcast* SimulcastOrLog(const char* operation) const;

    // Options.
    [[nodiscard]] ZEQRESULT SetPlainOption(const OptionRow& row, const uint8_t* value, uint32_t size);
    [[nodiscard]] ZEQRESULT SetRecordOption(ZeqSessionOption eOption, const uint8_t* value, uint32_t size);
    [[nodiscard]] ZEQRESULT SetPacketizationMode(const uint8_t* value, uint32_t size);
    [[nodiscard]] ZEQRESULT SetEnableQos(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetPauseQos(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetFecInfo(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetRTPExtension(const uint8_t* value, bool withDirection);
    [[nodiscard]] ZEQRESULT SetCodecPayloadType(const uint8_t* value, bool withDirection);
    [[nodiscard]] ZEQRESULT SetCodecPayloadTypeList(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetSecurityConfiguration(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetPeloRtxInfo(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetRTCPXR(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetQosLabel(const uint8_t* value, uint32_t size);
    [[nodiscard]] ZEQRESULT SetMutedStatus(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetEpochKey(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetSframe(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetShareType(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetSessionParameter(const uint8_t* value);
    [[nodiscard]] ZEQRESULT SetDREDRecommendation(const uint8_t* value);
    [[nodiscard]] ZEQRESULT GetPlainOption(ZeqSessionOption eOption, uint8_t* value, uint32_t size);
    // "CZeqMediaSession::<method>, <option name>" checks shared by the
    // option operations.
    [[nodiscard]] bool SizeFits(const char* method, ZeqSessionOption eOption, uint32_t size, uint32_t expected,
                                bool exact);
    [[nodiscard]] ZEQRESULT NoClient(const char* method, ZeqSessionOption eOption);
    [[nodiscard]] ZEQRESULT StackResult(ZeqSessionOption eOption, int32_t result);

    const ZeqSessionType m_eSessionType;
    velo::IRTPSessionClient* m_pRTPSessionClient = nullptr;
    TrackList m_tracks;
    TrackList m_sendingTracks;
    // Tracks whose channel is being handed over, without a reference (the
    // caller of AddTrack or RemoveTrack holds one), and the thread doing it.
    struct Binding {
        IZeqMediaTrack* track;
        std::thread::id thread;
    };
    std::vector<Binding> m_bindingTracks;
    corekit::CRkMutexThreadRecursive m_mutexTracks;
    // Taken alone or inside the track lock, never around it.
    std::mutex m_mutexBindingEnds;
    std::condition_variable m_bindingEnded;
    uint64_t m_uBindingsEnded = 0;
    bool m_bRTCPEnabled = true;
    bool m_bQosEnabled = false;
    bool m_bFecEnabled = false;
    uint8_t m_bHaldeSCREnabled = 0;
    uint8_t m_uHaldeSCRVersion = 0;
    velo::VELOQoSParams m_qosParams{};
    std::atomic<uint32_t> m_ePacketizationMode{0};
    std::atomic<uint32_t> m_uMaxRTPPayloadSize{kDefaultMaxRTPPayloadSize};
    IZeqMediaPackageAllocator* m_pPackageAllocator = nullptr;
    // Made and destroyed with the session; never scheduled by it.
    corekit::CRkTimerWrapperID m_Timer;
    std::mutex m_mutexQueriers;
    // The packet queriers of directions 1 and 2, made on first request.
    std::unique_ptr<CZeqRTPPacketQuerier> m_pPacketQueriers[2];
    std::string m_strQosLabel;
    std::atomic<bool> m_bDiscardRTPPackets{false};
};

} // namespace zeq
