#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqShareFramework.h"

namespace zeq {

// The process-wide options of ZeqSetMediaEngineOption and
// ZeqGetMediaEngineOption. 0 to 13 are the library's own; 500 and up mostly
// reach the RTP stack, the video engine and the screen-capture framework.
enum ZeqMediaEngineOption : int32_t {
    ZeqOption_TraceSink = 0,                       // set: IZeqTraceSink*, null removes
    ZeqOption_TraceMaxLevel = 1,                   // set: int32
    ZeqOption_DataDumpFlag = 3,                    // set: uint32
    ZeqOption_DataDumpPath = 4,                    // set: text and its length
    ZeqOption_ClientLogPath = 5,                   // set: text and its length
    ZeqOption_FerunLibPath = 6,                    // set: text and its length
    ZeqOption_BundleIdentifier = 10,               // set: text and its length
    ZeqOption_IOSCaptureVPIO = 11,                 // set: byte (any size); get: 1 byte
    ZeqOption_IOSSessionControlDisable = 12,       // set: byte (any size)
    ZeqOption_DRAVAECMode = 13,                    // set: byte (any size)
    ZeqOption_VeloOption0 = 500,                   // 4 bytes, both ways
    ZeqOption_VeloOption1 = 501,                   // 4 bytes, both ways
    ZeqOption_VeloOption2 = 502,                   // any non-empty size, both ways
    ZeqOption_VeloOption3 = 503,                   // set: 4 bytes
    ZeqOption_VeloOption4 = 504,                   // 4 bytes, both ways
    ZeqOption_UseSystemBufferPool = 505,           // 1 byte, both ways
    ZeqOption_VeloOption7 = 509,                   // set: 4 bytes
    ZeqOption_VeloOption9 = 510,                   // set: 4 bytes
    ZeqOption_VeloOption8 = 511,                   // set: 8 bytes
    ZeqOption_SupportGestureFilter = 512,          // get: 1 byte
    ZeqOption_SupportRetouchFilter = 513,          // get: 1 byte
    ZeqOption_SupportMP4VBG = 514,                 // get: 1 byte
    ZeqOption_AudioTimerResolution = 516,          // 4 bytes, 1 to 7, both ways
    ZeqOption_VeloOption11 = 517,                  // set: 1 byte
    ZeqOption_VeloOption12 = 518,                  // set: 8 bytes
    ZeqOption_VeloOption13 = 519,                  // set: 16 bytes
    ZeqOption_ORVIKDirPath = 520,                  // set: text and its length; get: buffer
    ZeqOption_ActivateContentSharingPicker = 521,  // set: ZeqContentSharingPickerActivation
    ZeqOption_ConfigureContentSharingPicker = 522, // set: ZeqContentSharingPickerOption
    ZeqOption_VeloOption14 = 523,                  // set: 2 bytes
    ZeqOption_EnableDefaultServer4PrimaryIp = 524, // set: 1 byte
    ZeqOption_SupportHardwareDecodeAV1 = 525,      // get: 1 byte
};

// The value of ZeqOption_ActivateContentSharingPicker.
struct ZeqContentSharingPickerActivation {
    uint8_t bActivate; // bit 0
    uint8_t aReserved[3];
    ShareContentPickingMode eMode;
};
static_assert(sizeof(ZeqContentSharingPickerActivation) == 8, "picker activation is 8 bytes");
static_assert(offsetof(ZeqContentSharingPickerActivation, eMode) == 4, "picking mode at 4");

// The value of ZeqOption_ConfigureContentSharingPicker: an optional picker
// configuration (iConfigure 0: leave it; above 0: configure and enable;
// below 0: configure and disable), then the activation.
struct ZeqContentSharingPickerOption {
    int32_t iConfigure;
    uint8_t bConfig;
    int32_t iRange;
    uint8_t aFirstBlock[200];
    uint8_t aReserved[4];
    uint8_t aSecondBlock[160];
    uint8_t bActivate;
    ShareContentPickingMode eMode;
};
static_assert(sizeof(ZeqContentSharingPickerOption) == 384, "picker option is 384 bytes");
static_assert(offsetof(ZeqContentSharingPickerOption, bConfig) == 4, "config byte at 4");
static_assert(offsetof(ZeqContentSharingPickerOption, iRange) == 8, "range at 8");
static_assert(offsetof(ZeqContentSharingPickerOption, aFirstBlock) == 12, "first block at 12");
static_assert(offsetof(ZeqContentSharingPickerOption, aSecondBlock) == 216, "second block at 216");
static_assert(offsetof(ZeqContentSharingPickerOption, bActivate) == 376, "activate flag at 376");
static_assert(offsetof(ZeqContentSharingPickerOption, eMode) == 380, "picking mode at 380");

} // namespace zeq
