// Device lists and the system default device over the engine's enumerator.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "fakes/AudioDeviceTestSupport.h"

namespace {

using tavaudioengine::testing::DeviceCall;
using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::AddressOf;
using zeqtest::This;
using zeqtest::ZeqRef;

// Builds the string from the length the device reports, not from a terminator. A failure gives a
// visible text instead of the empty string, so comparisons with an expected name fail clearly.
std::string UniqueName(zeq::IZeqMediaDevice* d)
{
    char buffer[1024] = {};
    int iLen = sizeof buffer;
    return d->GetUniqueName(buffer, iLen) == ZEQ_S_OK ? std::string(buffer, iLen) : "<failed>";
}

// Gives the number of exact matches, so tests can demand that a call was not made at all, or that
// holds and releases balance.
int CountCalls(const corekit::testing::CallJournal& journal, const std::string& call)
{
    const auto calls = journal.Calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class AudioDeviceEnumeratorTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // Some lines are written on the first pass and then on each hundredth after it. Resetting
        // the counters here lets a test count passes from 1, whatever ran before it.
        zeqtest::ResetDeviceTraceCounters();
        corekit::set_external_trace_mask(2);
    }

    ZeqRef<zeq::IZeqMediaDeviceEnumerator> List(zeq::ZeqDeviceInOutType type)
    {
        return ZeqRef<zeq::IZeqMediaDeviceEnumerator>(zeq::CreateAudioEnumerator(engine.enumerator(), type));
    }
    // Two overloads serve living and destroyed objects. An interface pointer selects the second,
    // which casts to the concrete class to get the address the object logs. A saved address
    // selects the first, which works after the object is gone.
    static std::string LineOf(const std::string& text, const void* object) { return text + This(object); }
    static std::string LineOf(const std::string& text, zeq::IZeqMediaDeviceEnumerator* list)
    {
        return text + This(static_cast<zeq::CZeqAudioDeviceEnumerator*>(list));
    }

    zeqtest::StandInAudioEngine engine;
};

// The list must follow the engine's order, so each index is compared with the announced record at
// the same place.
TEST_F(AudioDeviceEnumeratorTest, ListsTheAnnouncedDevicesOfEachDirection)
{
    const auto capture = tavaudioengine::testing::AnnouncedCaptureDevices();
    const auto playback = tavaudioengine::testing::AnnouncedPlaybackDevices();
    for (auto [type, records] : {std::pair{zeq::ZeqDeviceIn, capture}, std::pair{zeq::ZeqDeviceOut, playback}}) {
        auto list = List(type);
        // A count of -1 cannot come from a list, so an output that was not written is noticed.
        int count = -1;
        ASSERT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
        ASSERT_EQ(count, static_cast<int>(records.size()));
        for (int i = 0; i < count; ++i) {
            ZeqRef<zeq::IZeqMediaDevice> d;
            ASSERT_EQ(list->GetDevice(i, d.out()), ZEQ_S_OK);
            // The caller receives the sole reference, which means the list keeps no hold on the
            // devices it hands out.
            EXPECT_EQ(d->GetRefCount(), 1u);
            EXPECT_EQ(UniqueName(d.get()), records[i].sCoreID);
            zeq::ZeqDeviceInOutType inOut = zeq::ZeqDeviceShare;
            EXPECT_EQ(d->GetInOutType(inOut), ZEQ_S_OK);
            EXPECT_EQ(inOut, type);
        }
    }
}

TEST_F(AudioDeviceEnumeratorTest, GetDeviceLine)
{
    // The list is made before the capture starts, which keeps its constructor line out. The
    // expected line shows the friendly name masked with stars and the core identifier in full.
    auto list = List(zeq::ZeqDeviceIn);
    corekit::testing::TraceCapture capture;
    ZeqRef<zeq::IZeqMediaDevice> d;
    ASSERT_EQ(list->GetDevice(1, d.out()), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(LineOf("CZeqAudioDeviceEnumerator::GetDevice(), iIndex:1, device "
                                   "CoreID:AppleUSBAudioEngine:Headset:0d8c0014:1, friendlyName:*SB*He*ds*t, "
                                   "dwDefaultSampleRate:48000, USB serial number:UH2024-0001, total device number:2",
                                   list.get())));
}

