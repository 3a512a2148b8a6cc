#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/assertion_testing.h"
#include "fakes/VolumeControllerTestSupport.h"

namespace {

using zeq::CZeqAudioVolumeController;
using zeqtest::RecordingVolumeObserver;
using zeqtest::VolumeControllerTest;
namespace tav = tavaudioengine::testing;
using Thread0Mode = corekit::testing::Thread0Mode;

// Keeps track of the observers registered through Observe, so that TearDown can take them off
// again and check that they were still registered.
class AudioVolumeControllerEvents : public VolumeControllerTest {
protected:
    void TearDown() override
    {
        for (auto& [controller, observer] : observed)
            EXPECT_EQ(controller->RemoveObserver(observer), ZEQ_S_OK);
        observed.clear();
        // One of the tests provokes assertion reports on purpose; they must not count in a later
        // test.
        corekit::testing::ResetAssertionReports();
        VolumeControllerTest::TearDown();
    }
    void Observe(CZeqAudioVolumeController* controller, RecordingVolumeObserver& observer)
    {
        // A failed assertion leaves only this helper, before the pair is recorded, so TearDown
        // does not try to remove an observer that was never added.
        ASSERT_EQ(controller->AddObserver(&observer), ZEQ_S_OK);
        observed.emplace_back(controller, &observer);
    }
    // Counts the level 3 lines that contain the text at any position, which suits the trace index
    // near the end of a line.
    int DetailLinesWith(const std::string& part) const
    {
        const auto lines = capture.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const corekit::testing::TraceRecord& r) {
            return r.level == 3 && r.text.find(part) != std::string::npos;
        }));
    }
    static zeq::IZeqMediaEventNotifier* NotifierOf(CZeqAudioVolumeController* controller)
    {
        // The cast goes through the volume notifier interface because the controller also
        // implements the controller interface; the result is the pointer an event is expected to
        // carry.
        return static_cast<zeq::IZeqAudioVolumeNotifier*>(controller);
    }

    std::vector<std::pair<CZeqAudioVolumeController*, RecordingVolumeObserver*>> observed;
};

// One engine change and the event expected from it. The direction also picks the device: 0 the
// microphone, anything else the speakers. The values in data are volume, mute flag, event kind,
// direction and control type, in this order.
struct EventCase {
    const char* name;
    int32_t direction;
    std::function<void(const TavAEdeviceID& own)> raise;
    bool ducking;
    zeq::_tagEventDataVolumeChanged data;
};

TEST_F(AudioVolumeControllerEvents, EveryObserverHearsEachEventInOrder)
{
    // Only the value that belongs to the kind is carried: a mute event has volume 0 and a volume
    // event has no mute flag. Duck and unduck tell themselves apart by kind and by the volumes
    // 65535 and 0.
    const EventCase cases[] = {
        {"volume",
         0,
         [](const TavAEdeviceID& d) { ASSERT_EQ(tav::RaiseVolumeChange(0, d.sCoreID, 1234, 0), 0); },
         false,
         {1234, false, CZeqAudioVolumeController::kVolumeEvent, 0, 0}},
        {"system volume of playback",
         1,
         [](const TavAEdeviceID& d) { ASSERT_EQ(tav::RaiseVolumeChange(1, d.sCoreID, 777, 1), 0); },
         false,
         {777, false, CZeqAudioVolumeController::kVolumeEvent, 1, 1}},
        {"mute",
         0,
         [](const TavAEdeviceID& d) { ASSERT_EQ(tav::RaiseMuteChange(0, d.sCoreID, true, 1), 0); },
         false,
         {0, true, CZeqAudioVolumeController::kMuteEvent, 0, 1}},
        {"duck",
         1,
         [](const TavAEdeviceID& d) { tav::RaiseDuck(1, d.sCoreID, true); },
         true,
         {65535, false, CZeqAudioVolumeController::kDuckEvent, 1, 0}},
        {"unduck",
         1,
         [](const TavAEdeviceID& d) { tav::RaiseDuck(1, d.sCoreID, false); },
         true,
         {0, false, CZeqAudioVolumeController::kUnduckEvent, 1, 0}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        tav::ResetVolumeControls();
        CZeqAudioVolumeController* controller = Make(c.direction);
        std::vector<const RecordingVolumeObserver*> order;
        RecordingVolumeObserver first, second;
        // Both observers write into one list, so the list shows who was called first.
        first.order = second.order = &order;
        ASSERT_EQ(controller->AddObserver(&first), ZEQ_S_OK);
        ASSERT_EQ(controller->AddObserver(&second), ZEQ_S_OK);
        c.raise(c.direction == 0 ? mic : speakers);
        // The notification must have arrived before the next check; otherwise empty observers
        // would prove nothing about thread 0.
        tav::WaitForVolumeNotifications();
        EXPECT_TRUE(first.Events().empty()) << "delivered on thread 0 only";
        // One queued event serves both observers.
        EXPECT_EQ(corekit::testing::RunThread0Queue(), 1);
        ASSERT_EQ(order, (std::vector<const RecordingVolumeObserver*>{&first, &second}));
        for (const RecordingVolumeObserver* observer : {&first, &second}) {
            const auto events = observer->Events();
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].ducking, c.ducking);
            EXPECT_EQ(events[0].notifier, NotifierOf(controller));
            EXPECT_EQ(events[0].data.uVolume, c.data.uVolume);
            EXPECT_EQ(events[0].data.bMute, c.data.bMute);
            EXPECT_EQ(events[0].data.uEventKind, c.data.uEventKind);
            EXPECT_EQ(events[0].data.uDirection, c.data.uDirection);
            EXPECT_EQ(events[0].data.uControlType, c.data.uControlType);
        }
        EXPECT_EQ(controller->GetRefCount(), 1u) << "the event's reference is given back";
        // Removed by hand because the observers end with this iteration, long before TearDown.
        EXPECT_EQ(controller->RemoveObserver(&first), ZEQ_S_OK);
        EXPECT_EQ(controller->RemoveObserver(&second), ZEQ_S_OK);
        controller->Uninit();
    }
}

