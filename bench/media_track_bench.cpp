#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "fakes/TestTracks.h"
#include "corekit/trace.h"

namespace {

// A channel that takes every packet and counts it.
class CountingChannel : public velo::IRTPChannel {
public:
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return --m_refs; }
    int32_t ReceiveRTPPacket(zeq::IZeqMediaPackage*) override { return Take(); }
    int32_t ReceiveRTPPacket(uint8_t*, uint32_t, bool) override { return Take(); }
    int32_t CheckChannel() override { return 0; }
    int32_t InsertRTPDataHook(zeq::IZeqExternalRenderer*, bool, bool) override { return 0; }
    int32_t RemoveRTPDataHook() override { return 0; }
    int32_t SendMediaData(velo::VELOMediaData*) override { return 0; }
    int32_t SetMediaDataRecvSink(velo::IMediaDataRecvSink*) override { return 0; }
    int32_t SendDTMF(uint8_t, uint16_t, uint8_t) override { return 0; }

    uint64_t packets = 0;

private:
    int32_t Take()
    {
        ++packets;
        return 0;
    }
    std::atomic<uint32_t> m_refs{0};
};

// Once per received RTP packet: the channel mutex, one reference on the
// channel and one call into it.
void BM_ReceiveRTPPacket(benchmark::State& state)
{
    corekit::set_rido_external_trace_sink(nullptr);
    auto* track = new zeqtest::TestMediaTrack();
    track->AddRef();
    CountingChannel channel;
    (void)track->SetRTPChannel(&channel);
    zeq::IZeqRTPPackObject* view = track->PacketPart();
    uint8_t packet[1200] = {0x80, 0x60};
    for (auto _ : state)
        benchmark::DoNotOptimize(view->ReceiveRTPPacket(packet, sizeof packet, false));
    state.SetItemsProcessed(static_cast<int64_t>(channel.packets));
    (void)track->SetRTPChannel(nullptr);
    track->Release();
}
BENCHMARK(BM_ReceiveRTPPacket);

} // namespace