// A list can be created for Share, but its methods then refuse. The count must keep its 42, and no
// trace line is written, so the result code is the caller's one sign of the mistake.
TEST_F(AudioDeviceEnumeratorTest, DirectionShareHasNoList)
{
    auto list = List(zeq::ZeqDeviceShare);
    corekit::testing::TraceCapture capture;
    int count = 42;
    EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_E_INVALIDARG);
    EXPECT_EQ(count, 42);
    ZeqRef<zeq::IZeqMediaDevice> d;
    EXPECT_EQ(list->GetDevice(0, d.out()), ZEQ_E_INVALIDARG);
    EXPECT_FALSE(d);
    EXPECT_TRUE(capture.Lines().empty());
}

// A null enumerator also yields an object. Each method then copes in its own way: the count is
// refused with a trace line, the device is refused silently, the ducking call does nothing and the
// USB comparison answers false.
TEST_F(AudioDeviceEnumeratorTest, WithoutAnEngineEnumerator)
{
    ZeqRef<zeq::IZeqMediaDeviceEnumerator> list(zeq::CreateAudioEnumerator(nullptr, zeq::ZeqDeviceIn));
    ASSERT_TRUE(list);
    corekit::testing::TraceCapture capture;
    int count = 42;
    EXPECT_EQ(list->GetDeviceNumber(count), ZEQ_E_POINTER);
    EXPECT_EQ(count, 42);
    EXPECT_TRUE(capture.Has(
        LineOf("CZeqAudioDeviceEnumerator::GetDeviceNumber, Audio engine [m_pAudioEnu] is NULL", list.get())));
    // Clearing drops the line from GetDeviceNumber, so the empty check below speaks for GetDevice
    // alone.
    capture.Clear();
    ZeqRef<zeq::IZeqMediaDevice> d;
    EXPECT_EQ(list->GetDevice(0, d.out()), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Lines().empty()) << "GetDevice says nothing";
    corekit::testing::CallJournal journal;
    list->SetDuckingPreference(true);
    EXPECT_TRUE(journal.Calls().empty());
    EXPECT_FALSE(list->IsSameUSBDevice(nullptr, nullptr));
}

// How many playback devices exist, which index is asked for, and whether the output pointer is
// null.
struct BadIndexCase {
    std::string name;
    int devices;
    int index;
    bool nullOut;
};

class AudioDeviceEnumeratorBadIndex : public AudioDeviceEnumeratorTest,
                                      public ::testing::WithParamInterface<BadIndexCase> {};

