// Selecting the call's audio devices through the device controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "ZeqAudioDeviceController.h"
#include "fakes/AudioDeviceTestSupport.h"

namespace {

using tavaudioengine::testing::DeviceCall;
using zeqtest::This;
using zeqtest::ZeqRef;

// The length argument goes in as the buffer size and comes back as the length of the name, which
// is what the string is built from. A failed call gives a text of its own, so it cannot be
// mistaken for a device whose name is empty.
std::string UniqueName(zeq::IZeqMediaDevice* d)
{
    char buffer[1024] = {};
    int iLen = sizeof buffer;
    return d->GetUniqueName(buffer, iLen) == ZEQ_S_OK ? std::string(buffer, iLen) : "<failed>";
}

// Looks for one exact entry anywhere in the journal; neither its position nor how often it occurs
// matters.
bool Journaled(const corekit::testing::CallJournal& journal, const std::string& call)
{
    const auto calls = journal.Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class AudioDeviceControllerTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        zeqtest::ResetDeviceTraceCounters();
        corekit::set_external_trace_mask(3);
        controller = ZeqRef<zeq::IZeqAudioDeviceController>(zeq::CreateAudioDeviceContr(engine.weak()));
        ASSERT_TRUE(controller);
    }

    // The object's address ends the expected line, so a line from another controller does not
    // match. The cast to the concrete class comes first because an interface pointer need not hold
    // the same address as the whole object.
    std::string Line(const std::string& text) const
    {
        return text + This(static_cast<zeq::CZeqAudioDeviceController*>(controller.get()));
    }
    // Flow 0 is the capture list and flow 1 the playback list.
    ZeqRef<zeq::IZeqMediaDevice> Listed(int32_t flow, int index)
    {
        return zeqtest::ListedDevice(engine.enumerator(), flow, index);
    }

    // Members are destroyed in reverse order, so the controller goes before the engine it refers
    // to. Keep the engine declared first.
    zeqtest::StandInAudioEngine engine;
    ZeqRef<zeq::IZeqAudioDeviceController> controller;
};

TEST_F(AudioDeviceControllerTest, ControllerLifeLines)
{
    // The address is taken while the object lives, because the last check needs it after the
    // controller is gone. It is used as text and not dereferenced.
    const void* address = static_cast<zeq::CZeqAudioDeviceController*>(controller.get());
    corekit::testing::TraceCapture capture;
    ZeqRef<zeq::IZeqAudioDeviceController> second(zeq::CreateAudioDeviceContr(engine.weak()));
    // The number after m_TavAudioEngine tells whether the engine is missing: 0 here with a live
    // engine, 1 in the test that makes a controller without one.
    EXPECT_TRUE(capture.Has("CZeqAudioDeviceController::CZeqAudioDeviceController end, m_TavAudioEngine:0" +
                            This(static_cast<zeq::CZeqAudioDeviceController*>(second.get()))));
    EXPECT_EQ(controller->GetRefCount(), 1u);
    // The count was 1, so dropping this reference destroys the controller, and its destructor line
    // can be checked at once.
    controller.reset();
    EXPECT_TRUE(capture.Has("CZeqAudioDeviceController::~CZeqAudioDeviceController end" + This(address)));
}

TEST_F(AudioDeviceControllerTest, SelectedDevicesAreTheOnesInUse)
{
    ZeqRef<zeq::IZeqMediaDevice> headsetMic = Listed(0, 1);
    ZeqRef<zeq::IZeqMediaDevice> airPods = Listed(1, 2);
    corekit::testing::CallJournal journal;
    ASSERT_EQ(controller->SetCaptureDevice(headsetMic.get()), ZEQ_S_OK);
    ASSERT_EQ(controller->SetPlayDevice(airPods.get()), ZEQ_S_OK);
    // The journal proves that the choice reached the engine, under the device's own identifier,
    // and was not merely remembered by the controller.
    EXPECT_TRUE(Journaled(journal, "ITavAudioEngine::SetCaptureDevice(AppleUSBAudioEngine:Headset:0d8c0014:1)"));
    EXPECT_TRUE(Journaled(journal, "ITavAudioEngine::SetPlayDevice(A1-B2-C3-D4-E5-F6:output)"));

    ZeqRef<zeq::IZeqMediaDevice> capture, playback;
    ASSERT_EQ(controller->GetCaptureDevice(capture.out()), ZEQ_S_OK);
    ASSERT_EQ(controller->GetPlayDevice(playback.out()), ZEQ_S_OK);
    // The devices read back are compared with IsSameDevice and not by pointer, since the getters
    // make a new object on each call.
    EXPECT_EQ(capture->IsSameDevice(headsetMic.get()), ZEQ_S_OK);
    EXPECT_EQ(playback->IsSameDevice(airPods.get()), ZEQ_S_OK);
}

