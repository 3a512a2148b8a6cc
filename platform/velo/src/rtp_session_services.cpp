// The session client's services beyond the packet path: header extensions,
// statistics, CNAMEs, simulcast signalling and the
// pass-through operations.
#include <algorithm>
#include <array>
#include <cstring>

#include "rtp_session_client.h"
#include "velo/RtpHeader.h"
#include "velo/VeloResult.h"

namespace velo {

namespace {

constexpr uint32_t kRtpSessionTypeAudio = 1;
constexpr uint32_t kRtpSessionTypeAudioSlide = 2;

// Names of the node types a stream's end-to-end detail can report.
constexpr const char* kNodeTypeNames[] = {"sender", "edge", "relay", "mixer", "receiver"};

bool IsAudioSessionType(uint32_t rtpSessionType)
{
    return rtpSessionType == kRtpSessionTypeAudio || rtpSessionType == kRtpSessionTypeAudioSlide;
}

// The audio level extension only belongs to audio sessions.
bool BuiltinFits(int32_t type, uint32_t rtpSessionType)
{
    return type != RTPHeaderExtType_AudioLevel || IsAudioSessionType(rtpSessionType);
}

template <size_t N>
void AddCounts(const std::array<uint32_t, N>& counts, uint32_t (&into)[N])
{
    for (size_t i = 0; i < N; ++i)
        into[i] += counts[i];
}

// The session's send figures are the worst the far end reports of any
// stream sent; the figures measured by it, as VELOSessionFigure bits.
uint32_t AddSendReport(const CRTPChannel::SentStreamFigures& sent, VELOSessionFigures& s)
{
    if (!sent.bReported)
        return 0;
    s.fSendLossRatio = std::max(s.fSendLossRatio, static_cast<float>(sent.uFractionLost) / 256.0f);
    s.uSendJitter = std::max(s.uSendJitter, sent.uJitterMs);
    uint32_t measured = kVeloFigureSendLossRatio | kVeloFigureSendJitter;
    if (sent.bRoundTrip) {
        s.uSendRoundTripTime = std::max(s.uSendRoundTripTime, sent.uRoundTripMs);
        measured |= kVeloFigureSendRoundTripTime;
    }
    return measured;
}

// A sent stream's record takes what the far end reports of its stream 0.
void FillSendReport(const CRTPChannel& channel, VELOStreamStatistics& r)
{
    for (const CRTPChannel::SentStreamFigures& sent : channel.SentStreams()) {
        if (sent.uStreamIndex != 0 || !sent.bReported)
            continue;
        r.uLostPackets = static_cast<uint32_t>(std::max(sent.iCumulativeLost, 0));
        r.fLossRatio = static_cast<float>(sent.uFractionLost) / 256.0f;
        r.uJitter = sent.uJitterMs;
        r.uRoundTripTime = sent.uRoundTripMs;
    }
}

uint32_t Narrow(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

void FillStreamRecord(const CRTPChannel& channel, const CRTPChannel::StreamFigures& f,
                      const testing::ChannelCounters& c, bool received, VELOStreamStatistics& r)
{
    r = VELOStreamStatistics{};
    r.uTrackLabel = channel.Label();
    if (!received) {
        r.uSSRC = channel.Ssrc();
        r.uPackets = Narrow(c.sent);
        r.uBytes = Narrow(f.uSentBytes);
        r.uFailedPackets = Narrow(c.sendFailed);
        FillSendReport(channel, r);
        return;
    }
    r.uSSRC = f.uRemoteSsrc;
    r.uPayloadType = f.uPayloadType;
    r.uPackets = Narrow(c.received - c.malformed - c.unprotectFailed);
    r.uBytes = Narrow(f.uReceivedBytes);
    r.uFailedPackets = Narrow(c.unprotectFailed);
    r.uLostPackets = f.uLost;
    const uint64_t expected = uint64_t{r.uPackets} + f.uLost;
    r.fLossRatio = expected ? static_cast<float>(f.uLost) / static_cast<float>(expected) : 0.0f;
    r.uJitter = f.uJitterMs;
    r.uIdentifierCount =
        std::min<uint32_t>(static_cast<uint32_t>(f.csis.size()), VELOStreamStatistics::kMaxIdentifiers);
    std::copy(f.csis.begin(), f.csis.begin() + r.uIdentifierCount, r.uIdentifiers);
    r.uByteStringLength =
        std::min<uint32_t>(static_cast<uint32_t>(f.vids.size()), VELOStreamStatistics::kMaxByteString);
    std::copy(f.vids.begin(), f.vids.begin() + r.uByteStringLength, r.aByteString);
}

} // namespace

std::vector<CRTPChannel*> CRTPSessionClient::ChannelsSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<CRTPChannel*> channels;
    for (const auto& entry : m_channels) {
        entry.second->AddRef();
        channels.push_back(entry.second);
    }
    return channels;
}

uint32_t CRTPSessionClient::SenderSsrc() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_channels.empty() ? 0 : m_channels.begin()->second->Ssrc();
}

