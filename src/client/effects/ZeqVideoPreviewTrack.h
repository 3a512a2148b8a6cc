#pragma once
#include <cstdint>
#include <mutex>

#include "ZeqMediaTrackImp.h"
#include "ZeqVideoTrackImp.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoCapEngineSink.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqVideoPreviewTrack.h"
#include "zeq/ZeqVideoDeviceTypes.h"

namespace zeq {

// The local camera shown without sending anything. The track selects one
// camera and, while it is live, opens a capture engine of its own on it;
// the engine's pictures go through the track's processing object, which
// cuts them to 16:9, to every renderer the video layer keeps (render
// windows, the window-less renderer, external renderers). The engine's
// callbacks reach the application's capture observers.
//
// Threads: the application's calls of one track run on one thread at a
// time and take no lock of the track's own (the layer's render locks are
// held around appendVideoRender and removeVideoRender); the capture engine
// calls the sink on its thread, which touches only the observer manager
// and its groups. The engine stops calling the sink before Stop's SetSink
// (null) returns. An observer may call the track's options from a callback
// while Start or Stop replaces the capture engine: the engine pointer is
// replaced under m_engineLock and read there with a reference of the
// reader's own, and no engine call runs under that lock.
class CZeqVideoPreviewTrack : public CZeqVideoTrack<IZeqVideoPreviewTrack>, public kodo::IVyrVideoCapEngineSink {
    using VideoLayer = CZeqVideoTrack<IZeqVideoPreviewTrack>;

public:
    CZeqVideoPreviewTrack();
    ~CZeqVideoPreviewTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // Called once by the engine's factory: the default camera, its engine
    // device, the default capture size and the processing object. 0, or the
    // failure of the step that failed (state 5).
    ZEQRESULT init(uint32_t callId);

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& eRole) override;
    ZEQRESULT SendEvent(ZeqTrackEvent eEvent, void* pValue, uint32_t uSize) override;
    ZEQRESULT SetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize) override;
    // The argument is not used.
    ZEQRESULT Start(bool bStartDevice) override;
    ZEQRESULT StartCaptureEngine() override;
    ZEQRESULT StopCaptureEngine() override;
    ZEQRESULT StartPlaybackEngine() override;
    ZEQRESULT StopPlaybackEngine() override;
    ZEQRESULT DisposeAudioUnit4IOS() override;
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool bStart) override;
    ZEQRESULT Stop() override;
    // Always 0.
    ZEQRESULT UnInit() override;

    // IZeqVideoTrack: a preview has no statistics and takes no effects.
    ZEQRESULT GetStatistics(_tagVideoStatistics& statistics, bool bReset) override;
    ZEQRESULT AddEffect(IZeqVideoEffect* pEffect) override;
    ZEQRESULT RemoveEffect(IZeqVideoEffect* pEffect) override;
    ZEQRESULT GetStatisticsOthers(_tagVideoStatistics& statistics) override;
    ZEQRESULT CreateTrackvaultEntity() override;
    void OnEffectParamChange(ZeqVideoEffectType eType, void* pParam, int iSize) override;

    // IZeqVideoPreviewTrack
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

    // The layer's render hooks: `render` is an engine deliverer.
    ZEQRESULT appendVideoRender(void* render) override;
    ZEQRESULT removeVideoRender(void* render) override;
    ZEQRESULT OnExternalRenderSizeChanged(int x, int y, int width, int height, void* render) override;

    // 0 when a capability of the engine camera device offers the format.
    [[nodiscard]] ZEQRESULT CheckCaptureFormatValid(_tagVideoRawFormat& format);
    // The engine camera device of the same unique name, with one reference,
    // or null.
    [[nodiscard]] kodo::IVyrVideoCapDevice* searchForVyrCaptureDevice(IZeqMediaDevice* pDevice);
    // m_sCaptureFormat from the camera's capabilities and the quality level.
    ZEQRESULT searchForDefaultCaptureSize();

    // kodo::IVyrVideoCapEngineSink (ZeqVideoPreviewTrackCallbacks.cpp)
    int32_t OnStarted(kodo::IVyrVideoCapDevice* pCapDevice, int lResult, long long extError) override;
    int32_t OnCaptureResolutionChanged(unsigned long uWidth, unsigned long uHeight) override;
    int32_t OnCaptureFPSChanged(unsigned long uFPS) override;
    int32_t OnCaptureVideoTypeChanged(ZeqVideoRawType eType) override;
    int32_t OnCameraRuntimeDie(kodo::IVyrVideoCapDevice* pCapDevice, unsigned int uReason) override;
    int32_t OnNotifyGLRenderError(kodo::IVyrVideoCapDevice* pCapDevice) override;
    int32_t OnCameraNoAuth(kodo::IVyrVideoCapDevice* pCapDevice) override;
    int32_t OnCameraErrorEvicted(kodo::IVyrVideoCapDevice* pCapDevice) override;
    int32_t OnCaptureStartTime(unsigned long uTime) override;
    int32_t OnCameraProperty(kodo::tagCameraProperty* pProperty) override;
    int32_t OnCapturePhotoOutput(kodo::IVyrVideoSample* pSample) override;
    int32_t OnHWEncoderError(kodo::IVyrVideoCapDevice* pCapDevice) override;
    int32_t OnCameraResume(kodo::IVyrVideoCapDevice* pCapDevice) override;
    int32_t OnSetCameraCapability(const char* first, unsigned int firstLength, const char* second,
                                  unsigned int secondLength) override;
    int32_t OnGetCameraCapablity(const char* text, unsigned int length, unsigned int value) override;
    int32_t OnCameraCapabilityComplete(const _tagZeqResultEx& result) override;

