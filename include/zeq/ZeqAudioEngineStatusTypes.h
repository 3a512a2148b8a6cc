#pragma once
#include <cstddef>
#include <cstdint>

namespace zeq {

// The event types an IZeqAudioEngineStatusObserver receives through
// OnAudioEngineEvent for the audio engine's own events. Device status events
// carry the audio engine's values of this type, passed on unchanged.
enum ZeqMediaEngineEventType : int32_t {
    ZeqMediaEngineEventType_EngineNotice = 1,
    ZeqMediaEngineEventType_UpdateHExelStatus = 2,
    ZeqMediaEngineEventType_NotifyHExelSetFailed = 3,
    ZeqMediaEngineEventType_NotifyPlaybackFirstSpeech = 4,
    ZeqMediaEngineEventType_NotifyCaptureFirstSpeech = 5,
    ZeqMediaEngineEventType_NotifyRxSEDisabledByDPC = 6,
};

// The configuration type of the audio engine's configuration requests.
constexpr int kZeqAudioConfigDataType = 1;

// The status of one device error.
struct _tagEventAudioEngineStatus {
    uint32_t uReserved;  // always 0
    int32_t iType;       // 0 capture, 1 playback, 2 sharing, -1 unknown
    int64_t lErrCode;    // the code the application sees
    int64_t lSubErrCode; // the audio engine's code it was translated from
    int64_t lRawErrCode;
    int64_t lReserver;
    int32_t iErrNotifyPolicy;
};
static_assert(sizeof(_tagEventAudioEngineStatus) == 48, "engine status records are 48 bytes");
static_assert(offsetof(_tagEventAudioEngineStatus, iType) == 4, "type at 4");
static_assert(offsetof(_tagEventAudioEngineStatus, lErrCode) == 8, "error code at 8");
static_assert(offsetof(_tagEventAudioEngineStatus, lSubErrCode) == 16, "sub error code at 16");
static_assert(offsetof(_tagEventAudioEngineStatus, lRawErrCode) == 24, "raw error code at 24");
static_assert(offsetof(_tagEventAudioEngineStatus, lReserver) == 32, "reserved value at 32");
static_assert(offsetof(_tagEventAudioEngineStatus, iErrNotifyPolicy) == 40, "notify policy at 40");

// The device of a device error. The core id is NUL-terminated within its
// field; its length counts the characters in front of the terminator.
struct _tagAudioDeviceErrorInfo {
    uint32_t uDeviceKind; // 3 for the engine's reserved value 1001, else 1
    uint32_t uFlow;
    uint32_t uDeviceID;
    char sCoreID[1024];
    uint32_t uCoreIDLen;
    int64_t lRawErrCode;
};
static_assert(sizeof(_tagAudioDeviceErrorInfo) == 1048, "device error records are 1,048 bytes");
static_assert(offsetof(_tagAudioDeviceErrorInfo, uFlow) == 4, "flow at 4");
static_assert(offsetof(_tagAudioDeviceErrorInfo, uDeviceID) == 8, "device id at 8");
static_assert(offsetof(_tagAudioDeviceErrorInfo, sCoreID) == 12, "core id at 12");
static_assert(offsetof(_tagAudioDeviceErrorInfo, uCoreIDLen) == 1036, "core id length at 1036");
static_assert(offsetof(_tagAudioDeviceErrorInfo, lRawErrCode) == 1040, "raw error code at 1040");

// The data of a device status event, as its observers receive it.
struct _tagAudioDeviceStatusInfo {
    uint32_t uFlow;
    uint32_t uDeviceID;
    char sCoreID[1024];
    uint32_t uCoreIDLen;
    int32_t iReason;
    uint32_t uValue;
};
static_assert(sizeof(_tagAudioDeviceStatusInfo) == 1044, "device status records are 1,044 bytes");
static_assert(offsetof(_tagAudioDeviceStatusInfo, uDeviceID) == 4, "device id at 4");
static_assert(offsetof(_tagAudioDeviceStatusInfo, sCoreID) == 8, "core id at 8");
static_assert(offsetof(_tagAudioDeviceStatusInfo, uCoreIDLen) == 1032, "core id length at 1032");
static_assert(offsetof(_tagAudioDeviceStatusInfo, iReason) == 1036, "reason at 1036");
static_assert(offsetof(_tagAudioDeviceStatusInfo, uValue) == 1040, "further value at 1040");

} // namespace zeq
