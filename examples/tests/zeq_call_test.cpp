// Runs the zeq_call example as a user would, in a directory of its own,
// and checks what it printed and the two files it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <srtp2/srtp.h>

#include "CallFileReaders.h"
#include "ProgramRun.h"
#include "call/CallReport.h"
#include "call/Y4mWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace zeqcalltest;

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kAudioRtpPort = 5004;

// zeq_call with `args`, started in `dir`.
ProgramRun RunZeqCall(const TempDir& dir, const std::vector<std::string>& args)
{
    return RunProgram(ZEQ_CALL_PATH, dir, args);
}

// Magnitude of one frequency (Goertzel) and the strongest in a range.
double Magnitude(const std::vector<double>& x, double rate, double hz)
{
    const double w = 2.0 * kPi * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (double v : x) {
        const double s = v + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2);
}

double StrongestFrequency(const std::vector<double>& x, double rate, double lo, double hi)
{
    double best = lo;
    double bestMagnitude = -1.0;
    for (double hz = lo; hz <= hi; hz += 0.5) {
        const double m = Magnitude(x, rate, hz);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = hz;
        }
    }
    return best;
}

struct Played {
    double rate = 0;
    std::vector<double> settled; // mono, after the first silent stretch
    double rms = 0;
};

// Half a second of what was played, from 100 ms after the first sound on.
Played AfterSilence(const WavContents& wav)
{
    Played p;
    p.rate = wav.rate;
    const size_t frames = wav.channels ? wav.samples.size() / wav.channels : 0;
    size_t first = frames;
    for (size_t i = 0; i < frames; ++i)
        if (std::abs(wav.samples[i * wav.channels]) > 300) {
            first = i;
            break;
        }
    const size_t from = first + static_cast<size_t>(wav.rate / 10);
    const size_t to = std::min(frames, from + static_cast<size_t>(wav.rate / 2));
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        const double v = wav.samples[i * wav.channels];
        p.settled.push_back(v);
        sum += v * v;
    }
    p.rms = p.settled.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(p.settled.size()));
    return p;
}

// The report's line "  <label>: <value>", or "" without one.
std::string ReportValue(const std::string& out, const std::string& label)
{
    const std::string key = "\n  " + label + ":";
    const size_t at = out.find(key);
    if (at == std::string::npos)
        return "";
    const size_t from = out.find_first_not_of(' ', at + key.size());
    const size_t end = out.find('\n', from);
    return from == std::string::npos ? "" : out.substr(from, end == std::string::npos ? end : end - from);
}

// Whether `text` has the form of `pattern`, where '#' stands for one or
// more decimal digits and '@' for one or more hexadecimal ones.
bool Matches(const std::string& text, const std::string& pattern)
{
    size_t t = 0;
    for (char p : pattern) {
        if (p == '#' || p == '@') {
            const size_t start = t;
            while (t < text.size() && (p == '#' ? std::isdigit(static_cast<unsigned char>(text[t]))
                                                : std::isxdigit(static_cast<unsigned char>(text[t]))))
                ++t;
            if (t == start)
                return false;
        } else if (t >= text.size() || text[t++] != p) {
            return false;
        }
    }
    return t == text.size();
}

// A figure of the remote track: its value in `form`, or "n/a" with the
// library's answer when the library does not report it.
void ExpectFigure(const std::string& report, const std::string& label, const std::string& form)
{
    const std::string value = ReportValue(report, label);
    EXPECT_TRUE(Matches(value, form) || Matches(value, "n/a (the remote track's statistics answer 0x@)"))
        << label << ": '" << value << "'";
}

// Every figure of the report, each with its unit. `sent` is the count the
// report must give.
void ExpectReport(const std::string& report, uint64_t sent, const std::string& pcap, const std::string& wav)
{
    EXPECT_EQ(ReportValue(report, "sent"), std::to_string(sent) + " packets (engine A's session)") << report;
    EXPECT_TRUE(Matches(ReportValue(report, "received"), "# packets (engine B's session)")) << report;
    EXPECT_TRUE(Matches(ReportValue(report, "loss"), "#.# % (# lost of # expected)")) << report;
    ExpectFigure(report, "jitter", "# ms");
    ExpectFigure(report, "bit rate", "#.# kbit/s");
    ExpectFigure(report, "delay", "mean # ms, smallest # ms, largest # ms (capture to playback)");
    ExpectFigure(report, "late", "# packets (discarded after their playout time)");
    ExpectFigure(report, "discarded",
                 "# packets (# to catch up with a stream far ahead, # beyond the buffer), # ms of audio received and "
                 "not played, # ms more of it late");
    ExpectFigure(report, "concealed", "# ms (played in place of missing audio)");
    EXPECT_EQ(ReportValue(report, "capture file").rfind(pcap + " (", 0), 0u) << report;
    EXPECT_EQ(ReportValue(report, "WAV file").rfind(wav + " (", 0), 0u) << report;
}

// The report's capture-file line counts every packet in the file: RTP on
// the even ports, RTCP on the odd ones, audio and video.
void ExpectCaptureLine(const std::string& report, const std::string& path, const PcapContents& pcap)
{
    size_t rtcp = 0;
    for (const UdpDatagram& d : pcap.datagrams)
        rtcp += d.destinationPort % 2;
    const size_t all = pcap.datagrams.size();
    EXPECT_EQ(ReportValue(report, "capture file"), path + " (" + std::to_string(all) +
                                                       " packets: " + std::to_string(all - rtcp) + " RTP, " +
                                                       std::to_string(rtcp) + " RTCP)")
        << report;
}

struct CodecCase {
    const char* name;
    uint32_t payloadType;
    uint32_t frameTicks;
};

class ZeqCallCodec : public ::testing::TestWithParam<CodecCase> {};

