#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "ZeqEffectSlot.h"
#include "ZeqMediaTrackImp.h"
#include "ZeqObjectRef.h"
#include "ZeqVideoSendOptions.h"
#include "ZeqVideoSendSinks.h"
#include "ZeqVideoTrackImp.h"
#include "corekit/timer.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrFilterSinks.h"
#include "kodo/IVyrPortraitFilter.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrGestureFilter.h"
#include "kodo/IVyrVideoCapEngineSink.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoProcessingNotifySink.h"
#include "kodo/IVyrVideoRenderer.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"
#include "zeq/IZeqLocalVideoTrack.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqVideoDeviceTypes.h"

namespace zeqStore {
class ITrackvaultEntity;
}

namespace zeq {

class CCaptureInstance;

// The camera send track. It owns a video engine object, the engine's source
// channel (which encodes and sends into the RTP channel the session binds)
// and a video processor; the camera itself belongs to the process-wide camera
// assistant, which files the track's capture instance under the track's
// capture-engine sink. Teardown runs whatever state the track is in and may
// run any number of times.
//
// Threads: life-cycle calls run on the application's threads, the events on
// the session's and the application's, the sinks on the engine's (the source
// channel's notification thread, the capture and processing threads), the
// camera start of the capability event on thread 0 and the configuration
// reports on the configuration store's thread. The rules that keep them from
// deadlocking or touching freed state:
// - No lock of the track is held while it calls into the engine where the
//   call can wait for another thread (giving the source channel back waits
//   for a report under way, whose observers may call SetOption, GetOption or
//   SendEvent) or call back into the track. Every reader holds
//   m_mutexChannel shared only to read the channel and take a reference of
//   its own, and calls the channel after the hold is let go; UnInit holds
//   it exclusively only to take the channel out.
// - A shared hold is never taken twice on one thread (that is undefined and
//   deadlocks behind a waiting writer): no hold lasts across any call.
// - A pointer that another thread replaces (the source channel, the video
//   engine object, the codec, the portrait and gesture filters, the camera
//   device) is read under the lock that guards its replacement, with a
//   reference that the reader holds while it uses it: UnInit takes the
//   engine object out under m_mutexChannel with the channel, the codec is
//   the media layer's (HeldCodec).
// - Option calls on several application threads at once: the flags and
//   numbers they keep are relaxed atomics; a record of several fields (the
//   capture formats, the encode configuration, the identity) is read and
//   written whole under its lock.
// - Moving to another camera and putting effects on or off wait for the
//   capture thread (a stop, a detach, a deliverer's removal) and so run
//   with no lock held; one thread at a time does each, and a thread that
//   finds one under way leaves its request to it rather than wait.
// - The camera calls the track without a reference of its own: the track
//   leaves its camera in UnInit and, at the latest, when its last reference
//   goes, before its destruction begins. An event a callback posts holds a
//   reference, taken only while the track is not going.
class CZeqLocalVideoTrack : public CZeqVideoTrack<IZeqLocalVideoTrack>,
                            public kodo::IVyrVideoCapEngineSink,
                            public kodo::IVyrVideoSourceChannelNotifySink,
                            public kodo::IVyrVideoProcessingNotifySink,
                            public kodo::IVyrVideoGestureFilterSink,
                            public kodo::IVyrFerunFilterSink,
                            public corekit::CRkTimerWrapperIDSink {
    using VideoLayer = CZeqVideoTrack<IZeqLocalVideoTrack>;

public:
    CZeqLocalVideoTrack();
    ~CZeqLocalVideoTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;
    // The last reference went: the track leaves its camera before its
    // destruction begins (UnInit does too), since the camera calls its
    // owners without a reference of theirs.
    void OnReferenceDestory() override;

    // Called once by the engine's factory with the engine's call id. 0, or
    // the failure of the step that failed (state 5, nothing rolled back).
    ZEQRESULT Init(uint32_t callId);

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& eRole) override;
    ZEQRESULT SetTrackLabel(uint32_t uLabel) override;
    ZEQRESULT SetCodec(IZeqMediaCodec* pCodec) override;
    // Events 0, 2, 3, 4 and 10 go to the source channel, the rest to the
    // video layer (ZeqLocalVideoTrackEvents.cpp).
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize) override;
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT Start(bool bStartDevice) override;
    ZEQRESULT StartCaptureEngine() override;
    ZEQRESULT StopCaptureEngine() override;
    ZEQRESULT StartPlaybackEngine() override;
    ZEQRESULT StopPlaybackEngine() override;
    ZEQRESULT DisposeAudioUnit4IOS() override;
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool bStart) override;
    ZEQRESULT Stop() override;
    ZEQRESULT UnInit() override;
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType, ZeqDirection eDirection) override;

    // IZeqVideoTrack
    ZEQRESULT GetStatistics(_tagVideoStatistics& statistics, bool bReset) override;
    ZEQRESULT AddEffect(IZeqVideoEffect* pEffect) override;
    ZEQRESULT RemoveEffect(IZeqVideoEffect* pEffect) override;
    ZEQRESULT GetStatisticsOthers(_tagVideoStatistics& statistics) override;
    ZEQRESULT CreateTrackvaultEntity() override;

    // IZeqLocalVideoTrack
    ZEQRESULT SetCaptureDevice(IZeqMediaDevice* pDevice) override;
    ZEQRESULT GetCaptureDevice(IZeqMediaDevice** ppDevice) override;
    ZEQRESULT SetCaptureFormat(_tagVideoRawFormat* pFormat) override;
    ZEQRESULT GetCaptureFormat(_tagVideoRawFormat& format) override;
    ZEQRESULT AddObserver(IZeqMediaCaptureObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqMediaCaptureObserver* pObserver) override;
    ZEQRESULT AddObserver(IZeqRenderThreadObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqRenderThreadObserver* pObserver) override;
    ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) override;
    ZEQRESULT AddObserver(IZeqLocalVideoTrackObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqLocalVideoTrackObserver* pObserver) override;
    ZEQRESULT GetDriverVersion(_tagCaptureInfo* pInfo) override;
    ZEQRESULT TakePhoto() override;

    // The track layers.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* pRTPChannel) override;
    ZEQRESULT UpdateIdentityToInstances() override;
    ZEQRESULT CreateWindowRenderer(void* window, kodo::IVyrVideoRenderer** renderer) override;
    ZEQRESULT appendVideoRender(void* render) override;
    [[nodiscard]] static ZEQRESULT CameraAnswer(ZEQRESULT answer);
    ZEQRESULT removeVideoRender(void* render) override;
    ZEQRESULT OnExternalRenderSizeChanged(int x, int y, int width, int height, void* render) override;
    void OnEffectParamChange(ZeqVideoEffectType eType, void* pParam, int iSize) override;

    // kodo::IVyrVideoCapEngineSink (ZeqLocalVideoTrackSinks.cpp)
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

    // kodo::IVyrVideoSourceChannelNotifySink and
    // kodo::IVyrVideoProcessingNotifySink
    ZEQ_VIDEO_SEND_TRACK_SINKS()

    // kodo::IVyrVideoGestureFilterSink and kodo::IVyrFerunFilterSink (one
    // body for both gesture entries).
    int32_t OnGestureDetectionResult(kodo::eGestureType type) override;
    int32_t OnBrbResult(bool bBrb) override;
    int32_t OnEffectsStatusChanged(bool bAnyEffectActive) override;

    // corekit::CRkTimerWrapperIDSink
    void OnTimer(corekit::CRkTimerWrapperID* aId) override;

    // The bandwidths the source channel reported last.
    struct SourceBandwidth {
        uint32_t dwMaxBw;
        uint32_t dwMinBw;
        uint32_t dwMaxSubscribeBw;
    };
    [[nodiscard]] SourceBandwidth ReadSourceBandwidth() const;

    // ---- options: what the option setter keeps (for its tests) ----
    struct OptionMembers {
        bool bEnableFaceDetect;
        bool bEnableLipDetect;
        bool bForceEnableDataCallback;
        bool bVideoProcessorParam7;
        uint32_t uVideoResizeMethod;
        bool bEnableHardwareAccelerator;
        bool bEnableAV1;
        bool bEnalbeSimulcastAVC;
        bool bSendingData;
        uint32_t eVideoQualityType;
        int32_t iAV1EncoderSpeed;
        bool bAsyncStartCamera;
        bool bVideoFrameTimestampAdjustment;
        bool bEnableVideoStabilization;
        bool bLandscapeForce;
        bool bEnableCVO;
        bool bEnableUpdateCapParam;
        bool bEnableSelfPreviewHorizontalMirror;
        bool bEnableAdapFpsAdj;
        bool bEnable4KP;
        int32_t iCaptureFailCount;
        uint32_t uVideoBoostingMode;
        bool bEnableCscUseExternalVp;
        bool bEnableAdjustContrast;
    };
    // The encoded size and frame rate last reported.
    struct EncodedReport {
        uint32_t uiMaxEncWidth;
        uint32_t uiMaxEncHeight;
        uint32_t uiMaxEncFramerate;
    };
    [[nodiscard]] EncodedReport ReadEncodedReport() const;
    [[nodiscard]] OptionMembers ReadOptionMembers() const;
    [[nodiscard]] _tagVideoEncodeConfiguration ReadEncodeConfiguration() const;

