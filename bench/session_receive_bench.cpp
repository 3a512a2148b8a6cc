// A received RTP packet's path from the session's ReceiveRTPPacket through
// the track's packet interface and the stack's channel to the media sink,
// against a bare parse of the same packet. The heap allocations made on the
// path are counted per packet; in steady state there should be none.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "fakes/FakeMediaTrack.h"
#include "ZeqMediaSession.h"
#include "corekit/trace.h"
#include "velo/RtpPacket.h"
#include "velo/velo.h"

namespace {

class CountingSink : public velo::IMediaDataRecvSink {
public:
    uint64_t bytes = 0;
    int32_t OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo*,
                            velo::VELONetworkStat*) override
    {
        bytes += data->uPayloadLength;
        return 0;
    }
    int32_t QueryRTXStartingSeq(uint32_t&, uint16_t&) override { return -1; }
    int32_t GetCodecFECFlag(uint32_t&, bool&) override { return -1; }
};

std::vector<uint8_t> MakePacket()
{
    std::vector<uint8_t> packet(12 + 160, 0x55);
    reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 0, 1, 160, 0x1234);
    return packet;
}

// A session of the audio type with one receiving track whose channel
// delivers into a counting sink; `receive(session, track, channel, data,
// size)` hands in one packet and is timed with the heap allocations it makes.
template <class Receive>
void RunReceivingSession(benchmark::State& state, Receive&& receive)
{
    corekit::set_external_trace_mask(2);
    if (velo::VELOInit() != 0) {
        state.SkipWithError("the RTP stack did not start");
        return;
    }
    auto* session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 1);
    session->AddRef();
    zeqtest::FakeMediaTrack track(zeq::ZeqTrackType_Audio, 2);
    track.AddRef();
    CountingSink sink;
    velo::IRTPChannel* channel = nullptr;
    if (session->Init() != ZEQ_S_OK || session->AddTrack(&track) != ZEQ_S_OK ||
        track.GetRTPChannel(&channel) != ZEQ_S_OK || !channel) {
        state.SkipWithError("no session");
        session->Release();
        return;
    }
    (void)channel->SetMediaDataRecvSink(&sink);
    std::vector<uint8_t> packet = MakePacket();
    const auto size = static_cast<uint32_t>(packet.size());
    // Warm up, then count only the measured packets.
    for (int i = 0; i < 16; ++i)
        (void)receive(*session, track, *channel, packet.data(), size);
    const uint64_t before = zeqbench::Allocations();
    for (auto _ : state) {
        auto result = receive(*session, track, *channel, packet.data(), size);
        benchmark::DoNotOptimize(result);
    }
    const uint64_t allocations = zeqbench::Allocations() - before;
    state.counters["allocs_per_packet"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(sink.bytes));
    (void)channel->SetMediaDataRecvSink(nullptr);
    session->Release();
    (void)velo::VELOUninit();
}

void BM_SessionReceiveRTP(benchmark::State& state)
{
    RunReceivingSession(
        state, [](zeq::CZeqMediaSession& session, zeqtest::FakeMediaTrack& track, velo::IRTPChannel&, uint8_t* data,
                  uint32_t size) { return session.ReceiveRTPPacket(&track, data, size, false); });
}
BENCHMARK(BM_SessionReceiveRTP);

// The RTP stack's own share of that path: the same packet handed straight to
// the track's channel, so that the session's and the track's routing is
// the difference between the two.
void BM_ChannelReceiveRTP(benchmark::State& state)
{
    RunReceivingSession(
        state, [](zeq::CZeqMediaSession&, zeqtest::FakeMediaTrack&, velo::IRTPChannel& channel, uint8_t* data,
                  uint32_t size) { return channel.ReceiveRTPPacket(data, size, false); });
}
BENCHMARK(BM_ChannelReceiveRTP);

void BM_BareRtpParse(benchmark::State& state)
{
    std::vector<uint8_t> packet = MakePacket();
    for (auto _ : state) {
        velo::RtpPacketView view;
        velo::RtpParseError error = velo::ParseRtpPacket(packet.data(), packet.size(), view);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_BareRtpParse);

} // namespace
