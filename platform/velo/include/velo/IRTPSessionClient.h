#pragma once
#include <cstdint>

#include "velo/IRTPChannel.h"
#include "velo/IRTPPacketQuerier.h"
#include "velo/IRTPPayloadSpecificIndication.h"
#include "velo/SessionCallbacks.h"
#include "velo/VeloHeaderExtensions.h"
#include "velo/VeloRecords.h"
#include "velo/VeloSimulcast.h"
#include "velo/VeloStatistics.h"

namespace zeq {
class IZeqMediaPackage;
class IZeqMediaPackageAllocator;
class IZeqMediaTransport;
} // namespace zeq

namespace velo {

// The stack's side of one RTP session. Reference counted; the last Release
// destroys it. Every operation is synchronous and answers 0 on success
// unless it says otherwise. Its payload-specific feedback and its simulcast
// signalling are the interfaces it derives from.
class IRTPSessionClient : public IRTPPayloadSpecificIndication, public IRTPSimulcast {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    // Registrations; null withdraws. The allocator gives the packages of
    // outgoing packets.
    virtual int32_t SetPackageAllocator(zeq::IZeqMediaPackageAllocator* allocator) = 0;
    virtual int32_t SetSendingFilterSink(ISendingFilterSink* sink) = 0;
    virtual int32_t RegisterSessionConfigObserver(IRTPSessionConfigObserver* observer) = 0;
    virtual int32_t UnregisterSessionConfigObserver(IRTPSessionConfigObserver* observer) = 0;
    virtual int32_t SetSimulcastRequestCallback(IRTPSimulcastRequestCallback* callback) = 0;
    virtual int32_t SetSimulcastResponseCallback(IRTPSimulcastResponseCallback* callback) = 0;

    // The channel of one track label: made on the first request, the same
    // one afterwards. The session client keeps the channel alive while it
    // lives; a caller that keeps the pointer takes its own reference.
    // `pReserved`, when given, receives the channel's SSRC. Null on failure.
    virtual IRTPChannel* CreateRTPChannel(uint32_t label, uint32_t* pReserved) = 0;
    // Where outgoing packets go; null stops sending.
    virtual int32_t SetTransport(zeq::IZeqMediaTransport* transport) = 0;
    // One received RTCP compound packet (the package's used data range).
    virtual int32_t ReceiveRTCPPacket(zeq::IZeqMediaPackage* package) = 0;
    // RTCP packets of one type received (`bSent` false) or sent (true).
    virtual uint32_t GetRTCPPacketCnt(uint8_t packetType, bool bSent) = 0;

    // QoS. The record stays the caller's; the stack copies it.
    virtual int32_t StartQoS(VELOQoSParams* params) = 0;
    virtual int32_t StopQoS() = 0;
    virtual int32_t PauseQoS(bool bReceiverBased) = 0;
    virtual int32_t ResumeQoS(bool bReceiverBased) = 0;

