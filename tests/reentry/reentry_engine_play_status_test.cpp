// Re-entry rows of the application's local play status sink: the engine's
// local tone player tells it on the playback thread (here the test's, the
// devices stepped by hand) that a ring clip has run out.
#include <gtest/gtest.h>

#include <vector>

#include "corekit/testing.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqRingTone.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// Answers the end of a ring clip by calling back into the player that reports it.
// RunLocalTonePlayer starts a short clip, steps playback until the probe says the sink has acted,
// then closes and releases whatever the action left.
class ActingPlayStatusSink : public zeq::IZeqLocalPlayStatusSink {
public:
    ActingPlayStatusSink(Action action, zeq::IZeqRingTone*& tone) : m_acting(action), m_tone(tone) {}
    void OnLocalPlayFinished() override
    {
        m_acting.Deliver([this](Action action) { Act(action); });
    }
    Probe& probe() { return m_acting.probe(); }

private:
    void Act(Action action)
    {
        switch (action) {
        case Action::DropLastReference:
            m_tone->Release();
            // The null reaches RunLocalTonePlayer's variable through the reference member and
            // makes its cleanup pass over the player.
            m_tone = nullptr;
            break;
        case Action::UnInit:
            // The player has no UnInit: Close is its teardown.
            EXPECT_EQ(m_tone->Close(), ZEQ_S_OK);
            break;
        case Action::Stop:
            // The clip has already run out when this callback comes, so the answer to stopping it
            // is not checked.
            static_cast<void>(m_tone->StopRingTone());
            break;
        case Action::RemoveSelf:
            // The player has one sink slot, not a list of observers: a null in place of the sink
            // is how it is taken off.
            EXPECT_EQ(m_tone->SetAudioPlayStatusSink(nullptr), ZEQ_S_OK);
            break;
        case Action::Getter:
            static_cast<void>(m_tone->GetVoiceLevel());
            break;
        default:
            ADD_FAILURE() << "not an action of the tone player";
        }
    }

    zeqtest::reentry::ActingCallback m_acting;
    zeq::IZeqRingTone*& m_tone;
};

void RunLocalTonePlayer(Action action)
{
    // Both clocks are in the test's hands: playback moves when AdvanceAudio is called, and thread
    // 0's work waits for RunThread0Queue.
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    zeq::IZeqRingTone* tone = nullptr;
    ASSERT_EQ(engine->CreateRingTone(&tone, zeq::EnumRingToneType_Local), ZEQ_S_OK);
    {
        const auto speaker = zeqtest::MakeAudioDevice(tavaudioengine::testing::AnnouncedPlaybackDevices().front());
        ActingPlayStatusSink sink(action, tone);
        ASSERT_EQ(tone->Open(speaker.get()), ZEQ_S_OK);
        // A clip of 100 ms asked to sound for 1 s.
        std::vector<int16_t> clip(4800, 8000);
        zeq::_tagAudioRawFormat format{1, 1, 48000, 16, 0, 0, 0, 0};
        // The length goes in as bytes: 4800 samples of two bytes make 9600, and at 48000 samples a
        // second they last the 100 ms. The clip stays alive until after the engine's release.
        ASSERT_EQ(tone->StartRingTone(reinterpret_cast<uint8_t*>(clip.data()), &format,
                                      static_cast<uint32_t>(clip.size() * 2), 1, nullptr),
                  ZEQ_S_OK);
        // Setting the sink after the start loses nothing: with manual pacing the clip cannot run
        // out before the loop below takes its first step.
        ASSERT_EQ(tone->SetAudioPlayStatusSink(&sink), ZEQ_S_OK);
        // At most 300 steps of 10, ending early once the sink has acted, so a report that does not
        // come cannot hang the test.
        for (int i = 0; i < 300 && !sink.probe().acted.load(); ++i)
            static_cast<void>(tavaudioengine::testing::AdvanceAudio(10));
        ASSERT_TRUE(sink.probe().WaitActedAndReturned());
        if (tone) {
            // Expected to succeed after UnInit and RemoveSelf too, when the player is already
            // closed or has no sink. The Close after it may be the second one, so its result is
            // dropped.
            EXPECT_EQ(tone->SetAudioPlayStatusSink(nullptr), ZEQ_S_OK);
            static_cast<void>(tone->Close());
            tone->Release();
        }
        // Before the sink goes: a player the sink let go of is the engine's
        // until then.
        engine->Release();
    }
    // Thread 0 does not run by itself in manual mode, so work still queued for it is run here,
    // before ZeqUninit.
    static_cast<void>(corekit::testing::RunThread0Queue());
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
}

ZEQ_REENTRY_ROW({"IZeqLocalPlayStatusSink",
                 "OnLocalPlayFinished",
                 "local tone player",
                 {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter},
                 "Setter: the tone player has no setter but the sink's own, which RemoveSelf takes.",
                 RunLocalTonePlayer});

} // namespace
