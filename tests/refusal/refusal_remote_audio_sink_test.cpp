// A remote audio track is its RTP channel's media-data sink. When the
// session unbinds the track, or the track uninitialises, and the channel
// refuses once to let the sink go, the channel keeps calling the track:
// the track must have the channel let go before it is gone (with the
// engine, whose pool keeps released tracks), so that a packet arriving at
// the kept channel afterwards reaches no freed track.
#include <gtest/gtest.h>

#include "CaseTable.h"
#include "refusal/RefusalSupport.h"
#include "velo/testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::refusal::BoundChannel;
using zeqtest::refusal::PacketArrives;
using zeqtest::refusal::Refuse;

constexpr const char* kWithdrawSink = "velo::IRTPChannel::SetMediaDataRecvSink(null)";

struct KeptSinkCase {
    const char* name;
    bool unInit; // the track uninitialises itself (else the session unbinds it)
};

const KeptSinkCase kKeptSinkCases[] = {
    {"TheSessionUnbindsTheTrack", false},
    {"TheTrackUninitialises", true},
};

class RemoteAudioKeptSink : public ::testing::TestWithParam<KeptSinkCase> {};

TEST_P(RemoteAudioKeptSink, AChannelThatKeptTheSinkReachesNoTrackThatIsGone)
{
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 102, false), ZEQ_S_OK);
    zeq::IZeqMediaSession* session = nullptr;
    ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Audio, &session), ZEQ_S_OK);
    zeq::IZeqRemoteAudioTrack* track = nullptr;
    ASSERT_EQ(engine->CreateRemoteAudioTrack(&track), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    auto channel = BoundChannel(track);
    ASSERT_TRUE(channel);
    PacketArrives(*channel.Get(), 1);

    Refuse(kWithdrawSink);
    if (GetParam().unInit) {
        (void)track->UnInit();
    } else {
        EXPECT_EQ(session->RemoveTrack(track), ZEQ_S_OK);
    }
    zeqtest::refusal::ExpectRefusalsReached();
    PacketArrives(*channel.Get(), 2);
    if (GetParam().unInit) {
        EXPECT_EQ(session->RemoveTrack(track), ZEQ_S_OK);
    }
    track->Release();
    // The engine's pool keeps a released track for reuse: the engine's end
    // takes the track's end with it.
    session->Release();
    engine->Release();
    // The kept channel hands this packet to whatever sink it still has:
    // none, once the track is gone.
    const velo::testing::ChannelCounters before = velo::testing::GetChannelCounters(channel.Get());
    PacketArrives(*channel.Get(), 3);
    const velo::testing::ChannelCounters after = velo::testing::GetChannelCounters(channel.Get());
    EXPECT_EQ(after.delivered, before.delivered) << "the channel let the track's sink go before the track went";
    EXPECT_EQ(after.dropped, before.dropped + 1);
    channel.Reset();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteAudioKeptSink, ::testing::ValuesIn(kKeptSinkCases), CaseName<KeptSinkCase>);

} // namespace
