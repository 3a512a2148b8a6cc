// Refusal rows of the remote video track: the video engine keeps the
// listen channel the track deletes. The track takes itself off the channel
// first, so a kept channel calls nothing of the track's; the refusal is the
// answer of the call that gave the channel back.
#include <gtest/gtest.h>

#include "refusal/RefusalSupport.h"
#include "refusal/RefusalTable.h"
#include "refusal/RemoteVideoRefusalCall.h"

namespace {

using zeqtest::refusal::kDeleteListenChannel;
using zeqtest::refusal::kRemoveRender;
using zeqtest::refusal::ListenChannelsCallTheirSinks;
using zeqtest::refusal::Refuse;
using zeqtest::refusal::RemoteVideoRefusalCall;
using zeqtest::refusal::Way;

ZEQ_REFUSAL_ROW({"remote video", Way::UnInit, nullptr, [] {
                     RemoteVideoRefusalCall call;
                     ASSERT_NE(call.track, nullptr);
                     Refuse(kDeleteListenChannel);
                     zeqtest::refusal::GiveBackAndRelease(
                         [&] { EXPECT_NE(call.track->UnInit(), ZEQ_S_OK) << "the engine keeps the listen channel"; },
                         [&] { call.Release(); }, ListenChannelsCallTheirSinks, false);
                 }});

// The last Release uninitialises the track itself.
ZEQ_REFUSAL_ROW({"remote video", Way::LastRelease, nullptr, [] {
                     RemoteVideoRefusalCall call;
                     ASSERT_NE(call.track, nullptr);
                     Refuse(kDeleteListenChannel);
                     zeqtest::refusal::GiveBackAndRelease(
                         [] {}, [&] { call.Release(); }, ListenChannelsCallTheirSinks, true);
                 }});

ZEQ_REFUSAL_ROW({"remote video", Way::Stop,
                 "Stop gives nothing back to the engine: the listen channel is stopped, and its sink and deliverers "
                 "stay until UnInit",
                 nullptr});

// The listen channel keeps a renderer's deliverer it was asked to give up:
// the removal answers the refusal and the renderer stays the track's, so
// that the next removal takes it off the channel.
ZEQ_REFUSAL_ROW({"remote video", Way::Remove, nullptr, [] {
                     RemoteVideoRefusalCall call;
                     ASSERT_NE(call.track, nullptr);
                     zeqtest::refusal::RendererRemovalRefused(call.track, kRemoveRender, [&] { call.Feed(); });
                     call.Release();
                 }});

} // namespace
