// Hot-plug, default-device and route events of the audio device notifier.
// Thread 0 runs on demand here, so that a test sees exactly what was posted
// and what was delivered at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "corekit/assertion_testing.h"
#include "corekit/testing.h"
#include "fakes/AudioNotifierTestSupport.h"
#include "tavaudioengine/event_testing.h"

namespace {

using corekit::testing::RunThread0Queue;
using corekit::testing::PendingThread0Events;
using corekit::testing::Thread0Mode;
using tavaudioengine::testing::MakeDeviceRecord;
using tavaudioengine::testing::RaiseDefaultDeviceChange;
using tavaudioengine::testing::RaiseDeviceChange;
using tavaudioengine::testing::RaiseMacIOSEvent;
using zeqtest::DeviceNotifier;
using zeqtest::Hex;
using zeqtest::RecordingDeviceObserver;
using zeqtest::This;

// The answer of AddObserver on a notifier that has no enumerator, either because it was made
// without one or because UnInit has released it. RemoveObserver answers ZEQ_E_FAIL in the same
// state, so the two answers are checked separately.
constexpr ZEQRESULT kNoGroup = 0x46004103;
const std::string kMic = "BuiltInMicrophoneDevice";
const std::string kHeadsetMic = "AppleUSBAudioEngine:Headset:0d8c0014:1";
const std::string kSpeakers = "BuiltInSpeakerDevice";

// Converts the notifier to the interface pointer that an observer is handed, so that comparing it
// with a recorded pNotifier compares pointers of the same type.
zeq::IZeqMediaEventNotifier* NotifierView(const DeviceNotifier& n) { return n.get(); }

// Tells whether the texts occur among the captured lines in the given order. Each text must equal
// a whole line, but other lines may lie between two matches. An empty list of texts is in order.
bool InOrder(const corekit::testing::TraceCapture& capture, const std::vector<std::string>& texts)
{
    // The lines are taken once, because the iterators below must all belong to the same container.
    const auto lines = capture.Lines();
    auto at = lines.begin();
    for (const std::string& text : texts) {
        at = std::find_if(at, lines.end(), [&](const auto& l) { return l.text == text; });
        if (at == lines.end())
            return false;
        // Steps past the matched line, so that a text listed twice needs two lines. The step stays
        // in range because the end was ruled out just above.
        ++at;
    }
    return true;
}

class AudioDeviceNotifierTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // Manual mode leaves posted events in the queue until RunThread0Queue is called. Without
        // it the tests could not tell a posted event from one delivered at once, nor change the
        // engine between the post and its handling.
        corekit::testing::SetThread0Mode(Thread0Mode::Manual);
        corekit::set_external_trace_mask(2);
        zeqtest::ResetDeviceTraceCounters();
        capture = Make(zeq::ZeqDeviceIn);
        playback = Make(zeq::ZeqDeviceOut);
        ASSERT_EQ(capture->AddObserver(&captureObserver), ZEQ_S_OK);
        ASSERT_EQ(playback->AddObserver(&playbackObserver), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The notifiers are let go while the engine and the observers still exist. The queue is
        // run afterwards because each event still queued holds a reference to its notifier, and
        // running it gives that reference back.
        capture.reset();
        playback.reset();
        RunThread0Queue();
    }

    DeviceNotifier Make(zeq::ZeqDeviceInOutType direction)
    {
        return zeqtest::MakeDeviceNotifier(engine.enumerator(), direction);
    }
    // Completes an expected trace text with the notifier's object suffix, so that a line written
    // by the other notifier does not match.
    static std::string Line(const DeviceNotifier& n, const std::string& text) { return text + This(n.impl()); }

    zeqtest::StandInAudioEngine engine;
    DeviceNotifier capture;
    DeviceNotifier playback;
    RecordingDeviceObserver captureObserver;
    RecordingDeviceObserver playbackObserver;
};

