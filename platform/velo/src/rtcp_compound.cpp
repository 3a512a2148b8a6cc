#include "rtcp_compound.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "velo/RtpPacket.h"

namespace velo {

namespace {

constexpr size_t kSsrcBytes = 4;
constexpr size_t kXrBlockHeaderBytes = 4;
constexpr size_t kMaxReferenceEchoes = 255;

// The `count` report blocks at `blocks` of the report of `reporter`.
void ReadBlocks(uint32_t reporter, const uint8_t* blocks, uint8_t count, RtcpCompound& out)
{
    for (uint8_t i = 0; i < count; ++i) {
        RtcpCompound::Block block{reporter, {}};
        std::memcpy(&block.block, blocks + i * sizeof(wire::RtcpReportBlock), sizeof block.block);
        out.blocks.push_back(block);
    }
}

// The entries of a generic NACK after its feedback header; false when the
// body holds none or a part of one.
[[nodiscard]] bool ReadNack(const uint8_t* body, size_t bytes, RtcpCompound& out)
{
    const size_t entries = bytes - sizeof(wire::RtcpFeedbackHeader);
    if (entries == 0 || entries % sizeof(wire::RtcpNackEntry) != 0)
        return false;
    const auto* feedback = reinterpret_cast<const wire::RtcpFeedbackHeader*>(body);
    RtcpCompound::Nack nack{feedback->SenderSsrc(), feedback->MediaSsrc(), {}};
    for (size_t pos = sizeof(wire::RtcpFeedbackHeader); pos < bytes; pos += sizeof(wire::RtcpNackEntry)) {
        const auto* entry = reinterpret_cast<const wire::RtcpNackEntry*>(body + pos);
        nack.sequences.push_back(entry->Pid());
        for (uint16_t bit = 0; bit < wire::kNackMaskPackets; ++bit)
            if ((entry->Blp() >> bit & 1) != 0)
                nack.sequences.push_back(static_cast<uint16_t>(entry->Pid() + bit + 1));
    }
    out.nacks.push_back(std::move(nack));
    return true;
}

// The report blocks of an extended report after its SSRC: reference times
// and their echoes are read, other blocks skipped; false when a block
// reaches past the packet.
[[nodiscard]] bool ReadExtendedReport(const uint8_t* body, size_t bytes, RtcpCompound& out)
{
    if (bytes < kSsrcBytes)
        return false;
    const uint32_t sender = wire::Load32(body);
    size_t pos = kSsrcBytes;
    while (pos < bytes) {
        if (bytes - pos < kXrBlockHeaderBytes)
            return false;
        const uint8_t type = body[pos];
        const size_t words = wire::Load16(body + pos + 2);
        const size_t blockBytes = kXrBlockHeaderBytes + 4 * words;
        if (blockBytes > bytes - pos)
            return false;
        const uint8_t* block = body + pos + kXrBlockHeaderBytes;
        if (type == wire::kXrReceiverReferenceTime && words == 2)
            out.referenceTimes.push_back({sender, uint64_t{wire::Load32(block)} << 32 | wire::Load32(block + 4)});
        if (type == wire::kXrDelaySinceLastReference && words % 3 == 0) {
            for (size_t i = 0; i < words / 3; ++i) {
                const uint8_t* entry = block + 12 * i;
                out.referenceEchoes.push_back({wire::Load32(entry), wire::Load32(entry + 4), wire::Load32(entry + 8)});
            }
        }
        pos += blockBytes;
    }
    return true;
}

// The body of one packet (after its common header, without padding);
// false when its structure does not hold what its header announces.
[[nodiscard]] bool ReadPacket(const wire::RtcpHeader& header, const uint8_t* body, size_t bytes, RtcpCompound& out)
{
    const uint8_t count = header.Count();
    const size_t blocksBytes = size_t{count} * sizeof(wire::RtcpReportBlock);
    switch (header.PacketType()) {
    case wire::kRtcpSenderReport: {
        const size_t fixed = kSsrcBytes + sizeof(wire::RtcpSenderInfo);
        if (bytes < fixed + blocksBytes)
            return false;
        const uint32_t ssrc = wire::Load32(body);
        const auto* info = reinterpret_cast<const wire::RtcpSenderInfo*>(body + kSsrcBytes);
        out.senderReports.push_back({ssrc, info->Ntp(), info->RtpTimestamp(), info->Packets(), info->Octets()});
        ReadBlocks(ssrc, body + fixed, count, out);
        return true;
    }
    case wire::kRtcpReceiverReport: {
        if (bytes < kSsrcBytes + blocksBytes)
            return false;
        ReadBlocks(wire::Load32(body), body + kSsrcBytes, count, out);
        return true;
    }
    case wire::kRtcpTransportFeedback:
        if (bytes < sizeof(wire::RtcpFeedbackHeader))
            return false;
        // Other transport-layer feedback is not acted on.
        return count != wire::kGenericNackFormat || ReadNack(body, bytes, out);
    case wire::kRtcpPayloadFeedback: {
        if (bytes < sizeof(wire::RtcpFeedbackHeader))
            return false;
        const auto* feedback = reinterpret_cast<const wire::RtcpFeedbackHeader*>(body);
        if (count == wire::kPictureLossFormat) {
            out.keyFrameRequests.push_back({false, feedback->SenderSsrc(), feedback->MediaSsrc()});
            return true;
        }
        if (count == wire::kFullIntraRequestFormat) {
            const size_t entries = bytes - sizeof(wire::RtcpFeedbackHeader);
            if (entries == 0 || entries % sizeof(wire::RtcpFirEntry) != 0)
                return false;
            for (size_t pos = sizeof(wire::RtcpFeedbackHeader); pos < bytes; pos += sizeof(wire::RtcpFirEntry)) {
                const auto* entry = reinterpret_cast<const wire::RtcpFirEntry*>(body + pos);
                out.keyFrameRequests.push_back({true, feedback->SenderSsrc(), entry->Ssrc()});
            }
        }
        // Other payload-specific feedback is not acted on.
        return true;
    }
    case wire::kRtcpExtendedReport:
        return ReadExtendedReport(body, bytes, out);
    default:
        return true;
    }
}

void AppendHeader(std::vector<uint8_t>& out, uint8_t count, uint8_t type, size_t bytes)
{
    const size_t at = out.size();
    out.resize(at + bytes, 0);
    reinterpret_cast<wire::RtcpHeader*>(&out[at])->Set(count, type, bytes);
}

void AppendReport(std::vector<uint8_t>& out, uint8_t type, uint32_t ssrc, const wire::RtcpSenderInfo* info,
                  const std::vector<wire::RtcpReportBlock>& blocks)
{
    const size_t count = std::min<size_t>(blocks.size(), wire::kMaxReportBlocks);
    const size_t infoBytes = info ? sizeof(*info) : 0;
    const size_t at = out.size();
    const size_t bytes = sizeof(wire::RtcpHeader) + kSsrcBytes + infoBytes + count * sizeof(wire::RtcpReportBlock);
    AppendHeader(out, static_cast<uint8_t>(count), type, bytes);
    uint8_t* pos = &out[at + sizeof(wire::RtcpHeader)];
    wire::Store32(pos, ssrc);
    pos += kSsrcBytes;
    if (info) {
        std::memcpy(pos, info, infoBytes);
        pos += infoBytes;
    }
    if (count)
        std::memcpy(pos, blocks.data(), count * sizeof(wire::RtcpReportBlock));
}

// An extended report of `ssrc` with one block of `type` and `words` words
// after the block's header; the block's body, zeroed.
uint8_t* AppendExtendedReport(std::vector<uint8_t>& out, uint32_t ssrc, uint8_t type, size_t words)
{
    const size_t at = out.size();
    AppendHeader(
        out, 0, wire::kRtcpExtendedReport, sizeof(wire::RtcpHeader) + kSsrcBytes + kXrBlockHeaderBytes + 4 * words);
    uint8_t* pos = &out[at + sizeof(wire::RtcpHeader)];
    wire::Store32(pos, ssrc);
    pos[kSsrcBytes] = type;
    wire::Store16(pos + kSsrcBytes + 2, static_cast<uint16_t>(words));
    return pos + kSsrcBytes + kXrBlockHeaderBytes;
}

} // namespace

bool ReadRtcpCompound(const uint8_t* data, size_t size, RtcpCompound& out)
{
    out = RtcpCompound{};
    if (!ForEachRtcpPacket(data, size, [&](uint8_t type) { out.types.push_back(type); }))
        return false;
    size_t pos = 0;
    while (pos < size) {
        const auto* header = reinterpret_cast<const wire::RtcpHeader*>(data + pos);
        const size_t bytes = header->PacketBytes();
        size_t body = bytes - sizeof(wire::RtcpHeader);
        if (header->Padding())
            body -= data[pos + bytes - 1];
        if (!ReadPacket(*header, data + pos + sizeof(wire::RtcpHeader), body, out))
            return false;
        pos += bytes;
    }
    return true;
}

void AppendSenderReport(std::vector<uint8_t>& out, uint32_t ssrc, const wire::RtcpSenderInfo& info,
                        const std::vector<wire::RtcpReportBlock>& blocks)
{
    AppendReport(out, wire::kRtcpSenderReport, ssrc, &info, blocks);
}

void AppendReceiverReport(std::vector<uint8_t>& out, uint32_t ssrc, const std::vector<wire::RtcpReportBlock>& blocks)
{
    AppendReport(out, wire::kRtcpReceiverReport, ssrc, nullptr, blocks);
}

void AppendCNames(std::vector<uint8_t>& out, const std::vector<uint32_t>& ssrcs, const std::string& cname)
{
    const size_t length = std::min<size_t>(cname.size(), 255);
    // SSRC, the CNAME item, and at least one null octet up to a whole word.
    const size_t chunk = (kSsrcBytes + 2 + length + 1 + 3) / 4 * 4;
    const size_t count = std::min<size_t>(ssrcs.size(), 31);
    const size_t at = out.size();
    AppendHeader(
        out, static_cast<uint8_t>(count), wire::kRtcpSourceDescription, sizeof(wire::RtcpHeader) + count * chunk);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pos = &out[at + sizeof(wire::RtcpHeader) + i * chunk];
        wire::Store32(pos, ssrcs[i]);
        pos[4] = wire::kSdesCName;
        pos[5] = static_cast<uint8_t>(length);
        std::memcpy(pos + 6, cname.data(), length);
    }
}