// The request must be turned down before the engine is asked for the record, which the count of 0
// at the end checks. The trace line names the index, the number of devices and the pointer, so one
// look tells which of them was wrong.
TEST_P(AudioDeviceEnumeratorBadIndex, IsRefusedWithIndexCountAndPointer)
{
    const BadIndexCase& c = GetParam();
    std::vector<TavAEdeviceID> playback;
    for (int i = 0; i < c.devices; ++i)
        playback.push_back(MakeDeviceRecord(1, i, "Speaker", "spk-" + std::to_string(i)));
    tavaudioengine::testing::SetDevices({}, playback);
    auto list = List(zeq::ZeqDeviceOut);
    zeq::IZeqMediaDevice* out = nullptr;
    // When the row asks for a null output, the separate variable stays null, so the check on it
    // holds for all rows alike.
    zeq::IZeqMediaDevice** ppOut = c.nullOut ? nullptr : &out;
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(list->GetDevice(c.index, ppOut), ZEQ_E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(capture.Has(
        LineOf("CZeqAudioDeviceEnumerator::GetDevice(), Invalid arguments, iIndex:" + std::to_string(c.index) +
                   ",Number:" + std::to_string(c.devices) + ",ppDevice=" + zeqtest::Hex(ppOut),
               list.get())));
    EXPECT_EQ(CountCalls(journal, "ITAVDeviceEnumerator::GetPlaybackDevice(" + std::to_string(c.index) + ")"), 0);
}

// With two devices the valid indexes are 0 and 1, so 2 is the first one past the end. In the last
// row even 0 is too large, and in the first the index is fine and the null pointer alone causes
// the refusal.
const BadIndexCase kBadIndexCases[] = {
    {"NullOut", 2, 0, true},
    {"Negative", 2, -1, false},
    {"EqualToCount", 2, 2, false},
    {"NoDevices", 0, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Table, AudioDeviceEnumeratorBadIndex, ::testing::ValuesIn(kBadIndexCases),
                         CaseName<BadIndexCase>);

// Index 1 exists in both lists, so the refusal comes from the injected engine failure and not from
// the range check. The engine's -1 is replaced by a code that tells the direction.
TEST_F(AudioDeviceEnumeratorTest, EngineRefusingTheRecordGivesTheDirectionsCode)
{
    for (auto [type, call, code] :
         {std::tuple{zeq::ZeqDeviceIn, DeviceCall::GetCaptureDevice, ZEQ_E_AUDIO_NO_CAPTURE_DEVICE},
          std::tuple{zeq::ZeqDeviceOut, DeviceCall::GetPlaybackDevice, ZEQ_E_AUDIO_NO_PLAYBACK_DEVICE}}) {
        auto list = List(type);
        tavaudioengine::testing::FailNextCall(call, -1);
        corekit::testing::TraceCapture capture;
        zeq::IZeqMediaDevice* out = nullptr;
        EXPECT_EQ(list->GetDevice(1, &out), code);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(capture.Has(LineOf("CZeqAudioDeviceEnumerator::GetDevice() failed, iIndex:1", list.get())));
        // The device object is made before the engine fills its record, so a failure has to
        // destroy it again. Its destructor line is the evidence, and the caller's pointer stays
        // null.
        EXPECT_TRUE(capture.Contains("CZeqAudioDevice::~CZeqAudioDevice()")) << "the refused device is gone";
        EXPECT_EQ(capture.Lines().back().level, 1u) << "a warning";
    }
}

// The list stores no count. After the change the same object reports 1 device instead of 2, and
// index 1, valid a moment ago, is refused. Callers must expect that between counting and fetching.
TEST_F(AudioDeviceEnumeratorTest, AskedAgainOnEveryCall)
{
    auto list = List(zeq::ZeqDeviceIn);
    int count = 0;
    ASSERT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 2);
    tavaudioengine::testing::SetDevices({MakeDeviceRecord(0, 5, "Only Mic", "only")}, {});
    ASSERT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 1);
    ZeqRef<zeq::IZeqMediaDevice> d;
    EXPECT_EQ(list->GetDevice(1, d.out()), ZEQ_E_INVALIDARG) << "unplugged since it was counted";
    ASSERT_EQ(list->GetDevice(0, d.out()), ZEQ_S_OK);
    EXPECT_EQ(UniqueName(d.get()), "only");
}

// The line count is compared before and after each pass, which shows on which passes the line was
// written and not merely how often. The line comes when the pass number less one divides by 100,
// so 201 passes give 1, 101 and 201.
TEST_F(AudioDeviceEnumeratorTest, DeviceNumberLineOnEveryHundredthPass)
{
    auto list = List(zeq::ZeqDeviceOut);
    corekit::testing::TraceCapture capture;
    const std::string line = LineOf("CZeqAudioDeviceEnumerator::GetDeviceNumber(), InOutType:1, Number:3", list.get());
    std::vector<int> written;
    for (int pass = 1; pass <= 201; ++pass) {
        int count = 0;
        const int before = zeqtest::CountLines(capture, line);
        ASSERT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
        if (zeqtest::CountLines(capture, line) > before)
            written.push_back(pass);
    }
    EXPECT_EQ(written, (std::vector<int>{1, 101, 201}));
}