// One engine change type with what becomes of it.
struct PlugCase {
    std::string name;
    // A plain integer rather than the engine's enum, so that the table can also hold values such
    // as 4 and -1.
    int32_t engineType;
    // The uChangeType that the observer is to receive. It is not simply the engine's number: 2
    // arrives as 7 and 3 as 8.
    uint32_t delivered;
    // The trace text without the object suffix, which the test adds through Line.
    std::string line;
};

// Adds the parameter to the shared fixture by a second base class, so that the fixture itself
// stays free of parameters and the TEST_F cases can use it as it is.
class AudioDeviceNotifierPlug : public AudioDeviceNotifierTest, public ::testing::WithParamInterface<PlugCase> {};

TEST_P(AudioDeviceNotifierPlug, EngineChangeTypeBecomesTheDeliveredType)
{
    const PlugCase& c = GetParam();
    const TavAEdeviceID record = MakeDeviceRecord(0, 7, "USB Mic", "USB-Mic-7");
    corekit::testing::TraceCapture trace;
    // The 2 counts the registered notifiers that the engine called, not those that act on the
    // change. Both hear of the capture device, and the playback notifier drops it.
    ASSERT_EQ(RaiseDeviceChange(&record, static_cast<TavAEDeviceChangeType>(c.engineType)), 2);
    EXPECT_TRUE(captureObserver.Events().empty()) << "posted, not delivered on the engine's thread";
    ASSERT_EQ(PendingThread0Events(), 1) << "only the capture notifier posts";
    ASSERT_EQ(RunThread0Queue(), 1);

    const auto events = captureObserver.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].bNullGUID);
    EXPECT_EQ(events[0].guid, "USB-Mic-7");
    // The length counts the characters of "USB-Mic-7" without the terminator, which is checked
    // separately in the next line.
    EXPECT_EQ(events[0].uLength, 9u);
    EXPECT_TRUE(events[0].bTerminated);
    EXPECT_EQ(events[0].uChangeType, c.delivered);
    EXPECT_EQ(events[0].pNotifier, NotifierView(capture));
    EXPECT_TRUE(playbackObserver.Events().empty());
    EXPECT_TRUE(trace.Has(Line(capture, c.line)));
    EXPECT_TRUE(
        trace.Has(Line(capture, "CZeqAudioDeviceNotifier::SendEvent pDeviceObs ptr is:" + Hex(&captureObserver))));
}

// The engine's 0 and 1 pass through unchanged and 3 becomes 8. The value 2 becomes 7, and so does
// a value outside 0 to 3, with the same trace line, as the last two rows show.
const PlugCase kPlugCases[] = {
    {"PluggedIn", 0, 0,
     "CZeqAudioDeviceNotifier::OnDeviceChange(),a new audio device plugged-in,InOut:0,GUID:USB-Mic-7"},
    {"PluggedOut", 1, 1,
     "CZeqAudioDeviceNotifier::OnDeviceChange(),a new audio device plugged-out,InOut:0,GUID:USB-Mic-7"},
    {"ServiceRestarted", 2, 7, "CZeqAudioDeviceNotifier::OnDeviceChange() AudioService Restart!!"},
    {"DataSourceChanged", 3, 8, "CZeqAudioDeviceNotifier::OnDeviceChange() TAVAE_DEVICE_DATASRCCHANGED Msg!"},
    {"FurtherType", 4, 7, "CZeqAudioDeviceNotifier::OnDeviceChange() AudioService Restart!!"},
    {"NegativeType", -1, 7, "CZeqAudioDeviceNotifier::OnDeviceChange() AudioService Restart!!"},
};

INSTANTIATE_TEST_SUITE_P(Table, AudioDeviceNotifierPlug, ::testing::ValuesIn(kPlugCases), CaseName<PlugCase>);

