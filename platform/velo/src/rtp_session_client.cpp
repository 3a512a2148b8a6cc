#include "rtp_session_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "velo/RtpPacket.h"
#include "velo/VeloResult.h"
#include "zeq/IZeqMediaPackage.h"

namespace velo {

namespace {

std::atomic<int> g_liveClients{0};

// The media kind of the records a session's channels deliver, by the
// session's RTP session type.
uint32_t MediaKindOf(uint32_t rtpSessionType)
{
    switch (rtpSessionType) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    case 5:
        return 4;
    default:
        return 0;
    }
}

// SSRCs and first sequence numbers: distinct per channel and unpredictable
// from outside, as RFC 3550 asks.
uint64_t NextRandom()
{
    static std::atomic<uint64_t> state{
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

int testing::LiveSessionClients() { return g_liveClients.load(); }

CRTPSessionClient::CRTPSessionClient(const VELOSessionParams& params, bool flag)
    : m_core(std::make_shared<CSessionCore>(MediaKindOf(params.uSessionType))), m_queriers{{m_core, 1}, {m_core, 2}}
{
    g_liveClients.fetch_add(1);
    m_settings["Create.sessionType"] = params.uSessionType;
    m_settings["Create.rtcpEnabled"] = params.bRTCPEnabled;
    m_settings["Create.callId"] = params.uCallId;
    m_settings["Create.flag"] = flag;
    char cname[32];
    (void)std::snprintf(cname, sizeof cname, "velo-%016llx", static_cast<unsigned long long>(NextRandom()));
    m_reportCName = cname;
    if (params.bRTCPEnabled)
        m_reporter = std::make_unique<CRtcpReporter>([this] { (void)SendReport(); });
}

CRTPSessionClient::~CRTPSessionClient()
{
    if (m_reporter)
        m_reporter->Stop();
    m_core->Close();
    for (auto& entry : m_channels)
        entry.second->Release();
    g_liveClients.fetch_sub(1);
}

int32_t CRTPSessionClient::Keep(const char* operation, uint64_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings[operation] = value;
    return VELO_OK;
}

int32_t CRTPSessionClient::Count(const char* operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_settings[operation];
    return VELO_OK;
}

bool CRTPSessionClient::Setting(const std::string& operation, uint64_t& value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_settings.find(operation);
    if (it == m_settings.end())
        return false;
    value = it->second;
    return true;
}

// ---- registrations ----

int32_t CRTPSessionClient::SetPackageAllocator(zeq::IZeqMediaPackageAllocator* allocator)
{
    m_core->SetAllocator(allocator);
    return VELO_OK;
}

int32_t CRTPSessionClient::SetSendingFilterSink(ISendingFilterSink* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSendingFilterSink = sink;
    return VELO_OK;
}

int32_t CRTPSessionClient::RegisterSessionConfigObserver(IRTPSessionConfigObserver* observer)
{
    if (!observer)
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::find(m_configObservers.begin(), m_configObservers.end(), observer) == m_configObservers.end())
        m_configObservers.push_back(observer);
    return VELO_OK;
}

int32_t CRTPSessionClient::UnregisterSessionConfigObserver(IRTPSessionConfigObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find(m_configObservers.begin(), m_configObservers.end(), observer);
    if (it == m_configObservers.end())
        return VELO_ERR_INVALID_ARG;
    m_configObservers.erase(it);
    return VELO_OK;
}

int32_t CRTPSessionClient::SetSimulcastRequestCallback(IRTPSimulcastRequestCallback* callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSimulcastRequest = callback;
    return VELO_OK;
}

int32_t CRTPSessionClient::SetSimulcastResponseCallback(IRTPSimulcastResponseCallback* callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSimulcastResponse = callback;
    return VELO_OK;
}

// ---- channels, transport and RTCP ----

IRTPChannel* CRTPSessionClient::CreateRTPChannel(uint32_t label, uint32_t* pReserved)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CRTPChannel*& channel = m_channels[label];
    if (!channel) {
        const uint64_t random = NextRandom();
        channel = new CRTPChannel(m_core, label, static_cast<uint32_t>(random), static_cast<uint16_t>(random >> 32));
        channel->AddRef();
    }
    if (pReserved)
        *pReserved = channel->Ssrc();
    return channel;
}

int32_t CRTPSessionClient::SetTransport(zeq::IZeqMediaTransport* transport)
{
    m_core->SetTransport(transport);
    return VELO_OK;
}

// ---- QoS ----

int32_t CRTPSessionClient::StartQoS(VELOQoSParams* params)
{
    if (!params || (params->uLabelLength != 0 && !params->pLabel))
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_qos = *params;
    m_qosLabel.assign(params->pLabel ? params->pLabel : "", params->uLabelLength);
    m_qos.pLabel = m_qosLabel.data();
    m_bQosStarted = true;
    m_settings["StartQoS"] = params->uQosMode;
    return VELO_OK;
}

int32_t CRTPSessionClient::StopQoS()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bQosStarted = false;
    m_settings.erase("StartQoS");
    return VELO_OK;
}

