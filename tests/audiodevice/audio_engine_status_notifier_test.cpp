// Device errors, engine events, device status events and configuration
// requests of the audio engine status notifier. Thread 0 runs on demand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

using corekit::testing::PendingThread0Events;
using corekit::testing::RunThread0Queue;
using corekit::testing::Thread0Mode;
using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::Hex;
using zeqtest::RecordingStatusObserver;
using zeqtest::StatusNotifier;
using zeqtest::This;

// What AddObserver answers on a notifier that was shut down, or whose engine was already gone when
// it was made.
constexpr ZEQRESULT kNoGroup = 0x46004103;

// The trace prints result codes in decimal, so expected lines are built the same way: 0x46014116
// appears as 1174487318.
std::string Decimal(long v) { return std::to_string(v); }

class AudioEngineStatusNotifierTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // Manual mode keeps posted work pending until RunThread0Queue, which lets a test look at
        // the state between posting and delivery.
        corekit::testing::SetThread0Mode(Thread0Mode::Manual);
        corekit::set_external_trace_mask(2);
        notifier = zeqtest::MakeStatusNotifier(engine.weak());
        // A fatal failure here makes gtest skip the test body, so no test runs with an
        // unregistered observer.
        ASSERT_EQ(notifier->AddObserver(&observer), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // Queued work holds references to the notifier, so dropping the fixture's own may not be
        // enough to end it. Running the queue here releases the rest while the observer and the
        // engine still exist.
        notifier.reset();
        RunThread0Queue();
    }

    // Adds the notifier's own tag to the expected text, so a line traced by another notifier does
    // not match. It needs a live notifier and cannot be used after reset.
    std::string Line(const std::string& text) const { return text + This(notifier.impl()); }

    // The engine reports a device error on its own thread.
    void DeviceError(const TavAEdeviceID* device, long code, long raw = 11, long reserved = 22, int policy = 3)
    {
        // The default reserved value 22 keeps clear of 1001, the value that changes the device
        // kind in the delivered record.
        tavaudioengine::testing::RaiseDeviceErrNotification(engine.engine(), device, code, raw, reserved, policy);
    }

    // Members are destroyed in reverse order, so the engine declared first outlives the notifier
    // attached to it.
    zeqtest::StandInAudioEngine engine;
    StatusNotifier notifier;
    RecordingStatusObserver observer;
};

// One row of the code translation: the engine's code, what a playback device (flow 1) must report
// for it, and what every other flow or a missing device record must report.
struct TranslationCase {
    std::string name;
    long engineCode;
    long playbackCode;
    long otherCode;
};

class AudioEngineStatusTranslation : public AudioEngineStatusNotifierTest,
                                     public ::testing::WithParamInterface<TranslationCase> {};

// Raises the row's code once for each of eight flows and compares the newest report. For
// 0x46014166, flow 1 must give 0x46014116 and flow 0 must give 0x46014115, while the sub code
// stays 0x46014166 in both.
TEST_P(AudioEngineStatusTranslation, CodeAndTypeFollowTheDevicesFlow)
{
    const TranslationCase& c = GetParam();
    // Flow 1 is playback; every other flow reports the capture code. Flows 2
    // and 6 are the engine's sharing kinds.
    const struct {
        // Flows 0 and 1 keep their number as the type, 2 and 6 both become 2, and the remaining
        // ones become -1, so the type cannot simply be copied from the flow.
        int32_t flow;
        long code;
        int32_t type;
    } flows[] = {{0, c.otherCode, 0},  {1, c.playbackCode, 1}, {2, c.otherCode, 2}, {3, c.otherCode, -1},
                 {4, c.otherCode, -1}, {5, c.otherCode, -1},   {6, c.otherCode, 2}, {9, c.otherCode, -1}};
    for (const auto& f : flows) {
        const TavAEdeviceID device = MakeDeviceRecord(f.flow, 4, "Device", "Device-4");
        DeviceError(&device, c.engineCode);
        // Has to be fatal, because calling back() on an empty list is undefined.
        ASSERT_FALSE(observer.Status().empty());
        const zeq::_tagEventAudioEngineStatus status = observer.Status().back().status;
        EXPECT_EQ(status.lErrCode, f.code) << "flow " << f.flow;
        EXPECT_EQ(status.iType, f.type) << "flow " << f.flow;
        EXPECT_EQ(status.lSubErrCode, c.engineCode);
    }
    EXPECT_EQ(observer.Status().size(), std::size(flows));

    // The capture starts after the loop because flows other than 1 have already traced the same
    // end line with the same code, and an earlier capture would find that one.
    corekit::testing::TraceCapture trace;
    DeviceError(nullptr, c.engineCode);
    // The code is still translated and traced without a record, but the observer count stays at
    // the eight from the loop.
    EXPECT_EQ(observer.Status().size(), std::size(flows)) << "no observer without a device record";
    EXPECT_TRUE(trace.Has(
        Line("CZeqAudioEngineStatusNotifier::OnDeviceErrNotification, end!, errCode:" + Decimal(c.otherCode))))
        << "a missing record takes the capture code";
}

