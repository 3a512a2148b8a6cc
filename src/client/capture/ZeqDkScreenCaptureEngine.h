#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ZeqAtomicFrameSize.h"
#include "ZeqMediaEventNotifier.h"
#include "ZeqUnknown.h"
#include "ZeqVideoDelivererSet.h"
#include "corekit/mutex.h"
#include "corekit/thread.h"
#include "trackvault/ZeqConfigHelper.h"
#include "zeq/IZeqDkScreenCaptureEngineDeliverer.h"
#include "zeq/IZeqScreenCaptureEngine.h"
#include "zeq/ZeqShareFramework.h"

namespace kodo {
class IVyrVideoDeliverer;
class IVyrVideoSample;
}

namespace zeq {

// The screen-capture engine of one local screen-share track. It owns at
// most one capturer of the screen-capture framework, remembers every
// capturer setting so that a new capturer (every Stop destroys the old one)
// gets the same settings, and hands capture targets to the capturer that
// exists. It is the capturer's sink.
class CZeqDkScreenCaptureEngine : public CZeqUnknown,
                                  public CZeqMediaEventNotifier<IZeqScreenCaptureEngine>,
                                  public IShareCaptureEngineSink,
                                  public zeqStore::ZeqConfigHelper {
public:
    explicit CZeqDkScreenCaptureEngine(IZeqDkScreenCaptureEngineDeliverer* pDeliverer);
    ~CZeqDkScreenCaptureEngine() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqExternalCaptureEngine
    ZEQRESULT SetExternalInputter(ZeqMediaType eMediaType, IZeqExternalInputter* pInputter) override;
    ZEQRESULT Start() override;
    ZEQRESULT Stop() override;
    ZEQRESULT Pause() override;
    ZEQRESULT Resume() override;
    ZEQRESULT GetCapturerStatus(ZeqExternalCapturerStatus& status) override;

    // IZeqScreenCaptureEngine: capture targets and capturer settings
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
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction) override;

    // IShareCaptureEngineSink
    void OnCaptureDisplaySizeChanged(TAVSize& size) override;
    void OnCapturedWindowChanged(long* windows, uint32_t count) override;
    void OnCaptureStatusChanged(SHARE_CAPTURE_ENGINE_STATUS status) override;
    void OnCaptureData(IShareFrame* frame, TAVRect& rcUpdate) override;
    void OnError(int32_t code) override;
    void OnCapturePositionChanged(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void OnCaptureEvent(ZeqShareCaptureEvent event, int32_t data, void* detail) override;
    void OnSharedWindowAddedByCapturer(long window) override;
    void OnSharedWindowRemovedByCapturer(long window) override;

    // Modes 0 and 1 become what the system supports; others stay.
    static ZeqScreenCaptureMode CorrectDefaultCaptureMode(ZeqScreenCaptureMode eMode);

    // The pause of one round of the capturer lock's polling; tests put in
    // one that counts rounds. A null function restores the real sleep.
    using SleepFunction = void (*)(uint32_t milliseconds);
    static void SetPollingSleep(SleepFunction sleep);

    // Makes the capturer when there is none (share type 0 is refused),
    // adds `pSource` when given and replays the stored settings. The
    // framework's result of the addition, unmapped (0 without a source).
    [[nodiscard]] ZEQRESULT _CreateScreenCapturer(ZeqShareType eShareType, IShareSource* pSource);
    ZEQRESULT _DestroyScreenCapturer();
    ZEQRESULT _SetShareEngineConfig();
    ZEQRESULT _ClearShareEngineConfig();

    // The framework source behind a library source, with a reference for
    // the caller; null when there is none.
    [[nodiscard]] IShareSource* GetIScreenSource(IZeqScreenSource* pSource);

    // Share configuration and notifications.
    // Keeps a copy of one share configuration value for the capturers made
    // later (not an id with bit 30 set; at most 1000 values).
    [[nodiscard]] ZEQRESULT _AddOneShareEngineConfig(ZeqShareConfigOption eOption, void* pValue, uint32_t uSize);
    // One observer call per payload kind, with this engine first.
    void _OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver, const std::vector<long>& windows);
    void _OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver, ZeqExternalCapturerStatus status);
    void _OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver, _tagSize& size);
    void _OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver, _tagRect& rect);
    void _OnScreenCapturerEvent(IZeqScreenCaptureEngineEventObserver* pObserver, uint32_t errorCode);