TEST_F(AudioDeviceNotifierTest, PlugEventsGoToTheNotifierOfTheDevicesDirection)
{
    // Any flow but 0 is playback: the engine's sharing kinds go to the
    // playback notifier only.
    for (int32_t flow : {0, 1, 2, 6, -3}) {
        // Both observers are emptied in each round, so that the sizes below count the events of
        // this flow alone.
        captureObserver.Clear();
        playbackObserver.Clear();
        const TavAEdeviceID record = MakeDeviceRecord(flow, 1, "Device", "Device-" + std::to_string(flow));
        RaiseDeviceChange(&record, TAVAE_DEVICE_PLUGIN);
        EXPECT_EQ(RunThread0Queue(), 1) << flow;
        EXPECT_EQ(captureObserver.Events().size(), flow == 0 ? 1u : 0u) << flow;
        EXPECT_EQ(playbackObserver.Events().size(), flow == 0 ? 0u : 1u) << flow;
    }
    const TavAEdeviceID playbackRecord = MakeDeviceRecord(1, 3, "Speaker", "Speaker-3");
    RaiseDeviceChange(&playbackRecord, TAVAE_DEVICE_PLUGOUT);
    RunThread0Queue();
    ASSERT_FALSE(playbackObserver.Events().empty());
    // The last event is looked at because the loop's final round, with flow -3, has left its own
    // event in the playback observer.
    EXPECT_EQ(playbackObserver.Events().back().guid, "Speaker-3");

    corekit::testing::TraceCapture trace;
    // Both notifiers are still called with the null record, hence the 2. Each has to return before
    // it reads the record, posts or traces.
    EXPECT_EQ(RaiseDeviceChange(nullptr, TAVAE_DEVICE_PLUGIN), 2);
    EXPECT_EQ(PendingThread0Events(), 0) << "a null record is dropped";
    EXPECT_TRUE(trace.Lines().empty()) << "without a line";
}

TEST_F(AudioDeviceNotifierTest, CoreIdOfAFullFieldIsBoundedByTheField)
{
    TavAEdeviceID record = MakeDeviceRecord(0, 1, "Mic", "");
    // Fills the field to its last byte, so that it holds no terminator, and then claims a length
    // of 4000. A notifier that trusted either the terminator or the length would read beyond the
    // field.
    std::fill(std::begin(record.sCoreID), std::end(record.sCoreID), 'c');
    record.uCoreIDLen = 4000;
    RaiseDeviceChange(&record, TAVAE_DEVICE_PLUGIN);
    RunThread0Queue();
    const auto events = captureObserver.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].uLength, sizeof record.sCoreID);
    EXPECT_EQ(events[0].guid, std::string(sizeof record.sCoreID, 'c'));
    // The id already takes up the whole field, so the terminator the observer sees must come after
    // those bytes, in a buffer at least one byte larger than the field.
    EXPECT_TRUE(events[0].bTerminated);
}

TEST_F(AudioDeviceNotifierTest, DefaultDeviceChangesAreDeliveredOnlyWhenTheDeviceChanged)
{
    corekit::testing::TraceCapture trace;
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    EXPECT_TRUE(captureObserver.Events().empty()) << "checked on thread 0";
    // The event only asks for a check. The notifier queries the engine for its default device when
    // thread 0 runs the event, compares the answer with the device it remembers and delivers type
    // 2 if they differ.
    ASSERT_EQ(RunThread0Queue(), 1) << "only the capture notifier posts";
    ASSERT_EQ(captureObserver.Types(), std::vector<uint32_t>{2}) << "the first change is always delivered";
    EXPECT_EQ(captureObserver.Events()[0].guid, kMic);
    EXPECT_EQ(captureObserver.Events()[0].uLength, kMic.size());
    EXPECT_TRUE(captureObserver.Events()[0].bTerminated);

    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    // The check is posted and run again, so the count is 1 although nothing is delivered. The
    // comparison takes place in the queued work, not when the engine raises the change.
    EXPECT_EQ(RunThread0Queue(), 1);
    EXPECT_EQ(captureObserver.Events().size(), 1u) << "the same device again";

    tavaudioengine::testing::SetDefaultDevice(0, 1);
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    RunThread0Queue();
    ASSERT_EQ(captureObserver.Events().size(), 2u);
    EXPECT_EQ(captureObserver.Events()[1].guid, kHeadsetMic);
    EXPECT_EQ(captureObserver.Events()[1].uChangeType, 2u);
    EXPECT_TRUE(playbackObserver.Events().empty());
    EXPECT_FALSE(trace.Contains("OnDefaultCommunicationDeviceChange"));
}