// Where the two codes differ, the playback code is one above the other, except for 0x46014167,
// where 0x46014117 and 0x46014118 are the other way round. Codes without a translation must pass
// through unchanged, zero included; 0x46014161 is there because its neighbour 0x46014162 is
// translated, so a mapping by range would be caught.
const TranslationCase kTranslationCases[] = {
    {"C109", 0x46014109, 0x4601411C, 0x4601411B},
    {"C193", 0x46014193, 0x4601411C, 0x4601411B},
    {"C123", 0x46014123, 0x46014313, 0x46014312},
    {"C124", 0x46014124, 0x46014315, 0x46014314},
    {"C126", 0x46014126, 0x46014122, 0x46014121},
    {"VolumeC143", 0x46014143, 0x46014142, 0x46014142},
    {"VolumeC144", 0x46014144, 0x46014141, 0x46014141},
    {"C149", 0x46014149, 0x46014104, 0x46014103},
    {"C150", 0x46014150, 0x46014104, 0x46014103},
    {"C158", 0x46014158, 0x46014104, 0x46014103},
    {"C165", 0x46014165, 0x46014104, 0x46014103},
    {"C173", 0x46014173, 0x46014104, 0x46014103},
    {"C184", 0x46014184, 0x46014104, 0x46014103},
    {"C162", 0x46014162, 0x4601411A, 0x46014119},
    {"C163", 0x46014163, 0x46014311, 0x46014310},
    {"C183", 0x46014183, 0x46014311, 0x46014310},
    {"C164", 0x46014164, 0x46014114, 0x46014113},
    {"C182", 0x46014182, 0x46014114, 0x46014113},
    {"C166", 0x46014166, 0x46014116, 0x46014115},
    {"InvertedPairC167", 0x46014167, 0x46014117, 0x46014118},
    {"C170", 0x46014170, 0x46014108, 0x46014107},
    {"C175", 0x46014175, 0x46014108, 0x46014107},
    {"C176", 0x46014176, 0x46014108, 0x46014107},
    {"C179", 0x46014179, 0x46014108, 0x46014107},
    {"C180", 0x46014180, 0x46014204, 0x46014204},
    {"C192", 0x46014192, 0x46014204, 0x46014204},
    {"C185", 0x46014185, 0x4601411E, 0x4601411E},
    {"C189", 0x46014189, 0x46054104, 0x46054104},
    {"C190", 0x46014190, 0x4601411F, 0x4601411F},
    {"C191", 0x46014191, 0x46014140, 0x46014140},
    {"C9108", 0x46019108, 0x46014205, 0x46014205},
    {"C9109", 0x46019109, 0x46014206, 0x46014206},
    {"C9110", 0x46019110, 0x46014207, 0x46014207},
    {"C9111", 0x46019111, 0x46014208, 0x46014208},
    {"C9112", 0x46019112, 0x46014209, 0x46014209},
    {"C9113", 0x46019113, 0x46014210, 0x46014210},
    {"UnlistedC101", 0x46014101, 0x46014101, 0x46014101},
    {"UnlistedC102", 0x46014102, 0x46014102, 0x46014102},
    {"UnlistedC11D", 0x4601411D, 0x4601411D, 0x4601411D},
    {"UnlistedNeighbourC161", 0x46014161, 0x46014161, 0x46014161},
    {"UnlistedZero", 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, AudioEngineStatusTranslation, ::testing::ValuesIn(kTranslationCases),
                         CaseName<TranslationCase>);

// Follows one playback error through every field of the delivered record. The queue is not run
// here: this path has to reach the observer inside the raising call, even with thread 0 in manual
// mode.
TEST_F(AudioEngineStatusNotifierTest, DeviceErrorRecordsAreFilledOnTheEnginesThread)
{
    const TavAEdeviceID speaker = MakeDeviceRecord(1, 42, "Speaker", "Speaker-42");
    corekit::testing::TraceCapture trace;
    // Raw code 77, reserved value 9 and policy 3 all differ, as does device ID 42, so a mix-up
    // between these fields would show.
    DeviceError(&speaker, 0x46014166, 77, 9, 3);
    EXPECT_EQ(PendingThread0Events(), 0) << "delivered at once";
    ASSERT_EQ(observer.Status().size(), 1u);
    const zeqtest::StatusEvent seen = observer.Status()[0];
    EXPECT_EQ(seen.status.uReserved, 0u);
    EXPECT_EQ(seen.status.iType, 1);
    EXPECT_EQ(seen.status.lErrCode, 0x46014116);
    // The engine's untranslated code is kept here, so the original cause can still be read next to
    // the translated one.
    EXPECT_EQ(seen.status.lSubErrCode, 0x46014166);
    EXPECT_EQ(seen.status.lRawErrCode, 77);
    EXPECT_EQ(seen.status.lReserver, 9);
    EXPECT_EQ(seen.status.iErrNotifyPolicy, 3);
    ASSERT_TRUE(seen.bDevice);
    EXPECT_EQ(seen.device.uDeviceKind, 1u);
    EXPECT_EQ(seen.device.uFlow, 1u);
    EXPECT_EQ(seen.device.uDeviceID, 42u);
    EXPECT_STREQ(seen.device.sCoreID, "Speaker-42");
    // The length counts the characters of \"Speaker-42\" without the terminator.
    EXPECT_EQ(seen.device.uCoreIDLen, 10u);
    EXPECT_EQ(seen.device.lRawErrCode, 77);
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::SendNotification pDeviceObs Ptr is:" + Hex(&observer) +
                               ", Type:1, Err Code:" + Decimal(0x46014116) + ", Sub Err Code:" + Decimal(0x46014166) +
                               ", Raw Err Code:77, Reserver:9, Err Notify Policy:3, Device "
                               "Kind:1, Device Flow:1, Device ID:42")));
    EXPECT_TRUE(trace.Has(
        Line("CZeqAudioEngineStatusNotifier::OnDeviceErrNotification, end!, errCode:" + Decimal(0x46014116))));

    // Repeats the same error with just the reserved value changed from 9 to 1001; the device kind
    // must go from 1 to 3.
    DeviceError(&speaker, 0x46014166, 77, 1001, 3);
    EXPECT_EQ(observer.Status().back().device.uDeviceKind, 3u) << "the reserved value 1001";
}

