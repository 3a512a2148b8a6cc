// A 200-byte gamestate payload through the local track's SendMediaData into
// a transport that drops it, beside the RTP channel's own SendMediaData of a
// prepared record; and a received gamestate packet from the session's
// ReceiveRTPPacket to the remote track's observer, beside a bare parse of
// the same packet. Heap allocations per payload are counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqLocalGamestateTrack.h"
#include "ZeqMediaSession.h"
#include "ZeqRemoteGamestateTrack.h"
#include "corekit/trace.h"
#include "velo/RtpPacket.h"
#include "velo/velo.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqSessionOption.h"

namespace {

constexpr uint32_t kPayloadBytes = 200;

class NullTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
};

class CountingObserver : public zeq::IZeqRemoteGamestateTrackObserver {
public:
    uint64_t bytes = 0;
    ZEQRESULT OnRecvGamestateData(unsigned char*, uint32_t length, uint32_t, uint32_t) override
    {
        bytes += length;
        return ZEQ_S_OK;
    }
};

// A gamestate session with the gamestate payload type and `track` bound.
class Bench {
public:
    explicit Bench(zeq::IZeqMediaTrack* track)
    {
        corekit::set_external_trace_mask(2);
        m_bStarted = velo::VELOInit() == 0;
        session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Gamestate, 1);
        session->AddRef();
        zeq::ZeqCodecPayloadTypeMap map{256, 100, 90000};
        ok = m_bStarted && session->Init() == ZEQ_S_OK &&
             session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map) == ZEQ_S_OK &&
             session->SetTransport(&transport) == ZEQ_S_OK && session->AddTrack(track) == ZEQ_S_OK;
    }
    ~Bench()
    {
        session->Release();
        if (m_bStarted)
            (void)velo::VELOUninit();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    zeq::CZeqMediaSession* session;
    NullTransport transport;
    bool ok = false;

private:
    bool m_bStarted = false;
};

template <class F>
void Measure(benchmark::State& state, F&& once)
{
    for (int i = 0; i < 16; ++i)
        once();
    const uint64_t before = zeqbench::Allocations();
    for (auto _ : state)
        once();
    state.counters["allocs_per_payload"] = benchmark::Counter(static_cast<double>(zeqbench::Allocations() - before) /
                                                              static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayloadBytes);
}

void BM_LocalGamestateTrackSend(benchmark::State& state)
{
    auto* track = new zeq::CZeqLocalGamestateTrack();
    track->AddRef();
    {
        Bench bench(track);
        if (track->Init(1) != ZEQ_S_OK || !bench.ok) {
            state.SkipWithError("no session");
        } else {
            std::vector<uint8_t> payload(kPayloadBytes, 0x42);
            uint32_t timestamp = 0;
            Measure(state, [&] {
                ZEQRESULT result = track->SendMediaData(payload.data(), kPayloadBytes, ++timestamp);
                benchmark::DoNotOptimize(result);
            });
        }
    }
    track->Release();
}
BENCHMARK(BM_LocalGamestateTrackSend);

void BM_GamestateChannelSendRecord(benchmark::State& state)
{
    auto* track = new zeq::CZeqLocalGamestateTrack();
    track->AddRef();
    {
        Bench bench(track);
        velo::IRTPChannel* channel = nullptr;
        if (!bench.ok || track->GetRTPChannel(&channel) != ZEQ_S_OK || !channel) {
            state.SkipWithError("no session");
        } else {
            std::vector<uint8_t> payload(kPayloadBytes, 0x42);
            velo::VELOMediaData record{};
            record.uMediaType = 4;
            record.uCodecType = 256;
            record.pPayload = payload.data();
            record.uPayloadLength = kPayloadBytes;
            Measure(state, [&] {
                ++record.uRTPTimestamp;
                int32_t result = channel->SendMediaData(&record);
                benchmark::DoNotOptimize(result);
            });
        }
    }
    track->Release();
}
BENCHMARK(BM_GamestateChannelSendRecord);

std::vector<uint8_t> GamestatePacket()
{
    std::vector<uint8_t> packet(12 + kPayloadBytes, 0x42);
    reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 100, 1, 90000, 0x1234);
    return packet;
}

void BM_RemoteGamestateTrackReceive(benchmark::State& state)
{
    auto* track = new zeq::CZeqRemoteGamestateTrack();
    track->AddRef();
    CountingObserver observer;
    {
        Bench bench(track);
        if (track->Init(1) != ZEQ_S_OK || !bench.ok || track->AddObserver(&observer) != ZEQ_S_OK) {
            state.SkipWithError("no session");
        } else {
            std::vector<uint8_t> packet = GamestatePacket();
            const auto size = static_cast<uint32_t>(packet.size());
            Measure(state, [&] {
                ZEQRESULT result = bench.session->ReceiveRTPPacket(track, packet.data(), size, false);
                benchmark::DoNotOptimize(result);
            });
        }
    }
    track->Release();
}
BENCHMARK(BM_RemoteGamestateTrackReceive);

void BM_GamestateBareRtpParse(benchmark::State& state)
{
    std::vector<uint8_t> packet = GamestatePacket();
    Measure(state, [&] {
        velo::RtpPacketView view;
        velo::RtpParseError error = velo::ParseRtpPacket(packet.data(), packet.size(), view);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(view);
    });
}
BENCHMARK(BM_GamestateBareRtpParse);

} // namespace
