// Sends arbitrary payloads through a started local gamestate track bound to
// a gamestate session, as an application might: the VID list (its bytes in
// the input, of the count it gives), then payloads of any length with any
// timestamp. Every packet the session hands its transport must lie inside
// its package; each is then received by a second session bound to a remote
// gamestate track, whose observer must get payloads that lie inside the
// packet. ASan and UBSan catch the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "ZeqLocalGamestateTrack.h"
#include "ZeqMediaSession.h"
#include "ZeqRemoteGamestateTrack.h"
#include "corekit/trace.h"
#include "velo/velo.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqSessionOption.h"

using zeqfuzz::Reader;
using zeqfuzz::Require;

namespace {

// Keeps a copy of each RTP packet sent, after reading it whole.
class CopyingTransport : public zeq::IZeqMediaTransport {
public:
    std::vector<std::vector<uint8_t>> packets;

    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override
    {
        uint8_t* data = nullptr;
        uint32_t size = 0, offset = 0, length = 0;
        Require(package->GetDataPointer(&data) == ZEQ_S_OK && package->GetDataSize(size) == ZEQ_S_OK);
        Require(package->GetDataOffset(offset) == ZEQ_S_OK && package->GetDataLength(length) == ZEQ_S_OK);
        Require(uint64_t{offset} + length <= size);
        packets.emplace_back(data + offset, data + offset + length);
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
};

class BoundsObserver : public zeq::IZeqRemoteGamestateTrackObserver {
public:
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    ZEQRESULT OnRecvGamestateData(unsigned char* data, uint32_t length, uint32_t, uint32_t) override
    {
        Require(data >= begin && length <= static_cast<size_t>(end - data));
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < length; ++i)
            sum = static_cast<uint8_t>(sum + data[i]);
        (void)sum;
        return ZEQ_S_OK;
    }
};

zeq::CZeqMediaSession* MakeSession()
{
    auto* session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Gamestate, 1);
    session->AddRef();
    Require(session->Init() == ZEQ_S_OK);
    zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Gamestate, 100, 90000};
    Require(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map) == ZEQ_S_OK);
    return session;
}

struct Harness {
    zeq::CZeqMediaSession* sender = nullptr;
    zeq::CZeqMediaSession* receiver = nullptr;
    zeq::CZeqLocalGamestateTrack* local = nullptr;
    zeq::CZeqRemoteGamestateTrack* remote = nullptr;
    CopyingTransport transport;
    BoundsObserver observer;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        Require(velo::VELOInit() == 0);
        sender = MakeSession();
        Require(sender->SetTransport(&transport) == ZEQ_S_OK);
        local = new zeq::CZeqLocalGamestateTrack();
        local->AddRef();
        Require(local->Init(1) == ZEQ_S_OK);
        Require(sender->AddTrack(local) == ZEQ_S_OK);
        Require(local->Start(false) == ZEQ_S_OK);
        receiver = MakeSession();
        remote = new zeq::CZeqRemoteGamestateTrack();
        remote->AddRef();
        Require(remote->Init(1) == ZEQ_S_OK);
        Require(receiver->AddTrack(remote) == ZEQ_S_OK);
        Require(remote->AddObserver(&observer) == ZEQ_S_OK);
    }
};

// The VID list as the application builds it: its count, and that many
// bytes of the input (or none).
void SetVIDs(Harness& h, Reader& in)
{
    zeq::ZeqGamestateVIDList list{};
    list.uCount = in.Take8();
    std::vector<uint8_t> vids = in.TakeBytes(list.uCount);
    list.pVIDs = (in.Take8() & 1) || vids.empty() ? nullptr : vids.data();
    const uint32_t size = (in.Take8() & 7) == 0 ? in.Take8() % sizeof list : sizeof list;
    (void)h.local->SetOption(zeq::ZeqTrackOption_VID, &list, size);
}

void Send(Harness& h, Reader& in, uint8_t op)
{
    const uint32_t length = (op & 2) ? in.Take8() | in.Take8() << 8 : in.Take8();
    const uint32_t timestamp = in.Take32();
    // A copy of exactly the payload's bytes, so that a read past it is caught.
    std::vector<uint8_t> payload = in.TakeBytes(length);
    (void)h.local->SendMediaData(payload.empty() || (op & 4) ? nullptr : payload.data(), length, timestamp);
}

void ReceiveSent(Harness& h)
{
    for (std::vector<uint8_t>& packet : h.transport.packets) {
        if (packet.empty())
            continue;
        h.observer.begin = packet.data();
        h.observer.end = packet.data() + packet.size();
        (void)h.receiver->ReceiveRTPPacket(h.remote, packet.data(), static_cast<uint32_t>(packet.size()), false);
    }
    h.transport.packets.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = zeqfuzz::TheHarness<Harness>();
    Reader in{data, size};
    for (int steps = 0; steps < 16 && in.More(); ++steps) {
        const uint8_t op = in.Take8();
        if (op & 1)
            SetVIDs(h, in);
        else
            Send(h, in, op);
        ReceiveSent(h);
    }
    return 0;
}