// All three errors carry raw code 5. Code 0x46014162 must overwrite it with 0x46014105, while its
// neighbour 0x46014163 and the untranslated 0x46014101 must leave it alone.
TEST_F(AudioEngineStatusNotifierTest, OnlyDeviceNotFoundReplacesTheRawCode)
{
    const TavAEdeviceID mic = MakeDeviceRecord(0, 1, "Mic", "Mic-1");
    DeviceError(&mic, 0x46014162, 5);
    DeviceError(&mic, 0x46014163, 5);
    DeviceError(&mic, 0x46014101, 5);
    const auto status = observer.Status();
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[0].status.lRawErrCode, 0x46014105);
    // The raw code is stored twice, in the status and in the device part, and the replacement has
    // to reach both.
    EXPECT_EQ(status[0].device.lRawErrCode, 0x46014105);
    EXPECT_EQ(status[1].status.lRawErrCode, 5);
    EXPECT_EQ(status[2].status.lRawErrCode, 5);
}

TEST_F(AudioEngineStatusNotifierTest, CoreIdOfTheErrorRecordIsBoundedByItsField)
{
    TavAEdeviceID device = MakeDeviceRecord(0, 1, "Mic", "");
    // Fills the ID to its last byte so that it has no terminator, and the length set below is far
    // too large. A copy that relied on either one would run past the field.
    std::fill(std::begin(device.sCoreID), std::end(device.sCoreID), 'c');
    device.uCoreIDLen = 5000;
    DeviceError(&device, 0x46014101);
    // The same record goes through the second path that copies the ID. This one is posted, hence
    // the queue run before the checks.
    tavaudioengine::testing::RaiseDeviceStatus(engine.engine(), &device, zeq::ZeqMediaEngineEventType(40), 0, 0);
    RunThread0Queue();

    ASSERT_EQ(observer.Status().size(), 1u);
    const zeq::_tagAudioDeviceErrorInfo info = observer.Status()[0].device;
    // The length is cut from 5000 to what was really copied, 1023 characters, which leaves room
    // for the terminator that the string comparison below depends on.
    EXPECT_EQ(info.uCoreIDLen, 1023u);
    EXPECT_EQ(std::string(info.sCoreID), std::string(1023, 'c'));
    ASSERT_EQ(observer.Events().size(), 1u);
    zeq::_tagAudioDeviceStatusInfo status{};
    // The size must match before the copy, as memcpy would otherwise read past the recorded bytes.
    ASSERT_EQ(observer.Events()[0].data.size(), sizeof status);
    std::memcpy(&status, observer.Events()[0].data.data(), sizeof status);
    EXPECT_EQ(status.uCoreIDLen, 1023u);
    EXPECT_EQ(std::string(status.sCoreID), std::string(1023, 'c'));
}