// The list and the default-device object each hold the engine's enumerator once, hence the rise by
// 2. The inner block ends both lives before the final checks.
TEST_F(AudioDeviceEnumeratorTest, HoldsTheEngineEnumeratorForItsLife)
{
    const uint32_t before = engine.EnumeratorRefs();
    corekit::testing::CallJournal journal;
    {
        auto list = List(zeq::ZeqDeviceIn);
        ZeqRef<zeq::IZeqSysDefaultDevice> defaults(zeq::CreateAudioDefaultDevice(engine.enumerator()));
        EXPECT_EQ(engine.EnumeratorRefs(), before + 2);
        int count = 0;
        ASSERT_EQ(list->GetDeviceNumber(count), ZEQ_S_OK);
        ZeqRef<zeq::IZeqMediaDevice> d;
        ASSERT_EQ(list->GetDevice(0, d.out()), ZEQ_S_OK);
        ASSERT_EQ(defaults->GetDefaultDevice(d.out(), zeq::ZeqDeviceOut), ZEQ_S_OK);
    }
    EXPECT_EQ(engine.EnumeratorRefs(), before);
    // Equal totals also cover holds taken for the length of one call, and would show a pair gone
    // wrong even if the final count happened to look right at some earlier point.
    EXPECT_EQ(
        CountCalls(journal, "ITAVDeviceEnumerator::AddRef"), CountCalls(journal, "ITAVDeviceEnumerator::Release"));
}

TEST_F(AudioDeviceEnumeratorTest, LifeLines)
{
    corekit::testing::TraceCapture capture;
    // A raw pointer lets the test choose the moment of the last Release. The address is saved
    // beforehand for the destructor line.
    zeq::IZeqMediaDeviceEnumerator* list = zeq::CreateAudioEnumerator(engine.enumerator(), zeq::ZeqDeviceOut);
    const void* address = static_cast<zeq::CZeqAudioDeviceEnumerator*>(list);
    EXPECT_TRUE(capture.Has(LineOf("CZeqAudioDeviceEnumerator::CZeqAudioDeviceEnumerator(), pAudioEnu:" +
                                       zeqtest::Hex(engine.enumerator()) + ", InOutType:1",
                                   address)));
    EXPECT_EQ(list->GetRefCount(), 1u);
    list->Release();
    EXPECT_TRUE(capture.Has(LineOf("CZeqAudioDeviceEnumerator::~CZeqAudioDeviceEnumerator()", address)));
}

TEST_F(AudioDeviceEnumeratorTest, DuckingPreferenceAndVirtualCamera)
{
    auto list = List(zeq::ZeqDeviceOut);
    corekit::testing::CallJournal journal;
    list->SetDuckingPreference(true);
    list->SetDuckingPreference(false);
    // Both calls reach the engine, in order and with their values, including the false one. The
    // journal is compared before the virtual camera call, which this list does not implement.
    EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"ITAVDeviceEnumerator::SetDuckingPreference(1)",
                                                         "ITAVDeviceEnumerator::SetDuckingPreference(0)"}));
    EXPECT_EQ(list->SetEnableVirtualCamera(true), ZEQ_E_NOTIMPL);
}

TEST_F(AudioDeviceEnumeratorTest, AnswersItsOwnInterfaceAndUnknown)
{
    // The reference from the successful query is released by hand; the list itself still belongs
    // to its holder for the check that follows.
    auto list = List(zeq::ZeqDeviceIn);
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaDeviceEnumerator, nullptr), ZEQ_E_INVALIDARG);
    void* out = nullptr;
    ASSERT_EQ(list->QueryInterface(zeq::IID_IZeqMediaDeviceEnumerator, &out), ZEQ_S_OK);
    EXPECT_EQ(out, list.get());
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    zeqtest::ExpectAnswersOnlyUnknown(list.get(), list.get());
}

