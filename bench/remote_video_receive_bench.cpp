// Received H.264 on a started remote video track whose listen channel
// decodes on the delivering thread. Per packet of an FU-A fragmented
// picture before the picture completes: the road from the session's
// ReceiveRTPPacket into the listen channel's reassembly, beside a bare RTP
// header parse and a copy of the payload. Per picture: reassembly, decoding
// and delivery to one renderer, beside OpenH264's decoding of the same
// access unit alone. Heap allocations are counted per packet and per
// picture.
#include <benchmark/benchmark.h>
#include <wels/codec_api.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "ZeqMediaSession.h"
#include "ZeqRemoteVideoTrack.h"
#include "corekit/trace.h"
#include "fakes/FakeExternalRenderer.h"
#include "kodo/listen_testing.h"
#include "velo/RtpPacket.h"
#include "velo/velo.h"
#include "zeq/ZeqSessionOption.h"

namespace {

constexpr uint8_t kPayloadType = 97;
// At the 90000 Hz clock given in the payload type map, 3000 ticks are 1/30 s, so the pictures are
// stamped as 30 a second.
constexpr uint32_t kRtpClockPerFrame = 3000;

// Every picture an IDR picture, so that any one decodes alone.
kodo::testing::TestStream KeyFrames(uint32_t frames, uint32_t width, uint32_t height)
{
    kodo::testing::TestStreamOptions options;
    options.frames = frames;
    options.width = width;
    options.height = height;
    options.idrPeriod = 1;
    options.maxPayload = 1200;
    options.bitrate = 1500000;
    return kodo::testing::BuildTestStream(options);
}

// Writes sequence number and timestamp, as a sender's next packet has.
void Stamp(std::vector<uint8_t>& packet, uint16_t sequence, uint32_t timestamp)
{
    // Both fields are big-endian: the sequence number at bytes 2 and 3, the timestamp at 4 to 7. A
    // timestamp of 3000 (0x0BB8) is written as 00 00 0B B8. The other header bytes, marker and
    // payload type among them, stay as the stream builder left them.
    packet[2] = static_cast<uint8_t>(sequence >> 8);
    packet[3] = static_cast<uint8_t>(sequence);
    for (int b = 0; b < 4; ++b)
        packet[4 + b] = static_cast<uint8_t>(timestamp >> (24 - 8 * b));
}

// A video session and a started remote video track (engine type 1: the
// caller's thread decodes) with one external renderer of I420 pictures.
class ReceivingTrack {
public:
    ReceivingTrack() : m_renderer(0)
    {
        corekit::set_external_trace_mask(-1);
        if (velo::VELOInit() != 0)
            return;
        // Set only once VELOInit has succeeded, so that the destructor's VELOUninit is paired with
        // it. After the early return both pointers are still null and the destructor does nothing.
        m_bStack = true;
        m_pSession = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Video, 1);
        m_pSession->AddRef();
        m_pTrack = new zeq::CZeqRemoteVideoTrack();
        m_pTrack->AddRef();
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Video1, kPayloadType, 90000};
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        // The chain stops at the first step that fails and leaves m_bReady false. The payload type
        // map is set before the track joins the session, and the renderer is attached before the
        // track starts.
        m_bReady = m_pSession->Init() == ZEQ_S_OK &&
                   m_pSession->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map) == ZEQ_S_OK &&
                   m_pTrack->Init(static_cast<zeq::ZeqEngineType>(1), 1) == ZEQ_S_OK &&
                   m_pSession->AddTrack(m_pTrack) == ZEQ_S_OK &&
                   m_pTrack->AddExternalRenderer(&m_renderer, &format) == ZEQ_S_OK &&
                   m_pTrack->Start(false) == ZEQ_S_OK;
    }
    // Undoes the set-up from the track outwards, with the stack closed last. The session is
    // created before the track, so a non-null track implies a session to remove it from.
    ~ReceivingTrack()
    {
        if (m_pTrack) {
            (void)m_pTrack->Stop();
            (void)m_pTrack->RemoveExternalRenderer(&m_renderer);
            (void)m_pSession->RemoveTrack(m_pTrack);
            m_pTrack->Release();
        }
        if (m_pSession)
            m_pSession->Release();
        if (m_bStack)
            (void)velo::VELOUninit();
    }
    bool Ready() const { return m_bReady; }
    // The result is dropped, so a refused packet does not stop the loop; the picture benchmark
    // notices a lost picture by the renderer's count instead. Call it only when Ready() is true,
    // as the session pointer is not checked.
    void Receive(std::vector<uint8_t>& packet)
    {
        (void)m_pSession->ReceiveRTPPacket(m_pTrack, packet.data(), static_cast<uint32_t>(packet.size()), false);
    }
    int Rendered() const { return m_renderer.rendered; }

