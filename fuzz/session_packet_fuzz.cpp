// Feeds arbitrary bytes to the receive entries of sessions that the audio
// receive target leaves alone: RTCP, raw or in a package, into a video, a
// screen-share and an audio session; RTP, raw, discarded or in a package,
// into a screen-share session bound to a started remote screen-share track
// whose listen channel decodes on a thread of its own. The first byte picks
// the entry; for RTP its top bit keeps the packet's own version and payload
// type, else they are set to the share codec's. ASan and UBSan catch what
// goes wrong; the listen channel has decoded every packet before the input
// returns.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "Quiesce.h"
#include "ZeqMediaSession.h"
#include "ZeqPackageAllocatorFactory.h"
#include "ZeqRemoteScreenShareTrack.h"
#include "corekit/trace.h"
#include "kodo/listen_testing.h"
#include "velo/velo.h"
#include "zeq/ZeqSessionOption.h"

using zeqfuzz::Require;

namespace {

// The payload type the share codec is mapped to here.
constexpr uint8_t kSharePayloadType = 96;
constexpr size_t kRtpHeaderBytes = 12;

zeq::CZeqMediaSession* MakeSession(zeq::ZeqSessionType type, uint32_t codec, uint8_t payloadType, uint32_t rate)
{
    auto* session = new zeq::CZeqMediaSession(type, 1);
    session->AddRef();
    Require(session->Init() == ZEQ_S_OK);
    zeq::ZeqCodecPayloadTypeMap map{codec, payloadType, rate};
    Require(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map) == ZEQ_S_OK);
    return session;
}

struct Harness {
    zeq::CZeqMediaSession* sessions[3] = {};
    zeq::CZeqRemoteScreenShareTrack* shareTrack = nullptr;
    zeq::IZeqMediaPackageAllocator* allocator = nullptr;

    zeq::CZeqMediaSession* share() const { return sessions[1]; }

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        zeqfuzz::QuietFixture();
        Require(velo::VELOInit() == 0);
        sessions[0] = MakeSession(zeq::ZeqSessionType_Video, zeq::ZeqCodecType_H264, 97, 90000);
        sessions[1] = MakeSession(zeq::ZeqSessionType_ScreenShare, zeq::ZeqCodecType_H264, kSharePayloadType, 90000);
        sessions[2] = MakeSession(zeq::ZeqSessionType_Audio, zeq::ZeqCodecType_OPUS, 111, 48000);
        shareTrack = new zeq::CZeqRemoteScreenShareTrack();
        shareTrack->AddRef();
        Require(shareTrack->Init(1) == ZEQ_S_OK);
        Require(share()->AddTrack(shareTrack) == ZEQ_S_OK);
        Require(shareTrack->Start(false) == ZEQ_S_OK);
        Require(zeq::CZeqPackageAllocatorFactory::instance()->CreatePackageAllocator(0, &allocator) == ZEQ_S_OK);
    }

    // The bytes in a package of exactly their size, or null.
    zeq::IZeqMediaPackage* Package(zeq::ZeqMediaFormatType type, const std::vector<uint8_t>& bytes) const
    {
        zeq::IZeqMediaPackage* package = nullptr;
        const auto length = static_cast<uint32_t>(bytes.size());
        if (allocator->GetPackage(type, 0, length, &package) != ZEQ_S_OK || !package)
            return nullptr;
        uint8_t* block = nullptr;
        Require(package->GetDataPointer(&block) == ZEQ_S_OK);
        std::memcpy(block, bytes.data(), length);
        Require(package->SetDataLength(length) == ZEQ_S_OK);
        return package;
    }
};

void ReceiveRTCP(const Harness& h, zeq::CZeqMediaSession& session, std::vector<uint8_t>& packet, bool packaged)
{
    if (!packaged) {
        (void)session.ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size()));
        return;
    }
    if (zeq::IZeqMediaPackage* package = h.Package(zeq::ZeqMediaFormatRTCP, packet)) {
        (void)session.ReceiveRTCPPacket(package);
        package->Release();
    }
}

// Version 2 and the share codec's payload type, the marker bit as given.
void AsSharePacket(std::vector<uint8_t>& packet)
{
    if (packet.size() < kRtpHeaderBytes)
        packet.resize(kRtpHeaderBytes);
    packet[0] = static_cast<uint8_t>(0x80 | (packet[0] & 0x3F));
    packet[1] = static_cast<uint8_t>((packet[1] & 0x80) | kSharePayloadType);
}

void ReceiveShareRTP(const Harness& h, std::vector<uint8_t>& packet, uint8_t mode)
{
    if (mode < 2) {
        (void)h.share()->ReceiveRTPPacket(h.shareTrack, packet.data(), static_cast<uint32_t>(packet.size()), mode == 1);
        return;
    }
    if (zeq::IZeqMediaPackage* package = h.Package(zeq::ZeqMediaFormatVideoEncoded, packet)) {
        (void)h.share()->ReceiveRTPPacket(h.shareTrack, package);
        package->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = zeqfuzz::TheHarness<Harness>();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    // A copy of exactly the packet's bytes, so that a read past it is caught.
    std::vector<uint8_t> packet(data + 1, data + size);
    if (packet.empty())
        packet.push_back(0);
    const unsigned entry = mode % 9;
    if (entry < 6) {
        ReceiveRTCP(h, *h.sessions[entry % 3], packet, entry >= 3);
    } else {
        if (!(mode & 0x80))
            AsSharePacket(packet);
        ReceiveShareRTP(h, packet, static_cast<uint8_t>(entry - 6));
    }
    kodo::testing::WaitForListenChannels();
    zeqfuzz::Quiesce();
    return 0;
}
