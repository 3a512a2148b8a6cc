#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "ZeqAtomicFrameSize.h"
#include "ZeqMediaEventNotifier.h"
#include "ZeqUnknown.h"
#include "ZeqVideoDelivererSet.h"
#include "zeq/IZeqDkScreenCaptureEngineDeliverer.h"
#include "zeq/IZeqScreenCaptureEngine.h"

namespace zeq {

// What every capture engine that is not backed by the screen-capture
// framework has in common: the owner's sink, the appended video-engine
// deliverers, the statistics, the stored frame rate and size, observers,
// and the answer of every operation the engine does not take up.
template <class Interface>
class CZeqDkScreenCaptureEngineBase : public CZeqUnknown, public CZeqMediaEventNotifier<Interface> {
public:
    explicit CZeqDkScreenCaptureEngineBase(IZeqDkScreenCaptureEngineDeliverer* pDeliverer);
    ~CZeqDkScreenCaptureEngineBase() override;

    // IZeqExternalCaptureEngine
    ZEQRESULT SetExternalInputter(ZeqMediaType eMediaType, IZeqExternalInputter* pInputter) override;
    ZEQRESULT Pause() override;
    ZEQRESULT Resume() override;
    ZEQRESULT GetCapturerStatus(ZeqExternalCapturerStatus& status) override;

    // IZeqScreenCaptureEngine
    ZEQRESULT AddScreenSource(IZeqScreenSource* pSource) override;
    ZEQRESULT RemoveScreenSource(IZeqScreenSource* pSource) override;
    ZEQRESULT SetCaptureMode(ZeqScreenCaptureMode eMode) override;
    ZEQRESULT AddSharedWindow(void* window) override;
    ZEQRESULT RemoveSharedWindow(void* window) override;
    ZEQRESULT AddUnSharedWindow(void* window) override;
    ZEQRESULT RemoveUnSharedWindow(void* window) override;
    ZEQRESULT AddTesqaAnnotationWindow(void* window) override;
    ZEQRESULT RemoveTesqaAnnotationWindow(void* window) override;
    ZEQRESULT AddTesqaAnnotationWindowByClassName(const char* className) override;
    ZEQRESULT RemoveTesqaAnnotationWindowByClassName(const char* className) override;
    ZEQRESULT AddTesqaAnnotationProcess(uint32_t processId) override;
    ZEQRESULT RemoveTesqaAnnotationProcess(uint32_t processId) override;
    ZEQRESULT AddTransparentWindow(void* window) override;
    ZEQRESULT RemoveTransparentWindow(void* window) override;
    ZEQRESULT AddTransparentWindowByClassName(const char* className) override;
    ZEQRESULT RemoveTransparentWindowByClassName(const char* className) override;
    ZEQRESULT AddSharedProcess(uint32_t processId) override;
    ZEQRESULT RemoveSharedProcess(uint32_t processId) override;
    ZEQRESULT AddUnSharedProcess(uint32_t processId) override;
    ZEQRESULT RemoveUnSharedProcess(uint32_t processId) override;
    ZEQRESULT SelectSharedDisplay(unsigned long displayId) override;
    ZEQRESULT SelectSharedDisplay(const char* displayName) override;
    ZEQRESULT SetShareableContentFilterSeq(uint64_t sequence) override;
    ZEQRESULT SelectSharedPortion(_tagRect rect) override;
    ZEQRESULT StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo& info) override;
    ZEQRESULT StopWaylandSharingSession(uint32_t session) override;
    ZEQRESULT SelectWaylandSharingSession(uint32_t session) override;
    ZEQRESULT IsDesktopSharing(bool& sharing) override;
    ZEQRESULT IsApplicationShared(uint32_t processId, bool& shared) override;
    ZEQRESULT IsWindowShared(void* window, bool& shared) override;
    ZEQRESULT IsDisplayShared(unsigned long displayId, bool& shared) override;
    ZEQRESULT GetSharedAppCount(uint32_t& count) override;
    ZEQRESULT GetShareCapturerStatistics(_tagScreenShareCaptureStatistics& stats) override;
    // Store without notifying; 0x46004001 for a zero rate, width or height.
    ZEQRESULT SetCaptureFps(uint32_t fps) override;
    ZEQRESULT SetCaptureMaxFrameSize(uint32_t width, uint32_t height) override;
    ZEQRESULT SetDeskCastBackgroundColor(int32_t colour) override;
    uint32_t GetCaptureFps() override;
    ZEQRESULT GetCaptureMaxFrameSize(uint32_t& width, uint32_t& height) override;
    ZEQRESULT Refresh() override;
    ZEQRESULT SetCaptureThreadCount(uint32_t count) override;
    ZEQRESULT EnableCaptureCheckDup(bool enable) override;
    ZEQRESULT EnableCapturerWindowBaseContent(bool enable) override;
    ZEQRESULT EnableCapturerExcludeMenuBar(bool enable) override;
    ZEQRESULT DisableSystemAnimation(bool disable) override;
    ZEQRESULT EnableCatchMagAPIException(bool enable) override;
    ZEQRESULT SetMagCapturerMaxExcludeWindowCount(int32_t count) override;
    ZEQRESULT SetShareContentType(ZeqContentType eType) override;
    ZEQRESULT ListenOnMacContentSharingPicker(bool enable) override;
    ZEQRESULT AddObserver(IZeqScreenCaptureEngineEventObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqScreenCaptureEngineEventObserver* pObserver) override;
    ZEQRESULT AppendVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer) override;
    ZEQRESULT RemoveVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer) override;
    ZEQRESULT ConfigVideoDeliverInterval(kodo::IVyrVideoDeliverer* pDeliverer, uint32_t intervalMs) override;
    ZEQRESULT ForceKeyFrame() override;
    ZEQRESULT CopySharedRegionForRemoteControl(void** region) override;
    ZEQRESULT GetShareHostCrashReport(char* buffer, uint32_t size) override;
    ZEQRESULT ShareEngineConfigOption(ZeqShareConfigOption eOption, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetShareCaptureEngineType(int& type) override;
    ZEQRESULT GetShareableContentFilterSeq(uint64_t& sequence) override;

protected:
    // One pass over the appended deliverers, each as its interval allows.
    void DoDeliverImage(kodo::IVyrVideoSample* sample) { m_deliverers.DoDeliverImage(sample); }
    // Calls OnCaptureEvent of every observer with this engine as notifier.
    void RaiseCaptureEvent(int32_t event, int32_t value);
    // The statistics of one frame: counted, and later its size.
    void ResetStatistics();
    void CountFrame();
    void RecordFrameSize(int32_t width, int32_t height);

    IZeqDkScreenCaptureEngineDeliverer* const m_pDeliverer;
    // Set and read on the application's threads.
    std::atomic<uint32_t> m_nMaxCaptureFps{0};
    CZeqAtomicFrameSize m_maxFrameSize{0, 0};

private:
    // Frames arrive on any thread: the record is written and read under
    // its own lock.
    std::mutex m_mutexStatistics;
    _tagScreenShareCaptureStatistics m_stStatistics{};
    CZeqVideoDelivererSet m_deliverers;
};

} // namespace zeq
