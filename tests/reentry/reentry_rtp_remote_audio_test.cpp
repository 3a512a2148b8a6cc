// Re-entry rows of the remote audio track's renderers: the application's
// RTP data hook gets every packet the track's RTP channel receives, on the
// receiving thread, before the track's own sink; the PCM taps of the
// track's playback (types 4 and 5) and the renderer of its mixed-playback
// track get every block the engine plays, on the playback thread.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "corekit/trace.h"
#include "fakes/FakeExternalRenderer.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "tavaudioengine/testing.h"
#include "velo/RtpHeader.h"
#include "velo/testing.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteAudioMixTrack.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActingCallback;
using zeqtest::reentry::ActOnMediaTrack;

constexpr int32_t kRtpDataHook = 6;
constexpr int32_t kTrackTap = 4;
constexpr int32_t kPlaybackTap = 5;

// Takes the action on the track it renders for, inside its first call.
template <class Track>
class ActingAudioRenderer : public zeqtest::FakeExternalRenderer {
public:
    ActingAudioRenderer(int32_t type, Action action) : FakeExternalRenderer(type), m_acting(action) {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        m_acting.Deliver([this](Action action) {
            ActOnMediaTrack(
                action, track, [this](Track& held) { EXPECT_EQ(held.RemoveExternalRenderer(this), ZEQ_S_OK); });
        });
        return ZEQ_S_OK;
    }
    using FakeExternalRenderer::RenderMediaData;

    zeqtest::reentry::Probe& probe() { return m_acting.probe(); }
    // The application's only reference of the track it renders for.
    std::atomic<Track*> track{nullptr};

private:
    ActingCallback m_acting;
};

// A remote audio track of a library engine bound to an audio session.
class RemoteAudioCall {
public:
    void Open()
    {
        m_mask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Audio, &session), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateRemoteAudioTrack(&remote), ZEQ_S_OK);
        ASSERT_EQ(remote->SetTrackLabel(20), ZEQ_S_OK);
        ASSERT_EQ(session->AddTrack(remote), ZEQ_S_OK);
        m_bound = remote;
    }
    void Receive(uint16_t sequence)
    {
        std::vector<uint8_t> packet(12 + 160, 0xFF);
        reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 0, sequence, sequence * 160u, 0x1234);
        (void)session->ReceiveRTPPacket(m_bound, packet.data(), static_cast<uint32_t>(packet.size()), false);
    }
    // `remote` is null when a renderer took the test's reference.
    void Close()
    {
        if (remote) {
            (void)remote->Stop();
            EXPECT_EQ(session->RemoveTrack(remote), ZEQ_S_OK);
            remote->Release();
        }
        session->Release();
        engine->Release();
        EXPECT_EQ(velo::testing::LiveChannels(), 0);
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
        corekit::set_external_trace_mask(m_mask);
    }

    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqRemoteAudioTrack* remote = nullptr;

private:
    int m_mask = 0;
    // The track as the session knows it, which keeps its own reference
    // until the track is removed.
    zeq::IZeqRemoteAudioTrack* m_bound = nullptr;
};

// Packets arrive for the track until the renderer took its action; with a
// tap the track plays and the engine's playback thread renders.
void RunRemoteRenderer(int32_t type, Action action)
{
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
    RemoteAudioCall call;
    ASSERT_NO_FATAL_FAILURE(call.Open());
    ActingAudioRenderer<zeq::IZeqRemoteAudioTrack> renderer(type, action);
    renderer.track.store(std::exchange(call.remote, nullptr));
    zeq::IZeqRemoteAudioTrack* const track = renderer.track.load();
    ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    if (type != kRtpDataHook) {
        ASSERT_EQ(track->Start(true), ZEQ_S_OK);
    }
    // The session keeps its own reference of the track until it is removed:
    // packets stop once the renderer acted.
    for (uint16_t sequence = 1; sequence < 200 && !renderer.probe().acted.load(); ++sequence)
        call.Receive(sequence);
    ASSERT_TRUE(renderer.probe().WaitActedAndReturned());
    if (zeq::IZeqRemoteAudioTrack* held = renderer.track.exchange(nullptr)) {
        if (action != Action::RemoveSelf)
            (void)held->RemoveExternalRenderer(&renderer);
        call.remote = held;
    } else {
        // The last reference went inside the call: the session's is left.
        (void)call.session->RemoveTrack(track);
    }
    call.Close();
}

// The renderer of the mixed playback of a started remote track.
void RunMixRenderer(Action action)
{
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
    RemoteAudioCall call;
    ASSERT_NO_FATAL_FAILURE(call.Open());
    zeq::IZeqRemoteAudioMixTrack* mix = nullptr;
    ASSERT_EQ(call.remote->GetPlayMixTrack(&mix), ZEQ_S_OK);
    ActingAudioRenderer<zeq::IZeqRemoteAudioMixTrack> renderer(kPlaybackTap, action);
    renderer.track.store(mix);
    ASSERT_EQ(mix->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
    ASSERT_EQ(call.remote->Start(true), ZEQ_S_OK);
    for (uint16_t sequence = 1; sequence < 200 && !renderer.probe().acted.load(); ++sequence)
        call.Receive(sequence);
    ASSERT_TRUE(renderer.probe().WaitActedAndReturned());
    if (zeq::IZeqRemoteAudioMixTrack* held = renderer.track.exchange(nullptr)) {
        if (action != Action::RemoveSelf)
            (void)held->RemoveExternalRenderer(&renderer);
        held->Release();
    }
    call.Close();
}

const std::vector<Action> kTrackActions = {
    Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter};

ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "remote audio track RTP data hook", kTrackActions, "",
                 [](Action action) { RunRemoteRenderer(kRtpDataHook, action); }});
ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "remote audio track PCM tap of the track", kTrackActions,
                 "", [](Action action) { RunRemoteRenderer(kTrackTap, action); }});
ZEQ_REENTRY_ROW({"IZeqExternalRenderer", "RenderMediaData", "remote audio track PCM tap of the playback", kTrackActions,
                 "", [](Action action) { RunRemoteRenderer(kPlaybackTap, action); }});
ZEQ_REENTRY_ROW({"IZeqExternalRenderer",
                 "RenderMediaData",
                 "mixed-playback track",
                 {Action::DropLastReference, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter},
                 "UnInit: a mixed-playback track has none (it answers that it is not implemented); its teardown is "
                 "the last Release.",
                 RunMixRenderer});

} // namespace