void AppendPictureLoss(std::vector<uint8_t>& out, uint32_t sender, uint32_t media)
{
    const size_t at = out.size();
    AppendHeader(out, wire::kPictureLossFormat, wire::kRtcpPayloadFeedback,
                 sizeof(wire::RtcpHeader) + sizeof(wire::RtcpFeedbackHeader));
    reinterpret_cast<wire::RtcpFeedbackHeader*>(&out[at + sizeof(wire::RtcpHeader)])->Set(sender, media);
}

void AppendNack(std::vector<uint8_t>& out, uint32_t sender, uint32_t media, const std::vector<uint16_t>& sequences)
{
    std::vector<wire::RtcpNackEntry> entries;
    for (uint16_t sequence : sequences) {
        const auto after = entries.empty() ? 0 : static_cast<uint16_t>(sequence - entries.back().Pid() - 1);
        if (!entries.empty() && after < wire::kNackMaskPackets) {
            entries.back().Set(entries.back().Pid(), static_cast<uint16_t>(entries.back().Blp() | 1u << after));
            continue;
        }
        entries.emplace_back();
        entries.back().Set(sequence, 0);
    }
    if (entries.empty())
        return;
    const size_t at = out.size();
    const size_t entryBytes = entries.size() * sizeof(wire::RtcpNackEntry);
    AppendHeader(out, wire::kGenericNackFormat, wire::kRtcpTransportFeedback,
                 sizeof(wire::RtcpHeader) + sizeof(wire::RtcpFeedbackHeader) + entryBytes);
    uint8_t* body = &out[at + sizeof(wire::RtcpHeader)];
    reinterpret_cast<wire::RtcpFeedbackHeader*>(body)->Set(sender, media);
    std::memcpy(body + sizeof(wire::RtcpFeedbackHeader), entries.data(), entryBytes);
}

