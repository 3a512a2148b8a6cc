// Re-entry rows of the application's audio-engine status observer: the
// engine's status notifier tells it of device errors on thread 0 and of
// engine events and configuration requests on the audio engine's thread.
#include <gtest/gtest.h>

#include <functional>

#include "corekit/testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/event_testing.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqAudioEngineStatusNotifier.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// The same id goes to ZeqCreateMediaEngineEx and to the wrapper manager's lookup, so a row raises
// its report on the audio engine of the media engine under test.
constexpr uint32_t kCallId = 101;

// Answers a report of the status notifier by calling back into that notifier or its engine.
// RunStatusNotifier registers the observer and hands the call's audio engine to a row's Raise,
// which decides which of the callbacks is provoked.
class ActingStatusObserver : public zeq::IZeqAudioEngineStatusObserver {
public:
    ActingStatusObserver(Action action, zeq::IZeqMediaEngine* engine, zeq::IZeqAudioEngineStatusNotifier*& notifier)
        : m_acting(action), m_engine(engine), m_notifier(notifier)
    {}
    ZEQRESULT OnAudioEngineStatus(const zeq::_tagEventAudioEngineStatus&, const zeq::_tagAudioDeviceErrorInfo*) override
    {
        return Called();
    }
    ZEQRESULT OnAudioEngineEvent(int, const void*, uint32_t) override { return Called(); }
    // The buffer and its size are left as they came: the row is about the call made from inside,
    // not about the configuration asked for.
    ZEQRESULT GetAudioConfigData(int, void*, uint32_t&, unsigned long) override { return Called(); }
    Probe& probe() { return m_acting.probe(); }

private:
    // The three callbacks all come here, so they share one probe and one action. What sets the
    // rows apart is the report they raise, not anything in the observer.
    ZEQRESULT Called()
    {
        m_acting.Deliver([this](Action action) { Act(action); });
        return ZEQ_S_OK;
    }
    void Act(Action action)
    {
        switch (action) {
        case Action::DropLastReference:
            m_notifier->Release();
            // Clears RunStatusNotifier's variable through the reference member; the cleanup there
            // takes null to mean that the reference is gone.
            m_notifier = nullptr;
            break;
        // Goes through the engine, so the test keeps its notifier reference and releases it after
        // the shutdown.
        case Action::UnInit:
            // The engine's release of its audio environment shuts the
            // notifier down.
            m_engine->Uninit();
            break;
        case Action::RemoveSelf:
            // Taken off from inside its own callback. The test relies on this success and does not
            // remove the observer again.
            EXPECT_EQ(m_notifier->RemoveObserver(this), ZEQ_S_OK);
            break;
        default:
            ADD_FAILURE() << "not an action of the status notifier";
        }
    }

    zeqtest::reentry::ActingCallback m_acting;
    zeq::IZeqMediaEngine* const m_engine;
    zeq::IZeqAudioEngineStatusNotifier*& m_notifier;
};

// What the call's audio engine raises for one callback.
using Raise = std::function<void(ITavAudioEngine*)>;

// The manual thread 0 makes this function the one that delivers device errors, while events and
// configuration requests arrive on the audio engine's own thread. The probe covers both ways, so
// the same steps serve each row.
void RunStatusNotifier(Action action, const Raise& raise)
{
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, kCallId, false), ZEQ_S_OK);
    zeq::IZeqAudioEngineStatusNotifier* notifier = nullptr;
    ASSERT_EQ(engine->CreateAudioEngineStatusNotifier(&notifier), ZEQ_S_OK);
    ActingStatusObserver observer(action, engine, notifier);
    ASSERT_EQ(notifier->AddObserver(&observer), ZEQ_S_OK);

    {
        // The engine's own: the wrapper manager hands out the call's one.
        const auto audioEngine = CTavAudioEngineWrapperManager::CreateInstance(kCallId)->GetAudioEngine().lock();
        // The lock gives the test a share in the audio engine. It lasts through the raise and ends
        // at the brace, before the queue is run and the media engine released, so the test does
        // not prolong the audio engine's life into the teardown.
        ASSERT_TRUE(audioEngine);
        raise(audioEngine.get());
    }
    // The count is not checked, because a row whose callback comes on the audio engine's thread
    // may leave nothing queued here.
    static_cast<void>(corekit::testing::RunThread0Queue());
    ASSERT_TRUE(observer.probe().WaitActedAndReturned());

    if (notifier) {
        // Reached after UnInit alone: DropLastReference leaves a null pointer and RemoveSelf has
        // already removed the observer. Hence the result of asking a shut-down notifier is
        // dropped.
        if (action != Action::RemoveSelf)
            static_cast<void>(notifier->RemoveObserver(&observer));
        notifier->Release();
    }
    engine->Release();
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
}

// Stands above the rows that use it, since objects at namespace scope in one file are initialized
// in the order of their definitions.
const std::vector<Action> kStatusActions = {Action::DropLastReference, Action::UnInit, Action::RemoveSelf};
constexpr const char* kStatusMissing = "Stop: a status notifier has no Stop. "
                                       "Getter: a status notifier has no getter. "
                                       "Setter: a status notifier has no setter beside its observer pair.";

// The device error row: its callback waits in thread 0's queue until RunStatusNotifier runs it.
ZEQ_REENTRY_ROW({"IZeqAudioEngineStatusObserver", "OnAudioEngineStatus", "audio-engine status notifier", kStatusActions,
                 kStatusMissing, [](Action action) {
                     RunStatusNotifier(action, [](ITavAudioEngine* engine) {
                         const TavAEdeviceID mic = tavaudioengine::testing::MakeDeviceRecord(0, 1, "Mic", "Mic-1");
                         static_cast<void>(
                             tavaudioengine::testing::RaiseDeviceErrNotification(engine, &mic, 0x46014101, 11, 22, 3));
                     });
                 }});

// The engine event row: a payload of one byte is enough, as the observer does not look at it.
ZEQ_REENTRY_ROW({"IZeqAudioEngineStatusObserver", "OnAudioEngineEvent", "audio-engine status notifier", kStatusActions,
                 kStatusMissing, [](Action action) {
                     RunStatusNotifier(action, [](ITavAudioEngine* engine) {
                         const uint8_t flag = 1;
                         static_cast<void>(
                             tavaudioengine::testing::RaiseAudioEngineEvent(engine, TAVAE_EVENT_NOTICE, &flag, 1));
                     });
                 }});

// The configuration request row: it offers 16 zeroed bytes, and the observer answers success
// without filling them.
ZEQ_REENTRY_ROW({"IZeqAudioEngineStatusObserver", "GetAudioConfigData", "audio-engine status notifier", kStatusActions,
                 kStatusMissing, [](Action action) {
                     RunStatusNotifier(action, [](ITavAudioEngine* engine) {
                         char buffer[16] = {};
                         unsigned size = sizeof buffer;
                         static_cast<void>(tavaudioengine::testing::RaiseAudioConfigRequest(
                             engine, TAVAE_EVENT_GETAUDIOCONFIGDATA, buffer, size, 77));
                     });
                 }});

} // namespace
