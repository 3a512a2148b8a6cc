#include "RecordingSessionClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zeq/IZeqMediaPackage.h"

namespace zeqtest {

int32_t RecordingSessionClient::Rec(const std::string& name, std::initializer_list<uint64_t> args)
{
    std::string text = name + "(";
    bool first = true;
    for (uint64_t arg : args) {
        text += (first ? "" : ",") + std::to_string(arg);
        first = false;
    }
    return Answer(name, text + ")");
}

int32_t RecordingSessionClient::Rec(const std::string& name, const void* pointer)
{
    return Answer(name, name + (pointer ? "(set)" : "(null)"));
}

int32_t RecordingSessionClient::Answer(const std::string& name, std::string text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(text));
    auto next = queued.find(name);
    if (next != queued.end() && !next->second.empty()) {
        const int32_t result = next->second.front();
        next->second.erase(next->second.begin());
        return result;
    }
    auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
}

std::vector<std::string> RecordingSessionClient::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void RecordingSessionClient::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

int RecordingSessionClient::Count(const std::string& prefix) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const std::string& call : m_calls)
        count += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

velo::IRTPChannel* RecordingSessionClient::CreateRTPChannel(uint32_t label, uint32_t* reserved)
{
    (void)Rec("CreateRTPChannel", {label, reserved != nullptr});
    auto it = channelsByLabel.find(label);
    return it != channelsByLabel.end() ? it->second : channel;
}

int32_t RecordingSessionClient::ReceiveRTCPPacket(zeq::IZeqMediaPackage* package)
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    zeq::ZeqMediaFormatType format = zeq::ZeqMediaFormatAudioRaw;
    if (package && package->GetDataPointer(&data) == 0 && package->GetDataOffset(rtcpOffset) == 0 &&
        package->GetDataLength(length) == 0 && package->GetFormatType(format) == 0 && data) {
        rtcpBytes.assign(data + rtcpOffset, data + rtcpOffset + length);
        rtcpFormat = format;
    }
    return Rec("ReceiveRTCPPacket", package);
}

int32_t RecordingSessionClient::StartQoS(velo::VELOQoSParams* params)
{
    qos = *params;
    qosLabel.assign(params->pLabel ? params->pLabel : "", params->uLabelLength);
    return Rec("StartQoS", {params->uQosMode, params->uCallId});
}

int32_t RecordingSessionClient::SetStreamOption(uint32_t selector, uint32_t option, const void* value, uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    streamOptionValue.assign(bytes, bytes + size);
    return Rec("SetStreamOption", {selector, option, size});
}

int32_t RecordingSessionClient::SetFecInfo(const velo::VELOFecRecord* local, const velo::VELOFecRecord* remote,
                                           uint32_t direction)
{
    fecLocal.push_back(*local);
    fecRemote.push_back(*remote);
    return Rec("SetFecInfo", {direction});
}

int32_t RecordingSessionClient::AddRTPExtension(const char* uri, uint8_t id, uint32_t mask)
{
    (void)Rec("AddRTPExtension." + std::string(uri ? uri : "<null>"), {});
    return Rec("AddRTPExtension", {id, mask});
}

int32_t RecordingSessionClient::SetCodecPayloadTypeList(const velo::VELOCodecPayloadType* entries, uint8_t count)
{
    payloadTypes.assign(entries, entries + count);
    return Rec("SetCodecPayloadTypeList", {count});
}

int32_t RecordingSessionClient::SetSecurityConfiguration(uint32_t direction, const velo::VELOSecurityRecord* record)
{
    security = *record;
    securityHadEKT = record->pEKT != nullptr;
    if (record->pEKT)
        ekt = *record->pEKT;
    return Rec("SetSecurityConfiguration", {direction});
}

int32_t RecordingSessionClient::SetPeloRtxInfo(const velo::VELORtxInfo* info, uint32_t direction)
{
    rtx = *info;
    return Rec("SetPeloRtxInfo", {direction});
}

int32_t RecordingSessionClient::EnableRTCPXR(const velo::VELORTCPXRConfig* config)
{
    rtcpXR = *config;
    return Rec("EnableRTCPXR", {config->bReceiverRtt, config->bVoipMetrics});
}