TEST_F(AudioDeviceNotifierTest, DefaultDeviceTheEngineCannotTellLeavesTheCache)
{
    // This first change fills the cache with the built-in microphone. The rest of the test shows
    // that checks without a result leave that entry alone.
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    RunThread0Queue();
    ASSERT_EQ(captureObserver.Events().size(), 1u);

    // Both raised changes are handled only in the RunThread0Queue below, when the failure is armed
    // and the default is already gone. The first check uses up the failure of -1, and the second
    // finds no default device because index 7 names none.
    tavaudioengine::testing::FailNextCall(tavaudioengine::testing::DeviceCall::GetDefaultMicrophone, -1);
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    tavaudioengine::testing::SetDefaultDevice(0, 7); // no default at all
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    EXPECT_EQ(RunThread0Queue(), 2);
    EXPECT_EQ(captureObserver.Events().size(), 1u);

    // The microphone is the default again. Had either check without a result cleared the cache,
    // this change would count as a first one and deliver a second event.
    tavaudioengine::testing::SetDefaultDevice(0, 0);
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    RunThread0Queue();
    EXPECT_EQ(captureObserver.Events().size(), 1u) << "still the cached microphone";
}

TEST_F(AudioDeviceNotifierTest, CommunicationDeviceChangesHaveTheirOwnTypeAndCache)
{
    corekit::testing::TraceCapture trace;
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_COMM_CAPTURE);
    ASSERT_EQ(RunThread0Queue(), 1);
    // A change of the communication device arrives as type 9, a change of the default device as
    // type 2. The same microphone stands behind both here, so the type is what tells them apart.
    ASSERT_EQ(captureObserver.Types(), std::vector<uint32_t>{9});
    EXPECT_EQ(captureObserver.Events()[0].guid, kMic);
    EXPECT_TRUE(trace.Has(Line(capture, "CZeqAudioDeviceNotifier::OnDefaultCommunicationDeviceChange(),system audio "
                                        "default communcation device is changed, current device's CoredID =" +
                                            kMic)));

    RaiseDefaultDeviceChange(TAVAE_DEFAULT_COMM_CAPTURE);
    RunThread0Queue();
    EXPECT_EQ(captureObserver.Types(), std::vector<uint32_t>{9}) << "unchanged";

    // The device is the one just delivered as communication device. It is still reported, because
    // the default device has its own cache and that one is empty until now. With one shared cache
    // this event would be missing.
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    RunThread0Queue();
    EXPECT_EQ(captureObserver.Types(), (std::vector<uint32_t>{9, 2})) << "the default device's first change";

    RaiseDefaultDeviceChange(TAVAE_DEFAULT_COMM_PLAYBACK);
    RunThread0Queue();
    ASSERT_EQ(playbackObserver.Types(), std::vector<uint32_t>{9});
    EXPECT_EQ(playbackObserver.Events()[0].guid, kSpeakers);
}

TEST_F(AudioDeviceNotifierTest, DefaultChangesOfOtherDirectionsOrTypesAreIgnored)
{
    corekit::testing::TraceCapture trace;
    // None of these values is a change that either notifier handles, so each is dropped before
    // anything is posted or traced.
    for (int32_t type : {2, 7, 99, 102, -1})
        RaiseDefaultDeviceChange(static_cast<TavAEDeviceType>(type));
    EXPECT_EQ(PendingThread0Events(), 0);
    EXPECT_TRUE(trace.Lines().empty());
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_PLAYBACK);
    EXPECT_EQ(PendingThread0Events(), 1) << "the playback notifier alone";
    RunThread0Queue();
    EXPECT_TRUE(captureObserver.Events().empty());
    EXPECT_EQ(playbackObserver.Types(), std::vector<uint32_t>{2});
}