TEST_F(AudioDeviceControllerTest, CurrentDevicesAreNewObjectsOfTheirDirection)
{
    for (auto [type, expected] : {std::pair{zeq::ZeqDeviceIn, "BuiltInMicrophoneDevice"},
                                  std::pair{zeq::ZeqDeviceOut, "BuiltInSpeakerDevice"}}) {
        // Raw pointers are used so that the reference counts can be read directly; the two Release
        // calls at the end of the loop body give back what the getters handed out.
        zeq::IZeqMediaDevice* first = nullptr;
        zeq::IZeqMediaDevice* second = nullptr;
        // The type is copied into a capture of its own because C++17 does not let a lambda capture
        // a structured binding by name.
        const auto get = [&, t = type](zeq::IZeqMediaDevice** pp) {
            return t == zeq::ZeqDeviceIn ? controller->GetCaptureDevice(pp) : controller->GetPlayDevice(pp);
        };
        ASSERT_EQ(get(&first), ZEQ_S_OK);
        ASSERT_EQ(get(&second), ZEQ_S_OK);
        EXPECT_NE(first, second);
        EXPECT_EQ(first->GetRefCount(), 1u);
        EXPECT_EQ(second->GetRefCount(), 1u);
        // Starting from Share, which is neither direction, shows that the call really wrote the
        // value.
        zeq::ZeqDeviceInOutType inOut = zeq::ZeqDeviceShare;
        EXPECT_EQ(first->GetInOutType(inOut), ZEQ_S_OK);
        EXPECT_EQ(inOut, type);
        EXPECT_EQ(UniqueName(first), expected) << "the system default until one is chosen";
        first->Release();
        second->Release();
    }
}

TEST_F(AudioDeviceControllerTest, EngineThatCannotTellItsDeviceGivesAnEmptyOne)
{
    // Just the next engine call fails. The controller does not pass the failure on: it answers
    // ZEQ_S_OK with a device that still has its initial values, an empty name and a rate of 44100.
    // A caller therefore cannot tell from the result alone that the engine gave no device.
    tavaudioengine::testing::FailNextCall(DeviceCall::EngineGetCaptureDevice, -1);
    ZeqRef<zeq::IZeqMediaDevice> d;
    ASSERT_EQ(controller->GetCaptureDevice(d.out()), ZEQ_S_OK);
    EXPECT_EQ(UniqueName(d.get()), "");
    unsigned rate = 0;
    EXPECT_EQ(d->GetDeviceDefaultSampleRate(rate), ZEQ_S_OK);
    EXPECT_EQ(rate, 44100u);
}

// One engine result and the code that both selection methods must turn it into. A result of 0
// means that no failure is injected.
struct MappingCase {
    std::string name;
    int32_t engineResult;
    ZEQRESULT expected;
};

class AudioDeviceControllerMapping : public AudioDeviceControllerTest,
                                     public ::testing::WithParamInterface<MappingCase> {};