private:
    // One stored share configuration value.
    struct ShareEngineConfigEntry {
        ZeqShareConfigOption eOption;
        uint8_t* pValue;
        uint32_t uSize;
    };

    // Takes m_mutexCapturer for the polling operations: tries, and while a
    // capturer exists sleeps a round and tries again; false (nothing held)
    // once no capturer exists.
    [[nodiscard]] bool PollCapturerLock();
    // Takes "zeq_share_capturer_cb" once, with m_mutexCapturer held.
    void TakeCallbackThread();
    // Hands one stored option to the capturer (m_mutexCapturer held).
    void SetCapturerOption(int32_t id, void* value, uint32_t size);
    // The operation of a target that needs a capturer: makes one of
    // `eCreate` when there is none (0: makes none), then calls `call` on it.
    template <class Call>
    [[nodiscard]] ZEQRESULT WithCapturer(ZeqShareType eCreate, Call&& call);
    // A setting that is stored first and then handed to the capturer.
    template <class Store, class Call>
    [[nodiscard]] ZEQRESULT StoreSetting(Store&& store, Call&& call);
    void DestroySourceEnumerator();

    // The frame road: converts one frame and hands it to the appended
    // deliverers, then to the owner.
    void DeliverCaptureDataToEncode(IShareFrame* frame, TAVRect& rcUpdate);
    // The frame's updated part as a sample with one reference for the
    // caller, or null; `extraStride` widens the rows of a copied sample.
    [[nodiscard]] kodo::IVyrVideoSample* ConvertIShareFrame2IVyrVideoSample(IShareFrame* frame, TAVRect& rcUpdate,
                                                                            uint32_t extraStride);
    [[nodiscard]] kodo::IVyrVideoSample* RepointBufferSample(ShareFrameBuffer* buffer, uint8_t* origin, bool cropped,
                                                             SHARE_FRAME_FORMAT format, int64_t cw, int64_t ch,
                                                             int64_t stride, uint32_t timestamp);
    [[nodiscard]] kodo::IVyrVideoSample* CopyFrameSample(const uint8_t* origin, int64_t span, SHARE_FRAME_FORMAT format,
                                                         int64_t cw, int64_t ch, int64_t stride, uint32_t extraStride,
                                                         uint32_t timestamp);

    IShareCaptureEngine* m_pIShareCaptureEngine = nullptr;
    std::atomic<bool> m_bCapturerValid{false};
    IZeqExternalInputter* m_pExternalInputter = nullptr;
    uint32_t m_uCaptureThreadCount = 0;
    // Read without a lock by GetCaptureFps and GetCaptureMaxFrameSize.
    std::atomic<uint32_t> m_uCaptureFps{5};
    CZeqAtomicFrameSize m_maxCaptureSize{2880, 1800};
    IShareSourceEnumerator* m_pIShareSourceEnumerator = nullptr;
    // Written by the framework's threads and by Stop, read without a lock.
    // Kept as one 8-byte aligned value so that every compiler makes the
    // atomic lock-free (a plain TAVSize is only 4-byte aligned).
    struct alignas(8) CaptureDisplaySize {
        TAVSize size;
    };
    std::atomic<CaptureDisplaySize> m_szCaptureDisplaySize{CaptureDisplaySize{TAVSize{0, 0}}};
    static_assert(std::atomic<CaptureDisplaySize>::is_always_lock_free, "the captured display size needs no lock");
    IZeqDkScreenCaptureEngineDeliverer* m_pDeliverer;
    ZeqScreenCaptureMode m_eCaptureMode = ZeqScreenCaptureMode_Default;
    int32_t m_iBackgroundColor = 40606;
    bool m_bCaptureCheckDup = false;
    bool m_bCapturerWindowBaseContent = false;
    bool m_bCapturerExcludeMenuBar = false;
    bool m_bDisableSystemAnimation = false;
    bool m_bCatchMagAPIException = true;
    int32_t m_iMagCapturerMaxExcludeWindowCount = 0;
    ZeqContentType m_eShareContentType = ZeqContentType_Text;
    // The appended deliverers with their intervals and delivery state.
    CZeqVideoDelivererSet m_deliverers;
    std::vector<ShareEngineConfigEntry> m_vecShareEngineConfig;
    corekit::CRkMutexThreadRecursive m_mutexShareEngineConfig;
    corekit::CRkMutexThreadRecursive m_mutexCapturer;
    // Taken under m_mutexCapturer, read by the framework's threads.
    std::atomic<corekit::IRkThread*> m_pCallbackThread{nullptr};
    // Guards m_pIShareSourceEnumerator for a whole source lookup; never held
    // together with m_mutexCapturer.
    std::mutex m_mutexSourceEnumerator;

    // Notifications wait in the shared callback thread's queue, which
    // outlives any one engine. Every queued notification holds this guard;
    // the destructor clears the engine pointer under the guard's mutex first
    // thing, so a notification that fires later does nothing. One that fires
    // takes a reference on the engine under the mutex and walks the
    // observers with the mutex free: an observer may wait for the thread
    // that releases the engine, and the other engines' notifications on the
    // shared thread do not wait behind a release.
    struct CallbackGuard {
        explicit CallbackGuard(CZeqDkScreenCaptureEngine* engine) : pEngine(engine) {}
        // The engine with one reference, or an empty holder once it is gone
        // or on its way out.
        [[nodiscard]] CZeqObjectRef<CZeqDkScreenCaptureEngine> Hold()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return HoldUnlessDestroying(pEngine);
        }
        std::mutex mutex;
        CZeqDkScreenCaptureEngine* pEngine;
    };
    // A capture event as it travels to the observers.
    struct CaptureEventPayload {
        ZeqShareCaptureEvent event;
        int32_t data;
        void* detail;
    };
    // Clears the guard and ends the configuration subscription; the first
    // step of the destructor.
    void EndNotifications();
    // Queues `payload` for the observers on the callback thread; lost when
    // there is no thread or its queue is missing.
    template <class Payload>
    void PostToObservers(Payload payload);
    // Calls every observer with `payload`, on this thread.
    template <class Payload>
    void FanOut(Payload& payload);
    void FanOutCaptureEvent(const CaptureEventPayload& payload);
    void OnShareableContentFilterSeqChanged(uint64_t sequence);

    std::shared_ptr<CallbackGuard> m_pCallbackGuard{std::make_shared<CallbackGuard>(this)};
    std::mutex m_mutexSubscription;
    int32_t m_iFilterSeqSubscription = 0;
    ZeqDirection m_eDirection{};
};

} // namespace zeq