TEST_F(AudioDeviceNotifierTest, RouteEventsAreDeliveredAtOnceWithoutAGuid)
{
    uint32_t refsDuringDelivery = 0;
    // Reads the count from inside the delivery, since the extra references exist only while the
    // engine's callback runs. Afterwards the notifier is back at two.
    captureObserver.action = [&] { refsDuringDelivery = zeqtest::RefsOf(capture.get()); };
    RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_FIRST);
    RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_SECOND);
    // Nothing is queued, because these two events carry their whole meaning in the type. No
    // default device has to be looked up on thread 0, and the observer runs on the thread that
    // raised the event, as the thread check below confirms.
    EXPECT_EQ(PendingThread0Events(), 0);
    for (const RecordingDeviceObserver* observer : {&captureObserver, &playbackObserver}) {
        const auto events = observer->Events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].uChangeType, 3u);
        EXPECT_EQ(events[1].uChangeType, 4u);
        for (const auto& e : events) {
            EXPECT_TRUE(e.bNullGUID);
            EXPECT_EQ(e.uLength, 0u);
            EXPECT_EQ(e.thread, std::this_thread::get_id());
        }
    }
    EXPECT_EQ(refsDuringDelivery, 4u) << "holder, self, the engine's hold and the callback's own";

    // Values that the notifiers do not handle are neither delivered nor posted, so the count stays
    // at the two events from above.
    RaiseMacIOSEvent(static_cast<TAV_MACIOS_EVENT>(3));
    RaiseMacIOSEvent(static_cast<TAV_MACIOS_EVENT>(-1));
    EXPECT_EQ(captureObserver.Events().size(), 2u);
    EXPECT_EQ(PendingThread0Events(), 0);
}

TEST_F(AudioDeviceNotifierTest, RouteChangeMakesEachNotifierCheckItsOwnDefault)
{
    corekit::testing::CallJournal journal;
    RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_CHANGED);
    // Unlike the two other route events, this one is not passed on as it is. It makes each
    // notifier post the same check as a default device change, and the observers get type 2 with a
    // device id.
    EXPECT_EQ(PendingThread0Events(), 2) << "one check per direction";
    EXPECT_EQ(RunThread0Queue(), 2);
    ASSERT_EQ(captureObserver.Types(), std::vector<uint32_t>{2});
    ASSERT_EQ(playbackObserver.Types(), std::vector<uint32_t>{2});
    EXPECT_EQ(captureObserver.Events()[0].guid, kMic);
    EXPECT_EQ(playbackObserver.Events()[0].guid, kSpeakers);
    const auto calls = journal.Calls();
    // One query for the microphone and one for the speaker show that each notifier asks for its
    // own direction only. A notifier that checked both would double the counts.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ITAVDeviceEnumerator::GetDefaultMicrophone(1)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ITAVDeviceEnumerator::GetDefaultSpeaker(1)"), 1);
}

