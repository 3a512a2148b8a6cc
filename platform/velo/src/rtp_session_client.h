#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/ref_counted.h"
#include "packet_querier.h"
#include "rtcp_compound.h"
#include "reference_times.h"
#include "rtcp_reporter.h"
#include "rtp_channel.h"
#include "session_core.h"
#include "velo/IRTPSessionClient.h"
#include "velo/rtcp_testing.h"
#include "velo/velo.h"

namespace velo {

// The stand-in's session client. It keeps every setting it is given and
// answers the getters from them; what a real stack would measure it answers
// from zeroed records or from its own counts. A switch either acts (picture
// loss and full intra requests, retransmission, padding probes, muting a
// direction, a transport updated) or, for
// what the stack does not do (FEC, RTCP XR, TMMBR, bandwidth estimation,
// multi-stream sync, the transport-wide and capture-time elements, ...),
// answers VELO_ERR_UNSUPPORTED with a warning line when asked for it and
// keeps 0 when turned off (rtp_session_switches.cpp lists them).
class CRTPSessionClient : public corekit::CRefCounted<IRTPSessionClient> {
public:
    CRTPSessionClient(const VELOSessionParams& params, bool flag);

    int32_t SetPackageAllocator(zeq::IZeqMediaPackageAllocator* allocator) override;
    int32_t SetSendingFilterSink(ISendingFilterSink* sink) override;
    int32_t RegisterSessionConfigObserver(IRTPSessionConfigObserver* observer) override;
    int32_t UnregisterSessionConfigObserver(IRTPSessionConfigObserver* observer) override;
    int32_t SetSimulcastRequestCallback(IRTPSimulcastRequestCallback* callback) override;
    int32_t SetSimulcastResponseCallback(IRTPSimulcastResponseCallback* callback) override;

    IRTPChannel* CreateRTPChannel(uint32_t label, uint32_t* pReserved) override;
    int32_t SetTransport(zeq::IZeqMediaTransport* transport) override;
    int32_t ReceiveRTCPPacket(zeq::IZeqMediaPackage* package) override;
    uint32_t GetRTCPPacketCnt(uint8_t packetType, bool bSent) override;

    int32_t StartQoS(VELOQoSParams* params) override;
    int32_t StopQoS() override;
    int32_t PauseQoS(bool bReceiverBased) override;
    int32_t ResumeQoS(bool bReceiverBased) override;

    int32_t SetInitialBandwidth(uint32_t bytesPerSecond) override;
    int32_t GetInitialBandwidth(uint32_t& bytesPerSecond) override;
    int32_t SetMaxPacketSize(uint16_t size) override;
    int32_t GetMaxPacketSize(uint16_t& size) override;
    int32_t SetMaxBandwidth(uint32_t v) override;
    int32_t SetPacketizationMode(uint32_t mode) override;
    int32_t EnableSCR(uint8_t v) override;
    int32_t SetSCRVersion(uint8_t v) override;
    int32_t EnableAsmRsm(uint8_t v) override;
    int32_t SetMaxFecOverhead(uint32_t v) override;
    int32_t EnableFecProbing(bool v) override;
    int32_t SetDynamicFecLevelScheme(uint32_t v) override;
    int32_t GetDynamicFecLevelScheme(uint32_t& scheme) override;
    int32_t SetStreamBandwidth(const void* record) override;
    int32_t SetMaxSendingDelay(uint32_t v) override;
    int32_t SetFeatureToggles(const void* toggles) override;
    int32_t GetFeatureToggles(void* toggles) override;
    int32_t SetRecordLossData(uint8_t v) override;
    uint8_t GetRecordLossData() override;
    int32_t SetRTPSessionFlag(uint8_t v) override;
    int32_t SetStreamOption(uint32_t selector, uint32_t option, const void* value, uint32_t size) override;
    int32_t EnableMSync(bool v) override;
    int32_t DisableResponseMSync(bool v) override;
    int32_t EnableFIR(bool v) override;
    int32_t EnablePLI(bool v) override;
    int32_t EnableTMMBR(bool v) override;
    int32_t EnableSendingCSRC(bool v) override;
    int32_t EnableFEC(bool v) override;
    int32_t UseOneSendingSSRC(bool v) override;
    int32_t EnableBandwidthRollback(bool v) override;
    int32_t SetUseEpoch(uint64_t epoch) override;
    int32_t PurgeKeyBefore(uint64_t epoch) override;
    int32_t EnableFECForRTX(bool v) override;
    int32_t EnableRTXForFEC(bool v) override;
    int32_t EnableHybridResilience(bool v) override;
    int32_t EnableMultiSSRCforSRTP(bool v) override;
    int32_t EnableRtpPaddingToProbe(bool v) override;
    int32_t OnTransportReconnected() override;
    int32_t EnableAudioDynamicFec(uint8_t v) override;
    int32_t EnablePeloFreshAPI(uint8_t v) override;
    int32_t CleanOverlappedStreams(bool v) override;
    int32_t SetUsingHexel(bool v) override;
    int32_t EnableRTX(bool enable) override;
    int32_t EnableSframe(bool enable) override;
    int32_t GetMediaFlowRtcpEvidence(void* evidence) override;

