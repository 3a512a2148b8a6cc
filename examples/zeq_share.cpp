// Shares the generated desktop of the screen-capture framework from engine
// A to engine B, as a viewer would watch it: A's screen-share session
// sends the first display's share track as H.264 in RFC 6184 packets
// through a transport that writes every RTP packet into a libpcap file
// (--pcap FILE, zeq_share.pcap by default) and hands it to B's
// screen-share session, whose remote screen-share track decodes it into a
// renderer; B's RTCP (receiver reports, key-frame requests) goes back to A
// and into the file on port 5009, from B's address (127.0.0.2) to A's.
// --y4m FILE writes what B rendered, a
// picture of another size than the first scaled to the first's size. The
// share runs --seconds N (2 by default), and on until its first picture
// left (a bounded wait). --content text|video|auto shows
// the framework's text-like or video-like desktop (share/DesktopContent.h)
// and adds the content type the share applied and the capture rate it
// chose to the report (the share is configured for the display's size at
// up to 15 frames/s: a video share captures at that, a text share at the
// video engine's text rate). --loss/--reorder/--duplicate PCT,
// --delay/--jitter MS and --seed N impair the share's packets to B and the
// RTCP back (common/NetworkArgs.h); B's track asks for a key frame when it
// loses one and A's share answers with one. Prints the frames delivered to
// the share track, encoded and sent, packets, bytes and key frames, and on
// B the pictures received, their size and rate, the key-frame requests and
// answers, and what the network did; exits 0 only when pictures reached B.
// --source window shares an 800x600 window the example opens in front of
// the others, --source portion the 1280x720 portion at 320,180 of the
// display (share/ShareTarget.h): B's pictures are that region's size.
// --help, exit 2 for a wrong command line and 1 for a failing library call
// or a file that cannot be written: common/ExampleArgs.h.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "call/PcapFile.h"
#include "call/Y4mWriter.h"
#include "common/ExampleArgs.h"
#include "common/NetworkArgs.h"
#include "share/DesktopContent.h"
#include "share/ShareLoopback.h"
#include "share/ShareTarget.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqScreenCaptureEngine.h"
#include "zeq/IZeqTraceSink.h"
#include "zeq/ZeqClientApi.h"