// Both setters are run with the same row, so their translations of engine codes cannot drift apart
// unnoticed.
TEST_P(AudioDeviceControllerMapping, EngineCodesOfBothSelections)
{
    const MappingCase& c = GetParam();
    ZeqRef<zeq::IZeqMediaDevice> mic = Listed(0, 0);
    ZeqRef<zeq::IZeqMediaDevice> speakers = Listed(1, 0);
    corekit::testing::TraceCapture capture;
    // FailNextCall covers a single call, so it is armed again before the playback half. For 0 it
    // is left out and the engine takes its ordinary path.
    if (c.engineResult != 0)
        tavaudioengine::testing::FailNextCall(DeviceCall::EngineSetCaptureDevice, c.engineResult);
    EXPECT_EQ(controller->SetCaptureDevice(mic.get()), c.expected);
    // The trace shows the engine's own result in decimal, not the translated one: the NotFound row
    // logs 1174487394, which is 0x46014162, while the caller receives 0x46014105. The friendly
    // name appears masked with stars.
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::SetCaptureDevice end, "
                                 "GUID:6c1f0d2e-3a4b-4c5d-8e9f-0a1b2c3d4e01, sFriendlyName:*ui*t-*n *ic*op*one, "
                                 "nResult:" +
                                 std::to_string(c.engineResult))));
    if (c.engineResult != 0)
        tavaudioengine::testing::FailNextCall(DeviceCall::EngineSetPlayDevice, c.engineResult);
    EXPECT_EQ(controller->SetPlayDevice(speakers.get()), c.expected);
    // This line is punctuated differently from the capture one and says result where that says
    // nResult, so the two expected texts are written out separately.
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::SetPlayDevice end,GUID:BuiltInSpeakerDevice, "
                                 "sFriendlyName:*ui*t-*n *pe*ke*s,result:" +
                                 std::to_string(c.engineResult))));
}

// Three engine codes have a translation, two of them to the same result. The neighbours 0x46014161
// and 0x46014164 fall back to ZEQ_E_FAIL, which shows that codes are matched singly and not as a
// range. The row with 1 shows that a positive result is a failure as well.
const MappingCase kMappingCases[] = {
    {"Taken", 0, ZEQ_S_OK},
    {"NotFound", 0x46014162, 0x46014105},
    {"WrongFlow", 0x46014163, 0x46014106},
    {"WouldNotOpen", 0x46014167, 0x46014106},
    {"NeighbourOfNotFound", 0x46014161, ZEQ_E_FAIL},
    {"NeighbourOfWrongFlow", 0x46014164, ZEQ_E_FAIL},
    {"PlainFailure", -1, ZEQ_E_FAIL},
    {"Positive", 1, ZEQ_E_FAIL},
};

INSTANTIATE_TEST_SUITE_P(Table, AudioDeviceControllerMapping, ::testing::ValuesIn(kMappingCases),
                         CaseName<MappingCase>);

TEST_F(AudioDeviceControllerTest, EngineRefusalsOfItsOwn)
{
    ZeqRef<zeq::IZeqMediaDevice> speakers = Listed(1, 0);
    ZeqRef<zeq::IZeqMediaDevice> mic = Listed(0, 0);
    EXPECT_EQ(controller->SetCaptureDevice(speakers.get()), ZEQ_E_AUDIO_DEVICE_UNUSABLE) << "a playback device";
    tavaudioengine::testing::SetDevices({}, {});
    EXPECT_EQ(controller->SetCaptureDevice(mic.get()), ZEQ_E_AUDIO_DEVICE_NOT_FOUND) << "unplugged";
}

// The foreign object carries the name of a real device, so a check by name would let it through.
// It is refused for not being this library's audio device, and the journal must show no engine
// setter called for it.
TEST_F(AudioDeviceControllerTest, OnlyAudioDevicesOfThisLibraryAreSelected)
{
    zeqtest::FakeMediaDevice foreign;
    foreign.uniqueName = "BuiltInMicrophoneDevice";
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(controller->SetCaptureDevice(&foreign), ZEQ_E_INVALIDARG);
    EXPECT_EQ(controller->SetPlayDevice(&foreign), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::SetCaptureDevice, Invalid arguments, pDevice is not an "
                                 "audio device")));
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::SetPlayDevice, Invalid arguments, pDevice is not an "
                                 "audio device")));
    for (const std::string& call : journal.Calls())
        EXPECT_EQ(call.find("ITavAudioEngine::Set"), std::string::npos) << call;
}

