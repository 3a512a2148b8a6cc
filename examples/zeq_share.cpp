// Shares the generated desktop of the screen-capture framework: an engine,
// a screen-share session whose transport writes every RTP packet into a
// libpcap file (--pcap FILE, zeq_share.pcap by default) and a share track
// of the first display, captured for --seconds N (2 by default). The share
// leaves as H.264 in RFC 6184 packets. Prints the frames delivered to the
// track, the frames encoded and sent, packets and bytes sent and key
// frames; exits 0 only when packets left. --help, exit 2 for a wrong
// command line and 1 for a file that cannot be written: common/ExampleArgs.h.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "call/PcapFile.h"
#include "call/PcapWire.h"
#include "common/ExampleArgs.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/IZeqTraceSink.h"
#include "zeq/ZeqClientApi.h"

namespace {

constexpr uint8_t kNalIdr = 5;
constexpr uint8_t kNalSps = 7;
constexpr uint8_t kNalFuA = 28;

// Writes every RTP packet into the capture file and counts packets, bytes,
// frames (the marker closes each one) and key frames (a frame whose
// packets begin its parameter sets or an IDR slice, counted once).
class PcapTransport final : public zeq::IZeqMediaTransport {
public:
    explicit PcapTransport(zeqcall::PcapFile& file) : m_file(file) {}

    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override
    {
        uint8_t* data = nullptr;
        uint32_t offset = 0;
        uint32_t length = 0;
        if (!package || package->GetDataPointer(&data) != ZEQ_S_OK || package->GetDataOffset(offset) != ZEQ_S_OK ||
            package->GetDataLength(length) != ZEQ_S_OK || !data)
            return ZEQ_E_FAIL;
        const uint8_t* rtp = data + offset;
        (void)m_file.WritePacket(rtp, length, false, std::chrono::system_clock::now(), zeqcall::kRtpPort);
        packets.fetch_add(1);
        bytes.fetch_add(length);
        if (length < 12)
            return ZEQ_S_OK;
        if (rtp[1] & 0x80)
            frames.fetch_add(1);
        const size_t header = 12 + 4 * size_t(rtp[0] & 0x0F);
        if (length <= header + 1)
            return ZEQ_S_OK;
        const uint32_t timestamp =
            (uint32_t(rtp[4]) << 24) | (uint32_t(rtp[5]) << 16) | (uint32_t(rtp[6]) << 8) | rtp[7];
        uint8_t type = rtp[header] & 0x1F;
        if (type == kNalFuA && (rtp[header + 1] & 0x80))
            type = rtp[header + 1] & 0x1F;
        if ((type == kNalSps || type == kNalIdr) && (!m_anyKey || timestamp != m_lastKeyTimestamp)) {
            m_anyKey = true;
            m_lastKeyTimestamp = timestamp;
            keyFrames.fetch_add(1);
        }
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }

    std::atomic<uint64_t> packets{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> keyFrames{0};

private:
    zeqcall::PcapFile& m_file;
    bool m_anyKey = false;
    uint32_t m_lastKeyTimestamp = 0;
};

// The track writes a detail line for every frame the capture hands it:
// counting them counts the frames delivered.
class DeliveryCounter final : public zeq::IZeqTraceSink {
public:
    void OnTraceMessage(unsigned long, const char* text) override
    {
        if (text && std::strstr(text, "CZeqLocalScreenShareTrackNew::DeliverImage CaptureSize>>CaptureDeliver"))
            frames.fetch_add(1);
    }
    std::atomic<uint64_t> frames{0};
};

int Fail(const char* what)
{
    std::fprintf(stderr, "zeq_share: %s failed\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string pcapPath = "zeq_share.pcap";
    uint32_t seconds = 2;
    zeqexample::ExampleArgs args("zeq_share",
                                 "Shares the framework's generated desktop as H.264 over a screen-share session\n"
                                 "and writes every RTP packet into a capture file.");
    args.Text("--pcap", "FILE", "libpcap capture of the packets (default zeq_share.pcap)", pcapPath);
    args.Number("--seconds", "how long the share runs (default 2)", seconds, 1, 3600);
    if (!args.Parse(argc, argv))
        return args.ExitCode();
    zeqcall::PcapFile pcap;
    if (!pcap.Open(pcapPath))
        return zeqexample::FileError("zeq_share", "cannot write", pcapPath, errno);
    DeliveryCounter counter;
    (void)ZeqSetTraceSink(&counter);
    (void)ZeqSetTraceMaxLevel(3);
    if (ZeqInit(0) != ZEQ_S_OK) {
        (void)ZeqSetTraceSink(nullptr);
        return Fail("ZeqInit");
    }
    PcapTransport transport(pcap);
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqLocalScreenShareTrack* track = nullptr;
    unsigned long display = 1;
    int result = 0;
    if (ZeqCreateMediaEngineEx(&engine, false, 1, false) != ZEQ_S_OK)
        result = Fail("creating the engine");
    else if (engine->CreateMediaSession(zeq::ZeqSessionType_ScreenShare, &session) != ZEQ_S_OK ||
             session->SetTransport(&transport) != ZEQ_S_OK)
        result = Fail("making the screen-share session");
    else if (engine->CreateLocalScreenShareTrack(&track) != ZEQ_S_OK || session->AddTrack(track) != ZEQ_S_OK ||
             track->SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, sizeof display) != ZEQ_S_OK ||
             track->Start(false) != ZEQ_S_OK)
        result = Fail("starting the share track");
    if (result == 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // The track and the session go before their engine: the track stops,
    // leaves its session and lets go of its engine resources first.
    if (track) {
        (void)track->Stop();
        (void)session->RemoveTrack(track);
        (void)track->UnInit();
        track->Release();
    }
    if (session)
        session->Release();
    if (engine)
        engine->Release();
    (void)ZeqUninit();
    (void)ZeqSetTraceSink(nullptr);
    if (!pcap.Close())
        return zeqexample::FileError("zeq_share", "cannot write", pcapPath, errno);

    std::printf("frames delivered: %llu\n", static_cast<unsigned long long>(counter.frames.load()));
    std::printf("frames encoded: %llu\n", static_cast<unsigned long long>(transport.frames.load()));
    std::printf("RTP packets sent: %llu\n", static_cast<unsigned long long>(transport.packets.load()));
    std::printf("RTP bytes sent: %llu\n", static_cast<unsigned long long>(transport.bytes.load()));
    std::printf("key frames: %llu\n", static_cast<unsigned long long>(transport.keyFrames.load()));
    std::printf("capture file: %s\n", pcapPath.c_str());
    if (result == 0 && transport.packets.load() == 0)
        result = Fail("sending any packet");
    return result;
}