int32_t RecordingSessionClient::UpdateEpochKey(uint64_t id, const uint8_t* key, uint32_t length, bool flag,
                                               uint32_t v24, uint16_t v28)
{
    (void)key;
    return Rec("UpdateEpochKey", {id, length, flag, v24, v28});
}

int32_t RecordingSessionClient::TurnOnRTPHeaderExtensions(uint32_t type, const velo::RTPHeaderExtType* types,
                                                          uint8_t count)
{
    turnedOnTypes.assign(types, types + (types ? count : 0));
    return Rec("TurnOnRTPHeaderExtensions", {type, count});
}

int32_t RecordingSessionClient::EnumBuiltinRTPHeaderExtensions(uint32_t type, int (*iterate)(const char*))
{
    for (const std::string& uri : builtinUris)
        (void)iterate(uri.c_str());
    return Rec("EnumBuiltinRTPHeaderExtensions", {type});
}

int32_t RecordingSessionClient::RegisterRTPExtensionProcessFunc(const char* uri, velo::RTPExtensionBuilder builder,
                                                                velo::RTPExtensionParser parser)
{
    (void)Rec("RegisterRTPExtensionProcessFunc." + std::string(uri ? uri : "<null>"), {});
    return Rec("RegisterRTPExtensionProcessFunc", {builder != nullptr, parser != nullptr});
}

int32_t RecordingSessionClient::QueryRTPExtensionID(const char* uri, uint32_t direction, uint8_t& id)
{
    (void)Rec("QueryRTPExtensionID." + std::string(uri ? uri : "<null>"), {});
    return Get("QueryRTPExtensionID", id, {direction});
}

int32_t RecordingSessionClient::GetSessionStatistics(velo::VELOSessionStatistics& statistics)
{
    statistics.figures = sessionFigures;
    statistics.activeSsrcs = activeSsrcs;
    statistics.uUnmeasured = unmeasuredFigures;
    return Rec("GetSessionStatistics", {});
}

namespace {
void FillStreams(const std::vector<velo::VELOStreamStatistics>& streams, velo::VELOStreamStatistics* records,
                 uint32_t room, uint32_t& count, int64_t claimed)
{
    const uint32_t n = std::min<uint32_t>(room, static_cast<uint32_t>(streams.size()));
    std::copy(streams.begin(), streams.begin() + n, records);
    count = claimed >= 0 ? static_cast<uint32_t>(claimed) : n;
}
} // namespace

int32_t RecordingSessionClient::GetLocalNetStatistics(velo::VELOStreamStatistics* records, uint32_t& count, bool all)
{
    const int32_t result = Rec("GetLocalNetStatistics", {count, all});
    if (result == 0)
        FillStreams(localStreams, records, count, count, claimedStreamCount);
    return result;
}

int32_t RecordingSessionClient::GetActiveNetStatistics(velo::VELOStreamStatistics* records, uint32_t& count,
                                                       uint32_t capacity)
{
    const int32_t result = Rec("GetActiveNetStatistics", {count, capacity});
    if (result == 0)
        FillStreams(activeStreams, records, capacity, count, claimedStreamCount);
    return result;
}

const char* RecordingSessionClient::GetRTPNodeTypeName(uint32_t nodeType)
{
    (void)Rec("GetRTPNodeTypeName", {nodeType});
    auto it = nodeTypeNames.find(nodeType);
    return it == nodeTypeNames.end() ? nullptr : it->second.c_str();
}

int32_t RecordingSessionClient::GetLossBurstStatistics(velo::VELOLossBurstLen& statistics)
{
    statistics = lossBursts;
    return Rec("GetLossBurstStatistics", {});
}

int32_t RecordingSessionClient::GetOOOStatistics(velo::VELOOutOfOrderGapLen& statistics)
{
    statistics = outOfOrderGaps;
    return Rec("GetOOOStatistics", {});
}

