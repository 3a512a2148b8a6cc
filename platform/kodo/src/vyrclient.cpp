// Entry points of the video engine stand-in. Start-up, paths and flags work;
// the capability queries answer "not supported"; the factories of engines,
// capturers and filters answer VYR_E_NOTIMPL until the library's video
// subsystems need them. Cameras, their enumerators and hot-plug notifiers
// live in video_cameras.cpp, capture engines in video_capture_engine.cpp, renderers in video_renderer.cpp, the
// colour-space converter and processing objects in video_processing.cpp,
// engine objects and their source channels in video_engine.cpp.
#include "kodo/vyrclient.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "corekit/testing.h"
#include "kodo/testing.h"

namespace {

std::atomic<int> g_initDepth{0};

struct EngineSettings {
    std::mutex mutex;
    std::string workPath;
    std::string dumpPath;
    std::string clientLogPath;
    std::string ferunLibPath;
    std::string orvikDirPath;
    uint32_t dumpFlag = 0;
    int32_t systemBufferPool = 0;
    kodo::FerunUnrecoverableErrorCallback ferunCallback = nullptr;
};

EngineSettings& Settings()
{
    static EngineSettings settings;
    return settings;
}

int32_t StorePath(std::string EngineSettings::*field, const char* path, uint32_t length)
{
    if (!path && length)
        return kodo::VYR_E_INVALIDARG;
    EngineSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.*field = path ? std::string(path, strnlen(path, length)) : std::string();
    return kodo::VYR_OK;
}

template <class T>
int32_t StoreSetting(T EngineSettings::*field, T value)
{
    EngineSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.*field = value;
    return kodo::VYR_OK;
}

template <class T>
int32_t NotMade(T** out)
{
    if (out)
        *out = nullptr;
    return kodo::VYR_E_NOTIMPL;
}

// The stand-in has no hardware encoder unless a test says so.
std::atomic<bool> g_hardwareH264{false};

} // namespace

extern "C" {

int32_t KodoVyrSetWorkPath(const char* path, uint32_t length)
{
    return StorePath(&EngineSettings::workPath, path, length);
}

int32_t KodoVyrSetDataDumpFlag(uint32_t flag) { return StoreSetting(&EngineSettings::dumpFlag, flag); }

int32_t KodoVyrSetDataDumpPath(const char* path, uint32_t length)
{
    return StorePath(&EngineSettings::dumpPath, path, length);
}

int32_t KodoVyrSetClientLogPath(const char* path, uint32_t length)
{
    return StorePath(&EngineSettings::clientLogPath, path, length);
}

int32_t KodoVyrSetFerunLibPath(const char* path, uint32_t length)
{
    return StorePath(&EngineSettings::ferunLibPath, path, length);
}

// The machine-learning SDK is not part of this stand-in.
int32_t KodoVyrGetFerunVersion(char* buffer, uint32_t length)
{
    if (buffer && length)
        buffer[0] = '\0';
    return kodo::VYR_E_NOTIMPL;
}

int32_t KodoVyrSetFerunSDKUnrecoverableErrorCallback(kodo::FerunUnrecoverableErrorCallback callback)
{
    return StoreSetting(&EngineSettings::ferunCallback, callback);
}

int32_t KodoVyrSetORVIKDirPath(const char* path, uint32_t length)
{
    return StorePath(&EngineSettings::orvikDirPath, path, length);
}

int32_t KodoVyrGetORVIKDirPath(char* buffer, uint32_t length)
{
    if (!buffer || length == 0)
        return kodo::VYR_E_INVALIDARG;
    EngineSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    if (settings.orvikDirPath.size() + 1 > length)
        return kodo::VYR_E_OUTOFMEMORY;
    std::memcpy(buffer, settings.orvikDirPath.c_str(), settings.orvikDirPath.size() + 1);
    return kodo::VYR_OK;
}

int32_t KodoVyrInit(uint32_t reserved)
{
    corekit::testing::RecordCall("kodo::KodoVyrInit(" + std::to_string(reserved) + ")");
    g_initDepth.fetch_add(1);
    return kodo::VYR_OK;
}

int32_t KodoVyrUninit()
{
    corekit::testing::RecordCall("kodo::KodoVyrUninit");
    int depth = g_initDepth.load();
    while (depth > 0) {
        if (g_initDepth.compare_exchange_weak(depth, depth - 1))
            return kodo::VYR_OK;
    }
    return kodo::VYR_E_NOTINIT;
}

bool KodoVyrSupportMP4VBG() { return false; }
bool KodoIsSupportRetouchFilter() { return false; }
bool KodoVyrSupportGestureFilter() { return false; }

int32_t KodoVyrCreateMultiVideoProcessing(int32_t, void*, kodo::IVyrMultiVideoProcessing** processing)
{
    return NotMade(processing);
}

bool KodoVyrCheckHardwareAcceleratorSupportH264() { return g_hardwareH264.load(); }
bool KodoVyrCheckHardwareAcceleratorSupportAV1() { return false; }
bool KodoVyrCheckHardwareAcceleratorDecoderSupport(uint32_t) { return false; }

int32_t VyrCreateVP(void*, uint32_t) { return kodo::VYR_E_NOTIMPL; }
int32_t VyrDestroyVP(void*, uint32_t) { return kodo::VYR_E_NOTIMPL; }

int32_t KodoVyrDeviceSupportCVOSend() { return 0; }
int32_t KodoVyrDeviceSupportCVORecv() { return 0; }

int32_t KodoVyrSetIOSScreenCapture(int32_t) { return kodo::VYR_E_NOTIMPL; }
int32_t KodoVyrSetIldrixSession(void*) { return kodo::VYR_E_NOTIMPL; }
int32_t KodoVyrSetExternalCamera(int32_t) { return kodo::VYR_E_NOTIMPL; }

int32_t KodoVyrCreatePixelBufferSample(void*, kodo::IVyrVideoSample** sample) { return NotMade(sample); }

int32_t KodoVyrSetSystemBufferPool(int32_t enable) { return StoreSetting(&EngineSettings::systemBufferPool, enable); }

bool KodoVyrGetSystemBufferPool()
{
    EngineSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    return settings.systemBufferPool != 0;
}

} // extern "C"

namespace kodo {
namespace testing {
int InitDepth() { return g_initDepth.load(); }
void SetHardwareH264Support(bool supported) { g_hardwareH264.store(supported); }
} // namespace testing
} // namespace kodo
