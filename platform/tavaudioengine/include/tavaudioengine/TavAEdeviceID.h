#pragma once
#include <cstddef>
#include <cstdint>

// The audio engine's description of one capture or playback device. The
// engine fills it; each text is zero-terminated within its field and its
// length field counts the characters in front of the terminator.
struct TavAEdeviceID {
    int32_t flow = 0;      // 0 capture, 1 playback (any other value: playback)
    int32_t dwWaveID = 0;  // the engine's device number
    int32_t transType = 0; // transport (5 is USB)
    char sFriendlyName[1024] = {};
    uint32_t uFriendlyNameLen = 0;
    char sCoreID[1024] = {}; // the device's unique name
    uint32_t uCoreIDLen = 0;
    char sGUID[1024] = {};
    uint32_t uGUIDLen = 0;
    char sInterfaceID[1024] = {};
    uint32_t uInterfaceIDLen = 0;
    char sShortName[1024] = {};
    uint32_t uShortNameLen = 0;
    char sUSBSerialNumber[256] = {};
    uint32_t uUSBSerialNumberLen = 0;
    int32_t eBluetoothMode = -1; // -1 not a Bluetooth device
    char sBluetoothAdapterID[256] = {};
    uint32_t uBluetoothAdapterIDLen = 0;
    int32_t iDeviceKind = -1; // 10: a device whose transport is not told
    uint32_t dwDefaultSampleRate = 44100;
};
static_assert(sizeof(TavAEdeviceID) == 5684, "device records are 5,684 bytes");
static_assert(offsetof(TavAEdeviceID, dwWaveID) == 4, "device id at 4");
static_assert(offsetof(TavAEdeviceID, transType) == 8, "transport type at 8");
static_assert(offsetof(TavAEdeviceID, sFriendlyName) == 12, "friendly name at 12");
static_assert(offsetof(TavAEdeviceID, uFriendlyNameLen) == 1036, "friendly name length at 1036");
static_assert(offsetof(TavAEdeviceID, sCoreID) == 1040, "core id at 1040");
static_assert(offsetof(TavAEdeviceID, uCoreIDLen) == 2064, "core id length at 2064");
static_assert(offsetof(TavAEdeviceID, sGUID) == 2068, "GUID at 2068");
static_assert(offsetof(TavAEdeviceID, uGUIDLen) == 3092, "GUID length at 3092");
static_assert(offsetof(TavAEdeviceID, sInterfaceID) == 3096, "interface id at 3096");
static_assert(offsetof(TavAEdeviceID, uInterfaceIDLen) == 4120, "interface id length at 4120");
static_assert(offsetof(TavAEdeviceID, sShortName) == 4124, "short name at 4124");
static_assert(offsetof(TavAEdeviceID, uShortNameLen) == 5148, "short name length at 5148");
static_assert(offsetof(TavAEdeviceID, sUSBSerialNumber) == 5152, "USB serial number at 5152");
static_assert(offsetof(TavAEdeviceID, uUSBSerialNumberLen) == 5408, "USB serial number length at 5408");
static_assert(offsetof(TavAEdeviceID, eBluetoothMode) == 5412, "Bluetooth mode at 5412");
static_assert(offsetof(TavAEdeviceID, sBluetoothAdapterID) == 5416, "Bluetooth adapter id at 5416");
static_assert(offsetof(TavAEdeviceID, uBluetoothAdapterIDLen) == 5672, "Bluetooth adapter id length at 5672");
static_assert(offsetof(TavAEdeviceID, iDeviceKind) == 5676, "device kind at 5676");
static_assert(offsetof(TavAEdeviceID, dwDefaultSampleRate) == 5680, "default sample rate at 5680");
