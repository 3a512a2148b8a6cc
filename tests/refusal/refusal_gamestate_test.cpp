// Refusal rows of the gamestate tracks: the RTP channel keeps the remote
// track's media-data sink when the track takes it off. The local track
// registers nothing with an engine: it sends through its channel only.
#include <gtest/gtest.h>

#include "ZeqObjectRef.h"
#include "refusal/RefusalSupport.h"
#include "refusal/RefusalTable.h"
#include "reentry/ReentryGamestateCall.h"
#include "velo/IRTPChannel.h"

namespace {

using zeqtest::refusal::BoundChannel;
using zeqtest::refusal::PacketArrives;
using zeqtest::refusal::Refuse;
using zeqtest::refusal::Way;
using zeqtest::reentry::GamestateCall;

constexpr const char* kWithdrawSink = "velo::IRTPChannel::SetMediaDataRecvSink(null)";

// A started remote gamestate track; `giveBack` gives it back one way with
// the channel refusing to let the sink go once. Packets arrive at the
// channel before and after the track's last reference goes.
template <class GiveBack>
void RunRemoteGamestate(GiveBack&& giveBack)
{
    GamestateCall call;
    ASSERT_NO_FATAL_FAILURE(call.Open(true));
    zeq::IZeqGamestateTrack* const track = call.track.load();
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    auto channel = BoundChannel(track);
    ASSERT_TRUE(channel);
    PacketArrives(*channel.Get(), 1);
    Refuse(kWithdrawSink);
    giveBack(call, track);
    zeqtest::refusal::ExpectRefusalsReached();
    PacketArrives(*channel.Get(), 2);
    if (zeq::IZeqGamestateTrack* held = call.track.exchange(nullptr)) {
        if (call.session)
            (void)call.session->RemoveTrack(held);
        held->Release();
    }
    PacketArrives(*channel.Get(), 3);
    channel.Reset();
    call.Close();
}

ZEQ_REFUSAL_ROW({"gamestate", Way::UnInit, nullptr, [] {
                     RunRemoteGamestate([](GamestateCall&, zeq::IZeqGamestateTrack* track) {
                         EXPECT_NE(track->UnInit(), ZEQ_S_OK) << "the channel keeps the track's sink";
                     });
                 }});

// The track's only Remove... call takes an observer off, which no engine
// holds; what the session takes back when it removes the track is the
// channel, whose sink the track withdraws.
ZEQ_REFUSAL_ROW({"gamestate", Way::Remove, nullptr, [] {
                     RunRemoteGamestate([](GamestateCall& call, zeq::IZeqGamestateTrack* track) {
                         EXPECT_EQ(call.session->RemoveTrack(track), ZEQ_S_OK);
                     });
                 }});

// The session still binds the track when the application lets it go: the
// session's own release unbinds it and lets the last reference go.
ZEQ_REFUSAL_ROW({"gamestate", Way::LastRelease, nullptr, [] {
                     RunRemoteGamestate([](GamestateCall& call, zeq::IZeqGamestateTrack*) {
                         call.track.exchange(nullptr)->Release();
                         call.session->Release();
                         call.session = nullptr;
                     });
                 }});

ZEQ_REFUSAL_ROW({"gamestate", Way::Stop,
                 "a gamestate track gives nothing back at Stop: the remote track's sink stays on its channel until "
                 "UnInit or the session unbinds it, and the local track registers nothing",
                 nullptr});

} // namespace
