// Reads a call's capture as a peer or an analyser would: the RTP of
// engine A's audio and the RTCP of both engines, decoded by the RTP
// stack's own RFC 3550 reader, against figures computed from the
// capture's packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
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
constexpr double kFrameSeconds = 0.020;

double CaptureSeconds(const UdpDatagram& d) { return d.seconds + d.microseconds / 1e6; }
double NtpSeconds(uint64_t ntp)
{
    constexpr double kNtpUnixOffset = 2208988800.0;
    return static_cast<double>(ntp >> 32) - kNtpUnixOffset + static_cast<double>(ntp & 0xFFFFFFFFu) / 4294967296.0;
}

// A's audio as the capture holds it, in the order it was written.
struct AudioStream {
    std::vector<const UdpDatagram*> packets;
    std::vector<RtpHeader> headers;
    uint32_t clockRate = 0; // from the timestamps' step per 20 ms frame
};

AudioStream ReadAudio(const PcapContents& pcap)
{
    AudioStream audio;
    for (const UdpDatagram& d : pcap.datagrams) {
        if (d.source != kAddressA || d.destinationPort != kAudioRtpPort)
            continue;
        audio.packets.push_back(&d);
        audio.headers.push_back(ReadRtp(d.payload));
    }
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

// The report's "(N lost of M expected)" M, or -1.
long ExpectedInReport(const std::string& out)
{
    const size_t of = out.find(" lost of ");
    return of == std::string::npos ? -1 : std::stol(out.substr(of + 9));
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
        const AudioStream audio = ReadAudio(pcap);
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
            // A's sender reports: the RTP time is the media clock at the
            // report's NTP time, so no packet handed over before that time
            // is earlier against its timestamp than the report.
            for (const velo::RtcpCompound::SenderReport& report : compound.senderReports) {
                if (report.uSsrc != first.ssrc)
                    continue;
                ++senderReports;
                const double reportTime = NtpSeconds(report.uNtp);
                const double reportOffset =
                    reportTime - Unwrapped(report.uRtpTimestamp, first.timestamp) / double(audio.clockRate);
                double packetsOffset = std::numeric_limits<double>::max();
                for (size_t i = 0; i < audio.packets.size(); ++i) {
                    if (CaptureSeconds(*audio.packets[i]) > reportTime)
                        continue;
                    packetsOffset = std::min(packetsOffset, CaptureSeconds(*audio.packets[i]) -
                                                                Unwrapped(audio.headers[i].timestamp, first.timestamp) /
                                                                    double(audio.clockRate));
                }
                // The capture's microseconds and the report's rounding.
                EXPECT_LE(reportOffset, packetsOffset + 0.001) << "the report's RTP time behind the packets' clock";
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

} // namespace
