#pragma once
// The audio track kinds that register renderer transports and processing
// wrappers with the audio engine, made initialised over a stand-in engine
// of a call: the renderer type each serves, the tap that type goes to and
// its processing location.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ZeqLocalAudioExternalTrack.h"
#include "ZeqLocalAudioSharingTrack.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqRemoteAudioMixerTrack.h"
#include "ZeqRemoteAudioTrack.h"

namespace zeqtest {

struct AudioTrackKind {
    const char* name;
    std::function<zeq::IZeqAudioTrack*(const std::shared_ptr<ITavAudioEngine>&, uint32_t callId)> make;
    int32_t renderType;
    int32_t tap;
    int32_t processingLocation;
};

template <class Track, class Init>
zeq::IZeqAudioTrack* MadeAudioTrack(Track* track, Init&& init)
{
    track->AddRef();
    EXPECT_EQ(init(*track), ZEQ_S_OK);
    return track;
}

// The send and mixed-playback kinds; with `remote` the remote track too.
inline std::vector<AudioTrackKind> AudioTrackKinds(bool remote)
{
    using Engine = std::shared_ptr<ITavAudioEngine>;
    std::vector<AudioTrackKind> kinds = {
        {"microphone",
         [](const Engine& engine, uint32_t call) {
             return MadeAudioTrack(
                 new zeq::CZeqLocalAudioTrack(engine), [call](zeq::CZeqLocalAudioTrack& t) { return t.Init(call); });
         },
         3, 2, 1},
        {"external input",
         [](const Engine& engine, uint32_t) {
             return MadeAudioTrack(new zeq::CZeqLocalAudioExternalTrack(engine),
                                   [](zeq::CZeqLocalAudioExternalTrack& t) { return t.Init(true); });
         },
         7, 4, 3},
        {"sharing",
         [](const Engine& engine, uint32_t call) {
             return MadeAudioTrack(new zeq::CZeqLocalAudioSharingTrack(engine),
                                   [call](zeq::CZeqLocalAudioSharingTrack& t) { return t.Init(call); });
         },
         3, 5, 3},
        {"mixed playback",
         [](const Engine& engine, uint32_t) {
             return MadeAudioTrack(
                 new zeq::CZeqRemoteAudioMixerTrack(engine), [](zeq::CZeqRemoteAudioMixerTrack&) { return ZEQ_S_OK; });
         },
         5, 3, 5},
    };
    if (remote)
        kinds.push_back({"remote",
                         [](const Engine& engine, uint32_t call) {
                             return MadeAudioTrack(new zeq::CZeqRemoteAudioTrack(engine, nullptr),
                                                   [call](zeq::CZeqRemoteAudioTrack& t) { return t.Init(call); });
                         },
                         5, 6, 4});
    return kinds;
}

} // namespace zeqtest
