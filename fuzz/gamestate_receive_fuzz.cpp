// Feeds arbitrary packets into a gamestate session bound to a remote
// gamestate track. Every payload the track's observer gets must lie inside
// the packet it came from; ASan and UBSan catch the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZeqMediaSession.h"
#include "ZeqRemoteGamestateTrack.h"
#include "corekit/trace.h"
#include "velo/velo.h"
#include "zeq/ZeqSessionOption.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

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

struct Harness {
    zeq::CZeqMediaSession* session = nullptr;
    zeq::CZeqRemoteGamestateTrack* track = nullptr;
    BoundsObserver observer;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        Require(velo::VELOInit() == 0);
        session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Gamestate, 1);
        session->AddRef();
        Require(session->Init() == ZEQ_S_OK);
        track = new zeq::CZeqRemoteGamestateTrack();
        track->AddRef();
        Require(track->Init(1) == ZEQ_S_OK);
        Require(session->AddTrack(track) == ZEQ_S_OK);
        Require(track->AddObserver(&observer) == ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{256, 100, 90000};
        Require(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof(map)) == ZEQ_S_OK);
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
    // A copy of exactly the packet's bytes, so that a read past it is caught.
    std::vector<uint8_t> packet(data, data + size);
    if (packet.empty())
        packet.push_back(0);
    h.observer.begin = packet.data();
    h.observer.end = packet.data() + packet.size();
    (void)h.session->ReceiveRTPPacket(h.track, packet.data(), static_cast<uint32_t>(packet.size()), false);
    return 0;
}