// ---- header extensions ----

bool CRTPSessionClient::ExtensionIdLocked(const std::string& uri, uint32_t direction, uint8_t& id) const
{
    if (direction != 1 && direction != 2)
        return false;
    const uint32_t bit = direction == 1 ? 1u : 2u;
    for (auto it = m_extensions.rbegin(); it != m_extensions.rend(); ++it) {
        if (it->uri == uri && (it->directionMask & bit) != 0) {
            id = it->id;
            return true;
        }
    }
    for (int32_t type = 0; type < kRTPHeaderExtTypeCount; ++type) {
        if (m_builtinOn[type] && uri == kBuiltinExtensionUris[type]) {
            id = static_cast<uint8_t>(type + 1);
            return true;
        }
    }
    return false;
}

void CRTPSessionClient::RefreshVidExtensionIdsLocked()
{
    for (uint32_t direction = 1; direction <= 2; ++direction) {
        uint8_t id = 0;
        (void)ExtensionIdLocked(kBuiltinExtensionUris[RTPHeaderExtType_VID], direction, id);
        m_core->SetVidExtensionId(direction, id);
    }
    // The carried element takes the highest id nothing configured uses.
    bool used[15] = {};
    for (const auto& extension : m_extensions)
        if (extension.id < 15)
            used[extension.id] = true;
    for (int32_t type = 0; type < kRTPHeaderExtTypeCount; ++type)
        if (m_builtinOn[type])
            used[type + 1] = true;
    uint8_t carried = 0;
    for (uint8_t id = 14; id >= 1 && carried == 0; --id)
        if (!used[id])
            carried = id;
    m_core->SetCarriedExtensionId(carried);
}

int32_t CRTPSessionClient::TurnOnRTPHeaderExtensions(uint32_t rtpSessionType, const RTPHeaderExtType* types,
                                                     uint8_t count)
{
    if (!types && count > 0)
        return VELO_ERR_INVALID_ARG;
    for (uint8_t i = 0; i < count; ++i) {
        if (types[i] < 0 || types[i] >= kRTPHeaderExtTypeCount || !BuiltinFits(types[i], rtpSessionType))
            return VELO_ERR_INVALID_ARG;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint8_t i = 0; i < count; ++i)
        m_builtinOn[types[i]] = true;
    m_settings["TurnOnRTPHeaderExtensions"] = count;
    RefreshVidExtensionIdsLocked();
    return VELO_OK;
}

int32_t CRTPSessionClient::EnumBuiltinRTPHeaderExtensions(uint32_t rtpSessionType, int (*iterate)(const char* uri))
{
    if (!iterate)
        return VELO_ERR_INVALID_ARG;
    for (int32_t type = 0; type < kRTPHeaderExtTypeCount; ++type) {
        if (BuiltinFits(type, rtpSessionType))
            (void)iterate(kBuiltinExtensionUris[type]);
    }
    return VELO_OK;
}

int32_t CRTPSessionClient::RegisterRTPExtensionProcessFunc(const char* uri, RTPExtensionBuilder builder,
                                                           RTPExtensionParser parser)
{
    if (!uri || !*uri || (!builder && !parser))
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_processFuncs[uri] = {builder, parser};
    m_settings["RegisterRTPExtensionProcessFunc"] = m_processFuncs.size();
    return VELO_OK;
}

