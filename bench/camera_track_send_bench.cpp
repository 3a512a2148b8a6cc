// One 640x360 camera picture from the capture instance's fan-out through the
// video processor and the source channel (OpenH264) to RTP packets in a
// transport that drops them, beside bare OpenH264 encoding of a picture of
// the same size handed to an RTP channel's SendMediaData, which packetises
// it the same way. Heap allocations and packets per picture are counted.
#include <benchmark/benchmark.h>
#include <wels/codec_api.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "kodo/testing.h"
#include "velo/IRTPChannel.h"
#include "velo/VELOVideoMediaData.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"
#include "zeq/IZeqLocalVideoTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/IZeqRTPPackObject.h"
#include "zeq/ZeqClientApi.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kRate = 30.0f;

class CountingTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override
    {
        packets.fetch_add(1, std::memory_order_relaxed);
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    std::atomic<uint64_t> packets{0};
};

// An engine with one video session over the counting transport.
struct Session {
    Session()
    {
        (void)ZeqInit(0);
        (void)ZeqCreateMediaEngineEx(&engine, false, 1, false);
        (void)engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session);
        (void)session->SetTransport(&transport);
    }
    ~Session()
    {
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{session, engine})
            if (object)
                object->Release();
        (void)ZeqUninit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    CountingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
};

template <class F>
void Measure(benchmark::State& state, CountingTransport& transport, F&& once)
{
    for (int i = 0; i < 4; ++i)
        once();
    const uint64_t allocations = zeqbench::Allocations();
    const uint64_t packets = transport.packets.load();
    for (auto _ : state)
        once();
    const auto per = [&](uint64_t n) {
        return benchmark::Counter(static_cast<double>(n) / static_cast<double>(state.iterations()));
    };
    state.counters["allocs_per_picture"] = per(zeqbench::Allocations() - allocations);
    state.counters["packets_per_picture"] = per(transport.packets.load() - packets);
}

void BM_CameraTrackPictureToRtp(benchmark::State& state)
{
    kodo::testing::CameraSpec camera = kodo::testing::DefaultCameras()[0];
    camera.capabilities = {{1, {}, kWidth, kHeight, 5.0f, kRate}};
    (void)kodo::testing::ChangeCamera(camera);
    kodo::testing::SetManualPacing(nullptr, true);
    {
        Session rig;
        zeq::IZeqLocalVideoTrack* track = nullptr;
        (void)rig.engine->CreateLocalVideoTrack(&track);
        (void)rig.session->AddTrack(track);
        if (track->Start(true) != ZEQ_S_OK)
            state.SkipWithError("the camera track does not start");
        Measure(state, rig.transport, [] { benchmark::DoNotOptimize(kodo::testing::StepFrames(nullptr, 1)); });
        (void)track->Stop();
        (void)rig.session->RemoveTrack(track);
        track->Release();
    }
    kodo::testing::ResetCaptureEngines();
    kodo::testing::ResetCameras();
}
BENCHMARK(BM_CameraTrackPictureToRtp)->Unit(benchmark::kMicrosecond);

// A moving pattern, as the camera stand-in paints one.
void Paint(std::vector<uint8_t>& picture, uint64_t n)
{
    uint8_t* y = picture.data();
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col)
            y[row * kWidth + col] = static_cast<uint8_t>(col + row + n * 4);
    std::memset(picture.data() + kWidth * kHeight, 128, picture.size() - size_t(kWidth) * kHeight);
}

void BM_BareOpenH264PictureToRtp(benchmark::State& state)
{
    Session rig;
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    (void)rig.engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera);
    (void)rig.session->AddTrack(track);
    void* view = nullptr;
    (void)track->QueryInterface(zeq::IID_IZeqRTPPackObject, &view);
    auto* pack = static_cast<zeq::IZeqRTPPackObject*>(view);
    velo::IRTPChannel* channel = nullptr;
    if (pack)
        (void)pack->GetRTPChannel(&channel);

    ISVCEncoder* encoder = nullptr;
    if (WelsCreateSVCEncoder(&encoder) != 0 || !encoder) {
        state.SkipWithError("no OpenH264 encoder");
        return;
    }
    SEncParamBase param{};
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = kWidth;
    param.iPicHeight = kHeight;
    param.iTargetBitrate = 600000;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = kRate;
    (void)encoder->Initialize(&param);
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 3 / 2);
    std::vector<uint8_t> frame;
    uint64_t n = 0;
    velo::VELOVideoMediaData record;
    std::memset(&record, 0, sizeof record);
    record.uMediaType = velo::kVeloVideoMediaKind;
    record.uCodecType = velo::kVeloCodecTypeH264;
    Measure(state, rig.transport, [&] {
        Paint(picture, n);
        SSourcePicture source{};
        source.iColorFormat = videoFormatI420;
        source.iPicWidth = kWidth;
        source.iPicHeight = kHeight;
        source.iStride[0] = kWidth;
        source.iStride[1] = source.iStride[2] = kWidth / 2;
        source.pData[0] = picture.data();
        source.pData[1] = picture.data() + kWidth * kHeight;
        source.pData[2] = source.pData[1] + kWidth * kHeight / 4;
        source.uiTimeStamp = static_cast<long long>(n * 33);
        SFrameBSInfo info{};
        if (encoder->EncodeFrame(&source, &info) != cmResultSuccess || info.eFrameType == videoFrameTypeSkip)
            return;
        frame.clear();
        for (int l = 0; l < info.iLayerNum; ++l) {
            const SLayerBSInfo& layer = info.sLayerInfo[l];
            size_t bytes = 0;
            for (int u = 0; u < layer.iNalCount; ++u)
                bytes += static_cast<size_t>(layer.pNalLengthInByte[u]);
            frame.insert(frame.end(), layer.pBsBuf, layer.pBsBuf + bytes);
        }
        record.uRTPTimestamp = static_cast<uint32_t>(n * 3000);
        record.uPayloadLength = static_cast<uint32_t>(frame.size());
        record.pPayload = frame.data();
        if (channel)
            benchmark::DoNotOptimize(channel->SendMediaData(reinterpret_cast<velo::VELOMediaData*>(&record)));
        ++n;
    });
    encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
    if (pack)
        pack->Release();
    (void)rig.session->RemoveTrack(track);
    track->Release();
}
BENCHMARK(BM_BareOpenH264PictureToRtp)->Unit(benchmark::kMicrosecond);

} // namespace
