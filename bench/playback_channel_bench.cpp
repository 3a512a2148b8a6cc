// A received packet's road through the audio engine stand-in: pushed into
// a playback channel's jitter buffer and played out by the device (decoded,
// mixed, kept), against a bare copy and G.711 decode of the same packet.
// The heap allocations of the push are counted per packet; in steady state
// there are none: the jitter buffer reuses its slots.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "tavaudioengine/G711Codec.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAEPayloadType.h"
#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

namespace tt = tavaudioengine::testing;
constexpr uint32_t kCallId = 77;
constexpr uint32_t kFrame = 160; // 20 ms of G.711

void BM_PlaybackPushAndPlay(benchmark::State& state)
{
    tt::SetAudioPacing(tt::AudioPacing::Manual);
    auto wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallId);
    int32_t rate = 48000;
    int32_t status = -1;
    std::shared_ptr<ITavAudioEngine> engine;
    if (wrapper->Init(&rate, 0, false, false, &status) == 0)
        engine = wrapper->GetAudioEngine().lock();
    if (!engine || wrapper->StartPlayback() != 0) {
        state.SkipWithError("no engine");
        CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
        return;
    }
    const int32_t channel = engine->CreatePlaybackChannel();
    std::vector<uint8_t> payload(kFrame, 0x9F);
    TavAERecvPacket packet{};
    packet.uPayloadType = TAVAE_G711_ULAW;
    packet.pPayload = payload.data();
    packet.uPayloadLength = kFrame;
    uint16_t sequence = 0;
    auto next = [&] {
        packet.uSequence = sequence;
        packet.uRtpTimestamp = uint32_t{sequence} * kFrame;
        ++sequence;
        return engine->PushReceivedPacket(channel, packet, 1, TavAERecvNetworkInfo{});
    };
    // Warm up past the start-up buffering and the played-audio store.
    for (int i = 0; i < 50; ++i) {
        (void)next();
        tt::AdvanceAudio(20);
    }
    tavaudioengine::WavAudio played;
    (void)tavaudioengine::TakePlayedAudio(*engine, played);
    // The manual stepping of the device is the test control's and allocates
    // its list of devices; only the pushes are counted.
    uint64_t allocations = 0;
    int64_t failures = 0;
    for (auto _ : state) {
        const uint64_t before = zeqbench::Allocations();
        failures += next() != 0;
        allocations += zeqbench::Allocations() - before;
        tt::AdvanceAudio(20);
    }
    state.counters["allocs_per_packet"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["refused"] = benchmark::Counter(static_cast<double>(failures));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrame);
    (void)wrapper->StopPlayback();
    engine.reset();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    tt::SetAudioPacing(tt::AudioPacing::RealTime);
}
BENCHMARK(BM_PlaybackPushAndPlay);

void BM_BareCopyAndG711Decode(benchmark::State& state)
{
    std::vector<uint8_t> payload(kFrame, 0x9F);
    std::vector<uint8_t> copy(kFrame);
    std::vector<int16_t> pcm(kFrame);
    for (auto _ : state) {
        std::memcpy(copy.data(), payload.data(), kFrame);
        G711DecodeULawBlock(copy.data(), pcm.data(), kFrame);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrame);
}
BENCHMARK(BM_BareCopyAndG711Decode);

} // namespace
