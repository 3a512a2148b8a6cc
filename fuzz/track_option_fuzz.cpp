// Hands a track options, option reads, events and renderer requests as the
// application might: any number, any size, a buffer of exactly that size (or
// none), to the track layers, the microphone track, the remote audio track
// and (options and option reads only) an initialised external-input video
// track and a screen-share track with the stand-in's source channel, whose
// share configuration records (option 186) point at fuzz bytes of the size
// they give. The layers must read and write only within the buffer and keep the
// identity within its fields; ASan and UBSan catch the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "Quiesce.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "ZeqRemoteAudioTrack.h"
#include "fakes/TestTracks.h"
#include "corekit/trace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"

using zeqfuzz::Reader;
using zeqfuzz::Require;

namespace {

// The share track with its engine object and source channel, as its Init
// would make them, without a capture engine.
class FuzzShareTrack : public zeq::CZeqLocalScreenShareTrackNew {
public:
    bool MakeSourceChannel() { return InitEngineAndSourceChannel() == ZEQ_S_OK && m_pVideoSourceChannel; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corekit::set_external_trace_mask(-1);
    // The microphone track over an engine of the stand-in, capture paced by
    // hand so that no thread of the engine runs.
    constexpr uint32_t kCallId = 9090;
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
    auto wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallId);
    int32_t rate = 48000;
    int32_t status = -1;
    Require(wrapper->Init(&rate, 0, false, false, &status) == 0);
    auto* microphone = new zeq::CZeqLocalAudioTrack(wrapper->GetAudioEngine());
    microphone->AddRef();
    const uint32_t callId = kCallId;
    Require(microphone->Init(callId) == ZEQ_S_OK);
    auto* remote = new zeq::CZeqRemoteAudioTrack(wrapper->GetAudioEngine(), nullptr);
    remote->AddRef();
    Require(remote->Init(callId) == ZEQ_S_OK);

    auto* media = new zeqtest::TestMediaTrack();
    auto* gamestate = new zeqtest::TestGamestateTrack();
    media->AddRef();
    gamestate->AddRef();
    zeq::IZeqMediaTrack* tracks[] = {media, gamestate, microphone, remote};
    auto* video = new zeq::CZeqLocalVideoExternalTrack();
    video->AddRef();
    Require(video->Init(static_cast<zeq::ZeqSourceType>(5)) == ZEQ_S_OK);
    auto* share = new FuzzShareTrack();
    share->AddRef();
    Require(share->MakeSourceChannel());

    Reader in{data, size};
    while (in.More()) {
        const uint8_t op = in.Take8();
        // Bit 7 picks the video track, whose events are not driven here.
        const bool toVideo = (op & 0x80) != 0;
        // Bit 6 without bit 7 picks the share track.
        const bool toShare = !toVideo && (op & 0x40) != 0;
        zeq::IZeqMediaTrack* track = toVideo   ? static_cast<zeq::IZeqMediaTrack*>(video)
                                     : toShare ? static_cast<zeq::IZeqMediaTrack*>(share)
                                               : tracks[op & 3];
        const auto option = static_cast<zeq::ZeqTrackOption>(static_cast<int32_t>(in.Take32()) % 300);
        // The VID list carries a pointer of the application's own.
        if (track == microphone && option == zeq::ZeqTrackOption_VID)
            continue;
        // The concealment record holds a list the application constructs.
        if (track == remote && option == zeq::ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow &&
            ((op >> 3) % 3) == 1)
            continue;
        uint32_t length = in.Take8();
        // The video track's records reach 488 bytes.
        if ((toVideo && (op & 0x40)) || (toShare && (op & 0x20)))
            length += 256u + in.Take8();
        std::vector<uint8_t> buffer(length);
        for (uint8_t& b : buffer)
            b = in.Take8();
        void* value = (op & 4) ? nullptr : (buffer.empty() ? nullptr : buffer.data());
        // A share configuration record points at bytes of the size it gives.
        std::vector<uint8_t> shareValue;
        if (toShare && option == zeq::ZeqTrackOption_SetShareOption &&
            buffer.size() >= sizeof(zeq::ZeqShareTrackOptionData)) {
            zeq::ZeqShareTrackOptionData record;
            std::memcpy(&record, buffer.data(), sizeof record);
            record.uSize %= 1100;
            shareValue.resize(record.uSize);
            for (uint8_t& b : shareValue)
                b = in.Take8();
            record.pValue = shareValue.empty() || (op & 2) ? nullptr : shareValue.data();
            std::memcpy(buffer.data(), &record, sizeof record);
        }
        switch ((op >> 3) % 3) {
        case 0:
            (void)track->SetOption(option, value, length);
            break;
        case 1:
            (void)track->GetOption(option, value, length);
            break;
        default:
            if (toVideo || toShare)
                break;
            (void)track->SendEvent(static_cast<zeq::ZeqTrackEvent>(option), value, length);
            break;
        }
        Require(media->SessionType() <= 15 && gamestate->SessionType() <= 15);
    }
    // What the input handed to other threads (the channels' notifications,
    // the volume notification thread) ends before the tracks go, and what
    // their going hands over ends before the input returns (Quiesce.h).
    zeqfuzz::Quiesce();
    zeq::ZeqTrackState state{};
    Require(media->GetTrackState(state) == ZEQ_S_OK && state == zeq::ZeqTrackState_Init);
    Require(media->Release() == 0 && gamestate->Release() == 0);
    (void)video->UnInit();
    Require(video->Release() == 0);
    (void)share->UnInit();
    Require(share->Release() == 0);
    (void)microphone->UnInit();
    Require(microphone->Release() == 0);
    (void)remote->UnInit();
    Require(remote->Release() == 0);
    wrapper.reset();
    (void)CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    tavaudioengine::testing::ResetModuleOptions();
    zeqfuzz::Quiesce();
    return 0;
}
