// Re-entry rows of the remote audio track's observer: the track tells it the
// RTP timestamp of what plays. The stand-in audio engine reports no playback
// timestamps, so the row raises the notification through the track's own
// notifying operation, as the engine's report would.
#include <gtest/gtest.h>

#include <atomic>

#include "ZeqRemoteAudioTrack.h"
#include "corekit/trace.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/IZeqRemoteAudioTrackObserver.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;

class ActingRemoteAudioObserver : public zeq::IZeqRemoteAudioTrackObserver {
public:
    explicit ActingRemoteAudioObserver(Action action) : m_acting(action) {}
    void OnPlaybackTimestamp(uint32_t, uint32_t) override
    {
        m_acting.Deliver([this](Action action) {
            zeqtest::reentry::ActOnMediaTrack(action, track, [this](zeq::IZeqRemoteAudioTrack& held) {
                EXPECT_EQ(held.RemoveObserver(this), ZEQ_S_OK);
            });
        });
    }

    zeqtest::reentry::Probe& probe() { return m_acting.probe(); }
    std::atomic<zeq::IZeqRemoteAudioTrack*> track{nullptr};

private:
    zeqtest::reentry::ActingCallback m_acting;
};

void RunPlaybackTimestamp(Action action)
{
    const int mask = corekit::get_external_trace_mask();
    corekit::set_external_trace_mask(4);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    zeq::IZeqRemoteAudioTrack* remote = nullptr;
    ASSERT_EQ(engine->CreateRemoteAudioTrack(&remote), ZEQ_S_OK);
    ActingRemoteAudioObserver observer(action);
    observer.track.store(remote);
    ASSERT_EQ(remote->AddObserver(&observer), ZEQ_S_OK);
    auto* notifying = dynamic_cast<zeq::CZeqRemoteAudioTrack*>(remote);
    ASSERT_NE(notifying, nullptr);
    // The engine's pool keeps a reference of its own, so the track outlives
    // the application's last one here as in a call.
    (void)notifying->NotifyPlaybackTimestamp(960);
    ASSERT_TRUE(observer.probe().WaitActedAndReturned());
    if (zeq::IZeqRemoteAudioTrack* held = observer.track.exchange(nullptr)) {
        (void)held->RemoveObserver(&observer);
        held->Release();
    }
    engine->Release();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    corekit::set_external_trace_mask(mask);
}

ZEQ_REENTRY_ROW({"IZeqRemoteAudioTrackObserver",
                 "OnPlaybackTimestamp",
                 "remote audio track",
                 {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,
                  Action::Setter},
                 "",
                 RunPlaybackTimestamp});

} // namespace
