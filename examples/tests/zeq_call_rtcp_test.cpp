// Reads a call's capture as a peer or an analyser would: the RTP of
// engine A's audio and the RTCP of both engines, decoded by the RTP
// stack's own RFC 3550 reader (and by tshark, where it is installed),
// against figures computed from the capture's packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CallFileReaders.h"
#include "ProgramRun.h"
#include "rtcp_compound.h"

namespace {

using namespace zeqcalltest;

constexpr uint32_t kAddressA = 0x7f000001u;
constexpr uint32_t kAddressB = 0x7f000002u;
constexpr uint32_t kAudioRtpPort = 5004;
constexpr uint32_t kAudioRtcpPort = 5005;
constexpr uint32_t kVideoRtpPort = 5006;
constexpr uint32_t kVideoRtcpPort = 5007;
constexpr uint32_t kVideoClockRate = 90000;
constexpr double kFrameSeconds = 0.020;

double CaptureSeconds(const UdpDatagram& d) { return d.seconds + d.microseconds / 1e6; }
double NtpSeconds(uint64_t ntp)
{
    constexpr double kNtpUnixOffset = 2208988800.0;
    return static_cast<double>(ntp >> 32) - kNtpUnixOffset + static_cast<double>(ntp & 0xFFFFFFFFu) / 4294967296.0;
}

// One RTP stream of A's as the capture holds it, in the order it was
// written.
struct RtpStream {
    std::vector<const UdpDatagram*> packets;
    std::vector<RtpHeader> headers;
    uint32_t clockRate = 0;
};

// A's packets to `rtpPort`, of `ssrc` only unless it is 0.
RtpStream ReadStream(const PcapContents& pcap, uint32_t rtpPort, uint32_t ssrc = 0)
{
    RtpStream stream;
    for (const UdpDatagram& d : pcap.datagrams) {
        if (d.source != kAddressA || d.destinationPort != rtpPort)
            continue;
        const RtpHeader header = ReadRtp(d.payload);
        if (ssrc != 0 && header.ssrc != ssrc)
            continue;
        stream.packets.push_back(&d);
        stream.headers.push_back(header);
    }
    return stream;
}

// A's audio, its clock rate from the timestamps' step per 20 ms frame.
RtpStream ReadAudio(const PcapContents& pcap)
{
    RtpStream audio = ReadStream(pcap, kAudioRtpPort);
    // The most common step between packets in order is one frame's.
    std::vector<uint32_t> steps;
    for (size_t i = 1; i < audio.headers.size(); ++i)
        if (audio.headers[i].sequence == ((audio.headers[i - 1].sequence + 1) & 0xFFFF))
            steps.push_back(audio.headers[i].timestamp - audio.headers[i - 1].timestamp);
    if (!steps.empty()) {
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        audio.clockRate = static_cast<uint32_t>(steps[steps.size() / 2] / kFrameSeconds + 0.5);
    }
    return audio;
}

int64_t Unwrapped(uint32_t timestamp, uint32_t first) { return static_cast<int32_t>(timestamp - first); }

// A's sender report against A's audio packets: the report's RTP time is
// the media clock at its NTP time, carried forward from a packet it sent
// before (the one earliest against its timestamp), so no packet taken
// before the report's time is earlier against its timestamp than the
// report. That holds for a capture at either end: a packet is taken when
// it was sent or later. The other side holds at no machine speed: how long
// after its media time a packet was sent, and then carried and handed
// over, has no bound on a busy machine, so the report's RTP time may be
// any amount ahead of what the capture's packets show.
void ExpectNoPacketEarlierThanTheReport(const RtpStream& audio, const velo::RtcpCompound::SenderReport& report)
{
    const uint32_t firstTimestamp = audio.headers.front().timestamp;
    const double reportTime = NtpSeconds(report.uNtp);
    const double reportOffset = reportTime - Unwrapped(report.uRtpTimestamp, firstTimestamp) / double(audio.clockRate);
    double packetsOffset = std::numeric_limits<double>::max();
    for (size_t i = 0; i < audio.packets.size(); ++i) {
        if (CaptureSeconds(*audio.packets[i]) > reportTime)
            continue;
        packetsOffset = std::min(
            packetsOffset, CaptureSeconds(*audio.packets[i]) -
                               Unwrapped(audio.headers[i].timestamp, firstTimestamp) / double(audio.clockRate));
    }
    // The capture's microseconds and the report's rounding.
    EXPECT_LE(reportOffset, packetsOffset + 0.001) << "the report's RTP time behind the packets' clock";
}

// The report's "(N lost of M expected)" M, or -1.
long ExpectedInReport(const std::string& out)
{
    const size_t of = out.find(" lost of ");
    return of == std::string::npos ? -1 : std::stol(out.substr(of + 9));
}

// The report's "(N lost of M expected)" N, or -1.
long LostInReport(const std::string& out)
{
    const size_t of = out.find(" lost of ");
    const size_t open = out.rfind('(', of);
    return of == std::string::npos || open == std::string::npos ? -1 : std::stol(out.substr(open + 1));
}

TEST(ZeqCallRtcp, ThePeerReadsTheReportsAsTheCapturesPacketsShowThem)
{
    std::vector<uint32_t> firstTimestamps;
    for (const char* seed : {"1", "2"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const ProgramRun run = RunProgram(ZEQ_CALL_PATH, dir, {"--seconds", "3", "--duplicate", "10", "--seed", seed});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const PcapContents pcap = ReadPcap(dir.File("call.pcap"));
        ASSERT_EQ(pcap.error, "");
        const RtpStream audio = ReadAudio(pcap);
        ASSERT_GE(audio.packets.size(), 2u);
        ASSERT_NE(audio.clockRate, 0u);
        const RtpHeader& first = audio.headers.front();
        firstTimestamps.push_back(first.timestamp);
        EXPECT_TRUE(first.marker) << "the first packet starts a talk spurt";

        // Expected is the span of sequence numbers B received: never more
        // than A sent, duplicates or not.
        const long expected = ExpectedInReport(run.out);
        EXPECT_GT(expected, 0) << run.out;
        EXPECT_LE(expected, static_cast<long>(audio.packets.size())) << run.out;

        size_t senderReports = 0;
        size_t blocksAboutA = 0;
        for (const UdpDatagram& d : pcap.datagrams) {
            if (d.destinationPort != kAudioRtcpPort)
                continue;
            SCOPED_TRACE(d.source == kAddressA ? "A's RTCP" : "B's RTCP");
            velo::RtcpCompound compound;
            ASSERT_TRUE(velo::ReadRtcpCompound(d.payload.data(), d.payload.size(), compound)) << "a sound compound";
            ASSERT_TRUE(d.source == kAddressA || d.source == kAddressB);
            EXPECT_EQ(d.destination, d.source == kAddressA ? kAddressB : kAddressA);
            if (d.source == kAddressB) {
                EXPECT_TRUE(compound.senderReports.empty()) << "B sends no media";
                for (const velo::RtcpCompound::Block& block : compound.blocks) {
                    if (block.block.Ssrc() != first.ssrc)
                        continue;
                    ++blocksAboutA;
                    // The highest sequence number B reports is one A sent.
                    const uint32_t highest = block.block.HighestSequence() & 0xFFFF;
                    EXPECT_TRUE(std::any_of(audio.headers.begin(), audio.headers.end(),
                                            [&](const RtpHeader& h) { return h.sequence == highest; }));
                }
                continue;
            }
            for (const velo::RtcpCompound::SenderReport& report : compound.senderReports) {
                if (report.uSsrc != first.ssrc)
                    continue;
                ++senderReports;
                ExpectNoPacketEarlierThanTheReport(audio, report);
            }
        }
        EXPECT_GE(senderReports, 1u) << "a call of 3 s has A report";
        EXPECT_GE(blocksAboutA, 1u) << "and B report on A's audio";
    }
    ASSERT_EQ(firstTimestamps.size(), 2u);
    EXPECT_NE(firstTimestamps[0], 0u) << "a random first timestamp";
    EXPECT_NE(firstTimestamps[1], 0u);
    EXPECT_NE(firstTimestamps[0], firstTimestamps[1]);
}

// A call with video over a network that delays each packet by up to 20 ms
// more (never reordering them), loses and duplicates some, captured with
// the tap at engine B's host (and A's, for B's RTCP): each packet is in the
// file when and as often as it was handed over, in the order it arrived,
// and stamped just before the receiving session's call. The run is shared
// by the cases below.
class ZeqCallRtcpAtReceiver : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        s_run = RunProgram(ZEQ_CALL_PATH, *s_dir,
                           {"--seconds", "4", "--video", "--jitter", "20", "--loss", "3", "--duplicate", "10", "--seed",
                            "5", "--capture-at", "receiver"});
        s_pcap = ReadPcap(s_dir->File("call.pcap"));
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(s_dir->Path().empty());
        ASSERT_EQ(s_run.exitCode, 0) << s_run.out << s_run.err;
        ASSERT_EQ(s_pcap.error, "");
    }

