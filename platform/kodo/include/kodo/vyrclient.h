/*
 * Declares, with C linkage, the flat functions through which a caller configures the video engine
 * and obtains its objects. Creating functions return a result code and hand the object back
 * through a pointer-to-pointer argument, so the code has to be checked before the pointer is used.
 * C linkage leaves the names unmangled and rules out overloads, which is why variants of one
 * operation need names of their own. The object types are only pointed to here, so their full
 * interfaces must be included by whoever calls methods on them.
 */
#pragma once
#include <cstdint>

#include "kodo/VyrForward.h"
#include "kodo/VyrResult.h"

// The video engine's C entry points. Paths are a text and its length. The
// library reaches them only through its video-engine hook.
extern "C" {
int32_t KodoVyrSetWorkPath(const char* path, uint32_t length);
int32_t KodoVyrSetDataDumpFlag(uint32_t flag);
int32_t KodoVyrSetDataDumpPath(const char* path, uint32_t length);
int32_t KodoVyrSetClientLogPath(const char* path, uint32_t length);
int32_t KodoVyrSetFerunLibPath(const char* path, uint32_t length);
int32_t KodoVyrGetFerunVersion(char* buffer, uint32_t length);
int32_t KodoVyrSetFerunSDKUnrecoverableErrorCallback(kodo::FerunUnrecoverableErrorCallback callback);
int32_t KodoVyrSetORVIKDirPath(const char* path, uint32_t length);
int32_t KodoVyrGetORVIKDirPath(char* buffer, uint32_t length);
// Calls nest: testing::InitDepth counts those that KodoVyrUninit has not matched yet.
int32_t KodoVyrInit(uint32_t reserved);
int32_t KodoVyrUninit();
int32_t KodoVyrCreateEngine(kodo::IVyrEngine** engine);
int32_t KodoVyrCreateVideoCapEngine(kodo::IVyrVideoCapDevice* device, kodo::video_frame_struct_* format, void* reserved,
                                    kodo::IVyrVideoCapEngine** engine);
int32_t KodoVyrCreateEnumVideoCapDevice(int32_t kind, kodo::IVyrEnumVideoCapDevice** enumerator);
int32_t KodoVyrSetEnableVirtualCamera(int32_t enable);
int32_t KodoVyrCreateVideoRenderer(void* window, kodo::IVyrVideoRenderer** renderer);
bool KodoVyrSupportMP4VBG();
bool KodoIsSupportRetouchFilter();
bool KodoVyrSupportGestureFilter();
int32_t KodoVyrCreateWindowLessVideoRenderer(kodo::IVyrVideoRenderer** renderer);
int32_t KodoVyrCreateVideoCapDevicesNotifier(int32_t kind, kodo::IVyrVideoCapDeviceNotifierSink* sink,
                                             kodo::IVyrVideoCapDeviceNotifier** notifier);
int32_t KodoVyrCreateVideoProcessing(int32_t kind, void* reserved, kodo::IVyrVideoProcessing** processing,
                                     uint32_t value);
int32_t KodoVyrCreateMultiVideoProcessing(int32_t kind, void* reserved, kodo::IVyrMultiVideoProcessing** processing);
bool KodoVyrCheckHardwareAcceleratorSupportH264();
bool KodoVyrCheckHardwareAcceleratorSupportAV1();
bool KodoVyrCheckHardwareAcceleratorDecoderSupport(uint32_t kind);
int32_t VyrCreateVP(void* processor, uint32_t value);
int32_t VyrDestroyVP(void* processor, uint32_t value);
int32_t KodoVyrDeviceSupportCVOSend();
int32_t KodoVyrDeviceSupportCVORecv();
int32_t KodoVyrSetIOSScreenCapture(int32_t enable);
int32_t KodoVyrSetIldrixSession(void* session);
int32_t KodoVyrSetExternalCamera(int32_t enable);
int32_t KodoVyrCreateImageDecoder(kodo::IVyrImageDecoder** decoder, uint32_t first, uint32_t second);
// On success the caller owns one reference and must Release it; on failure a non-null `filter`
// receives null. Any nonzero `value` becomes 1 in the filter's default configuration, so 7 and 1
// start out alike there.
int32_t KodoVyrCreatePortraitFilter(kodo::IVyrPortraitFilter** filter, uint32_t value);
int32_t KodoVyrCreatePortraitFilterCoreML(kodo::IVyrPortraitFilter** filter, uint32_t value);
int32_t KodoVyrCreatePixelBufferSample(void* pixelBuffer, kodo::IVyrVideoSample** sample);
int32_t KodoVyrSetSystemBufferPool(int32_t enable);
bool KodoVyrGetSystemBufferPool();
// Follows the same ownership rule as the portrait filters; a null `filter` gives VYR_E_INVALIDARG.
int32_t KodoVyrCreateGestureFilter(kodo::IVyrGestureFilter** filter);
int32_t KodoVyrCreateColorspaceConverter(kodo::IVyrColorspaceConverter** converter);
}