TEST_F(AudioDeviceNotifierTest, LifeLinesAndTheEnginesEnumerator)
{
    // The count is taken before the third notifier exists, so that the test measures only the
    // references this notifier adds and later gives back.
    const uint32_t refsBefore = engine.EnumeratorRefs();
    corekit::testing::TraceCapture trace;
    corekit::testing::CallJournal journal;
    DeviceNotifier third = Make(zeq::ZeqDeviceOut);
    EXPECT_TRUE(InOrder(trace, {Line(third, "CZeqAudioDeviceNotifier::CZeqAudioDeviceNotifier end with "
                                            "ZeqDeviceInOutType:1"),
                                Line(third, "CZeqAudioDeviceNotifier::Init() end")}));
    EXPECT_EQ(zeqtest::RefsOf(third.get()), 2u) << "the creator's and its own";
    EXPECT_EQ(engine.EnumeratorRefs(), refsBefore + 2) << "its own and its system default device's";
    EXPECT_EQ(tavaudioengine::testing::DeviceSinkCount(engine.enumerator()), 3);
    auto calls = journal.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ITAVDeviceEnumerator::RegisterNotification"), calls.end());

    journal.Clear();
    // The address is kept for the destructor's lines, which are compared after the object is gone.
    // It serves only to build the expected text and is not dereferenced.
    const void* address = third.impl();
    third.impl()->UnInit();
    EXPECT_TRUE(InOrder(trace, {Line(third, "CZeqAudioDeviceNotifier::UnInit() UnregisterNotification"),
                                Line(third, "CZeqAudioDeviceNotifier::UnInit() Release m_pEnum"),
                                Line(third, "CZeqAudioDeviceNotifier::UnInit(), end()")}));
    calls = journal.Calls();
    ASSERT_FALSE(calls.empty());
    // Unregistering has to be the first call to the engine. Once it is done the engine has no sink
    // to call while the notifier gives up its enumerator and its own reference.
    EXPECT_EQ(calls.front(), "ITAVDeviceEnumerator::UnregisterNotification(1)");
    EXPECT_EQ(zeqtest::RefsOf(third.get()), 1u) << "UnInit gives back the self-reference";
    EXPECT_EQ(engine.EnumeratorRefs(), refsBefore);
    EXPECT_EQ(tavaudioengine::testing::DeviceSinkCount(engine.enumerator()), 2);

    // Drops the lines of the explicit UnInit, so that the search for "UnInit" below sees only what
    // the release itself writes.
    trace.Clear();
    third.reset();
    EXPECT_TRUE(InOrder(trace, {"CZeqAudioDeviceNotifier::~CZeqAudioDeviceNotifier() Begin" + This(address),
                                "CZeqAudioDeviceNotifier::~CZeqAudioDeviceNotifier() end" + This(address)}));
    EXPECT_FALSE(trace.Contains("UnInit")) << "the later UnInit calls do nothing";
}

TEST_F(AudioDeviceNotifierTest, AfterUnInitNothingIsHeardAndObserversAreGone)
{
    capture.impl()->UnInit();
    // The observer added in SetUp is gone as well: adding it again does not answer that it already
    // exists, and removing it fails.
    EXPECT_EQ(capture->AddObserver(&captureObserver), kNoGroup);
    EXPECT_EQ(capture->RemoveObserver(&captureObserver), ZEQ_E_FAIL);

    corekit::testing::TraceCapture trace;
    capture.impl()->UnInit();
    EXPECT_TRUE(trace.Lines().empty()) << "a second UnInit does nothing";
    // UnInit has released the enumerator and Init does not fetch a new one, so Init has nothing to
    // register with.
    capture.impl()->Init();
    EXPECT_TRUE(trace.Has(Line(capture, "CZeqAudioDeviceNotifier::Init() m_pEnum is NULL")));
    EXPECT_EQ(capture->AddObserver(&captureObserver), kNoGroup) << "Init cannot bring it back";

    const TavAEdeviceID record = MakeDeviceRecord(0, 1, "Mic", "Mic-1");
    EXPECT_EQ(RaiseDeviceChange(&record, TAVAE_DEVICE_PLUGIN), 1) << "only the playback notifier is registered";
    // Calls the delivery directly, past the engine and the queue, to show that SendEvent itself
    // copes with a notifier that has no observers left.
    capture.impl()->SendEvent(nullptr, 0, 3);
    RunThread0Queue();
    EXPECT_TRUE(captureObserver.Events().empty());
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 1u);
}