namespace {

constexpr uint32_t kCallIdA = 1;
constexpr uint32_t kCallIdB = 2;

// The track writes a detail line for every frame the capture hands it:
// counting them counts the frames delivered. It names every change of the
// content type it applies too ("old=1, new=2"): the last one is the
// share's, and without one it is text, which a share starts as.
class ShareTrace final : public zeq::IZeqTraceSink {
public:
    void OnTraceMessage(unsigned long, const char* text) override
    {
        if (!text)
            return;
        if (std::strstr(text, "CZeqLocalScreenShareTrackNew::DeliverImage CaptureSize>>CaptureDeliver"))
            frames.fetch_add(1);
        const char* applied = std::strstr(text, "CZeqLocalScreenShareTrackNew::_UpdateZeqContentType old=");
        const char* type = applied ? std::strstr(applied, "new=") : nullptr;
        if (type)
            contentType.store(std::atoi(type + 4));
    }
    std::atomic<uint64_t> frames{0};
    std::atomic<int> contentType{zeq::ZeqContentType_Text};
};

const char* ContentName(int type)
{
    switch (type) {
    case zeq::ZeqContentType_Text:
        return "text";
    case zeq::ZeqContentType_Video:
        return "video";
    default:
        return "unknown";
    }
}

const char* TargetName(zeqshare::ShareTarget::Kind kind)
{
    switch (kind) {
    case zeqshare::ShareTarget::Kind::Window:
        return "a window";
    case zeqshare::ShareTarget::Kind::Portion:
        return "a portion of the display";
    default:
        return "the display";
    }
}

int Fail(const char* what, ZEQRESULT result = ZEQ_S_OK)
{
    if (result != ZEQ_S_OK)
        std::fprintf(stderr, "zeq_share: %s failed (0x%08x)\n", what, static_cast<unsigned>(result));
    else
        std::fprintf(stderr, "zeq_share: %s failed\n", what);
    return zeqexample::kExitFailed;
}

unsigned long long Count(uint64_t value) { return static_cast<unsigned long long>(value); }

// What the share captures, the desktop's content it was asked for, what
// the share applied and the capture rate it chose for it.
struct ShareContent {
    zeqshare::ShareTarget target;
    std::string asked; // empty: the framework's default desktop
    int applied = 0;
    int64_t captureRate = 0;
};

void Report(zeqshare::ShareLoopback& share, uint64_t delivered, const ShareContent& content, bool impaired,
            const std::string& pcapPath, const std::string& y4mPath)
{
    const zeqshare::ShareRtpCounter& sent = share.Sent();
    const zeqshare::ShareViewRenderer::Figures received = share.Received();
    std::printf("frames delivered: %llu\n", Count(delivered));
    std::printf("frames encoded: %llu\n", Count(sent.Frames()));
    std::printf("RTP packets sent: %llu\n", Count(sent.Packets()));
    std::printf("RTP packets re-sent: %llu (retransmissions asked for by engine B)\n", Count(sent.Retransmissions()));
    std::printf("RTP bytes sent: %llu\n", Count(sent.Bytes()));
    std::printf("key frames: %llu\n", Count(sent.KeyFrames()));
    const zeq::_tagRect region = content.target.Region();
    std::printf("shared: %s, %dx%d at %d,%d\n", TargetName(content.target.kind), region.width, region.height, region.x,
                region.y);
    if (!content.asked.empty()) {
        std::printf("content asked: %s\n", content.asked.c_str());
        std::printf("content type applied: %s\n", ContentName(content.applied));
        std::printf("capture rate chosen: %lld frames/s\n", static_cast<long long>(content.captureRate));
    }
    std::printf("pictures received: %u\n", received.pictures);
    std::printf("picture size: %ux%u\n", received.width, received.height);
    std::printf("pictures of another size: %u\n", received.otherSize);
    std::printf("picture rate: %.2f/s\n", received.rate);
    std::printf("pictures after a key frame was lost: %u\n", received.afterLoss);
    const zeqshare::ShareLoopback::NetworkFigures& network = share.Network();
    std::printf("key-frame requests: %u\n", network.keyFrameRequests);
    std::printf("key-frame requests received: %u\n", share.KeyFrameIndications());
    std::printf("key frames answered: %u\n", share.KeyFramesAnswered());
    std::printf("key frames lost: %u\n", share.KeyFramesLost());
    if (impaired)
        for (const auto& [way, counts] :
             {std::make_pair("share packets", network.toB), std::make_pair("feedback packets", network.toA)})
            std::printf("%s: %u sent, %u lost, %u reordered, %u duplicated\n", way, counts.offered, counts.lost,
                        counts.reordered, counts.duplicated);
    std::printf("capture file: %s\n", pcapPath.c_str());
    if (!y4mPath.empty())
        std::printf("pictures file: %s\n", y4mPath.c_str());
}

// The desktop's content the share was asked for and the window a window
// share captures, opened through the framework's controls.
bool ShowDesktop(zeqshare::DesktopContent& desktop, ShareContent& content, zeq::IZeqLocalScreenShareTrack& sharer)
{
    const bool window = content.target.kind == zeqshare::ShareTarget::Kind::Window;
    if (content.asked.empty() && !window)
        return true;
    if (!desktop.Find() || (!content.asked.empty() && !desktop.Apply(content.asked, sharer)))
        return false;
    if (window)
        content.target.window = desktop.OpenWindow(zeqshare::ShareTarget::kWindow);
    return !window || content.target.window != 0;
}

// A loaded machine (or a sanitizer's build) may take longer than the run to
// encode the first picture of the whole display: the share goes on until
// that one left, for a bounded while, so that a run shares something
// whatever the speed.
void WaitForFirstPicture(const zeqshare::ShareLoopback& share)
{
    constexpr auto kPoll = std::chrono::milliseconds(10);
    constexpr auto kMostWait = std::chrono::seconds(30);
    const auto until = std::chrono::steady_clock::now() + kMostWait;
    while (share.Sent().Frames() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(kPoll);
}

// Engines A and B, the share between them for `seconds`, and everything
// released again; 0, or 1 after naming the failed call.
int RunShare(zeqcall::PcapFile& pcap, zeqcall::Y4mWriter* y4m, uint32_t seconds,
             const zeqcall::ImpairmentFigures& network, zeqshare::ShareLoopback& share, ShareContent& content)
{
    zeqshare::DesktopContent desktop;
    zeq::IZeqMediaEngine* engineA = nullptr;
    zeq::IZeqMediaEngine* engineB = nullptr;
    int result = zeqexample::kExitOk;
    if (ZeqCreateMediaEngineEx(&engineA, false, kCallIdA, false) != ZEQ_S_OK ||
        ZeqCreateMediaEngineEx(&engineB, false, kCallIdB, false) != ZEQ_S_OK)
        result = Fail("creating the engines");
    else if (!share.Set(*engineA, *engineB, pcap, y4m, network))
        result = Fail(share.Failed(), share.Result());
    else if (!ShowDesktop(desktop, content, *share.Sharer()))
        result = Fail("showing the desktop's content");
    else if (!share.Start(content.target))
        result = Fail(share.Failed(), share.Result());
    if (result == zeqexample::kExitOk) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        WaitForFirstPicture(share);
        if (!content.asked.empty())
            content.captureRate = desktop.CaptureRate();
        if (!share.Stop())
            result = Fail(share.Failed(), share.Result());
    }
    // The tracks and the sessions go before their engines.
    if (!share.Release() && result == zeqexample::kExitOk)
        result = Fail(share.Failed(), share.Result());
    for (zeq::IZeqMediaEngine* engine : {engineA, engineB})
        if (engine)
            engine->Release();
    desktop.Reset();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::string pcapPath = "zeq_share.pcap";
    std::string y4mPath;
    uint32_t seconds = 2;
    zeqexample::ExampleArgs args("zeq_share",
                                 "Shares the framework's generated desktop as H.264 from engine A to engine B's\n"
                                 "remote screen-share track and writes every RTP packet into a capture file.");
    args.Text("--pcap", "FILE", "libpcap capture of the packets (default zeq_share.pcap)", pcapPath);
    args.Text("--y4m", "FILE", "the pictures engine B rendered, as YUV4MPEG2", y4mPath);
    args.Number("--seconds", "how long the share runs (default 2)", seconds, 1, 3600);
    ShareContent content;
    args.Choice("--content",
                "the framework's text-like or video-like desktop, told to the share, or the video-like one with "
                "the share's content detection on (default: the plain desktop)",
                content.asked, {"text", "video", "auto"});
    std::string source = "display";
    args.Choice("--source",
                "what the share captures: the display, an 800x600 window opened for it, or a 1280x720 portion of "
                "the display (default display)",
                source, {"display", "window", "portion"});
    zeqcall::ImpairmentFigures network;
    zeqexample::AddNetworkOptions(args, network);
    if (!args.Parse(argc, argv))
        return args.ExitCode();
    (void)content.target.Choose(source);
    zeqcall::PcapFile pcap;
    if (!pcap.Open(pcapPath))
        return zeqexample::FileError("zeq_share", "cannot write", pcapPath, errno);
    zeqcall::Y4mWriter y4m;
    if (!y4mPath.empty() &&
        (!y4m.Open(y4mPath, zeqshare::ShareLoopback::kShareMostFps) || !zeqexample::KeepStandardOutputFor(y4mPath)))
        return zeqexample::FileError("zeq_share", "cannot write", y4mPath, errno);
    y4m.ScaleOtherSizes();
    ShareTrace counter;
    (void)ZeqSetTraceSink(&counter);
    (void)ZeqSetTraceMaxLevel(3);
    if (ZeqInit(0) != ZEQ_S_OK) {
        (void)ZeqSetTraceSink(nullptr);
        return Fail("ZeqInit");
    }
    int result = zeqexample::kExitOk;
    {
        zeqshare::ShareLoopback share;
        result = RunShare(pcap, y4mPath.empty() ? nullptr : &y4m, seconds, network, share, content);
        content.applied = counter.contentType.load();
        (void)ZeqUninit();
        (void)ZeqSetTraceSink(nullptr);
        if (!pcap.Close())
            return zeqexample::FileError("zeq_share", "cannot write", pcapPath, errno);
        if (!y4mPath.empty() && !y4m.Close())
            return zeqexample::FileError("zeq_share", "cannot write", y4mPath, errno);
        Report(share, counter.frames.load(), content, network.Impairs(), pcapPath, y4mPath);
        if (result == zeqexample::kExitOk && share.Sent().Packets() == 0)
            result = Fail("sending any packet");
        else if (result == zeqexample::kExitOk && share.Received().pictures == 0)
            result = Fail("rendering any picture on engine B");
    }
    return result;
}