TEST_F(AudioEngineStatusNotifierTest, ErrorCallbackMovesToThread0WithACopyOfTheRecord)
{
    TavAEdeviceID mic = MakeDeviceRecord(0, 3, "Mic", "Mic-3");
    corekit::testing::TraceCapture trace;
    // The two calls differ in the sub code alone: -1 stands for none, so the error code itself
    // becomes the raw code, while 0x123 is reported as it is.
    tavaudioengine::testing::RaiseEngineError(engine.engine(), 0x46014163, "open failed", 0, &mic, -1, 2);
    tavaudioengine::testing::RaiseEngineError(engine.engine(), 0x46014163, "open failed", 0, &mic, 0x123, 2);
    // Both errors must be waiting in the queue, with nothing delivered on the engine's thread.
    EXPECT_TRUE(observer.Status().empty());
    EXPECT_EQ(PendingThread0Events(), 2);
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::OnError end!with errCode:" + Decimal(0x46014163) +
                               ",errorMessage:open failed")));
    mic = TavAEdeviceID(); // the engine's record need not outlive the callback
    ASSERT_EQ(RunThread0Queue(), 2);

    const auto status = observer.Status();
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0].status.lErrCode, 0x46014310);
    EXPECT_EQ(status[0].status.lSubErrCode, 0x46014163);
    EXPECT_EQ(status[0].status.lRawErrCode, 0x46014163) << "no sub code: the error code again";
    EXPECT_EQ(status[0].status.lReserver, -1);
    EXPECT_EQ(status[0].status.iErrNotifyPolicy, 2);
    EXPECT_EQ(status[0].device.uDeviceKind, 1u);
    // The name survives although the record was cleared before the queue ran; a stored pointer
    // would show an empty record here.
    EXPECT_STREQ(status[0].device.sCoreID, "Mic-3");
    EXPECT_EQ(status[0].device.uDeviceID, 3u);
    EXPECT_EQ(status[1].status.lRawErrCode, 0x123) << "the sub code";
    // Back to the creator's reference and the notifier's own, so both finished events have
    // returned theirs.
    EXPECT_EQ(zeqtest::RefsOf(notifier.get()), 2u);

    trace.Clear();
    // Without a device record the error is traced and dropped before posting, so the queue stays
    // empty.
    tavaudioengine::testing::RaiseEngineError(engine.engine(), 0x46014163, "no device", 0, nullptr, -1, 2);
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::OnError, no deviceID is set!")));
    EXPECT_EQ(PendingThread0Events(), 0);
}

// Covers the two ways posting can go other than waiting in a queue: with no thread 0 the work runs
// inside the raising call, and with a thread 0 that has no queue the post fails and the work is
// dropped.
TEST_F(AudioEngineStatusNotifierTest, PostedWorkRunsAtOnceWithoutThread0AndIsLostWithoutAQueue)
{
    const TavAEdeviceID mic = MakeDeviceRecord(0, 3, "Mic", "Mic-3");
    // Raises one engine error and one device status event, the two kinds of work the notifier
    // posts, so each mode is tried on both.
    const auto raiseBoth = [&] {
        tavaudioengine::testing::RaiseEngineError(engine.engine(), 0x46014101, "x", 0, &mic, -1, 0);
        tavaudioengine::testing::RaiseDeviceStatus(engine.engine(), &mic, zeq::ZeqMediaEngineEventType(40), 1, 2);
    };
    corekit::testing::SetThread0Mode(Thread0Mode::Absent);
    raiseBoth();
    EXPECT_EQ(observer.Status().size(), 1u) << "run on the engine's thread";
    EXPECT_EQ(observer.Events().size(), 1u);

    corekit::testing::SetThread0Mode(Thread0Mode::NoQueue);
    // Clears earlier reports so that the count of 2 below means one assertion for each failed
    // post.
    corekit::testing::ResetAssertionReports();
    raiseBoth();
    EXPECT_EQ(corekit::testing::AssertionReportCount(), 2);
    // Still the one from the first mode: work that could not be posted must not be run on the
    // engine's thread instead.
    EXPECT_EQ(observer.Status().size(), 1u);
    EXPECT_EQ(observer.Events().size(), 1u);
    EXPECT_EQ(zeqtest::RefsOf(notifier.get()), 2u) << "the work's references are given back";
}

// One engine event: its type and payload size going in, the type the observer must see, and the
// tail of the trace line expected when the size is refused. An empty sizeError means no such line
// is looked for.
struct EventCase {
    std::string name;
    int32_t engineType;
    unsigned size;
    int delivered; // -1: not delivered
    std::string sizeError;
};

class AudioEngineStatusEvents : public AudioEngineStatusNotifierTest,
                                public ::testing::WithParamInterface<EventCase> {};