    // Settings of the session.
    virtual int32_t SetInitialBandwidth(uint32_t bytesPerSecond) = 0;
    virtual int32_t GetInitialBandwidth(uint32_t& bytesPerSecond) = 0;
    // The largest RTP packet; the largest payload follows from it.
    virtual int32_t SetMaxPacketSize(uint16_t size) = 0;
    virtual int32_t GetMaxPacketSize(uint16_t& size) = 0;
    virtual int32_t SetMaxBandwidth(uint32_t bytesPerSecond) = 0;
    virtual int32_t SetPacketizationMode(uint32_t mode) = 0;
    virtual int32_t EnableSCR(uint8_t enable) = 0;
    virtual int32_t SetSCRVersion(uint8_t version) = 0;
    virtual int32_t EnableAsmRsm(uint8_t enable) = 0;
    virtual int32_t SetMaxFecOverhead(uint32_t percent) = 0;
    virtual int32_t EnableFecProbing(bool enable) = 0;
    virtual int32_t SetDynamicFecLevelScheme(uint32_t scheme) = 0;
    virtual int32_t GetDynamicFecLevelScheme(uint32_t& scheme) = 0;
    // A VELOStreamBandwidth.
    virtual int32_t SetStreamBandwidth(const void* record) = 0;
    virtual int32_t SetMaxSendingDelay(uint32_t delay) = 0;
    // A VELOFeatureToggles, both ways.
    virtual int32_t SetFeatureToggles(const void* toggles) = 0;
    virtual int32_t GetFeatureToggles(void* toggles) = 0;
    virtual int32_t SetRecordLossData(uint8_t record) = 0;
    virtual uint8_t GetRecordLossData() = 0;
    virtual int32_t SetRTPSessionFlag(uint8_t flag) = 0;
    // Option `option` of the streams `selector` picks (all for 0xFFFFFFFF).
    virtual int32_t SetStreamOption(uint32_t selector, uint32_t option, const void* value, uint32_t size) = 0;
    virtual int32_t EnableMSync(bool enable) = 0;
    virtual int32_t DisableResponseMSync(bool disable) = 0;
    virtual int32_t EnableFIR(bool enable) = 0;
    virtual int32_t EnablePLI(bool enable) = 0;
    virtual int32_t EnableTMMBR(bool enable) = 0;
    virtual int32_t EnableSendingCSRC(bool enable) = 0;
    virtual int32_t EnableFEC(bool enable) = 0;
    virtual int32_t UseOneSendingSSRC(bool enable) = 0;
    virtual int32_t EnableBandwidthRollback(bool enable) = 0;
    virtual int32_t SetUseEpoch(uint64_t epoch) = 0;
    virtual int32_t PurgeKeyBefore(uint64_t epoch) = 0;
    virtual int32_t EnableFECForRTX(bool enable) = 0;
    virtual int32_t EnableRTXForFEC(bool enable) = 0;
    virtual int32_t EnableHybridResilience(bool enable) = 0;
    virtual int32_t EnableMultiSSRCforSRTP(bool enable) = 0;
    virtual int32_t EnableRtpPaddingToProbe(bool enable) = 0;
    virtual int32_t OnTransportReconnected() = 0;
    virtual int32_t EnableAudioDynamicFec(uint8_t enable) = 0;
    virtual int32_t EnablePeloFreshAPI(uint8_t enable) = 0;
    virtual int32_t CleanOverlappedStreams(bool enable) = 0;
    virtual int32_t SetUsingHexel(bool enable) = 0;
    virtual int32_t EnableRTX(bool enable) = 0;
    virtual int32_t EnableSframe(bool enable) = 0;
    // Fills a VELOMediaFlowRtcpEvidence.
    virtual int32_t GetMediaFlowRtcpEvidence(void* evidence) = 0;

    // Settings given as records.
    virtual int32_t SetFecInfo(const VELOFecRecord* local, const VELOFecRecord* remote, uint32_t direction) = 0;
    virtual int32_t AddRTPExtension(const char* uri, uint8_t id, uint32_t directionMask) = 0;
    virtual int32_t SetCodecPayloadType(uint32_t codecType, uint8_t payloadType, uint32_t clockRate,
                                        uint32_t directionMask) = 0;
    virtual int32_t SetCodecPayloadTypeList(const VELOCodecPayloadType* entries, uint8_t count) = 0;
    // Direction 0 or 1; the key bytes are not copied and must outlive the session.
    virtual int32_t SetSecurityConfiguration(uint32_t direction, const VELOSecurityRecord* record) = 0;
    virtual int32_t SetPeloRtxInfo(const VELORtxInfo* info, uint32_t streamDirection) = 0;
    virtual int32_t EnableRTCPXR(const VELORTCPXRConfig* config) = 0;
    virtual int32_t SetMutedStatus(uint8_t muteStatus, uint32_t direction) = 0;
    virtual int32_t UpdateEpochKey(uint64_t epochId, const uint8_t* key, uint32_t keyLength, bool flag,
                                   uint32_t value24, uint16_t value28) = 0;
    virtual int32_t InitSframe(uint16_t cipherSuite, uint16_t value2, uint32_t version) = 0;
    virtual int32_t SetRTPShareType(uint8_t type, uint8_t annotation) = 0;
    virtual int32_t SetRTPSessionParameter(uint32_t selector, uint64_t value, uint32_t value16) = 0;
    virtual int32_t EnablePeloDREDRecommendation(VELOPeloDREDRecommendation recommendation) = 0;