// The engine may fill in less than the whole record. What it leaves out must keep the device's
// initial values, not random memory: no Bluetooth mode and a rate of 44100.
TEST_F(AudioDeviceEnumeratorTest, EngineWritingOnlyPartOfTheRecordLeavesTheDefaults)
{
    tavaudioengine::testing::SetPartialRecordFill(true);
    auto list = List(zeq::ZeqDeviceOut);
    ZeqRef<zeq::IZeqMediaDevice> airPods;
    ASSERT_EQ(list->GetDevice(2, airPods.out()), ZEQ_S_OK);
    // The mode starts at 5, so reading None afterwards proves that the getter wrote it.
    zeq::ZeqBlueToothMode mode = zeq::ZeqBlueToothMode(5);
    unsigned rate = 0;
    EXPECT_EQ(airPods->GetBluetoothMode(mode), ZEQ_S_OK);
    EXPECT_EQ(mode, zeq::ZeqBlueToothMode_None);
    char buffer[32];
    int iLen = 32;
    // ZEQ_S_FALSE is the answer when the device has no Bluetooth mode: not an error, but no
    // identifier either.
    EXPECT_EQ(airPods->GetBluetoothAdapterID(buffer, iLen), ZEQ_S_FALSE) << "no mode, no adapter id";
    EXPECT_EQ(airPods->GetDeviceDefaultSampleRate(rate), ZEQ_S_OK);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(UniqueName(airPods.get()), "A1-B2-C3-D4-E5-F6:output") << "the texts it wrote";

    // With the full record the same index gives mode 1 and an adapter identifier, so the defaults
    // above came from the partial fill and not from the device.
    tavaudioengine::testing::SetPartialRecordFill(false);
    ASSERT_EQ(list->GetDevice(2, airPods.out()), ZEQ_S_OK);
    EXPECT_EQ(airPods->GetBluetoothMode(mode), ZEQ_S_OK);
    EXPECT_EQ(mode, 1);
    // The length is set to the buffer size again because the call takes it in and also writes it.
    iLen = 32;
    ASSERT_EQ(airPods->GetBluetoothAdapterID(buffer, iLen), ZEQ_S_OK);
    EXPECT_EQ(std::string(buffer, iLen), "00:1A:7D:DA:71:13");
}

// ---- USB pairing ----

TavAEdeviceID USBSide(int32_t flow, const std::string& friendlyName)
{
    // The flow doubles as the index, so the capture side is number 0 and the playback side number
    // 1. The friendly name is set by a separate call that also fills in its length, and transport
    // type 5 marks the record as USB.
    TavAEdeviceID record = MakeDeviceRecord(flow, flow, "", flow == 0 ? "usb-in" : "usb-out");
    tavaudioengine::testing::SetRecordText(record.sFriendlyName, record.uFriendlyNameLen, friendlyName);
    record.transType = 5;
    return record;
}

// Two device records and whether they count as the two halves of one USB device.
struct USBCase {
    std::string name;
    TavAEdeviceID first;
    TavAEdeviceID second;
    bool expected;
};

class AudioDeviceEnumeratorUSB : public AudioDeviceEnumeratorTest, public ::testing::WithParamInterface<USBCase> {};

// Both records go into both lists, so the first is found at index 0 and the second at index 1
// whichever directions the row uses. This is what makes the row with two capture sides possible.
TEST_P(AudioDeviceEnumeratorUSB, CaptureAndPlaybackSideOfOneDevice)
{
    const USBCase& c = GetParam();
    tavaudioengine::testing::SetDevices({c.first, c.second}, {c.first, c.second});
    auto list = List(zeq::ZeqDeviceIn);
    // Each side is made from the list of its own direction.
    ZeqRef<zeq::IZeqMediaDevice> a = zeqtest::ListedDevice(engine.enumerator(), c.first.flow, 0);
    ZeqRef<zeq::IZeqMediaDevice> b = zeqtest::ListedDevice(engine.enumerator(), c.second.flow, 1);
    ASSERT_TRUE(a && b);
    // The question is asked both ways round, since the answer must not depend on which side comes
    // first.
    EXPECT_EQ(list->IsSameUSBDevice(a.get(), b.get()), c.expected);
    EXPECT_EQ(list->IsSameUSBDevice(b.get(), a.get()), c.expected);
}