private:
    [[nodiscard]] ZEQRESULT FailWith(ZEQRESULT result);
    [[nodiscard]] ZEQRESULT SelectDefaultCamera();
    // The capture format record KodoVyrCreateVideoCapEngine takes.
    [[nodiscard]] kodo::video_frame_struct_ CaptureFormatRecord() const;
    void GiveProcessingConfig(const kodo::video_frame_struct_& input);
    // The processing object's deliverer and provider views, with one
    // reference each, or null.
    [[nodiscard]] kodo::IVyrVideoDeliverer* ProcessorDeliverer();
    [[nodiscard]] kodo::IVyrVideoProvider* ProcessorProvider();
    void ReleaseCaptureEngine();
    // The capture engine with one reference for the caller, or null.
    [[nodiscard]] kodo::IVyrVideoCapEngine* CaptureEngine();
    // Puts `engine` (the track's reference) in place and hands the one it
    // replaces, with the track's reference, to the caller.
    [[nodiscard]] kodo::IVyrVideoCapEngine* ExchangeCaptureEngine(kodo::IVyrVideoCapEngine* engine);
    [[nodiscard]] ZEQRESULT RouteRender(void* render, bool attach);
    // ZEQ_S_OK for a removal made, or the failure for the engine's `call`
    // refusing it.
    [[nodiscard]] ZEQRESULT AppendAnswer(const char* call, int32_t appended) const;
    [[nodiscard]] ZEQRESULT RemovalAnswer(const char* call, int32_t removed) const;
    // Every Stop counts itself under m_engineLock and reads the state
    // there; a Start that finds a Stop came in since it began (from a
    // capture observer the camera's start called, or from another thread)
    // takes itself back, and goes live under the same hold otherwise: a
    // Stop that overtakes a running Start wins.
    [[nodiscard]] uint64_t StopCount();
    [[nodiscard]] ZeqTrackState CountStop();
    [[nodiscard]] bool GoLiveUnlessStopped(uint64_t stops);
    // Stop's work once it found the track not stopped.
    ZEQRESULT StopPreview();
    // Calls `fn` on every capture observer; `noGroup` is the answer
    // without the observers' group.
    template <class F>
    int32_t NotifyCaptureObservers(const char* where, ZEQRESULT noGroup, F&& fn);
    // The notifications that carry only the track: `where` is the
    // callback's name, which begins its lines; fn(observer, track).
    template <class F>
    int32_t NotifyCameraEvent(const char* where, kodo::IVyrVideoCapDevice* pCapDevice, F&& fn);
    [[nodiscard]] ZEQRESULT SetVideoQuality(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCaptureStartAsync(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCid(void* pValue, uint32_t uSize);

    kodo::IVyrVideoCapDevice* m_pVyrCapDevice = nullptr;
    // Written under m_engineLock; Start and Stop, which alone write it, read
    // it without the lock.
    kodo::IVyrVideoCapEngine* m_pVideoCapEngine = nullptr;
    std::mutex m_engineLock;
    uint64_t m_uStopCount = 0;
    IZeqMediaDevice* m_pZeqCapDevice = nullptr;
    bool m_bAsyncStartCamera = false;
    _tagVideoRawFormat m_sCaptureFormat{};
    ZeqVideoQualityType m_eVideoQualityType = ZeqVideoQualityType_360P;
};

} // namespace zeq