private:
    [[nodiscard]] ZEQRESULT FailInit(ZEQRESULT result);
    [[nodiscard]] ZEQRESULT CreateEngineObjects();
    [[nodiscard]] ZEQRESULT CreateVideoProcessor();
    void ConfigureSourceChannel();
    void MakeDefaultCodec();
    // The capture instance the assistant holds for the track, with one
    // reference; null when none.
    [[nodiscard]] CCaptureInstance* QueryCaptureInstance();
    [[nodiscard]] CZeqObjectRef<CCaptureInstance> CaptureInstance();
    // Takes the track's capture instance off its camera, if it has one; no
    // capture callback reaches the track once this returned.
    void DetachCaptureInstance();
    // Gives the source channel back to the engine and lets the engine object
    // go: 0, or the engine's refusal.
    [[nodiscard]] ZEQRESULT ReleaseEngineObjects();
    // 0, or the camera's refusal to let the track's deliverer go.
    [[nodiscard]] ZEQRESULT UndoCaptureChain(CCaptureInstance* instance, kodo::IVyrVideoSourceChannel* channel);
    void DeleteStartCameraTimer();
    [[nodiscard]] ZEQRESULT NotImplemented(const char* operation);
    [[nodiscard]] int32_t NotImplementedSink() const;

    // ---- options (ZeqLocalVideoTrackOptions.cpp, ZeqLocalVideoTrackEncoderOptions.cpp) ----
    [[nodiscard]] ZEQRESULT CheckOptionValue(const char* name, const void* pValue, uint32_t uSize, uint32_t uRequired,
                                             ZEQRESULT nullResult = ZEQ_E_INVALIDARG);
    [[nodiscard]] bool HasOptionChannel(const char* name);
    // The shared option bodies with the track's texts, channel and codec.
    [[nodiscard]] CZeqVideoSendOptions SendOptions();
    // SetParams on the source channel; a failure is logged with `callText`
    // (when not null) and returned.
    [[nodiscard]] ZEQRESULT SetChannelParam(const char* name, const char* callText, int32_t param, int64_t value,
                                            void* data, uint32_t size);
    [[nodiscard]] ZEQRESULT SetProcessorOption(int32_t param, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetDetectOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetRenderOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetProcessorParamOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCidOption(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetForceDataCallback(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetRotationOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetImmersiveOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetEncoderOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetEncoderByte(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetSimulcastAVC(void* pValue, uint32_t uSize);
    // Sending, quality and performance (ZeqLocalVideoTrackSendOptions.cpp).
    [[nodiscard]] ZEQRESULT SetSendOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetVideoQuality(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetSendingData(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetAV1Speed(void* pValue, uint32_t uSize);
    // Capture format and frame rate (ZeqLocalVideoTrackCaptureOptions.cpp).
    [[nodiscard]] ZEQRESULT SetCaptureInstanceOption(kodo::VyrCapEngineOption id, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCaptureFormatOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCaptureFlag(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCVOOption(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetFormatSwitch(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetVideoStrategy(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetProcessingStrategy(void* pValue, uint32_t uSize);
    // Camera control (ZeqLocalVideoTrackCameraControl.cpp).
    [[nodiscard]] ZEQRESULT SetCameraControl(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCameraValue(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    void StoreEncodeConfiguration(const _tagVideoEncodeConfiguration& configuration);
    // Guards m_stEncodedParameter, which the option setter and the source
    // channel's reports both write.
    mutable std::mutex m_mutexEncodedParameter;

    // Owned outright; deleted by Stop and the destructor.
    corekit::CRkTimerWrapperID* m_pStartCameraTimer = nullptr;
    kodo::IVyrEngine* m_pEngine = nullptr;
    kodo::IVyrVideoSourceChannel* m_pVideoSourceChannel = nullptr;
    IZeqMediaDevice* m_pCapDevice = nullptr;
    // Written by the engine's thread, read by the events.
    std::atomic<uint32_t> m_dwMaxBw{0};
    std::atomic<uint32_t> m_dwMinBw{0};
    std::atomic<uint32_t> m_dwMaxSubscribeBw{0};
    CZeqRelaxedAtomic<bool> m_bSendingData{true};
    CZeqRelaxedAtomic<bool> m_bAsyncStartCamera{false};
    _tagVideoRawFormat m_stCaptureFormat{};
    _tagVideoRawFormat m_stCurrentCaptureFormat{};
    CZeqRelaxedAtomic<ZeqVideoQualityType> m_eVideoQualityType{static_cast<ZeqVideoQualityType>(4)};
    _tagVideoEncodeConfiguration m_stEncodedParameter{};
    // Written by the source channel's reports, cleared by Stop.
    std::atomic<uint32_t> m_uiMaxEncFramerate_STAT{0};
    std::atomic<uint32_t> m_uiMaxEncWidth_STAT{0};
    std::atomic<uint32_t> m_uiMaxEncHeight_STAT{0};
    CZeqRelaxedAtomic<bool> m_bVideoFrameTimestampAdjustment{false};
    CZeqRelaxedAtomic<bool> m_bEnableVideoStabilization{false};
    CZeqRelaxedAtomic<bool> m_bEnableHardwareAccelerator{false};
    CZeqRelaxedAtomic<bool> m_bEnableAV1{false};
    CZeqRelaxedAtomic<bool> m_bEnalbeSimulcastAVC{true};
    CZeqRelaxedAtomic<bool> m_bLandscapeForce{false};
    CZeqRelaxedAtomic<bool> m_bEnableCVO{false};
    CZeqRelaxedAtomic<bool> m_bEnableUpdateCapParam{true};
    CZeqRelaxedAtomic<bool> m_bEnableSelfPreviewHorizontalMirror{false};
    // Read by the portrait filter's effects-status report on its thread.
    std::atomic<bool> m_bPortraitEffectAdded{false};
    std::atomic<bool> m_bAnyVideoEffectActive{false};
    CZeqRelaxedAtomic<bool> m_bEnableAdapFpsAdj{false};
    CZeqRelaxedAtomic<bool> m_bEnable4KP{false};
    CZeqRelaxedAtomic<bool> m_bEnableCscUseExternalVp{false};
    // Replaced by AddEffect, RemoveEffect and UnInit under
    // m_mutexPortraitFilter; the other threads (the configuration store's
    // overlay report, the camera start on thread 0, Stop, GetOption) read it
    // through PortraitFilter().
    kodo::IVyrPortraitFilter* m_pPortraitFilter = nullptr;
    std::mutex m_mutexPortraitFilter;
    [[nodiscard]] CZeqObjectRef<kodo::IVyrPortraitFilter> PortraitFilter();
    void PutPortraitFilter(kodo::IVyrPortraitFilter* filter);
    // Takes the stored filter out with its reference.
    [[nodiscard]] kodo::IVyrPortraitFilter* TakePortraitFilter();
    // The filter of the portrait effect removed last, with one reference
    // while it is remembered: a filter made later at a freed one's address
    // would otherwise pass for it and miss its preparation. Used only by the
    // thread that has m_portraitSlot's turn.
    kodo::IVyrPortraitFilter* m_pLastPortraitFilter = nullptr;
    CZeqRelaxedAtomic<int32_t> m_iAV1EncoderSpeed{-1};
    // The engine's thread writes these, the application's reads them.
    std::atomic<int64_t> m_lShutter{-1};
    CZeqRelaxedAtomic<bool> m_bForceEnableDataCallback{false};
    CZeqRelaxedAtomic<bool> m_bVideoProcessorParam7{false};
    CZeqRelaxedAtomic<bool> m_bEnableFaceDetect{false};
    std::atomic<bool> m_bEnableMLFaceDetect{false};
    CZeqRelaxedAtomic<bool> m_bEnableLipDetect{false};
    std::atomic<bool> m_bCameraRetryAllowed{true};
    std::atomic<int32_t> m_iCaptureFailCount{0};
    CZeqRelaxedAtomic<bool> m_bEnableAdjustContrast{false};
    std::atomic<bool> m_bPresenterOverlayOn{false};
    // Replaced by AddEffect, RemoveEffect and UnInit under
    // m_mutexPortraitFilter; a camera start reads it through
    // GestureFilter().
    kodo::IVyrGestureFilter* m_pGestureFilter = nullptr;
    [[nodiscard]] CZeqObjectRef<kodo::IVyrGestureFilter> GestureFilter();
    void PutGestureFilter(kodo::IVyrGestureFilter* filter);
    [[nodiscard]] kodo::IVyrGestureFilter* TakeGestureFilter();
    std::atomic<bool> m_bGestureFilterAdded{false};
    // One thread at a time adds or removes the portrait effect and the
    // gesture filter; UnInit's release of the filters is left to one under
    // way (ZeqEffectSlot.h). The flags above follow them for the readers
    // that only look.
    CZeqEffectSlot m_portraitSlot{[this] { ReleasePortraitFilter(); }};
    CZeqEffectSlot m_gestureSlot{[this] { ReleaseGestureFilter(); }};
    CZeqRelaxedAtomic<uint32_t> m_uVideoResizeMethod{1};
    CZeqRelaxedAtomic<uint32_t> m_uVideoBoostingMode{0};
    // Made again by an identity change on any application thread, read by
    // GetStatistics and let go by UnInit: only under m_mutexEntity.
    zeqStore::ITrackvaultEntity* m_pTrackvaultEntity = nullptr;
    std::mutex m_mutexEntity;

    // ---- call configuration, capture device, format and codec ----
    // (ZeqLocalVideoTrackSetup.cpp, ZeqLocalVideoTrackDevice.cpp)
public:
    void OnPresenterOverlayStatus(uint32_t poStatus);

protected:
    // Encoded-frame hooks of renderer types 8 and 10: type 8 goes behind the
    // source channel's provider, the rest is ignored; both answer 0.
    ZEQRESULT appendExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type) override;
    ZEQRESULT removeExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type) override;

private:
    [[nodiscard]] ZEQRESULT GetDefaultCamera();
    void ChangeRTPDataHook(void* render, ZeqMediaExternalRenderTypeConfig type, bool add);
    void OnEnableMLFaceDetect(const zeqStore::ZeqConfigEvent& event);
    void OnPresenterOverlayState(const zeqStore::ZeqConfigEvent& event);
    // Ends both configuration subscriptions; the destructor calls it first,
    // so that no callback reaches members that are going.
    void EndConfigSubscriptions();
    // m_pCapDevice is read and swapped only under m_mutexCapDevice: the
    // application's thread and thread 0 both replace it. The reference moves
    // with the pointer.
    [[nodiscard]] IZeqMediaDevice* TakeCapDevice();
    void PutCapDevice(IZeqMediaDevice* device);
    [[nodiscard]] IZeqMediaDevice* QueryCapDevice();
    // The format asked for, under m_mutexQueryValues.
    [[nodiscard]] _tagVideoRawFormat ReadCaptureFormat();

    // A camera swap (SetCaptureDevice on the application's threads, the
    // restart on thread 0) stores its device under m_mutexCapDevice and
    // learns whether it is the one to move the camera; the moving runs
    // with no lock held (ZeqLocalVideoTrackDevice.cpp).
    struct DeviceSwap {
        CZeqObjectRef<IZeqMediaDevice> old;
        uint64_t serial = 0;
        bool applies = false;
    };
    [[nodiscard]] DeviceSwap ExchangeCapDevice(IZeqMediaDevice* device);
    [[nodiscard]] CZeqObjectRef<IZeqMediaDevice> NextCapDeviceToApply(uint64_t& serial);
    [[nodiscard]] ZEQRESULT MoveCamera(IZeqMediaDevice* pDevice);

    std::mutex m_mutexCapDevice;
    // Under m_mutexCapDevice: one per device SetCaptureDevice stored, and
    // whether a thread is moving the camera to follow them.
    uint64_t m_uCapDeviceSerial = 0;
    bool m_bCapDeviceSwapping = false;
    int32_t m_iMLFaceDetectSubscription = 0;
    int32_t m_iPresenterOverlaySubscription = 0;

    // ---- camera start (ZeqLocalVideoTrackStart.cpp) ----
    [[nodiscard]] ZEQRESULT StartCamera();
    [[nodiscard]] ZEQRESULT SearchDefaultCaptureFormat(_tagVideoRawFormat& format,
                                                       kodo::IVyrVideoSourceChannel* channel);
    [[nodiscard]] ZEQRESULT MakeSureOfCaptureInstance();
    void ApplyCameraSettings(CCaptureInstance& instance, const _tagVideoRawFormat& format,
                             kodo::IVyrVideoSourceChannel* channel);
    void ChainCaptureDeliverers(CCaptureInstance& instance, kodo::IVyrVideoSourceChannel* channel);
    // The source channel with a reference, for the calls that may run beside
    // UnInit (Start, Stop, the camera start on thread 0); null once it went.
    [[nodiscard]] CZeqObjectRef<kodo::IVyrVideoSourceChannel> SourceChannel();
    // The start-camera timer: made, replaced and taken out only under
    // m_mutexStartCameraTimer (the application's thread and thread 0 both
    // reach it), and deleted outside it, since deleting waits for a firing
    // under way.
    [[nodiscard]] ZEQRESULT ArmStartCameraTimer();
    [[nodiscard]] corekit::CRkTimerWrapperID* TakeStartCameraTimer();
    [[nodiscard]] bool IsStartCameraTimer(const corekit::CRkTimerWrapperID* timer);
    // Set by UnInit before it takes the camera down, under
    // m_mutexStartCameraTimer; a camera start that finds it set once its
    // chain is made takes the chain back.
    void MarkTornDown();
    [[nodiscard]] bool IsTornDown();
    void UndoOvertakenStart(CCaptureInstance& instance, kodo::IVyrVideoSourceChannel* channel);
    // Every Stop counts itself under m_mutexStartCameraTimer and reads the
    // state there; a start (Start, or the camera start on thread 0) that
    // finds the count changed since it began was overtaken by a Stop, from
    // an observer it called or from another thread, and takes itself back:
    // the Stop wins. Start goes live under the same hold, so a Stop either
    // finds it live and stops it or is seen by it.
    [[nodiscard]] uint64_t StopCount();
    [[nodiscard]] ZeqTrackState CountStop();
    [[nodiscard]] bool GoLiveUnlessStopped(uint64_t stops);
    [[nodiscard]] bool StartOvertaken(uint64_t stops);
    // Stop's work once it found the track not stopped.
    ZEQRESULT StopCamera();

    std::mutex m_mutexStartCameraTimer;
    bool m_bTornDown = false;
    uint64_t m_uStopCount = 0;

    // ---- capture-engine notifications (ZeqLocalVideoTrackCaptureSink.cpp,
    // ZeqLocalVideoTrackCaptureEvents.cpp) ----
public:
    static constexpr int kNoMainThread = -2;
    // What the three events posted to thread 0 run; each is given the
    // track's reference that its event held.
    void RunRestartEvent();
    void RunHardwareEncoderEvent();
    void RunCapabilityEvent(const _tagZeqResultEx& result);

private:
    // Each posts its event to thread 0 with a reference to the track: 0 when
    // queued; kNoMainThread (after the failed assertion) when there is no
    // thread 0; otherwise the refusal. The reference goes back with an event
    // that is not queued.
    template <class Run>
    [[nodiscard]] int PostTrackEvent(Run&& run);
    [[nodiscard]] int PostRestartEvent();
    [[nodiscard]] int PostHardwareEncoderEvent();
    [[nodiscard]] int PostCapabilityEvent(const _tagZeqResultEx& result);
    template <class Call>
    [[nodiscard]] ZEQRESULT NotifyCaptureObservers(const char* where, Call&& call);
    template <class Call>
    [[nodiscard]] int32_t NotifyDeviceEvent(const char* where, kodo::IVyrVideoCapDevice* device, Call&& call);
    // The timer armed now and its serial, under m_mutexStartCameraTimer;
    // the capability event takes out only the timer it found.
    struct ArmedTimer {
        corekit::CRkTimerWrapperID* timer;
        uint64_t serial;
    };
    [[nodiscard]] ArmedTimer PeekStartCameraTimer();
    [[nodiscard]] corekit::CRkTimerWrapperID* TakeStartCameraTimerIf(uint64_t serial);
    uint64_t m_uStartCameraTimerSerial = 0;

    // ---- effects, gesture filter and preview renderers
    // (ZeqLocalVideoTrackEffects.cpp) ----
public:
    ZEQRESULT AddGestureFilter(IZeqVideoEffect* pEffect);
    ZEQRESULT RemoveGestureFilter(IZeqVideoEffect* pEffect);
    ZEQRESULT ClearRenderEffect(kodo::IVyrVideoRenderer* render);
    ZEQRESULT SetPreviewHorizontalMirror(kodo::IVyrVideoRenderer* render);

private:
    void ChainPortraitFilter(kodo::IVyrPortraitFilter* filter);
    [[nodiscard]] ZEQRESULT UnchainPortraitFilter(kodo::IVyrPortraitFilter* filter);
    // What a removal of a deliverer at the camera leaves behind: the
    // camera's refusal, or 0 where nothing stays (a deliverer the capture
    // instance no longer lists, a camera already gone).
    [[nodiscard]] static ZEQRESULT KeptByCamera(ZEQRESULT removal)
    {
        return removal == ZEQ_E_NOTFOUND || removal == ZEQ_E_INVALIDSTATUS ? ZEQ_S_OK : removal;
    }
    void DetachGestureFilter(kodo::IVyrGestureFilter* filter);
    // Gives the gesture filter its sink and hangs it on the camera.
    void HangGestureFilter(CCaptureInstance& instance, kodo::IVyrGestureFilter* filter);
    void RememberLastPortraitFilter(kodo::IVyrPortraitFilter* filter);
    void SetProcessingByte(int32_t param, bool value);
    void SetProcessingParam5();
    // For UnInit: the filters stop reporting to the track and are let go.
    void ReleaseEffectFilters();
    void ReleasePortraitFilter();
    void ReleaseGestureFilter();
    // The preview mirror and the clearing of effects for a renderer or an
    // external renderer's deliverer, where it offers the renderer-effect
    // view; a null deliverer mirrors every external renderer.
    void MirrorDeliverer(kodo::IVyrVideoDeliverer* deliverer);
    void ClearDelivererEffects(kodo::IVyrVideoDeliverer* deliverer);

    // ---- processing, gesture and presence notifications
    // (ZeqLocalVideoTrackProcessingSink.cpp) ----
    template <class Call>
    [[nodiscard]] ZEQRESULT NotifyTrackObservers(const char* where, Call&& call);

    // ---- option queries (ZeqLocalVideoTrackOptionQueries.cpp) ----
    [[nodiscard]] ZEQRESULT QueryCameraControl(const char* name, int32_t capOption, uint32_t size, void* pValue,
                                               uint32_t uSize);
    [[nodiscard]] ZEQRESULT QueryPortraitFilter(const char* name, int32_t param, void* pValue, uint32_t uSize);
    // Guards the values that are read back in several words: the three
    // bandwidths, the capture format asked for and the one the camera was
    // started with (the encode configuration has m_mutexEncodedParameter).
    mutable std::mutex m_mutexQueryValues;

    // Held shared only to read m_pVideoSourceChannel (and m_pEngine) with a
    // reference of the reader's, exclusively while Init puts them in place
    // and UnInit takes them out.
    std::shared_mutex m_mutexChannel;
};

} // namespace zeq