TEST_F(AudioDeviceNotifierTest, EventsQueuedBeforeUnInitDeliverNothingAndGiveBackTheirReference)
{
    const TavAEdeviceID record = MakeDeviceRecord(0, 1, "Mic", "Mic-1");
    RaiseDeviceChange(&record, TAVAE_DEVICE_PLUGIN);
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_COMM_CAPTURE);
    // A plug event, a default device check and a communication device check, each of them posted
    // by the capture notifier alone.
    ASSERT_EQ(PendingThread0Events(), 3);
    // The holder's and the notifier's own reference make two, and the three queued events make
    // five. UnInit takes away the notifier's own and leaves four, and running the queue gives back
    // three more, which leaves the holder's.
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 5u) << "one per queued event";
    capture.impl()->UnInit();
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 4u);

    corekit::testing::TraceCapture trace;
    EXPECT_EQ(RunThread0Queue(), 3);
    EXPECT_TRUE(captureObserver.Events().empty());
    // The queued plug event still runs and traces the change from its own copy of the data. Only
    // the delivery is cut off by UnInit.
    EXPECT_TRUE(trace.Has(Line(capture, "CZeqAudioDeviceNotifier::OnDeviceChange(),a new audio device "
                                        "plugged-in,InOut:0,GUID:Mic-1")))
        << "the plug line is still written";
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 1u);
}

TEST_F(AudioDeviceNotifierTest, WorkThatCannotReachThread0IsDroppedWithItsReference)
{
    const TavAEdeviceID record = MakeDeviceRecord(0, 1, "Mic", "Mic-1");
    // Raises one event of each kind that the capture notifier posts, so that each of the three
    // posting paths is tried in each state of thread 0.
    const auto raiseAll = [&] {
        RaiseDeviceChange(&record, TAVAE_DEVICE_PLUGIN);
        RaiseDefaultDeviceChange(TAVAE_DEFAULT_CAPTURE);
        RaiseDefaultDeviceChange(TAVAE_DEFAULT_COMM_CAPTURE);
    };

    // Thread 0 does not exist here, which is taken as an ordinary state: the work is dropped
    // without an assertion. The count must be back at two, whereas a reference lost on each path
    // would show as five.
    corekit::testing::SetThread0Mode(Thread0Mode::Absent);
    corekit::testing::ResetAssertionReports();
    raiseAll();
    EXPECT_EQ(corekit::testing::AssertionReportCount(), 0);
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 2u);

    // Here thread 0 exists but has no event queue, which is reported by an assertion on each of
    // the three paths. The work is dropped and its references are given back as before.
    corekit::testing::SetThread0Mode(Thread0Mode::NoQueue);
    raiseAll();
    EXPECT_EQ(corekit::testing::AssertionReportCount(), 3) << "one report per missing queue";
    EXPECT_NE(corekit::testing::LastAssertionReport().find("Assert failed: pEventQueue"), std::string::npos);
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 2u);

    corekit::testing::SetThread0Mode(Thread0Mode::Manual);
    // The queue exists again but refuses the next three posts, one for each event of raiseAll. The
    // count of 3 has to match, since a smaller one would let an event into the queue.
    corekit::testing::FailNextThread0Posts(3);
    raiseAll();
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 2u) << "a refused event gives its reference back";
    EXPECT_EQ(RunThread0Queue(), 0);
    EXPECT_TRUE(captureObserver.Events().empty());
}

TEST_F(AudioDeviceNotifierTest, NotifierWithoutEnumeratorStaysInert)
{
    corekit::testing::TraceCapture trace;
    // Init runs inside the factory and finds no enumerator. It writes both its lines but registers
    // nothing and takes no reference of its own, so releasing the holder is enough to destroy the
    // notifier.
    DeviceNotifier inert = zeqtest::MakeDeviceNotifier(nullptr, zeq::ZeqDeviceIn);
    ASSERT_TRUE(inert.get()) << "the factory still hands it out";
    EXPECT_TRUE(InOrder(trace, {Line(inert, "CZeqAudioDeviceNotifier::Init() m_pEnum is NULL"),
                                Line(inert, "CZeqAudioDeviceNotifier::Init() end")}));
    EXPECT_EQ(zeqtest::RefsOf(inert.get()), 1u) << "no self-reference";
    RecordingDeviceObserver observer;
    EXPECT_EQ(inert->AddObserver(&observer), kNoGroup);
    EXPECT_EQ(inert->RemoveObserver(&observer), ZEQ_E_FAIL);
}

