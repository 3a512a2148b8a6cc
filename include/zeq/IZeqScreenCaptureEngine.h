#pragma once
#include <cstdint>

#include "zeq/IZeqExternalCaptureEngine.h"
#include "zeq/IZeqScreenCaptureEngineEventObserver.h"
#include "zeq/IZeqScreenSource.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqShareFramework.h"

namespace kodo {
class IVyrVideoDeliverer;
}

namespace zeq {

class IZeqDkScreenCaptureEngineDeliverer;

// How the capturer grabs the screen; 0 and 1 are the default, which the
// engine corrects to what the system supports.
enum ZeqScreenCaptureMode : int32_t {
    ZeqScreenCaptureMode_Default = 0,
    ZeqScreenCaptureMode_Auto = 1,
};

// What is being shared, as the capturer tunes itself for it.
enum ZeqContentType : int32_t {
    ZeqContentType_Unknown = 0,
    ZeqContentType_Text = 1,
    ZeqContentType_Video = 2,
};

// How the video engine detected a content type; the values are the
// engine's own (1 its picture-difference detector).
enum ZeqShareContentDetectedMethod : int32_t {
    ZeqShareContentDetectedMethod_None = 0,
};

// The screen-capture engine of a local screen-share track
// (IID_IZeqScreenCaptureEngine): capture targets, capturer settings that
// survive the capturer, deliverers and observers.
class IZeqScreenCaptureEngine : public IZeqExternalCaptureEngine {
public:
    virtual ZEQRESULT AddScreenSource(IZeqScreenSource* pSource) = 0;
    virtual ZEQRESULT RemoveScreenSource(IZeqScreenSource* pSource) = 0;
    virtual ZEQRESULT SetCaptureMode(ZeqScreenCaptureMode eMode) = 0;
    virtual ZEQRESULT AddSharedWindow(void* window) = 0;
    virtual ZEQRESULT RemoveSharedWindow(void* window) = 0;
    virtual ZEQRESULT AddUnSharedWindow(void* window) = 0;
    virtual ZEQRESULT RemoveUnSharedWindow(void* window) = 0;
    virtual ZEQRESULT AddTesqaAnnotationWindow(void* window) = 0;
    virtual ZEQRESULT RemoveTesqaAnnotationWindow(void* window) = 0;
    virtual ZEQRESULT AddTesqaAnnotationWindowByClassName(const char* className) = 0;
    virtual ZEQRESULT RemoveTesqaAnnotationWindowByClassName(const char* className) = 0;
    virtual ZEQRESULT AddTesqaAnnotationProcess(uint32_t processId) = 0;
    virtual ZEQRESULT RemoveTesqaAnnotationProcess(uint32_t processId) = 0;
    virtual ZEQRESULT AddTransparentWindow(void* window) = 0;
    virtual ZEQRESULT RemoveTransparentWindow(void* window) = 0;
    virtual ZEQRESULT AddTransparentWindowByClassName(const char* className) = 0;
    virtual ZEQRESULT RemoveTransparentWindowByClassName(const char* className) = 0;
    virtual ZEQRESULT AddSharedProcess(uint32_t processId) = 0;
    virtual ZEQRESULT RemoveSharedProcess(uint32_t processId) = 0;
    virtual ZEQRESULT AddUnSharedProcess(uint32_t processId) = 0;
    virtual ZEQRESULT RemoveUnSharedProcess(uint32_t processId) = 0;
    virtual ZEQRESULT SelectSharedDisplay(unsigned long displayId) = 0;
    virtual ZEQRESULT SelectSharedDisplay(const char* displayName) = 0;
    virtual ZEQRESULT SetShareableContentFilterSeq(uint64_t sequence) = 0;
    virtual ZEQRESULT SelectSharedPortion(_tagRect rect) = 0;
    virtual ZEQRESULT StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo& info) = 0;
    virtual ZEQRESULT StopWaylandSharingSession(uint32_t session) = 0;
    virtual ZEQRESULT SelectWaylandSharingSession(uint32_t session) = 0;
    virtual ZEQRESULT IsDesktopSharing(bool& sharing) = 0;
    virtual ZEQRESULT IsApplicationShared(uint32_t processId, bool& shared) = 0;
    virtual ZEQRESULT IsWindowShared(void* window, bool& shared) = 0;
    virtual ZEQRESULT IsDisplayShared(unsigned long displayId, bool& shared) = 0;
    virtual ZEQRESULT GetSharedAppCount(uint32_t& count) = 0;
    virtual ZEQRESULT GetShareCapturerStatistics(_tagScreenShareCaptureStatistics& stats) = 0;
    virtual ZEQRESULT SetCaptureFps(uint32_t fps) = 0;
    virtual ZEQRESULT SetCaptureMaxFrameSize(uint32_t width, uint32_t height) = 0;
    virtual ZEQRESULT SetDeskCastBackgroundColor(int32_t colour) = 0;
    virtual uint32_t GetCaptureFps() = 0;
    virtual ZEQRESULT GetCaptureMaxFrameSize(uint32_t& width, uint32_t& height) = 0;
    virtual ZEQRESULT Refresh() = 0;
    virtual ZEQRESULT SetCaptureThreadCount(uint32_t count) = 0;
    virtual ZEQRESULT EnableCaptureCheckDup(bool enable) = 0;
    virtual ZEQRESULT EnableCapturerWindowBaseContent(bool enable) = 0;
    virtual ZEQRESULT EnableCapturerExcludeMenuBar(bool enable) = 0;
    virtual ZEQRESULT DisableSystemAnimation(bool disable) = 0;
    virtual ZEQRESULT EnableCatchMagAPIException(bool enable) = 0;
    virtual ZEQRESULT SetMagCapturerMaxExcludeWindowCount(int32_t count) = 0;
    virtual ZEQRESULT SetShareContentType(ZeqContentType eType) = 0;
    virtual ZEQRESULT ListenOnMacContentSharingPicker(bool enable) = 0;
    virtual ZEQRESULT AddObserver(IZeqScreenCaptureEngineEventObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqScreenCaptureEngineEventObserver* pObserver) = 0;
    virtual ZEQRESULT AppendVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer) = 0;
    virtual ZEQRESULT RemoveVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer) = 0;
    virtual ZEQRESULT ConfigVideoDeliverInterval(kodo::IVyrVideoDeliverer* pDeliverer, uint32_t intervalMs) = 0;
    virtual ZEQRESULT ForceKeyFrame() = 0;
    virtual ZEQRESULT CopySharedRegionForRemoteControl(void** region) = 0;
    virtual ZEQRESULT GetShareHostCrashReport(char* buffer, uint32_t size) = 0;
    virtual ZEQRESULT ShareEngineConfigOption(ZeqShareConfigOption eOption, void* pValue, uint32_t uSize) = 0;
    virtual ZEQRESULT GetShareCaptureEngineType(int& type) = 0;
    virtual ZEQRESULT GetShareableContentFilterSeq(uint64_t& sequence) = 0;
    virtual ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction) = 0;
};

// A new engine for `pDeliverer`, with one reference for the caller; never
// null. The deliverer must outlive the engine.
IZeqScreenCaptureEngine* ZeqCreateScreenCaptureEngine(IZeqDkScreenCaptureEngineDeliverer* pDeliverer);

// A new engine for pictures the application pushes (its
// IID_IZeqExternalInputter view takes them), with one reference for the
// caller; never null. The deliverer must outlive the engine.
IZeqScreenCaptureEngine* ZeqCreateScreenExternalCaptureEngine(IZeqDkScreenCaptureEngineDeliverer* pDeliverer);

} // namespace zeq
