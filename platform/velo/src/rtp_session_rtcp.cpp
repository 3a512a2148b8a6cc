// The session client's RTCP: the reports it sends about once a second, what
// it reads from the reports and feedback it receives, and the picture-loss
// requests it sends.
#include <algorithm>
#include <cstring>

#include "rtcp_clock.h"
#include "rtp_session_client.h"
#include "self_reference.h"
#include "velo/VeloResult.h"
#include "velo/rtcp_testing.h"
#include "zeq/IZeqMediaPackage.h"

namespace velo {

namespace {
// Remote CNAMEs kept per session; later sources are not remembered.
constexpr size_t kMaxRemoteCNames = 64;
// A receiver asks for a stream's picture at most this often (RFC 4585
// leaves the rate to the application; a few a second keep a sender from
// being swamped while a loss lasts).
constexpr uint32_t kPictureLossGapMs = 200;
// Media SSRCs whose last request is remembered.
constexpr size_t kMaxPictureLossSources = 64;

} // namespace

int32_t testing::SendRtcpReport(IRTPSessionClient* client)
{
    auto* own = dynamic_cast<CRTPSessionClient*>(client);
    return own ? own->SendReport() : VELO_ERR_INVALID_ARG;
}

std::string CRTPSessionClient::ReportCName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_localCName.empty() ? m_reportCName : m_localCName;
}

int32_t CRTPSessionClient::SendReport()
{
    const uint64_t now = RtcpNtpNow();
    std::vector<wire::RtcpReportBlock> blocks;
    std::vector<CRTPChannel::SentStreamFigures> sent;
    ForEachChannel([&](CRTPChannel& channel) {
        channel.FillReceptionBlocks(now, blocks);
        for (const CRTPChannel::SentStreamFigures& stream : channel.SentStreams(now))
            sent.push_back(stream);
    });
    if (sent.empty() && blocks.empty())
        return VELO_ERR_NOT_READY;
    std::vector<uint8_t> compound;
    std::vector<uint32_t> ssrcs;
    // One sender report per stream sent (RFC 8108 §5.3 lets them share a
    // compound); the blocks go with the first.
    for (const CRTPChannel::SentStreamFigures& stream : sent) {
        wire::RtcpSenderInfo info{};
        info.Set(now, stream.uTimestampNow, stream.uPackets, stream.uOctets);
        AppendSenderReport(compound, stream.uSsrc, info, ssrcs.empty() ? blocks : std::vector<wire::RtcpReportBlock>{});
        ssrcs.push_back(stream.uSsrc);
    }
    const bool sendsMedia = !ssrcs.empty();
    if (!sendsMedia) {
        ssrcs.push_back(SenderSsrc());
        AppendReceiverReport(compound, ssrcs.back(), blocks);
    }
    AppendCNames(compound, ssrcs, ReportCName());
    // With no sender report for the far end to echo, a reference time
    // gets this session its round trip.
    if (!sendsMedia)
        AppendReferenceTime(compound, ssrcs.front(), now);
    AppendReferenceEchoes(compound, ssrcs.front(), m_referenceTimes.Echoes(now));
    // The report thread's owner may go from inside the transport's call:
    // the core is held here, and nothing of the client is touched after.
    const std::shared_ptr<CSessionCore> core = m_core;
    return core->SendRtcp(compound);
}

