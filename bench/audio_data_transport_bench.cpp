// One encoded packet through the microphone track's transport into an RTP
// channel that takes the record, against a bare copy of the record and its
// payload. The heap allocations on the path are counted per packet: none
// without VIDs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqAudioDataTransport.h"
#include "corekit/trace.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/RecordingAudioEngine.h"

namespace {

constexpr uint32_t kPayloadBytes = 160; // 20 ms of G.711

TAV_RtpMediaData MakePacket(const std::vector<uint8_t>& payload)
{
    TAV_RtpMediaData data{};
    data.pPayload = payload.data();
    data.uPayloadLength = static_cast<uint32_t>(payload.size());
    data.ePayloadType = 0;
    return data;
}

void RunTransport(benchmark::State& state, bool withVids)
{
    corekit::set_external_trace_mask(1);
    auto engine = std::make_shared<zeqtest::RecordingAudioEngine>(8000);
    zeqtest::FakeRTPChannel channel;
    zeq::CAudioDataTransport transport(1, engine);
    transport.SetRTPChnnel(&channel);
    if (withVids) {
        const uint8_t vids[4] = {1, 2, 3, 4};
        transport.SetVid(vids, sizeof vids);
    }
    std::vector<uint8_t> payload(kPayloadBytes, 0x55);
    TAV_RtpMediaData data = MakePacket(payload);
    // Warm up, then count only the measured packets.
    for (int i = 0; i < 16; ++i)
        (void)transport.SendPacket(1, &data);
    const uint64_t before = zeqbench::Allocations();
    for (auto _ : state) {
        data.uRtpTimestamp += kPayloadBytes;
        benchmark::DoNotOptimize(transport.SendPacket(1, &data));
    }
    const uint64_t allocations = zeqbench::Allocations() - before;
    state.counters["allocs_per_packet"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayloadBytes);
    transport.SetRTPChnnel(nullptr);
}

void BM_AudioDataTransportSendPacket(benchmark::State& state) { RunTransport(state, false); }
BENCHMARK(BM_AudioDataTransportSendPacket);

void BM_AudioDataTransportSendPacketWithVids(benchmark::State& state) { RunTransport(state, true); }
BENCHMARK(BM_AudioDataTransportSendPacketWithVids);

// The least a send can do: copy the description into the record and the
// payload after it.
void BM_BareRecordAndPayloadCopy(benchmark::State& state)
{
    std::vector<uint8_t> payload(kPayloadBytes, 0x55);
    TAV_RtpMediaData data = MakePacket(payload);
    velo::VELOMediaData record{};
    std::vector<uint8_t> copy(kPayloadBytes);
    for (auto _ : state) {
        data.uRtpTimestamp += kPayloadBytes;
        record.uTimestampMs = data.uPacketTimeMs;
        record.uRTPTimestamp = data.uRtpTimestamp;
        record.uPayloadLength = data.uPayloadLength;
        record.uSSRC = data.uSsrc;
        std::memcpy(record.aCarriedToReceiver, &data.engine, sizeof record.aCarriedToReceiver);
        std::memcpy(copy.data(), data.pPayload, data.uPayloadLength);
        ++record.uSequence;
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayloadBytes);
}
BENCHMARK(BM_BareRecordAndPayloadCopy);

} // namespace
