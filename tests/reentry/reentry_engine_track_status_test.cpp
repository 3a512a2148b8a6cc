// Re-entry rows of the audio track status sink: an audio track tells it of
// its own start and stop from inside the application's Start and Stop, on
// the application's thread. The engine is every track's sink until the
// application gives its own; these rows give the application's, which acts
// from inside the report.
#include <gtest/gtest.h>

#include <atomic>

#include "corekit/testing.h"
#include "corekit/trace.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "velo/testing.h"
#include "zeq/IZeqAudioTrackStatusSink.h"
#include "zeq/IZeqLocalAudioTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActingCallback;
using zeqtest::reentry::ActOnMediaTrack;

enum class TrackKind { Remote, Sharing, Microphone };
// The call of the application's inside which the track reports.
enum class During { Start, Stop };

template <class Track>
class ActingStatusSink : public zeq::IZeqAudioTrackStatusSink {
public:
    ActingStatusSink(Action action, std::atomic<Track*>& held) : m_acting(action), m_held(held) {}
    ZEQRESULT AudioTrackStatusChanged(zeq::AUDIOTRACKSTATUS, uint32_t, long) override
    {
        if (!armed.load())
            return ZEQ_S_OK;
        m_acting.Deliver([this](Action action) {
            // A sink is never taken off, only replaced: its way off is
            // another sink in its place.
            ActOnMediaTrack(action, m_held,
                            [this](Track& track) { EXPECT_EQ(track.SetAudioTrackStatusSink(replacement), ZEQ_S_OK); });
        });
        return ZEQ_S_OK;
    }
    zeqtest::reentry::Probe& probe() { return m_acting.probe(); }
    // Reports before the row's call pass.
    std::atomic<bool> armed{false};
    zeq::IZeqAudioTrackStatusSink* replacement = nullptr;

private:
    ActingCallback m_acting;
    std::atomic<Track*>& m_held;
};

// The application's other sink, which only answers.
class PassiveStatusSink : public zeq::IZeqAudioTrackStatusSink {
public:
    ZEQRESULT AudioTrackStatusChanged(zeq::AUDIOTRACKSTATUS, uint32_t, long) override { return ZEQ_S_OK; }
};

template <class Track>
ZEQRESULT Create(zeq::IZeqMediaEngine& engine, TrackKind kind, Track** track);
template <>
ZEQRESULT Create(zeq::IZeqMediaEngine& engine, TrackKind, zeq::IZeqRemoteAudioTrack** track)
{
    return engine.CreateRemoteAudioTrack(track);
}
template <>
ZEQRESULT Create(zeq::IZeqMediaEngine& engine, TrackKind kind, zeq::IZeqLocalAudioTrack** track)
{
    return kind == TrackKind::Sharing ? engine.CreateLocalAudioSharingTrack(track)
                                      : engine.CreateLocalAudioTrack(track);
}

// A track of a library engine, not bound to a session: the report comes
// from the track itself, whatever it sends.
template <class Track>
void RunStatus(TrackKind kind, During during, Action action)
{
    const int mask = corekit::get_external_trace_mask();
    corekit::set_external_trace_mask(4);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    Track* made = nullptr;
    ASSERT_EQ(Create(*engine, kind, &made), ZEQ_S_OK);
    std::atomic<Track*> held{made};
    PassiveStatusSink passive;
    ActingStatusSink<Track> sink(action, held);
    sink.replacement = &passive;
    ASSERT_EQ(made->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
    sink.armed = during == During::Start;
    (void)made->Start(true);
    if (during == During::Stop) {
        sink.armed = true;
        (void)made->Stop();
    }
    EXPECT_TRUE(sink.probe().WaitActedAndReturned());
    if (Track* still = held.exchange(nullptr)) {
        (void)still->Stop();
        (void)still->SetAudioTrackStatusSink(&passive);
        still->Release();
    }
    corekit::testing::WaitThread0Idle();
    engine->Release();
    EXPECT_EQ(velo::testing::LiveChannels(), 0);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    corekit::set_external_trace_mask(mask);
}

const std::vector<Action> kStatusActions = {
    Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter, Action::Setter};

ZEQ_REENTRY_ROW({"IZeqAudioTrackStatusSink", "AudioTrackStatusChanged", "remote audio track Start", kStatusActions, "",
                 [](Action a) { RunStatus<zeq::IZeqRemoteAudioTrack>(TrackKind::Remote, During::Start, a); }});
ZEQ_REENTRY_ROW({"IZeqAudioTrackStatusSink", "AudioTrackStatusChanged", "remote audio track Stop", kStatusActions, "",
                 [](Action a) { RunStatus<zeq::IZeqRemoteAudioTrack>(TrackKind::Remote, During::Stop, a); }});
ZEQ_REENTRY_ROW({"IZeqAudioTrackStatusSink", "AudioTrackStatusChanged", "shared-audio track Start", kStatusActions, "",
                 [](Action a) { RunStatus<zeq::IZeqLocalAudioTrack>(TrackKind::Sharing, During::Start, a); }});
ZEQ_REENTRY_ROW({"IZeqAudioTrackStatusSink", "AudioTrackStatusChanged", "shared-audio track Stop", kStatusActions, "",
                 [](Action a) { RunStatus<zeq::IZeqLocalAudioTrack>(TrackKind::Sharing, During::Stop, a); }});
ZEQ_REENTRY_ROW({"IZeqAudioTrackStatusSink", "AudioTrackStatusChanged", "microphone track Start", kStatusActions, "",
                 [](Action a) { RunStatus<zeq::IZeqLocalAudioTrack>(TrackKind::Microphone, During::Start, a); }});
ZEQ_REENTRY_ROW({"IZeqAudioTrackStatusSink", "AudioTrackStatusChanged", "microphone track Stop", kStatusActions, "",
                 [](Action a) { RunStatus<zeq::IZeqLocalAudioTrack>(TrackKind::Microphone, During::Stop, a); }});

} // namespace
