// A call inside one process: engine A's microphone track captures a tone
// (or a WAV file), encodes it and sends it through the example's transport,
// which writes every packet into a libpcap file and hands it to engine B,
// whose remote audio track plays it. Prints one line of figures a second,
// writes what B's playback device played into a WAV file and ends with a
// report of the call. Exit 0 on success, 1 when a file or a library call
// fails, 2 for a wrong command line.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "call/CallFigures.h"
#include "call/CallOptions.h"
#include "call/CallReport.h"
#include "call/CallSrtp.h"
#include "call/LoopbackCall.h"
#include "call/PcapFile.h"
#include "call/VideoLoopback.h"
#include "call/WavInput.h"
#include "call/Y4mWriter.h"
#include "common/ExampleArgs.h"
#include "tavaudioengine/device_io.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqcall::CallFigures;
using zeqcall::CallOptions;
using zeqcall::CallOutcome;

constexpr double kToneHz = 440.0;
constexpr double kToneAmplitude = 0.25;

// Prints the library's warnings and errors as they come, from any thread.
class WarningPrinter : public zeq::IZeqTraceSink {
public:
    void OnTraceMessage(unsigned long level, const char* text) override
    {
        if (level > 1)
            return;
        m_uLines.fetch_add(1);
        std::fprintf(stderr, "library %s: %s\n", level == 0 ? "error" : "warning", text);
    }
    unsigned Lines() const { return m_uLines.load(); }

private:
    std::atomic<unsigned> m_uLines{0};
};

int FileError(const char* doing, const std::string& path, int error)
{
    return zeqexample::FileError("zeq_call", doing, path, error);
}

size_t ListenedLayer(const CallOptions& options)
{
    return options.videoLayer == "high" ? zeqcall::VideoLoopback::kHighLayer : zeqcall::VideoLoopback::kLowLayer;
}

// The Y4M file, which takes the rate asked of the listened layer where it
// cannot seek.
int OpenPictures(const CallOptions& options, zeqcall::Y4mWriter& y4m)
{
    if (options.y4mPath.empty())
        return 0;
    if (!y4m.Open(options.y4mPath, zeqcall::VideoLoopback::LayerFrameRate(ListenedLayer(options))) ||
        !zeqexample::KeepStandardOutputFor(options.y4mPath))
        return FileError("cannot write", options.y4mPath, errno);
    return 0;
}

int CallFailed(const zeqcall::LoopbackCall& call)
{
    std::fprintf(stderr, "zeq_call: %s failed (result 0x%08x)\n", call.Failed(), static_cast<unsigned>(call.Result()));
    return 1;
}

// The microphone's signal: the tone, or the input file (checked here).
int ChooseSignal(const CallOptions& options)
{
    if (options.inputPath.empty()) {
        if (tavaudioengine::SetCaptureTone(kToneHz, kToneAmplitude) != 0) {
            std::fprintf(stderr, "zeq_call: setting the microphone's tone failed\n");
            return 1;
        }
        return 0;
    }
    tavaudioengine::WavAudio input;
    if (int failed = zeqcall::ReadWavInput(options.inputPath, input))
        return failed;
    if (tavaudioengine::SetCaptureWav(input) != 0) {
        std::fprintf(
            stderr, "zeq_call: the input file %s cannot be the microphone's signal\n", options.inputPath.c_str());
        return 1;
    }
    return 0;
}

int VideoFailed(const zeqcall::VideoLoopback& video)
{
    std::fprintf(
        stderr, "zeq_call: %s failed (result 0x%08x)\n", video.Failed(), static_cast<unsigned>(video.Result()));
    return 1;
}

// What engine B played, as a WAV file; every write checked.
bool WriteWav(const std::string& path, const tavaudioengine::WavAudio& audio, int& error)
{
    std::vector<uint8_t> bytes;
    if (tavaudioengine::MakeWav(audio, bytes) != 0) {
        error = EINVAL;
        return false;
    }
    return zeqexample::WriteWholeFile(path, bytes.data(), bytes.size(), error);
}

// The WAV file is written at the end; a file that cannot be written (a
// missing directory, a full disk) fails before the call starts, as it
// gets an empty WAV file now.
int CheckWavWritable(const std::string& path)
{
    tavaudioengine::WavAudio empty;
    empty.sampleRate = 48000;
    empty.channels = 1;
    int error = 0;
    if (!WriteWav(path, empty, error))
        return FileError("cannot write", path, error);
    return 0;
}