// With the engine alive, the argument check is the one that answers. The next test passes null
// without an engine and gets a different code, so the two together fix the order of the checks.
TEST_F(AudioDeviceControllerTest, NullArgumentsWithALiveEngine)
{
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(controller->SetCaptureDevice(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(controller->SetPlayDevice(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(controller->GetCaptureDevice(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(controller->GetPlayDevice(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(controller->GetDefaultDevice(nullptr, zeq::ZeqDeviceIn), ZEQ_E_INVALIDARG);
    // The texts are listed in full because their wording is not uniform across the methods and
    // each is matched exactly.
    for (const char* text : {"CZeqAudioDeviceController::SetCaptureDevice, Invalid arguments, pDevice is NULL",
                             "CZeqAudioDeviceController::SetPlayDevice, Invalid arguments, pDevice is NULL",
                             "CZeqAudioDeviceController::GetCaptureDevice, Invalid arguments, ppDevice is NULL",
                             "CZeqAudioDeviceController::GetPlayDevice, Invalid atguments, ppDevice is NULL",
                             "CZeqAudioDeviceController::GetDefaultDevice, Invalid atguments, ppDevice is NULL"})
        EXPECT_TRUE(capture.Has(Line(text))) << text;
    // The begin line is written before the arguments are looked at, so even a refused call leaves
    // one.
    for (const char* op :
         {"SetCaptureDevice", "SetPlayDevice", "GetCaptureDevice", "GetPlayDevice", "GetDefaultDevice"})
        EXPECT_TRUE(capture.Has(Line(std::string("CZeqAudioDeviceController::") + op + " begin"))) << op;
}

// Once the engine is gone, a null argument gives ZEQ_E_POINTER and not ZEQ_E_INVALIDARG, because
// the engine is tested first. The calls mix null and valid arguments to show that the argument
// makes no difference.
TEST_F(AudioDeviceControllerTest, AReleasedEngineIsTestedBeforeTheArguments)
{
    engine.ReleaseEngine();
    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaDevice* out = nullptr;
    EXPECT_EQ(controller->SetCaptureDevice(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(controller->SetPlayDevice(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(controller->GetCaptureDevice(&out), ZEQ_E_POINTER);
    EXPECT_EQ(controller->GetPlayDevice(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(controller->GetDefaultDevice(&out, zeq::ZeqDeviceOut), ZEQ_E_POINTER);
    EXPECT_EQ(out, nullptr);
    for (const char* op :
         {"SetCaptureDevice", "SetPlayDevice", "GetCaptureDevice", "GetPlayDevice", "GetDefaultDevice"})
        EXPECT_TRUE(capture.Has(
            Line(std::string("CZeqAudioDeviceController::") + op + ", Audio engine [m_TavAudioEngine] is NULL")))
            << op;
    // Without an engine there is nobody to notify, and the answer is ZEQ_E_NOTIMPL instead of the
    // ZEQ_E_POINTER of the methods above. The line is still written, with the flag at 1 for the
    // missing engine.
    EXPECT_EQ(controller->DeviceChangedNotification(zeq::ZeqDeviceNotification(1), 2, 3), ZEQ_E_NOTIMPL);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::DeviceChangedNotification,notificationType = 1 "
                                 "deviceValue = 2 moreValue = 3 m_TavAudioEngine = 1")));
    zeq::_tagAudioRawFormat format{};
    EXPECT_EQ(controller->GetCaptureFormat(format), ZEQ_E_NOTIMPL);
}

TEST_F(AudioDeviceControllerTest, MadeWithoutAnEngine)
{
    // The capture starts before the object is made, since the constructor's lines are under test.
    // An empty weak reference does not stop the creation; the lack of an engine shows up in the
    // later calls.
    corekit::testing::TraceCapture capture;
    zeq::IZeqAudioDeviceController* empty = zeq::CreateAudioDeviceContr({});
    const void* address = static_cast<zeq::CZeqAudioDeviceController*>(empty);
    EXPECT_TRUE(capture.Has("CZeqAudioDeviceController::CZeqAudioDeviceController begin" + This(address)));
    EXPECT_TRUE(
        capture.Has("CZeqAudioDeviceController::CZeqAudioDeviceController end, m_TavAudioEngine:1" + This(address)));
    EXPECT_EQ(empty->GetRefCount(), 1u);
    EXPECT_EQ(empty->DeviceChangedNotification(zeq::ZeqDeviceNotification(1), 0, 0), ZEQ_E_NOTIMPL);
    // This is the last reference, so the destructor runs inside the call and both of its lines are
    // there to check.
    empty->Release();
    EXPECT_TRUE(capture.Has("CZeqAudioDeviceController::~CZeqAudioDeviceController begin" + This(address)));
    EXPECT_TRUE(capture.Has("CZeqAudioDeviceController::~CZeqAudioDeviceController end" + This(address)));
}

// The notification type the caller passes and the one the engine must receive.
struct NotificationCase {
    std::string name;
    int32_t given;
    int32_t delivered;
};

class AudioDeviceControllerNotification : public AudioDeviceControllerTest,
                                          public ::testing::WithParamInterface<NotificationCase> {};

// The whole journal is compared, so the engine must get exactly one call. The second value is
// negative to show that its sign survives. The trace line holds the type as given: for the row
// Five it says 5 while the engine receives 0.
TEST_P(AudioDeviceControllerNotification, TypeIsNormalisedValuesPassUnchanged)
{
    const NotificationCase& c = GetParam();
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(controller->DeviceChangedNotification(zeq::ZeqDeviceNotification(c.given), 7, -9), ZEQ_S_OK);
    EXPECT_EQ(journal.Calls(),
              (std::vector<std::string>{"ITavAudioEngine::DeviceChanged(" + std::to_string(c.delivered) + ",7,-9)"}));
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::DeviceChangedNotification,notificationType = " +
                                 std::to_string(c.given) + " deviceValue = 7 moreValue = -9 m_TavAudioEngine = 0")));
}

// Types 1 to 4 pass as they are and the other values tested become 0. Rows lie on both sides of
// the range, 0 and 5 next to it and INT32_MIN at the far end.
const NotificationCase kNotificationCases[] = {
    {"Negative", -1, 0}, {"Zero", 0, 0},    {"One", 1, 1},
    {"Two", 2, 2},       {"Three", 3, 3},   {"Four", 4, 4},
    {"Five", 5, 0},      {"Large", 100, 0}, {"Lowest", INT32_MIN, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, AudioDeviceControllerNotification, ::testing::ValuesIn(kNotificationCases),
                         CaseName<NotificationCase>);

// Unlike the results of the two setters, this one is not translated: an engine code reaches the
// caller bit for bit.
TEST_F(AudioDeviceControllerTest, NotificationResultIsTheEnginesUnchanged)
{
    tavaudioengine::testing::FailNextCall(DeviceCall::EngineDeviceChanged, 0x46014170);
    EXPECT_EQ(controller->DeviceChangedNotification(zeq::ZeqDeviceNotification(2), 0, 0), 0x46014170);
}

TEST_F(AudioDeviceControllerTest, DefaultDeviceThroughTheEnginesEnumerator)
{
    // The count is read before the calls and compared after them, the refused one included. A path
    // that kept its hold on the enumerator would leave it higher.
    const uint32_t refs = engine.EnumeratorRefs();
    corekit::testing::CallJournal journal;
    for (auto [type, expected] : {std::pair{zeq::ZeqDeviceIn, "BuiltInMicrophoneDevice"},
                                  std::pair{zeq::ZeqDeviceOut, "BuiltInSpeakerDevice"}}) {
        ZeqRef<zeq::IZeqMediaDevice> d;
        ASSERT_EQ(controller->GetDefaultDevice(d.out(), type), ZEQ_S_OK);
        EXPECT_EQ(UniqueName(d.get()), expected);
        EXPECT_EQ(d->GetRefCount(), 1u);
    }
    zeq::IZeqMediaDevice* out = nullptr;
    EXPECT_EQ(controller->GetDefaultDevice(&out, zeq::ZeqDeviceShare), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine.EnumeratorRefs(), refs) << "every hold given back";
    EXPECT_TRUE(Journaled(journal, "ITAVDeviceEnumerator::GetDefaultMicrophone(1)"));
}

TEST_F(AudioDeviceControllerTest, DefaultDeviceWithoutAnEnumerator)
{
    tavaudioengine::testing::FailNextCall(DeviceCall::EngineGetDeviceEnumerator, -1);
    corekit::testing::TraceCapture capture;
    // The made-up address is a marker for an output that must stay as it was. It is compared and
    // never dereferenced.
    zeq::IZeqMediaDevice* untouched = reinterpret_cast<zeq::IZeqMediaDevice*>(0x1234);
    zeq::IZeqMediaDevice* out = untouched;
    EXPECT_EQ(controller->GetDefaultDevice(&out, zeq::ZeqDeviceIn), ZEQ_E_POINTER);
    EXPECT_EQ(out, untouched);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::GetDefaultDevice, pTavDeviceEnum is NULL")));
}

using FormatCall = ZEQRESULT (*)(zeq::IZeqAudioDeviceController*, zeq::_tagAudioRawFormat&);

// The setters take a pointer and the getters a reference, so each row brings a small function that
// hides the difference. The prefix is the trace text up to the raw type.
struct FormatCase {
    std::string name;
    FormatCall call;
    std::string prefix;
};

class AudioDeviceControllerFormat : public AudioDeviceControllerTest,
                                    public ::testing::WithParamInterface<FormatCase> {};

// The record is filled with recognisable values and compared byte for byte with a copy, so a
// getter that cleared or filled it would be caught. The trace does read it: the 1, 16 and 48000 in
// the expected line come from the initial values.
TEST_P(AudioDeviceControllerFormat, NotSupportedAndNeverWritten)
{
    const FormatCase& c = GetParam();
    zeq::_tagAudioRawFormat format{1, 2, 48000, 16, 99, 3, 4, 5};
    zeq::_tagAudioRawFormat copy = format;
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(c.call(controller.get(), format), ZEQ_E_NOTIMPL);
    EXPECT_EQ(std::memcmp(&format, &copy, sizeof format), 0);
    EXPECT_TRUE(capture.Has(Line(c.prefix + "1,bitsPerSample:16,sampleRate48000,ret=1174421508")));
    EXPECT_TRUE(journal.Calls().empty()) << "the engine is not asked";
    // With the mask lowered from 3 to 1 the same call must stay silent. The capture is cleared
    // first, as it still holds the line from the call before.
    corekit::set_external_trace_mask(1);
    capture.Clear();
    EXPECT_EQ(c.call(controller.get(), format), ZEQ_E_NOTIMPL);
    EXPECT_TRUE(capture.Lines().empty());
}

// Lambdas without captures convert to the plain function pointer the row holds. The texts are not
// built from the method name because the first has parentheses that the others lack.
const FormatCase kFormatCases[] = {
    {"SetCaptureFormat",
     [](zeq::IZeqAudioDeviceController* c, zeq::_tagAudioRawFormat& f) { return c->SetCaptureFormat(&f); },
     "CZeqAudioDeviceController::SetCaptureFormat(),RawType:"},
    {"GetCaptureFormat",
     [](zeq::IZeqAudioDeviceController* c, zeq::_tagAudioRawFormat& f) { return c->GetCaptureFormat(f); },
     "CZeqAudioDeviceController::GetCaptureFormat,RawType:"},
    {"SetPlayFormat",
     [](zeq::IZeqAudioDeviceController* c, zeq::_tagAudioRawFormat& f) { return c->SetPlayFormat(&f); },
     "CZeqAudioDeviceController::SetPlayFormat,RawType:"},
    {"GetPlayFormat", [](zeq::IZeqAudioDeviceController* c, zeq::_tagAudioRawFormat& f) { return c->GetPlayFormat(f); },
     "CZeqAudioDeviceController::GetPlayFormat,RawType:"},
};

INSTANTIATE_TEST_SUITE_P(Table, AudioDeviceControllerFormat, ::testing::ValuesIn(kFormatCases), CaseName<FormatCase>);

// The null check comes before the general refusal, so the result is ZEQ_E_INVALIDARG and not the
// ZEQ_E_NOTIMPL that a real record gets.
TEST_F(AudioDeviceControllerTest, NullFormatRecordsAreRefused)
{
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(controller->SetCaptureFormat(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(controller->SetPlayFormat(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::SetCaptureFormat, Invalid arguments, pFormat is NULL")));
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceController::SetPlayFormat, Invalid arguments, pFormat is NULL")));
}

// A successful query hands out a reference of its own, so the test releases it through the
// returned pointer. Without that the controller would outlive the fixture's reference.
TEST_F(AudioDeviceControllerTest, AnswersItsOwnInterfaceAndUnknown)
{
    EXPECT_EQ(controller->QueryInterface(zeq::IID_IZeqAudioDeviceController, nullptr), ZEQ_E_INVALIDARG);
    void* out = nullptr;
    ASSERT_EQ(controller->QueryInterface(zeq::IID_IZeqAudioDeviceController, &out), ZEQ_S_OK);
    EXPECT_EQ(out, controller.get());
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    zeqtest::ExpectAnswersOnlyUnknown(controller.get(), controller.get());
}

} // namespace