// The volume is raised for type 0 and read for type 1, the mute raised for type 1 and read for
// type 0: a change of either type writes the cache of both.
TEST_F(AudioVolumeControllerEvents, TheEngineChangeFillsBothCachedValues)
{
    CZeqAudioVolumeController* controller = Make(0);
    ASSERT_EQ(tav::RaiseVolumeChange(0, CoreId(mic), 999, 0), 0);
    ASSERT_EQ(tav::RaiseMuteChange(0, CoreId(mic), true, 1), 0);
    Deliver();
    EXPECT_EQ(controller->GetVolume(zeq::ZeqAudioVolumeCtrlType_System), 999u);
    EXPECT_TRUE(controller->IsMute(zeq::ZeqAudioVolumeCtrlType_Application));
    // Another control type is posted but not cached.
    RecordingVolumeObserver observer;
    Observe(controller, observer);
    // Calls the callback directly with type 4. The observer, added after the first two changes
    // were delivered, hears just this event, and the cached volume stays 999 instead of becoming
    // 5.
    controller->OnVolumeChange(mic, 5, static_cast<TavAEVolumeCtrlType>(4));
    Deliver();
    EXPECT_EQ(controller->GetVolume(zeq::ZeqAudioVolumeCtrlType_Application), 999u);
    ASSERT_EQ(observer.Events().size(), 1u);
    EXPECT_EQ(observer.Events()[0].data.uControlType, 4u);
}

TEST_F(AudioVolumeControllerEvents, DucksOfOtherDevicesPostNothing)
{
    // This local hides the fixture's trace capture of the same name.
    CZeqAudioVolumeController* capture = Make(0);
    CZeqAudioVolumeController* playback = Make(1);
    RecordingVolumeObserver observer;
    Observe(capture, observer);
    Observe(playback, observer);
    // The capture controller ignores ducking even for its own device. The playback controller
    // ignores a null device and the headset, and reacts only to the speakers it plays on.
    capture->OnVolumeDuckNotification(&mic, 0);
    capture->OnVolumeUnduckNotification(&mic);
    playback->OnVolumeDuckNotification(nullptr, 0);
    playback->OnVolumeUnduckNotification(nullptr);
    playback->OnVolumeDuckNotification(&headset, 0);
    playback->OnVolumeUnduckNotification(&headset);
    EXPECT_EQ(corekit::testing::PendingThread0Events(), 0);
    playback->OnVolumeDuckNotification(&speakers, 0);
    EXPECT_EQ(Deliver(), 1);
    EXPECT_EQ(observer.Events().size(), 1u);
}