int32_t CRTPSessionClient::QueryRTPExtensionID(const char* uri, uint32_t direction, uint8_t& id)
{
    if (!uri)
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    return ExtensionIdLocked(uri, direction, id) ? VELO_OK : VELO_ERR_NOT_READY;
}

IRTPPacketQuerier* CRTPSessionClient::GetPacketQuerier(uint32_t direction)
{
    return direction == 1 || direction == 2 ? &m_queriers[direction - 1] : nullptr;
}

// ---- statistics ----

int32_t CRTPSessionClient::GetSessionStatistics(VELOSessionStatistics& statistics)
{
    VELOSessionFigures& s = statistics.figures;
    uint32_t measured = 0;
    ForEachChannel([&](const CRTPChannel& channel) {
        const CRTPChannel::StreamFigures f = channel.Figures();
        const testing::ChannelCounters c = channel.Counters();
        s.uRecvBytes += Narrow(f.uReceivedBytes);
        s.uRecvPackets += Narrow(c.received - c.malformed - c.unprotectFailed);
        s.uRecvProcessedPackets += Narrow(c.delivered);
        s.uRecvOOOPackets += f.uOutOfOrder;
        s.uRecvDupPackets += f.uDuplicates;
        s.uRecvLostPackets += f.uLost;
        s.uSendBytes += Narrow(f.uSentBytes);
        s.uSendPackets += Narrow(c.sent);
        s.uSendFailedIOPackets += Narrow(c.sendFailed);
        if (f.bReceived)
            statistics.activeSsrcs.push_back(f.uRemoteSsrc);
        if (f.bJitter) {
            measured |= kVeloFigureRecvJitter;
            s.uRecvJitter = std::max(s.uRecvJitter, f.uJitterMs);
        }
        for (const CRTPChannel::SentStreamFigures& sent : channel.SentStreams())
            measured |= AddSendReport(sent, s);
    });
    const uint64_t expected = uint64_t{s.uRecvPackets} + s.uRecvLostPackets;
    s.fRecvLossRatio = expected ? static_cast<float>(s.uRecvLostPackets) / static_cast<float>(expected) : 0.0f;
    // Rates and the receive direction's round trip are not measured here;
    // jitter and what the far end reports are once there is one.
    statistics.uUnmeasured = (kVeloFigureRecvJitter | kVeloFigureRecvRoundTripTime | kVeloFigureRecvBitRate |
                              kVeloFigureSendLossRatio | kVeloFigureSendJitter | kVeloFigureSendRoundTripTime |
                              kVeloFigureSendBitRate | kVeloFigureSendEvaluatedBandwidth) &
                             ~measured;
    return VELO_OK;
}

int32_t CRTPSessionClient::GetLocalNetStatistics(VELOStreamStatistics* records, uint32_t& count, bool all)
{
    if (!records && count > 0)
        return VELO_ERR_INVALID_ARG;
    uint32_t filled = 0;
    ForEachChannel([&](const CRTPChannel& channel) {
        const testing::ChannelCounters c = channel.Counters();
        if (filled < count && (all || c.sent > 0))
            FillStreamRecord(channel, channel.Figures(), c, false, records[filled++]);
    });
    count = filled;
    return VELO_OK;
}

int32_t CRTPSessionClient::GetActiveNetStatistics(VELOStreamStatistics* records, uint32_t& count, uint32_t capacity)
{
    if (!records && capacity > 0)
        return VELO_ERR_INVALID_ARG;
    uint32_t filled = 0;
    ForEachChannel([&](const CRTPChannel& channel) {
        const CRTPChannel::StreamFigures f = channel.Figures();
        if (filled < capacity && f.bReceived)
            FillStreamRecord(channel, f, channel.Counters(), true, records[filled++]);
    });
    count = filled;
    return VELO_OK;
}

const char* CRTPSessionClient::GetRTPNodeTypeName(uint32_t nodeType)
{
    return nodeType < sizeof(kNodeTypeNames) / sizeof(kNodeTypeNames[0]) ? kNodeTypeNames[nodeType] : nullptr;
}

int32_t CRTPSessionClient::GetLossBurstStatistics(VELOLossBurstLen& statistics)
{
    ForEachChannel([&](const CRTPChannel& channel) { AddCounts(channel.Figures().lossBursts, statistics.uCounts); });
    return VELO_OK;
}

