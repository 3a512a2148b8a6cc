// Feeds arbitrary bytes to a session's packet querier of the receive
// direction (the first byte even) or to the stand-in's reader of RTCP
// source descriptions (odd). What the querier answers must agree with
// itself and stay within what an RTP packet can carry; ASan and UBSan catch
// the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZeqMediaSession.h"
#include "corekit/trace.h"
#include "velo/RtpPacket.h"
#include "velo/VeloHeaderExtensions.h"
#include "velo/velo.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Harness {
    zeq::CZeqMediaSession* session = nullptr;
    zeq::IZeqRTPPacketQuerier* querier = nullptr;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        Require(velo::VELOInit() == 0);
        session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Video, 1);
        session->AddRef();
        Require(session->Init() == ZEQ_S_OK);
        // The VID element is the built-in id 3, in either form.
        zeq::ZeqRTPHeaderExtType vid = zeq::ZeqRTPHeaderExtType_VID;
        Require(session->TurnOnRTPHeaderExtensions(&vid, 1) == ZEQ_S_OK);
        Require(session->GetRTPPacketQuerier(zeq::eStreamDirection_Receive, &querier) == ZEQ_S_OK);
    }
};

void Query(zeq::IZeqRTPPacketQuerier& querier, const uint8_t* data, size_t size)
{
    const auto length = static_cast<uint16_t>(size > UINT16_MAX ? UINT16_MAX : size);
    if (querier.Bind(data, length) != ZEQ_S_OK) {
        Require(querier.GetVIDCount() == 0 && querier.GetCSICount() == 0 && querier.GetSSRC() == 0);
        return;
    }
    const uint16_t vidCount = querier.GetVIDCount();
    const uint16_t csiCount = querier.GetCSICount();
    Require(vidCount <= 255 && csiCount <= 15);
    std::vector<uint8_t> vids(vidCount);
    std::vector<uint32_t> csis(csiCount);
    uint16_t room = vidCount;
    Require(querier.GetMultiVID(vids.data(), room) == ZEQ_S_OK && room == vidCount);
    room = csiCount;
    Require(querier.GetMultiCSI(csis.data(), room) == ZEQ_S_OK && room == csiCount);
    for (uint16_t i = 0; i < vidCount; ++i) {
        uint8_t vid = 0;
        Require(querier.GetVIDAt(i, vid) == ZEQ_S_OK && vid == vids[i]);
    }
    uint8_t vid = 0;
    Require(querier.GetVIDAt(vidCount, vid) == ZEQ_E_FAIL);
    uint32_t csi = 0;
    Require(querier.GetCSIAt(csiCount, csi) == ZEQ_E_FAIL);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size < 1)
        return 0;
    const std::vector<uint8_t> packet(data + 1, data + size);
    if ((data[0] & 1) == 0) {
        Query(*harness.querier, packet.data(), packet.size());
        return 0;
    }
    for (const auto& name : velo::ReadSdesCNames(packet.data(), packet.size()))
        Require(!name.second.empty() && name.second.size() <= 255);
    return 0;
}