    // The longest hand-over of A's `kind` ("audio", "video") to B the
    // program measured, in us.
    static long HandOverUs(const std::string& kind)
    {
        std::smatch match;
        const std::regex line(kind + " at most ([0-9]+) us over [0-9]+ RTP packets A to B");
        return std::regex_search(s_run.out, match, line) ? std::stol(match[1]) : -1;
    }

    static std::unique_ptr<TempDir> s_dir;
    static ProgramRun s_run;
    static PcapContents s_pcap;
};

std::unique_ptr<TempDir> ZeqCallRtcpAtReceiver::s_dir;
ProgramRun ZeqCallRtcpAtReceiver::s_run;
PcapContents ZeqCallRtcpAtReceiver::s_pcap;

// A stream as B received it, in arrival order: each packet's extended
// sequence number, and the RFC 3550 interarrival jitter after each arrival
// (in RTP units, from the capture's stamps as the arrival times).
struct ArrivalFigures {
    std::vector<int64_t> extended;
    std::vector<double> jitterAfter;
};

ArrivalFigures FromArrivals(const RtpStream& stream)
{
    ArrivalFigures out;
    const UdpDatagram& first = *stream.packets.front();
    InterarrivalJitter jitter;
    for (size_t i = 0; i < stream.packets.size(); ++i) {
        const RtpHeader& h = stream.headers[i];
        out.extended.push_back(i == 0 ? h.sequence
                                      : out.extended.back() +
                                            static_cast<int16_t>(h.sequence - stream.headers[i - 1].sequence));
        const double arrived = SecondsSince(*stream.packets[i], first);
        jitter.Add(arrived, Unwrapped(h.timestamp, stream.headers.front().timestamp), stream.clockRate);
        out.jitterAfter.push_back(jitter.Units());
    }
    return out;
}

