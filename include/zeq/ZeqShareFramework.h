#pragma once
#include <cstddef>
#include <cstdint>

// What the library and the screen-capture framework exchange: the
// framework's numbered kinds and objects (opaque here), the frame-buffer
// interfaces the library implements for it, and the table of the framework's
// 25 entry points.
namespace zeq {

enum ZeqShareType : int32_t;
enum ShareSourceType : int32_t;
enum EnumWindowsOption : int32_t;
enum ZeqShareConfigOption : int32_t;
enum ShareContentPickingMode : int32_t;
enum ZeqShareCaptureEvent : int32_t;
enum SHARE_FRAME_FORMAT : int32_t;

class IShareCaptureEngine;
class IShareSourceEnumerator;
class IShareCaptureEngineSink;
class WindowCallback;

// The content-sharing picker's configuration; the two blocks are the
// framework's and travel unchanged.
struct _ShareContentPickerConfigParam {
    uint8_t bConfig;
    int32_t iRange;
    uint8_t aFirstBlock[200];
    uint8_t aSecondBlock[160];
};
static_assert(sizeof(_ShareContentPickerConfigParam) == 368, "picker configuration is 368 bytes");
static_assert(offsetof(_ShareContentPickerConfigParam, iRange) == 4, "range at 4");
static_assert(offsetof(_ShareContentPickerConfigParam, aFirstBlock) == 8, "first block at 8");
static_assert(offsetof(_ShareContentPickerConfigParam, aSecondBlock) == 208, "second block at 208");

// One frame buffer that the framework fills; the framework ends it with
// Release.
class ShareFrameBuffer {
public:
    virtual int32_t SetFormat(int32_t width, int32_t height, int32_t stride) = 0;
    virtual int32_t SetTimestamp(uint32_t timestamp) = 0;
    virtual uint8_t* GetData() = 0;
    virtual uint32_t GetDataLength() = 0;
    virtual uint32_t GetStride() = 0;
    virtual int32_t ForwardToSample(void* first, void* second) = 0;
    virtual ~ShareFrameBuffer() = default;
    virtual void Release() = 0;
};

// Makes the buffers the framework captures into.
class ShareFrameBufferFactory {
public:
    virtual ShareFrameBuffer* CreateBuffer(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height, int32_t stride,
                                           uint32_t timestamp) = 0;
    virtual ~ShareFrameBufferFactory() = default;
};

} // namespace zeq

struct _tagZeqWaylandSharingSessionInfo;

// The framework's entry points, by the names it exports.
typedef zeq::IShareCaptureEngine* (*PFN_CreateShareCaptureEngine)(zeq::ZeqShareType);
typedef int32_t (*PFN_DestroyShareCaptureEngine)(zeq::IShareCaptureEngine*);
typedef int32_t (*PFN_EnableScreenShareHWEncode)(bool);
typedef int32_t (*PFN_EnableScreenShareDump)(bool);
typedef zeq::IShareSourceEnumerator* (*PFN_CreateShareSourceEnumerator)(zeq::ShareSourceType, bool);
typedef int32_t (*PFN_DestroyShareSourceEnumerator)(zeq::IShareSourceEnumerator*);
typedef int32_t (*PFN_ShareEngineInit)(zeq::ShareFrameBufferFactory*);
typedef void (*PFN_ShareEngineUninit)();
typedef int32_t (*PFN_TavEnumWindows)(zeq::WindowCallback*, zeq::EnumWindowsOption);
typedef int32_t (*PFN_EnableChangeAeroMode)(bool);
typedef int32_t (*PFN_ShareConfig)(zeq::ZeqShareConfigOption, void*, uint32_t);
typedef int32_t (*PFN_LaunchPLXHost)();
typedef int32_t (*PFN_StopPLXHost)();
typedef int32_t (*PFN_DkGetWindowDisplayAffinity)(void*);
typedef int32_t (*PFN_DkSetWindowDisplayAffinity)(void*, bool);
typedef int32_t (*PFN_GetGPUDetectorResult)();
typedef int32_t (*PFN_SetContentSharingPickerSink)(zeq::IShareCaptureEngineSink*);
typedef int32_t (*PFN_ActivateContentSharingPicker)(bool, zeq::ShareContentPickingMode);
typedef int32_t (*PFN_HandleShareCaptureEvent)(zeq::ZeqShareCaptureEvent, int, void*);
typedef int32_t (*PFN_UpdateContentSharingPickerExcludedWindow)(int, uint32_t);
typedef int32_t (*PFN_UpdateContentSharingPickerExcludedApplication)(int, uint32_t);
typedef zeq::ZeqShareType (*PFN_GetContentSharingPickerFilterType)(uint64_t);
typedef int32_t (*PFN_StartWaylandSharingSession)(const _tagZeqWaylandSharingSessionInfo&);
typedef int32_t (*PFN_StopWaylandSharingSession)(uint32_t);
typedef int32_t (*PFN_ConfigureContentSharingPicker)(bool, zeq::_ShareContentPickerConfigParam*);

// The replacement table an application gives ZeqSetDkModuleHook in place of
// the framework. Its last three positions are in another order than the
// loader's own slots.
struct ZeqDkMockFuncStru {
    PFN_CreateShareCaptureEngine pfnCreateShareCaptureEngine;
    PFN_DestroyShareCaptureEngine pfnDestroyShareCaptureEngine;
    PFN_EnableScreenShareHWEncode pfnEnableScreenShareHWEncode;
    PFN_EnableScreenShareDump pfnEnableScreenShareDump;
    PFN_CreateShareSourceEnumerator pfnCreateShareSourceEnumerator;
    PFN_DestroyShareSourceEnumerator pfnDestroyShareSourceEnumerator;
    PFN_ShareEngineInit pfnShareEngineInit;
    PFN_ShareEngineUninit pfnShareEngineUninit;
    PFN_TavEnumWindows pfnTavEnumWindows;
    PFN_EnableChangeAeroMode pfnEnableChangeAeroMode;
    PFN_ShareConfig pfnShareConfig;
    PFN_LaunchPLXHost pfnLaunchPLXHost;
    PFN_StopPLXHost pfnStopPLXHost;
    PFN_DkGetWindowDisplayAffinity pfnDkGetWindowDisplayAffinity;
    PFN_DkSetWindowDisplayAffinity pfnDkSetWindowDisplayAffinity;
    PFN_GetGPUDetectorResult pfnGetGPUDetectorResult;
    PFN_SetContentSharingPickerSink pfnSetContentSharingPickerSink;
    PFN_ActivateContentSharingPicker pfnActivateContentSharingPicker;
    PFN_HandleShareCaptureEvent pfnHandleShareCaptureEvent;
    PFN_UpdateContentSharingPickerExcludedWindow pfnUpdateContentSharingPickerExcludedWindow;
    PFN_UpdateContentSharingPickerExcludedApplication pfnUpdateContentSharingPickerExcludedApplication;
    PFN_GetContentSharingPickerFilterType pfnGetContentSharingPickerFilterType;
    PFN_ConfigureContentSharingPicker pfnConfigureContentSharingPicker;
    PFN_StartWaylandSharingSession pfnStartWaylandSharingSession;
    PFN_StopWaylandSharingSession pfnStopWaylandSharingSession;
};
static_assert(sizeof(ZeqDkMockFuncStru) == 200, "the replacement table is 25 pointers");