// Sends the row's event through the engine and checks the result, the entry trace and the
// delivery. The call must return ZEQ_S_OK even for rows that are dropped, so a refused size or an
// unknown type shows in the trace or in the missing event, not in the result.
TEST_P(AudioEngineStatusEvents, EngineEventTypesAndSizes)
{
    const EventCase& c = GetParam();
    // The extra byte keeps data() from being null when the size is 0. A null payload is refused
    // with ZEQ_E_POINTER, which would hide the size check this row is after.
    std::vector<uint8_t> data(c.size + 1, 0x5A);
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(tavaudioengine::testing::RaiseAudioEngineEvent(
                  engine.engine(), static_cast<TAVAEEventType>(c.engineType), data.data(), c.size),
              ZEQ_S_OK);
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::OnAudioEngineEvent, eventType = " +
                               std::to_string(c.engineType) + ", nEventDataLen=" + std::to_string(c.size))));
    // Read without running the queue, since engine events are delivered inside the raising call.
    const auto events = observer.Events();
    if (c.delivered < 0) {
        EXPECT_TRUE(events.empty());
    } else {
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, c.delivered);
        EXPECT_EQ(events[0].size, c.size);
        // Compares exactly the announced bytes, so the spare byte in the source buffer must not be
        // passed on.
        EXPECT_EQ(events[0].data, std::vector<uint8_t>(c.size, 0x5A));
        EXPECT_TRUE(
            trace.Has(Line("CZeqAudioEngineStatusNotifier::OnAudioEngineEvent pAudioEventObs ptr is:" + Hex(&observer) +
                           "Type :" + std::to_string(c.delivered) + ", Data len :" + std::to_string(c.size))));
    }
    if (!c.sizeError.empty()) {
        EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::OnAudioEngineEvent" + c.sizeError)));
        const auto lines = trace.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) {
            return l.level == 0 && l.text.find("Invalid paramters") != std::string::npos;
        })) << "an error line";
    }
}