// Every RTCP packet to `rtcpPort`, both ways, as the project's reader
// reads it, with its frame number in the file (from 1).
struct RtcpPacket {
    size_t frame = 0;
    uint32_t source = 0;
    velo::RtcpCompound compound;
};

std::vector<RtcpPacket> ReadRtcp(const PcapContents& pcap, uint32_t rtcpPort)
{
    std::vector<RtcpPacket> packets;
    for (size_t i = 0; i < pcap.datagrams.size(); ++i) {
        const UdpDatagram& d = pcap.datagrams[i];
        if (d.destinationPort != rtcpPort)
            continue;
        packets.push_back({i + 1, d.source, {}});
        EXPECT_TRUE(velo::ReadRtcpCompound(d.payload.data(), d.payload.size(), packets.back().compound))
            << "frame " << i + 1 << " a sound compound";
    }
    return packets;
}

// Every report block B sent about `stream` against the capture's arrivals
// of it, B's hand-overs taking at most `handOverUs`; the blocks checked.
size_t ExpectReportsOfTheArrivals(const RtpStream& stream, const std::vector<RtcpPacket>& rtcp, long handOverUs)
{
    const ArrivalFigures arrivals = FromArrivals(stream);
    const int64_t base = arrivals.extended.front();
    const uint32_t ssrc = stream.headers.front().ssrc;
    // B stamps each arrival at most E after the capture does (from the
    // capture's microseconds, up to one more before), and in whole RTP
    // units. With every transit off by no more than that, the filter's
    // steps D are off by at most the width w of that range, and so is the
    // filtered jitter (the errors are weighted by 1/16 of a geometric
    // series summing to 1). The stack keeps J sixteen times larger in an
    // integer, rounding each step (half a unit in all) and reporting it
    // truncated (one unit).
    const double tolerance = (handOverUs + 2) * double(stream.clockRate) / 1e6 + 1 + 0.5 + 1;
    size_t blocks = 0;
    for (const RtcpPacket& packet : rtcp) {
        if (packet.source != kAddressB)
            continue;
        for (const velo::RtcpCompound::Block& entry : packet.compound.blocks) {
            const auto& block = entry.block;
            if (block.Ssrc() != ssrc)
                continue;
            ++blocks;
            SCOPED_TRACE("report block " + std::to_string(blocks) + " in frame " + std::to_string(packet.frame));
            // Expected is the span from the first sequence number B
            // received to the highest it reports (A.3); received counts
            // every packet, duplicates too, so that the cumulative loss
            // names how many of the capture's arrivals B had taken in.
            const int64_t expected = int64_t{block.HighestSequence()} - base + 1;
            const int64_t received = expected - block.CumulativeLost();
            EXPECT_GE(received, 1);
            EXPECT_LE(received, static_cast<int64_t>(arrivals.extended.size()));
            if (received < 1 || received > static_cast<int64_t>(arrivals.extended.size()))
                continue;
            const size_t taken = static_cast<size_t>(received);
            // Those arrivals end with the highest sequence number reported.
            EXPECT_EQ(arrivals.extended[taken - 1], int64_t{block.HighestSequence()});
            const double computed = arrivals.jitterAfter[taken - 1];
            EXPECT_NEAR(double(block.Jitter()), computed, tolerance)
                << "after " << taken << " arrivals, E " << handOverUs << " us";
            std::printf("SSRC 0x%08x block %zu: jitter %u units reported, %.2f computed from the capture (bound %.2f, "
                        "E %ld us); %lld expected, %d lost\n",
                        ssrc, blocks, block.Jitter(), computed, tolerance, handOverUs, static_cast<long long>(expected),
                        block.CumulativeLost());
        }
    }
    return blocks;
}

