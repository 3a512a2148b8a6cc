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
#include "rtp_channel.h"
#include "session_core.h"
#include "velo/IRTPSessionClient.h"
#include "velo/velo.h"

namespace velo {

// The stand-in's session client. It keeps every setting it is given and
// answers the getters from them; what a real stack would measure it answers
// from zeroed records or from its own counts.
class CRTPSessionClient : public corekit::CRefCounted<IRTPSessionClient> {
public:
    CRTPSessionClient(const VELOSessionParams& params, bool flag);

    int32_t SetPackageAllocator(zeq::IZeqMediaPackageAllocator* allocator) override;
    int32_t SetPayloadSpecificIndicationSink(IRTPPayloadSpecificIndicationSink* sink) override;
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

    int32_t SetInitialBandwidth(uint32_t bytesPerSecond) override { return Keep("SetInitialBandwidth", bytesPerSecond); }
    int32_t GetInitialBandwidth(uint32_t& bytesPerSecond) override;
    int32_t SetMaxPacketSize(uint16_t size) override;
    int32_t GetMaxPacketSize(uint16_t& size) override;
    int32_t SetMaxBandwidth(uint32_t v) override { return Keep("SetMaxBandwidth", v); }
    int32_t SetPacketizationMode(uint32_t mode) override;
    int32_t EnableSCR(uint8_t v) override { return Keep("EnableSCR", v); }
    int32_t SetSCRVersion(uint8_t v) override { return Keep("SetSCRVersion", v); }
    int32_t EnableAsmRsm(uint8_t v) override { return Keep("EnableAsmRsm", v); }
    int32_t SetMaxFecOverhead(uint32_t v) override { return Keep("SetMaxFecOverhead", v); }
    int32_t EnableFecProbing(bool v) override { return Keep("EnableFecProbing", v); }
    int32_t SetDynamicFecLevelScheme(uint32_t v) override { return Keep("SetDynamicFecLevelScheme", v); }
    int32_t GetDynamicFecLevelScheme(uint32_t& scheme) override;
    int32_t SetStreamBandwidth(const void* record) override;
    int32_t SetMaxSendingDelay(uint32_t v) override { return Keep("SetMaxSendingDelay", v); }
    int32_t SetFeatureToggles(const void* toggles) override;
    int32_t GetFeatureToggles(void* toggles) override;
    int32_t SetRecordLossData(uint8_t v) override { return Keep("SetRecordLossData", v); }
    uint8_t GetRecordLossData() override;
    int32_t SetRTPSessionFlag(uint8_t v) override { return Keep("SetRTPSessionFlag", v); }
    int32_t SetStreamOption(uint32_t selector, uint32_t option, const void* value, uint32_t size) override;
    int32_t EnableMSync(bool v) override { return Keep("EnableMSync", v); }
    int32_t DisableResponseMSync(bool v) override { return Keep("DisableResponseMSync", v); }
    int32_t EnableFIR(bool v) override { return Keep("EnableFIR", v); }
    int32_t EnablePLI(bool v) override { return Keep("EnablePLI", v); }
    int32_t EnableTMMBR(bool v) override { return Keep("EnableTMMBR", v); }
    int32_t EnableSendingCSRC(bool v) override { return Keep("EnableSendingCSRC", v); }
    int32_t EnableFEC(bool v) override { return Keep("EnableFEC", v); }
    int32_t UseOneSendingSSRC(bool v) override { return Keep("UseOneSendingSSRC", v); }
    int32_t EnableBandwidthRollback(bool v) override { return Keep("EnableBandwidthRollback", v); }
    int32_t SetUseEpoch(uint64_t v) override { return Keep("SetUseEpoch", v); }
    int32_t PurgeKeyBefore(uint64_t v) override { return Keep("PurgeKeyBefore", v); }
    int32_t EnableFECForRTX(bool v) override { return Keep("EnableFECForRTX", v); }
    int32_t EnableRTXForFEC(bool v) override { return Keep("EnableRTXForFEC", v); }
    int32_t EnableHybridResilience(bool v) override { return Keep("EnableHybridResilience", v); }
    int32_t EnableMultiSSRCforSRTP(bool v) override { return Keep("EnableMultiSSRCforSRTP", v); }
    int32_t EnableRtpPaddingToProbe(bool v) override { return Keep("EnableRtpPaddingToProbe", v); }
    int32_t OnTransportReconnected() override;
    int32_t EnableAudioDynamicFec(uint8_t v) override { return Keep("EnableAudioDynamicFec", v); }
    int32_t EnablePeloFreshAPI(uint8_t v) override { return Keep("EnablePeloFreshAPI", v); }
    int32_t CleanOverlappedStreams(bool v) override { return Keep("CleanOverlappedStreams", v); }
    int32_t SetUsingHexel(bool v) override { return Keep("SetUsingHexel", v); }
    int32_t EnableRTX(bool v) override { return Keep("EnableRTX", v); }
    int32_t EnableSframe(bool v) override { return Keep("EnableSframe", v); }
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

    // A setting kept under its operation's name (records: their first
    // number); false when never given.
    bool Setting(const std::string& operation, uint64_t& value) const;

private:
    ~CRTPSessionClient() override;

    int32_t Keep(const char* operation, uint64_t value);
    void NotifyMaxPayloadSize(uint32_t size);

    struct SecurityCopy {
        VELOSecurityRecord record{};
        VELOEKTRecord ekt{};
    };

    const std::shared_ptr<CSessionCore> m_core;

    mutable std::mutex m_mutex;
    std::map<uint32_t, CRTPChannel*> m_channels;  // one reference each
    std::map<std::string, uint64_t> m_settings;
    IRTPPayloadSpecificIndicationSink* m_pIndicationSink = nullptr;
    ISendingFilterSink* m_pSendingFilterSink = nullptr;
    std::vector<IRTPSessionConfigObserver*> m_configObservers;
    IRTPSimulcastRequestCallback* m_pSimulcastRequest = nullptr;
    IRTPSimulcastResponseCallback* m_pSimulcastResponse = nullptr;
    bool m_bQosStarted = false;
    VELOQoSParams m_qos{};
    std::string m_qosLabel;
    VELOFecRecord m_fec[2];
    std::vector<std::pair<std::string, uint8_t>> m_extensions;
    SecurityCopy m_security[2];
    VELORtxInfo m_rtx{};
    VELORTCPXRConfig m_rtcpXR{};
    VELOStreamBandwidth m_streamBandwidth{};
    VELOFeatureToggles m_featureToggles{};
    VELOPeloDREDRecommendation m_dred{};

    std::array<std::atomic<uint32_t>, 256> m_rtcpReceived{};
    std::atomic<uint32_t> m_rtcpCompounds{0};
    std::atomic<uint32_t> m_rtcpMalformed{0};
};

} // namespace velo
