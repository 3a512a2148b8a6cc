// Re-entry rows of the application's record data sink: the engine's audio
// record object hands it every captured block on the capture device's
// thread (here the test's, the devices stepped by hand).
#include <gtest/gtest.h>

#include "fakes/DeviceManagerTestSupport.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqAudioRecord.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// Answers a captured block by calling back into the record object that is delivering it.
// RunAudioRecord opens the sink on a microphone, steps the devices until the probe says the sink
// has acted, then undoes what the action left standing.
class ActingRecordSink : public zeq::IZeqAudioRecordDataSink {
public:
    ActingRecordSink(Action action, zeq::IZeqAudioRecord*& record) : m_acting(action), m_record(record) {}
    void OnRecordData(uint8_t*, uint32_t, zeq::_tagAudioRawFormat*) override
    {
        m_acting.Deliver([this](Action action) { Act(action); });
    }
    Probe& probe() { return m_acting.probe(); }

private:
    void Act(Action action)
    {
        switch (action) {
        case Action::DropLastReference:
            m_record->Release();
            // The member refers to RunAudioRecord's own variable, so this null is what tells the
            // test not to Close or Release the object again.
            m_record = nullptr;
            break;
        case Action::Stop:
            EXPECT_EQ(m_record->StopRecord(), ZEQ_S_OK);
            break;
        case Action::RemoveSelf:
            // Close takes the sink Open was given. The reference stays with the test, which still
            // has to release it.
            EXPECT_EQ(m_record->Close(this), ZEQ_S_OK);
            break;
        case Action::Getter:
            // The level is discarded: the row asks that the call come back from inside the
            // callback, not what it answers.
            static_cast<void>(m_record->GetVoiceLevel());
            break;
        default:
            // An action listed in the row without a case here fails the test instead of passing
            // with nothing done.
            ADD_FAILURE() << "not an action of the record object";
        }
    }

    zeqtest::reentry::ActingCallback m_acting;
    zeq::IZeqAudioRecord*& m_record;
};

void RunAudioRecord(Action action)
{
    // Set before ZeqInit and put back after ZeqUninit, so no engine lives across the change of
    // pacing.
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    zeq::IZeqAudioRecord* record = nullptr;
    ASSERT_EQ(engine->CreateAudioRecord(&record), ZEQ_S_OK);
    {
        // The device and the sink belong to this inner block and are destroyed at its brace, after
        // the engine's release and before ZeqUninit.
        const auto mic = zeqtest::MakeAudioDevice(tavaudioengine::testing::AnnouncedCaptureDevices().front());
        ActingRecordSink sink(action, record);
        ASSERT_EQ(record->Open(mic.get(), &sink), ZEQ_S_OK);
        ASSERT_EQ(record->StartRecord(), ZEQ_S_OK);
        // At most 50 steps of 10, ending early once the sink has acted. The bound keeps a callback
        // that does not come from looping forever.
        for (int i = 0; i < 50 && !sink.probe().acted.load(); ++i)
            static_cast<void>(tavaudioengine::testing::AdvanceAudio(10));
        ASSERT_TRUE(sink.probe().WaitActedAndReturned());
        // Null after DropLastReference. After Stop or Getter the sink is still registered and is
        // closed here; after RemoveSelf just the reference is left to give up.
        if (record) {
            if (action != Action::RemoveSelf) {
                EXPECT_EQ(record->Close(&sink), ZEQ_S_OK);
            }
            record->Release();
        }
        // Before the sink goes: a record object the sink let go of is the
        // engine's until then.
        engine->Release();
    }
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
}

ZEQ_REENTRY_ROW({"IZeqAudioRecordDataSink",
                 "OnRecordData",
                 "audio record object",
                 {Action::DropLastReference, Action::Stop, Action::RemoveSelf, Action::Getter},
                 "UnInit: the record object has no UnInit; Close, its teardown, is what RemoveSelf takes. "
                 "Setter: the record object has no setter but Open, which registers a sink.",
                 RunAudioRecord});

} // namespace