int32_t CRTPSessionClient::PauseQoS(bool bReceiverBased)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bQosStarted)
        return VELO_ERR_NOT_READY;
    m_settings["PauseQoS"] = bReceiverBased;
    return VELO_OK;
}

int32_t CRTPSessionClient::ResumeQoS(bool bReceiverBased)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bQosStarted)
        return VELO_ERR_NOT_READY;
    m_settings.erase("PauseQoS");
    m_settings["ResumeQoS"] = bReceiverBased;
    return VELO_OK;
}

// ---- settings with answers ----

int32_t CRTPSessionClient::GetInitialBandwidth(uint32_t& bytesPerSecond)
{
    uint64_t value = 0;
    if (!Setting("SetInitialBandwidth", value))
        return VELO_ERR_NOT_READY;
    bytesPerSecond = static_cast<uint32_t>(value);
    return VELO_OK;
}

int32_t CRTPSessionClient::SetMaxPacketSize(uint16_t size)
{
    const uint32_t before = m_core->MaxPayloadSize();
    if (!m_core->SetMaxPacketSize(size))
        return VELO_ERR_INVALID_ARG;
    const uint32_t after = m_core->MaxPayloadSize();
    if (after != before)
        NotifyMaxPayloadSize(after);
    return VELO_OK;
}

void CRTPSessionClient::NotifyMaxPayloadSize(uint32_t size)
{
    std::vector<IRTPSessionConfigObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        observers = m_configObservers;
    }
    for (IRTPSessionConfigObserver* observer : observers)
        observer->OnMaxRTPPayloadSizeUpdated(size);
}

int32_t CRTPSessionClient::GetMaxPacketSize(uint16_t& size)
{
    size = m_core->MaxPacketSize();
    return VELO_OK;
}

int32_t CRTPSessionClient::SetPacketizationMode(uint32_t mode)
{
    if (mode > 1)
        return VELO_ERR_INVALID_ARG;
    return Keep("SetPacketizationMode", mode);
}

int32_t CRTPSessionClient::GetDynamicFecLevelScheme(uint32_t& scheme)
{
    uint64_t value = 0;
    if (!Setting("SetDynamicFecLevelScheme", value))
        return VELO_ERR_NOT_READY;
    scheme = static_cast<uint32_t>(value);
    return VELO_OK;
}

int32_t CRTPSessionClient::GetFeatureToggles(void* toggles)
{
    if (!toggles)
        return VELO_ERR_INVALID_ARG;
    // No toggle is ever taken but the empty set (rtp_session_switches.cpp).
    std::memset(toggles, 0, sizeof(VELOFeatureToggles));
    return VELO_OK;
}

uint8_t CRTPSessionClient::GetRecordLossData()
{
    uint64_t value = 0;
    return Setting("SetRecordLossData", value) ? static_cast<uint8_t>(value) : 0;
}

int32_t CRTPSessionClient::OnTransportReconnected()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_settings["OnTransportReconnected"];
    }
    // A new path is probed again.
    m_core->RequestPaddingProbe();
    return VELO_OK;
}

int32_t CRTPSessionClient::EnableRtpPaddingToProbe(bool enable)
{
    m_core->SetPaddingProbe(enable);
    return Keep("EnableRtpPaddingToProbe", enable);
}

// ---- settings given as records ----

// Neither sent nor received FEC exists here: the FEC of a direction is
// refused.
int32_t CRTPSessionClient::SetFecInfo(const VELOFecRecord* local, const VELOFecRecord* remote, uint32_t direction)
{
    if (!local || !remote || (direction != 1 && direction != 2))
        return VELO_ERR_INVALID_ARG;
    return VELO_ERR_UNSUPPORTED;
}