    int32_t SetFecInfo(const VELOFecRecord* local, const VELOFecRecord* remote, uint32_t direction) override;
    int32_t AddRTPExtension(const char* uri, uint8_t id, uint32_t directionMask) override;
    int32_t SetCodecPayloadType(uint32_t codecType, uint8_t payloadType, uint32_t clockRate,
                                uint32_t directionMask) override;
    int32_t SetCodecPayloadTypeList(const VELOCodecPayloadType* entries, uint8_t count) override;
    int32_t SetSecurityConfiguration(uint32_t direction, const VELOSecurityRecord* record) override;
    int32_t SetPeloRtxInfo(const VELORtxInfo* info, uint32_t streamDirection) override;
    int32_t EnableRTCPXR(const VELORTCPXRConfig* config) override;
    int32_t SetMutedStatus(uint8_t muteStatus, uint32_t direction) override;
    int32_t UpdateEpochKey(uint64_t epochId, const uint8_t* key, uint32_t keyLength, bool flag, uint32_t value24,
                           uint16_t value28) override;
    int32_t InitSframe(uint16_t cipherSuite, uint16_t value2, uint32_t version) override;
    int32_t SetRTPShareType(uint8_t type, uint8_t annotation) override;
    int32_t SetRTPSessionParameter(uint32_t selector, uint64_t value, uint32_t value16) override;
    int32_t EnablePeloDREDRecommendation(VELOPeloDREDRecommendation recommendation) override;

    int32_t TurnOnRTPHeaderExtensions(uint32_t rtpSessionType, const RTPHeaderExtType* types, uint8_t count) override;
    int32_t EnumBuiltinRTPHeaderExtensions(uint32_t rtpSessionType, int (*iterate)(const char* uri)) override;
    int32_t EnableWebRTCAbsCapTimeExtToggle(bool v) override;
    int32_t EnableTWCCSeqExtToggle(bool v) override;
    int32_t RegisterRTPExtensionProcessFunc(const char* uri, RTPExtensionBuilder builder,
                                            RTPExtensionParser parser) override;
    int32_t QueryRTPExtensionID(const char* uri, uint32_t direction, uint8_t& id) override;

    int32_t GetSessionStatistics(VELOSessionStatistics& statistics) override;
    int32_t GetLocalNetStatistics(VELOStreamStatistics* records, uint32_t& count, bool all) override;
    int32_t GetActiveNetStatistics(VELOStreamStatistics* records, uint32_t& count, uint32_t capacity) override;
    const char* GetRTPNodeTypeName(uint32_t nodeType) override;
    int32_t GetLossBurstStatistics(VELOLossBurstLen& statistics) override;
    int32_t GetOOOStatistics(VELOOutOfOrderGapLen& statistics) override;

    int32_t QueryRemoteCName(uint32_t ssrc, VELOCNameBlock& name) override;
    int32_t SetLocalCName(const char* name) override;
    int32_t GetLocalCName(VELOCNameBlock& name) override;
    int32_t Failover() override { return Count("Failover"); }
    int32_t OnSend() override { return Count("OnSend"); }
    IRTPPacketQuerier* GetPacketQuerier(uint32_t direction) override;
    int32_t UpdateCSI(uint32_t key, uint32_t csi) override;
    int32_t GetCSI(uint32_t key, uint32_t& csi) override;
    uint64_t GetLossRawDataRecordedBytes() override;
    int32_t ResetCodecInfo() override;
    int32_t SendTelephoneEvent(uint8_t event, uint16_t duration, uint8_t volume) override;
    int32_t SendPexorinEyePosition(uint32_t vid, PexorinEyePosition position) override;

