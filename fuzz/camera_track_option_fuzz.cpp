// Drives a camera send track over the video engine stand-in as an
// application might: options of any number, size and bytes (a buffer of
// exactly the size given, or none), read back the same way, Start and
// Stop, and now and then a picture handed to the track's source channel,
// which sends through a video session into a transport that drops the
// packets; the option values reach the channel's encoder in between, and
// a started camera makes one picture at the end of the input, through the
// track's capture and processing path into the same encoder. The handlers
// must read and write only within the buffer; ASan and UBSan catch the rest.
//
// One engine, session and track serve every input. The camera is paced by
// hand, so no camera thread delivers on its own, and every input ends with
// the camera stopped and the channel's notifications delivered (Quiesce.h).
// An input that set an option, started the track or the channel's sending
// leaves the track changed: the next input gets a new one, as the first did.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "Quiesce.h"
#include "ZeqLocalVideoTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqLocalVideoRecords.h"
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
        corekit::set_external_trace_mask(4); // build every line
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
        zeqfuzz::QuietFixture();
        zeqfuzz::Require(ZeqInit(0) == ZEQ_S_OK);
        zeqfuzz::Require(ZeqCreateMediaEngineEx(&engine, false, 101, false) == ZEQ_S_OK);
        zeqfuzz::Require(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session) == ZEQ_S_OK);
        zeqfuzz::Require(session->SetTransport(&transport) == ZEQ_S_OK);
        zeqfuzz::Require(kodo::CreateVideoSampleAllocator2(64, &allocator, 4096, 4096) == kodo::VYR_OK && allocator);
        SmallCameras();
        NewTrack();
    }
    // A started track captures from the camera until it stops: the cameras
    // offer one small format.
    static void SmallCameras()
    {
        for (kodo::testing::CameraSpec camera : kodo::testing::DefaultCameras()) {
            camera.capabilities = {{1, {}, 160, 90, 5, 5}};
            zeqfuzz::Require(kodo::testing::ChangeCamera(camera) == kodo::VYR_OK);
        }
    }
    // A fresh track bound to the session. It encodes one layer of the
    // cameras' size, 160x90, where the track's own configuration has four
    // up to 1280x720: pictures take the same path (the fuzzer's are scaled
    // up to the layer) at a small fraction of the cost. An input may set
    // other layers itself (option 14).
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
        zeq::_tagVideoEncodeConfiguration small{160, 90, 1, 6.0f};
        zeqfuzz::Require(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &small, sizeof small) ==
                         ZEQ_S_OK);
        ms = 0; // the pictures' clock starts again with the track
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

    // The end of an input: a started camera makes one picture and stops,
    // which joins its thread; the notifications the input raised are
    // delivered. A track the input changed is replaced, so that no input
    // depends on the last.
    void EndInput(bool changed)
    {
        if (kodo::testing::LiveCaptureEngines() > 0)
            (void)kodo::testing::StepFrames(nullptr, 1);
        (void)track->Stop();
        zeqfuzz::Quiesce({true});
        if (changed) {
            NewTrack();
            zeqfuzz::Quiesce({true});
        }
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
    zeqfuzz::Reader in{data, size};
    int pictures = 0;
    int starts = 0;
    bool changed = false;
    while (in.More()) {
        const uint8_t op = in.Take8();
        switch (op % 8) {
        case 0:
            if (starts++ < 2)
                changed |= rig.track->Start((op & 0x80) != 0) == ZEQ_S_OK;
            break;
        case 1:
            (void)rig.track->Stop();
            break;
        case 2:
            changed |= rig.channel->StartSend() == kodo::VYR_OK;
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
            changed |= rig.track->SetOption(option, none ? nullptr : value.data(), valueSize) == ZEQ_S_OK;
            break;
        }
        }
    }
    rig.EndInput(changed);
    return 0;
}