TEST_F(AudioDeviceNotifierTest, ObserverRegistration)
{
    EXPECT_EQ(capture->AddObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(capture->RemoveObserver(nullptr), ZEQ_E_POINTER);
    // SetUp has already added this observer. A duplicate is refused rather than stored twice,
    // which would deliver each event to it twice.
    EXPECT_EQ(capture->AddObserver(&captureObserver), ZEQ_E_ALREADYEXIST);
    RecordingDeviceObserver untyped;
    EXPECT_EQ(
        capture->AddObserver(zeq::IID_IZeqUnknown, static_cast<zeq::IZeqMediaDeviceObserver*>(&untyped)), ZEQ_S_OK);
    // A route event is delivered at once, so it shows without running the queue that the observer
    // is really registered. The second one below shows in the same way that it is really removed.
    RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_FIRST);
    EXPECT_EQ(untyped.Types(), std::vector<uint32_t>{3});
    EXPECT_EQ(
        capture->RemoveObserver(zeq::IID_IZeqUnknown, static_cast<zeq::IZeqMediaDeviceObserver*>(&untyped)), ZEQ_S_OK);
    EXPECT_EQ(capture->RemoveObserver(zeq::IID_IZeqUnknown, static_cast<zeq::IZeqMediaDeviceObserver*>(&untyped)),
              ZEQ_E_FAIL);
    RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_FIRST);
    EXPECT_EQ(untyped.Types().size(), 1u);
}

TEST_F(AudioDeviceNotifierTest, ObserverThatRemovesItselfDoesNotDisturbTheOthers)
{
    RecordingDeviceObserver second;
    ASSERT_EQ(capture->AddObserver(&second), ZEQ_S_OK);
    // The removal happens in the middle of the walk over the observers. The walk must not skip the
    // next observer or use an entry that is gone: the second observer still receives this very
    // event, type 3, and then type 4 alone.
    captureObserver.action = [&] { EXPECT_EQ(capture->RemoveObserver(&captureObserver), ZEQ_S_OK); };
    RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_FIRST);
    RaiseMacIOSEvent(TAV_MACIOS_EVENT_ROUTE_SECOND);
    EXPECT_EQ(captureObserver.Types(), std::vector<uint32_t>{3});
    EXPECT_EQ(second.Types(), (std::vector<uint32_t>{3, 4}));
}

TEST_F(AudioDeviceNotifierTest, ObserverMayUnInitTheNotifierWhileADefaultChangeIsDelivered)
{
    RecordingDeviceObserver later;
    ASSERT_EQ(capture->AddObserver(&later), ZEQ_S_OK);
    // UnInit drops the observers and the notifier's own reference while the notifier is still
    // delivering. The queued event's reference keeps the object alive until the work on thread 0
    // has ended.
    captureObserver.action = [&] { capture.impl()->UnInit(); };
    RaiseDefaultDeviceChange(TAVAE_DEFAULT_COMM_CAPTURE);
    corekit::testing::TraceCapture trace;
    ASSERT_EQ(RunThread0Queue(), 1);
    EXPECT_EQ(captureObserver.Types(), std::vector<uint32_t>{9});
    // The captureObserver was added first, in SetUp, and so is called before this one. Its UnInit
    // must stop the walk, not merely prevent later events.
    EXPECT_TRUE(later.Events().empty()) << "the walk stops once the notifier is uninitialised";
    EXPECT_TRUE(trace.Has(Line(capture, "CZeqAudioDeviceNotifier::OnDefaultCommunicationDeviceChange(),system audio "
                                        "default communcation device is changed, current device's CoredID =" +
                                            kMic)));
    // The notifier's own reference went with UnInit and the event's with the end of its run, which
    // leaves the holder's. A second release on either path would destroy the notifier under the
    // test.
    EXPECT_EQ(zeqtest::RefsOf(capture.get()), 1u);
}

TEST_F(AudioDeviceNotifierTest, QueryInterface) { zeqtest::ExpectAnswersAsNotifier(capture.get()); }

} // namespace
