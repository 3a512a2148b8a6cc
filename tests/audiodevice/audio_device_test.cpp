// Audio device objects: what they answer from the engine's record, their
// text getters, identity comparisons and trace lines.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "fakes/AudioDeviceTestSupport.h"

namespace {

using zeqtest::AddressOf;
using zeqtest::DeviceFor;
using zeqtest::This;
using zeqtest::ZeqRef;

// A capture device whose every text differs, in Bluetooth mode 0.
TavAEdeviceID DeskMicRecord()
{
    using tavaudioengine::testing::SetRecordText;
    TavAEdeviceID record = tavaudioengine::testing::MakeDeviceRecord(0, 7, "Desk Mic", "core-0001");
    record.transType = 5;
    record.iDeviceKind = 0;
    record.dwDefaultSampleRate = 48000;
    record.eBluetoothMode = 0;
    SetRecordText(record.sGUID, record.uGUIDLen, "guid-0001");
    SetRecordText(record.sShortName, record.uShortNameLen, "Mic");
    SetRecordText(record.sInterfaceID, record.uInterfaceIDLen, "CoreAudio");
    SetRecordText(record.sUSBSerialNumber, record.uUSBSerialNumberLen, "SN-77");
    SetRecordText(record.sBluetoothAdapterID, record.uBluetoothAdapterIDLen, "AA:BB");
    return record;
}

class AudioDeviceTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        zeqtest::ResetDeviceTraceCounters();
        corekit::set_external_trace_mask(3);
        device = DeviceFor(engine.enumerator(), DeskMicRecord());
        ASSERT_TRUE(device);
    }

    std::string Line(const std::string& text) const { return text + This(AddressOf(device.get())); }

    zeqtest::StandInAudioEngine engine;
    ZeqRef<zeq::IZeqMediaDevice> device;
};

// ---- The six text getters ----

using TextGetter = ZEQRESULT (zeq::IZeqMediaDevice::*)(char*, int&);

struct TextGetterCase {
    std::string name;
    TextGetter getter;
    std::string text;
    // The error line for a null buffer; empty: the getter writes none.
    std::string nullLine;
    bool zeroLengthWhenShort;
    // The getter zeroes the buffer's stated length first, so a longer
    // buffer ends up with a NUL after the text.
    bool clearsBuffer;
    // The line of the first success.
    std::string successLine;
};

class AudioDeviceTextGetters : public AudioDeviceTest, public ::testing::WithParamInterface<TextGetterCase> {};

const TextGetterCase kTextGetters[] = {
    {"GetUniqueName", &zeq::IZeqMediaDevice::GetUniqueName, "core-0001",
     "CZeqAudioDevice::GetUniqueName(), Invalid arguments, szUniqueName = NULL", false, true,
     "CZeqAudioDevice::GetUniqueName(), sCoreID:core-0001"},
    {"GetFriendlyName", &zeq::IZeqMediaDevice::GetFriendlyName, "Desk Mic",
     "CZeqAudioDevice::GetFriendlyName(), Invalid arguments, szFriendName = NULL", false, true,
     "CZeqAudioDevice::GetFriendlyName(), sFriendlyName:*es* M*c, iLen:8"},
    {"GetShortName", &zeq::IZeqMediaDevice::GetShortName, "Mic",
     "CZeqAudioDevice::GetShortName(), Invalid arguments, szShortName = NULL", true, true,
     "CZeqAudioDevice::GetShortName(), sShortName:Mic, iLen:3"},
    {"GetInterfaceID", &zeq::IZeqMediaDevice::GetInterfaceID, "CoreAudio",
     "CZeqAudioDevice::GetInterfaceID(), Invalid arguments, szInterfaceID = NULL", false, true,
     "CZeqAudioDevice::GetInterfaceID(), sInterfaceID:CoreAudio"},
    {"GetUSBSerialNumber", &zeq::IZeqMediaDevice::GetUSBSerialNumber, "SN-77",
     "CZeqAudioDevice::GetUSBSerialNumber(), Invalid arguments, szUSBSerialNumber = nullptr", true, false,
     "CZeqAudioDevice::GetUSBSerialNumber(), GetUSBSerialNumber:SN-77, iLen:5"},
    {"GetBluetoothAdapterID", &zeq::IZeqMediaDevice::GetBluetoothAdapterID, "AA:BB", "", true, false,
     "CZeqAudioDevice::GetBluetoothAdapterID(), BluetoothAdapterID:AA:BB, iLen:5"},
};