int32_t CRTPSessionClient::ReceiveRTCPPacket(zeq::IZeqMediaPackage* package)
{
    // A key-frame request reaches the application, which may let the last
    // holder of the client go from its call.
    const SelfReference<CRTPSessionClient> self(*this);
    uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!PackageRange(package, data, length))
        return VELO_ERR_INVALID_ARG;
    std::vector<uint8_t> plain;
    if (!PlainRtcp(data, length, plain))
        return VELO_ERR_UNPROTECT;
    RtcpCompound compound;
    if (!ReadRtcpCompound(data, length, compound)) {
        m_rtcpMalformed.fetch_add(1, std::memory_order_relaxed);
        return VELO_ERR_MALFORMED;
    }
    for (uint8_t type : compound.types)
        m_rtcpReceived[type].fetch_add(1, std::memory_order_relaxed);
    m_rtcpCompounds.fetch_add(1, std::memory_order_relaxed);
    const auto names = ReadSdesCNames(data, length);
    if (!names.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& name : names) {
            // A name that does not fit a CNAME block is not one the session
            // could report.
            if (name.second.size() >= sizeof(VELOCNameBlock::szCName))
                continue;
            if (m_remoteCNames.size() < kMaxRemoteCNames || m_remoteCNames.count(name.first))
                m_remoteCNames[name.first] = name.second;
        }
    }
    ActOnCompound(compound);
    return VELO_OK;
}

void CRTPSessionClient::ActOnCompound(const RtcpCompound& compound)
{
    const uint64_t arrival = RtcpNtpNow();
    if (!compound.senderReports.empty() || !compound.blocks.empty()) {
        ForEachChannel([&](CRTPChannel& channel) {
            for (const RtcpCompound::SenderReport& report : compound.senderReports)
                channel.NoteSenderReport(report.uSsrc, report.uNtp, arrival);
            for (const RtcpCompound::Block& block : compound.blocks)
                (void)channel.NoteReportBlock(block.block, arrival);
        });
    }
    for (const RtcpCompound::ReferenceTime& reference : compound.referenceTimes)
        m_referenceTimes.Heard(reference.uSender, reference.uNtp, arrival);
    if (!compound.referenceEchoes.empty()) {
        const uint32_t own = SenderSsrc();
        for (const RtcpCompound::ReferenceEcho& echo : compound.referenceEchoes)
            m_referenceTimes.Echoed(echo, own, arrival);
    }
    for (const RtcpCompound::Nack& nack : compound.nacks)
        AnswerNack(nack);
    for (const RtcpCompound::KeyFrameRequest& request : compound.keyFrameRequests)
        DeliverKeyFrameRequest(request);
}

void CRTPSessionClient::AnswerNack(const RtcpCompound::Nack& nack)
{
    CSessionCore::RtxCounters& counts = m_core->Rtx();
    counts.uNacksReceived.fetch_add(1, std::memory_order_relaxed);
    counts.uPacketsAsked.fetch_add(static_cast<uint32_t>(nack.sequences.size()), std::memory_order_relaxed);
    bool answered = false;
    ForEachChannel([&](CRTPChannel& channel) {
        if (!answered)
            answered = channel.AnswerNack(nack.uMedia, nack.sequences) != 0;
    });
}

void CRTPSessionClient::DeliverKeyFrameRequest(const RtcpCompound::KeyFrameRequest& request)
{
    uint32_t label = 0;
    uint32_t index = 0;
    bool found = false;
    ForEachChannel([&](const CRTPChannel& channel) {
        if (!found && channel.StreamIndexOf(request.uMedia, index)) {
            label = channel.Label();
            found = true;
        }
    });
    // A request about a stream the session does not send is not its to
    // answer.
    if (!found)
        return;
    PLIInfo info{};
    info.instant = 1;
    info.bFir = request.bFir ? 1 : 0;
    std::lock_guard<std::recursive_mutex> lock(m_indicationMutex);
    if (m_pIndicationSink)
        (void)m_pIndicationSink->OnPictureLossIndication(label, index, &info);
}

testing::RetransmissionCounts testing::GetRetransmissionCounts(IRTPSessionClient* client)
{
    auto* own = dynamic_cast<CRTPSessionClient*>(client);
    if (!own)
        return {};
    return own->RetransmissionCounts();
}

testing::RetransmissionCounts CRTPSessionClient::RetransmissionCounts() const
{
    const CSessionCore::RtxCounters& c = m_core->Rtx();
    return {c.uNacksSent.load(),     c.uNacksReceived.load(), c.uPacketsAsked.load(),
            c.uRetransmitted.load(), c.uRtxReceived.load(),   c.uRtxUseful.load()};
}

