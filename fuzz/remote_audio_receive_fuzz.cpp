// Feeds arbitrary bytes as RTP packets to an audio session whose remote
// audio track is live, with payload types for G.711 u-law (0), A-law (8) and
// Opus (111): what the stack accepts reaches the audio engine's jitter
// buffer, and the playback device, stepped by hand, decodes and mixes it.
// The first byte says how many 10 ms blocks play after the packet; the rest
// is the packet. ASan and UBSan catch what goes wrong.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "ZeqMediaEngine.h"
#include "ZeqMediaSession.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/testing.h"
#include "velo/velo.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeqfuzz::Require;
namespace tt = tavaudioengine::testing;

struct Harness {
    zeq::CZeqMediaEngine* engine = nullptr;
    zeq::CZeqMediaSession* session = nullptr;
    zeq::IZeqRemoteAudioTrack* track = nullptr;

    Harness()
    {
        corekit::set_external_trace_mask(0);
        corekit::testing::SetSingletonThreadMode("low-pri-stat", corekit::testing::Thread0Mode::Manual);
        tt::SetAudioPacing(tt::AudioPacing::Manual);
        Require(velo::VELOInit() == 0);
        engine = new zeq::CZeqMediaEngine(false, 9);
        engine->AddRef();
        Require(engine->CreateRemoteAudioTrack(&track) == ZEQ_S_OK && track);
        session = new zeq::CZeqMediaSession(zeq::ZeqSessionType_Audio, 3);
        session->AddRef();
        Require(session->Init() == ZEQ_S_OK);
        Require(track->SetTrackLabel(20) == ZEQ_S_OK);
        Require(session->AddTrack(track) == ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap maps[] = {{static_cast<uint32_t>(zeq::ZeqCodecType_PCMU), 0, 8000},
                                              {static_cast<uint32_t>(zeq::ZeqCodecType_PCMA), 8, 8000},
                                              {static_cast<uint32_t>(zeq::ZeqCodecType_OPUS), 111, 48000}};
        for (auto& map : maps)
            Require(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map) == ZEQ_S_OK);
        Require(track->Start(true) == ZEQ_S_OK);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = zeqfuzz::TheHarness<Harness>();
    if (size < 2)
        return 0;
    const unsigned blocks = data[0] % 8;
    // A copy of exactly the packet's bytes, so that a read past it is caught.
    std::vector<uint8_t> packet(data + 1, data + size);
    (void)h.session->ReceiveRTPPacket(h.track, packet.data(), static_cast<uint32_t>(packet.size()), false);
    if (blocks != 0)
        (void)tt::AdvanceAudio(10 * blocks);
    return 0;
}