TEST_P(AudioDeviceTextGetters, NullShortExactAndLongerBuffers)
{
    const TextGetterCase& c = GetParam();
    const int L = static_cast<int>(c.text.size());
    zeq::IZeqMediaDevice* d = device.get();
    char buffer[64];
    corekit::testing::TraceCapture capture;

    // A null buffer: refused, the length untouched.
    int iLen = 32;
    EXPECT_EQ((d->*c.getter)(nullptr, iLen), ZEQ_E_INVALIDARG);
    EXPECT_EQ(iLen, 32);
    if (c.nullLine.empty())
        EXPECT_TRUE(capture.Lines().empty());
    else
        EXPECT_TRUE(capture.Has(Line(c.nullLine)));

    // One byte short: refused, nothing written, the length kept or zeroed.
    capture.Clear();
    std::memset(buffer, 'x', sizeof buffer);
    iLen = L - 1;
    EXPECT_EQ((d->*c.getter)(buffer, iLen), ZEQ_E_INVALIDARG);
    EXPECT_EQ(iLen, c.zeroLengthWhenShort ? 0 : L - 1);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDevice::" + c.name + "(), Invalid arguments, iLen = " +
                                 std::to_string(L - 1) + " is samll than " + std::to_string(L))));
    EXPECT_EQ(capture.Lines().size(), 1u);

    // Exactly the text's length: the text without a terminator.
    capture.Clear();
    iLen = L;
    ASSERT_EQ((d->*c.getter)(buffer, iLen), ZEQ_S_OK);
    EXPECT_EQ(iLen, L);
    EXPECT_EQ(std::string(buffer, L), c.text);
    EXPECT_EQ(buffer[L], 'x') << "nothing after the text";
    EXPECT_TRUE(capture.Has(Line(c.successLine)));

    // One longer: a NUL after the text only from the getters that clear.
    std::memset(buffer, 'x', sizeof buffer);
    iLen = L + 1;
    ASSERT_EQ((d->*c.getter)(buffer, iLen), ZEQ_S_OK);
    EXPECT_EQ(iLen, L);
    EXPECT_EQ(std::string(buffer, L), c.text);
    EXPECT_EQ(buffer[L], c.clearsBuffer ? '\0' : 'x');
    EXPECT_EQ(buffer[L + 1], 'x') << "never past the stated length";
}

INSTANTIATE_TEST_SUITE_P(Getters, AudioDeviceTextGetters, ::testing::ValuesIn(kTextGetters), CaseName<TextGetterCase>);

TEST_F(AudioDeviceTest, SerialNumberRefusesAnEmptyBufferEvenForAnEmptyText)
{
    TavAEdeviceID record = DeskMicRecord();
    tavaudioengine::testing::SetRecordText(record.sUSBSerialNumber, record.uUSBSerialNumberLen, "");
    ZeqRef<zeq::IZeqMediaDevice> plain = DeviceFor(engine.enumerator(), record);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    int iLen = 0;
    EXPECT_EQ(plain->GetUSBSerialNumber(buffer, iLen), ZEQ_E_INVALIDARG);
    iLen = -3;
    EXPECT_EQ(plain->GetUSBSerialNumber(buffer, iLen), ZEQ_E_INVALIDARG);
    iLen = 4;
    EXPECT_EQ(plain->GetUSBSerialNumber(buffer, iLen), ZEQ_S_OK);
    EXPECT_EQ(iLen, 0);
}

TEST_F(AudioDeviceTest, AdapterIdOnlyInBluetoothModesZeroAndOne)
{
    for (int32_t mode : {-1, 2, 7}) {
        TavAEdeviceID record = DeskMicRecord();
        record.eBluetoothMode = mode;
        ZeqRef<zeq::IZeqMediaDevice> d = DeviceFor(engine.enumerator(), record);
        char buffer[16] = "untouched";
        int iLen = 16;
        corekit::testing::TraceCapture capture;
        EXPECT_EQ(d->GetBluetoothAdapterID(buffer, iLen), ZEQ_S_FALSE) << mode;
        EXPECT_EQ(d->GetBluetoothAdapterID(nullptr, iLen), ZEQ_S_FALSE) << "the mode is checked first";
        EXPECT_EQ(iLen, 16);
        EXPECT_STREQ(buffer, "untouched");
        EXPECT_TRUE(capture.Lines().empty());
        zeq::ZeqBlueToothMode eMode = zeq::ZeqBlueToothMode_None;
        EXPECT_EQ(d->GetBluetoothMode(eMode), ZEQ_S_OK);
        EXPECT_EQ(eMode, mode);
    }
}