// Type 2 is a configuration request and is not delivered as an event, so the types after it move
// down by one: 3 arrives as 2, and 7 as 6. Type 1 is taken with 1 byte or 37, whereas the rows for
// 3 to 7 are delivered with exactly one byte and refused with another size. Types 0 and 8 are
// dropped with no size error expected.
const EventCase kEventCases[] = {
    {"Notice", 1, 1, 1, ""},
    {"NoticeOfAnySize", 1, 37, 1, ""},
    {"ConfigurationTypeIsNeverDelivered", 2, 1, -1, ""},
    {"HExelStatus", 3, 1, 2, ""},
    {"HExelStatusOfFourBytes", 3, 4, -1, "(UpdateHExelStatus), Invalid paramters, uSize = 4"},
    {"HExelSetFailed", 4, 1, 3, ""},
    {"HExelSetFailedWithoutData", 4, 0, -1, "(NotifyHExelSetFailed), Invalid paramters, uSize = 0"},
    {"PlaybackFirstSpeech", 5, 1, 4, ""},
    {"PlaybackFirstSpeechOfTwo", 5, 2, -1, "(NotifyPlaybackFirstSpeech), Invalid paramters, uSize = 2eventType = 5"},
    {"CaptureFirstSpeech", 6, 1, 5, ""},
    {"CaptureFirstSpeechOfTwo", 6, 2, -1, "(NotifyCaptureFirstSpeech), Invalid paramters, uSize = 2eventType = 6"},
    {"RxSEDisabledByDPC", 7, 1, 6, ""},
    {"RxSEDisabledByDPCOfTwo", 7, 2, -1, "(NotifyRxSEDisabledByDPC), Invalid paramters, uSize = 2eventType = 7"},
    {"UnknownType", 8, 1, -1, ""},
    {"ZeroType", 0, 1, -1, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, AudioEngineStatusEvents, ::testing::ValuesIn(kEventCases), CaseName<EventCase>);

TEST_F(AudioEngineStatusNotifierTest, EngineEventsNeedDataAndAnInitialisedNotifier)
{
    const uint8_t flag = 1;
    // A null payload is refused even though its length says 1, and the observer hears nothing.
    EXPECT_EQ(
        tavaudioengine::testing::RaiseAudioEngineEvent(engine.engine(), TAVAE_EVENT_NOTICE, nullptr, 1), ZEQ_E_POINTER);
    EXPECT_TRUE(observer.Events().empty());
    EXPECT_EQ(tavaudioengine::testing::RaiseAudioEngineEvent(engine.engine(), TAVAE_EVENT_NOTICE, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(observer.Events().size(), 1u);

    notifier.impl()->UnInit();
    // UnInit has taken the notifier out of the engine's sinks, so raising through the engine would
    // no longer reach it; the calls go straight to the sink interface.
    auto* sink = static_cast<ITavAudioEngineSink*>(notifier.impl());
    unsigned size = 4;
    char buffer[4] = {};
    EXPECT_EQ(sink->OnAudioEngineEvent(TAVAE_EVENT_NOTICE, &flag, 1), ZEQ_E_NOTINIT);
    // The same null payload gave ZEQ_E_POINTER before UnInit, so the initialised state has to be
    // checked ahead of the arguments.
    EXPECT_EQ(sink->OnAudioEngineEvent(TAVAE_EVENT_NOTICE, nullptr, 1), ZEQ_E_NOTINIT);
    EXPECT_EQ(sink->GetAudioConfigData(TAVAE_EVENT_GETAUDIOCONFIGDATA, buffer, size, 1), ZEQ_E_NOTINIT);
    // An initialised notifier answers ZEQ_S_OK to a request of another type, so here too the state
    // is checked before the type.
    EXPECT_EQ(sink->GetAudioConfigData(TAVAE_EVENT_NOTICE, buffer, size, 1), ZEQ_E_NOTINIT);
    EXPECT_EQ(observer.Events().size(), 1u);
    EXPECT_TRUE(observer.Requests().empty());
}

// Two observers answer into one shared buffer and size, in the order they were added. The size
// starts at 16, becomes 5 after \"first\" and 3 after \"2nd\", so a later answer replaces an
// earlier one.
TEST_F(AudioEngineStatusNotifierTest, ConfigurationRequestsAreAnsweredOnlyForType2)
{
    RecordingStatusObserver second;
    ASSERT_EQ(notifier->AddObserver(&second), ZEQ_S_OK);
    observer.configAnswer = "first";
    second.configAnswer = "2nd";
    char buffer[16] = {};
    unsigned size = sizeof buffer;
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(tavaudioengine::testing::RaiseAudioConfigRequest(
                  engine.engine(), TAVAE_EVENT_GETAUDIOCONFIGDATA, buffer, size, 77),
              ZEQ_S_OK);
    ASSERT_EQ(observer.Requests().size(), 1u);
    ASSERT_EQ(second.Requests().size(), 1u);
    // Observers see the request as type 1, while the trace line below prints the engine's type 2.
    EXPECT_EQ(observer.Requests()[0].type, 1);
    // Observers get the engine's own buffer, not a copy, which is how their answer reaches the
    // caller.
    EXPECT_EQ(observer.Requests()[0].buffer, buffer);
    EXPECT_EQ(observer.Requests()[0].size, sizeof buffer);
    EXPECT_EQ(observer.Requests()[0].threadId, 77u);
    EXPECT_EQ(second.Requests()[0].size, 5u) << "the same size variable, as the first left it";
    EXPECT_EQ(size, 3u) << "the last observer wins";
    // The string is built from the size, because the end of the longer first answer may still
    // follow in the buffer.
    EXPECT_EQ(std::string(buffer, size), "2nd");
    // The traced length is 5 rather than 16: the line is written after the observer has answered.
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::GetAudioConfigData pAudioEventObs ptr is:" +
                               Hex(&observer) + ", Type :2, Data len :5, notifyThreadId: 77")));

    for (int32_t type : {0, 1, 3, 5, 7, 8}) {
        // Set again for every type, so an unchanged size shows that no answer was written.
        size = sizeof buffer;
        EXPECT_EQ(tavaudioengine::testing::RaiseAudioConfigRequest(
                      engine.engine(), static_cast<TAVAEEventType>(type), buffer, size, 77),
                  ZEQ_S_OK);
        EXPECT_EQ(size, sizeof buffer) << type;
    }
    EXPECT_EQ(observer.Requests().size(), 1u);
    EXPECT_EQ(second.Requests().size(), 1u);
}

