// Feeds arbitrary bytes as RTP packets of the H.264 payload type into a
// video session bound to a started remote video track whose listen channel
// decodes on the delivering thread, so that the RFC 6184 depacketiser and
// the decoder run here. ASan and UBSan catch what goes wrong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZeqMediaSession.h"
#include "ZeqRemoteVideoTrack.h"
#include "corekit/trace.h"
#include "velo/velo.h"
#include "zeq/ZeqSessionOption.h"

namespace {

constexpr uint8_t kPayloadType = 97;
constexpr size_t kRtpHeaderBytes = 12;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Harness {
    zeq::CZeqMediaSession* session = nullptr;
    zeq::CZeqRemoteVideoTrack* track = nullptr;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        Require(velo::VELOInit() == 0);
        session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Video, 1);
        session->AddRef();
        Require(session->Init() == ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Video1, kPayloadType, 90000};
        Require(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof(map)) == ZEQ_S_OK);
        track = new zeq::CZeqRemoteVideoTrack();
        track->AddRef();
        // Engine type 1: the listen channel decodes on the caller's thread.
        Require(track->Init(static_cast<zeq::ZeqEngineType>(1), 1) == ZEQ_S_OK);
        Require(session->AddTrack(track) == ZEQ_S_OK);
        Require(track->Start(false) == ZEQ_S_OK);
    }
};

Harness& TheHarness()
{
    static Harness* harness = new Harness();
    return *harness;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = TheHarness();
    // A copy of exactly the packet's bytes, so that a read past it is
    // caught; version 2 and the H.264 payload type whatever the input says,
    // the marker bit as it says.
    std::vector<uint8_t> packet(data, data + size);
    if (packet.size() < kRtpHeaderBytes)
        packet.resize(kRtpHeaderBytes);
    packet[0] = static_cast<uint8_t>(0x80 | (packet[0] & 0x3F));
    packet[1] = static_cast<uint8_t>((packet[1] & 0x80) | kPayloadType);
    (void)h.session->ReceiveRTPPacket(h.track, packet.data(), static_cast<uint32_t>(packet.size()), false);
    return 0;
}
