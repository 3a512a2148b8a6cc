#pragma once
// What the refusal rows share: arming the stand-ins' refusals, and making
// every engine call what it still holds once the track gave it back (so that
// an object freed under the engine is used, for the sanitizer to see).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ZeqObjectRef.h"
#include "corekit/refusal_testing.h"
#include "fakes/FakeExternalRenderer.h"
#include "kodo/testing.h"
#include "velo/IRTPChannel.h"
#include "velo/RtpHeader.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRTPPackObject.h"
#include "zeq/ZeqInterfaceIds.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeqtest::refusal {

// What the rows make the stand-ins answer: a plain failure of each.
inline constexpr int32_t kRefused = -1;

// The next call named `call` is refused (see corekit/refusal_testing.h).
inline void Refuse(const std::string& call, int count = 1) { corekit::testing::RefuseNextCalls(call, kRefused, count); }

// Every refusal the row armed was reached: a row whose engine was never
// asked tests nothing.
inline void ExpectRefusalsReached()
{
    EXPECT_EQ(corekit::testing::PendingRefusals(), 0) << "the track never asked for what the row refused";
    corekit::testing::ClearRefusals();
}

// The video engine calls what it still holds: every live camera makes a few
// pictures for its deliverers, and every live source channel reports to its
// sink.
inline void VideoEngineCallsWhatItHolds()
{
    if (kodo::testing::LiveCaptureEngines() != 0)
        (void)kodo::testing::StepFrames(nullptr, 3);
    for (const kodo::testing::SourceChannelReport& channel : kodo::testing::SourceChannels()) {
        kodo::testing::SourceNotification report;
        report.a = 2;
        report.b = 15;
        (void)kodo::testing::RaiseSourceNotification(channel.channel, report);
        kodo::testing::WaitForSourceNotifications(channel.channel);
    }
}

// `renderer`, taking raw pictures, added to `track` and fed (`feed` makes
// pictures reach it, `rendered` counts them); the engine refuses `refused`
// when the track takes it off. The removal answers the refusal and the
// renderer stays the track's, since the engine still delivers to it; the
// next removal takes it off, and no picture reaches it afterwards.
template <class Track, class Feed, class Rendered>
void RendererRemovalRefused(Track* track, zeq::IZeqExternalRenderer* renderer, const char* refused, Feed&& feed,
                            Rendered&& rendered)
{
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    ASSERT_EQ(track->AddExternalRenderer(renderer, &format), ZEQ_S_OK);
    feed();
    ASSERT_GT(rendered(), 0) << "the renderer is fed";
    corekit::testing::ClearRefusals();
    Refuse(refused);
    EXPECT_NE(track->RemoveExternalRenderer(renderer), ZEQ_S_OK) << "the engine keeps the renderer's deliverer";
    ExpectRefusalsReached();
    feed();
    EXPECT_EQ(track->RemoveExternalRenderer(renderer), ZEQ_S_OK);
    const int before = rendered();
    feed();
    EXPECT_EQ(rendered(), before) << "the renderer is off the engine";
}

// The same with an application renderer that counts what it is given.
template <class Track, class Feed>
void RendererRemovalRefused(Track* track, const char* refused, Feed&& feed)
{
    zeqtest::FakeExternalRenderer renderer(0);
    RendererRemovalRefused(track, &renderer, refused, feed, [&renderer] { return renderer.rendered; });
}

// A renderer of the RTP data hook's type added to `track`, which a session
// bound to an RTP channel; the channel refuses to let the hook go. The
// removal answers the refusal and the hook stays the track's; the next
// removal takes it off, and there is none to remove after it.
template <class Track>
void HookRemovalRefused(Track* track)
{
    zeqtest::FakeExternalRenderer hook(6);
    ASSERT_EQ(track->AddExternalRenderer(&hook, nullptr), ZEQ_S_OK);
    corekit::testing::ClearRefusals();
    Refuse("velo::IRTPChannel::RemoveRTPDataHook");
    EXPECT_NE(track->RemoveExternalRenderer(&hook), ZEQ_S_OK) << "the RTP channel keeps its data hook";
    ExpectRefusalsReached();
    EXPECT_EQ(track->RemoveExternalRenderer(&hook), ZEQ_S_OK);
    EXPECT_NE(track->RemoveExternalRenderer(&hook), ZEQ_S_OK) << "the hook was taken off";
}

// The channel the session bound the track to, held by the row.
template <class Track>
zeq::CZeqObjectRef<velo::IRTPChannel> BoundChannel(Track* track)
{
    zeq::IZeqRTPPackObject* pack = nullptr;
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqRTPPackObject, reinterpret_cast<void**>(&pack)), ZEQ_S_OK);
    velo::IRTPChannel* channel = nullptr;
    if (pack) {
        EXPECT_EQ(pack->GetRTPChannel(&channel), ZEQ_S_OK);
        pack->Release();
    }
    return zeq::CZeqObjectRef<velo::IRTPChannel>(channel);
}

// One packet arrives at the channel, which hands it to whatever sink it
// keeps.
inline void PacketArrives(velo::IRTPChannel& channel, uint16_t sequence)
{
    std::vector<uint8_t> packet(12 + 4, 0x5A);
    reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 100, sequence, 77, 0x4321);
    (void)channel.ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), false);
}

// The end of every row: the track is given back one way (`giveBack`), then
// the application lets its last reference go (`release`), and the engines
// call what they still hold after each. A row whose release gives the track
// back (`byRelease`) finds its refusals used up only after the release.
template <class GiveBack, class Release, class EngineCalls>
void GiveBackAndRelease(GiveBack&& giveBack, Release&& release, EngineCalls&& engineCalls, bool byRelease)
{
    giveBack();
    if (!byRelease) {
        ExpectRefusalsReached();
        engineCalls();
    }
    release();
    if (byRelease)
        ExpectRefusalsReached();
    engineCalls();
}

// The end of a send track's row: the engines refuse what `refuse` names,
// the track is given back one way (`giveBack`), and the application takes
// it out of its session and lets its last reference go, with the video
// engine calling what it still holds after each.
template <class Track, class GiveBack>
void EndSendTrack(zeq::IZeqMediaSession* session, Track* track, std::initializer_list<const char*> refuse,
                  GiveBack&& giveBack, bool byRelease)
{
    for (const char* name : refuse)
        Refuse(name);
    GiveBackAndRelease([&] { giveBack(track); },
                       [&] {
                           EXPECT_EQ(session->RemoveTrack(track), ZEQ_S_OK);
                           track->Release();
                       },
                       VideoEngineCallsWhatItHolds, byRelease);
}

} // namespace zeqtest::refusal
