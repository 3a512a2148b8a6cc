// Re-entry rows of the remote audio track: the application's RTP data hook
// gets every packet the track's RTP channel receives, on the receiving
// thread, before the track's own sink.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "corekit/trace.h"
#include "fakes/FakeExternalRenderer.h"
#include "reentry/ReentryTable.h"
#include "velo/RtpHeader.h"
#include "velo/testing.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

constexpr int32_t kRtpDataHook = 6;

class ActingRtpDataHook : public zeqtest::FakeExternalRenderer {
public:
    explicit ActingRtpDataHook(Action action) : FakeExternalRenderer(kRtpDataHook), m_action(action) {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        if (m_probe.Enter())
            Act();
        m_probe.Leave();
        return ZEQ_S_OK;
    }
    using FakeExternalRenderer::RenderMediaData;

    Probe& probe() { return m_probe; }
    std::atomic<zeq::IZeqRemoteAudioTrack*> track{nullptr};

private:
    void Act()
    {
        zeq::IZeqRemoteAudioTrack* const held = track.load();
        zeq::ZeqTrackState state{};
        switch (m_action) {
        case Action::DropLastReference:
            track.exchange(nullptr)->Release();
            break;
        case Action::UnInit:
            EXPECT_EQ(held->UnInit(), ZEQ_S_OK);
            break;
        case Action::Stop:
            EXPECT_EQ(held->Stop(), ZEQ_S_OK);
            break;
        case Action::RemoveSelf:
            EXPECT_EQ(held->RemoveExternalRenderer(this), ZEQ_S_OK);
            break;
        case Action::Getter:
            EXPECT_EQ(held->GetTrackState(state), ZEQ_S_OK);
            break;
        case Action::Setter:
            EXPECT_EQ(held->SetTrackEnabled(false), ZEQ_S_OK);
            break;
        }
    }

    const Action m_action;
    Probe m_probe;
};

// A remote audio track of a library engine bound to an audio session; one
// packet arrives for it.
void RunRemoteAudioRtpDataHook(Action action)
{
    const int mask = corekit::get_external_trace_mask();
    corekit::set_external_trace_mask(4);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    zeq::IZeqMediaSession* session = nullptr;
    ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Audio, &session), ZEQ_S_OK);
    zeq::IZeqRemoteAudioTrack* remote = nullptr;
    ASSERT_EQ(engine->CreateRemoteAudioTrack(&remote), ZEQ_S_OK);
    ASSERT_EQ(remote->SetTrackLabel(20), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(remote), ZEQ_S_OK);
    ActingRtpDataHook hook(action);
    hook.track.store(remote);
    ASSERT_EQ(remote->AddExternalRenderer(&hook, nullptr), ZEQ_S_OK);
    std::vector<uint8_t> packet(12 + 160, 0xFF);
    reinterpret_cast<velo::wire::RtpHeader*>(packet.data())->Set(0, false, 0, 1, 160, 0x1234);
    (void)session->ReceiveRTPPacket(remote, packet.data(), static_cast<uint32_t>(packet.size()), false);
    ASSERT_TRUE(hook.probe().WaitActedAndReturned());
    if (zeq::IZeqRemoteAudioTrack* held = hook.track.exchange(nullptr)) {
        (void)held->RemoveExternalRenderer(&hook);
        EXPECT_EQ(session->RemoveTrack(held), ZEQ_S_OK);
        held->Release();
    }
    session->Release();
    engine->Release();
    EXPECT_EQ(velo::testing::LiveChannels(), 0);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    corekit::set_external_trace_mask(mask);
}

ZEQ_REENTRY_ROW({"IZeqExternalRenderer",
                 "RenderMediaData",
                 "remote audio track RTP data hook",
                 {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,
                  Action::Setter},
                 "",
                 RunRemoteAudioRtpDataHook});

} // namespace
