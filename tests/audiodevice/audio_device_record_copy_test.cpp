// Copying engine device records for work that outlives the engine's call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZeqAudioDeviceRecordCopy.h"
#include "tavaudioengine/testing.h"

namespace {

// Each text field of the record with its length field and capacity.
struct TextField {
    const char* name;
    size_t offset;
    size_t lengthOffset;
    size_t capacity;
};

const TextField kTextFields[] = {
    {"friendly name", offsetof(TavAEdeviceID, sFriendlyName), offsetof(TavAEdeviceID, uFriendlyNameLen), 1024},
    {"core id", offsetof(TavAEdeviceID, sCoreID), offsetof(TavAEdeviceID, uCoreIDLen), 1024},
    {"GUID", offsetof(TavAEdeviceID, sGUID), offsetof(TavAEdeviceID, uGUIDLen), 1024},
    {"interface id", offsetof(TavAEdeviceID, sInterfaceID), offsetof(TavAEdeviceID, uInterfaceIDLen), 1024},
    {"short name", offsetof(TavAEdeviceID, sShortName), offsetof(TavAEdeviceID, uShortNameLen), 1024},
    {"USB serial number", offsetof(TavAEdeviceID, sUSBSerialNumber), offsetof(TavAEdeviceID, uUSBSerialNumberLen), 256},
    {"Bluetooth adapter id", offsetof(TavAEdeviceID, sBluetoothAdapterID),
     offsetof(TavAEdeviceID, uBluetoothAdapterIDLen), 256},
};

char* Text(TavAEdeviceID& d, const TextField& f) { return reinterpret_cast<char*>(&d) + f.offset; }
uint32_t& Length(TavAEdeviceID& d, const TextField& f)
{
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(&d) + f.lengthOffset);
}

TavAEdeviceID Numbered()
{
    TavAEdeviceID d;
    d.flow = 6;
    d.dwWaveID = 17;
    d.transType = 5;
    d.eBluetoothMode = 1;
    d.iDeviceKind = 10;
    d.dwDefaultSampleRate = 16000;
    return d;
}

TEST(AudioDeviceRecordCopy, NumbersAsTheyAreAndTextsClampedToTheirFields)
{
    TavAEdeviceID from = Numbered();
    for (const TextField& f : kTextFields) {
        std::memset(Text(from, f), f.name[0], f.capacity);
        Length(from, f) = static_cast<uint32_t>(f.capacity + 100);
    }
    TavAEdeviceID to;
    zeq::CopyAudioDeviceRecord(&to, &from);
    EXPECT_EQ(to.flow, 6);
    EXPECT_EQ(to.dwWaveID, 17);
    EXPECT_EQ(to.transType, 5);
    EXPECT_EQ(to.eBluetoothMode, 1);
    EXPECT_EQ(to.iDeviceKind, 10);
    EXPECT_EQ(to.dwDefaultSampleRate, 16000u);
    for (const TextField& f : kTextFields) {
        EXPECT_EQ(Length(to, f), f.capacity) << f.name;
        EXPECT_EQ(std::string(Text(to, f), f.capacity), std::string(f.capacity, f.name[0])) << f.name;
    }
}

TEST(AudioDeviceRecordCopy, OnlyTheStatedLengthOfEachTextIsCopied)
{
    TavAEdeviceID from = tavaudioengine::testing::MakeDeviceRecord(1, 2, "Built-in Speakers", "BuiltInSpeakerDevice");
    from.uCoreIDLen = 8;
    TavAEdeviceID to;
    zeq::CopyAudioDeviceRecord(&to, &from);
    EXPECT_STREQ(to.sFriendlyName, "Built-in Speakers");
    EXPECT_EQ(to.uFriendlyNameLen, 17u);
    EXPECT_STREQ(to.sCoreID, "BuiltInS") << "a fresh record is zero behind the copied bytes";
    EXPECT_EQ(to.uCoreIDLen, 8u);
    EXPECT_EQ(to.uGUIDLen, 0u);
}

TEST(AudioDeviceRecordCopy, NullOrSameRecordsAreLeftAlone)
{
    const TavAEdeviceID fresh;
    TavAEdeviceID to;
    zeq::CopyAudioDeviceRecord(&to, nullptr);
    EXPECT_EQ(std::memcmp(&to, &fresh, sizeof to), 0);
    const TavAEdeviceID from = Numbered();
    zeq::CopyAudioDeviceRecord(nullptr, &from);
    TavAEdeviceID same = Numbered();
    zeq::CopyAudioDeviceRecord(&same, &same);
    EXPECT_EQ(std::memcmp(&same, &from, sizeof same), 0);
}

} // namespace