    // Header extensions. `rtpSessionType` is the session's kind as in
    // VELOSessionParams.
    virtual int32_t TurnOnRTPHeaderExtensions(uint32_t rtpSessionType, const RTPHeaderExtType* types,
                                              uint8_t count) = 0;
    // Calls `iterate` once per built-in extension URI of the session's kind.
    virtual int32_t EnumBuiltinRTPHeaderExtensions(uint32_t rtpSessionType, int (*iterate)(const char* uri)) = 0;
    virtual int32_t EnableWebRTCAbsCapTimeExtToggle(bool enabled) = 0;
    virtual int32_t EnableTWCCSeqExtToggle(bool enabled) = 0;
    virtual int32_t RegisterRTPExtensionProcessFunc(const char* uri, RTPExtensionBuilder builder,
                                                    RTPExtensionParser parser) = 0;
    // The id of an extension in a direction (1 send, 2 receive): the one
    // given by AddRTPExtension, else the built-in one when switched on.
    virtual int32_t QueryRTPExtensionID(const char* uri, uint32_t direction, uint8_t& id) = 0;

    // Statistics. The caller zeroes the records.
    virtual int32_t GetSessionStatistics(VELOSessionStatistics& statistics) = 0;
    // Streams sent: `count` gives the room of `records` and receives the
    // number filled; `all` also lists streams that have not sent yet.
    virtual int32_t GetLocalNetStatistics(VELOStreamStatistics* records, uint32_t& count, bool all) = 0;
    // Streams received: at most `capacity` records; `count` receives the
    // number filled.
    virtual int32_t GetActiveNetStatistics(VELOStreamStatistics* records, uint32_t& count, uint32_t capacity) = 0;
    // The name of a node type of VELOE2ENode; null for an unknown type.
    virtual const char* GetRTPNodeTypeName(uint32_t nodeType) = 0;
    virtual int32_t GetLossBurstStatistics(VELOLossBurstLen& statistics) = 0;
    virtual int32_t GetOOOStatistics(VELOOutOfOrderGapLen& statistics) = 0;

    // CNAMEs: the remote ones come from received RTCP source descriptions.
    virtual int32_t QueryRemoteCName(uint32_t ssrc, VELOCNameBlock& name) = 0;
    virtual int32_t SetLocalCName(const char* name) = 0;
    virtual int32_t GetLocalCName(VELOCNameBlock& name) = 0;

    virtual int32_t Failover() = 0;
    virtual int32_t OnSend() = 0;
    // The packet querier of a direction (1 send, 2 receive); null for any
    // other. Owned by the client.
    virtual IRTPPacketQuerier* GetPacketQuerier(uint32_t direction) = 0;
    // The CSI kept for a key (a track label or an SSRC).
    virtual int32_t UpdateCSI(uint32_t key, uint32_t csi) = 0;
    virtual int32_t GetCSI(uint32_t key, uint32_t& csi) = 0;
    virtual uint64_t GetLossRawDataRecordedBytes() = 0;
    // Forgets the payload types given so far.
    virtual int32_t ResetCodecInfo() = 0;
    // A telephone event on the session's first channel.
    virtual int32_t SendTelephoneEvent(uint8_t event, uint16_t duration, uint8_t volume) = 0;
    virtual int32_t SendPexorinEyePosition(uint32_t vid, PexorinEyePosition position) = 0;

protected:
    virtual ~IRTPSessionClient() = default;
};

} // namespace velo
