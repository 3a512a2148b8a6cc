// Feeds arbitrary RTCP compounds to a session that sends a stream and
// receives one, then has it send a report. A compound is refused or read
// within its bytes; what the session sends after any of them is a sound
// compound; ASan and UBSan catch the rest. Every aligned word 0x55555555 of
// the input stands for the session's own SSRC, so that report blocks and
// picture-loss requests can name the stream it sends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "ZeqMediaSession.h"
#include "fakes/FakeMediaTrack.h"
#include "corekit/trace.h"
#include "velo/RtpHeader.h"
#include "velo/RtpPacket.h"
#include "velo/VeloResult.h"
#include "velo/rtcp_testing.h"
#include "velo/testing.h"
#include "velo/velo.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaTransport.h"

namespace {

using zeqfuzz::Require;

constexpr uint32_t kOwnSsrcMark = 0x55555555;

// Takes the session's packets; every RTCP compound must be sound.
class CheckingTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage* package) override
    {
        uint8_t* data = nullptr;
        uint32_t offset = 0;
        uint32_t length = 0;
        Require(package->GetDataPointer(&data) == ZEQ_S_OK && package->GetDataOffset(offset) == ZEQ_S_OK &&
                package->GetDataLength(length) == ZEQ_S_OK);
        Require(velo::ForEachRtcpPacket(data + offset, length, [](uint8_t) {}));
        return ZEQ_S_OK;
    }
};

struct Harness {
    zeq::CZeqMediaSession* session = nullptr;
    zeqtest::FakeMediaTrack sending{zeq::ZeqTrackType_Audio, 1};
    zeqtest::FakeMediaTrack receiving{zeq::ZeqTrackType_Audio, 2};
    CheckingTransport transport;
    uint32_t ownSsrc = 0;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        // Reports leave when the input asks, not on the session's thread.
        velo::testing::HoldRtcpReports(true);
        Require(velo::VELOInit() == 0);
        session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 1);
        session->AddRef();
        Require(session->Init() == ZEQ_S_OK);
        sending.AddRef();
        receiving.AddRef();
        (void)sending.SetTrackLabel(1);
        (void)receiving.SetTrackLabel(2);
        Require(session->AddTrack(&sending) == ZEQ_S_OK && session->AddTrack(&receiving) == ZEQ_S_OK);
        Require(session->GetRTPSessionClient()->SetCodecPayloadType(0, 0, 8000, 3) == velo::VELO_OK);
        Require(session->SetTransport(&transport) == ZEQ_S_OK);
        velo::IRTPChannel* out = nullptr;
        velo::IRTPChannel* in = nullptr;
        Require(sending.GetRTPChannel(&out) == ZEQ_S_OK && out && receiving.GetRTPChannel(&in) == ZEQ_S_OK && in);
        ownSsrc = velo::testing::GetChannelSsrc(out);
        uint8_t payload[20] = {};
        velo::VELOMediaData media{};
        media.uMediaType = 1;
        media.pPayload = payload;
        media.uPayloadLength = sizeof payload;
        Require(out->SendMediaData(&media) == velo::VELO_OK);
        // One packet received, so that reports carry a block.
        uint8_t packet[16] = {};
        reinterpret_cast<velo::wire::RtpHeader*>(packet)->Set(0, false, 0, 7, 160, 0xCAFE);
        Require(in->ReceiveRTPPacket(packet, sizeof packet, false) == velo::VELO_OK);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = zeqfuzz::TheHarness<Harness>();
    // A copy of exactly the compound's bytes, so that a read past it is caught.
    std::vector<uint8_t> compound(data, data + size);
    for (size_t pos = 0; pos + 4 <= compound.size(); pos += 4)
        if (velo::wire::Load32(&compound[pos]) == kOwnSsrcMark)
            velo::wire::Store32(&compound[pos], h.ownSsrc);
    (void)h.session->ReceiveRTCPPacket(compound.data(), static_cast<uint32_t>(compound.size()));
    Require(velo::testing::SendRtcpReport(h.session->GetRTPSessionClient()) == velo::VELO_OK);
    return 0;
}