    // IRTPPayloadSpecificIndication
    int32_t SetPayloadSpecificIndicationSink(IRTPPayloadSpecificIndicationSink* sink) override;
    int32_t IndicatePictureLoss(uint32_t sourceId, uint32_t ssrc, uint32_t value, bool bFir, bool& sent) override;
    int32_t IndicatePictureLossTimeout(uint32_t) override { return Count("IndicatePictureLossTimeout"); }

    // IRTPSimulcast
    int32_t RegisterPolicyId(uint8_t policyId, uint32_t policy, uint16_t value, uint32_t direction) override;
    int32_t SetMaxSubsessionChannels(uint8_t count, uint32_t direction) override;
    int32_t SubscribeByPolicy(const SubsessionPolicy0Info& info, const SubsessionPayload& payload) override;
    int32_t SubscribeByPolicy(const SubsessionPolicy1Info& info, const SubsessionPayload& payload) override;
    int32_t SubscribeByPolicy(const SubsessionPolicy2Info& info, const SubsessionPayload& payload) override;
    int32_t SubscribeByPolicy(const SubsessionPolicy3Info& info, const SubsessionPayload& payload) override;
    int32_t SubscribeByPolicy(const SubsessionPolicy4Info& info, const SubsessionPayload& payload) override;
    int32_t SubscribeByPolicy(const SubsessionPolicy5Info& info, const SubsessionPayload& payload) override;
    int32_t Unsubscribe(uint8_t id) override;
    int32_t UnsubscribeAll() override;
    int32_t SendRequest() override;
    int32_t SubscribeRequests(const SubsessionChannelRequest* requests, uint8_t count) override;
    int32_t Announce(const SubsessionChannelAnnounce* announce, bool flag) override;

    // Builds and sends one report compound of the session now: a sender
    // report per stream sent (the first with the blocks of every source
    // received) or else a receiver report, then the CNAMEs, then an
    // extended report with the session's reference time when it sends no
    // media and one echoing the reference times heard. Nothing to
    // report (no stream sent or received): VELO_ERR_NOT_READY.
    [[nodiscard]] int32_t SendReport();

    // What retransmission did in the session.
    testing::RetransmissionCounts RetransmissionCounts() const;

    // What became of the RTCP compounds handed in.
    testing::RtcpCounters RtcpCounts() const;

    // A setting kept under its operation's name (records: their first
    // number); false when never given.
    bool Setting(const std::string& operation, uint64_t& value) const;

private:
    ~CRTPSessionClient() override;

    int32_t Keep(const char* operation, uint64_t value);
    // A switch of a feature the stack does not have: asking for it writes a
    // warning line and answers VELO_ERR_UNSUPPORTED, changing nothing;
    // turning it off (or giving 0) is what the stack does, kept as 0.
    [[nodiscard]] int32_t Unsupported(const char* operation, bool enable);
    // The warning line of a refusal, and VELO_ERR_UNSUPPORTED.
    [[nodiscard]] int32_t Refuse(const char* operation, const char* missing);
    [[nodiscard]] int32_t RefuseAudioRetransmission(const char* operation);
    // Raises the count kept under `operation` by one.
    int32_t Count(const char* operation);
    void NotifyMaxPayloadSize(uint32_t size);
    // A received RTCP packet made plain (srtp_session_client.cpp); false,
    // counted as a compound refused, when it fails SRTCP.
    [[nodiscard]] bool PlainRtcp(uint8_t*& data, uint32_t& length, std::vector<uint8_t>& plain);

    struct Extension {
        std::string uri;
        uint8_t id;
        uint32_t directionMask; // bit 0 send, bit 1 receive
    };
    struct ProcessFuncs {
        RTPExtensionBuilder builder;
        RTPExtensionParser parser;
    };
    struct Subscription {
        uint8_t uId; // P0 of the policy's block
        uint32_t uPolicy;
        SubsessionPayload payload;
    };