int32_t CRTPSessionClient::GetOOOStatistics(VELOOutOfOrderGapLen& statistics)
{
    ForEachChannel(
        [&](const CRTPChannel& channel) { AddCounts(channel.Figures().outOfOrderGaps, statistics.uCounts); });
    return VELO_OK;
}

// ---- names ----

int32_t CRTPSessionClient::QueryRemoteCName(uint32_t ssrc, VELOCNameBlock& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_remoteCNames.find(ssrc);
    if (it == m_remoteCNames.end())
        return VELO_ERR_NOT_READY;
    std::memcpy(name.szCName, it->second.c_str(), it->second.size() + 1);
    return VELO_OK;
}

int32_t CRTPSessionClient::SetLocalCName(const char* name)
{
    // RFC 3550 gives an SDES item at most 255 bytes.
    if (!name || !*name || ::strnlen(name, sizeof(VELOCNameBlock::szCName)) >= sizeof(VELOCNameBlock::szCName))
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_localCName = name;
    return VELO_OK;
}

int32_t CRTPSessionClient::GetLocalCName(VELOCNameBlock& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_localCName.empty())
        return VELO_ERR_NOT_READY;
    std::memcpy(name.szCName, m_localCName.c_str(), m_localCName.size() + 1);
    return VELO_OK;
}

// ---- pass-through operations ----

int32_t CRTPSessionClient::UpdateCSI(uint32_t key, uint32_t csi)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_csis[key] = csi;
    return VELO_OK;
}

int32_t CRTPSessionClient::GetCSI(uint32_t key, uint32_t& csi)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_csis.find(key);
    if (it == m_csis.end())
        return VELO_ERR_NOT_READY;
    csi = it->second;
    return VELO_OK;
}

// The stand-in records no raw data of lost packets.
uint64_t CRTPSessionClient::GetLossRawDataRecordedBytes() { return 0; }

int32_t CRTPSessionClient::ResetCodecInfo()
{
    m_core->ClearPayloadTypes();
    return Count("ResetCodecInfo");
}

int32_t CRTPSessionClient::SendTelephoneEvent(uint8_t event, uint16_t duration, uint8_t volume)
{
    std::vector<CRTPChannel*> channels = ChannelsSnapshot();
    const int32_t result = channels.empty() ? VELO_ERR_NOT_READY : channels.front()->SendDTMF(event, duration, volume);
    for (CRTPChannel* channel : channels)
        channel->Release();
    return result;
}

int32_t CRTPSessionClient::SendPexorinEyePosition(uint32_t vid, PexorinEyePosition position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eyePosition = position;
    m_settings["SendPexorinEyePosition"] = vid;
    return VELO_OK;
}

// ---- simulcast ----

int32_t CRTPSessionClient::RegisterPolicyId(uint8_t policyId, uint32_t policy, uint16_t value, uint32_t direction)
{
    if (policy > 8 || (direction != 1 && direction != 2))
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_policyIds[policyId] = {policy, value, direction};
    m_settings["RegisterPolicyId." + std::to_string(policyId)] = policy;
    return VELO_OK;
}

int32_t CRTPSessionClient::SetMaxSubsessionChannels(uint8_t count, uint32_t direction)
{
    if (direction != 1 && direction != 2)
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxSubsessionChannels[direction - 1] = count;
    m_settings["SetMaxSubsessionChannels." + std::to_string(direction)] = count;
    return VELO_OK;
}

// A subscription replaces the one of the same id. With a limit of
// receiving subsession channels, no more subscriptions than that are kept.
int32_t CRTPSessionClient::AddSubscription(uint8_t id, uint32_t policy, const SubsessionPayload& payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(
        m_subscriptions.begin(), m_subscriptions.end(), [id](const Subscription& s) { return s.uId == id; });
    if (it != m_subscriptions.end()) {
        *it = {id, policy, payload};
    } else {
        const uint8_t limit = m_maxSubsessionChannels[1];
        if (limit != 0 && m_subscriptions.size() >= limit)
            return VELO_ERR_TOO_LARGE;
        m_subscriptions.push_back({id, policy, payload});
    }
    m_settings["Subscriptions"] = m_subscriptions.size();
    return VELO_OK;
}

