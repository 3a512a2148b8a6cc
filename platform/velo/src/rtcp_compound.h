#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "velo/RtcpWire.h"

namespace velo {

// What one sound RTCP compound said that the session acts on.
struct RtcpCompound {
    struct SenderReport {
        uint32_t uSsrc;
        uint64_t uNtp;
        uint32_t uRtpTimestamp;
        uint32_t uPackets;
        uint32_t uOctets;
    };
    struct Block {
        uint32_t uReporter; // the SSRC of the report that carried it
        wire::RtcpReportBlock block;
    };
    // A picture-loss indication, or one entry of a full intra request.
    struct KeyFrameRequest {
        bool bFir;
        uint32_t uSender;
        uint32_t uMedia; // the SSRC whose picture is asked for
    };
    // A generic NACK: the packets of `uMedia` the far end asks again for.
    struct Nack {
        uint32_t uSender;
        uint32_t uMedia;
        std::vector<uint16_t> sequences; // in the order the entries name them
    };
    // An extended report's receiver reference time (RFC 3611 §4.4): a
    // source that sends no media asks for its round trip with it.
    struct ReferenceTime {
        uint32_t uSender;
        uint64_t uNtp;
    };
    // One entry of an extended report's DLRR block (RFC 3611 §4.5): the
    // reference time of `uReceiver` echoed with the delay since it came,
    // both in 1/65536 s.
    struct ReferenceEcho {
        uint32_t uReceiver;
        uint32_t uLastReference;
        uint32_t uDelay;
    };
    std::vector<uint8_t> types; // of every packet, in order
    std::vector<SenderReport> senderReports;
    std::vector<Block> blocks;
    std::vector<KeyFrameRequest> keyFrameRequests;
    std::vector<Nack> nacks;
    std::vector<ReferenceTime> referenceTimes;
    std::vector<ReferenceEcho> referenceEchoes;
};

// Reads a compound after checking it whole: every packet of version 2 and
// a type of 192 to 223, lengths that add up to the size, padding only on
// the last packet and within it, and report and feedback packets long
// enough for what their counts announce. False, with `out` to be
// disregarded, when any of it fails. A compound need not start with a
// report (reduced-size RTCP of RFC 5506, as feedback alone is).
[[nodiscard]] bool ReadRtcpCompound(const uint8_t* data, size_t size, RtcpCompound& out);

// Writers of the packets a compound is made of; each appends one packet.
// The report's blocks are at most wire::kMaxReportBlocks (the rest are
// left out).
void AppendSenderReport(std::vector<uint8_t>& out, uint32_t ssrc, const wire::RtcpSenderInfo& info,
                        const std::vector<wire::RtcpReportBlock>& blocks);
void AppendReceiverReport(std::vector<uint8_t>& out, uint32_t ssrc, const std::vector<wire::RtcpReportBlock>& blocks);
// One source description with a chunk per SSRC, each holding `cname`
// (at most 255 bytes are written).
void AppendCNames(std::vector<uint8_t>& out, const std::vector<uint32_t>& ssrcs, const std::string& cname);
void AppendPictureLoss(std::vector<uint8_t>& out, uint32_t sender, uint32_t media);
// A generic NACK naming `sequences` (given oldest first; each entry takes
// the ones within the 16 after its first). Nothing for an empty list.
void AppendNack(std::vector<uint8_t>& out, uint32_t sender, uint32_t media, const std::vector<uint16_t>& sequences);
// An extended report of `ssrc` with one receiver reference time block.
void AppendReferenceTime(std::vector<uint8_t>& out, uint32_t ssrc, uint64_t ntp);
// An extended report of `ssrc` with one DLRR block echoing `echoes` (at
// most 255 of them). Nothing for an empty list.
void AppendReferenceEchoes(std::vector<uint8_t>& out, uint32_t ssrc,
                           const std::vector<RtcpCompound::ReferenceEcho>& echoes);
void AppendFullIntraRequest(std::vector<uint8_t>& out, uint32_t sender, uint32_t media, uint8_t sequence);

} // namespace velo