// Device status events are posted with a copy of the device record and reach the observer as raw
// bytes, which the test copies back into the structure to check field by field.
TEST_F(AudioEngineStatusNotifierTest, DeviceStatusEventsAreDeliveredOnThread0)
{
    TavAEdeviceID headset = MakeDeviceRecord(1, 12, "Headset", "Headset-12");
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(
        tavaudioengine::testing::RaiseDeviceStatus(engine.engine(), &headset, zeq::ZeqMediaEngineEventType(42), -3, 9),
        1);
    EXPECT_TRUE(observer.Events().empty());
    // Cleared between posting and delivery, so the ID and flow checked below can come only from a
    // copy made in the callback.
    headset = TavAEdeviceID();
    ASSERT_EQ(RunThread0Queue(), 1);
    const auto events = observer.Events();
    ASSERT_EQ(events.size(), 1u);
    // Unlike engine events, whose types are renumbered, 42 stays 42.
    EXPECT_EQ(events[0].type, 42) << "passed on unchanged";
    // The payload is the whole fixed-size record, not just the ten used characters of the ID.
    EXPECT_EQ(events[0].size, 1044u);
    zeq::_tagAudioDeviceStatusInfo info{};
    ASSERT_EQ(events[0].data.size(), sizeof info);
    std::memcpy(&info, events[0].data.data(), sizeof info);
    EXPECT_EQ(info.uFlow, 1u);
    EXPECT_EQ(info.uDeviceID, 12u);
    EXPECT_STREQ(info.sCoreID, "Headset-12");
    EXPECT_EQ(info.uCoreIDLen, 10u);
    // A negative reason checks that the sign survives the trip through the byte payload.
    EXPECT_EQ(info.iReason, -3);
    EXPECT_EQ(info.uValue, 9u);
    EXPECT_TRUE(trace.Has(
        Line("CZeqAudioEngineStatusNotifier::PostDeviceStatusNotification pDeviceObs Ptr is:" + Hex(&observer) +
             ", status = 42, reason = -3,deviec flow:1, device ID:12, device "
             "name:Headset-12, device name length:10")));

    trace.Clear();
    // As with engine errors, a missing record leaves a trace line and nothing in the queue.
    tavaudioengine::testing::RaiseDeviceStatus(engine.engine(), nullptr, zeq::ZeqMediaEngineEventType(42), 0, 0);
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::PostDeviceStatusNotification, no deviceID is set!")));
    EXPECT_EQ(PendingThread0Events(), 0);
}

// Shuts the notifier down with two events still queued. They keep it alive until they have run,
// but the observer must hear nothing from them.
TEST_F(AudioEngineStatusNotifierTest, UnInitLeavesTheEngineAndGivesBackTheSelfReference)
{
    EXPECT_EQ(zeqtest::RefsOf(notifier.get()), 2u) << "the creator's and its own";
    EXPECT_EQ(tavaudioengine::testing::EngineSinkCount(engine.engine()), 1);
    const TavAEdeviceID mic = MakeDeviceRecord(0, 3, "Mic", "Mic-3");
    // Work posted before UnInit still runs afterwards, and delivers nothing.
    tavaudioengine::testing::RaiseEngineError(engine.engine(), 0x46014101, "x", 0, &mic, -1, 0);
    tavaudioengine::testing::RaiseDeviceStatus(engine.engine(), &mic, zeq::ZeqMediaEngineEventType(40), 0, 0);

    corekit::testing::TraceCapture trace;
    // Opened after the events are raised, so it records the engine calls made by UnInit; the exact
    // comparison below allows a single one.
    corekit::testing::CallJournal journal;
    notifier.impl()->UnInit();
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::UnInit() RemoveAudioEngineSink")));
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::UnInit(), end()")));
    EXPECT_EQ(journal.Calls(), std::vector<std::string>{"ITavAudioEngine::RemoveAudioEngineSink"});
    EXPECT_EQ(tavaudioengine::testing::EngineSinkCount(engine.engine()), 0);
    // Two references plus two queued events made four; UnInit gives back the notifier's own, which
    // leaves three. Running the queue then brings it down to the holder's one.
    EXPECT_EQ(zeqtest::RefsOf(notifier.get()), 3u) << "the holder's and the two queued events'";
    EXPECT_EQ(RunThread0Queue(), 2);
    EXPECT_TRUE(observer.Status().empty());
    EXPECT_TRUE(observer.Events().empty());
    EXPECT_EQ(zeqtest::RefsOf(notifier.get()), 1u);

    // Adding and removing fail with different codes after UnInit, so callers can't test for one
    // shared value.
    EXPECT_EQ(notifier->AddObserver(&observer), kNoGroup);
    EXPECT_EQ(notifier->RemoveObserver(&observer), ZEQ_E_FAIL);
    // Cleared so that the empty check below covers just the late error and the second UnInit, both
    // of which must return without a trace.
    trace.Clear();
    notifier.impl()->OnDeviceErrNotification(&mic, 0x46014101, 0, 0, 0);
    notifier.impl()->UnInit();
    EXPECT_TRUE(trace.Lines().empty()) << "nothing happens any more";
}