// The SSRC most of A's packets to `rtpPort` carry (a layer's, not its
// retransmissions').
uint32_t MainSsrc(const PcapContents& pcap, uint32_t rtpPort)
{
    std::map<uint32_t, size_t> counts;
    for (const RtpHeader& h : ReadStream(pcap, rtpPort).headers)
        ++counts[h.ssrc];
    const auto most = std::max_element(
        counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0 : most->first;
}

TEST_F(ZeqCallRtcpAtReceiver, TheReceiverReportsGiveTheJitterAndLossOfThePacketsCapturedOnArrival)
{
    const RtpStream audio = ReadAudio(s_pcap);
    ASSERT_GE(audio.packets.size(), 2u);
    ASSERT_EQ(audio.clockRate, 48000u) << "Opus";
    // Jitter alone never reorders: the sequence numbers only grow.
    const ArrivalFigures arrivals = FromArrivals(audio);
    for (size_t i = 1; i < arrivals.extended.size(); ++i)
        ASSERT_GE(arrivals.extended[i], arrivals.extended[i - 1]) << "arrival " << i;
    ASSERT_GE(HandOverUs("audio"), 1) << s_run.out;
    EXPECT_GE(ExpectReportsOfTheArrivals(audio, ReadRtcp(s_pcap, kAudioRtcpPort), HandOverUs("audio")), 1u)
        << "a call of 4 s has B report on A's audio";

    // The layer B listens to, at the video clock; its retransmissions go
    // in a stream of their own and are not measured.
    RtpStream video = ReadStream(s_pcap, kVideoRtpPort, MainSsrc(s_pcap, kVideoRtpPort));
    video.clockRate = kVideoClockRate;
    ASSERT_GE(video.packets.size(), 2u);
    ASSERT_GE(HandOverUs("video"), 1) << s_run.out;
    EXPECT_GE(ExpectReportsOfTheArrivals(video, ReadRtcp(s_pcap, kVideoRtcpPort), HandOverUs("video")), 1u)
        << "and on A's video";

    // The call's last figures, read after the network stopped, cover every
    // arrival: expected is the whole span, and the loss counts each
    // sequence number of it that never arrived (a duplicate once).
    const std::set<int64_t> distinct(arrivals.extended.begin(), arrivals.extended.end());
    const long expected = static_cast<long>(arrivals.extended.back() - arrivals.extended.front() + 1);
    EXPECT_EQ(ExpectedInReport(s_run.out), expected) << s_run.out;
    EXPECT_EQ(LostInReport(s_run.out), expected - static_cast<long>(distinct.size())) << s_run.out;
}

TEST_F(ZeqCallRtcpAtReceiver, TheSenderReportsAreNeverAheadOfThePacketsCapturedOnArrival)
{
    const RtpStream audio = ReadAudio(s_pcap);
    ASSERT_GE(audio.packets.size(), 2u);
    ASSERT_NE(audio.clockRate, 0u);
    size_t senderReports = 0;
    for (const RtcpPacket& rtcp : ReadRtcp(s_pcap, kAudioRtcpPort)) {
        if (rtcp.source != kAddressA)
            continue;
        for (const velo::RtcpCompound::SenderReport& report : rtcp.compound.senderReports) {
            if (report.uSsrc != audio.headers.front().ssrc)
                continue;
            ++senderReports;
            ExpectNoPacketEarlierThanTheReport(audio, report);
        }
    }
    EXPECT_GE(senderReports, 1u) << "a call of 4 s has A report";
}

// Every RTCP packet to a port as tshark reads it: one line per
// frame, "<frame>\t<protocols>\t<SR fields>...\t<block fields>...\t<malformed>",
// each field's values joined by commas.
const char* const kTsharkFields[] = {
    "frame.number",       "frame.protocols",         "rtcp.timestamp.ntp.msw", "rtcp.timestamp.ntp.lsw",
    "rtcp.timestamp.rtp", "rtcp.sender.packetcount", "rtcp.sender.octetcount", "rtcp.ssrc.fraction",
    "rtcp.ssrc.cum_nr",   "rtcp.ssrc.ext_high",      "rtcp.ssrc.jitter",       "rtcp.ssrc.lsr",
    "rtcp.ssrc.dlsr",     "_ws.malformed",
};

std::string TsharkLines(const std::string& pcap, uint32_t rtcpPort)
{
    std::string command = "tshark -r '" + pcap + "' -d udp.port==" + std::to_string(rtcpPort) +
                          ",rtcp -Y 'udp.dstport==" + std::to_string(rtcpPort) +
                          "' -T fields -E separator=/t -E aggregator=,";
    for (const char* field : kTsharkFields)
        command += std::string(" -e ") + field;
    command += " 2>/dev/null";
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        if (pclose(pipe) != 0)
            out = "tshark failed\n" + out;
    }
    return out;
}

