// Drives a camera send track over the video engine stand-in as an
// application might: options of any number, size and bytes (a buffer of
// exactly the size given, or none), read back the same way, Start and
// Stop, and now and then a picture handed to the track's source channel,
// which sends through a video session into a transport that drops the
// packets; the option values reach the channel's encoder in between. The handlers must read and write only
// within the buffer; ASan and UBSan catch the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "ZeqLocalVideoTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqClientApi.h"
#include "corekit/trace.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

constexpr uint32_t kPictureWidth = 64;
constexpr uint32_t kPictureHeight = 36;

class DroppingTransport final : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
};

struct Rig {
    Rig()
    {
        corekit::set_external_trace_mask(4);  // build every line
        zeqfuzz::Require(ZeqInit(0) == ZEQ_S_OK);
        zeqfuzz::Require(ZeqCreateMediaEngineEx(&engine, false, 101, false) == ZEQ_S_OK);
        zeqfuzz::Require(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session) == ZEQ_S_OK);
        zeqfuzz::Require(session->SetTransport(&transport) == ZEQ_S_OK);
        zeqfuzz::Require(kodo::CreateVideoSampleAllocator2(64, &allocator, 4096, 4096) == kodo::VYR_OK && allocator);
        SmallCameras();
    }
    // A started track captures and encodes on the camera's thread until it
    // stops: the cameras offer one small, slow format, so that a run spends
    // its time on the inputs rather than on encoding.
    static void SmallCameras()
    {
        for (kodo::testing::CameraSpec camera : kodo::testing::DefaultCameras()) {
            camera.capabilities = {{1, {}, 160, 90, 5, 5}};
            zeqfuzz::Require(kodo::testing::ChangeCamera(camera) == kodo::VYR_OK);
        }
    }
    // A fresh track for each input, bound to the session, so that no input
    // depends on the last.
    void NewTrack()
    {
        if (track) {
            (void)track->Stop();
            (void)session->RemoveTrack(track);
            track->Release();
            track = nullptr;
        }
        zeqfuzz::Require(engine->CreateLocalVideoTrack(&track) == ZEQ_S_OK && track);
        zeqfuzz::Require(session->AddTrack(track) == ZEQ_S_OK);
        const auto channels = kodo::testing::SourceChannels();
        zeqfuzz::Require(!channels.empty());
        channel = static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(channels.back().channel));
    }
    void Picture(uint8_t shade)
    {
        kodo::video_frame_struct_ format{};
        format.eRawType = 1;
        format.iWidth = kPictureWidth;
        format.iHeight = kPictureHeight;
        format.fFrameRate = 30.0f;
        format.uTimestamp = ++ms * 33;
        kodo::IVyrVideoSample* sample = nullptr;
        if (allocator->GetVideoSample(format, &sample, 0) != kodo::VYR_OK || !sample)
            return;
        uint8_t* bytes = nullptr;
        uint64_t length = 0;
        if (sample->GetDataPointer(&bytes) == kodo::VYR_OK && sample->GetDataSize(&length) == kodo::VYR_OK && bytes)
            std::memset(bytes, shade, length);
        (void)channel->DeliverImage(sample);
        sample->Release();
    }

    DroppingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    zeq::IZeqLocalVideoTrack* track = nullptr;
    kodo::IVyrVideoSourceChannel* channel = nullptr;
    uint64_t ms = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = zeqfuzz::TheHarness<Rig>();
    rig.NewTrack();
    zeqfuzz::Reader in{data, size};
    int pictures = 0;
    int starts = 0;
    while (in.More()) {
        const uint8_t op = in.Take8();
        switch (op % 8) {
        case 0:
            if (starts++ < 2)
                (void)rig.track->Start((op & 0x80) != 0);
            break;
        case 1:
            (void)rig.track->Stop();
            break;
        case 2:
            (void)rig.channel->StartSend();
            break;
        case 3:
            // A few pictures per input keep the runs short.
            if (pictures++ < 3)
                rig.Picture(in.Take8());
            break;
        case 4: {
            // Read back into a buffer of exactly the size given, or none.
            const auto option = static_cast<zeq::ZeqTrackOption>(static_cast<int32_t>(in.Take32()) % 260);
            const uint32_t bufferSize = in.Take32() % 600;
            std::vector<uint8_t> buffer(bufferSize);
            (void)rig.track->GetOption(option, (op & 0x80) != 0 ? nullptr : buffer.data(), bufferSize);
            break;
        }
        default: {
            const auto option = static_cast<zeq::ZeqTrackOption>(static_cast<int32_t>(in.Take32()) % 260);
            const uint32_t valueSize = in.Take32() % 600;
            const bool none = (op & 0x80) != 0;
            std::vector<uint8_t> value(valueSize);
            for (uint8_t& b : value)
                b = in.Take8();
            (void)rig.track->SetOption(option, none ? nullptr : value.data(), valueSize);
            break;
        }
        }
    }
    return 0;
}
