#include "ZeqKodoHook.h"

#include <mutex>
#include <new>
#include <utility>

#include "ZeqTrace.h"
#include "kodo/vyrclient.h"

namespace zeq {

int32_t CZeqKodoHook::KodoVyrSetWorkPath(const char* path, uint32_t length)
{
    return ::KodoVyrSetWorkPath(path, length);
}

int32_t CZeqKodoHook::KodoVyrSetDataDumpFlag(uint32_t flag) { return ::KodoVyrSetDataDumpFlag(flag); }

int32_t CZeqKodoHook::KodoVyrSetDataDumpPath(const char* path, uint32_t length)
{
    return ::KodoVyrSetDataDumpPath(path, length);
}

int32_t CZeqKodoHook::KodoVyrSetClientLogPath(const char* path, uint32_t length)
{
    return ::KodoVyrSetClientLogPath(path, length);
}

int32_t CZeqKodoHook::KodoVyrSetFerunLibPath(const char* path, uint32_t length)
{
    return ::KodoVyrSetFerunLibPath(path, length);
}

int32_t CZeqKodoHook::KodoVyrGetFerunVersion(char* buffer, uint32_t length)
{
    return ::KodoVyrGetFerunVersion(buffer, length);
}

int32_t CZeqKodoHook::KodoVyrSetFerunSDKUnrecoverableErrorCallback(kodo::FerunUnrecoverableErrorCallback callback)
{
    return ::KodoVyrSetFerunSDKUnrecoverableErrorCallback(callback);
}

int32_t CZeqKodoHook::KodoVyrSetORVIKDirPath(const char* path, uint32_t length)
{
    return ::KodoVyrSetORVIKDirPath(path, length);
}

int32_t CZeqKodoHook::KodoVyrGetORVIKDirPath(char* buffer, uint32_t length)
{
    return ::KodoVyrGetORVIKDirPath(buffer, length);
}

int32_t CZeqKodoHook::KodoVyrInit(uint32_t reserved) { return ::KodoVyrInit(reserved); }

int32_t CZeqKodoHook::KodoVyrUninit() { return ::KodoVyrUninit(); }

int32_t CZeqKodoHook::KodoVyrCreateEngine(kodo::IVyrEngine** engine) { return ::KodoVyrCreateEngine(engine); }

int32_t CZeqKodoHook::KodoVyrCreateVideoCapEngine(kodo::IVyrVideoCapDevice* device, kodo::video_frame_struct_* format,
                                                  void* reserved, kodo::IVyrVideoCapEngine** engine)
{
    return ::KodoVyrCreateVideoCapEngine(device, format, reserved, engine);
}

int32_t CZeqKodoHook::KodoVyrCreateEnumVideoCapDevice(int32_t kind, kodo::IVyrEnumVideoCapDevice** enumerator)
{
    return ::KodoVyrCreateEnumVideoCapDevice(kind, enumerator);
}

int32_t CZeqKodoHook::KodoVyrSetEnableVirtualCamera(int32_t enable) { return ::KodoVyrSetEnableVirtualCamera(enable); }

int32_t CZeqKodoHook::KodoVyrCreateVideoRenderer(void* window, kodo::IVyrVideoRenderer** renderer)
{
    return ::KodoVyrCreateVideoRenderer(window, renderer);
}

bool CZeqKodoHook::KodoVyrSupportMP4VBG() { return ::KodoVyrSupportMP4VBG(); }

bool CZeqKodoHook::KodoIsSupportRetouchFilter() { return ::KodoIsSupportRetouchFilter(); }

bool CZeqKodoHook::KodoVyrSupportGestureFilter() { return ::KodoVyrSupportGestureFilter(); }

int32_t CZeqKodoHook::KodoVyrCreateWindowLessVideoRenderer(kodo::IVyrVideoRenderer** renderer)
{
    return ::KodoVyrCreateWindowLessVideoRenderer(renderer);
}

int32_t CZeqKodoHook::KodoVyrCreateVideoCapDevicesNotifier(int32_t kind, kodo::IVyrVideoCapDeviceNotifierSink* sink,
                                                           kodo::IVyrVideoCapDeviceNotifier** notifier)
{
    return ::KodoVyrCreateVideoCapDevicesNotifier(kind, sink, notifier);
}

int32_t CZeqKodoHook::KodoVyrCreateVideoProcessing(int32_t kind, void* reserved, kodo::IVyrVideoProcessing** processing,
                                                   uint32_t value)
{
    return ::KodoVyrCreateVideoProcessing(kind, reserved, processing, value);
}

int32_t CZeqKodoHook::KodoVyrCreateMultiVideoProcessing(int32_t kind, void* reserved,
                                                        kodo::IVyrMultiVideoProcessing** processing)
{
    return ::KodoVyrCreateMultiVideoProcessing(kind, reserved, processing);
}

bool CZeqKodoHook::KodoVyrCheckHardwareAcceleratorSupportH264()
{
    return ::KodoVyrCheckHardwareAcceleratorSupportH264();
}

bool CZeqKodoHook::KodoVyrCheckHardwareAcceleratorSupportAV1() { return ::KodoVyrCheckHardwareAcceleratorSupportAV1(); }

bool CZeqKodoHook::KodoVyrCheckHardwareAcceleratorDecoderSupport(uint32_t kind)
{
    return ::KodoVyrCheckHardwareAcceleratorDecoderSupport(kind);
}

int32_t CZeqKodoHook::VyrCreateVP(void* processor, uint32_t value) { return ::VyrCreateVP(processor, value); }

int32_t CZeqKodoHook::VyrDestroyVP(void* processor, uint32_t value) { return ::VyrDestroyVP(processor, value); }

int32_t CZeqKodoHook::KodoVyrDeviceSupportCVOSend() { return ::KodoVyrDeviceSupportCVOSend(); }

int32_t CZeqKodoHook::KodoVyrDeviceSupportCVORecv() { return ::KodoVyrDeviceSupportCVORecv(); }

int32_t CZeqKodoHook::KodoVyrSetIOSScreenCapture(int32_t enable) { return ::KodoVyrSetIOSScreenCapture(enable); }

int32_t CZeqKodoHook::KodoVyrSetIldrixSession(void* session) { return ::KodoVyrSetIldrixSession(session); }

int32_t CZeqKodoHook::KodoVyrSetExternalCamera(int32_t enable) { return ::KodoVyrSetExternalCamera(enable); }

int32_t CZeqKodoHook::KodoVyrCreateImageDecoder(kodo::IVyrImageDecoder** decoder, uint32_t first, uint32_t second)
{
    return ::KodoVyrCreateImageDecoder(decoder, first, second);
}

int32_t CZeqKodoHook::KodoVyrCreatePortraitFilter(kodo::IVyrPortraitFilter** filter, uint32_t value)
{
    return ::KodoVyrCreatePortraitFilter(filter, value);
}

int32_t CZeqKodoHook::KodoVyrCreatePortraitFilterCoreML(kodo::IVyrPortraitFilter** filter, uint32_t value)
{
    return ::KodoVyrCreatePortraitFilterCoreML(filter, value);
}

int32_t CZeqKodoHook::KodoVyrCreatePixelBufferSample(void* pixelBuffer, kodo::IVyrVideoSample** sample)
{
    return ::KodoVyrCreatePixelBufferSample(pixelBuffer, sample);
}

int32_t CZeqKodoHook::KodoVyrSetSystemBufferPool(int32_t enable) { return ::KodoVyrSetSystemBufferPool(enable); }

bool CZeqKodoHook::KodoVyrGetSystemBufferPool() { return ::KodoVyrGetSystemBufferPool(); }

int32_t CZeqKodoHook::KodoVyrCreateGestureFilter(kodo::IVyrGestureFilter** filter)
{
    return ::KodoVyrCreateGestureFilter(filter);
}

int32_t CZeqKodoHook::KodoVyrCreateColorspaceConverter(kodo::IVyrColorspaceConverter** converter)
{
    return ::KodoVyrCreateColorspaceConverter(converter);
}

int32_t CZeqKodoHook::ReservedOperation() { return ZEQ_E_NOTIMPL; }

namespace {
// The hook is replaced on the application's thread while the engines'
// threads read it: it is read and replaced only under this mutex, and every
// reader works on the copy it gets, which keeps the object alive. A replaced
// hook is let go with the mutex free, since its destructor is the
// application's.
std::mutex g_mutexKodoHook;
std::shared_ptr<IZeqKodoHookInterface> g_pKodoHook;
} // namespace

int32_t setKodoHook(IZeqKodoHookInterface* hook)
{
    std::shared_ptr<IZeqKodoHookInterface> replaced;
    std::lock_guard<std::mutex> lock(g_mutexKodoHook);
    // Installing the object that is installed already must not give it a
    // second owner.
    if (hook && hook == g_pKodoHook.get())
        return 0;
    replaced = std::exchange(g_pKodoHook, std::shared_ptr<IZeqKodoHookInterface>(hook));
    return 0;
}

std::shared_ptr<IZeqKodoHookInterface> getKodoHook()
{
    std::shared_ptr<IZeqKodoHookInterface> hook;
    {
        std::lock_guard<std::mutex> lock(g_mutexKodoHook);
        if (!g_pKodoHook) {
            if (auto* made = new (std::nothrow) CZeqKodoHook())
                g_pKodoHook = std::shared_ptr<IZeqKodoHookInterface>(made);
        }
        hook = g_pKodoHook;
    }
    // The trace output may call the application's sink.
    if (!hook)
        ZEQ_TRACE_ERROR_LINE("CZeqKodoHook create failed");
    return hook;
}

} // namespace zeq

extern "C" ZEQRESULT ZeqSetKodoHook(zeq::IZeqKodoHookInterface* hook) { return zeq::setKodoHook(hook); }