TEST_P(ZeqCallCodec, SendsTheToneCapturesEveryPacketAndRecordsWhatWasPlayed)
{
    const CodecCase c = GetParam();
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const ProgramRun run =
        RunZeqCall(dir, {"--seconds", "2", "--codec", c.name, "--pcap", "out.pcap", "--wav", "out.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const PcapContents pcap = ReadPcap(dir.File("out.pcap"));
    ASSERT_EQ(pcap.error, "");
    EXPECT_EQ(pcap.linkType, 1u);
    std::vector<RtpHeader> rtp;
    for (const UdpDatagram& d : pcap.datagrams) {
        EXPECT_TRUE(d.destinationPort == 5004 || d.destinationPort == 5005) << d.destinationPort;
        // RTP from A to B; RTCP either way (B's receiver reports go back).
        const bool fromA = d.source == 0x7f000001u && d.destination == 0x7f000002u;
        const bool fromB = d.source == 0x7f000002u && d.destination == 0x7f000001u;
        EXPECT_TRUE(fromA || (fromB && d.destinationPort == 5005)) << d.source << " to " << d.destination;
        if (d.destinationPort == 5004)
            rtp.push_back(ReadRtp(d.payload));
    }
    ASSERT_GE(rtp.size(), 50u) << "a 20 ms packet at a time for two seconds";
    for (size_t i = 0; i < rtp.size(); ++i) {
        ASSERT_TRUE(rtp[i].valid) << i;
        EXPECT_EQ(rtp[i].version, 2u) << i;
        EXPECT_EQ(rtp[i].payloadType, c.payloadType) << i;
        EXPECT_EQ(rtp[i].ssrc, rtp[0].ssrc) << i;
        if (i > 0) {
            EXPECT_EQ((rtp[i].sequence - rtp[i - 1].sequence) & 0xFFFF, 1u) << i;
            EXPECT_EQ(rtp[i].timestamp - rtp[i - 1].timestamp, c.frameTicks) << i;
        }
    }

    const WavContents wav = ReadWav(dir.File("out.wav"));
    ASSERT_EQ(wav.error, "");
    ASSERT_GT(wav.rate, 0u);
    EXPECT_EQ(wav.channels, 1u);
    const Played played = AfterSilence(wav);
    ASSERT_GE(played.settled.size(), static_cast<size_t>(wav.rate / 4)) << "too little sound played";
    EXPECT_NEAR(StrongestFrequency(played.settled, played.rate, 400.0, 480.0), 440.0, 3.0);
    EXPECT_GT(played.rms, 0.25 * 32767.0 / std::sqrt(2.0) * 0.5) << "the tone plays at its level";

    EXPECT_NE(run.out.find("\nt=1s sent="), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nt=2s sent="), std::string::npos) << run.out;
    ExpectReport(run.out, rtp.size(), "out.pcap", "out.wav");
    ExpectCaptureLine(run.out, "out.pcap", pcap);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ZeqCallCodec,
                         ::testing::Values(CodecCase{"opus", 111, 960}, CodecCase{"pcmu", 0, 160},
                                           CodecCase{"pcma", 8, 160}),
                         [](const ::testing::TestParamInfo<CodecCase>& info) { return info.param.name; });

TEST(ZeqCallInput, AWavFileIsTheMicrophoneSignal)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // One second of 1000 Hz, stereo at 22050 Hz: the stand-in mixes and
    // resamples it, and loops it.
    const uint32_t rate = 22050;
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < rate; ++i) {
        const auto s = static_cast<int16_t>(8000.0 * std::sin(2.0 * kPi * 1000.0 * i / rate));
        samples.push_back(s);
        samples.push_back(s);
    }
    const std::vector<uint8_t> image = MakeWav(samples, rate, 2);
    std::ofstream(dir.File("tone.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

    const ProgramRun run = RunZeqCall(dir, {"--seconds", "2", "--input", "tone.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const WavContents wav = ReadWav(dir.File("received.wav"));
    ASSERT_EQ(wav.error, "");
    const Played played = AfterSilence(wav);
    ASSERT_GE(played.settled.size(), static_cast<size_t>(wav.rate / 4));
    EXPECT_NEAR(StrongestFrequency(played.settled, played.rate, 900.0, 1100.0), 1000.0, 3.0);
    EXPECT_TRUE(fs::exists(dir.File("call.pcap")));
}

// `seconds` of a sine of `hz`, on every channel.
std::vector<int16_t> Sine(double hz, uint32_t rate, uint16_t channels, double seconds)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < static_cast<uint32_t>(rate * seconds); ++i)
        samples.insert(samples.end(), channels, static_cast<int16_t>(8000.0 * std::sin(2.0 * kPi * hz * i / rate)));
    return samples;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(ZeqCallInput, ADataChunkThatClaimsMoreThanTheFileHoldsPlaysAsFarAsItGoesWithOneWarning)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // Half a second of 1000 Hz, mono at 16000 Hz (16000 bytes), whose data
    // chunk claims four times as much.
    std::vector<uint8_t> image = MakeWav(Sine(1000.0, 16000, 1, 0.5), 16000, 1);
    ASSERT_EQ(image.size(), 44u + 16000u);
    const uint32_t claimed = 64000;
    for (int i = 0; i < 4; ++i)
        image[40 + i] = static_cast<uint8_t>(claimed >> (8 * i));
    WriteBytes(dir.File("short.wav"), image);

    const ProgramRun run = RunZeqCall(dir, {"--seconds", "2", "--input", "short.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(Count(run.err, "zeq_call: warning:"), 1u) << run.err;
    EXPECT_NE(run.err.find("zeq_call: warning: short.wav's data chunk claims 64000 bytes but the file holds 16000"),
              std::string::npos)
        << run.err;
    const WavContents wav = ReadWav(dir.File("received.wav"));
    ASSERT_EQ(wav.error, "");
    const Played played = AfterSilence(wav);
    ASSERT_GE(played.settled.size(), static_cast<size_t>(wav.rate / 4));
    EXPECT_NEAR(StrongestFrequency(played.settled, played.rate, 900.0, 1100.0), 1000.0, 3.0);
}

TEST(ZeqCallInput, OnlyMonoOrStereoIsTaken)
{
    for (uint16_t channels : {3, 6, 8}) {
        SCOPED_TRACE(channels);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        WriteBytes(dir.File("many.wav"), MakeWav(Sine(1000.0, 16000, channels, 0.1), 16000, channels));
        const ProgramRun run = RunZeqCall(dir, {"--seconds", "1", "--input", "many.wav"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  "zeq_call: many.wav has " + std::to_string(channels) + " channels; only mono or stereo is taken\n");
        EXPECT_EQ(run.out, "");
    }
}

// A rate the reader does not take is refused naming the range it takes; an
// input that never ends (/dev/zero) is refused from its first bytes rather
// than read into memory up to the size limit first.
TEST(ZeqCallInput, ARateOutOfRangeOrAnEndlessInputIsRefusedNamingWhatIsTaken)
{
    const struct {
        std::string input;
        uint32_t rate; // of the WAV file written, 0 for none
    } cases[] = {{"slow.wav", 999}, {"fast.wav", 384001}, {"/dev/zero", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        if (c.rate != 0)
            WriteBytes(dir.File(c.input), MakeWav(Sine(100.0, c.rate, 1, 0.1), c.rate, 1));
        const ProgramRun run = RunZeqCall(dir, {"--seconds", "1", "--input", c.input});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "zeq_call: " + c.input + " is no 16-bit PCM WAV file with samples at 1,000 to 384,000 Hz\n");
        EXPECT_EQ(run.out, "");
        // Far below the 1 GiB the size limit would let it hold.
        EXPECT_LT(run.maxRssKb, 256 * 1024) << "KiB held";
    }
}

TEST(ZeqCallErrors, ABadCommandLineOrFileEndsTheProgramWithAMessage)
{
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message; // part of standard error
    } cases[] = {
        {{"--loud"}, 2, "unknown option '--loud'"},
        {{"--seconds", "0"}, 2, "--seconds takes a whole number"},
        {{"--seconds", "2.5"}, 2, "--seconds takes a whole number"},
        {{"--seconds"}, 2, "--seconds needs a value"},
        {{"--codec", "g729"}, 2, "--codec takes opus, pcmu or pcma, not 'g729'"},
        {{"--pcap", "no-such-directory/call.pcap"}, 1, "cannot write no-such-directory/call.pcap: No such file"},
        {{"--wav", "no-such-directory/received.wav"}, 1, "cannot write no-such-directory/received.wav: No such file"},
        {{"--input", "missing.wav"}, 1, "cannot read missing.wav: No such file or directory"},
        {{"--input", "notes.txt"}, 1, "notes.txt is no 16-bit PCM WAV file"},
        {{"--y4m", "out.y4m"}, 2, "--y4m needs --video"},
        {{"--video-layer", "high"}, 2, "--video-layer needs --video"},
        {{"--video", "--video-layer", "middle"}, 2, "--video-layer takes low or high, not 'middle'"},
        {{"--video", "--y4m", "no-such-directory/out.y4m"}, 1, "no-such-directory/out.y4m"},
        {{"--srtp", "rot13"},
         2,
         "--srtp takes aes128-sha1-80, aes128-sha1-32, null-sha1-80, null-sha1-32, "
         "aes128-gcm or aes256-gcm, not 'rot13'"},
        {{"--srtp-key-out", "key.txt"}, 2, "--srtp-key-out needs --srtp"},
        {{"--srtp", "--srtp-key-out", "no-such-directory/key.txt"},
         1,
         "cannot write no-such-directory/key.txt: No such file"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        std::ofstream(dir.File("notes.txt")) << "these are not samples\n";
        const ProgramRun run = RunZeqCall(dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("usage: zeq_call") != std::string::npos, c.exitCode == 2) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The number after `label` in `text` ("frames received 29," gives 29); -1
// when there is none.
long NumberAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos)
        return -1;
    return std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

TEST(ZeqCallVideo, TheCameraReachesEngineBAndItsPicturesAreWrittenAsY4M)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const ProgramRun run = RunZeqCall(dir, {"--seconds", "2", "--video", "--y4m", "out.y4m", "--pcap", "out.pcap"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const std::vector<uint8_t> y4m = ReadFile(dir.File("out.y4m"));
    const auto headerEnd = std::find(y4m.begin(), y4m.end(), uint8_t('\n'));
    ASSERT_NE(headerEnd, y4m.end());
    const std::string header(y4m.begin(), headerEnd);
    EXPECT_EQ(header.rfind("YUV4MPEG2 ", 0), 0u) << header;
    for (const char* field : {" W320", " H180", " C420jpeg"})
        EXPECT_NE((header + " ").find(std::string(field) + " "), std::string::npos) << field << " in " << header;
    const size_t headerSize = header.size() + 1;
    constexpr size_t kFrameSize = 6 + 320 * 180 * 3 / 2;
    ASSERT_EQ((y4m.size() - headerSize) % kFrameSize, 0u) << y4m.size();
    const size_t frames = (y4m.size() - headerSize) / kFrameSize;
    ASSERT_GE(frames, 2u);
    for (size_t i = 0; i < frames; ++i)
        ASSERT_EQ(std::string(y4m.begin() + static_cast<long>(headerSize + i * kFrameSize),
                              y4m.begin() + static_cast<long>(headerSize + i * kFrameSize + 6)),
                  "FRAME\n")
            << i;
    const auto luma = [&](size_t i) {
        const auto begin = y4m.begin() + static_cast<long>(headerSize + i * kFrameSize + 6);
        return std::vector<uint8_t>(begin, begin + 320 * 180);
    };
    EXPECT_NE(luma(0), luma(frames - 1)) << "the pattern moves";
    // The header's rate is the rate the pictures came at, so that the file
    // lasts as long as the call.
    const long rateNumerator = NumberAfter(header, " F");
    const long rateDenominator = NumberAfter(header, " F" + std::to_string(rateNumerator) + ":");
    ASSERT_GT(rateNumerator, 0) << header;
    ASSERT_GT(rateDenominator, 0) << header;
    const double rate = static_cast<double>(rateNumerator) / rateDenominator;
    EXPECT_NEAR(static_cast<double>(frames) / rate, 2.0, 3.0 / rate) << header << ", " << frames << " pictures";
    EXPECT_NE(run.out.find("pictures at " + std::to_string(rateNumerator) + ":" + std::to_string(rateDenominator) +
                           " frames/s"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(NumberAfter(run.out, "frames received "), static_cast<long>(frames)) << run.out;
    EXPECT_EQ(NumberAfter(run.out, "picture loss "), 0) << run.out;
    EXPECT_GE(NumberAfter(run.out, "frames sent "), static_cast<long>(frames)) << run.out;

    // The video packets on their own port pair, as H.264 of payload type 98.
    const PcapContents pcap = ReadPcap(dir.File("out.pcap"));
    ASSERT_EQ(pcap.error, "");
    size_t audio = 0;
    size_t video = 0;
    for (const UdpDatagram& d : pcap.datagrams) {
        if (d.destinationPort == 5004) {
            ++audio;
        } else if (d.destinationPort == 5006) {
            ++video;
            const RtpHeader rtp = ReadRtp(d.payload);
            ASSERT_TRUE(rtp.valid);
            EXPECT_EQ(rtp.payloadType, 98u);
        } else {
            EXPECT_TRUE(d.destinationPort == 5005 || d.destinationPort == 5007) << d.destinationPort;
        }
    }
    EXPECT_GE(audio, 50u);
    EXPECT_GE(video, frames);
    ExpectCaptureLine(run.out, "out.pcap", pcap);
}

// Pictures written where the file cannot seek (a pipe, as in `--y4m
// /dev/stdout | ffplay -`) carry the rate asked of the listened layer in
// their header, which cannot be rewritten at the end; the text goes to
// standard error, so that the pipe holds the pictures alone.
TEST(ZeqCallVideo, APictureFileThatCannotSeekCarriesTheRateAskedOfTheLayer)
{
    const struct {
        const char* layer;
        uint32_t width;
        uint32_t height;
        const char* rate;
    } cases[] = {{"low", 320, 180, "15:1"}, {"high", 640, 360, "30:1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const ProgramRun run = RunProgramIntoPipe(
            ZEQ_CALL_PATH, dir, {"--seconds", "2", "--video", "--video-layer", c.layer, "--y4m", "/dev/stdout"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string header =
            "YUV4MPEG2 W" + std::to_string(c.width) + " H" + std::to_string(c.height) + " F" + c.rate + " ";
        ASSERT_EQ(run.out.compare(0, header.size(), header), 0) << run.out.substr(0, 80);
        const size_t headerSize = run.out.find('\n') + 1;
        const size_t frameSize = 6 + size_t{c.width} * c.height * 3 / 2;
        ASSERT_EQ((run.out.size() - headerSize) % frameSize, 0u) << run.out.size();
        const size_t frames = (run.out.size() - headerSize) / frameSize;
        EXPECT_GE(frames, 1u);
        EXPECT_EQ(run.out.compare(headerSize, 6, "FRAME\n"), 0);
        EXPECT_NE(run.err.find("Call running for 2 s"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Y4M file:     /dev/stdout (" + std::to_string(frames) + " pictures at " + c.rate +
                               " frames/s as asked of the camera, 0 of another size not written)"),
                  std::string::npos)
            << run.err;
    }
}

// The camera sends its two layers as two RTP streams that a reader of the
// capture file tells apart by SSRC, each numbered on its own, the high one
// at up to twice the low one's rate; engine B renders the layer it listens to,
// and the report names each stream as the file has it.
TEST(ZeqCallVideo, TheCameraSendsTwoLayersAndBRendersTheOneItListensTo)
{
    const struct {
        const char* layer;
        size_t listened;
        const char* width;
        const char* height;
    } cases[] = {{"low", 0, " W320", " H180"}, {"high", 1, " W640", " H360"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const ProgramRun run = RunZeqCall(
            dir, {"--seconds", "2", "--video", "--video-layer", c.layer, "--y4m", "out.y4m", "--pcap", "out.pcap"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const PcapContents pcap = ReadPcap(dir.File("out.pcap"));
        ASSERT_EQ(pcap.error, "");
        struct Stream {
            uint32_t ssrc = 0;
            uint32_t lastSequence = 0;
            long frames = 0;
        };
        std::vector<Stream> streams;
        for (const UdpDatagram& d : pcap.datagrams) {
            if (d.destinationPort != 5006)
                continue;
            const RtpHeader rtp = ReadRtp(d.payload);
            ASSERT_TRUE(rtp.valid);
            auto it = std::find_if(streams.begin(), streams.end(), [&](const Stream& s) { return s.ssrc == rtp.ssrc; });
            if (it == streams.end()) {
                streams.push_back({rtp.ssrc, rtp.sequence, 0});
                it = streams.end() - 1;
            } else {
                EXPECT_EQ((it->lastSequence + 1) & 0xFFFF, rtp.sequence) << "stream " << (it - streams.begin());
                it->lastSequence = rtp.sequence;
            }
            if (d.payload.size() > 1 && (d.payload[1] & 0x80) != 0)
                ++it->frames;
        }
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_GE(streams[0].frames, 10);
        // The high layer takes every picture the camera gives, the low one
        // every other at most (fewer from a camera slowed by a loaded
        // machine, whose pictures the low layer still takes at its rate).
        EXPECT_GE(streams[1].frames, streams[0].frames) << "the high layer at the camera's rate";
        EXPECT_LE(streams[1].frames * 10, streams[0].frames * 23 + 20) << "the low layer at half of it";
        for (size_t i = 0; i < streams.size(); ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "video stream %zu: SSRC 0x%08x, %ld frames", i + 1, streams[i].ssrc,
                          streams[i].frames);
            EXPECT_NE(run.out.find(line), std::string::npos) << line << " in " << run.out;
        }
        EXPECT_NE(run.out.find(", rendered by engine B"), std::string::npos) << run.out;
        const std::vector<uint8_t> y4m = ReadFile(dir.File("out.y4m"));
        const std::string header(y4m.begin(), std::find(y4m.begin(), y4m.end(), uint8_t('\n')));
        EXPECT_NE((header + " ").find(std::string(c.width) + " "), std::string::npos) << header;
        EXPECT_NE((header + " ").find(std::string(c.height) + " "), std::string::npos) << header;
        const long rendered = NumberAfter(run.out, "frames received ");
        EXPECT_LE(rendered, streams[c.listened].frames) << run.out;
        EXPECT_GE(rendered, streams[c.listened].frames - 3) << run.out;
        EXPECT_EQ(NumberAfter(run.out, "frames sent "), streams[c.listened].frames) << run.out;
    }
}

// The library's lines the example printed: "library warning: ..." and
// "library error: ...".
std::vector<std::string> LibraryLines(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("library warning: ", 0) == 0 || line.rfind("library error: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The RTP payloads (after the 12-byte header) of a capture's RTP packets.
std::vector<std::vector<uint8_t>> RtpPayloads(const PcapContents& pcap)
{
    std::vector<std::vector<uint8_t>> payloads;
    for (const UdpDatagram& d : pcap.datagrams)
        if (d.destinationPort == 5004 && d.payload.size() > 12)
            payloads.emplace_back(d.payload.begin() + 12, d.payload.end());
    return payloads;
}

std::vector<uint8_t> Base64Decoded(const std::string& text)
{
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t value = digits.find(c);
        if (value == std::string::npos)
            break;
        bits = bits << 6 | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return bytes;
}

bool Holds(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The receiving side of one SRTP session under `key` (AES_CM_128_HMAC_SHA1_80),
// as a decoder given the key file would hold it.
class SrtpReader {
public:
    explicit SrtpReader(std::vector<uint8_t> key) : m_key(std::move(key))
    {
        // Once: a second srtp_init in a process answers a failure.
        static const bool started = srtp_init() == srtp_err_status_ok;
        if (m_key.size() != 30 || !started)
            return;
        srtp_policy_t policy{};
        srtp_crypto_policy_set_rtp_default(&policy.rtp);
        srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
        policy.ssrc.type = ssrc_any_inbound;
        policy.key = m_key.data();
        policy.window_size = 128;
        if (srtp_create(&m_session, &policy) != srtp_err_status_ok)
            m_session = nullptr;
    }
    ~SrtpReader()
    {
        if (m_session)
            (void)srtp_dealloc(m_session);
    }
    SrtpReader(const SrtpReader&) = delete;
    SrtpReader& operator=(const SrtpReader&) = delete;

    // `packet` made plain in place; false when it does not pass.
    bool Unprotect(std::vector<uint8_t>& packet, bool rtcp)
    {
        int length = static_cast<int>(packet.size());
        if (!m_session ||
            (rtcp ? srtp_unprotect_rtcp : srtp_unprotect)(m_session, packet.data(), &length) != srtp_err_status_ok)
            return false;
        packet.resize(static_cast<size_t>(length));
        return true;
    }

private:
    std::vector<uint8_t> m_key;
    srtp_t m_session = nullptr;
};

// Each RTP packet of `pcap` unprotected with `key`; empty when one fails.
std::vector<std::vector<uint8_t>> Unprotected(const PcapContents& pcap, std::vector<uint8_t> key)
{
    std::vector<std::vector<uint8_t>> plain;
    SrtpReader reader(std::move(key));
    for (const UdpDatagram& d : pcap.datagrams) {
        if (d.destinationPort != kAudioRtpPort)
            continue;
        std::vector<uint8_t> packet = d.payload;
        if (!reader.Unprotect(packet, false))
            return {};
        plain.push_back(std::move(packet));
    }
    return plain;
}

// The keys of a key file, one a line, decoded.
std::vector<std::vector<uint8_t>> KeyLines(const std::string& text)
{
    std::vector<std::vector<uint8_t>> keys;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        keys.push_back(Base64Decoded(line));
    return keys;
}

// Whether `packet` reads as a plain RTCP compound: packets of version 2
// whose lengths fill it exactly. SRTCP leaves only the first header in the
// clear and adds an index and a tag of 14 bytes, which no length fills.
bool PlainRtcpCompound(const std::vector<uint8_t>& packet)
{
    size_t at = 0;
    while (at + 4 <= packet.size()) {
        if (packet[at] >> 6 != 2)
            return false;
        at += 4 * (Be16(&packet[at + 2]) + 1);
    }
    return at == packet.size();
}

// An SRTP call: the capture holds no payload that the same call without
// SRTP sent, the written key unprotects every packet, B still plays the
// tone, and the key is nowhere but in the file asked for.
TEST(ZeqCallSrtp, TheCaptureHoldsNoPlainPayloadAndTheToneStillPlays)
{
    TempDir plainDir;
    TempDir srtpDir;
    ASSERT_FALSE(plainDir.Path().empty());
    ASSERT_FALSE(srtpDir.Path().empty());
    const ProgramRun plain = RunZeqCall(plainDir, {"--seconds", "2"});
    ASSERT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    const ProgramRun srtp = RunZeqCall(srtpDir, {"--seconds", "2", "--srtp", "--srtp-key-out", "key.txt"});
    ASSERT_EQ(srtp.exitCode, 0) << srtp.out << srtp.err;
    EXPECT_NE(srtp.out.find("protected with SRTP both ways, AES_CM_128_HMAC_SHA1_80,"), std::string::npos) << srtp.out;
    EXPECT_EQ(LibraryLines(srtp.err).size(), LibraryLines(plain.err).size()) << srtp.err;

    const PcapContents plainPcap = ReadPcap(plainDir.File("call.pcap"));
    const PcapContents srtpPcap = ReadPcap(srtpDir.File("call.pcap"));
    ASSERT_EQ(plainPcap.error, "");
    ASSERT_EQ(srtpPcap.error, "");
    const std::vector<uint8_t> srtpBytes = ReadFile(srtpDir.File("call.pcap"));
    size_t searched = 0;
    for (const std::vector<uint8_t>& payload : RtpPayloads(plainPcap)) {
        if (payload.size() < 16)
            continue;
        ++searched;
        EXPECT_FALSE(Holds(srtpBytes, std::vector<uint8_t>(payload.begin(), payload.begin() + 16)))
            << "an encoded frame of the plain call in the SRTP capture";
    }
    EXPECT_GE(searched, 50u);
    const auto srtpPayloads = RtpPayloads(srtpPcap);
    ASSERT_GE(srtpPayloads.size(), 50u);
    for (const UdpDatagram& d : srtpPcap.datagrams) {
        if (d.destinationPort == 5004) {
            EXPECT_EQ(ReadRtp(d.payload).payloadType, 111u) << "the header stays readable";
        }
    }

    const Played played = AfterSilence(ReadWav(srtpDir.File("received.wav")));
    ASSERT_GE(played.settled.size(), static_cast<size_t>(played.rate / 4)) << "too little sound played";
    EXPECT_NEAR(StrongestFrequency(played.settled, played.rate, 400.0, 480.0), 440.0, 3.0);

    const std::string keyText = ReadText(srtpDir.File("key.txt"));
    ASSERT_EQ(keyText.size(), 82u) << "two keys of 30 bytes in base64, each with a line end";
    const std::vector<uint8_t> key = Base64Decoded(keyText.substr(0, 40));
    ASSERT_EQ(key.size(), 30u);
    const auto unprotected = Unprotected(srtpPcap, key);
    ASSERT_EQ(unprotected.size(), srtpPayloads.size()) << "every packet passes with the written key";
    for (size_t i = 0; i < unprotected.size(); ++i)
        EXPECT_EQ(unprotected[i].size() + 10, srtpPayloads[i].size() + 12) << "the 80-bit tag, " << i;
    const std::vector<uint8_t> backKey = Base64Decoded(keyText.substr(41, 40));
    ASSERT_EQ(backKey.size(), 30u);
    for (size_t line = 0; line < 2; ++line) {
        const std::vector<uint8_t>& lineKey = line == 0 ? key : backKey;
        const std::vector<uint8_t> keyPart(lineKey.begin(), lineKey.begin() + 8);
        const std::vector<uint8_t> textPart(keyText.begin() + 41 * line, keyText.begin() + 41 * line + 12);
        for (const char* name : {"call.pcap", "received.wav", "stdout.txt", "stderr.txt"}) {
            const std::vector<uint8_t> bytes = ReadFile(srtpDir.File(name));
            EXPECT_FALSE(Holds(bytes, keyPart)) << name << ", key " << line;
            EXPECT_FALSE(Holds(bytes, textPart)) << name << ", key " << line;
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(plainDir.Path()), fs::directory_iterator{}),
              std::distance(fs::directory_iterator(srtpDir.Path()), fs::directory_iterator{}) - 1)
        << "one file more, the key asked for";
}

// An SRTP call with video over a lossy network, so that engine B sends
// reports, NACKs and picture-loss indications back: every datagram of the
// capture, both ways and on every port, passes only under the key of its
// direction, no RTCP reads as a plain compound, and no CNAME is in the clear.
TEST(ZeqCallSrtp, EveryDatagramBothWaysIsProtectedUnderTheKeyOfItsDirection)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const ProgramRun run = RunZeqCall(
        dir, {"--seconds", "3", "--video", "--srtp", "--srtp-key-out", "key.txt", "--loss", "5", "--seed", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Media and RTCP are protected with SRTP both ways, AES_CM_128_HMAC_SHA1_80, under a key "
                           "per direction of this call only.\n"),
              std::string::npos)
        << run.out;
    const std::vector<std::vector<uint8_t>> keys = KeyLines(ReadText(dir.File("key.txt")));
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_NE(keys[0], keys[1]) << "a key per direction";
    const PcapContents pcap = ReadPcap(dir.File("call.pcap"));
    ASSERT_EQ(pcap.error, "");

    // One reader per direction and port, as each receiving session holds.
    std::map<std::pair<bool, uint32_t>, std::unique_ptr<SrtpReader>> readers;
    std::map<std::pair<bool, uint32_t>, size_t> counts;
    for (const UdpDatagram& d : pcap.datagrams) {
        const bool fromA = d.source == 0x7f000001u;
        ASSERT_EQ(d.source, fromA ? 0x7f000001u : 0x7f000002u);
        const bool rtcp = d.destinationPort % 2 == 1;
        const auto where = std::make_pair(fromA, d.destinationPort);
        ++counts[where];
        auto& reader = readers[where];
        if (!reader)
            reader = std::make_unique<SrtpReader>(keys[fromA ? 0 : 1]);
        SCOPED_TRACE(std::string(fromA ? "A to B" : "B to A") + ", port " + std::to_string(d.destinationPort));
        if (rtcp) {
            EXPECT_FALSE(PlainRtcpCompound(d.payload)) << "an RTCP packet in the clear";
        }
        std::vector<uint8_t> wrongKey = d.payload;
        EXPECT_FALSE(SrtpReader(keys[fromA ? 1 : 0]).Unprotect(wrongKey, rtcp)) << "passes under the other key";
        std::vector<uint8_t> packet = d.payload;
        ASSERT_TRUE(reader->Unprotect(packet, rtcp)) << "not SRTP under its direction's key ";
        if (rtcp) {
            EXPECT_TRUE(PlainRtcpCompound(packet)) << "made plain, a compound";
        }
    }
    const std::vector<uint8_t> bytes = ReadFile(dir.File("call.pcap"));
    for (const std::string cname : {"engine-a@127.0.0.1", "engine-b@127.0.0.2"})
        EXPECT_FALSE(Holds(bytes, std::vector<uint8_t>(cname.begin(), cname.end()))) << cname;
    size_t fromB = 0;
    for (const auto& [where, count] : counts)
        fromB += where.first ? 0 : count;
    EXPECT_GE(counts[std::make_pair(true, kAudioRtpPort)], 1u);
    EXPECT_GE(counts[std::make_pair(true, uint32_t{5006})], 1u);
    EXPECT_GE(fromB, 1u) << "engine B's RTCP is in the capture";
}

// A normal call ends clean: no library warning or error, audio only and
// with video, and so no summary of library lines.
// Under SRTP a duplicated RTCP packet is refused as a replay. That is no
// RTP packet delivered and refused, so a call whose network duplicates
// packets is still good and exits 0 (seeds 1 and 9 duplicate RTCP of A's).
TEST(ZeqCallSrtp, ADuplicatedRtcpPacketRefusedAsAReplayLeavesTheCallGood)
{
    std::vector<std::future<ProgramRun>> runs;
    for (const char* seed : {"1", "9"})
        runs.push_back(std::async(std::launch::async, [seed] {
            TempDir dir;
            return RunZeqCall(dir, {"--srtp", "--duplicate", "3", "--seed", seed});
        }));
    for (std::future<ProgramRun>& run : runs) {
        const ProgramRun done = run.get();
        EXPECT_EQ(done.exitCode, 0) << done.out << done.err;
        EXPECT_EQ(done.err.find("the transport carried"), std::string::npos) << done.err;
    }
}

TEST(ZeqCallClean, ANormalCallLeavesNoLibraryWarning)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--seconds", "3"}, std::vector<std::string>{"--video", "--seconds", "3"}}) {
        SCOPED_TRACE(args.size() == 2 ? "zeq_call --seconds 3" : "zeq_call --video --seconds 3");
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const ProgramRun run = RunZeqCall(dir, args);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        for (const std::string& line : LibraryLines(run.err))
            ADD_FAILURE() << "a library line a normal call must not leave: " << line;
        EXPECT_EQ(NumberAfter(run.out, "The library wrote "), -1) << run.out;
    }
}

// The Y4M header's rate: a whole number near one, else thousandths reduced.
// A short call over a lossy network: it runs to the end, the capture file
// holds what engine A sent (and what B sent back, from B's address on the
// RTCP port), and engine B's session received fewer packets than that.
TEST(ZeqCallImpaired, ALossyCallRunsAndBReceivesFewerPacketsThanTheCaptureHolds)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const ProgramRun run = RunZeqCall(dir, {"--seconds", "2", "--pcap", "out.pcap", "--wav", "out.wav", "--loss", "20",
                                            "--reorder", "5", "--duplicate", "2", "--jitter", "30", "--seed", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const PcapContents pcap = ReadPcap(dir.File("out.pcap"));
    ASSERT_EQ(pcap.error, "");
    uint64_t sentRtp = 0;
    size_t fromA = 0;
    for (const UdpDatagram& d : pcap.datagrams) {
        const bool isFromA = d.source == 0x7f000001u;
        fromA += isFromA;
        EXPECT_EQ(d.destination, isFromA ? 0x7f000002u : 0x7f000001u);
        EXPECT_TRUE(isFromA || d.source == 0x7f000002u) << d.source;
        EXPECT_TRUE(isFromA || d.destinationPort == 5005) << "engine B sends RTCP only, port " << d.destinationPort;
        sentRtp += isFromA && d.destinationPort == 5004;
    }
    ASSERT_GE(sentRtp, 50u);
    ExpectReport(run.out, sentRtp, "out.pcap", "out.wav");
    ExpectCaptureLine(run.out, "out.pcap", pcap);
    const uint64_t received = std::stoull(ReportValue(run.out, "received"));
    EXPECT_LT(received, sentRtp) << run.out;
    EXPECT_GT(received, sentRtp / 2) << run.out;
    EXPECT_EQ(ReportValue(run.out, "network"),
              "loss 20 %, reorder 5 %, duplicate 2 %, delay 0 ms, jitter 30 ms, seed 1 (each way, per packet)");
    EXPECT_TRUE(Matches(ReportValue(run.out, "A to B"), "# packets sent, # lost, # reordered, # duplicated"))
        << run.out;
    EXPECT_TRUE(Matches(ReportValue(run.out, "B to A"), "# packets sent, # lost, # reordered, # duplicated"))
        << run.out;
    EXPECT_EQ(ReportValue(run.out, "A to B").rfind(std::to_string(fromA) + " packets sent, ", 0), 0u) << run.out;
    EXPECT_EQ(
        ReportValue(run.out, "B to A").rfind(std::to_string(pcap.datagrams.size() - fromA) + " packets sent, ", 0), 0u)
        << run.out;
}

// A lossy video call mends what it can: engine B asks again for the video
// packets it misses (NACKs from B's address on the video RTCP port) and A
// re-sends them as retransmissions of a stream of their own, each naming
// a packet the listened layer sent before. Counts only, no timing: with a
// fifth of the packets lost, B misses some in any run.
TEST(ZeqCallImpaired, AVideoCallAsksForWhatItMissesAndTheSenderResendsIt)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const ProgramRun run =
        RunZeqCall(dir, {"--seconds", "3", "--video", "--pcap", "out.pcap", "--loss", "20", "--seed", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const PcapContents pcap = ReadPcap(dir.File("out.pcap"));
    ASSERT_EQ(pcap.error, "");
    constexpr uint32_t kRetransmission = 99;
    std::map<uint32_t, std::set<uint32_t>> sent; // sequences by media SSRC, as they went
    size_t retransmissions = 0;
    size_t nacks = 0;
    for (const UdpDatagram& d : pcap.datagrams) {
        if (d.destinationPort == 5007 && d.source == 0x7f000002u && d.payload.size() >= 16 && d.payload[1] == 205 &&
            (d.payload[0] & 0x1F) == 1)
            ++nacks;
        if (d.destinationPort != 5006)
            continue;
        const RtpHeader rtp = ReadRtp(d.payload);
        ASSERT_TRUE(rtp.valid);
        if (rtp.payloadType != kRetransmission) {
            sent[rtp.ssrc].insert(rtp.sequence);
            continue;
        }
        ++retransmissions;
        EXPECT_EQ(sent.count(rtp.ssrc), 0u) << "a stream of its own";
        ASSERT_GE(d.payload.size(), 14u);
        const uint32_t original = uint32_t{d.payload[12]} << 8 | d.payload[13];
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const auto& s) { return s.second.count(original); }))
            << "re-sends packet " << original << ", which was sent before";
    }
    EXPECT_GT(nacks, 0u) << run.out;
    EXPECT_GT(retransmissions, 0u) << run.out;
    const std::string line = ReportValue(run.out, "retransmits");
    EXPECT_EQ(line.rfind(std::to_string(nacks) + " NACKs sent by engine B, ", 0), 0u) << line;
    EXPECT_NE(line.find(", " + std::to_string(retransmissions) + " packets re-sent"), std::string::npos) << line;
    EXPECT_TRUE(Matches(ReportValue(run.out, "frozen"), "at most # ms between two pictures engine B rendered"))
        << run.out;
    EXPECT_GT(NumberAfter(run.out, "frames received "), 0) << run.out;
}

TEST(ZeqCallReport, TheY4mRateIsAWholeNumberOrAReducedRatio)
{
    const struct {
        double perSecond;
        uint32_t numerator;
        uint32_t denominator;
    } cases[] = {{30.0, 30, 1}, {29.6, 30, 1}, {30.4, 30, 1}, {15.1, 15, 1},
                 {14.5, 29, 2}, {7.3, 73, 10}, {0.5, 1, 2},   {0.0001, 1, 1000}};
    for (const auto& c : cases) {
        uint32_t numerator = 0;
        uint32_t denominator = 0;
        zeqcall::Y4mRate(c.perSecond, numerator, denominator);
        EXPECT_EQ(numerator, c.numerator) << c.perSecond;
        EXPECT_EQ(denominator, c.denominator) << c.perSecond;
    }
}

// The report's and the progress line's forms with the remote track's
// figures and without them.
TEST(ZeqCallReport, NamesEachFigureWithItsUnitOrWhyItIsMissing)
{
    zeqcall::CallOutcome outcome;
    outcome.codecName = "opus";
    outcome.seconds = 3;
    outcome.pcapPath = "a.pcap";
    outcome.wavPath = "b.wav";
    zeqcall::CallFigures& f = outcome.figures;
    f.sent = 150;
    f.received = 149;
    f.lost = 1;
    f.trackAnswer = ZEQ_S_OK;
    f.bitRate = 31800;
    f.jitterMs = 1;
    f.delayLastMs = 62;
    f.delayMeanMs = 61;
    f.delayMinMs = 60;
    f.delayMaxMs = 65;
    outcome.rtpCarried = 150;
    outcome.rtpDelivered = 150;
    outcome.refusedRtp = 1;
    outcome.playedRate = 48000;
    outcome.playedChannels = 1;
    outcome.playedFrames = 144000;
    f.lateDiscarded = 4;
    f.concealedMs = 120;
    f.caughtUpDiscarded = 30;
    f.beyondBuffer = 2;
    f.discardedMs = 640;
    f.lateMs = 80;
    EXPECT_EQ(f.ProgressLine(3),
              "t=3s sent=150 received=149 loss=0.7% jitter=1ms bitrate=31.8kbit/s delay=62ms late=4 concealed=120ms");
    const std::string report = "\n" + zeqcall::CallReport(outcome);
    ExpectReport(report, 150, "a.pcap", "b.wav");
    EXPECT_EQ(ReportValue(report, "jitter"), "1 ms");
    EXPECT_EQ(ReportValue(report, "late"), "4 packets (discarded after their playout time)");
    EXPECT_EQ(ReportValue(report, "concealed"), "120 ms (played in place of missing audio)");
    EXPECT_EQ(ReportValue(report, "discarded"), "32 packets (30 to catch up with a stream far ahead, 2 beyond the "
                                                "buffer), 640 ms of audio received and not played, 80 ms more of it "
                                                "late");
    EXPECT_EQ(ReportValue(report, "bit rate"), "31.8 kbit/s");
    EXPECT_EQ(ReportValue(report, "delay"), "mean 61 ms, smallest 60 ms, largest 65 ms (capture to playback)");
    EXPECT_EQ(ReportValue(report, "loss"), "0.7 % (1 lost of 150 expected)");
    // Copies are received but not expected: each sequence number counts once.
    f.duplicates = 9;
    EXPECT_EQ(ReportValue("\n" + zeqcall::CallReport(outcome), "loss"), "0.7 % (1 lost of 141 expected)");
    f.duplicates = 0;
    EXPECT_EQ(ReportValue(report, "WAV file"), "b.wav (48000 Hz, 1 channel, 3.00 s played)");
    EXPECT_EQ(zeqcall::CallCountMismatch(outcome), "");

    f.trackAnswer = ZEQ_E_NOTIMPL;
    EXPECT_EQ(f.ProgressLine(3),
              "t=3s sent=150 received=149 loss=0.7% jitter=n/a bitrate=n/a delay=n/a late=n/a concealed=n/a");
    const std::string without = "\n" + zeqcall::CallReport(outcome);
    ExpectReport(without, 150, "a.pcap", "b.wav");
    EXPECT_EQ(ReportValue(without, "delay"), "n/a (the remote track's statistics answer 0x46004004)");

    outcome.refusedRtp = 0;
    EXPECT_EQ(zeqcall::CallCountMismatch(outcome),
              "the transport carried 150 RTP packets and delivered 150 (0 refused by engine B), but engine A's session "
              "counts 150 sent and engine B's session 149 received");
    EXPECT_EQ(ReportValue(report, "network"), "") << "no network lines for a network that impairs nothing";

    // What the network was asked to do and did, each way; packets it lost
    // are no mismatch.
    outcome.network = {5, 4, 2, 0, 30, 1};
    outcome.toB = {150, 8, 6, 3};
    outcome.toA = {4, 1, 0, 0};
    outcome.rtpDelivered = 145;
    outcome.refusedRtp = 0;
    f.received = 145;
    const std::string impaired = "\n" + zeqcall::CallReport(outcome);
    EXPECT_EQ(ReportValue(impaired, "network"),
              "loss 5 %, reorder 4 %, duplicate 2 %, delay 0 ms, jitter 30 ms, seed 1 (each way, per packet)");
    EXPECT_EQ(ReportValue(impaired, "A to B"), "150 packets sent, 8 lost, 6 reordered, 3 duplicated");
    EXPECT_EQ(ReportValue(impaired, "B to A"), "4 packets sent, 1 lost, 0 reordered, 0 duplicated");
    EXPECT_EQ(zeqcall::CallCountMismatch(outcome), "");

    // With the capture's tap at the receiver: how long the receiving
    // sessions took over their packets, each way, audio and video apart.
    EXPECT_EQ(ReportValue(impaired, "hand-over"), "") << "nothing of it for a capture at the sender";
    outcome.captureAtReceiver = true;
    outcome.audioToB = {145, 412};
    const char* const measured = " (from the capture's stamp to the return of the receiving session's call)";
    EXPECT_EQ(ReportValue("\n" + zeqcall::CallReport(outcome), "hand-over"),
              std::string("audio at most 412 us over 145 RTP packets A to B, no RTP B to A") + measured);
    outcome.video = true;
    outcome.videoToB = {300, 950};
    outcome.videoToA = {2, 40};
    EXPECT_EQ(ReportValue("\n" + zeqcall::CallReport(outcome), "hand-over"),
              std::string("audio at most 412 us over 145 RTP packets A to B, no RTP B to A; video at most 950 us over "
                          "300 RTP packets A to B, at most 40 us over 2 RTP packets B to A") +
                  measured);
}

// RFC 3550 interarrival jitter of the audio RTP that crossed to engine B,
// from each packet's time in the capture file, in ms.
double CaptureJitterMs(const PcapContents& pcap, double clock)
{
    InterarrivalJitter jitter;
    const UdpDatagram* first = nullptr;
    uint32_t firstTimestamp = 0;
    for (const UdpDatagram& d : pcap.datagrams) {
        if (d.destinationPort != kAudioRtpPort)
            continue;
        const RtpHeader rtp = ReadRtp(d.payload);
        if (!rtp.valid)
            continue;
        if (!first) {
            first = &d;
            firstTimestamp = rtp.timestamp;
        }
        const double arrival = SecondsSince(d, *first);
        jitter.Add(arrival, static_cast<int32_t>(rtp.timestamp - firstTimestamp), clock);
    }
    return jitter.Units() * 1000.0 / clock;
}

// The lag (in samples) at which `played` holds `sent` best, searched from 0
// to `most`: on every sixth sample first, then sample by sample around the
// best of those.
size_t BestLag(const std::vector<int16_t>& sent, const std::vector<int16_t>& played, size_t most)
{
    constexpr size_t kCoarse = 6;
    const size_t span = std::min(sent.size(), played.size() > most ? played.size() - most : 0);
    const auto correlation = [&](size_t lag, size_t step) {
        double sum = 0;
        for (size_t i = 0; i + lag < played.size() && i < span; i += step)
            sum += static_cast<double>(sent[i]) * played[i + lag];
        return sum;
    };
    size_t best = 0;
    double bestSum = -1e300;
    const auto search = [&](size_t from, size_t to, size_t lagStep, size_t step) {
        for (size_t lag = from; lag <= to; lag += lagStep) {
            const double sum = correlation(lag, step);
            if (sum > bestSum) {
                bestSum = sum;
                best = lag;
            }
        }
    };
    search(0, most, kCoarse, kCoarse);
    const size_t around = best;
    bestSum = -1e300;
    search(around > kCoarse ? around - kCoarse : 0, around + kCoarse, 1, 1);
    return best;
}

// White noise into the microphone, unimpaired: the jitter the report gives
// is the RFC figure of the capture file's arrival times, and the delay it
// gives from capture to playback is where the played noise lines up with
// the noise sent.
class ZeqCallFigures : public ::testing::TestWithParam<std::pair<const char*, double>> {};

TEST_P(ZeqCallFigures, TheJitterAndTheDelayAreWhatTheFilesShow)
{
    const auto [codec, clock] = GetParam();
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    constexpr uint32_t kRate = 48000;
    std::vector<int16_t> noise(kRate * 6);
    uint32_t state = 12345;
    for (int16_t& v : noise) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<int16_t>(static_cast<int32_t>(state >> 16) / 8 - 4096);
    }
    WriteBytes(dir.File("noise.wav"), MakeWav(noise, kRate, 1));
    const ProgramRun run = RunZeqCall(dir, {"--seconds", "4", "--codec", codec, "--input", "noise.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const PcapContents pcap = ReadPcap(dir.File("call.pcap"));
    ASSERT_EQ(pcap.error, "");
    const long reportedJitter = std::atol(ReportValue(run.out, "jitter").c_str());
    EXPECT_NEAR(static_cast<double>(reportedJitter), CaptureJitterMs(pcap, clock), 1.0) << run.out;

    const WavContents wav = ReadWav(dir.File("received.wav"));
    ASSERT_EQ(wav.error, "");
    ASSERT_EQ(wav.rate, kRate);
    ASSERT_EQ(wav.channels, 1u);
    const double lagMs = BestLag(noise, wav.samples, kRate / 4) * 1000.0 / kRate;
    int mean = 0, smallest = 0, largest = 0;
    ASSERT_EQ(std::sscanf(ReportValue(run.out, "delay").c_str(), "mean %d ms, smallest %d ms, largest %d ms", &mean,
                          &smallest, &largest),
              3)
        << run.out;
    // A loaded machine can make playback grow its delay once; the noise
    // then lines up where most of it played, which lies in the reported
    // range.
    if (smallest == largest)
        EXPECT_NEAR(lagMs, mean, 2.0) << run.out;
    else
        EXPECT_TRUE(lagMs > smallest - 2.0 && lagMs < largest + 2.0) << lagMs << "\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(Codecs, ZeqCallFigures,
                         ::testing::Values(std::make_pair("opus", 48000.0), std::make_pair("pcmu", 8000.0)),
                         [](const auto& info) { return std::string(info.param.first); });

} // namespace