uint32_t CRTPSessionClient::GetRTCPPacketCnt(uint8_t packetType, bool bSent)
{
    return bSent ? m_core->RtcpSent(packetType) : m_rtcpReceived[packetType].load(std::memory_order_relaxed);
}

int32_t CRTPSessionClient::GetMediaFlowRtcpEvidence(void* evidence)
{
    if (!evidence)
        return VELO_ERR_INVALID_ARG;
    VELOMediaFlowRtcpEvidence record{};
    for (const auto& count : m_rtcpReceived)
        record.uRtcpPacketsReceived += count.load(std::memory_order_relaxed);
    record.uRtcpCompoundsReceived = m_rtcpCompounds.load();
    record.uSenderReports = m_rtcpReceived[wire::kRtcpSenderReport].load();
    record.uReceiverReports = m_rtcpReceived[wire::kRtcpReceiverReport].load();
    record.uMalformedCompounds = m_rtcpMalformed.load();
    std::memcpy(evidence, &record, sizeof(record));
    return VELO_OK;
}

testing::RtcpCounters testing::GetRtcpCounters(IRTPSessionClient* client)
{
    auto* own = dynamic_cast<CRTPSessionClient*>(client);
    return own ? own->RtcpCounts() : RtcpCounters{};
}

testing::RtcpCounters CRTPSessionClient::RtcpCounts() const
{
    return {m_rtcpCompounds.load(), m_rtcpMalformed.load(), m_rtcpUnprotectFailed.load()};
}

// ---- payload-specific feedback ----

int32_t CRTPSessionClient::SetPayloadSpecificIndicationSink(IRTPPayloadSpecificIndicationSink* sink)
{
    std::lock_guard<std::recursive_mutex> lock(m_indicationMutex);
    m_pIndicationSink = sink;
    return VELO_OK;
}

bool CRTPSessionClient::PictureLossDue(uint32_t ssrc, uint64_t nowNtp) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lastPictureLoss.find(ssrc);
    constexpr uint64_t gap = (uint64_t{kPictureLossGapMs} << 32) / 1000;
    return it == m_lastPictureLoss.end() || nowNtp < it->second || nowNtp - it->second >= gap;
}

void CRTPSessionClient::NotePictureLoss(uint32_t ssrc, uint64_t nowNtp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lastPictureLoss.size() == kMaxPictureLossSources && m_lastPictureLoss.count(ssrc) == 0)
        m_lastPictureLoss.clear();
    m_lastPictureLoss[ssrc] = nowNtp;
}

int32_t CRTPSessionClient::IndicatePictureLoss(uint32_t sourceId, uint32_t ssrc, uint32_t value, bool bFir, bool& sent)
{
    (void)sourceId;
    (void)value;
    sent = false;
    // A kind of request the session switched off is not sent.
    if (!(bFir ? m_bFullIntraOn : m_bPictureLossOn).load())
        return VELO_OK;
    // A full intra request carries a number of its own and is never
    // dropped; picture-loss indications about one stream are spaced.
    const uint64_t now = RtcpNtpNow();
    if (!bFir && !PictureLossDue(ssrc, now))
        return VELO_OK;
    const uint32_t sender = SenderSsrc();
    std::vector<uint8_t> compound;
    if (bFir) {
        uint8_t sequence = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            sequence = m_uFirSequence++;
        }
        AppendFullIntraRequest(compound, sender, ssrc, sequence);
    } else {
        AppendPictureLoss(compound, sender, ssrc);
    }
    const int32_t result = m_core->SendRtcp(compound);
    if (result != VELO_OK)
        return result;
    if (!bFir)
        NotePictureLoss(ssrc, now);
    sent = true;
    return VELO_OK;
}

} // namespace velo