void AppendFullIntraRequest(std::vector<uint8_t>& out, uint32_t sender, uint32_t media, uint8_t sequence)
{
    const size_t at = out.size();
    AppendHeader(out, wire::kFullIntraRequestFormat, wire::kRtcpPayloadFeedback,
                 sizeof(wire::RtcpHeader) + sizeof(wire::RtcpFeedbackHeader) + sizeof(wire::RtcpFirEntry));
    // The media source stays 0; the request names it in its entry.
    uint8_t* body = &out[at + sizeof(wire::RtcpHeader)];
    reinterpret_cast<wire::RtcpFeedbackHeader*>(body)->Set(sender, 0);
    wire::Store32(body + sizeof(wire::RtcpFeedbackHeader), media);
    body[sizeof(wire::RtcpFeedbackHeader) + 4] = sequence;
}

void AppendReferenceTime(std::vector<uint8_t>& out, uint32_t ssrc, uint64_t ntp)
{
    uint8_t* block = AppendExtendedReport(out, ssrc, wire::kXrReceiverReferenceTime, 2);
    wire::Store32(block, static_cast<uint32_t>(ntp >> 32));
    wire::Store32(block + 4, static_cast<uint32_t>(ntp));
}

void AppendReferenceEchoes(std::vector<uint8_t>& out, uint32_t ssrc,
                           const std::vector<RtcpCompound::ReferenceEcho>& echoes)
{
    const size_t count = std::min(echoes.size(), kMaxReferenceEchoes);
    if (count == 0)
        return;
    uint8_t* block = AppendExtendedReport(out, ssrc, wire::kXrDelaySinceLastReference, 3 * count);
    for (size_t i = 0; i < count; ++i) {
        wire::Store32(block + 12 * i, echoes[i].uReceiver);
        wire::Store32(block + 12 * i + 4, echoes[i].uLastReference);
        wire::Store32(block + 12 * i + 8, echoes[i].uDelay);
    }
}

} // namespace velo