TEST_F(AudioVolumeControllerEvents, OnlyEvery200thVolumeChangeIsTracedAtLevel2)
{
    CZeqAudioVolumeController* controller = Make(0);
    // The index runs from 0 to 400, so the level 2 line comes at 0, 200 and 400, which makes 3,
    // while level 3 has a line for all 401 calls.
    for (int i = 0; i < 401; ++i)
        controller->OnVolumeChange(mic, 100, TAVAE_VOLUME_APPLICATION);
    EXPECT_EQ(Deliver(), 401);
    EXPECT_EQ(LinesAt(2, "CZeqAudioVolumeController:OnVolumeChange(),control type: 0Device,sFriendlyName: "), 3);
    EXPECT_EQ(LinesAt(3, "CZeqAudioVolumeController:OnVolumeChange(),control type: 0,device GUID: "), 401);
    const auto lines = capture.Lines();
    int index200 = 0;
    for (const auto& line : lines) {
        if (line.level == 2 && line.text.find(",Trace Index = 200 [this=") != std::string::npos)
            ++index200;
    }
    EXPECT_EQ(index200, 1);
    // Mute changes read the index but do not advance it.
    controller->OnMuteChange(mic, true, TAVAE_VOLUME_APPLICATION);
    // The index stands at 401 now. The mute line shows 401, this volume line shows 401 again and
    // then moves the index to 402, which nothing has printed yet.
    controller->OnVolumeChange(mic, 100, TAVAE_VOLUME_APPLICATION);
    Deliver();
    EXPECT_EQ(LinesAt(3, "CZeqAudioVolumeController:OnMuteChange(),control type: 0,device GUID: "), 1);
    EXPECT_EQ(LinesAt(2, "CZeqAudioVolumeController:OnMuteChange(),control type:0, GUID:"), 1);
    EXPECT_EQ(DetailLinesWith(",Trace Index = 401 [this="), 2) << "the mute line and the next volume line";
    EXPECT_EQ(DetailLinesWith(",Trace Index = 402 [this="), 0);
}

TEST_F(AudioVolumeControllerEvents, WithoutThread0OrItsQueueNothingIsPosted)
{
    CZeqAudioVolumeController* controller = Make(0);
    RecordingVolumeObserver observer;
    Observe(controller, observer);
    ASSERT_EQ(controller->GetRefCount(), 1u);

    // Without thread 0 the callbacks stop before they take a reference, write the cache or advance
    // the index.
    corekit::testing::SetThread0Mode(Thread0Mode::Absent);
    controller->OnVolumeChange(mic, 10, TAVAE_VOLUME_APPLICATION);
    controller->OnMuteChange(mic, true, TAVAE_VOLUME_APPLICATION);
    controller->OnVolumeDuckNotification(&speakers, 0);
    EXPECT_EQ(controller->GetRefCount(), 1u);
    EXPECT_EQ(controller->GetVolume(zeq::ZeqAudioVolumeCtrlType_Application), 65535u) << "nothing cached either";
    EXPECT_FALSE(controller->IsMute(zeq::ZeqAudioVolumeCtrlType_Application));

    // Cleared so that the two reports counted below can only come from the calls made without a
    // queue.
    corekit::testing::ResetAssertionReports();
    corekit::testing::SetThread0Mode(Thread0Mode::NoQueue);
    controller->OnVolumeChange(mic, 20, TAVAE_VOLUME_APPLICATION);
    controller->OnMuteChange(mic, true, TAVAE_VOLUME_APPLICATION);
    EXPECT_EQ(corekit::testing::AssertionReportCount(), 2);
    EXPECT_NE(corekit::testing::LastAssertionReport().find("pEventQueue"), std::string::npos);
    EXPECT_EQ(controller->GetRefCount(), 1u) << "no reference left behind";
    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    EXPECT_EQ(Deliver(), 0);
    EXPECT_TRUE(observer.Events().empty());
    // The trace index only moved while thread 0 existed.
    controller->OnVolumeChange(mic, 30, TAVAE_VOLUME_APPLICATION);
    // Index 0 is printed by the volume and mute calls without thread 0 and by the volume call
    // without a queue, which then advances it. Index 1 is printed by the mute call without a queue
    // and by the last volume call.
    EXPECT_EQ(DetailLinesWith(",Trace Index = 0 [this="), 3) << "without thread 0 the index stays";
    EXPECT_EQ(DetailLinesWith(",Trace Index = 1 [this="), 2);
    EXPECT_EQ(Deliver(), 1);
}

TEST_F(AudioVolumeControllerEvents, AnObserverMayRemoveItselfInItsCallback)
{
    CZeqAudioVolumeController* controller = Make(1);
    RecordingVolumeObserver leaving, staying;
    leaving.action = [&] { EXPECT_EQ(controller->RemoveObserver(&leaving), ZEQ_S_OK); };
    // Registered directly and not through Observe, because TearDown expects to remove the
    // observers it knows and this one is gone by then.
    ASSERT_EQ(controller->AddObserver(&leaving), ZEQ_S_OK);
    Observe(controller, staying);
    tav::RaiseDuck(1, CoreId(speakers), true);
    tav::RaiseDuck(1, CoreId(speakers), false);
    // The first event reaches both observers although the list shrinks during it; the second
    // reaches only the one that stayed.
    EXPECT_EQ(Deliver(), 2);
    EXPECT_EQ(leaving.Events().size(), 1u);
    EXPECT_EQ(staying.Events().size(), 2u);
}

} // namespace