int32_t RecordingSessionClient::QueryRemoteCName(uint32_t ssrc, velo::VELOCNameBlock& name)
{
    std::snprintf(name.szCName, sizeof(name.szCName), "%s", remoteCName.c_str());
    return Rec("QueryRemoteCName", {ssrc});
}

int32_t RecordingSessionClient::SetLocalCName(const char* name)
{
    (void)Rec("SetLocalCName." + std::string(name ? name : "<null>"), {});
    return Rec("SetLocalCName", {});
}

int32_t RecordingSessionClient::GetLocalCName(velo::VELOCNameBlock& name)
{
    std::snprintf(name.szCName, sizeof(name.szCName), "%s", localCName.c_str());
    return Rec("GetLocalCName", {});
}

velo::IRTPPacketQuerier* RecordingSessionClient::GetPacketQuerier(uint32_t direction)
{
    (void)Rec("GetPacketQuerier", {direction});
    auto it = queriers.find(direction);
    return it == queriers.end() ? nullptr : it->second;
}

uint64_t RecordingSessionClient::GetLossRawDataRecordedBytes()
{
    (void)Rec("GetLossRawDataRecordedBytes", {});
    auto it = outValues.find("GetLossRawDataRecordedBytes");
    return it == outValues.end() ? 0 : it->second;
}

int32_t RecordingSessionClient::SendPexorinEyePosition(uint32_t vid, velo::PexorinEyePosition position)
{
    eyePosition = position;
    return Rec("SendPexorinEyePosition", {vid});
}

int32_t RecordingSessionClient::IndicatePictureLoss(uint32_t sourceId, uint32_t ssrc, uint32_t value, bool bFir,
                                                    bool& sent)
{
    sent = pictureLossSent;
    return Rec("IndicatePictureLoss", {sourceId, ssrc, value, bFir});
}

int32_t RecordingSessionClient::KeepPolicySubscription(uint32_t policy, const void* block, size_t size,
                                                       const velo::SubsessionPayload& payload)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    policySubscriptions.push_back({policy, std::vector<uint8_t>(bytes, bytes + size), payload});
    return Rec("SubscribeByPolicy", {policy});
}

int32_t RecordingSessionClient::SubscribeRequests(const velo::SubsessionChannelRequest* requests, uint8_t count)
{
    subscribedRequests.assign(requests, requests + (requests ? count : 0));
    return Rec("SubscribeRequests", {requests != nullptr, count});
}

int32_t RecordingSessionClient::Announce(const velo::SubsessionChannelAnnounce* announce, bool flag)
{
    announced = *announce;
    announcedEntries.assign(announce->pEntries, announce->pEntries + (announce->pEntries ? announce->uEntryCount : 0));
    return Rec("Announce", {flag});
}

namespace {

class RecordingVeloHook : public zeq::IVeloHook {
public:
    RecordingVeloHook(RecordingSessionClient* client, RecordedClientRequest* request)
        : m_pClient(client), m_pRequest(request)
    {}
    int32_t init() override { return 0; }
    velo::IRTPSessionClient* CreateRTPSessionClient(velo::VELOSessionParams& params, bool flag) override
    {
        if (m_pRequest) {
            ++m_pRequest->count;
            m_pRequest->params = params;
            m_pRequest->flag = flag;
        }
        if (m_pClient)
            m_pClient->AddRef();
        return m_pClient;
    }

private:
    RecordingSessionClient* m_pClient;
    RecordedClientRequest* m_pRequest;
};

} // namespace

RecordingVeloHookScope::RecordingVeloHookScope(RecordingSessionClient* client, RecordedClientRequest* request,
                                               bool makeHook)
{
    zeq::setInjectHook(std::function<int32_t(zeq::IVeloHook*&)>([=](zeq::IVeloHook*& out) -> int32_t {
        if (!makeHook) {
            out = nullptr;
            return ZEQ_E_FAIL;
        }
        out = new RecordingVeloHook(client, request);
        return 0;
    }));
}

RecordingVeloHookScope::~RecordingVeloHookScope() { zeq::setInjectHook(std::function<int32_t(zeq::IVeloHook*&)>()); }

} // namespace zeqtest
