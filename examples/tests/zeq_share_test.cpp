// Runs the zeq_share example as a user would, in a directory of its own,
// and judges what engine B rendered (the Y4M file) and what crossed the
// network (the capture file's H.264, decoded by ffprobe).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CallFileReaders.h"
#include "ProgramRun.h"
#include "rtcp_compound.h"

namespace {

using namespace zeqcalltest;

constexpr uint32_t kShareRtpPort = 5004;
constexpr uint32_t kRetransmissionPayloadType = 99;
constexpr double kRtpClock = 90000.0;

// The value after "label: " on its line of the report; empty when there is
// none.
std::string ReportValue(const std::string& report, const std::string& label)
{
    const std::string key = label + ": ";
    const size_t at = report.find(key);
    if (at == std::string::npos || (at != 0 && report[at - 1] != '\n'))
        return "";
    const size_t end = report.find('\n', at);
    return report.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

long ReportNumber(const std::string& report, const std::string& label)
{
    const std::string value = ReportValue(report, label);
    return value.empty() ? -1 : std::strtol(value.c_str(), nullptr, 10);
}

// The H.264 of RFC 6184 packets (single NAL units, STAP-A and FU-A) as an
// Annex B stream.
void AppendNalUnits(const std::vector<uint8_t>& packet, std::vector<uint8_t>& stream)
{
    static const uint8_t kStart[] = {0, 0, 0, 1};
    const size_t header = 12 + 4 * size_t(packet[0] & 0x0F);
    if (packet.size() <= header)
        return;
    const uint8_t* p = packet.data() + header;
    const size_t size = packet.size() - header;
    const uint8_t type = p[0] & 0x1F;
    if (type >= 1 && type <= 23) {
        stream.insert(stream.end(), kStart, kStart + 4);
        stream.insert(stream.end(), p, p + size);
    } else if (type == 24) {
        for (size_t at = 1; at + 2 <= size;) {
            const size_t length = Be16(p + at);
            at += 2;
            if (at + length > size)
                return;
            stream.insert(stream.end(), kStart, kStart + 4);
            stream.insert(stream.end(), p + at, p + at + length);
            at += length;
        }
    } else if (type == 28 && size > 2) {
        if (p[1] & 0x80) {
            stream.insert(stream.end(), kStart, kStart + 4);
            stream.push_back(static_cast<uint8_t>((p[0] & 0xE0) | (p[1] & 0x1F)));
        }
        stream.insert(stream.end(), p + 2, p + size);
    }
}

struct Picture {
    int width = 0, height = 0;
};

// Every picture ffprobe decodes from `path`.
std::vector<Picture> ProbePictures(const std::string& path)
{
    std::vector<Picture> pictures;
    const std::string command = "ffprobe -v error -f h264 -select_streams v:0 -show_entries frame=width,height -of "
                                "csv=p=0 '" +
                                path + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return pictures;
    Picture p;
    while (std::fscanf(pipe, "%d,%d", &p.width, &p.height) == 2)
        pictures.push_back(p);
    (void)pclose(pipe);
    return pictures;
}

struct Y4mFile {
    std::string header;
    size_t pictures = 0;
    bool whole = false; // every picture of the header's size
};

Y4mFile ReadY4m(const std::string& path, size_t width, size_t height)
{
    Y4mFile out;
    const std::vector<uint8_t> y4m = ReadFile(path);
    const auto headerEnd = std::find(y4m.begin(), y4m.end(), uint8_t('\n'));
    if (headerEnd == y4m.end())
        return out;
    out.header.assign(y4m.begin(), headerEnd);
    const size_t headerSize = out.header.size() + 1;
    const size_t frameSize = 6 + width * height * 3 / 2;
    out.pictures = (y4m.size() - headerSize) / frameSize;
    out.whole = (y4m.size() - headerSize) % frameSize == 0;
    for (size_t i = 0; i < out.pictures && out.whole; ++i)
        out.whole = std::string(y4m.begin() + static_cast<long>(headerSize + i * frameSize),
                                y4m.begin() + static_cast<long>(headerSize + i * frameSize + 6)) == "FRAME\n";
    return out;
}

// The share's RTP in the capture file: its H.264 stream, and the RTP time
// its pictures span. The timestamps are the capture times, on the 90 kHz
// clock: each picture's after the one before, and all of them inside the
// share's run. How far a picture's packets went after its capture is the
// encoder's matter (a key frame of the whole display waits the longest, and
// a loaded machine makes every wait longer), so the capture file's times
// are not compared with them.
struct ShareRtp {
    std::vector<uint8_t> stream;
    size_t packets = 0;
    size_t pictures = 0;
    bool forward = true;   // each picture's timestamp after the one before
    double rtpSeconds = 0; // from the first picture to the last
};

ShareRtp ReadShareRtp(const PcapContents& pcap)
{
    ShareRtp out;
    bool first = true;
    uint32_t firstTimestamp = 0;
    uint32_t lastPicture = 0;
    for (const UdpDatagram& d : pcap.datagrams) {
        if (d.destinationPort != kShareRtpPort)
            continue;
        const RtpHeader rtp = ReadRtp(d.payload);
        if (!rtp.valid || rtp.payloadType == kRetransmissionPayloadType)
            continue;
        ++out.packets;
        AppendNalUnits(d.payload, out.stream);
        if (first) {
            first = false;
            firstTimestamp = rtp.timestamp;
        }
        // Each picture's last packet carries the marker.
        if ((d.payload[1] & 0x80) == 0)
            continue;
        const auto since = static_cast<uint32_t>(rtp.timestamp - firstTimestamp);
        if (out.pictures++ != 0 && (since <= lastPicture || since >= 0x80000000u))
            out.forward = false;
        lastPicture = since;
        out.rtpSeconds = since / kRtpClock;
    }
    return out;
}

// The share's H.264 as it crossed the network, decoded by ffprobe.
std::vector<Picture> ProbeSentPictures(const TempDir& dir, const ShareRtp& rtp)
{
    {
        std::ofstream(dir.File("share.h264"), std::ios::binary)
            .write(reinterpret_cast<const char*>(rtp.stream.data()), static_cast<std::streamsize>(rtp.stream.size()));
    }
    return ProbePictures(dir.File("share.h264"));
}

// The plain desktop, and the text-like and the video-like one told to the
// share as their content type, each at the capture rate the share chose: a
// video share's well above a text share's.
// RFC 3550 A.8's interarrival jitter of A's RTP at 90 kHz, on the
// capture's times.
class CaptureJitter {
public:
    void Add(const UdpDatagram& d)
    {
        const RtpHeader h = ReadRtp(d.payload);
        const double arrival = (d.seconds + d.microseconds / 1e6) * 90000.0;
        const double transit = arrival - static_cast<int32_t>(h.timestamp - m_first);
        if (!m_started) {
            m_started = true;
            m_first = h.timestamp;
            m_transit = arrival;
            return;
        }
        m_jitter += (std::abs(transit - m_transit) - m_jitter) / 16.0;
        m_transit = transit;
    }
    double Units() const { return m_jitter; }

private:
    bool m_started = false;
    uint32_t m_first = 0;
    double m_transit = 0;
    double m_jitter = 0;
};

TEST(ZeqShare, EngineBRendersWholePicturesOfTheDisplayOnAClockThatFollowsWallTime)
{
    const struct {
        const char* content; // empty: no --content
        const char* applied;
    } cases[] = {{"", ""}, {"text", "text"}, {"video", "video"}};
    constexpr int kSeconds = 4;
    // A share stopping captures no more once its Stop returned.
    constexpr double kStopSeconds = 1.0;
    std::map<std::string, long> captureRate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        std::vector<std::string> args = {
            "--seconds", std::to_string(kSeconds), "--y4m", "share.y4m", "--pcap", "share.pcap"};
        if (*c.content)
            args.insert(args.end(), {"--content", c.content});
        const ProgramRun run = RunProgram(ZEQ_SHARE_PATH, dir, args);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(ReportValue(run.out, "content type applied"), c.applied) << run.out;
        if (*c.content) {
            EXPECT_GT(ReportNumber(run.out, "capture rate chosen"), 0) << run.out;
        }
        captureRate[c.content] = ReportNumber(run.out, "capture rate chosen");

        // Engine B rendered the whole display, every picture.
        const Y4mFile y4m = ReadY4m(dir.File("share.y4m"), 1920, 1080);
        EXPECT_EQ(y4m.header.rfind("YUV4MPEG2 W1920 H1080 ", 0), 0u) << y4m.header;
        EXPECT_TRUE(y4m.whole) << "every picture 1920x1080";
        EXPECT_GT(y4m.pictures, 0u);
        EXPECT_EQ(ReportNumber(run.out, "pictures received"), static_cast<long>(y4m.pictures)) << run.out;
        EXPECT_EQ(ReportValue(run.out, "picture size"), "1920x1080") << run.out;
        EXPECT_EQ(ReportNumber(run.out, "pictures of another size"), 0) << run.out;
        EXPECT_EQ(ReportValue(run.out, "pictures file"), "share.y4m") << run.out;
        EXPECT_GE(ReportNumber(run.out, "key-frame requests"), 0) << run.out;

        // What crossed the network decodes, by a decoder of its own, to
        // whole pictures of the display, one per picture sent.
        const PcapContents pcap = ReadPcap(dir.File("share.pcap"));
        ASSERT_EQ(pcap.error, "");
        const ShareRtp rtp = ReadShareRtp(pcap);
        EXPECT_EQ(static_cast<long>(rtp.packets), ReportNumber(run.out, "RTP packets sent")) << run.out;

        // Every packet is written from the engine that sent it: B's RTCP
        // from B to A. B's reports, read by the RTP stack's own reader,
        // measure the jitter of what arrived: where the capture's packets
        // already show a jitter of more than 1 ms by RFC 3550's
        // calculation at 90 kHz, B's arrivals (later than the capture's
        // times, never earlier) cannot have shown none.
        CaptureJitter captured;
        for (const UdpDatagram& d : pcap.datagrams) {
            const bool fromB = d.destinationPort == 5009;
            EXPECT_EQ(d.source, fromB ? 0x7f000002u : 0x7f000001u) << "port " << d.destinationPort;
            EXPECT_EQ(d.destination, fromB ? 0x7f000001u : 0x7f000002u) << "port " << d.destinationPort;
            if (d.destinationPort == 5004)
                captured.Add(d);
            velo::RtcpCompound compound;
            if (!fromB || !velo::ReadRtcpCompound(d.payload.data(), d.payload.size(), compound))
                continue;
            for (const velo::RtcpCompound::Block& block : compound.blocks) {
                if (captured.Units() > 90) {
                    EXPECT_GT(block.block.Jitter(), 0u) << "the capture's jitter is " << captured.Units() << " units";
                }
            }
        }
        const std::vector<Picture> pictures = ProbeSentPictures(dir, rtp);
        EXPECT_EQ(static_cast<long>(pictures.size()), ReportNumber(run.out, "frames encoded")) << run.out;
        for (size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(pictures[i].width, 1920) << "picture " << i;
            EXPECT_EQ(pictures[i].height, 1080) << "picture " << i;
        }

        // RTP time runs forward, on a clock no faster than the run's.
        EXPECT_TRUE(rtp.forward);
        EXPECT_LE(rtp.rtpSeconds, kSeconds + kStopSeconds) << rtp.pictures << " pictures";
    }
    // The share chose three times the text rate for video. How many
    // pictures each made is the machine's matter: a loaded one encodes
    // fewer than either rate.
    EXPECT_EQ(captureRate["text"], 5);
    EXPECT_EQ(captureRate["video"], 15);
}

// A share of a window opened for it, and of a portion of the display:
// every picture sent and rendered is that region's size.
TEST(ZeqShare, AWindowOrAPortionShareDeliversPicturesOfItsSize)
{
    const struct {
        const char* source;
        const char* shared;
        int width, height;
    } cases[] = {{"window", "a window, 800x600 at 200,150", 800, 600},
                 {"portion", "a portion of the display, 1280x720 at 320,180", 1280, 720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const ProgramRun run =
            RunProgram(ZEQ_SHARE_PATH, dir,
                       {"--seconds", "2", "--source", c.source, "--y4m", "share.y4m", "--pcap", "share.pcap"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(ReportValue(run.out, "shared"), c.shared) << run.out;
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(ReportValue(run.out, "picture size"), size) << run.out;
        EXPECT_EQ(ReportNumber(run.out, "pictures of another size"), 0) << run.out;
        const Y4mFile y4m = ReadY4m(dir.File("share.y4m"), static_cast<size_t>(c.width), static_cast<size_t>(c.height));
        EXPECT_EQ(
            y4m.header.rfind("YUV4MPEG2 W" + std::to_string(c.width) + " H" + std::to_string(c.height) + " ", 0), 0u)
            << y4m.header;
        EXPECT_TRUE(y4m.whole);
        EXPECT_GT(y4m.pictures, 0u);
        const PcapContents pcap = ReadPcap(dir.File("share.pcap"));
        ASSERT_EQ(pcap.error, "");
        const std::vector<Picture> pictures = ProbeSentPictures(dir, ReadShareRtp(pcap));
        ASSERT_FALSE(pictures.empty());
        for (size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(pictures[i].width, c.width) << "picture " << i;
            EXPECT_EQ(pictures[i].height, c.height) << "picture " << i;
        }
    }
}

// A share of the plain desktop over networks that lose packets both ways.
// The seed fixes which of the share's RTP packets are lost, however few a
// loaded machine makes and however the report threads' RTCP falls between
// them, and the fates of the RTCP back to A. Each case's seed loses early
// packets of the first key frame, which is many packets (the whole
// display), and keeps the first RTCP packets back. At a tenth, the third
// RTP packet is lost, B asks for it and A re-sends it, so B renders most
// pictures; at nearly a third, the first three are lost, before B has
// anything to ask for, so B's track loses that key frame, asks for a new
// one and A's share answers it; B may then render no picture at all
// (retransmissions are lost too), which the example reports and exits 1
// for.
TEST(ZeqShareLossy, ALossyShareIsMendedByRetransmissionsAndKeyFrames)
{
    const struct {
        const char* loss;
        const char* seed;
        const char* seconds;
        bool keyFrames; // the losses cost key frames
    } cases[] = {{"10", "6", "4", false}, {"30", "26", "6", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loss);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const ProgramRun run = RunProgram(
            ZEQ_SHARE_PATH, dir,
            {"--seconds", c.seconds, "--loss", c.loss, "--seed", c.seed, "--y4m", "share.y4m", "--pcap", "share.pcap"});
        const bool nothingRendered = ReportNumber(run.out, "pictures received") == 0;
        if (c.keyFrames && nothingRendered)
            EXPECT_NE(run.err.find("rendering any picture on engine B failed"), std::string::npos) << run.err;
        else
            ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string sharePackets = ReportValue(run.out, "share packets");
        EXPECT_NE(sharePackets.find(" sent, "), std::string::npos) << run.out;
        EXPECT_EQ(sharePackets.find(" 0 lost"), std::string::npos) << run.out;
        // At a tenth B holds the packets before the lost third one, whatever
        // the speed, and asks for it; at nearly a third a slow machine may
        // send so few packets that none B could ask for is lost.
        if (!c.keyFrames) {
            EXPECT_GT(ReportNumber(run.out, "RTP packets re-sent"), 0) << run.out;
        }
        const long asked = ReportNumber(run.out, "key-frame requests");
        const long got = ReportNumber(run.out, "key-frame requests received");
        // Some are lost on the way back, and one that comes after A's share
        // stopped finds nothing to answer it.
        const long answered = ReportNumber(run.out, "key frames answered");
        EXPECT_LE(got, asked) << run.out;
        EXPECT_LE(answered, got) << run.out;
        if (c.keyFrames) {
            EXPECT_GT(ReportNumber(run.out, "key frames lost"), 0) << run.out;
            EXPECT_GT(asked, 0) << run.out;
            EXPECT_GT(answered, 0) << run.out;
        } else {
            EXPECT_GE(2 * ReportNumber(run.out, "pictures received"), ReportNumber(run.out, "frames encoded"))
                << "most pictures mended\n"
                << run.out;
        }
        if (nothingRendered)
            continue;
        const Y4mFile y4m = ReadY4m(dir.File("share.y4m"), 1920, 1080);
        EXPECT_TRUE(y4m.whole) << "every picture 1920x1080";
        EXPECT_EQ(ReportNumber(run.out, "pictures received"), static_cast<long>(y4m.pictures)) << run.out;
    }
}

} // namespace
