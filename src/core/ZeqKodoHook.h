#pragma once
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

// The default video-engine hook: every operation forwards its arguments to
// the video engine's entry point of the same name.
class CZeqKodoHook : public IZeqKodoHookInterface {
public:
    int32_t init() override { return 0; }
    int32_t KodoVyrSetWorkPath(const char* path, uint32_t length) override;
    int32_t KodoVyrSetDataDumpFlag(uint32_t flag) override;
    int32_t KodoVyrSetDataDumpPath(const char* path, uint32_t length) override;
    int32_t KodoVyrSetClientLogPath(const char* path, uint32_t length) override;
    int32_t KodoVyrSetFerunLibPath(const char* path, uint32_t length) override;
    int32_t KodoVyrGetFerunVersion(char* buffer, uint32_t length) override;
    int32_t KodoVyrSetFerunSDKUnrecoverableErrorCallback(kodo::FerunUnrecoverableErrorCallback callback) override;
    int32_t KodoVyrSetORVIKDirPath(const char* path, uint32_t length) override;
    int32_t KodoVyrGetORVIKDirPath(char* buffer, uint32_t length) override;
    int32_t KodoVyrInit(uint32_t reserved) override;
    int32_t KodoVyrUninit() override;
    int32_t KodoVyrCreateEngine(kodo::IVyrEngine** engine) override;
    int32_t KodoVyrCreateVideoCapEngine(kodo::IVyrVideoCapDevice* device, kodo::video_frame_struct_* format,
                                        void* reserved, kodo::IVyrVideoCapEngine** engine) override;
    int32_t KodoVyrCreateEnumVideoCapDevice(int32_t kind, kodo::IVyrEnumVideoCapDevice** enumerator) override;
    int32_t KodoVyrSetEnableVirtualCamera(int32_t enable) override;
    int32_t KodoVyrCreateVideoRenderer(void* window, kodo::IVyrVideoRenderer** renderer) override;
    int32_t ReservedOperation() override;
    bool KodoVyrSupportMP4VBG() override;
    bool KodoIsSupportRetouchFilter() override;
    bool KodoVyrSupportGestureFilter() override;
    int32_t KodoVyrCreateWindowLessVideoRenderer(kodo::IVyrVideoRenderer** renderer) override;
    int32_t KodoVyrCreateVideoCapDevicesNotifier(int32_t kind, kodo::IVyrVideoCapDeviceNotifierSink* sink,
                                                 kodo::IVyrVideoCapDeviceNotifier** notifier) override;
    int32_t KodoVyrCreateVideoProcessing(int32_t kind, void* reserved, kodo::IVyrVideoProcessing** processing,
                                         uint32_t value) override;
    int32_t KodoVyrCreateMultiVideoProcessing(int32_t kind, void* reserved,
                                              kodo::IVyrMultiVideoProcessing** processing) override;
    bool KodoVyrCheckHardwareAcceleratorSupportH264() override;
    bool KodoVyrCheckHardwareAcceleratorSupportAV1() override;
    bool KodoVyrCheckHardwareAcceleratorDecoderSupport(uint32_t kind) override;
    int32_t VyrCreateVP(void* processor, uint32_t value) override;
    int32_t VyrDestroyVP(void* processor, uint32_t value) override;
    int32_t KodoVyrDeviceSupportCVOSend() override;
    int32_t KodoVyrDeviceSupportCVORecv() override;
    int32_t KodoVyrSetIOSScreenCapture(int32_t enable) override;
    int32_t KodoVyrSetIldrixSession(void* session) override;
    int32_t KodoVyrSetExternalCamera(int32_t enable) override;
    int32_t KodoVyrCreateImageDecoder(kodo::IVyrImageDecoder** decoder, uint32_t first, uint32_t second) override;
    int32_t KodoVyrCreatePortraitFilter(kodo::IVyrPortraitFilter** filter, uint32_t value) override;
    int32_t KodoVyrCreatePortraitFilterCoreML(kodo::IVyrPortraitFilter** filter, uint32_t value) override;
    int32_t KodoVyrCreatePixelBufferSample(void* pixelBuffer, kodo::IVyrVideoSample** sample) override;
    int32_t KodoVyrSetSystemBufferPool(int32_t enable) override;
    bool KodoVyrGetSystemBufferPool() override;
    int32_t KodoVyrCreateGestureFilter(kodo::IVyrGestureFilter** filter) override;
    int32_t KodoVyrCreateColorspaceConverter(kodo::IVyrColorspaceConverter** converter) override;
    // Kept for the caller; the library never reads it.
    void SetHookContext(void* context) override { m_pContext = context; }

private:
    void* m_pContext = nullptr;
};

} // namespace zeq
