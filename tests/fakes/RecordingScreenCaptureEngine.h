#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zeq/IZeqScreenCaptureEngine.h"

namespace zeqtest {
namespace capture_fakes {
using namespace zeq;

// A screen-capture engine that records the calls a track makes of it (as
// "Name(arguments)" for the calls with numbers) and answers `answer`. It
// lives on the test's stack: references are only counted.
class RecordingScreenCaptureEngine : public zeq::IZeqScreenCaptureEngine {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** out) override
    {
        *out = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    uint32_t GetRefCount() override { return refs; }
    ZEQRESULT SetExternalInputter(ZeqMediaType eMediaType, IZeqExternalInputter* pInputter) override
    {
        (void)pInputter;
        (void)eMediaType;
        Record("SetExternalInputter");
        return answer;
    }
    ZEQRESULT Start() override
    {
        Record("Start");
        return answer;
    }
    ZEQRESULT Stop() override
    {
        Record("Stop");
        return answer;
    }
    ZEQRESULT Pause() override
    {
        Record("Pause");
        return answer;
    }
    ZEQRESULT Resume() override
    {
        Record("Resume");
        return answer;
    }
    ZEQRESULT GetCapturerStatus(ZeqExternalCapturerStatus& eStatus) override
    {
        (void)eStatus;
        Record("GetCapturerStatus");
        return answer;
    }
    ZEQRESULT AddScreenSource(IZeqScreenSource* pSource) override
    {
        (void)pSource;
        Record("AddScreenSource");
        return answer;
    }
    ZEQRESULT RemoveScreenSource(IZeqScreenSource* pSource) override
    {
        (void)pSource;
        Record("RemoveScreenSource");
        return answer;
    }
    ZEQRESULT SetCaptureMode(ZeqScreenCaptureMode eMode) override
    {
        Record(std::string("SetCaptureMode(") + std::to_string(static_cast<long long>(eMode)) + ")");
        return answer;
    }
    ZEQRESULT AddSharedWindow(void* window) override
    {
        Record("AddSharedWindow(" + std::to_string(reinterpret_cast<uintptr_t>(window)) + ")");
        return answer;
    }
    ZEQRESULT RemoveSharedWindow(void* window) override
    {
        Record("RemoveSharedWindow(" + std::to_string(reinterpret_cast<uintptr_t>(window)) + ")");
        return answer;
    }
    ZEQRESULT AddUnSharedWindow(void* window) override
    {
        Record("AddUnSharedWindow(" + std::to_string(reinterpret_cast<uintptr_t>(window)) + ")");
        return answer;
    }
    ZEQRESULT RemoveUnSharedWindow(void* window) override
    {
        Record("RemoveUnSharedWindow(" + std::to_string(reinterpret_cast<uintptr_t>(window)) + ")");
        return answer;
    }
    ZEQRESULT AddTesqaAnnotationWindow(void* window) override
    {
        (void)window;
        Record("AddTesqaAnnotationWindow");
        return answer;
    }
    ZEQRESULT RemoveTesqaAnnotationWindow(void* window) override
    {
        (void)window;
        Record("RemoveTesqaAnnotationWindow");
        return answer;
    }
    ZEQRESULT AddTesqaAnnotationWindowByClassName(const char* className) override
    {
        (void)className;
        Record("AddTesqaAnnotationWindowByClassName");
        return answer;
    }
    ZEQRESULT RemoveTesqaAnnotationWindowByClassName(const char* className) override
    {
        (void)className;
        Record("RemoveTesqaAnnotationWindowByClassName");
        return answer;
    }
    ZEQRESULT AddTesqaAnnotationProcess(uint32_t processId) override
    {
        (void)processId;
        Record("AddTesqaAnnotationProcess");
        return answer;
    }
    ZEQRESULT RemoveTesqaAnnotationProcess(uint32_t processId) override
    {
        (void)processId;
        Record("RemoveTesqaAnnotationProcess");
        return answer;
    }
    ZEQRESULT AddTransparentWindow(void* window) override
    {
        (void)window;
        Record("AddTransparentWindow");
        return answer;
    }
    ZEQRESULT RemoveTransparentWindow(void* window) override
    {
        (void)window;
        Record("RemoveTransparentWindow");
        return answer;
    }
    ZEQRESULT AddTransparentWindowByClassName(const char* className) override
    {
        (void)className;
        Record("AddTransparentWindowByClassName");
        return answer;
    }
    ZEQRESULT RemoveTransparentWindowByClassName(const char* className) override
    {
        (void)className;
        Record("RemoveTransparentWindowByClassName");
        return answer;
    }
    ZEQRESULT AddSharedProcess(uint32_t processId) override
    {
        Record(std::string("AddSharedProcess(") + std::to_string(static_cast<long long>(processId)) + ")");
        return answer;
    }
    ZEQRESULT RemoveSharedProcess(uint32_t processId) override
    {
        Record(std::string("RemoveSharedProcess(") + std::to_string(static_cast<long long>(processId)) + ")");
        return answer;
    }
    ZEQRESULT AddUnSharedProcess(uint32_t processId) override
    {
        Record(std::string("AddUnSharedProcess(") + std::to_string(static_cast<long long>(processId)) + ")");
        return answer;
    }
    ZEQRESULT RemoveUnSharedProcess(uint32_t processId) override
    {
        Record(std::string("RemoveUnSharedProcess(") + std::to_string(static_cast<long long>(processId)) + ")");
        return answer;
    }
    ZEQRESULT SelectSharedDisplay(unsigned long displayId) override
    {
        Record("SelectSharedDisplay(" + std::to_string(displayId) + ")");
        return answer;
    }
    ZEQRESULT SelectSharedDisplay(const char* displayName) override
    {
        (void)displayName;
        Record("SelectSharedDisplay");
        return answer;
    }
    ZEQRESULT SetShareableContentFilterSeq(uint64_t sequence) override
    {
        (void)sequence;
        Record("SetShareableContentFilterSeq");
        return answer;
    }
    ZEQRESULT SelectSharedPortion(_tagRect rect) override
    {
        (void)rect;
        Record("SelectSharedPortion");
        return answer;
    }
    ZEQRESULT StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo& info) override
    {
        (void)info;
        Record("StartWaylandSharingSession");
        return answer;
    }
    ZEQRESULT StopWaylandSharingSession(uint32_t session) override
    {
        (void)session;
        Record("StopWaylandSharingSession");
        return answer;
    }
    ZEQRESULT SelectWaylandSharingSession(uint32_t session) override
    {
        (void)session;
        Record("SelectWaylandSharingSession");
        return answer;
    }
    ZEQRESULT IsDesktopSharing(bool& sharing) override
    {
        (void)sharing;
        Record("IsDesktopSharing");
        return answer;
    }
    ZEQRESULT IsApplicationShared(uint32_t processId, bool& shared) override
    {
        (void)shared;
        (void)processId;
        Record("IsApplicationShared");
        return answer;
    }
    ZEQRESULT IsWindowShared(void* window, bool& shared) override
    {
        (void)shared;
        (void)window;
        Record("IsWindowShared");
        return answer;
    }
    ZEQRESULT IsDisplayShared(unsigned long displayId, bool& shared) override
    {
        (void)shared;
        (void)displayId;
        Record("IsDisplayShared");
        return answer;
    }
    ZEQRESULT GetSharedAppCount(uint32_t& count) override
    {
        (void)count;
        Record("GetSharedAppCount");
        return answer;
    }
    ZEQRESULT GetShareCapturerStatistics(_tagScreenShareCaptureStatistics& stats) override
    {
        (void)stats;
        Record("GetShareCapturerStatistics");
        return answer;
    }
    ZEQRESULT SetCaptureFps(uint32_t fps) override
    {
        Record(std::string("SetCaptureFps(") + std::to_string(static_cast<long long>(fps)) + ")");
        return answer;
    }
    ZEQRESULT SetCaptureMaxFrameSize(uint32_t width, uint32_t height) override
    {
        Record("SetCaptureMaxFrameSize(" + std::to_string(width) + "," + std::to_string(height) + ")");
        return answer;
    }
    ZEQRESULT SetDeskCastBackgroundColor(int32_t colour) override
    {
        (void)colour;
        Record("SetDeskCastBackgroundColor");
        return answer;
    }
    uint32_t GetCaptureFps() override
    {
        (void)Record("GetCaptureFps");
        return 0;
    }
    ZEQRESULT GetCaptureMaxFrameSize(uint32_t& width, uint32_t& height) override
    {
        (void)height;
        (void)width;
        Record("GetCaptureMaxFrameSize");
        return answer;
    }
    ZEQRESULT Refresh() override
    {
        Record("Refresh");
        return answer;
    }
    ZEQRESULT SetCaptureThreadCount(uint32_t count) override
    {
        (void)count;
        Record("SetCaptureThreadCount");
        return answer;
    }
    ZEQRESULT EnableCaptureCheckDup(bool enable) override
    {
        Record(std::string("EnableCaptureCheckDup(") + std::to_string(static_cast<long long>(enable)) + ")");
        return answer;
    }
    ZEQRESULT EnableCapturerWindowBaseContent(bool enable) override
    {
        Record(std::string("EnableCapturerWindowBaseContent(") + std::to_string(static_cast<long long>(enable)) + ")");
        return answer;
    }
    ZEQRESULT EnableCapturerExcludeMenuBar(bool enable) override
    {
        Record(std::string("EnableCapturerExcludeMenuBar(") + std::to_string(static_cast<long long>(enable)) + ")");
        return answer;
    }
    ZEQRESULT DisableSystemAnimation(bool disable) override
    {
        Record(std::string("DisableSystemAnimation(") + std::to_string(static_cast<long long>(disable)) + ")");
        return answer;
    }
    ZEQRESULT EnableCatchMagAPIException(bool enable) override
    {
        Record(std::string("EnableCatchMagAPIException(") + std::to_string(static_cast<long long>(enable)) + ")");
        return answer;
    }
    ZEQRESULT SetMagCapturerMaxExcludeWindowCount(int32_t count) override
    {
        Record(std::string("SetMagCapturerMaxExcludeWindowCount(") + std::to_string(static_cast<long long>(count)) +
               ")");
        return answer;
    }
    ZEQRESULT SetShareContentType(ZeqContentType eType) override
    {
        Record(std::string("SetShareContentType(") + std::to_string(static_cast<long long>(eType)) + ")");
        return answer;
    }
    ZEQRESULT ListenOnMacContentSharingPicker(bool enable) override
    {
        (void)enable;
        Record("ListenOnMacContentSharingPicker");
        return answer;
    }
    ZEQRESULT AddObserver(IZeqScreenCaptureEngineEventObserver* pObserver) override
    {
        (void)pObserver;
        Record("AddObserver");
        return answer;
    }
    ZEQRESULT RemoveObserver(IZeqScreenCaptureEngineEventObserver* pObserver) override
    {
        (void)pObserver;
        Record("RemoveObserver");
        return answer;
    }
    ZEQRESULT AppendVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer) override
    {
        (void)pDeliverer;
        Record("AppendVideoDeliverer");
        return answer;
    }
    ZEQRESULT RemoveVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer) override
    {
        (void)pDeliverer;
        Record("RemoveVideoDeliverer");
        return answer;
    }
    ZEQRESULT ConfigVideoDeliverInterval(kodo::IVyrVideoDeliverer* pDeliverer, uint32_t intervalMs) override
    {
        (void)intervalMs;
        (void)pDeliverer;
        Record("ConfigVideoDeliverInterval");
        return answer;
    }
    ZEQRESULT ForceKeyFrame() override
    {
        Record("ForceKeyFrame");
        return answer;
    }
    ZEQRESULT CopySharedRegionForRemoteControl(void** region) override
    {
        (void)region;
        Record("CopySharedRegionForRemoteControl");
        return answer;
    }
    ZEQRESULT GetShareHostCrashReport(char* buffer, uint32_t size) override
    {
        (void)size;
        (void)buffer;
        Record("GetShareHostCrashReport");
        return answer;
    }
    ZEQRESULT ShareEngineConfigOption(ZeqShareConfigOption eOption, void* pValue, uint32_t uSize) override
    {
        (void)uSize;
        (void)pValue;
        (void)eOption;
        Record("ShareEngineConfigOption");
        return answer;
    }
    ZEQRESULT GetShareCaptureEngineType(int& type) override
    {
        Record("GetShareCaptureEngineType");
        type = shareType;
        return typeAnswer.value_or(answer);
    }
    ZEQRESULT GetShareableContentFilterSeq(uint64_t& sequence) override
    {
        (void)sequence;
        Record("GetShareableContentFilterSeq");
        return answer;
    }
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction) override
    {
        Record("InitZeqConfig(" + std::to_string(callId) + "," + std::to_string(static_cast<int>(sessionType)) + "," +
               std::to_string(direction) + ")");
        return answer;
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    // The calls whose text begins with `prefix`.
    std::vector<std::string> CallsOf(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& call : Calls())
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }

    std::atomic<uint32_t> refs{0};
    ZEQRESULT answer = ZEQ_S_OK;
    // What GetShareCaptureEngineType answers: 4 a window; its result when
    // set (ZEQ_S_FALSE: the engine has no capturer), `answer` otherwise.
    int shareType = 0;
    std::optional<ZEQRESULT> typeAnswer;

private:
    int Record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
        return 0;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
};

} // namespace capture_fakes
using capture_fakes::RecordingScreenCaptureEngine;
} // namespace zeqtest