TavAEdeviceID NotUSB(TavAEdeviceID record)
{
    // The record was passed by value, so the change stays in the copy that is returned.
    record.transType = 1;
    return record;
}

// This is the longest name that still leaves room for a terminator in a buffer of 1024. It must
// stay above the table, because globals of one file are initialised in the order they are defined.
const std::string kLongName(1023, 'n');

// A pair needs opposite directions, USB on both sides and the same name, and the name must not be
// empty. The prefix row shows that names are compared to their full length: USB Headset and USB
// Headset 2 are two devices.
const USBCase kUSBCases[] = {
    {"HeadsetSides", USBSide(0, "USB Headset"), USBSide(1, "USB Headset"), true},
    {"SameDirection", USBSide(0, "USB Headset"), USBSide(0, "USB Headset"), false},
    {"OneSideNotUSB", USBSide(0, "USB Headset"), NotUSB(USBSide(1, "USB Headset")), false},
    {"EmptyNames", USBSide(0, ""), USBSide(1, ""), false},
    {"OtherNames", USBSide(0, "USB Headset"), USBSide(1, "USB Speaker"), false},
    {"NameIsAPrefix", USBSide(0, "USB Headset"), USBSide(1, "USB Headset 2"), false},
    {"LongestNames", USBSide(0, kLongName), USBSide(1, kLongName), true},
};

INSTANTIATE_TEST_SUITE_P(Table, AudioDeviceEnumeratorUSB, ::testing::ValuesIn(kUSBCases), CaseName<USBCase>);

// The same rule on the announced devices, where the headset has index 1 in both lists. A device
// does not pair with itself, because both sides then have the same direction, and a null on either
// side gives false.
TEST_F(AudioDeviceEnumeratorTest, USBPairingOfTheAnnouncedHeadset)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::ListedDevice(engine.enumerator(), 0, 1);
    ZeqRef<zeq::IZeqMediaDevice> phones = zeqtest::ListedDevice(engine.enumerator(), 1, 1);
    ZeqRef<zeq::IZeqMediaDevice> speakers = zeqtest::ListedDevice(engine.enumerator(), 1, 0);
    auto list = List(zeq::ZeqDeviceOut);
    EXPECT_TRUE(list->IsSameUSBDevice(mic.get(), phones.get()));
    EXPECT_FALSE(list->IsSameUSBDevice(mic.get(), mic.get()));
    EXPECT_FALSE(list->IsSameUSBDevice(mic.get(), speakers.get()));
    EXPECT_FALSE(list->IsSameUSBDevice(nullptr, phones.get()));
    EXPECT_FALSE(list->IsSameUSBDevice(mic.get(), nullptr));
}

// The fake devices can misreport their name length, which the library's own devices would not do
// on request. The comparison has to stay inside its buffers whatever length is claimed.
TEST_F(AudioDeviceEnumeratorTest, USBPairingReadsNoMoreThanTheNameBuffers)
{
    auto list = List(zeq::ZeqDeviceOut);
    zeqtest::FakeMediaDevice a, b;
    a.friendlyName = b.friendlyName = std::string(1024, 'q'); // fills a buffer without a terminator
    b.inOut = zeq::ZeqDeviceOut;
    EXPECT_FALSE(list->IsSameUSBDevice(&a, &b));
    a.friendlyName = b.friendlyName = "Dock";
    // Both names are Dock, so the claim of 4096 must not spoil the match. With a claim of 0 the
    // same name counts as empty, and empty names do not pair.
    a.claimedFriendlyLength = 4096; // a length larger than the buffer
    EXPECT_TRUE(list->IsSameUSBDevice(&a, &b));
    a.claimedFriendlyLength = 0; // claims an empty name
    EXPECT_FALSE(list->IsSameUSBDevice(&a, &b));
}