// Covers the engine disappearing at either end of the notifier's life. The notifier is given a
// weak reference, so it can outlive the engine and has to cope with finding it gone.
TEST_F(AudioEngineStatusNotifierTest, EngineGoneBeforeUnInitOrBeforeInit)
{
    corekit::testing::TraceCapture trace;
    engine.ReleaseEngine();
    EXPECT_EQ(tavaudioengine::testing::EngineSinkCount(), 0) << "an engine forgets its sinks when it goes";
    // With no engine left there is nothing to detach from, yet the notifier must still finish and
    // drop its own reference, leaving a count of 1.
    notifier.impl()->UnInit();
    EXPECT_FALSE(trace.Contains("RemoveAudioEngineSink"));
    EXPECT_TRUE(trace.Has(Line("CZeqAudioEngineStatusNotifier::UnInit(), end()")));
    EXPECT_EQ(zeqtest::RefsOf(notifier.get()), 1u);

    trace.Clear();
    // The engine is already released, so Init cannot attach. An object is still returned, but it
    // takes no reference to itself and refuses observers and events like one that was shut down.
    StatusNotifier inert = zeqtest::MakeStatusNotifier(engine.weak());
    ASSERT_TRUE(inert.get());
    EXPECT_TRUE(trace.Has("CZeqAudioEngineStatusNotifier::Init() m_pEnum is NULL" + This(inert.impl())));
    EXPECT_TRUE(trace.Has("CZeqAudioEngineStatusNotifier::Init() end" + This(inert.impl())));
    EXPECT_EQ(zeqtest::RefsOf(inert.get()), 1u);
    RecordingStatusObserver late;
    EXPECT_EQ(inert->AddObserver(&late), kNoGroup);
    const uint8_t flag = 1;
    EXPECT_EQ(inert.impl()->OnAudioEngineEvent(TAVAE_EVENT_NOTICE, &flag, 1), ZEQ_E_NOTINIT);
}

TEST_F(AudioEngineStatusNotifierTest, LifeLines)
{
    corekit::testing::TraceCapture trace;
    StatusNotifier second = zeqtest::MakeStatusNotifier(engine.weak());
    // Taken while the object exists, because the destructor lines are compared after it has been
    // destroyed.
    const std::string self = This(second.impl());
    EXPECT_TRUE(trace.Has("CZeqAudioEngineStatusNotifier::CZeqAudioEngineStatusNotifier end" + self));
    EXPECT_TRUE(trace.Has("CZeqAudioEngineStatusNotifier::Init() end" + self));
    // The notifier also holds a reference to itself, so the destructor lines prove that reset ends
    // that one too.
    second.reset();
    EXPECT_TRUE(trace.Has("CZeqAudioEngineStatusNotifier::~CZeqAudioEngineStatusNotifier() begin" + self));
    EXPECT_TRUE(trace.Has("CZeqAudioEngineStatusNotifier::~CZeqAudioEngineStatusNotifier() end" + self));
}

TEST_F(AudioEngineStatusNotifierTest, ObserverRegistrationAndQueries)
{
    EXPECT_EQ(notifier->AddObserver(nullptr), ZEQ_E_POINTER);
    // The fixture has already added this observer, so a second registration is refused rather than
    // doubling its events.
    EXPECT_EQ(notifier->AddObserver(&observer), ZEQ_E_ALREADYEXIST);
    RecordingStatusObserver untyped;
    // The cast to the observer interface has to come before the void pointer: a void pointer
    // carries no type, and the interface part may lie at another address than the whole object.
    void* asVoid = static_cast<zeq::IZeqAudioEngineStatusObserver*>(&untyped);
    EXPECT_EQ(notifier->AddObserver(zeq::IID_IZeqUnknown, asVoid), ZEQ_S_OK);
    const uint8_t flag = 1;
    tavaudioengine::testing::RaiseAudioEngineEvent(engine.engine(), TAVAE_EVENT_NOTICE, &flag, 1);
    // Shows that registering by interface ID leads to real deliveries, not just to a success code.
    EXPECT_EQ(untyped.Events().size(), 1u);
    EXPECT_EQ(notifier->RemoveObserver(zeq::IID_IZeqUnknown, asVoid), ZEQ_S_OK);
    // The first removal took the observer out, so removing it again has to fail.
    EXPECT_EQ(notifier->RemoveObserver(zeq::IID_IZeqUnknown, asVoid), ZEQ_E_FAIL);

    zeqtest::ExpectAnswersAsNotifier(notifier.get());
}

// The observer leaves from inside its own callback, while the notifier is still delivering. The
// second observer must get both errors, and the first just the one during which it left.
TEST_F(AudioEngineStatusNotifierTest, ObserverThatRemovesItselfDoesNotDisturbTheOthers)
{
    RecordingStatusObserver second;
    ASSERT_EQ(notifier->AddObserver(&second), ZEQ_S_OK);
    // Runs during delivery, and its own check would fail if the observer were called again after
    // leaving, as a second removal returns an error.
    observer.action = [&] { EXPECT_EQ(notifier->RemoveObserver(&observer), ZEQ_S_OK); };
    const TavAEdeviceID mic = MakeDeviceRecord(0, 3, "Mic", "Mic-3");
    DeviceError(&mic, 0x46014101);
    DeviceError(&mic, 0x46014102);
    EXPECT_EQ(observer.Status().size(), 1u);
    EXPECT_EQ(second.Status().size(), 2u);
}

} // namespace