private:
    bool m_bStack = false;
    bool m_bReady = false;
    // The track is given this member's address. Members are destroyed after the destructor's body,
    // so the renderer is still alive when it is removed there.
    zeqtest::FakeExternalRenderer m_renderer;
    zeq::CZeqMediaSession* m_pSession = nullptr;
    zeq::CZeqRemoteVideoTrack* m_pTrack = nullptr;
};

void BM_RemoteVideoFragmentIntoReassembly(benchmark::State& state)
{
    const kodo::testing::TestStream stream = KeyFrames(1, 640, 360);
    ReceivingTrack track;
    std::vector<std::vector<uint8_t>> fragments;
    // Type 28 is FU-A. Leaving out the packet with the marker, which ends the picture, keeps
    // decoding out of the measurement. The packets are copied because Stamp rewrites them in
    // place.
    for (const kodo::testing::TestPacket& p : stream.packets)
        if (p.packetType == 28 && !p.marker)
            fragments.push_back(p.rtp);
    // With a single fragment each packet would open a new picture, and appending to a begun one
    // would not be measured.
    if (!track.Ready() || fragments.size() < 2) {
        state.SkipWithError("no receiving track or no fragmented picture");
        return;
    }
    // Runs on across pictures and wraps from 65535 to 0, so the receiver sees no gap when the
    // fragments start over.
    uint16_t sequence = 1;
    uint32_t timestamp = 0;
    size_t next = 0;
    // Read after the set-up, so the count covers just the loop. The first pictures are in it too,
    // and their cost is spread over all iterations.
    const uint64_t before = zeqbench::Allocations();
    for (auto _ : state) {
        std::vector<uint8_t>& packet = fragments[next];
        // A new picture begins after the last fragment before the marker.
        if (next == 0)
            timestamp += kRtpClockPerFrame;
        Stamp(packet, sequence++, timestamp);
        track.Receive(packet);
        // With five fragments, iterations 0 to 4 carry timestamp 3000 and 5 to 9 carry 6000.
        next = (next + 1) % fragments.size();
    }
    state.counters["allocs/packet"] = benchmark::Counter(static_cast<double>(zeqbench::Allocations() - before) /
                                                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RemoteVideoFragmentIntoReassembly);

void BM_RtpParseAndCopyBaseline(benchmark::State& state)
{
    const kodo::testing::TestStream stream = KeyFrames(1, 640, 360);
    std::vector<std::vector<uint8_t>> fragments;
    for (const kodo::testing::TestPacket& p : stream.packets)
        if (p.packetType == 28 && !p.marker)
            fragments.push_back(p.rtp);
    if (fragments.empty()) {
        state.SkipWithError("no fragmented picture");
        return;
    }
    // Allocated once, outside the timing. Payloads are built for at most 1200 bytes, so 1500 per
    // fragment leaves room: five fragments fill up to 6000 of 7500 bytes.
    std::vector<uint8_t> unit(fragments.size() * 1500);
    size_t next = 0;
    size_t at = 0;
    for (auto _ : state) {
        velo::RtpPacketView view;
        const std::vector<uint8_t>& packet = fragments[next];
        if (velo::ParseRtpPacket(packet.data(), packet.size(), view) == velo::RtpParseError::None) {
            std::memcpy(unit.data() + at, view.pPayload, view.uPayloadBytes);
            at += view.uPayloadBytes;
        }
        benchmark::DoNotOptimize(unit.data());
        // The write offset returns to 0 together with the fragment index; otherwise the copies
        // would run past the buffer.
        next = (next + 1) % fragments.size();
        if (next == 0)
            at = 0;
    }
}
BENCHMARK(BM_RtpParseAndCopyBaseline);

void BM_RemoteVideoPictureToRenderer(benchmark::State& state)
{
    const kodo::testing::TestStream stream = KeyFrames(4, 320, 180);
    ReceivingTrack track;
    if (!track.Ready() || stream.packets.empty()) {
        state.SkipWithError("no receiving track or no stream");
        return;
    }
    // Packets are grouped by picture in stream order, so the sequence numbers stamped later rise
    // in the order the fragments were cut.
    std::vector<std::vector<std::vector<uint8_t>>> pictures(stream.pictures.size());
    for (const kodo::testing::TestPacket& p : stream.packets)
        pictures[p.frame].push_back(p.rtp);
    uint16_t sequence = 1;
    uint32_t timestamp = 0;
    size_t next = 0;
    const int renderedBefore = track.Rendered();
    const uint64_t before = zeqbench::Allocations();
    for (auto _ : state) {
        // One timestamp for all packets of a picture, new in each iteration, so a picture sent
        // again after the fourth counts as a new one.
        timestamp += kRtpClockPerFrame;
        for (std::vector<uint8_t>& packet : pictures[next]) {
            Stamp(packet, sequence++, timestamp);
            track.Receive(packet);
        }
        next = (next + 1) % pictures.size();
    }
    state.counters["allocs/picture"] = benchmark::Counter(static_cast<double>(zeqbench::Allocations() - before) /
                                                          static_cast<double>(state.iterations()));
    // Decoding runs on this thread inside Receive, so the count is final when the loop ends and
    // must have grown by exactly one per iteration.
    if (track.Rendered() - renderedBefore != static_cast<int>(state.iterations()))
        state.SkipWithError("not every picture reached the renderer");
}
BENCHMARK(BM_RemoteVideoPictureToRenderer);

void BM_OpenH264DecodeAloneBaseline(benchmark::State& state)
{
    const kodo::testing::TestStream stream = KeyFrames(4, 320, 180);
    ISVCDecoder* decoder = nullptr;
    SDecodingParam param;
    std::memset(&param, 0, sizeof param);
    param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    if (stream.units.empty() || WelsCreateDecoder(&decoder) != 0 || decoder->Initialize(&param) != 0) {
        state.SkipWithError("no decoder or no stream");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& unit = stream.units[next];
        // The decoder sets these to picture memory of its own, so nothing is freed here. They and
        // the buffer info are reset for each call, so no result carries over from the previous
        // picture.
        uint8_t* planes[3] = {nullptr, nullptr, nullptr};
        SBufferInfo info;
        std::memset(&info, 0, sizeof info);
        (void)decoder->DecodeFrameNoDelay(unit.data(), static_cast<int>(unit.size()), planes, &info);
        benchmark::DoNotOptimize(planes[0]);
        // Going back from the last unit to the first needs no decoder reset, since each unit is an
        // IDR picture.
        next = (next + 1) % stream.units.size();
    }
    (void)decoder->Uninitialize();
    // The decoder is uninitialized first and then destroyed, as the library requires.
    WelsDestroyDecoder(decoder);
}
BENCHMARK(BM_OpenH264DecodeAloneBaseline);

} // namespace
