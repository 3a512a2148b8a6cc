#pragma once
#include <cstdint>
#include <memory>

#include "zeq/ZeqHookInterfaces.h"

// The video engine's objects, which the hook only passes along.
namespace kodo {
class IVyrEngine;
class IVyrVideoCapDevice;
class IVyrVideoCapEngine;
class IVyrEnumVideoCapDevice;
class IVyrVideoRenderer;
class IVyrWindowLessVideoRenderer;
class IVyrVideoCapDeviceNotifier;
class IVyrVideoCapDeviceNotifierSink;
class IVyrVideoProcessing;
class IVyrMultiVideoProcessing;
class IVyrImageDecoder;
class IVyrPortraitFilter;
class IVyrGestureFilter;
class IVyrColorspaceConverter;
class IVyrVideoSample;
class IVyrVideoSampleAllocator;
struct video_frame_struct_;

typedef void (*FerunUnrecoverableErrorCallback)(int32_t errorCode);
} // namespace kodo

namespace zeq {

// One operation per C entry point of the video engine; the library calls the
// video engine only through the process-wide object of this interface.
class IZeqKodoHookInterface : public Iinit<> {
public:
    virtual int32_t KodoVyrSetWorkPath(const char* path, uint32_t length) = 0;
    virtual int32_t KodoVyrSetDataDumpFlag(uint32_t flag) = 0;
    virtual int32_t KodoVyrSetDataDumpPath(const char* path, uint32_t length) = 0;
    virtual int32_t KodoVyrSetClientLogPath(const char* path, uint32_t length) = 0;
    virtual int32_t KodoVyrSetFerunLibPath(const char* path, uint32_t length) = 0;
    virtual int32_t KodoVyrGetFerunVersion(char* buffer, uint32_t length) = 0;
    virtual int32_t KodoVyrSetFerunSDKUnrecoverableErrorCallback(kodo::FerunUnrecoverableErrorCallback callback) = 0;
    virtual int32_t KodoVyrSetORVIKDirPath(const char* path, uint32_t length) = 0;
    virtual int32_t KodoVyrGetORVIKDirPath(char* buffer, uint32_t length) = 0;
    virtual int32_t KodoVyrInit(uint32_t reserved) = 0;
    virtual int32_t KodoVyrUninit() = 0;
    virtual int32_t KodoVyrCreateEngine(kodo::IVyrEngine** engine) = 0;
    virtual int32_t KodoVyrCreateVideoCapEngine(kodo::IVyrVideoCapDevice* device, kodo::video_frame_struct_* format,
                                                void* reserved, kodo::IVyrVideoCapEngine** engine) = 0;
    virtual int32_t KodoVyrCreateEnumVideoCapDevice(int32_t kind, kodo::IVyrEnumVideoCapDevice** enumerator) = 0;
    virtual int32_t KodoVyrSetEnableVirtualCamera(int32_t enable) = 0;
    virtual int32_t KodoVyrCreateVideoRenderer(void* window, kodo::IVyrVideoRenderer** renderer) = 0;
    virtual int32_t ReservedOperation() = 0;
    virtual bool KodoVyrSupportMP4VBG() = 0;
    virtual bool KodoIsSupportRetouchFilter() = 0;
    virtual bool KodoVyrSupportGestureFilter() = 0;
    virtual int32_t KodoVyrCreateWindowLessVideoRenderer(kodo::IVyrVideoRenderer** renderer) = 0;
    virtual int32_t KodoVyrCreateVideoCapDevicesNotifier(int32_t kind, kodo::IVyrVideoCapDeviceNotifierSink* sink,
                                                         kodo::IVyrVideoCapDeviceNotifier** notifier) = 0;
    virtual int32_t KodoVyrCreateVideoProcessing(int32_t kind, void* reserved, kodo::IVyrVideoProcessing** processing,
                                                 uint32_t value) = 0;
    virtual int32_t KodoVyrCreateMultiVideoProcessing(int32_t kind, void* reserved,
                                                      kodo::IVyrMultiVideoProcessing** processing) = 0;
    virtual bool KodoVyrCheckHardwareAcceleratorSupportH264() = 0;
    virtual bool KodoVyrCheckHardwareAcceleratorSupportAV1() = 0;
    virtual bool KodoVyrCheckHardwareAcceleratorDecoderSupport(uint32_t kind) = 0;
    virtual int32_t VyrCreateVP(void* processor, uint32_t value) = 0;
    virtual int32_t VyrDestroyVP(void* processor, uint32_t value) = 0;
    virtual int32_t KodoVyrDeviceSupportCVOSend() = 0;
    virtual int32_t KodoVyrDeviceSupportCVORecv() = 0;
    virtual int32_t KodoVyrSetIOSScreenCapture(int32_t enable) = 0;
    virtual int32_t KodoVyrSetIldrixSession(void* session) = 0;
    virtual int32_t KodoVyrSetExternalCamera(int32_t enable) = 0;
    virtual int32_t KodoVyrCreateImageDecoder(kodo::IVyrImageDecoder** decoder, uint32_t first, uint32_t second) = 0;
    virtual int32_t KodoVyrCreatePortraitFilter(kodo::IVyrPortraitFilter** filter, uint32_t value) = 0;
    virtual int32_t KodoVyrCreatePortraitFilterCoreML(kodo::IVyrPortraitFilter** filter, uint32_t value) = 0;
    virtual int32_t KodoVyrCreatePixelBufferSample(void* pixelBuffer, kodo::IVyrVideoSample** sample) = 0;
    virtual int32_t KodoVyrSetSystemBufferPool(int32_t enable) = 0;
    virtual bool KodoVyrGetSystemBufferPool() = 0;
    virtual int32_t KodoVyrCreateGestureFilter(kodo::IVyrGestureFilter** filter) = 0;
    virtual int32_t KodoVyrCreateColorspaceConverter(kodo::IVyrColorspaceConverter** converter) = 0;
    virtual void SetHookContext(void* context) = 0;
};

// Makes `hook` the process-wide video-engine hook; the library owns it from
// now on and deletes it when it is replaced (and no caller still holds it)
// or at process exit. Null empties the hook, so that the next use makes the
// default object again. Always 0.
int32_t setKodoHook(IZeqKodoHookInterface* hook);
// The process-wide hook, made on first use; empty only when it cannot be
// made. Install a replacement before ZeqInit: the hook is not guarded.
std::shared_ptr<IZeqKodoHookInterface> getKodoHook();

} // namespace zeq

extern "C" ZEQRESULT ZeqSetKodoHook(zeq::IZeqKodoHookInterface* hook);
