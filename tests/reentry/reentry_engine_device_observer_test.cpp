// Re-entry rows of the application's device observer: the engine's audio
// device notifier tells it of a plugged device on thread 0.
#include <gtest/gtest.h>

#include "corekit/testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "tavaudioengine/event_testing.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqMediaDeviceNotifier.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqDeviceTypes.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// Answers a device change by calling back into the notifier that reports it, or into the engine
// behind that notifier. RunAudioDeviceNotifier registers the observer, raises a plug-in, runs
// thread 0's queue itself and then cleans up according to the action.
class ActingDeviceObserver : public zeq::IZeqMediaDeviceObserver {
public:
    ActingDeviceObserver(Action action, zeq::IZeqMediaEngine* engine, zeq::IZeqMediaDeviceNotifier*& notifier)
        : m_acting(action), m_engine(engine), m_notifier(notifier)
    {}
    ZEQRESULT OnDeviceChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagEventDataDeviceChanged&) override
    {
        m_acting.Deliver([this](Action action) { Act(action); });
        return ZEQ_S_OK;
    }
    Probe& probe() { return m_acting.probe(); }

private:
    void Act(Action action)
    {
        switch (action) {
        case Action::DropLastReference:
            m_notifier->Release();
            // Nulls the test's variable through the reference member, so the cleanup in
            // RunAudioDeviceNotifier skips a notifier it no longer owns.
            m_notifier = nullptr;
            break;
        // The shutdown goes through the engine and leaves the notifier reference alone: the test
        // still releases both the notifier and the engine afterwards.
        case Action::UnInit:
            // The engine's release of its audio environment shuts the
            // notifier down.
            m_engine->Uninit();
            break;
        case Action::RemoveSelf:
            // The observer leaves while its own callback is still running. The success checked
            // here is why the test does not remove it a second time.
            EXPECT_EQ(m_notifier->RemoveObserver(this), ZEQ_S_OK);
            break;
        default:
            ADD_FAILURE() << "not an action of the device notifier";
        }
    }

    zeqtest::reentry::ActingCallback m_acting;
    zeq::IZeqMediaEngine* const m_engine;
    zeq::IZeqMediaDeviceNotifier*& m_notifier;
};

void RunAudioDeviceNotifier(Action action)
{
    // In manual mode the work for thread 0 waits until the test runs the queue, so the callback
    // comes at a known point on the test's own thread.
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    zeq::IZeqMediaDeviceNotifier* notifier = nullptr;
    ASSERT_EQ(engine->CreateMediaDevicesNotifier(zeq::ZeqMediaType_Audio, zeq::ZeqDeviceIn, &notifier), ZEQ_S_OK);
    ActingDeviceObserver observer(action, engine, notifier);
    ASSERT_EQ(notifier->AddObserver(&observer), ZEQ_S_OK);

    const TavAEdeviceID mic = tavaudioengine::testing::MakeDeviceRecord(0, 1, "Mic", "Mic-1");
    tavaudioengine::testing::RaiseDeviceChange(&mic, TAVAE_DEVICE_PLUGIN);
    // At least one task must have run. This tells a change that did not reach thread 0 from one
    // that did but missed the observer.
    EXPECT_GE(corekit::testing::RunThread0Queue(), 1);
    ASSERT_TRUE(observer.probe().WaitActedAndReturned());

    if (notifier) {
        // Of the row's three actions, UnInit alone gets as far as this removal: DropLastReference
        // has nulled the pointer and RemoveSelf is excluded. The answer of a notifier already shut
        // down is not checked.
        if (action != Action::RemoveSelf)
            static_cast<void>(notifier->RemoveObserver(&observer));
        notifier->Release();
    }
    engine->Release();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
}

// The actions listed match the cases of Act; the string gives the reason for each action left out.
ZEQ_REENTRY_ROW({"IZeqMediaDeviceObserver",
                 "OnDeviceChanged",
                 "audio device notifier",
                 {Action::DropLastReference, Action::UnInit, Action::RemoveSelf},
                 "Stop: a device notifier has no Stop. "
                 "Getter: a device notifier has no getter. "
                 "Setter: a device notifier has no setter beside its observer pair.",
                 RunAudioDeviceNotifier});

} // namespace
