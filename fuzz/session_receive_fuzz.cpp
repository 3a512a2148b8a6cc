// Feeds arbitrary bytes to a media session's receive entries: the first byte
// picks RTP (raw or in a package, discarded or not) or RTCP, the rest is the
// packet. Whatever the stack delivers must lie inside the packet given, the
// engine data of a carried header-extension element among it; ASan and
// UBSan catch the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "FuzzInput.h"
#include "fakes/FakeMediaTrack.h"
#include "ZeqMediaSession.h"
#include "ZeqPackageAllocatorFactory.h"
#include "corekit/trace.h"
#include "velo/velo.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks that every delivered record points into the packet under test.
class BoundsSink : public velo::IMediaDataRecvSink {
public:
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    int32_t OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo*,
                            velo::VELONetworkStat*) override
    {
        Require(data->pPayload >= begin && data->pPayload + data->uPayloadLength <= end);
        Require(data->uPayloadLength > 0);
        if (data->bHasCSI)
            Require(data->pCSI != nullptr);
        // The engine data carried in the packet's header extension: zero, or
        // sixteen bytes that stand in the packet.
        const uint8_t zeros[sizeof data->aCarriedFromSender] = {};
        if (std::memcmp(data->aCarriedFromSender, zeros, sizeof zeros) != 0)
            Require(std::search(begin, end, std::begin(data->aCarriedFromSender), std::end(data->aCarriedFromSender)) !=
                    end);
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < data->uPayloadLength; ++i)
            sum = static_cast<uint8_t>(sum + data->pPayload[i]);
        (void)sum;
        return 0;
    }
    int32_t QueryRTXStartingSeq(uint32_t&, uint16_t&) override { return -1; }
    int32_t GetCodecFECFlag(uint32_t&, bool&) override { return -1; }
};

struct Harness {
    zeq::CZeqMediaSession* session = nullptr;
    zeqtest::FakeMediaTrack track{zeq::ZeqTrackType_Audio, 2};
    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    BoundsSink sink;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        Require(velo::VELOInit() == 0);
        session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 1);
        session->AddRef();
        Require(session->Init() == ZEQ_S_OK);
        track.AddRef();
        Require(session->AddTrack(&track) == ZEQ_S_OK);
        velo::IRTPChannel* channel = nullptr;
        Require(track.GetRTPChannel(&channel) == ZEQ_S_OK && channel);
        Require(channel->SetMediaDataRecvSink(&sink) == 0);
        zeq::ZeqCodecPayloadTypeMap map{1, 0, 8000};
        Require(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof(map)) == ZEQ_S_OK);
        Require(zeq::CZeqPackageAllocatorFactory::instance()->CreatePackageAllocator(0, &allocator) == ZEQ_S_OK);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = zeqfuzz::TheHarness<Harness>();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 4;
    // A copy of exactly the packet's bytes, so that a read past it is caught.
    std::vector<uint8_t> packet(data + 1, data + size);
    if (packet.empty())
        packet.push_back(0);
    h.sink.begin = packet.data();
    h.sink.end = packet.data() + packet.size();
    const auto length = static_cast<uint32_t>(packet.size());
    switch (mode) {
    case 0:
    case 1:
        (void)h.session->ReceiveRTPPacket(&h.track, packet.data(), length, mode == 1);
        break;
    case 2: {
        zeq::IZeqMediaPackage* package = nullptr;
        if (h.allocator->GetPackage(zeq::ZeqMediaFormatAudioRaw, 0, length, &package) == ZEQ_S_OK && package) {
            uint8_t* block = nullptr;
            Require(package->GetDataPointer(&block) == ZEQ_S_OK);
            std::memcpy(block, packet.data(), length);
            (void)package->SetDataLength(length);
            h.sink.begin = block;
            h.sink.end = block + length;
            (void)h.session->ReceiveRTPPacket(&h.track, package);
            package->Release();
        }
        break;
    }
    default:
        (void)h.session->ReceiveRTCPPacket(packet.data(), length);
        break;
    }
    return 0;
}