int32_t CRTPSessionClient::SubscribeByPolicy(const SubsessionPolicy0Info& info, const SubsessionPayload& payload)
{
    return AddSubscription(info.uP0, 0, payload);
}
int32_t CRTPSessionClient::SubscribeByPolicy(const SubsessionPolicy1Info& info, const SubsessionPayload& payload)
{
    return info.uListCount > sizeof(info.aList) ? VELO_ERR_INVALID_ARG : AddSubscription(info.uP0, 1, payload);
}
int32_t CRTPSessionClient::SubscribeByPolicy(const SubsessionPolicy2Info& info, const SubsessionPayload& payload)
{
    return info.uListCount > sizeof(info.aList) ? VELO_ERR_INVALID_ARG : AddSubscription(info.uP0, 2, payload);
}
int32_t CRTPSessionClient::SubscribeByPolicy(const SubsessionPolicy3Info& info, const SubsessionPayload& payload)
{
    return AddSubscription(info.uP0, 3, payload);
}
int32_t CRTPSessionClient::SubscribeByPolicy(const SubsessionPolicy4Info& info, const SubsessionPayload& payload)
{
    return AddSubscription(info.uP0, 4, payload);
}
int32_t CRTPSessionClient::SubscribeByPolicy(const SubsessionPolicy5Info& info, const SubsessionPayload& payload)
{
    return AddSubscription(info.uP0, 5, payload);
}

int32_t CRTPSessionClient::Unsubscribe(uint8_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto before = m_subscriptions.size();
    m_subscriptions.erase(std::remove_if(m_subscriptions.begin(), m_subscriptions.end(),
                                         [id](const Subscription& s) { return s.uId == id; }),
                          m_subscriptions.end());
    if (m_subscriptions.size() == before)
        return VELO_ERR_INVALID_ARG;
    m_settings["Subscriptions"] = m_subscriptions.size();
    return VELO_OK;
}

int32_t CRTPSessionClient::UnsubscribeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subscriptions.clear();
    m_settings["Subscriptions"] = 0;
    return VELO_OK;
}

int32_t CRTPSessionClient::SendRequest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_subscriptions.empty())
        return VELO_ERR_NOT_READY;
    ++m_settings["SendRequest"];
    return VELO_OK;
}

int32_t CRTPSessionClient::SubscribeRequests(const SubsessionChannelRequest* requests, uint8_t count)
{
    if (!requests && count > 0)
        return VELO_ERR_INVALID_ARG;
    std::vector<Subscription> subscriptions;
    for (uint8_t i = 0; i < count; ++i) {
        const SubsessionChannelRequest& r = requests[i];
        uint8_t id = 0;
        switch (r.uPolicy) {
        case 0:
            id = r.policy0.uP0;
            break;
        case 1:
            id = r.policy1.uP0;
            break;
        case 2:
            id = r.policy2.uP0;
            break;
        case 3:
            id = r.policy3.uP0;
            break;
        case 4:
            id = r.policy4.uP0;
            break;
        case 5:
            id = r.policy5.uP0;
            break;
        case 6:
        case 7:
        case 8:
            break;
        default:
            return VELO_ERR_INVALID_ARG;
        }
        subscriptions.push_back({id, r.uPolicy, r.payload});
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint8_t limit = m_maxSubsessionChannels[1];
    if (limit != 0 && subscriptions.size() > limit)
        return VELO_ERR_TOO_LARGE;
    m_subscriptions = std::move(subscriptions);
    m_settings["Subscriptions"] = m_subscriptions.size();
    return VELO_OK;
}

int32_t CRTPSessionClient::Announce(const SubsessionChannelAnnounce* announce, bool flag)
{
    if (!announce || (announce->uEntryCount > 0 && !announce->pEntries) ||
        announce->uSlotCount > sizeof(announce->slots) / sizeof(announce->slots[0]))
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_announceEntries.assign(announce->pEntries, announce->pEntries + announce->uEntryCount);
    m_announce = *announce;
    m_announce.pEntries = m_announceEntries.empty() ? nullptr : m_announceEntries.data();
    m_settings["Announce"] = announce->uEntryCount;
    m_settings["Announce.flag"] = flag;
    return VELO_OK;
}

} // namespace velo
