#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ZeqLocalVideoTrackBase.h"
#include "ZeqObjectRef.h"
#include "corekit/mutex.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoCapEngineSink.h"
#include "kodo/IVyrVideoProcessingNotifySink.h"
#include "kodo/IVyrVideoProvider.h"
#include "trackvault/ZeqConfigHelper.h"
#include "zeq/IZeqDkScreenCaptureEngineDeliverer.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/IZeqMediaSyncController.h"
#include "zeq/IZeqMediaSyncObject.h"
#include "zeq/IZeqScreenCaptureEngine.h"
#include "zeq/IZeqScreenCaptureEngineEventObserver.h"
#include "zeq/ZeqShareTrackRecords.h"

namespace zeqStore {
class ITrackvaultEntity;
}

namespace zeq {

// The largest frame the capture engine may deliver, by the maximum sharing
// video quality (0 to 3).
struct ShareMaxCaptureSize {
    uint32_t width;
    uint32_t height;
};
extern const ShareMaxCaptureSize ShareMaxCaptureSizeTable[4];
// The row of a quality; a quality beyond the table reads its last row.
[[nodiscard]] const ShareMaxCaptureSize& ShareMaxCaptureSizeOf(uint32_t quality);

// What the encode control is asked for and answers (source-channel
// parameter 7): the track fills the source type, the channel the rest.
struct _tagShareSourceInfoQuery {
    uint32_t sourceType;
    int32_t width;
    int32_t height;
    float fps;
};
static_assert(sizeof(_tagShareSourceInfoQuery) == 16, "source information records are 16 bytes");

// The screen-share send track. Its frames come from a screen-capture engine
// (or a camera-capture engine when a camera is shared), go through a
// processing object of the video engine into the send layer's source
// channel, which encodes and sends them.
//
// Threads: options, events and the life cycle run on the application's
// thread; the encoder's and the capture engine's callbacks on the engines'
// threads. The capture-limit routine runs on all of them and takes no lock:
// what it reads and writes is atomic. m_SyncMutex guards the sync
// controller, m_captureEventLock the handling of a capture-engine event,
// m_mutexProcessor the processing object pointer (for its read alone); no two of
// them are held together. The send layer's source channel is read only
// through SourceChannel(), which holds m_mutexChannel shared for the read
// alone, so that an UnInit on another thread cannot free it under a caller.
class CZeqLocalScreenShareTrackNew : public CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>,
                                     public IZeqDkScreenCaptureEngineDeliverer,
                                     public IZeqScreenCaptureEngineEventObserver,
                                     public kodo::IVyrVideoProcessingNotifySink,
                                     public kodo::IVyrVideoCapEngineSink,
                                     public IZeqMediaSyncObject {
    using SendLayer = CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>;

public:
    CZeqLocalScreenShareTrackNew();
    ~CZeqLocalScreenShareTrackNew() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaTrack
    // Events 0 and 4 have follow-ups here (ZeqLocalScreenShareTrackNewEvents.cpp).
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize) override;
    // The share track's options (ZeqLocalScreenShareTrackNewOptions.cpp,
    // 134 and 135 in ZeqLocalScreenShareTrackNewLimits.cpp); the rest go to
    // the send layer.
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    // Stops and lets go of the capture engine, the send layer's engine
    // objects, the observer groups, the sync controller and the statistics
    // entity. Always 0; safe any number of times.
    ZEQRESULT UnInit() override;
    // The track's configuration binding and its two subscriptions
    // (ZeqLocalScreenShareTrackNewLifeCycle.cpp).
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType, ZeqDirection eDirection) override;

    // The send layer's own: the capture engine, the observer groups and the
    // send layer's engine objects; state 2 when all of them are there.
    ZEQRESULT Init(uint32_t callId) override;
    // Start and stop the capture pipeline: capture engine, processing
    // object, the link to the source channel and the kept targets.
    ZEQRESULT StartCapture() override;
    ZEQRESULT StopCapture() override;

    // IZeqScreenShareTrack and IZeqLocalScreenShareTrack
    ZEQRESULT GetStatistics(_tagScreenShareStatistics& statistics, bool reset) override;
    ZEQRESULT GetStatisticsOthers(_tagScreenShareStatistics& statistics) override;
    using SendLayer::GetStatistics;
    using SendLayer::GetStatisticsOthers;
    // Reading back the share's settings and engine values
    // (ZeqLocalScreenShareTrackNewOptionQueries.cpp); the rest go to the
    // send layer.
    ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    // The statistics entity of kind 2 for the track's call id
    // (ZeqLocalScreenShareTrackNewStatistics.cpp).
    ZEQRESULT CreateTrackvaultEntity() override;
    ZEQRESULT PrepareForStart() override;
    ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) override;
    ZEQRESULT CopySharedRegionForRemoteControl(void** region) override;
    ZEQRESULT GetShareHostCrashReport(char* buffer, uint32_t size) override;

    // The video layer's renderer hooks.
    ZEQRESULT appendVideoRender(void* render) override;
    ZEQRESULT removeVideoRender(void* render) override;
    ZEQRESULT OnExternalRenderSizeChanged(int x, int y, int width, int height, void* render) override;

    // The default codec and encoder layers (ZeqLocalScreenShareTrackNewCodec.cpp).
    ZEQRESULT CreateDefaultVideoCodec() override;
    ZEQRESULT GetDefaultSourceConfig(kodo::st_VyrSourceConfigParams& config) override;

    // The send layer's constants.
    uint32_t GetSourceType() override;
    uint32_t GetExternalCodecType() override;
    uint32_t GetVideoTrackType() override;

    // IZeqLocalScreenSource
    ZEQRESULT AddScreenSource(IZeqScreenSource* pSource) override;
    ZEQRESULT RemoveScreenSource(IZeqScreenSource* pSource) override;
    ZEQRESULT IsDesktopSharing(bool& sharing) override;
    ZEQRESULT IsApplicationShared(uint32_t processId, bool& shared) override;
    ZEQRESULT IsWindowShared(void* window, bool& shared) override;
    ZEQRESULT IsDisplayShared(unsigned long displayId, bool& shared) override;
    ZEQRESULT GetSharedAppCount(uint32_t& count) override;

    // IZeqScreenCaptureEngineEventObserver
    ZEQRESULT OnCaptureStatusChanged(IZeqMediaEventNotifier* notifier, ZeqExternalCapturerStatus status) override;
    ZEQRESULT OnCaptureDisplaySizeChanged(IZeqMediaEventNotifier* notifier, _tagSize& size) override;
    ZEQRESULT OnError(IZeqMediaEventNotifier* notifier, ZEQRESULT code) override;
    ZEQRESULT OnCapturePositionChanged(IZeqMediaEventNotifier* notifier, int32_t x, int32_t y, int32_t width,
                                       int32_t height) override;
    ZEQRESULT OnCapturedWindowChanged(IZeqMediaEventNotifier* notifier, int64_t* windows, uint32_t count) override;
    ZEQRESULT OnCaptureEvent(IZeqMediaEventNotifier* notifier, ZeqShareCaptureEvent event, int32_t data,
                             void* detail) override;

    // IZeqDkScreenCaptureEngineDeliverer
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample* sample) override;

    // kodo::IVyrVideoProcessingNotifySink
    int32_t OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo* info) override;
    int32_t DisableDenoise(bool bDisable) override;
    int32_t OnTransferSceneChangeType(int32_t type) override;

    // kodo::IVyrVideoSourceChannelNotifySink: the encoder's feedback, on
    // the engine's notification thread (ZeqLocalScreenShareTrackNewFeedback.cpp).
    int32_t OnSourceParameterChanged(unsigned long channel, unsigned long kind, unsigned long value) override;
    int32_t OnCaptureParameterChanged(kodo::VyrCameraCapability capability) override;
    int32_t OnNotifyAV1RGBEncoding(bool bRGBEncoding) override;
    int32_t OnNotifyVideoEncoderBitrateInfo(unsigned long dwInstantBitrate, unsigned long dwAverageBitrate) override;
    int32_t OnNotifyIDRInfo(unsigned long dwIDRReqNum, unsigned long dwIDRSentNum, int reserved) override;
    int32_t OnVideoSourceChannelError(uint32_t error, uint32_t detail) override;
    // The sharing performance control (ZeqLocalScreenShareTrackNewPerformance.cpp):
    // the channel's load report, stamped on arrival with the clock of the
    // content change point, and the report's own form with its time point.
    int32_t OnNewShareDpcStatus(int32_t status) override;
    int32_t OnNewShareDpcStatus(uint32_t status, uint64_t timePoint);
    int32_t OnNotifyResDownChangeInfo(unsigned int uScrMaxFS, unsigned int uActualMaxFS, int32_t eDownType) override;
    // Content detection (ZeqLocalScreenShareTrackNewContent.cpp): a detected
    // type, and the engine's once-a-second ask for the detection delays.
    int32_t OnVideoContentTypeChanged(int32_t type, uint64_t detectionTimeMs, int32_t method) override;
    int32_t OnMqeInfoUpdate(void* info) override;

    // IZeqMediaSyncObject
    ZEQRESULT GetSyncPriority(int32_t& priority) override;
    ZEQRESULT SetSyncSource(bool bSyncSource) override;
    ZEQRESULT SetSyncController(IZeqMediaSyncController* pController) override;

    // kodo::IVyrVideoCapEngineSink
    int32_t OnStarted(kodo::IVyrVideoCapDevice* device, int result, long long value) override;
    int32_t OnCaptureResolutionChanged(unsigned long width, unsigned long height) override;
    int32_t OnCaptureFPSChanged(unsigned long fps) override;
    int32_t OnCaptureVideoTypeChanged(ZeqVideoRawType type) override;
    int32_t OnCameraRuntimeDie(kodo::IVyrVideoCapDevice* device, unsigned int reason) override;
    int32_t OnNotifyGLRenderError(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnCameraNoAuth(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnCameraErrorEvicted(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnCaptureStartTime(unsigned long time) override;
    int32_t OnCameraProperty(kodo::tagCameraProperty* property) override;
    int32_t OnCapturePhotoOutput(kodo::IVyrVideoSample* sample) override;
    int32_t OnHWEncoderError(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnCameraResume(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnSetCameraCapability(const char* first, unsigned int firstLength, const char* second,
                                  unsigned int secondLength) override;
    int32_t OnGetCameraCapablity(const char* text, unsigned int length, unsigned int value) override;
    int32_t OnCameraCapabilityComplete(const _tagZeqResultEx& result) override;

protected:
    // A share-engine configuration given while no capture engine is live:
    // the value is an owned copy.
    struct PendingShareEngineConfig {
        ZeqShareConfigOption eOption;
        std::unique_ptr<uint8_t[]> pValue;
        uint32_t uSize;
    };
    // Queues a copy of an option 186 value for the next capture engine;
    // ZEQ_E_OUTOFMEMORY when the copy or its place could not be had.
    [[nodiscard]] ZEQRESULT KeepPendingShareEngineConfig(const ZeqShareTrackOptionData& data);

    // Makes the capture engine (the external-input one when
    // m_bExternalCapturer is set) and gives it the track's settings. A
    // capture engine already there is stopped and let go first.
    [[nodiscard]] ZEQRESULT _CreateScreenCapturer();
    // Stops and lets go of the capture engine. Always 0.
    ZEQRESULT _DestroyScreenCapturer();
    // The processing object, its link to the source channel and the kept
    // targets for a capture about to start.
    [[nodiscard]] ZEQRESULT _InitScreenCapturer();
    // Lets go of the processing object and its link.
    ZEQRESULT _FinitScreenCapturer();
    // A frame from the capture engine on its way into the processing object
    // (ZeqLocalScreenShareTrackNewDelivery.cpp).
    [[nodiscard]] ZEQRESULT _DeliverImage(kodo::IVyrVideoSample* sample);
    // A new frame of width x height with the picture centred and the rest
    // zero, one reference for the caller; null when none is needed or none
    // can be made.
    [[nodiscard]] kodo::IVyrVideoSample* CropIVyrVideoSample2Landscape(kodo::IVyrVideoSample* sample, int32_t width,
                                                                       int32_t height);
    // Bytes per pixel of the packed types 7 to 18; 0 for any other.
    [[nodiscard]] static uint32_t _GetOnePointBytes(ZeqVideoRawType type);
    // The two configuration callbacks.
    void OnScreenMaxCaptureFpsConfig(const zeqStore::ZeqConfigEvent& event);
    void OnPresenterOverlayStateConfig(const zeqStore::ZeqConfigEvent& event);
    // Whether the screen (not a camera) is the shared source.
    [[nodiscard]] bool _isScreenCapturer();
    // Brings the capture engine's size and frame rate in line with what the
    // encoder wants (ZeqLocalScreenShareTrackNewLimits.cpp).
    void _UpdateMaxFrameSizeFpsToCapture(bool bSize, bool bFps);
    [[nodiscard]] bool _IsDisableCaptureDownsample();
    [[nodiscard]] int32_t _UpdateSetCaptureFps(int32_t fps);
    // Tells the encode control the source size and maximum frame rate.
    void _UpdateEncodeControlSourceInfo(int32_t width, int32_t height, int32_t fpsMax);
    // The encoder's largest layer: on the video pipeline the capture is
    // held to it.
    void OnEncodeDimensionsChanged(int32_t width, int32_t height);
    // Hands the subscribed streams to the source channel and the engine's
    // answer byte of each back into the caller's record.
    [[nodiscard]] ZEQRESULT _UpdateVideoSubscribeStream(_tagVideoSubscribeMultiStream* pStreams);
    // Switches between the text and the video pipeline.
    void _UpdateShareOverVideoPipeline(bool bShareOverVideo);
    // Applies a content type; the encoder is told only when asked.
    void _UpdateZeqContentType(ZeqContentType eType, bool bUpdateEncoder);
    // A detected type through the middle state, or applied at once.
    int32_t _VideoContentTypeChangedByMiddleState(ZeqContentType eType);
    int32_t _VideoContentTypeChangedNoMiddleState(ZeqContentType eType, uint64_t detectionTimeMs,
                                                  ZeqShareContentDetectedMethod eMethod);
    // The capture mode that suits a content type.
    void _switchCapturerPolicy(ZeqContentType eType);
    // The presenter overlay's hint to the encoder.
    void _UpdateZeqContentTypePreferred(ZeqContentType eType);
    // The track's own handling of a share configuration value.
    [[nodiscard]] ZEQRESULT _HandleZeqShareTrackOptionData(ZeqShareTrackOptionData& data);
    // The capture engine's share type (4 a window); 0 without an engine or
    // an answer.
    [[nodiscard]] int32_t GetShareCaptureEngineType();

    // The capture engine, one reference. The application's thread replaces
    // it (the external inputter and the switch back) while the engines'
    // threads use it: it is read and replaced only under
    // m_mutexScreenCapturer, and a reader works on the reference
    // ScreenCapturer() hands out, never on the member.
    [[nodiscard]] CZeqObjectRef<IZeqScreenCaptureEngine> ScreenCapturer();
    using SourceChannelRef = CZeqObjectRef<kodo::IVyrVideoSourceChannel>;
    // The send layer's source channel, one reference. UnInit, on any
    // application thread, takes it out under m_mutexChannel and gives it
    // back to the engine while control calls on other threads and the
    // engines' callbacks may still use it: they read it only through here
    // (the lock is held for the read alone) and work on the reference,
    // which keeps the channel alive until they are done.
    [[nodiscard]] SourceChannelRef SourceChannel()
    {
        return ReferSourceChannel({m_mutexChannel, m_pVideoSourceChannel});
    }
    std::mutex m_mutexScreenCapturer;
    // Set from UnInit to the next Init: an engine made meanwhile on another
    // thread is not put in place, so that none reports to a track whose
    // source channel goes.
    bool m_bCapturerClosed = false;
    void CloseScreenCapturer(bool closed);
    // Puts `engine` (whose reference the track takes over) in place and
    // hands back the one it replaces (`engine` itself while closed).
    [[nodiscard]] CZeqObjectRef<IZeqScreenCaptureEngine> ExchangeScreenCapturer(IZeqScreenCaptureEngine* engine);
    // Stops a replaced engine and ends its events to the track.
    void TearDownScreenCapturer(CZeqObjectRef<IZeqScreenCaptureEngine> engine);
    IZeqScreenCaptureEngine* m_pScreenCapturer = nullptr;
    std::vector<void*> m_vecSharedWindows;
    std::vector<void*> m_vecUnSharedWindows;
    std::vector<PendingShareEngineConfig> m_vecPendingShareEngineConfig;
    std::vector<uint32_t> m_vecSharedProcesses;
    std::vector<uint32_t> m_vecUnSharedProcesses;
    // Chosen on one application thread, replayed by a start on another.
    std::atomic<unsigned long> m_uSharedDisplayId{0xFFFFFFFF};
    // The sizes and frame rates of the capture-limit routine; written on
    // the application's and the engines' threads.
    std::atomic<int32_t> m_nSourceWidth{0};
    std::atomic<int32_t> m_nSourceHeight{0};
    std::atomic<int32_t> m_nFPS{5};
    std::atomic<int32_t> m_nFPSMax{5};
    std::atomic<int32_t> m_nNormalShareCaptureMaxFps{5};
    std::atomic<int32_t> m_nSourceDownSampleMinHeight{0};
    std::atomic<int32_t> m_nSourceDownSampleMaxHeight{0};
    std::atomic<int32_t> m_nEncodeMaxW{0};
    std::atomic<int32_t> m_nEncodeMaxH{0};
    std::atomic<int32_t> m_nCaptureRequireW{0};
    std::atomic<int32_t> m_nCaptureRequireH{0};
    std::atomic<int32_t> m_nCaptureMaxFS{0};
    uint32_t m_uMaxResolution = 0;
    uint32_t m_uResDownScrMaxFS = 0;
    uint32_t m_uResDownActualMaxFS = 0;
    bool m_bAdjustResolutionByUplink = false;
    std::atomic<uint32_t> m_uMaxSharingVideoQuality{0};
    // The camera source's capture rate and its counters: the camera's
    // thread writes them, the statistics read them on the application's.
    std::atomic<uint32_t> m_uCameraCaptureFps{5};
    std::atomic<uint32_t> m_uCameraFrameInterval{200};
    std::atomic<uint32_t> m_uCameraCapturedFrames{0};
    std::atomic<uint32_t> m_uCameraFramesTime{0};
    std::string m_strCameraDeviceUniqueId;
    // The engines' threads ask whether a camera is shared (the capture
    // limits): the engine and whether an id is chosen are atomic.
    std::atomic<kodo::IVyrVideoCapEngine*> m_pVideoCapEngine{nullptr};
    std::atomic<bool> m_bCameraDeviceChosen{false};
    kodo::IVyrVideoCapDevice* m_pCameraCapDevice = nullptr;
    std::atomic<ZeqScreenCaptureMode> m_eZeqScreenCaptureMode{ZeqScreenCaptureMode_Default};
    bool m_bDisableCaptureDownsample = false;
    int32_t m_iScreenCodecMode = 1;
    std::atomic<bool> m_bShareOverVideoPipeline{false};
    std::recursive_mutex m_SyncMutex;
    IZeqMediaSyncController* m_pSyncController = nullptr;
    std::atomic<bool> m_bSyncSource{false};
    bool m_bCaptureCheckDup = false;
    bool m_bCapturerWindowBaseContent = false;
    bool m_bDisableSystemAnimation = false;
    bool m_bCapturerExcludeMenuBar = false;
    bool m_bCatchMagAPIException = true;
    int32_t m_iMagCapturerMaxExcludeWindowCount = 0;
    std::atomic<ZeqContentType> m_eZeqContentType{ZeqContentType_Text};
    std::atomic<ZeqContentType> m_eLastDetectedContentType{ZeqContentType_Text};
    std::atomic<int32_t> m_shareAutoDetectionState{3};
    std::atomic<bool> m_bExternalCapturer{false};
    std::atomic<bool> m_bEnableAutoContentTypeDetect{false};
    std::atomic<bool> m_bEnableAutoContentMiddleState{false};
    bool m_bUsingAIContentDetect = false;
    bool m_bUsingAIOCR = false;
    // Set by option calls that may come on several application threads.
    CZeqRelaxedAtomic<int32_t> m_nTemporalLayerNum{0};
    CZeqRelaxedAtomic<int32_t> m_nAV1EncoderSpeed{-1};
    // Content detection and the dynamic performance control.
    std::atomic<int32_t> m_newShareDpcTextFps{0};
    std::atomic<int32_t> m_nShareDpcMaxFps{0};
    std::atomic<bool> m_syncTextDpcToVideo{false};
    std::atomic<int32_t> m_newShareDpcVideoLevel{ZeqVideoQualityType_360P};
    std::atomic<uint32_t> m_newShareDpcUpActionCnt{0};
    std::atomic<uint32_t> m_newShareDpcDownActionCnt{0};
    std::atomic<uint64_t> m_contentChangePoint{0};
    // The largest delay from a detection to its application since the last
    // snapshot, that detection's type and method.
    std::atomic<uint32_t> m_uShareContentDetected2ApplyDelayMax{0};
    std::atomic<ZeqContentType> m_eShareContentDetectedType{ZeqContentType_Unknown};
    std::atomic<int32_t> m_eShareContentDetectedMethod{0};
    // The content-detection delay snapshot: bits 32-63 the largest delay
    // in ms, 16-23 that detection's content type, 0-7 its method.
    std::atomic<uint64_t> m_uMqeContentDetectInfo{0};
    std::atomic<uint32_t> m_uSourceResolution{0};
    int32_t m_eCaptureStatus = 0;
    uint32_t m_uCaptureUiEvent = 0;
    // The evaluated bandwidth of the last uplink report.
    std::atomic<uint32_t> m_uUplinkStatValue{0};
    corekit::CRkMutexThreadRecursive m_captureEventLock;
    // Guards the processing object pointer, for its read and replacement
    // alone: the frame path works on a reference of its own, so that a Stop
    // from the application's transport, on the frame's thread, lets go of
    // the object while the frame is still inside it, and no lock is held
    // while the frame goes on to the encoder and the transport.
    corekit::CRkMutexThreadRecursive m_mutexProcessor;
    using ProcessorRef = CZeqObjectRef<kodo::IVyrVideoProcessing>;
    // The processing object with one reference, or an empty holder.
    [[nodiscard]] ProcessorRef Processor();
    // Puts `processor` (whose reference the track takes over) in place and
    // hands back the one it replaces.
    [[nodiscard]] ProcessorRef ExchangeProcessor(kodo::IVyrVideoProcessing* processor);
    zeqStore::ITrackvaultEntity* m_pTrackvaultEntity = nullptr;
    // The last stream subscription, as option 18 saved it.
    _tagVideoSubscribeMultiStream m_stVideoSubscribeMultiStream{};

    // ---- share sources, capture-engine events and the camera source ----
public:
    ZEQRESULT ConfigVideoRenderMinInterval(void* render, uint32_t interval) override;
    // A new captured size: the encode control hears of it, nobody else.
    void OnCaptureDimensionsChanged(int32_t width, int32_t height);

protected:
    // Tells the source channel whether its content detection may run; the
    // caller holds m_captureEventLock.
    void _UpdateCaptureContentAutoDetectionStatus();
    // Selects the camera of that unique id; 0, or ZEQ_S_FALSE when no
    // camera has it.
    [[nodiscard]] ZEQRESULT _SetCameraCaptureDevice(const std::string& id);
    // The camera device of that unique id with one reference, or null.
    [[nodiscard]] kodo::IVyrVideoCapDevice* _searchForVyrCaptureDevice(const std::string& id);
    // Camera capture engine -> camera processing object -> source channel.
    [[nodiscard]] ZEQRESULT _InitCameraCapturer();
    // Takes the camera chain apart and forgets the camera. Always 0.
    ZEQRESULT _FinitCameraCapturer();
    // Adds the whole seconds since the last update to the frame estimate.
    void _updateCameraCapatureFrames();
    // Set while m_pVideoProcessor is the camera chain's own, so that a
    // camera finish never takes a screen capture's object away.
    bool m_bCameraProcessorOwned = false;

private:
    // Hands one event to the application's observers of O: ZEQ_E_POINTER
    // without an observer manager, ZEQ_E_FAIL without a group of O.
    template <class O, class F>
    [[nodiscard]] ZEQRESULT PassOnToObservers(const char* where, F&& fn);
    // The track itself, as the notifier view of the events it raises.
    [[nodiscard]] IZeqMediaEventNotifier* SelfNotifier();
    // The camera capture engine with the track's frame rate given and
    // started.
    void StartCameraEngine(kodo::IVyrVideoCapEngine* engine, kodo::IVyrVideoProcessing* processor);
    // A camera set-up step failed: state 5, its line, its result.
    [[nodiscard]] ZEQRESULT CameraStartFailed(const char* what, ZEQRESULT result, bool withResult);
    // The processing object's input record of a share: a 1920 x 1080
    // picture of `rawType` at `fps`, the fixed layout values and `last`.
    [[nodiscard]] static kodo::VyrVideoProcessingInput ShareProcessingInput(uint32_t rawType, float fps, uint32_t last);

private:
    // Ends the two configuration subscriptions, if any.
    void EndConfigSubscriptions();
    // Hands every kept target to the capture engine.
    [[nodiscard]] ZEQRESULT ReplayCaptureTargets(IZeqScreenCaptureEngine* engine);
    // Empties the kept targets after a capture.
    void ClearCaptureTargets();
    // The processing object's deliverer host, with one reference, or null.
    [[nodiscard]] kodo::IVyrVideoProvider* ProcessorProvider(kodo::IVyrVideoProcessing* processor);
    int32_t m_iScreenMaxCaptureFpsSubscription = 0;
    int32_t m_iPresenterOverlaySubscription = 0;

    [[nodiscard]] ZEQRESULT NotImplemented(const char* operation);
    [[nodiscard]] int32_t NotImplementedSink(const char* operation);
    [[nodiscard]] ZEQRESULT SetDownSampleHeight(ZeqTrackOption option, void* pValue, uint32_t uSize);
    // Options of encoding and content detection.
    [[nodiscard]] bool ShareOptionValid(const char* name, const void* pValue, uint32_t uSize, uint32_t uRequired);
    [[nodiscard]] ZEQRESULT MissingChannel(const char* name);
    [[nodiscard]] ZEQRESULT SetFlagParam(kodo::IVyrVideoSourceChannel& channel, const char* name, int32_t param,
                                         bool flag, const char* failureText);
    // A parameter whose value is a 32-bit number given as data.
    [[nodiscard]] ZEQRESULT SetDataParam(kodo::IVyrVideoSourceChannel& channel, const char* name, int32_t param,
                                         int32_t data, const char* failureText);
    [[nodiscard]] ZEQRESULT SetEncodeConfiguration(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetEncodeMaxCapabilityOption(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetMultiStreamSubscribe(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetHardwareEncoderOption(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetAV1Switch(ZeqTrackOption option, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetLandscapeForceOption(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCVOOption(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetMaxPayloadSize(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetShareSpcFpsInfo(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetNewShareDpcStatus(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetContentDetection(ZeqTrackOption option, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetTemporalLayerNum(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetAV1EncoderSpeed(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetHighFidelityHfps(void* pValue, uint32_t uSize);
    // Options of capture targets and capturer settings
    // (ZeqLocalScreenShareTrackNewTargets.cpp); false when `option` is none
    // of them.
    [[nodiscard]] bool SetCaptureOption(ZeqTrackOption option, void* pValue, uint32_t uSize, ZEQRESULT& result);
    [[nodiscard]] ZEQRESULT SetCapturePause(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetWindowTarget(ZeqTrackOption option, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetProcessTarget(ZeqTrackOption option, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetDisplayTarget(ZeqTrackOption option, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCapturerFlag(ZeqTrackOption option, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCapturerNumber(ZeqTrackOption option, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetScreenCodeMode(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetSourceInfo(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetSharedPortion(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetShareOption(void* pValue, uint32_t uSize);
    void ApplyPipelineLimits(bool bSize, bool bFps);
    // The share configuration values the track applies
    // (ZeqLocalScreenShareTrackNewShareConfig.cpp).
    [[nodiscard]] ZEQRESULT ApplyCaptureMaxFS(int32_t maxFS);
    [[nodiscard]] ZEQRESULT ApplyMaxSharingVideoQuality(uint32_t quality);
    [[nodiscard]] ZEQRESULT SwitchToBuiltInCapturer(bool bSwitch);
    [[nodiscard]] ZEQRESULT ApplyMaxResolution(uint32_t resolution);
    void ApplyNormalLimits(bool bSize, bool bFps);
    // The encoder's frame-rate limit; 0 for none or without a channel.
    [[nodiscard]] int32_t ReadEncoderFpsLimit();

    // Option read-back and statistics
    // (ZeqLocalScreenShareTrackNewOptionQueries.cpp,
    // ZeqLocalScreenShareTrackNewStatistics.cpp).
    // Whether the performance control could take a step down or up now.
    [[nodiscard]] bool _GetNewShareDpcCanDown();
    [[nodiscard]] bool _GetNewShareDpcCanUp();

protected:
    // The performance control's steps and tables
    // (ZeqLocalScreenShareTrackNewPerformance.cpp).
    [[nodiscard]] ZEQRESULT _SetNewShareDpcContextForVideo(uint32_t ttlMbs, bool bIsUpGrade, int32_t& level,
                                                           int32_t& fps);
    [[nodiscard]] ZEQRESULT _SetNewShareDpcContextForText(uint32_t fps, bool bIsUpGrade);
    // Why a performance step or check may not run now; false with its trace.
    [[nodiscard]] bool _NewShareDpcAllowed(const char* who, uint64_t elapsed, IZeqScreenCaptureEngine* engine);
    [[nodiscard]] bool _DisableAV1ForDpc();
    [[nodiscard]] int32_t _NewShareDpcVideoStep(IZeqScreenCaptureEngine& engine, uint32_t status, bool up,
                                                int32_t fpsFromCapture, int32_t fpsFromStat);
    [[nodiscard]] int32_t _NewShareDpcTextStep(uint32_t status, bool up, int32_t fpsFromCapture, int32_t fpsFromStat);

private:
    [[nodiscard]] bool ShareReadValid(const char* name, const void* pValue, uint32_t uSize, uint32_t uRequired);
    [[nodiscard]] ZEQRESULT GetEncodeConfiguration(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetMultiStreamSubscribe(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetCaptureStatus(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetCaptureStartAsync(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetCaptureMode(void* pValue, uint32_t uSize);
    void FillStreamSummary(_tagScreenShareStatistics& statistics);
    void FillCaptureStatistics(_tagScreenShareStatistics& statistics);
    void FillEncoderFigures(_tagScreenShareStatistics& statistics);
    void FillContentDetection(_tagScreenShareStatistics& statistics);
};

} // namespace zeq
