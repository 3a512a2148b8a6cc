// Sends pictures of its own over a video session: an engine, a video
// session whose transport counts the RTP packets, and an external-input
// video track into which 60 generated 320x180 frames are pushed. The track's
// source channel encodes them as H.264 and the session sends them as RFC
// 6184 packets. Prints what went out; exits 0 only when packets left.
// --help, and exit 2 for a wrong command line: common/ExampleArgs.h.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "common/ExampleArgs.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqClientApi.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int kFrames = 60;

// Counts packets and bytes, and the key frames (each begins with its
// sequence parameter set).
class CountingTransport final : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override
    {
        uint8_t* data = nullptr;
        uint32_t offset = 0;
        uint32_t length = 0;
        if (package->GetDataPointer(&data) != ZEQ_S_OK || package->GetDataOffset(offset) != ZEQ_S_OK ||
            package->GetDataLength(length) != ZEQ_S_OK || !data)
            return ZEQ_E_FAIL;
        packets.fetch_add(1);
        bytes.fetch_add(length);
        const uint8_t* rtp = data + offset;
        if (length > 13) {
            const size_t header = 12 + 4 * size_t(rtp[0] & 0x0F);
            if (length > header + 1) {
                if ((rtp[header] & 0x1F) == 7)
                    keyFrames.fetch_add(1);
            }
        }
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }

    std::atomic<uint64_t> packets{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> keyFrames{0};
};

class SizeObserver final : public zeq::IZeqLocalVideoTrackObserver {
public:
    ZEQRESULT OnEncoderStateChanged(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncodedResolutionUpdate(uint32_t w, uint32_t h) override
    {
        width.store(w);
        height.store(h);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnEncodedFrameRateUpdate(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnStreamBandwidthUpdate(zeq::ZeqStreamBandwidthInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncoderError(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnGestureDetectionResult(int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnBrbResult(bool) override { return ZEQ_S_OK; }

    std::atomic<uint32_t> width{0};
    std::atomic<uint32_t> height{0};
};

// A moving gradient in I420.
std::vector<uint8_t> Picture(int frame)
{
    std::vector<uint8_t> bytes(kWidth * kHeight * 3 / 2, 128);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            bytes[size_t(y * kWidth + x)] = static_cast<uint8_t>(60 + 60 * (1 + std::sin((x + 3 * frame) / 20.0)));
    return bytes;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "zeq_video_send: %s failed\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    zeqexample::ExampleArgs args("zeq_video_send",
                                 "Pushes 60 generated 320x180 pictures into an external-input video track, which\n"
                                 "encodes them as H.264 and sends them over a video session; prints what went out.");
    if (!args.Parse(argc, argv))
        return args.ExitCode();
    if (ZeqInit(0) != ZEQ_S_OK)
        return Fail("ZeqInit");
    CountingTransport transport;
    SizeObserver observer;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    zeq::IZeqExternalInputter* inputter = nullptr;
    int pushed = 0;
    int result = 0;
    if (ZeqCreateMediaEngineEx(&engine, false, 1, false) != ZEQ_S_OK)
        result = Fail("creating the engine");
    else if (engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session) != ZEQ_S_OK ||
             session->SetTransport(&transport) != ZEQ_S_OK)
        result = Fail("making the video session");
    else if (engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera) != ZEQ_S_OK ||
             track->AddObserver(&observer) != ZEQ_S_OK || track->SetTrackLabel(1) != ZEQ_S_OK ||
             session->AddTrack(track) != ZEQ_S_OK || track->Start(false) != ZEQ_S_OK ||
             track->GetExternalInputter(&inputter) != ZEQ_S_OK || !inputter)
        result = Fail("making the external-input track");
    if (result == 0) {
        for (int i = 0; i < kFrames; ++i) {
            std::vector<uint8_t> picture = Picture(i);
            zeq::_tagVideoRawFormat format{};
            format.eRawType = zeq::ZeqI420;
            format.iWidth = kWidth;
            format.iHeight = kHeight;
            format.fFrameRate = 30.0f;
            format.uReserved1 = static_cast<uint64_t>(i) * 33; // the frame's time in milliseconds
            if (inputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, &format, picture.data(),
                                         static_cast<uint32_t>(picture.size())) == ZEQ_S_OK)
                ++pushed;
        }
        // The encoded size is reported on the engine's notification thread.
        for (int wait = 0; wait < 100 && observer.width.load() == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("frames pushed: %d\n", pushed);
    std::printf("RTP packets sent: %llu\n", static_cast<unsigned long long>(transport.packets.load()));
    std::printf("RTP bytes sent: %llu\n", static_cast<unsigned long long>(transport.bytes.load()));
    std::printf("key frames: %llu\n", static_cast<unsigned long long>(transport.keyFrames.load()));
    std::printf("encoded size heard: %ux%u\n", observer.width.load(), observer.height.load());
    // Everything goes before the engine: the track stops, gives back its
    // inputter, leaves its session and lets go of its engine resources;
    // then the track, the session and last the engine are released.
    if (track) {
        (void)track->Stop();
        if (inputter)
            inputter->Release();
        (void)track->RemoveObserver(&observer);
        if (session)
            (void)session->RemoveTrack(track);
        (void)track->UnInit();
        track->Release();
    }
    if (session)
        session->Release();
    if (engine)
        engine->Release();
    (void)ZeqUninit();
    if (result == 0 && transport.packets.load() == 0)
        result = Fail("sending");
    return result;
}