// Fresh keys for the call, written in base64 when asked, one line each: from
// engine A to B first, then from B to A. The written text is wiped as soon as
// it is out.
int MakeSrtpKey(const CallOptions& options, zeqcall::CallSrtp& srtp)
{
    if (!srtp.Make(options.srtpSuite)) {
        std::fprintf(stderr, "zeq_call: drawing a key from the system's random source failed\n");
        return 1;
    }
    if (options.srtpKeyOut.empty())
        return 0;
    std::string line = srtp.KeyBase64(zeqcall::CallSrtp::Direction::AToB);
    line += '\n';
    line += srtp.KeyBase64(zeqcall::CallSrtp::Direction::BToA);
    line += '\n';
    int error = 0;
    const bool written = zeqexample::WriteWholeFile(options.srtpKeyOut, line.data(), line.size(), error);
    zeqcall::WipeText(line);
    return written ? 0 : FileError("cannot write", options.srtpKeyOut, error);
}

int RunCall(const CallOptions& options, const zeqcall::CallSrtp* srtp, zeqcall::PcapFile& capture,
            zeqcall::Y4mWriter* y4m, CallOutcome& outcome)
{
    zeqcall::LoopbackCall call;
    if (!call.Set(options.codec, capture, options.network) || (srtp && !call.Protect(*srtp)))
        return CallFailed(call);
    // Released before the call, whose engines it uses.
    zeqcall::VideoLoopback video(ListenedLayer(options));
    if (options.video && (!video.Set(*call.EngineA(), *call.EngineB(), capture, y4m, options.network) ||
                          (srtp && !video.Protect(*srtp))))
        return VideoFailed(video);
    if (!call.Start())
        return CallFailed(call);
    if (options.video && !video.Start())
        return VideoFailed(video);
    std::printf("Call running for %u s: engine A (call %u) sends %s%s to engine B (call %u).\n", options.seconds,
                zeqcall::LoopbackCall::kCallIdA, options.codecName.c_str(), options.video ? " and its camera" : "",
                zeqcall::LoopbackCall::kCallIdB);
    if (options.network.Impairs())
        std::printf("The network between them loses, reorders, duplicates and delays packets as asked, each way.\n");
    if (srtp)
        std::printf(
            "Media and RTCP are protected with SRTP both ways, %s, under a key per direction of this call only.\n",
            srtp->SuiteName());
    std::fflush(stdout);

    const auto started = std::chrono::steady_clock::now();
    for (uint32_t second = 1; second <= options.seconds; ++second) {
        std::this_thread::sleep_until(started + std::chrono::seconds(second));
        CallFigures now;
        if (!call.ReadFigures(now))
            return CallFailed(call);
        std::printf("%s\n", now.ProgressLine(second).c_str());
        std::fflush(stdout);
    }

    if (options.video) {
        if (!video.Stop())
            return VideoFailed(video);
        outcome.video = true;
        outcome.framesSent = video.FramesSent();
        outcome.framesReceived = video.FramesReceived();
        outcome.pictureLoss = video.PictureLoss();
        outcome.keyFrameRequests = video.KeyFrameRequests();
        outcome.keyFramesAnswered = video.KeyFramesAnswered();
        outcome.nacksSent = video.NacksSent();
        outcome.nacksReceived = video.NacksReceived();
        outcome.retransmissions = video.Retransmissions();
        outcome.longestFreezeMs = video.LongestFreezeMs();
        const std::vector<zeqcall::VideoStreams::Stream> streams = video.Streams();
        for (size_t i = 0; i < streams.size(); ++i)
            outcome.videoStreams.push_back(
                {streams[i].ssrc, streams[i].frames, streams[i].bytes, i == video.Listened()});
        outcome.toB += video.Transport()->CountsToB();
        outcome.toA += video.Transport()->CountsToA();
        outcome.videoToB = video.Transport()->HandOverToB();
        outcome.videoToA = video.Transport()->HandOverToA();
        if (!video.Release())
            return VideoFailed(video);
    }
    tavaudioengine::WavAudio played;
    if (!call.Stop(outcome.figures) || !call.TakePlayed(played))
        return CallFailed(call);
    outcome.rtpCarried = call.Transport()->RtpPackets();
    outcome.rtcpCarried = call.Transport()->RtcpPackets();
    outcome.rtpDelivered = call.Transport()->DeliveredRtpPackets();
    outcome.refusedRtp = call.Transport()->RefusedRtp();
    outcome.toB += call.Transport()->CountsToB();
    outcome.toA += call.Transport()->CountsToA();
    outcome.audioToB = call.Transport()->HandOverToB();
    outcome.audioToA = call.Transport()->HandOverToA();
    outcome.playedRate = played.sampleRate;
    outcome.playedChannels = played.channels;
    outcome.playedFrames = played.Frames();
    if (!call.Release())
        return CallFailed(call);
    int error = 0;
    if (!WriteWav(options.wavPath, played, error))
        return FileError("cannot write", options.wavPath, error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CallOptions options;
    int exitCode = 0;
    if (!zeqcall::ParseCallOptions(argc, argv, options, exitCode))
        return exitCode;
    if (int failed = ChooseSignal(options))
        return failed;
    if (int failed = CheckWavWritable(options.wavPath))
        return failed;
    // The key outlives the call's sessions.
    zeqcall::CallSrtp srtp;
    if (options.srtp) {
        if (int failed = MakeSrtpKey(options, srtp))
            return failed;
    }
    zeqcall::PcapFile capture;
    if (!capture.Open(options.pcapPath))
        return FileError("cannot write", options.pcapPath, errno);
    if (options.captureAt == "receiver")
        capture.SetCapturePoint(zeqcall::CapturePoint::Receiver);
    zeqcall::Y4mWriter y4m;
    if (int failed = OpenPictures(options, y4m))
        return failed;

    WarningPrinter printer;
    if (ZeqSetTraceSink(&printer) != ZEQ_S_OK || ZeqSetTraceMaxLevel(1) != ZEQ_S_OK) {
        std::fprintf(stderr, "zeq_call: installing the trace sink failed\n");
        return 1;
    }
    const ZEQRESULT initialised = ZeqInit(0);
    if (initialised != ZEQ_S_OK) {
        std::fprintf(
            stderr, "zeq_call: initialising the library failed (result 0x%08x)\n", static_cast<unsigned>(initialised));
        (void)ZeqSetTraceSink(nullptr);
        return 1;
    }
    CallOutcome outcome;
    outcome.codecName = options.codecName;
    outcome.seconds = options.seconds;
    outcome.pcapPath = options.pcapPath;
    outcome.wavPath = options.wavPath;
    outcome.y4mPath = options.y4mPath;
    outcome.network = options.network;
    outcome.captureAtReceiver = capture.AtReceiver();
    const int result =
        RunCall(options, options.srtp ? &srtp : nullptr, capture, options.y4mPath.empty() ? nullptr : &y4m, outcome);
    const ZEQRESULT uninitialised = ZeqUninit();
    (void)ZeqSetTraceSink(nullptr);
    tavaudioengine::ResetCaptureSignal();
    if (result != 0)
        return result;
    if (uninitialised != ZEQ_S_OK) {
        std::fprintf(stderr, "zeq_call: uninitialising the library failed (result 0x%08x)\n",
                     static_cast<unsigned>(uninitialised));
        return 1;
    }
    if (!capture.Close())
        return FileError("cannot write", options.pcapPath, errno);
    outcome.rtpCaptured = capture.RtpPackets();
    outcome.rtcpCaptured = capture.RtcpPackets();
    if (!options.y4mPath.empty() && !y4m.Close())
        return FileError("cannot write", options.y4mPath, errno);
    outcome.y4mWritten = y4m.Written();
    outcome.y4mOtherSize = y4m.OtherSize();
    outcome.y4mRate = y4m.Rate();
    outcome.y4mRateMeasured = y4m.RateMeasured();
    std::printf("%s", zeqcall::CallReport(outcome).c_str());
    if (printer.Lines() != 0)
        std::printf("The library wrote %u warning or error line(s), shown above.\n", printer.Lines());
    const std::string mismatch = zeqcall::CallCountMismatch(outcome);
    if (!mismatch.empty()) {
        std::fprintf(stderr, "zeq_call: %s\n", mismatch.c_str());
        return 1;
    }
    if (options.video && outcome.framesReceived == 0) {
        std::fprintf(stderr, "zeq_call: engine B rendered no picture\n");
        return 1;
    }
    return 0;
}