    // Only while m_mutex is held.
    [[nodiscard]] bool ExtensionIdLocked(const std::string& uri, uint32_t direction, uint8_t& id) const;
    // Tells the channels and queriers the VID element's id of each direction.
    void RefreshVidExtensionIdsLocked();
    // The channels, in label order, each with a reference of its own.
    std::vector<CRTPChannel*> ChannelsSnapshot() const;
    // Calls `fn(channel)` for each channel in label order, outside the
    // client's lock.
    template <class F>
    void ForEachChannel(F&& fn) const;
    [[nodiscard]] int32_t AddSubscription(uint8_t id, uint32_t policy, const SubsessionPayload& payload);
    // The round trip the session's reports measured: the largest of its
    // sent streams', else its reference times'; false when none did.
    [[nodiscard]] bool SessionRoundTrip(uint64_t nowNtp, uint32_t& roundTripMs) const;
    // The sender SSRC of the session's own RTCP: its first channel's.
    uint32_t SenderSsrc() const;
    // The CNAME the reports carry: the local one, or the session's own
    // made-up one while none was given.
    std::string ReportCName() const;
    // What a sound received compound says: sender reports, report blocks
    // about the streams sent, key-frame requests (rtp_session_rtcp.cpp).
    void ActOnCompound(const RtcpCompound& compound);
    // A NACK of the far end: the channel sending its stream re-sends.
    void AnswerNack(const RtcpCompound::Nack& nack);
    // A request of the far end for a key picture of a stream sent: the
    // sink hears it with the stream's channel label and stream index.
    void DeliverKeyFrameRequest(const RtcpCompound::KeyFrameRequest& request);
    // False when a picture-loss indication about `ssrc` went out less than
    // kPictureLossGapMs before `nowNtp`; NotePictureLoss notes one sent.
    [[nodiscard]] bool PictureLossDue(uint32_t ssrc, uint64_t nowNtp) const;
    void NotePictureLoss(uint32_t ssrc, uint64_t nowNtp);

    const std::shared_ptr<CSessionCore> m_core;

    mutable std::mutex m_mutex;
    std::map<uint32_t, CRTPChannel*> m_channels; // one reference each
    std::map<std::string, uint64_t> m_settings;
    // Replaced and called under m_indicationMutex, so that a sink withdrawn
    // is never called after that returns (a sink may withdraw itself from
    // its own call).
    std::recursive_mutex m_indicationMutex;
    IRTPPayloadSpecificIndicationSink* m_pIndicationSink = nullptr;
    ISendingFilterSink* m_pSendingFilterSink = nullptr;
    std::vector<IRTPSessionConfigObserver*> m_configObservers;
    IRTPSimulcastRequestCallback* m_pSimulcastRequest = nullptr;
    IRTPSimulcastResponseCallback* m_pSimulcastResponse = nullptr;
    bool m_bQosStarted = false;
    VELOQoSParams m_qos{};
    std::string m_qosLabel;
    std::vector<Extension> m_extensions;
    bool m_builtinOn[kRTPHeaderExtTypeCount] = {};
    std::map<std::string, ProcessFuncs> m_processFuncs;
    std::string m_localCName;
    std::map<uint32_t, std::string> m_remoteCNames;
    std::map<uint32_t, uint32_t> m_csis;
    std::map<uint8_t, std::array<uint32_t, 3>> m_policyIds; // policy, value, direction
    uint8_t m_maxSubsessionChannels[2] = {};
    std::vector<Subscription> m_subscriptions;
    SubsessionChannelAnnounce m_announce{};
    std::vector<SubsessionAnnounceEntry> m_announceEntries;
    PexorinEyePosition m_eyePosition{};
    uint8_t m_uFirSequence = 0;
    // What the session may ask the far end for when a picture is lost.
    std::atomic<bool> m_bPictureLossOn{true};
    std::atomic<bool> m_bFullIntraOn{true};
    CRTPPacketQuerier m_queriers[2];

    std::string m_reportCName;                      // made up at creation
    std::map<uint32_t, uint64_t> m_lastPictureLoss; // NTP time by media SSRC
    CReferenceTimes m_referenceTimes;               // round trips without sender reports
    std::array<std::atomic<uint32_t>, 256> m_rtcpReceived{};
    std::atomic<uint32_t> m_rtcpCompounds{0};
    std::atomic<uint32_t> m_rtcpMalformed{0};       // not sound compounds
    std::atomic<uint32_t> m_rtcpUnprotectFailed{0}; // refused by SRTCP
    // Last: it goes first, and its thread uses the members above.
    std::unique_ptr<CRtcpReporter> m_reporter;
};

template <class F>
void CRTPSessionClient::ForEachChannel(F&& fn) const
{
    for (CRTPChannel* channel : ChannelsSnapshot()) {
        fn(*channel);
        channel->Release();
    }
}

} // namespace velo
