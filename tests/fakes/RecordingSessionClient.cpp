#include "RecordingSessionClient.h"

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

namespace {

class RecordingVeloHook : public zeq::IVeloHook {
public:
    RecordingVeloHook(RecordingSessionClient* client, RecordedClientRequest* request)
        : m_pClient(client), m_pRequest(request)
    {
    }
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
