// One 640x360 camera picture from the capture instance's fan-out through the
// video processor and the source channel (OpenH264) to RTP packets in a
// transport that drops them, beside bare OpenH264 encoding of a picture of
// the same size handed to an RTP channel's SendMediaData, which packetises
// it the same way. Then the source channel alone with one layer (640x360)
// and with a simulcast of two (320x180 and 640x360), a picture handed to it
// to RTP packets, beside OpenH264 encoding the same pictures at the same
// sizes and settings with nothing else. Heap allocations and packets per
// picture are counted.
#include <benchmark/benchmark.h>
#include <wels/codec_api.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/vyrclient.h"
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

// Stands at the end of the send path and drops what it gets. The counter is atomic so that packets
// may arrive on another thread; relaxed order is enough because no other data depends on it. RTCP
// packets are accepted but not counted.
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
    // The session goes before the engine that created it, and ZeqUninit comes after both. The
    // transport is a member, so it is destroyed after this body and is still there while the
    // session is released.
    ~Session()
    {
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{session, engine})
            if (object)
                object->Release();
        (void)ZeqUninit();
    }
    // A copy would hold the same raw pointers and release them a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    CountingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
};

// Runs once() four times first, so that first-use allocations and buffer growth stay out of the
// counts, and then once per timed turn. once() must handle exactly one picture for the per-picture
// figures to hold: 90 packets over 30 turns are shown as 3.
template <class F>
void Measure(benchmark::State& state, CountingTransport& transport, F&& once)
{
    for (int i = 0; i < 4; ++i)
        once();
    // Read after the warm-up; the counters are the differences from these values.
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
    // Leaves the camera a single capability, so the track has no other picture size to choose.
    camera.capabilities = {{1, {}, kWidth, kHeight, 5.0f, kRate}};
    (void)kodo::testing::ChangeCamera(camera);
    // With manual pacing a picture comes when StepFrames asks for it, which ties each call in
    // Measure to one picture.
    kodo::testing::SetManualPacing(nullptr, true);
    {
        // The inner block ends the session and its engine before the capture engines and cameras
        // are reset below.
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

// A moving pattern, as the camera stand-in paints one, at any size.
void PaintAt(uint8_t* picture, int width, int height, uint64_t n)
{
    // The sum wraps at 256: column 10, row 20 and picture 60 give 270, stored as 14. Each picture
    // moves the diagonal pattern on by four, so the encoder has motion to code, and the pattern
    // repeats after 64 pictures.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            picture[row * width + col] = static_cast<uint8_t>(col + row + n * 4);
    // Fills both chroma planes with 128, which is neutral grey. At 640x360 they are 115200 bytes
    // after 230400 of luma, so the buffer has to hold 345600 bytes without row padding.
    std::memset(picture + size_t(width) * height, 128, size_t(width) * height / 2);
}

void Paint(std::vector<uint8_t>& picture, uint64_t n) { PaintAt(picture.data(), kWidth, kHeight, n); }

// The external track is fed no pictures; it is there to supply a real RTP channel. The encoder is
// opened directly, so the time covers painting, encoding and packetising without the capture and
// processing steps.
void BM_BareOpenH264PictureToRtp(benchmark::State& state)
{
    Session rig;
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    (void)rig.engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera);
    (void)rig.session->AddTrack(track);
    // Stays null if the interface is not given, which the tests of pack and channel below rely on.
    // The reference obtained is returned by pack->Release() at the end.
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
    // Clears the record first, so that fields not set below hold zero instead of stack contents.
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
        // The planes follow each other in one buffer: the first chroma plane starts at 230400 and
        // the second at 288000, each a quarter of the luma size.
        source.pData[1] = picture.data() + kWidth * kHeight;
        source.pData[2] = source.pData[1] + kWidth * kHeight / 4;
        source.uiTimeStamp = static_cast<long long>(n * 33);
        SFrameBSInfo info{};
        // Nothing is sent for a failed or skipped picture, and n stays as it is, so the next call
        // paints and encodes the same picture number.
        if (encoder->EncodeFrame(&source, &info) != cmResultSuccess || info.eFrameType == videoFrameTypeSkip)
            return;
        // clear() keeps the capacity, so after the warm-up the vector allocates again only for a
        // frame larger than those before it.
        frame.clear();
        // The NAL units of a layer lie one after another in pBsBuf, so the sum of their lengths is
        // the size to copy. All layers are joined into one payload.
        for (int l = 0; l < info.iLayerNum; ++l) {
            const SLayerBSInfo& layer = info.sLayerInfo[l];
            size_t bytes = 0;
            for (int u = 0; u < layer.iNalCount; ++u)
                bytes += static_cast<size_t>(layer.pNalLengthInByte[u]);
            frame.insert(frame.end(), layer.pBsBuf, layer.pBsBuf + bytes);
        }
        // Video RTP timestamps run at 90 kHz, so 30 pictures a second are 3000 ticks apart.
        record.uRTPTimestamp = static_cast<uint32_t>(n * 3000);
        record.uPayloadLength = static_cast<uint32_t>(frame.size());
        // Points into frame without a copy. It has to be set again on every picture because insert
        // may have moved the vector's storage.
        record.pPayload = frame.data();
        if (channel)
            benchmark::DoNotOptimize(channel->SendMediaData(reinterpret_cast<velo::VELOMediaData*>(&record)));
        ++n;
    });
    // The encoder is closed before it is destroyed, and the track's interface and the track go
    // before rig ends the session.
    encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
    if (pack)
        pack->Release();
    (void)rig.session->RemoveTrack(track);
    track->Release();
}
BENCHMARK(BM_BareOpenH264PictureToRtp)->Unit(benchmark::kMicrosecond);

