// A received voice packet's road from the session's ReceiveRTPPacket through
// the RTP stack and the live remote audio track into the audio engine's
// PushReceivedPacket, against a bare RTP parse of the same packet. The
// playback device is stepped by hand between packets, outside the timing,
// so that the jitter buffer drains as it would in a call; the heap
// allocations made on the road itself are counted per packet (none in
// steady state: the jitter buffer reuses its slots).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqMediaEngine.h"
#include "ZeqMediaSession.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/testing.h"
#include "velo/RtpHeader.h"
#include "velo/RtpPacket.h"
#include "velo/velo.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqSessionOption.h"

namespace {

namespace tt = tavaudioengine::testing;

constexpr uint32_t kCallId = 21;
constexpr uint32_t kSamplesPerPacket = 160; // 20 ms of u-law

// The packets of one stream: the sequence number wraps at 16 bits, the
// timestamp at 32, as a sender's do.
class Stream {
public:
    void WriteNext(std::vector<uint8_t>& packet)
    {
        reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 0, m_uSequence, m_uTimestamp, 0x1234);
        ++m_uSequence;
        m_uTimestamp += kSamplesPerPacket;
    }

private:
    uint16_t m_uSequence = 1;
    uint32_t m_uTimestamp = kSamplesPerPacket;
};

// An engine with a started remote audio track bound to an audio session
// that maps payload type 0 to u-law; the devices are paced by hand.
class ReceivingCall {
public:
    ReceivingCall()
    {
        corekit::set_external_trace_mask(2);
        corekit::testing::SetSingletonThreadMode("low-pri-stat", corekit::testing::Thread0Mode::Manual);
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        if (velo::VELOInit() != 0)
            return;
        m_bStack = true;
        m_pEngine = new zeq::CZeqMediaEngine(false, kCallId);
        m_pEngine->AddRef();
        m_pSession = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 3);
        m_pSession->AddRef();
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(zeq::ZeqCodecType_PCMU), 0, 8000};
        m_bReady = m_pEngine->CreateRemoteAudioTrack(&m_pTrack) == ZEQ_S_OK && m_pTrack &&
                   m_pSession->Init() == ZEQ_S_OK && m_pTrack->SetTrackLabel(20) == ZEQ_S_OK &&
                   m_pSession->AddTrack(m_pTrack) == ZEQ_S_OK &&
                   m_pSession->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map) == ZEQ_S_OK &&
                   m_pTrack->Start(true) == ZEQ_S_OK;
        m_pPlayback = CTavAudioEngineWrapperManager::CreateInstance(kCallId)->GetAudioEngine().lock();
    }
    ~ReceivingCall()
    {
        if (m_pTrack) {
            (void)m_pTrack->Stop();
            (void)m_pSession->RemoveTrack(m_pTrack);
            m_pTrack->Release();
        }
        m_pPlayback.reset();
        if (m_pSession)
            m_pSession->Release();
        if (m_pEngine)
            m_pEngine->Release();
        if (m_bStack)
            (void)velo::VELOUninit();
        tt::SetAudioPacing(tt::AudioPacing::RealTime);
        corekit::testing::SetSingletonThreadMode("low-pri-stat", corekit::testing::Thread0Mode::Worker);
    }
    bool Ready() const { return m_bReady && m_pPlayback; }
    ZEQRESULT Receive(std::vector<uint8_t>& packet)
    {
        return m_pSession->ReceiveRTPPacket(m_pTrack, packet.data(), static_cast<uint32_t>(packet.size()), false);
    }
    // What the track's playback channel took and refused so far.
    bool Channel(tt::PlaybackChannelState& state) const
    {
        return tt::FindPlaybackChannel(m_pPlayback.get(), m_pTrack->GetChannelId(), state);
    }

private:
    bool m_bStack = false;
    bool m_bReady = false;
    zeq::CZeqMediaEngine* m_pEngine = nullptr;
    zeq::CZeqMediaSession* m_pSession = nullptr;
    zeq::IZeqRemoteAudioTrack* m_pTrack = nullptr;
    std::shared_ptr<ITavAudioEngine> m_pPlayback;
};

void BM_RemoteAudioReceiveToPlaybackChannel(benchmark::State& state)
{
    ReceivingCall call;
    if (!call.Ready()) {
        state.SkipWithError("no receiving call");
        return;
    }
    std::vector<uint8_t> packet(12 + kSamplesPerPacket, 0xFF);
    Stream stream;
    // The channel is made on the first packet; the buffer fills to its delay.
    for (int i = 0; i < 50; ++i) {
        stream.WriteNext(packet);
        (void)call.Receive(packet);
        (void)tt::AdvanceAudio(20);
    }
    tt::PlaybackChannelState before;
    if (!call.Channel(before)) {
        state.SkipWithError("no playback channel");
        return;
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        stream.WriteNext(packet);
        const uint64_t allocated = zeqbench::Allocations();
        const auto start = std::chrono::steady_clock::now();
        ZEQRESULT result = call.Receive(packet);
        const auto end = std::chrono::steady_clock::now();
        allocations += zeqbench::Allocations() - allocated;
        benchmark::DoNotOptimize(result);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        (void)tt::AdvanceAudio(20);
    }
    tt::PlaybackChannelState after;
    (void)call.Channel(after);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_packet"] = benchmark::Counter(static_cast<double>(allocations) / iterations);
    state.counters["taken_per_packet"] =
        benchmark::Counter(static_cast<double>(after.uPacketsTaken - before.uPacketsTaken) / iterations);
    state.counters["refused"] = benchmark::Counter(static_cast<double>(after.uPacketsRefused - before.uPacketsRefused));
}
BENCHMARK(BM_RemoteAudioReceiveToPlaybackChannel)->UseManualTime();

// The same packets, only parsed; timed the same way.
void BM_RemoteAudioBareRtpParse(benchmark::State& state)
{
    std::vector<uint8_t> packet(12 + kSamplesPerPacket, 0xFF);
    Stream stream;
    for (auto _ : state) {
        stream.WriteNext(packet);
        const auto start = std::chrono::steady_clock::now();
        velo::RtpPacketView view;
        velo::RtpParseError error = velo::ParseRtpPacket(packet.data(), packet.size(), view);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(view);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_RemoteAudioBareRtpParse)->UseManualTime();

} // namespace
