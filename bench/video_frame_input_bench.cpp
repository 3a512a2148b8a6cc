// A 1280x720 I420 frame through the external-input video track's
// InputMediaData into a source channel that only counts, beside a bare copy
// of the same bytes; and a 20 kB encoded frame (kind 6) through the track
// beside the same record given to the RTP channel's SendMediaData directly.
// Heap allocations per frame are counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "kodo/encoder_testing.h"
#include "velo/IRTPChannel.h"
#include "velo/VELOVideoMediaData.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/IZeqRTPPackObject.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqEncodedVideoFrameInfo.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// I420 holds a full luma plane and two quarter-size chroma planes, 3/2 bytes a pixel: 1280 * 720 *
// 3 / 2 = 1382400 bytes. The cast comes first so that the product is computed as size_t.
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3 / 2;
constexpr size_t kEncodedBytes = 20000;

// Reports success without looking at the package, so the sending side sees no transport errors and
// the timings hold no network cost.
class NullTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
};

// A live track bound to a video session whose transport drops packets.
struct Rig {
    Rig()
    {
        (void)ZeqInit(0);
        (void)ZeqCreateMediaEngineEx(&engine, false, 1, false);
        (void)engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session);
        (void)session->SetTransport(&transport);
        (void)engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera);
        (void)track->SetTrackLabel(1);
        (void)session->AddTrack(track);
        (void)track->Start(false);
        (void)track->GetExternalInputter(&inputter);
    }
    // The objects go in the order listed, the engine last, and ZeqUninit runs only after these
    // references are given back. Pointers start as null, so one that was never filled in is
    // skipped.
    ~Rig()
    {
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{inputter, session, track, engine})
            if (object)
                object->Release();
        (void)ZeqUninit();
    }
    // A copy would release the same pointers and call ZeqUninit a second time.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The session is given this object's address. Members are destroyed after the destructor's
    // body, so the transport is still there while the session is released.
    NullTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    zeq::IZeqExternalInputter* inputter = nullptr;
};

template <class F>
void Measure(benchmark::State& state, size_t bytes, F&& once)
{
    // Four unmeasured runs keep first-use allocations out of the count. They also advance whatever
    // `once` changes: a timestamp stepped by 3000 already stands at 12000 when measuring starts.
    for (int i = 0; i < 4; ++i)
        once();
    const uint64_t before = zeqbench::Allocations();
    for (auto _ : state)
        once();
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(zeqbench::Allocations() - before) /
                                                            static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

std::vector<uint8_t> EncodedFrame()
{
    // An Annex B start code and the header byte of an H.264 IDR slice. The 0x55 filler cannot form
    // another start code, so the 20000 bytes stay a single NAL unit.
    std::vector<uint8_t> unit = {0, 0, 0, 1, 0x65};
    unit.resize(kEncodedBytes, 0x55);
    return unit;
}

void BM_VideoTrackInputI420CountOnly(benchmark::State& state)
{
    // Switched on before the rig is built and off only after the inner scope has destroyed it, so
    // the setting holds for the rig's whole life and does not leak into the next benchmark.
    kodo::testing::SetSourceEncoderCountOnly(true);
    {
        Rig rig;
        std::vector<uint8_t> picture(kFrameBytes, 100);
        zeq::_tagVideoRawFormat format{zeq::ZeqI420, kWidth, kHeight, 30.0f, 0, {}};
        Measure(state, kFrameBytes, [&] {
            benchmark::DoNotOptimize(rig.inputter->InputMediaData(
                0, zeq::ZeqMediaFormatVideoRaw, &format, picture.data(), uint32_t(picture.size())));
        });
    }
    kodo::testing::SetSourceEncoderCountOnly(false);
}
BENCHMARK(BM_VideoTrackInputI420CountOnly);

void BM_VideoFrameBareCopy(benchmark::State& state)
{
    std::vector<uint8_t> picture(kFrameBytes, 100);
    std::vector<uint8_t> target(kFrameBytes);
    Measure(state, kFrameBytes, [&] {
        std::memcpy(target.data(), picture.data(), picture.size());
        // Makes the compiler treat the copied bytes as observed, so that it cannot drop the
        // memcpy.
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_VideoFrameBareCopy);

void BM_VideoTrackInputEncoded(benchmark::State& state)
{
    Rig rig;
    std::vector<uint8_t> unit = EncodedFrame();
    ZeqEncodedVideoFrameInfo info{};
    info.eCodecType = velo::kVeloCodecTypeH264;
    info.uWidth = kWidth;
    info.uHeight = kHeight;
    Measure(state, kEncodedBytes, [&] {
        // A step of 3000 is one frame at 30 frames/s on the 90 kHz clock of H.264 over RTP, which
        // gives each call a timestamp of its own.
        info.uRTPTimestamp += 3000;
        benchmark::DoNotOptimize(rig.inputter->InputMediaData(
            0, zeq::ZeqMediaFormatVideoEncoded, &info, unit.data(), uint32_t(unit.size())));
    });
}
BENCHMARK(BM_VideoTrackInputEncoded);

// Skips the track's input handling; set against BM_VideoTrackInputEncoded, the difference is what
// the track adds per frame.
void BM_VideoChannelSendRecord(benchmark::State& state)
{
    Rig rig;
    void* view = nullptr;
    (void)rig.track->QueryInterface(zeq::IID_IZeqRTPPackObject, &view);
    auto* pack = static_cast<zeq::IZeqRTPPackObject*>(view);
    velo::IRTPChannel* channel = nullptr;
    if (pack)
        (void)pack->GetRTPChannel(&channel);
    std::vector<uint8_t> unit = EncodedFrame();
    velo::VELOVideoMediaData record;
    // Clears the whole record, so the fields not set below go to the channel as zero.
    std::memset(&record, 0, sizeof record);
    record.uMediaType = velo::kVeloVideoMediaKind;
    record.uCodecType = velo::kVeloCodecTypeH264;
    record.uPayloadLength = uint32_t(unit.size());
    record.pPayload = unit.data();
    Measure(state, kEncodedBytes, [&] {
        record.uRTPTimestamp += 3000;
        if (channel)
            benchmark::DoNotOptimize(channel->SendMediaData(reinterpret_cast<velo::VELOMediaData*>(&record)));
    });
    // Gives back the reference QueryInterface took, before the rig's destructor releases the track
    // itself.
    if (pack)
        pack->Release();
}
BENCHMARK(BM_VideoChannelSendRecord);

} // namespace