// The layers of the simulcast benchmarks, smallest first: one layer is the
// picture's own size, two add the quarter-size one below it.
struct BenchLayer {
    int width;
    int height;
    int bitrate;
};
constexpr BenchLayer kBenchLayers[] = {{kWidth / 2, kHeight / 2, 200000}, {kWidth, kHeight, 600000}};

// Steps past the layers that are not wanted: 1 gives index 1, the 640x360 layer alone, and 2 gives
// index 0, so 320x180 comes first. Other counts would point outside the usable table.
const BenchLayer* FirstLayer(int layers) { return kBenchLayers + (2 - layers); }

// The velo RTP channel of an external-input track of the rig's session: a
// real channel into the counting transport.
struct RtpChannelOf {
    // Keeps a reference to the rig and uses its session again in the destructor, so the rig must
    // be declared first and outlive this object.
    explicit RtpChannelOf(Session& rig) : m_rig(rig)
    {
        (void)rig.engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera);
        (void)rig.session->AddTrack(track);
        void* view = nullptr;
        (void)track->QueryInterface(zeq::IID_IZeqRTPPackObject, &view);
        pack = static_cast<zeq::IZeqRTPPackObject*>(view);
        // Without the interface the channel stays null, and users have to check it before sending.
        if (pack)
            (void)pack->GetRTPChannel(&channel);
    }
    ~RtpChannelOf()
    {
        if (pack)
            pack->Release();
        (void)m_rig.session->RemoveTrack(track);
        track->Release();
    }
    RtpChannelOf(const RtpChannelOf&) = delete;
    RtpChannelOf& operator=(const RtpChannelOf&) = delete;

    Session& m_rig;
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    zeq::IZeqRTPPackObject* pack = nullptr;
    // Obtained through pack and not released here, so it should be used only while this object
    // lives.
    velo::IRTPChannel* channel = nullptr;
};