TEST_F(AudioDeviceTest, TextsAreReadWithinTheirFields)
{
    // An engine record whose short name fills its field without a NUL and
    // runs on into the length field.
    TavAEdeviceID record = DeskMicRecord();
    std::memset(record.sShortName, 'S', sizeof record.sShortName);
    record.uShortNameLen = 0x41414141;
    std::memset(record.sUSBSerialNumber, 'N', sizeof record.sUSBSerialNumber);
    ZeqRef<zeq::IZeqMediaDevice> d = DeviceFor(engine.enumerator(), record);
    std::vector<char> buffer(2048, 'x');
    int iLen = 2048;
    ASSERT_EQ(d->GetShortName(buffer.data(), iLen), ZEQ_S_OK);
    EXPECT_EQ(iLen, 1024);
    iLen = 2048;
    ASSERT_EQ(d->GetUSBSerialNumber(buffer.data(), iLen), ZEQ_S_OK);
    EXPECT_EQ(iLen, 256);
}

// ---- Values ----

TEST_F(AudioDeviceTest, ValuesComeFromTheRecord)
{
    zeq::ZeqMediaType media = zeq::ZeqMediaType_Video;
    zeq::ZeqDeviceInOutType inOut = zeq::ZeqDeviceShare;
    int id = 0;
    zeq::ZeqDeviceTransType trans = zeq::ZeqDeviceTransType_Unknown;
    unsigned int rate = 0;
    EXPECT_EQ(device->GetMediaType(media), ZEQ_S_OK);
    EXPECT_EQ(device->GetInOutType(inOut), ZEQ_S_OK);
    EXPECT_EQ(device->GetDeviceID(id), ZEQ_S_OK);
    EXPECT_EQ(device->GetDeviceTransType(trans), ZEQ_S_OK);
    EXPECT_EQ(device->GetDeviceDefaultSampleRate(rate), ZEQ_S_OK);
    EXPECT_EQ(media, zeq::ZeqMediaType_Audio);
    EXPECT_EQ(inOut, zeq::ZeqDeviceIn);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(trans, zeq::ZeqDeviceTransType_USB);
    EXPECT_EQ(rate, 48000u);

    TavAEdeviceID untold = DeskMicRecord();
    untold.iDeviceKind = 10;
    ZeqRef<zeq::IZeqMediaDevice> d = DeviceFor(engine.enumerator(), untold);
    EXPECT_EQ(d->GetDeviceTransType(trans), ZEQ_S_OK);
    EXPECT_EQ(trans, zeq::ZeqDeviceTransType_Unknown) << "device kind 10 hides the transport";
}