TEST_F(AudioDeviceEnumeratorTest, USBLineOnEveryHundredthCall)
{
    auto list = List(zeq::ZeqDeviceOut);
    corekit::testing::TraceCapture capture;
    // Calls with null devices count as passes too, so 101 of them write the line twice, on the
    // first and on the last.
    for (int pass = 1; pass <= 101; ++pass)
        static_cast<void>(list->IsSameUSBDevice(nullptr, nullptr));
    EXPECT_EQ(
        zeqtest::CountLines(capture, LineOf("CZeqAudioDeviceEnumerator::IsSameUSBDevice, result = 0", list.get())), 2);
}

// ---- System default device ----

class AudioSysDefaultDeviceTest : public AudioDeviceEnumeratorTest {
protected:
    // Takes the enumerator as an argument, so a test can also pass null and get an object without
    // one.
    ZeqRef<zeq::IZeqSysDefaultDevice> Defaults(ITAVDeviceEnumerator* enumerator)
    {
        return ZeqRef<zeq::IZeqSysDefaultDevice>(zeq::CreateAudioDefaultDevice(enumerator));
    }
};

TEST_F(AudioSysDefaultDeviceTest, DefaultAndCommunicationDeviceOfEachDirection)
{
    auto defaults = Defaults(engine.enumerator());
    // Makes the playback device at index 2 the default, so the expected speaker name differs from
    // the one an untouched engine reports.
    tavaudioengine::testing::SetDefaultDevice(1, 2);
    corekit::testing::CallJournal journal;
    for (auto [type, expected] : {std::pair{zeq::ZeqDeviceIn, "BuiltInMicrophoneDevice"},
                                  std::pair{zeq::ZeqDeviceOut, "A1-B2-C3-D4-E5-F6:output"}}) {
        ZeqRef<zeq::IZeqMediaDevice> plain, communication;
        ASSERT_EQ(defaults->GetDefaultDevice(plain.out(), type), ZEQ_S_OK);
        ASSERT_EQ(defaults->GetDefaultCommunicationDevice(communication.out(), type), ZEQ_S_OK);
        EXPECT_EQ(UniqueName(plain.get()), expected);
        // Two objects for one device: the pointers differ, yet IsSameDevice agrees.
        EXPECT_NE(plain.get(), communication.get());
        EXPECT_EQ(plain->IsSameDevice(communication.get()), ZEQ_S_OK);
        EXPECT_EQ(plain->GetRefCount(), 1u);
        zeq::ZeqDeviceInOutType inOut = zeq::ZeqDeviceShare;
        EXPECT_EQ(plain->GetInOutType(inOut), ZEQ_S_OK);
        EXPECT_EQ(inOut, type);
    }
    // The plain and the communication request end in the same engine call with the same argument,
    // so each direction shows it twice.
    EXPECT_EQ(CountCalls(journal, "ITAVDeviceEnumerator::GetDefaultMicrophone(1)"), 2);
    EXPECT_EQ(CountCalls(journal, "ITAVDeviceEnumerator::GetDefaultSpeaker(1)"), 2);
}