// A 640x360 I420 picture handed to a sending camera source channel of the
// video stand-in, configured with the layers, both subscribed.
void BM_SourceChannelLayersToRtp(benchmark::State& state)
{
    // The value comes from Arg(1) or Arg(2) at the registration and chooses how many layers are
    // sent.
    const int layers = static_cast<int>(state.range(0));
    Session rig;
    RtpChannelOf rtp(rig);
    kodo::IVyrEngine* engine = nullptr;
    kodo::IVyrVideoSourceChannel* source = nullptr;
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    // The tests run from left to right and stop at the first failure, so the engine is used only
    // once it has been created.
    if (!rtp.channel || KodoVyrCreateEngine(&engine) != kodo::VYR_OK ||
        engine->CreateVideoSourceChannel(1, 0, 1, nullptr, &source) != kodo::VYR_OK ||
        kodo::CreateVideoSampleAllocator2(8, &allocator, 4096, 4096) != kodo::VYR_OK) {
        state.SkipWithError("no source channel");
        return;
    }
    kodo::st_VyrSourceConfigParams config{};
    config.uNumLayers = static_cast<uint64_t>(layers);
    // The code below writes the layer count into the first byte. The entry of layer i starts at 8
    // + 80 * i, with its macroblock count 8 bytes in: offset 16 for layer 0 and 96 for layer 1.
    std::vector<uint8_t> subscription(488, 0);
    subscription[0] = static_cast<uint8_t>(layers);
    for (int i = 0; i < layers; ++i) {
        const BenchLayer& layer = FirstLayer(layers)[i];
        kodo::st_VyrSourceLayerConfig& entry = config.stLayers[i];
        entry.uEnabled = 1;
        entry.uWidth = static_cast<uint64_t>(layer.width);
        entry.uHeight = static_cast<uint64_t>(layer.height);
        entry.fMaxFrameRate = kRate;
        entry.uBitrate = static_cast<uint64_t>(layer.bitrate);
        // Rounds up to whole 16x16 blocks. 640x360 gives 40 * 23 = 920, as 360 lines need 22.5
        // rows, and 320x180 gives 20 * 12 = 240.
        const uint32_t macroblocks = static_cast<uint32_t>(((layer.width + 15) / 16) * ((layer.height + 15) / 16));
        std::memcpy(subscription.data() + 8 + 80 * i + 8, &macroblocks, sizeof macroblocks);
    }
    (void)source->SetConfigParams(&config);
    int64_t subscribe = 0;
    (void)source->SetParams(22, subscribe, subscription.data(), static_cast<uint32_t>(subscription.size()));
    (void)source->SetRTPChannel(rtp.channel);
    (void)source->StartSend();
    uint64_t n = 0;
    // Each turn takes a sample from the allocator, paints the full-size picture into it and
    // delivers it once, whatever the number of layers. The smaller layer is therefore made behind
    // DeliverImage and its cost is part of the result.
    Measure(state, rig.transport, [&] {
        kodo::video_frame_struct_ format{};
        format.eRawType = 1;
        format.iWidth = kWidth;
        format.iHeight = kHeight;
        format.fFrameRate = kRate;
        format.uTimestamp = 1000 + n * 33;
        kodo::IVyrVideoSample* sample = nullptr;
        // Without a sample the turn ends before n moves on, so the picture number is used by the
        // next one.
        if (allocator->GetVideoSample(format, &sample, 0) != kodo::VYR_OK || !sample)
            return;
        uint8_t* data = nullptr;
        (void)sample->GetDataPointer(&data);
        // Writes rows of exactly 640 bytes with the chroma directly behind, so it relies on the
        // sample being laid out without padding.
        PaintAt(data, kWidth, kHeight, n);
        benchmark::DoNotOptimize(source->DeliverImage(sample));
        // Gives back this function's reference on every turn; otherwise samples would pile up over
        // the run.
        sample->Release();
        ++n;
    });
    (void)source->SetRTPChannel(nullptr);
    // Comes after the channel has been taken from the source, because rtp, destroyed at the end of
    // the function, releases the interface that channel came from.
    allocator->Release();
    engine->Release();
}
BENCHMARK(BM_SourceChannelLayersToRtp)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// OpenH264 alone on the same pictures at the same sizes, with the settings
// the stand-in opens its encoders with: the baseline of the one above.
void BM_OpenH264LayersAlone(benchmark::State& state)
{
    const int layers = static_cast<int>(state.range(0));
    std::vector<ISVCEncoder*> encoders;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < layers; ++i) {
        const BenchLayer& layer = FirstLayer(layers)[i];
        ISVCEncoder* encoder = nullptr;
        if (WelsCreateSVCEncoder(&encoder) != 0 || !encoder) {
            state.SkipWithError("no OpenH264 encoder");
            // Leaves only the setup loop. The timed loop does not run after SkipWithError, and the
            // encoders already made are still destroyed at the end.
            break;
        }
        int quiet = WELS_LOG_QUIET;
        (void)encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &quiet);
        // The order matters: zero the struct, let the encoder fill in its defaults, then set the
        // values below, which the defaults would otherwise overwrite.
        SEncParamExt param;
        std::memset(&param, 0, sizeof param);
        (void)encoder->GetDefaultParams(&param);
        param.iUsageType = CAMERA_VIDEO_REAL_TIME;
        param.iPicWidth = layer.width;
        param.iPicHeight = layer.height;
        param.iTargetBitrate = layer.bitrate;
        param.iMaxBitrate = UNSPECIFIED_BIT_RATE;
        param.iRCMode = RC_BITRATE_MODE;
        param.fMaxFrameRate = kRate;
        param.iSpatialLayerNum = 1;
        param.iTemporalLayerNum = 1;
        param.iMultipleThreadIdc = 1;
        // With skipping off, rate control can't drop a picture, so each turn pays for encoding
        // every layer.
        param.bEnableFrameSkip = false;
        param.uiMaxNalSize = 1200;
        // The extended setup describes the size, rate and bitrate per spatial layer as well, so
        // the single layer repeats the values of the whole picture.
        SSpatialLayerConfig& spatial = param.sSpatialLayers[0];
        spatial.iVideoWidth = layer.width;
        spatial.iVideoHeight = layer.height;
        spatial.fFrameRate = kRate;
        spatial.iSpatialBitrate = layer.bitrate;
        spatial.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
        spatial.uiProfileIdc = PRO_BASELINE;
        // Slices are cut by size, and the limit of 1200 bytes equals uiMaxNalSize above. A larger
        // picture thus becomes more slices, not longer ones.
        spatial.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
        spatial.sSliceArgument.uiSliceSizeConstraint = 1200;
        (void)encoder->InitializeExt(&param);
        encoders.push_back(encoder);
        pictures.emplace_back(size_t(layer.width) * layer.height * 3 / 2);
    }
    uint64_t n = 0;
    std::vector<uint8_t> frame;
    for (auto _ : state) {
        // One turn encodes picture n at every size, so with two layers the reported time is the
        // sum of both encoders.
        for (size_t i = 0; i < encoders.size(); ++i) {
            const BenchLayer& layer = FirstLayer(layers)[i];
            // Each layer is painted at its own size and not scaled down from the large one, so the
            // time holds painting but no scaling.
            PaintAt(pictures[i].data(), layer.width, layer.height, n);
            SSourcePicture source{};
            source.iColorFormat = videoFormatI420;
            source.iPicWidth = layer.width;
            source.iPicHeight = layer.height;
            source.iStride[0] = layer.width;
            source.iStride[1] = source.iStride[2] = layer.width / 2;
            source.pData[0] = pictures[i].data();
            // The offsets follow the layer's size: for 320x180 the chroma planes start at 57600
            // and 72000.
            source.pData[1] = source.pData[0] + layer.width * layer.height;
            source.pData[2] = source.pData[1] + layer.width * layer.height / 4;
            source.uiTimeStamp = static_cast<long long>(1000 + n * 33);
            SFrameBSInfo info{};
            if (encoders[i]->EncodeFrame(&source, &info) == cmResultSuccess)
                benchmark::DoNotOptimize(info.iFrameSizeInBytes);
        }
        // Advances once per turn and not per layer, which keeps the pattern number and timestamp
        // equal across the sizes.
        ++n;
    }
    for (ISVCEncoder* encoder : encoders) {
        (void)encoder->Uninitialize();
        WelsDestroySVCEncoder(encoder);
    }
}
BENCHMARK(BM_OpenH264LayersAlone)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