TEST_F(AudioDeviceTest, CapabilitiesAreNotOffered)
{
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(device->GetCapabilities(0, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDevice::GetCapabilities(), Invalid arguments, pCapability = NULL")));
    int data = 5;
    zeq::_tagDeviceCapability capability{7, sizeof data, &data};
    EXPECT_EQ(device->GetCapabilities(3, &capability), ZEQ_E_NOTIMPL);
    EXPECT_TRUE(capture.Has(
        Line("CZeqAudioDevice::GetCapabilities(),audio capability,index:3,audio capability type:7,ret=1174421508")));
    EXPECT_EQ(capability.uType, 7u);
    EXPECT_EQ(capability.uDataSize, sizeof data);
    EXPECT_EQ(data, 5);
    int size = 4;
    EXPECT_EQ(device->GetExtendedProperty(0, &data, size), ZEQ_E_NOTIMPL);
}

// ---- Rate-limited lines: passes 1, 11, 21, ... ----

using NumberGetter = void (*)(zeq::IZeqMediaDevice*);

struct RateCase {
    std::string name;
    NumberGetter call;
    std::string line;
};

class AudioDeviceRateLimit : public AudioDeviceTest, public ::testing::WithParamInterface<RateCase> {};

const RateCase kRateCases[] = {
    {"GetMediaType",
     [](zeq::IZeqMediaDevice* d) {
         zeq::ZeqMediaType v;
         static_cast<void>(d->GetMediaType(v));
     },
     "CZeqAudioDevice::GetMediaType(),media type:0"},
    {"GetInOutType",
     [](zeq::IZeqMediaDevice* d) {
         zeq::ZeqDeviceInOutType v;
         static_cast<void>(d->GetInOutType(v));
     },
     "CZeqAudioDevice::GetInOutType(),InOut type:0"},
    {"GetDeviceID",
     [](zeq::IZeqMediaDevice* d) {
         int v;
         static_cast<void>(d->GetDeviceID(v));
     },
     "CZeqAudioDevice::GetDeviceID(), deviceID:7"},
    {"GetDeviceTransType",
     [](zeq::IZeqMediaDevice* d) {
         zeq::ZeqDeviceTransType v;
         static_cast<void>(d->GetDeviceTransType(v));
     },
     "CZeqAudioDevice::GetDeviceTransType(), deviceType:5"},
    {"GetDeviceDefaultSampleRate",
     [](zeq::IZeqMediaDevice* d) {
         unsigned v;
         static_cast<void>(d->GetDeviceDefaultSampleRate(v));
     },
     "CZeqAudioDevice::GetDeviceDefaultSampleRate(), ulSampleRate:48000"},
    {"GetCapabilities",
     [](zeq::IZeqMediaDevice* d) {
         zeq::_tagDeviceCapability c{1, 0, nullptr};
         static_cast<void>(d->GetCapabilities(0, &c));
     },
     "CZeqAudioDevice::GetCapabilities(),audio capability,index:0,audio capability type:1,ret=1174421508"},
    {"GetUniqueName",
     [](zeq::IZeqMediaDevice* d) {
         char b[16];
         int n = 16;
         static_cast<void>(d->GetUniqueName(b, n));
     },
     "CZeqAudioDevice::GetUniqueName(), sCoreID:core-0001"},
};

TEST_P(AudioDeviceRateLimit, FirstAndEleventhPassWrite)
{
    const RateCase& c = GetParam();
    corekit::testing::TraceCapture capture;
    const std::string line = Line(c.line);
    std::vector<int> written;
    for (int pass = 1; pass <= 21; ++pass) {
        const int before = zeqtest::CountLines(capture, line);
        c.call(device.get());
        if (zeqtest::CountLines(capture, line) > before)
            written.push_back(pass);
    }
    EXPECT_EQ(written, (std::vector<int>{1, 11, 21}));
}

INSTANTIATE_TEST_SUITE_P(Getters, AudioDeviceRateLimit, ::testing::ValuesIn(kRateCases), CaseName<RateCase>);

TEST_F(AudioDeviceTest, OnlySuccessesStepTheCounterAndOneCounterServesEveryDevice)
{
    ZeqRef<zeq::IZeqMediaDevice> other = DeviceFor(engine.enumerator(), DeskMicRecord());
    corekit::testing::TraceCapture capture;
    char buffer[16];
    const auto fetch = [&](zeq::IZeqMediaDevice* d, int iLen) { return d->GetUniqueName(buffer, iLen); };
    EXPECT_EQ(fetch(device.get(), 16), ZEQ_S_OK); // pass 1: written
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fetch(device.get(), 2), ZEQ_E_INVALIDARG); // refusals do not count
    EXPECT_EQ(device->GetCapabilities(0, nullptr), ZEQ_E_INVALIDARG);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(fetch(i % 2 ? other.get() : device.get(), 16), ZEQ_S_OK); // passes 2..10
    EXPECT_EQ(zeqtest::CountLines(capture, Line("CZeqAudioDevice::GetUniqueName(), sCoreID:core-0001")), 1);
    EXPECT_EQ(fetch(other.get(), 16), ZEQ_S_OK); // pass 11, on the other device
    EXPECT_TRUE(capture.Has("CZeqAudioDevice::GetUniqueName(), sCoreID:core-0001" + This(AddressOf(other.get()))));

    // The adapter id has no counter: every success writes.
    capture.Clear();
    for (int i = 0; i < 3; ++i) {
        int iLen = 16;
        EXPECT_EQ(device->GetBluetoothAdapterID(buffer, iLen), ZEQ_S_OK);
    }
    EXPECT_EQ(zeqtest::CountLines(
                  capture, Line("CZeqAudioDevice::GetBluetoothAdapterID(), BluetoothAdapterID:AA:BB, iLen:5")),
              3);

    // A reset starts the counters again.
    capture.Clear();
    EXPECT_EQ(fetch(device.get(), 16), ZEQ_S_OK);
    EXPECT_TRUE(capture.Lines().empty()) << "pass 12";
    zeqtest::ResetDeviceTraceCounters();
    EXPECT_EQ(fetch(device.get(), 16), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDevice::GetUniqueName(), sCoreID:core-0001")));
}

TEST_F(AudioDeviceTest, CountersStepEvenWhenTheMaskHidesTheLine)
{
    corekit::testing::TraceCapture capture;
    zeq::ZeqMediaType media;
    corekit::set_external_trace_mask(1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(device->GetMediaType(media), ZEQ_S_OK);
    corekit::set_external_trace_mask(2);
    EXPECT_EQ(device->GetMediaType(media), ZEQ_S_OK);
    EXPECT_EQ(zeqtest::CountLines(capture, Line("CZeqAudioDevice::GetMediaType(),media type:0")), 1) << "pass 11";
}

// ---- Identity ----

struct NameCase {
    std::string name;
    std::string stored;
    std::string given; // may hold a NUL
    int length;
    ZEQRESULT expected;
};

class AudioDeviceNameCompare : public AudioDeviceTest, public ::testing::WithParamInterface<NameCase> {};

const NameCase kNameCases[] = {
    {"Exact", "core-A", "core-A", 6, ZEQ_S_OK},
    {"LengthOneTooLarge", "core-A", std::string("core-A\0", 7), 7, ZEQ_S_FALSE},
    {"LengthOneTooSmall", "core-A", "core-A", 5, ZEQ_S_FALSE},
    {"NulInside", "core-A", std::string("co\0e-A", 6), 6, ZEQ_S_FALSE},
    {"OtherText", "core-A", "core-B", 6, ZEQ_S_FALSE},
    {"NegativeLength", "core-A", "core-A", -1, ZEQ_S_FALSE},
    {"ZeroLengthAgainstAName", "core-A", "", 0, ZEQ_S_FALSE},
    {"ZeroLengthAgainstNoName", "", "", 0, ZEQ_S_OK},
    {"TextAgainstNoName", "", "x", 1, ZEQ_S_FALSE},
};

TEST_P(AudioDeviceNameCompare, UniqueAndFriendlyName)
{
    const NameCase& c = GetParam();
    TavAEdeviceID record = tavaudioengine::testing::MakeDeviceRecord(0, 1, c.stored, c.stored);
    ZeqRef<zeq::IZeqMediaDevice> d = DeviceFor(engine.enumerator(), record);
    std::string given = c.given + std::string(8, 'z'); // readable past the length
    EXPECT_EQ(d->IsSameDevice(given.data(), c.length), c.expected);
    EXPECT_EQ(static_cast<zeq::CZeqAudioDevice*>(d.get())->IsSameFriendname(given.data(), c.length), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioDeviceNameCompare, ::testing::ValuesIn(kNameCases), CaseName<NameCase>);

TEST_F(AudioDeviceTest, NullNamesAreRefused)
{
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(device->IsSameDevice(static_cast<char*>(nullptr), 3), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDevice::IsSameDevice(), Invalid arguments, szUniqueName = NULL")));
    EXPECT_EQ(static_cast<zeq::CZeqAudioDevice*>(device.get())->IsSameFriendname(nullptr, 3), ZEQ_E_INVALIDARG);
    EXPECT_EQ(device->IsSameDevice(static_cast<zeq::IZeqMediaDevice*>(nullptr)), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDevice::IsSameDevice(), Invalid arguments, pDevice = NULL")));
}

struct SameDeviceCase {
    std::string name;
    int first;
    int second;
    ZEQRESULT expected;
};

class AudioDeviceSameDevice : public AudioDeviceTest, public ::testing::WithParamInterface<SameDeviceCase> {};

// The list: 0 and 1 are one device listed twice, 2 has another core id, 3
// the same core id with another friendly name.
const SameDeviceCase kSameDeviceCases[] = {
    {"SameIndex", 0, 0, ZEQ_S_OK},
    {"SameDeviceListedTwice", 0, 1, ZEQ_S_OK},
    {"OtherCoreId", 0, 2, ZEQ_S_FALSE},
    {"OtherFriendlyName", 0, 3, ZEQ_S_FALSE},
    {"OtherFriendlyNameReversed", 3, 0, ZEQ_S_FALSE},
};

TEST_P(AudioDeviceSameDevice, BothNamesMustMatch)
{
    const SameDeviceCase& c = GetParam();
    using tavaudioengine::testing::MakeDeviceRecord;
    tavaudioengine::testing::SetDevices(
        {MakeDeviceRecord(0, 0, "Studio Mic", "core-A"), MakeDeviceRecord(0, 1, "Studio Mic", "core-A"),
         MakeDeviceRecord(0, 2, "Studio Mic", "core-B"), MakeDeviceRecord(0, 3, "Studio Mic 2", "core-A")},
        {});
    ZeqRef<zeq::IZeqMediaDevice> a = zeqtest::ListedDevice(engine.enumerator(), 0, c.first);
    ZeqRef<zeq::IZeqMediaDevice> b = zeqtest::ListedDevice(engine.enumerator(), 0, c.second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get()) << "every GetDevice makes a new object";
    EXPECT_EQ(a->IsSameDevice(b.get()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioDeviceSameDevice, ::testing::ValuesIn(kSameDeviceCases), CaseName<SameDeviceCase>);

TEST_F(AudioDeviceTest, AnotherDevicesFailingGetterIsReturned)
{
    zeqtest::FakeMediaDevice other;
    other.uniqueName = "core-0001";
    other.friendlyName = "Desk Mic";
    EXPECT_EQ(device->IsSameDevice(&other), ZEQ_S_OK) << "any device that answers the two names";

    other.uniqueNameResult = ZEQ_E_NOTFOUND;
    EXPECT_EQ(device->IsSameDevice(&other), ZEQ_E_NOTFOUND);
    other.uniqueNameResult = ZEQ_S_OK;
    other.friendlyNameResult = ZEQ_E_FAIL;
    EXPECT_EQ(device->IsSameDevice(&other), ZEQ_E_FAIL);

    // A device claiming more than the buffer holds is compared, not read past.
    other.friendlyNameResult = ZEQ_S_OK;
    other.claimedFriendlyLength = 5000;
    EXPECT_EQ(device->IsSameDevice(&other), ZEQ_S_FALSE);
}

TEST_F(AudioDeviceTest, IdentityDetailLines)
{
    corekit::testing::TraceCapture capture;
    ZeqRef<zeq::IZeqMediaDevice> twin = DeviceFor(engine.enumerator(), DeskMicRecord());
    ASSERT_EQ(device->IsSameDevice(twin.get()), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDevice::IsSameDevice(), UinqueName:core-0001, result=0")));
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDevice::IsSameDevice(), FriendlyName:*es* M*c, result=0")));
}

TEST_F(AudioDeviceTest, AnswersItsOwnInterfaceAndUnknown)
{
    zeq::IZeqMediaDevice* d = device.get();
    EXPECT_EQ(d->QueryInterface(zeq::IID_IZeqMediaDevice, nullptr), ZEQ_E_INVALIDARG);
    void* out = nullptr;
    ASSERT_EQ(d->QueryInterface(zeq::IID_IZeqMediaDevice, &out), ZEQ_S_OK);
    EXPECT_EQ(out, d);
    EXPECT_EQ(d->GetRefCount(), 2u);
    d->Release();
    zeqtest::ExpectAnswersOnlyUnknown(d, d);
}

TEST_F(AudioDeviceTest, LifeLines)
{
    corekit::testing::TraceCapture capture;
    ZeqRef<zeq::IZeqMediaDevice> d = DeviceFor(engine.enumerator(), DeskMicRecord());
    const void* address = AddressOf(d.get());
    EXPECT_TRUE(capture.Has("CZeqAudioDevice::CZeqAudioDevice begin" + This(address)));
    EXPECT_TRUE(capture.Has("CZeqAudioDevice::CZeqAudioDevice end, InOutType:0" + This(address)));
    EXPECT_EQ(d->GetRefCount(), 1u);
    d.reset();
    EXPECT_TRUE(capture.Has("CZeqAudioDevice::~CZeqAudioDevice()" + This(address)));
}

} // namespace