// Goes through the refusals one by one on the same object: a null output, a direction without a
// default, a failing engine, no default device at all, and finally an object without an
// enumerator. The output must stay null where it is checked.
TEST_F(AudioSysDefaultDeviceTest, Refusals)
{
    auto defaults = Defaults(engine.enumerator());
    const void* address = static_cast<zeq::CZeqAudioSysDefaultDevice*>(defaults.get());
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(defaults->GetDefaultDevice(nullptr, zeq::ZeqDeviceIn), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(
        LineOf("CZeqAudioSysDefaultDevice::GetDefaultDevice(), Invalid arguments, ppDevice is NULL.", address)));

    zeq::IZeqMediaDevice* out = nullptr;
    capture.Clear();
    EXPECT_EQ(defaults->GetDefaultDevice(&out, zeq::ZeqDeviceShare), ZEQ_E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    // Share is refused without a trace line, unlike the null output just before it.
    EXPECT_TRUE(capture.Lines().empty());

    for (auto [type, call, text] :
         {std::tuple{zeq::ZeqDeviceIn, DeviceCall::GetDefaultMicrophone,
                     "CZeqAudioSysDefaultDevice::GetDefaultDevice, can't get default microphone."},
          std::tuple{zeq::ZeqDeviceOut, DeviceCall::GetDefaultSpeaker,
                     "CZeqAudioSysDefaultDevice::GetDefaultDevice, can't get default speaker."}}) {
        // The engine's 7 does not reach the caller. It becomes ZEQ_E_POINTER, and the trace line
        // tells which direction failed.
        tavaudioengine::testing::FailNextCall(call, 7);
        EXPECT_EQ(defaults->GetDefaultDevice(&out, type), ZEQ_E_POINTER);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(capture.Has(LineOf(text, address)));
    }
    // Flow 0 with index -1 takes the default microphone away, so this refusal needs no injected
    // failure.
    tavaudioengine::testing::SetDefaultDevice(0, -1);
    EXPECT_EQ(defaults->GetDefaultCommunicationDevice(&out, zeq::ZeqDeviceIn), ZEQ_E_POINTER) << "no default at all";

    auto orphan = Defaults(nullptr);
    capture.Clear();
    EXPECT_EQ(orphan->GetDefaultDevice(&out, zeq::ZeqDeviceIn), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(LineOf("CZeqAudioSysDefaultDevice::GetDefaultDevice(), Audio device enumerator "
                                   "[m_pAudioEnu] is NULL.",
                                   static_cast<zeq::CZeqAudioSysDefaultDevice*>(orphan.get()))));
}

// The type 1 in the line stands for the playback direction, and the friendly name is masked with
// stars.
TEST_F(AudioSysDefaultDeviceTest, DefaultDeviceLine)
{
    auto defaults = Defaults(engine.enumerator());
    corekit::testing::TraceCapture capture;
    ZeqRef<zeq::IZeqMediaDevice> d;
    ASSERT_EQ(defaults->GetDefaultDevice(d.out(), zeq::ZeqDeviceOut), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(LineOf("CZeqAudioSysDefaultDevice::GetDefaultDevice, get audio default device, "
                                   "friendName:*ui*t-*n *pe*ke*s ,type = 1",
                                   static_cast<zeq::CZeqAudioSysDefaultDevice*>(defaults.get()))));
}

TEST_F(AudioSysDefaultDeviceTest, LifeLinesOnEveryHundredthObject)
{
    corekit::testing::TraceCapture capture;
    // Each object is a temporary that dies at the end of its statement, so 101 are made and
    // destroyed one after another. Numbers 1 and 101 write their lines, which gives two of each
    // kind.
    for (int i = 0; i < 101; ++i)
        Defaults(engine.enumerator());
    int made = 0, gone = 0;
    for (const auto& line : capture.Lines()) {
        // Searching backwards from position 0 tests for a prefix. The rest of the line is the
        // object's address, which is not known here, and each match adds 1 to the count.
        made += line.text.rfind("CZeqAudioSysDefaultDevice::CZeqAudioSysDefaultDevice() [this=", 0) == 0;
        gone += line.text.rfind("CZeqAudioSysDefaultDevice::~CZeqAudioSysDefaultDevice() [this=", 0) == 0;
    }
    EXPECT_EQ(made, 2);
    EXPECT_EQ(gone, 2);
}

TEST_F(AudioSysDefaultDeviceTest, AnswersItsOwnInterfaceAndUnknown)
{
    auto defaults = Defaults(engine.enumerator());
    EXPECT_EQ(defaults->QueryInterface(zeq::IID_IZeqSysDefaultDevice, nullptr), ZEQ_E_INVALIDARG);
    void* out = nullptr;
    ASSERT_EQ(defaults->QueryInterface(zeq::IID_IZeqSysDefaultDevice, &out), ZEQ_S_OK);
    EXPECT_EQ(out, defaults.get());
    // Returns the reference that the query added, so the checks below start from the holder's
    // reference alone.
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    zeqtest::ExpectAnswersOnlyUnknown(defaults.get(), defaults.get());
}

} // namespace