int32_t CRTPSessionClient::AddRTPExtension(const char* uri, uint8_t id, uint32_t directionMask)
{
    // One-byte header extension ids run from 1 to 14 (RFC 8285).
    if (!uri || !*uri || id == 0 || id > 14 || (directionMask & 3) == 0)
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_extensions.push_back({uri, id, directionMask});
    m_settings[std::string("AddRTPExtension.") + uri] = id;
    RefreshVidExtensionIdsLocked();
    return VELO_OK;
}

int32_t CRTPSessionClient::SetCodecPayloadType(uint32_t codecType, uint8_t payloadType, uint32_t clockRate,
                                               uint32_t directionMask)
{
    if (payloadType > 127 || (directionMask & 3) == 0)
        return VELO_ERR_INVALID_ARG;
    m_core->SetPayloadType({codecType, payloadType, clockRate, directionMask});
    return Keep(("SetCodecPayloadType." + std::to_string(codecType)).c_str(), payloadType);
}

int32_t CRTPSessionClient::SetCodecPayloadTypeList(const VELOCodecPayloadType* entries, uint8_t count)
{
    if (count > 0 && !entries)
        return VELO_ERR_INVALID_ARG;
    for (uint8_t i = 0; i < count; ++i) {
        if (entries[i].uPayloadType > 127 || (entries[i].uDirection & 3) == 0)
            return VELO_ERR_INVALID_ARG;
    }
    for (uint8_t i = 0; i < count; ++i)
        m_core->SetPayloadType(entries[i]);
    return Keep("SetCodecPayloadTypeList", count);
}

// Retransmission is for video: an audio packet asked for again would come
// after its playout (the jitter buffer conceals it instead).
int32_t CRTPSessionClient::EnableRTX(bool enable)
{
    if (enable && m_core->MediaKind() != kVeloVideoMediaKind)
        return RefuseAudioRetransmission("EnableRTX");
    m_core->SetRtx(enable);
    return Keep("EnableRTX", enable ? 1 : 0);
}

// The retransmissions' payload type (0 keeps the default) and how long the
// senders hold what they sent (0 keeps, longer is cut to, the most they
// hold). The payload type must name no codec of the session's map, or a
// retransmission would be taken for media and media for a retransmission.
// Both ways share the one setting: the direction is not looked at.
int32_t CRTPSessionClient::SetPeloRtxInfo(const VELORtxInfo* info, uint32_t)
{
    if (!info || info->uPayloadType > 127)
        return VELO_ERR_INVALID_ARG;
    if (m_core->MediaKind() != kVeloVideoMediaKind)
        return RefuseAudioRetransmission("SetPeloRtxInfo");
    const uint8_t payloadType = info->uPayloadType != 0 ? info->uPayloadType : CSessionCore::kDefaultRtxPayloadType;
    uint32_t codecType = 0;
    uint32_t clockRate = 0;
    uint8_t h264 = kVeloDefaultH264PayloadType;
    uint8_t svc = kVeloDefaultH264SVCPayloadType;
    (void)m_core->SendPayloadType(kVeloCodecTypeH264, h264);
    (void)m_core->SendPayloadType(kVeloCodecTypeH264SVC, svc);
    if (m_core->ReceiveCodec(payloadType, codecType, clockRate) || payloadType == h264 || payloadType == svc)
        return VELO_ERR_INVALID_ARG;
    m_core->SetRtxPayloadType(payloadType);
    const uint32_t historyMs = info->uMaxBufTimeInMs;
    m_core->SetRtxHistoryMs(historyMs == 0 ? CSessionCore::kMaxRtxHistoryMs
                                           : std::min(historyMs, CSessionCore::kMaxRtxHistoryMs));
    return Keep("SetPeloRtxInfo", payloadType);
}

// No extended report block is sent or read; asking for none is what it does.
int32_t CRTPSessionClient::EnableRTCPXR(const VELORTCPXRConfig* config)
{
    if (!config)
        return VELO_ERR_INVALID_ARG;
    return Unsupported("EnableRTCPXR", config->bReceiverRtt != 0 || config->bVoipMetrics != 0);
}

} // namespace velo
