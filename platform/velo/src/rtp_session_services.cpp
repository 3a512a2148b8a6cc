// The session client's services beyond the packet path: header extensions,
// statistics, CNAMEs, simulcast signalling and the
// pass-through operations.
#include <algorithm>
#include <array>
#include <cstring>

#include "rtcp_clock.h"
#include "rtp_session_client.h"
#include "velo/RtpHeader.h"
#include "velo/VeloResult.h"

namespace velo {

namespace {

constexpr uint32_t kRtpSessionTypeAudio = 1;
constexpr uint32_t kRtpSessionTypeAudioSlide = 2;

// Names of the node types a stream's end-to-end detail can report.
constexpr const char* kNodeTypeNames[] = {"sender", "edge", "relay", "mixer", "receiver"};

// The check treats both audio session types alike, so BuiltinFits lets the audio level extension
// into an audio slide session too.
bool IsAudioSessionType(uint32_t rtpSessionType)
{
    return rtpSessionType == kRtpSessionTypeAudio || rtpSessionType == kRtpSessionTypeAudioSlide;
}

// The audio level extension only belongs to audio sessions.
bool BuiltinFits(int32_t type, uint32_t rtpSessionType)
{
    return type != RTPHeaderExtType_AudioLevel || IsAudioSessionType(rtpSessionType);
}

// N is deduced from both arguments, so a channel histogram and a statistics array of different
// lengths do not compile. Counts are added to what the target holds, which lets one array collect
// several channels.
template <size_t N>
void AddCounts(const std::array<uint32_t, N>& counts, uint32_t (&into)[N])
{
    for (size_t i = 0; i < N; ++i)
        into[i] += counts[i];
}

// The session's send figures: the worst the far end reports of any stream
// sent, and the rates of them all. The figures still unmeasured for this
// stream, as VELOSessionFigure bits: what needs a report of the far end
// until one came.
uint32_t AddSendReport(const CRTPChannel::SentStreamFigures& sent, VELOSessionFigures& s)
{
    // The rate is added before the report check because it is the session's own measurement; a
    // stream the far end has not reported on still counts towards the session's send rate.
    s.uSendBitRate += sent.uBitRate;
    if (!sent.bReported) {
        return kVeloFigureSendLossRatio | kVeloFigureSendJitter | kVeloFigureSendRoundTripTime |
               kVeloFigureSendEvaluatedBandwidth;
    }
    // RTCP gives the fraction lost as eight-bit fixed point over 256, so a value of 64 means 0.25.
    const float lost = static_cast<float>(sent.uFractionLost) / 256.0f;
    s.fSendLossRatio = std::max(s.fSendLossRatio, lost);
    s.uSendJitter = std::max(s.uSendJitter, sent.uJitterMs);
    // Estimates what reached the far end: a stream at 1,000,000 bit/s with uFractionLost 64 adds
    // 750,000. Streams without a report returned earlier and add nothing here.
    s.uSendEvaluatedBandwidth += static_cast<uint32_t>(static_cast<float>(sent.uBitRate) * (1.0f - lost));
    // A report can be present without a round trip. Loss, jitter and bandwidth then stand, and
    // only the round trip is returned as unmeasured.
    if (!sent.bRoundTrip)
        return kVeloFigureSendRoundTripTime;
    s.uSendRoundTripTime = std::max(s.uSendRoundTripTime, sent.uRoundTripMs);
    return 0;
}

// Saturates instead of wrapping: a count of 2^32 + 5 becomes 4294967295, not 5, so a long-lived
// session never appears to start over.
uint32_t Narrow(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

// Lost against expected, where expected is the span of sequence numbers
// (RFC 3550 A.3): what arrived once, duplicates left out, and what did not.
float LossRatio(uint64_t received, uint64_t duplicates, uint64_t lost)
{
    // The counters are unsigned, so more duplicates than received packets would wrap to a huge
    // number; that case counts as no unique packets.
    const uint64_t unique = received > duplicates ? received - duplicates : 0;
    const uint64_t expected = unique + lost;
    // With 95 received, 5 duplicates and 10 lost, 90 are unique and 100 expected, giving 0.1. When
    // nothing was expected the ratio is 0 rather than a division by zero.
    return expected ? static_cast<float>(lost) / static_cast<float>(expected) : 0.0f;
}

// The record of one stream sent: its own counts and rate, what the far end
// reports of it, and the channel's send failures on its first stream.
void FillSentRecord(const CRTPChannel& channel, const CRTPChannel::SentStreamFigures& sent,
                    const testing::ChannelCounters& c, VELOStreamStatistics& r)
{
    // The caller's record is reset first, so nothing left in it from an earlier call survives, and
    // the early return below leaves the far end's figures at their defaults.
    r = VELOStreamStatistics{};
    r.uTrackLabel = channel.Label();
    r.uSSRC = sent.uSsrc;
    r.uPackets = sent.uPackets;
    r.uBytes = Narrow(sent.uBytes);
    r.uBitRate = sent.uBitRate;
    // Send failures are counted per channel, not per stream. Putting them on stream index 0 alone
    // keeps a caller who sums the records of several simulcast layers from counting them more than
    // once.
    if (sent.uStreamIndex == 0)
        r.uFailedPackets = Narrow(c.sendFailed);
    if (!sent.bReported) {
        r.uUnmeasured = kVeloStreamLostPackets | kVeloStreamLossRatio | kVeloStreamJitter | kVeloStreamRoundTripTime;
        return;
    }
    // RTCP's cumulative loss is signed and goes negative when duplicates outnumber losses. Without
    // the clamp, -3 would turn into 4294967293 lost packets.
    r.uLostPackets = static_cast<uint32_t>(std::max(sent.iCumulativeLost, 0));
    r.fLossRatio = static_cast<float>(sent.uFractionLost) / 256.0f;
    r.uJitter = sent.uJitterMs;
    // RTCP carries jitter in timestamp units, which cannot be turned into milliseconds without a
    // clock rate, so the figure is marked unmeasured.
    if (sent.uClockRate == 0)
        r.uUnmeasured |= kVeloStreamJitter;
    r.uRoundTripTime = sent.uRoundTripMs;
    if (!sent.bRoundTrip)
        r.uUnmeasured |= kVeloStreamRoundTripTime;
}

// A channel that has sent nothing yet: its first stream's SSRC and counts.
void FillUnsentRecord(const CRTPChannel& channel, const testing::ChannelCounters& c, VELOStreamStatistics& r)
{
    // With no stream to carry them, the channel's send failures go here in full, so a channel
    // whose sends have all failed still shows them. Everything the far end would report is marked
    // unmeasured.
    r = VELOStreamStatistics{};
    r.uTrackLabel = channel.Label();
    r.uSSRC = channel.Ssrc();
    r.uFailedPackets = Narrow(c.sendFailed);
    r.uUnmeasured = kVeloStreamLostPackets | kVeloStreamLossRatio | kVeloStreamJitter | kVeloStreamRoundTripTime;
}

// The round trip of what a session sends is the path's, in both
// directions: the largest of its streams' reports; false with none.
bool SentRoundTrip(const std::vector<CRTPChannel::SentStreamFigures>& sent, uint32_t& roundTripMs)
{
    // roundTripMs is both input and output: the maximum starts from the caller's value.
    // SessionRoundTrip relies on this to carry the largest value from one channel to the next, so
    // the first caller must initialise it.
    bool known = false;
    for (const CRTPChannel::SentStreamFigures& stream : sent) {
        if (stream.bRoundTrip) {
            roundTripMs = std::max(roundTripMs, stream.uRoundTripMs);
            known = true;
        }
    }
    return known;
}

// The record of what a channel received, with the session's round trip.
void FillReceivedRecord(const CRTPChannel& channel, const CRTPChannel::StreamFigures& f,
                        const testing::ChannelCounters& c, bool roundTrip, uint32_t roundTripMs,
                        VELOStreamStatistics& r)
{
    r = VELOStreamStatistics{};
    r.uTrackLabel = channel.Label();
    r.uSSRC = f.uRemoteSsrc;
    r.uPayloadType = f.uPayloadType;
    // Packets that were malformed or failed to unprotect are taken out of the total: 100 received
    // with 2 malformed and 3 failed gives 95. The failures to unprotect are shown separately as
    // uFailedPackets.
    r.uPackets = Narrow(c.received - c.malformed - c.unprotectFailed);
    r.uBytes = Narrow(f.uReceivedBytes);
    r.uFailedPackets = Narrow(c.unprotectFailed);
    r.uLostPackets = f.uLost;
    // Reads r.uPackets, so it has to come after that field is set.
    r.fLossRatio = LossRatio(r.uPackets, f.uDuplicates, f.uLost);
    r.uJitter = f.uJitterMs;
    r.uBitRate = f.uBitRate;
    if (!f.bJitter)
        r.uUnmeasured |= kVeloStreamJitter;
    r.uRoundTripTime = roundTripMs;
    if (!roundTrip)
        r.uUnmeasured |= kVeloStreamRoundTripTime;
    // The count is capped at the record's capacity and then drives the copy, so a longer list is
    // cut short instead of running past uIdentifiers.
    r.uIdentifierCount =
        std::min<uint32_t>(static_cast<uint32_t>(f.csis.size()), VELOStreamStatistics::kMaxIdentifiers);
    std::copy(f.csis.begin(), f.csis.begin() + r.uIdentifierCount, r.uIdentifiers);
    // Same cap for the byte string. No terminator is added; uByteStringLength tells how many bytes
    // are valid.
    r.uByteStringLength =
        std::min<uint32_t>(static_cast<uint32_t>(f.vids.size()), VELOStreamStatistics::kMaxByteString);
    std::copy(f.vids.begin(), f.vids.begin() + r.uByteStringLength, r.aByteString);
}

} // namespace

// Takes a reference on each channel while the lock is held, so the pointers stay valid after it is
// released even if a channel leaves m_channels. The caller must call Release on every entry,
// whether it used it or not.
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

// Gives the SSRC of the first channel in m_channels, or 0 when there is none. It takes m_mutex
// itself, which is not recursive, so it must not be called with that lock held;
// IndicatePictureLoss, for instance, calls it before locking.
uint32_t CRTPSessionClient::SenderSsrc() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_channels.empty() ? 0 : m_channels.begin()->second->Ssrc();
}

// ---- header extensions ----

bool CRTPSessionClient::ExtensionIdLocked(const std::string& uri, uint32_t direction, uint8_t& id) const
{
    // The caller holds m_mutex. On false, id is left as it was, and RefreshVidExtensionIdsLocked
    // depends on that to keep its 0.
    if (direction != 1 && direction != 2)
        return false;
    const uint32_t bit = direction == 1 ? 1u : 2u;
    // Configured extensions are searched from the newest back, so a later entry for the same URI
    // and direction wins over an earlier one, and any of them wins over a built-in. A
    // directionMask of 3 matches both directions.
    for (auto it = m_extensions.rbegin(); it != m_extensions.rend(); ++it) {
        if (it->uri == uri && (it->directionMask & bit) != 0) {
            id = it->id;
            return true;
        }
    }
    for (int32_t type = 0; type < kRTPHeaderExtTypeCount; ++type) {
        if (m_builtinOn[type] && uri == kBuiltinExtensionUris[type]) {
            // Built-ins are numbered from 1 because id 0 means padding in RTP header extensions:
            // type 0 gets id 1. They apply to both directions.
            id = static_cast<uint8_t>(type + 1);
            return true;
        }
    }
    return false;
}

// Derives the ids the core works with from m_extensions and m_builtinOn. It must run, with m_mutex
// held, after a change to either, or the core goes on using ids that no longer match the
// configuration.
void CRTPSessionClient::RefreshVidExtensionIdsLocked()
{
    for (uint32_t direction = 1; direction <= 2; ++direction) {
        uint8_t id = 0;
        (void)ExtensionIdLocked(kBuiltinExtensionUris[RTPHeaderExtType_VID], direction, id);
        // An id of 0 tells the core that no VID extension is configured for this direction.
        m_core->SetVidExtensionId(direction, id);
    }
    // The carried element takes the highest id nothing configured uses.
    bool used[15] = {};
    // Only ids 1 to 14 are candidates for the carried element, so a configured id of 15 or more
    // cannot collide with it and would fall outside the array.
    for (const auto& extension : m_extensions)
        if (extension.id < 15)
            used[extension.id] = true;
    // The index type + 1 has to stay within the 15 slots of used, so kRTPHeaderExtTypeCount must
    // not exceed 14.
    for (int32_t type = 0; type < kRTPHeaderExtTypeCount; ++type)
        if (m_builtinOn[type])
            used[type + 1] = true;
    uint8_t carried = 0;
    // Walks down from 14 and stops at the first free id: with 14 and 13 taken, 12 is chosen. If
    // all fourteen are taken, carried stays 0 and that is what the core is given.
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
    // The whole list is checked before anything is switched on, so one unsuitable type rejects the
    // call without leaving half of it applied.
    for (uint8_t i = 0; i < count; ++i) {
        if (types[i] < 0 || types[i] >= kRTPHeaderExtTypeCount || !BuiltinFits(types[i], rtpSessionType))
            return VELO_ERR_INVALID_ARG;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Types are only ever added here; those turned on by an earlier call stay on when missing from
    // this list.
    for (uint8_t i = 0; i < count; ++i)
        m_builtinOn[types[i]] = true;
    m_settings["TurnOnRTPHeaderExtensions"] = count;
    // Still under the lock: a newly enabled built-in may claim the very id the carried element was
    // using, which then has to move.
    RefreshVidExtensionIdsLocked();
    return VELO_OK;
}

int32_t CRTPSessionClient::EnumBuiltinRTPHeaderExtensions(uint32_t rtpSessionType, int (*iterate)(const char* uri))
{
    if (!iterate)
        return VELO_ERR_INVALID_ARG;
    // The callback's result is ignored, so it cannot end the enumeration early. It runs without
    // m_mutex, so it may call back into the client.
    for (int32_t type = 0; type < kRTPHeaderExtTypeCount; ++type) {
        if (BuiltinFits(type, rtpSessionType))
            (void)iterate(kBuiltinExtensionUris[type]);
    }
    return VELO_OK;
}

int32_t CRTPSessionClient::RegisterRTPExtensionProcessFunc(const char* uri, RTPExtensionBuilder builder,
                                                           RTPExtensionParser parser)
{
    // Either half may be null, but not both: an extension can be only built or only parsed.
    // Registering a URI again replaces both functions, so a null half also drops the earlier one.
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
    // A direction other than 1 or 2 also comes back as VELO_ERR_NOT_READY, since ExtensionIdLocked
    // reports it the same way as an unknown URI.
    return ExtensionIdLocked(uri, direction, id) ? VELO_OK : VELO_ERR_NOT_READY;
}

IRTPPacketQuerier* CRTPSessionClient::GetPacketQuerier(uint32_t direction)
{
    // Direction 1 maps to index 0 and 2 to index 1. The pointer refers to the client's own member
    // and no reference is taken, so it must not outlive the client.
    return direction == 1 || direction == 2 ? &m_queriers[direction - 1] : nullptr;
}

// ---- statistics ----

bool CRTPSessionClient::SessionRoundTrip(uint64_t nowNtp, uint32_t& roundTripMs) const
{
    bool known = false;
    // SentRoundTrip stands before "|| known" on purpose: the other way round, short-circuiting
    // would skip the remaining channels after the first hit and the maximum would be incomplete.
    ForEachChannel(
        [&](const CRTPChannel& channel) { known = SentRoundTrip(channel.SentStreams(nowNtp), roundTripMs) || known; });
    // A session that sends no media gets no reports about its streams. It falls back on the
    // reference times that SendReport adds in that case and whose echoes ActOnCompound passes on.
    return known || m_referenceTimes.RoundTrip(roundTripMs);
}

int32_t CRTPSessionClient::GetSessionStatistics(VELOSessionStatistics& statistics)
{
    // One time is used for all channels, so their rates and report ages refer to the same instant.
    // Totals and maxima build on what the structure already holds, so the caller passes in a fresh
    // one.
    const uint64_t now = RtcpNtpNow();
    VELOSessionFigures& s = statistics.figures;
    // A figure of a direction the session carries nothing in has nothing
    // to measure: only what a stream leaves unmeasured is marked.
    uint32_t unmeasured = 0;
    bool received = false;
    ForEachChannel([&](const CRTPChannel& channel) {
        const CRTPChannel::StreamFigures f = channel.Figures(now);
        const testing::ChannelCounters c = channel.Counters();
        s.uRecvBytes += Narrow(f.uReceivedBytes);
        s.uRecvPackets += Narrow(c.received - c.malformed - c.unprotectFailed);
        s.uRecvProcessedPackets += Narrow(c.delivered);
        s.uRecvOOOPackets += f.uOutOfOrder;
        s.uRecvDupPackets += f.uDuplicates;
        s.uRecvLostPackets += f.uLost;
        s.uRecvBitRate += f.uBitRate;
        s.uSendBytes += Narrow(f.uSentBytes);
        s.uSendPackets += Narrow(c.sent);
        s.uSendFailedIOPackets += Narrow(c.sendFailed);
        // Only a channel that has received something lists its SSRC as active or can mark the
        // receive jitter as unmeasured; a send-only channel leaves both alone.
        if (f.bReceived) {
            received = true;
            statistics.activeSsrcs.push_back(f.uRemoteSsrc);
            if (f.bJitter)
                s.uRecvJitter = std::max(s.uRecvJitter, f.uJitterMs);
            else
                unmeasured |= kVeloFigureRecvJitter;
        }
        // The bits are combined with OR, so a single stream without a report marks the figure,
        // even if other streams supplied a value for it.
        for (const CRTPChannel::SentStreamFigures& stream : channel.SentStreams(now))
            unmeasured |= AddSendReport(stream, s);
    });
    // Computed from the totals after the loop, which weights channels by traffic: 10 lost of 100
    // on one and none of 900 on another give 0.01, not the average of 0.05.
    s.fRecvLossRatio = LossRatio(s.uRecvPackets, s.uRecvDupPackets, s.uRecvLostPackets);
    // What is received travels the path the session's own reports measure.
    if (received && !SessionRoundTrip(now, s.uRecvRoundTripTime))
        unmeasured |= kVeloFigureRecvRoundTripTime;
    statistics.uUnmeasured = unmeasured;
    return VELO_OK;
}

int32_t CRTPSessionClient::GetLocalNetStatistics(VELOStreamStatistics* records, uint32_t& count, bool all)
{
    // A null array is accepted with a count of 0. On entry count is the room in records, on return
    // the number filled.
    if (!records && count > 0)
        return VELO_ERR_INVALID_ARG;
    const uint64_t now = RtcpNtpNow();
    uint32_t filled = 0;
    // A record per stream sent (each simulcast layer its own); a channel
    // that has sent nothing only when all are asked for.
    ForEachChannel([&](const CRTPChannel& channel) {
        const testing::ChannelCounters c = channel.Counters();
        const std::vector<CRTPChannel::SentStreamFigures> sent = channel.SentStreams(now);
        // Streams beyond the given room are skipped without an error, so a returned count equal to
        // the one passed in can mean that more exist.
        for (const CRTPChannel::SentStreamFigures& stream : sent)
            if (filled < count)
                FillSentRecord(channel, stream, c, records[filled++]);
        if (sent.empty() && all && filled < count)
            FillUnsentRecord(channel, c, records[filled++]);
    });
    count = filled;
    return VELO_OK;
}

int32_t CRTPSessionClient::GetActiveNetStatistics(VELOStreamStatistics* records, uint32_t& count, uint32_t capacity)
{
    if (!records && capacity > 0)
        return VELO_ERR_INVALID_ARG;
    const uint64_t now = RtcpNtpNow();
    uint32_t roundTripMs = 0;
    // Worked out once before the loop, because it walks all channels itself and its result belongs
    // to the path, not to one channel; every record gets the same value.
    const bool roundTrip = SessionRoundTrip(now, roundTripMs);
    uint32_t filled = 0;
    ForEachChannel([&](const CRTPChannel& channel) {
        const CRTPChannel::StreamFigures f = channel.Figures(now);
        // Unlike GetLocalNetStatistics, the room comes in through capacity and count is output
        // only. Channels that have received nothing take up no record.
        if (filled < capacity && f.bReceived)
            FillReceivedRecord(channel, f, channel.Counters(), roundTrip, roundTripMs, records[filled++]);
    });
    count = filled;
    return VELO_OK;
}

const char* CRTPSessionClient::GetRTPNodeTypeName(uint32_t nodeType)
{
    // An index past the table yields null instead of a name. The names are static strings, so the
    // caller neither copies nor frees them.
    return nodeType < sizeof(kNodeTypeNames) / sizeof(kNodeTypeNames[0]) ? kNodeTypeNames[nodeType] : nullptr;
}

int32_t CRTPSessionClient::GetLossBurstStatistics(VELOLossBurstLen& statistics)
{
    const uint64_t now = RtcpNtpNow();
    // Each channel's histogram is added bucket by bucket to the caller's counts, which are not
    // cleared first.
    ForEachChannel([&](const CRTPChannel& channel) { AddCounts(channel.Figures(now).lossBursts, statistics.uCounts); });
    return VELO_OK;
}

int32_t CRTPSessionClient::GetOOOStatistics(VELOOutOfOrderGapLen& statistics)
{
    const uint64_t now = RtcpNtpNow();
    ForEachChannel(
        [&](const CRTPChannel& channel) { AddCounts(channel.Figures(now).outOfOrderGaps, statistics.uCounts); });
    return VELO_OK;
}

// ---- names ----

int32_t CRTPSessionClient::QueryRemoteCName(uint32_t ssrc, VELOCNameBlock& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_remoteCNames.find(ssrc);
    if (it == m_remoteCNames.end())
        return VELO_ERR_NOT_READY;
    // The extra byte copies the terminator. It fits because ReceiveRTCPPacket stores no name as
    // long as szCName or longer.
    std::memcpy(name.szCName, it->second.c_str(), it->second.size() + 1);
    return VELO_OK;
}

// A name must leave room for its terminator in szCName, which GetLocalCName's copy depends on;
// strnlen keeps the scan within that size. Empty names are refused, so an empty m_localCName
// always means none was set, and ReportCName then uses m_reportCName.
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
    // An unknown key leaves csi unchanged.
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
    // Working on a snapshot means SendDTMF runs without m_mutex held, so the channel can call into
    // the client without deadlocking.
    std::vector<CRTPChannel*> channels = ChannelsSnapshot();
    // The event goes out on the first channel only; the others are in the snapshot merely to be
    // released below, after the send is done with the channel.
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
    // Registering the same policyId again replaces its policy, value and direction together.
    m_policyIds[policyId] = {policy, value, direction};
    m_settings["RegisterPolicyId." + std::to_string(policyId)] = policy;
    return VELO_OK;
}

int32_t CRTPSessionClient::SetMaxSubsessionChannels(uint8_t count, uint32_t direction)
{
    if (direction != 1 && direction != 2)
        return VELO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Index 1, direction 2, is the receiving limit that AddSubscription and SubscribeRequests
    // read; 0 means no limit. Lowering it does not remove subscriptions already held.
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
        // The limit is tested only for a new id, so replacing works even when full: with a limit
        // of 2 and ids 1 and 2 held, id 2 can be changed while id 3 gets VELO_ERR_TOO_LARGE.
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
    // The policy number comes from the overload chosen by the info type. Only the id, that number
    // and the payload are stored; the other fields of info are not kept.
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
    // Removes every entry with this id. There can be several, because SubscribeRequests stores its
    // list without merging equal ids and gives policies 6 to 8 the id 0.
    m_subscriptions.erase(std::remove_if(m_subscriptions.begin(), m_subscriptions.end(),
                                         [id](const Subscription& s) { return s.uId == id; }),
                          m_subscriptions.end());
    // An unchanged size means the id was not found; the recorded subscription count is then left
    // alone.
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
    // At least one subscription must be held. The call then only raises a counter in m_settings,
    // which starts at 0 on first use.
    if (m_subscriptions.empty())
        return VELO_ERR_NOT_READY;
    ++m_settings["SendRequest"];
    return VELO_OK;
}

int32_t CRTPSessionClient::SubscribeRequests(const SubsessionChannelRequest* requests, uint8_t count)
{
    if (!requests && count > 0)
        return VELO_ERR_INVALID_ARG;
    // The new list is built apart from m_subscriptions, so an unknown policy halfway through
    // returns with the current subscriptions intact.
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
        // These policies have no id read from the request, so their entries keep id 0.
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
    // Compares the size of the complete new list, hence > where AddSubscription uses >= before
    // adding one more: a limit of 4 accepts a list of 4 and refuses 5.
    if (limit != 0 && subscriptions.size() > limit)
        return VELO_ERR_TOO_LARGE;
    // Replaces the whole set instead of adding to it, so a count of 0 clears all subscriptions
    // just as UnsubscribeAll does.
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
    // The entries are copied into the client's own vector, so the caller may free its array once
    // the call returns.
    m_announceEntries.assign(announce->pEntries, announce->pEntries + announce->uEntryCount);
    m_announce = *announce;
    // Has to follow the structure copy, which brings along the caller's pointer. Any later change
    // to m_announceEntries must set this pointer again, since the vector may move its storage.
    m_announce.pEntries = m_announceEntries.empty() ? nullptr : m_announceEntries.data();
    m_settings["Announce"] = announce->uEntryCount;
    m_settings["Announce.flag"] = flag;
    return VELO_OK;
}

} // namespace velo