template <typename Items, typename Field>
std::string Joined(const Items& items, Field field)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ",") + std::to_string(field(item));
    return text;
}

// The same line from the project's reader.
std::string ReaderLine(size_t frame, const velo::RtcpCompound& c)
{
    using SR = velo::RtcpCompound::SenderReport;
    using Block = velo::RtcpCompound::Block;
    const auto& srs = c.senderReports;
    const auto& bs = c.blocks;
    return std::to_string(frame) + "\teth:ethertype:ip:udp:rtcp\t" +
           Joined(srs, [](const SR& r) { return r.uNtp >> 32; }) + "\t" +
           Joined(srs, [](const SR& r) { return r.uNtp & 0xFFFFFFFFu; }) + "\t" +
           Joined(srs, [](const SR& r) { return r.uRtpTimestamp; }) + "\t" +
           Joined(srs, [](const SR& r) { return r.uPackets; }) + "\t" +
           Joined(srs, [](const SR& r) { return r.uOctets; }) + "\t" +
           Joined(bs, [](const Block& b) { return unsigned{b.block.FractionLost()}; }) + "\t" +
           Joined(bs, [](const Block& b) { return b.block.CumulativeLost(); }) + "\t" +
           Joined(bs, [](const Block& b) { return b.block.HighestSequence(); }) + "\t" +
           Joined(bs, [](const Block& b) { return b.block.Jitter(); }) + "\t" +
           Joined(bs, [](const Block& b) { return b.block.LastSenderReport(); }) + "\t" +
           Joined(bs, [](const Block& b) { return b.block.DelaySinceLastSenderReport(); }) + "\t";
}

TEST_F(ZeqCallRtcpAtReceiver, TsharkReadsEveryRtcpPacketAsTheProjectsReaderDoes)
{
    if (std::system("command -v tshark >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tshark is not installed (scripts/setup.sh installs it)";
    for (const uint32_t port : {kAudioRtcpPort, kVideoRtcpPort}) {
        SCOPED_TRACE("RTCP port " + std::to_string(port));
        const std::vector<RtcpPacket> packets = ReadRtcp(s_pcap, port);
        EXPECT_GE(packets.size(), 2u);
        std::string expected;
        for (const RtcpPacket& rtcp : packets)
            expected += ReaderLine(rtcp.frame, rtcp.compound) + "\n";
        // Every packet decoded as RTCP and none malformed (an empty last
        // field), each sender and receiver report field as the reader has
        // it.
        EXPECT_EQ(TsharkLines(s_dir->File("call.pcap"), port), expected);
    }
}

} // namespace
