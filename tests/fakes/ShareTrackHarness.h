#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ZeqLocalScreenShareTrackNew.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeqtest {

// The share track with the hands its life cycle and the encoder's callbacks
// will have: it places a source channel (a test's, or one of the stand-in's
// own engine object), makes or places the capture engine, sets what those
// callbacks write and reads what the track keeps.
class ShareTrackHarness : public zeq::CZeqLocalScreenShareTrackNew {
public:
    // A recording channel of the test's; the track must not tear it down.
    void PlaceSourceChannel(kodo::IVyrVideoSourceChannel* channel)
    {
        m_pVideoSourceChannel = channel;
        m_bChannelBorrowed = true;
    }
    // The stand-in's engine object and one of its channels, which the track
    // tears down. False when the video engine did not make them.
    bool MakeEngineAndSourceChannel()
    {
        std::shared_ptr<zeq::IZeqKodoHookInterface> hook = zeq::getKodoHook();
        if (!hook || hook->KodoVyrCreateEngine(&m_pEngine) != 0 || !m_pEngine)
            return false;
        return m_pEngine->CreateVideoSourceChannel(
                   m_uLabel, kodo::VYR_REALTIME_APP, 1, nullptr, &m_pVideoSourceChannel) == 0 &&
               m_pVideoSourceChannel;
    }
    void PlaceCaptureEngine(zeq::IZeqScreenCaptureEngine* engine)
    {
        engine->AddRef();
        ExchangeScreenCapturer(engine).Reset();
    }
    // Puts `engine` in place of the capture engine Init made, which goes
    // as the track would let it go.
    void SwapCaptureEngine(zeq::IZeqScreenCaptureEngine* engine)
    {
        (void)_DestroyScreenCapturer();
        PlaceCaptureEngine(engine);
    }
    kodo::IVyrVideoProcessing* VideoProcessor() const { return m_pVideoProcessor; }
    bool ExternalCapturer() const { return m_bExternalCapturer; }
    void SetSendingData(bool sending) { m_bSendingData = sending; }
    void SetTemporalLayers(int32_t layers) { m_nTemporalLayerNum = layers; }
    void AddSharedWindowForTest(void* window) { m_vecSharedWindows.push_back(window); }
    void AddUnSharedWindowForTest(void* window) { m_vecUnSharedWindows.push_back(window); }
    void AddSharedProcessForTest(uint32_t process) { m_vecSharedProcesses.push_back(process); }
    void AddUnSharedProcessForTest(uint32_t process) { m_vecUnSharedProcesses.push_back(process); }
    void SelectDisplayForTest(unsigned long display) { m_uSharedDisplayId = display; }
    // A window renderer as the video layer keeps one; the test owns it.
    void PlaceWindowRenderer(void* window, kodo::IVyrVideoRenderer* renderer) { m_mapWindowRenders[window] = renderer; }
    void ForgetWindowRenderers() { m_mapWindowRenders.clear(); }
    // The encoder's statistics and the notifications they raise.
    void SetEncoded(uint32_t width, uint32_t height, uint32_t fps)
    {
        m_uiMaxEncWidth_STAT.store(width);
        m_uiMaxEncHeight_STAT.store(height);
        m_uiMaxEncFramerate_STAT.store(fps);
    }
    ZEQRESULT NotifyFrameRate() { return OnEncodedFrameRateUpdate(); }
    ZEQRESULT NotifyResolution() { return OnEncodedResolutionUpdate(); }
    ZEQRESULT NotifyBandwidth(unsigned int count, const kodo::tagStreamInfo* streams)
    {
        return OnStreamBandwidthUpdate(count, streams);
    }
    uint32_t EncodedWidth() const { return m_uiMaxEncWidth_STAT.load(); }
    const zeq::_tagVideoEncodeConfiguration& EncodeConfiguration() const { return m_stVideoEncodeConfiguration; }
    int32_t CaptureSourceWidth() const { return m_nSourceWidth.load(); }
    int32_t EncodeMaxW() const { return m_nEncodeMaxW.load(); }
    ZEQRESULT CreateCapturer() { return _CreateScreenCapturer(); }
    kodo::IVyrVideoSample* Centre(kodo::IVyrVideoSample* sample, int32_t width, int32_t height)
    {
        return CropIVyrVideoSample2Landscape(sample, width, height);
    }
    void SetLandscapeForce(bool force) { m_bLandscapeForce = force; }
    void SetCaptureRequire(int32_t width, int32_t height)
    {
        m_nCaptureRequireW.store(width);
        m_nCaptureRequireH.store(height);
    }
    uint32_t SourceResolution() const { return m_uSourceResolution.load(); }
    zeq::IZeqMediaSyncController* SyncController() const { return m_pSyncController; }
    bool SyncSource() const { return m_bSyncSource.load(); }
    ZEQRESULT DestroyCapturer() { return _DestroyScreenCapturer(); }
    zeq::IZeqScreenCaptureEngine* CaptureEngine() { return ScreenCapturer().Get(); }
    void UpdateLimits(bool size, bool fps) { _UpdateMaxFrameSizeFpsToCapture(size, fps); }
    bool IsDisableCaptureDownsample() { return _IsDisableCaptureDownsample(); }
    int32_t UpdateSetCaptureFps(int32_t fps) { return _UpdateSetCaptureFps(fps); }
    bool IsScreenCapturer() { return _isScreenCapturer(); }

    // What the encoder's and the performance control's callbacks write.
    void SetEncodeMax(int32_t width, int32_t height)
    {
        m_nEncodeMaxW.exchange(width);
        m_nEncodeMaxH.exchange(height);
    }
    void SetSourceSize(int32_t width, int32_t height)
    {
        m_nSourceWidth.store(width);
        m_nSourceHeight.store(height);
    }
    void SetFpsMax(int32_t fps) { m_nFPSMax.exchange(fps); }
    void SetShareDpcMaxFps(int32_t fps) { m_nShareDpcMaxFps.store(fps); }
    void SetSyncTextDpcToVideo(bool sync) { m_syncTextDpcToVideo.store(sync); }
    void SetNewShareDpcTextFps(int32_t fps) { m_newShareDpcTextFps.store(fps); }
    void SetAutoDetectionState(int32_t state) { m_shareAutoDetectionState.store(state); }
    void SetOverVideoPipeline(bool over) { m_bShareOverVideoPipeline.store(over); }
    void SetCameraId(const std::string& id)
    {
        m_strCameraDeviceUniqueId = id;
        m_bCameraDeviceChosen.store(!id.empty());
    }
    void SetState(zeq::ZeqTrackState state) { m_eState = state; }
    void SetDisableCaptureDownsample(bool disable) { m_bDisableCaptureDownsample = disable; }
    void SetAutoContentTypeDetect(bool enable) { m_bEnableAutoContentTypeDetect.store(enable); }
    void SetContentType(zeq::ZeqContentType type) { m_eZeqContentType.store(type); }
    void SetNormalShareCaptureMaxFps(int32_t fps) { m_nNormalShareCaptureMaxFps.store(fps); }
    void SetExternalCapturer(bool external) { m_bExternalCapturer = external; }
    void SetCaptureMode(zeq::ZeqScreenCaptureMode mode) { m_eZeqScreenCaptureMode = mode; }
    void SetCapturerFlags(bool checkDup, bool windowBase, bool noAnimation, bool excludeMenuBar, bool catchMag,
                          int32_t excludeCount)
    {
        m_bCaptureCheckDup = checkDup;
        m_bCapturerWindowBaseContent = windowBase;
        m_bDisableSystemAnimation = noAnimation;
        m_bCapturerExcludeMenuBar = excludeMenuBar;
        m_bCatchMagAPIException = catchMag;
        m_iMagCapturerMaxExcludeWindowCount = excludeCount;
    }
    void SetMaxSharingVideoQuality(uint32_t quality) { m_uMaxSharingVideoQuality = quality; }
    void SetFps(int32_t fps) { m_nFPS.exchange(fps); }
    void SetCallIdForTest(uint32_t callId)
    {
        m_uCallId = callId;
        SetCallId(callId);
    }
    void SetMaxBw(uint32_t bw) { m_dwMaxBw.store(bw); }
    // A share configuration kept for a capture engine made later.
    void KeepShareEngineConfig(zeq::ZeqShareConfigOption option, const std::string& value)
    {
        PendingShareEngineConfig entry{
            option, std::make_unique<uint8_t[]>(value.size() + 1), static_cast<uint32_t>(value.size())};
        std::memcpy(entry.pValue.get(), value.c_str(), value.size() + 1);
        m_vecPendingShareEngineConfig.push_back(std::move(entry));
    }

    // A camera-capture engine of the test's, as a camera source has one.
    void PlaceCameraEngine(kodo::IVyrVideoCapEngine* camera) { m_pVideoCapEngine = camera; }
    void PlaceVideoProcessor(kodo::IVyrVideoProcessing* processor)
    {
        processor->AddRef();
        m_pVideoProcessor = processor;
    }
    // Lets go of the placed processing object, before a test's object goes.
    void DropVideoProcessor()
    {
        if (kodo::IVyrVideoProcessing* processor = m_pVideoProcessor) {
            m_pVideoProcessor = nullptr;
            processor->Release();
        }
    }
    void SetSimulcast(bool simulcast) { m_bEnalbeSimulcastAVC = simulcast; }

    // What the track keeps.
    std::vector<void*> SharedWindows() const { return m_vecSharedWindows; }
    std::vector<void*> UnSharedWindows() const { return m_vecUnSharedWindows; }
    std::vector<uint32_t> SharedProcesses() const { return m_vecSharedProcesses; }
    std::vector<uint32_t> UnSharedProcesses() const { return m_vecUnSharedProcesses; }
    unsigned long SharedDisplay() const { return m_uSharedDisplayId; }
    bool DisableCaptureDownsample() const { return m_bDisableCaptureDownsample; }
    int32_t ScreenCodecMode() const { return m_iScreenCodecMode; }
    zeq::ZeqContentType ContentType() const { return m_eZeqContentType.load(); }
    bool OverVideoPipeline() const { return m_bShareOverVideoPipeline.load(); }
    // The kept share configurations: id, size and the bytes kept (size + 1).
    struct Pending {
        int32_t option;
        uint32_t size;
        std::vector<uint8_t> bytes;
    };
    std::vector<Pending> KeptShareEngineConfig() const
    {
        std::vector<Pending> all;
        for (const auto& e : m_vecPendingShareEngineConfig)
            all.push_back({static_cast<int32_t>(e.eOption), e.uSize,
                           std::vector<uint8_t>(e.pValue.get(), e.pValue.get() + e.uSize + 1)});
        return all;
    }
    bool HardwareAccelerator() const { return m_bEnableHardwareAccelerator; }
    bool LandscapeForce() const { return m_bLandscapeForce; }
    bool CVO() const { return m_bEnableCVO; }
    bool EnableAV1() const { return m_bEnableAV1.load(); }
    bool DisableAV1Encode() const { return m_bDisableAV1Encode; }
    bool DisableAV1EncodeInNormalShare() const { return m_bDisableAV1EncodeInNormalShare; }
    bool AV1RGBEncoding() const { return m_bEnableAV1RGBEncoding; }
    bool AutoContentTypeDetect() const { return m_bEnableAutoContentTypeDetect.load(); }
    bool AIContentDetect() const { return m_bUsingAIContentDetect; }
    bool AIOCR() const { return m_bUsingAIOCR; }
    int32_t DetectionState() const { return m_shareAutoDetectionState.load(); }
    int32_t TemporalLayerNum() const { return m_nTemporalLayerNum; }
    int32_t AV1EncoderSpeed() const { return m_nAV1EncoderSpeed; }
    const zeq::_tagVideoEncoderCapability& EncodeMaxCapability() const { return m_stEncodeMaxCapability; }
    const zeq::_tagVideoSubscribeMultiStream& SavedSubscription() const { return m_stVideoSubscribeMultiStream; }
    int32_t Fps() const { return m_nFPS.load(); }
    int32_t FpsMax() const { return m_nFPSMax.load(); }
    int32_t CaptureRequireW() const { return m_nCaptureRequireW.load(); }
    int32_t CaptureRequireH() const { return m_nCaptureRequireH.load(); }
    int32_t DownSampleMinHeight() const { return m_nSourceDownSampleMinHeight.load(); }
    int32_t DownSampleMaxHeight() const { return m_nSourceDownSampleMaxHeight.load(); }
    uint32_t UplinkStatValue() const { return m_uUplinkStatValue.load(); }
    zeq::ZeqTrackState State() const { return m_eState; }
    kodo::IVyrVideoSourceChannel* SourceChannel() const { return m_pVideoSourceChannel; }
    kodo::IVyrEngine* Engine() const { return m_pEngine; }
    zeq::IZeqMediaCodec* Codec() const { return m_pCodec; }

    // The defaults a fresh track holds, gathered for one comparison.
    struct Defaults {
        int32_t contentType, fps, fpsMax, normalShareMaxFps;
        unsigned long display;
        int32_t screenCodecMode;
        bool catchMag, checkDup, windowBase, noAnimation, excludeMenuBar;
        int32_t excludeCount, captureMode, av1Speed, temporalLayers, detectionState;
        bool simulcast, sendingData, overVideoPipeline, externalCapturer, autoDetect;
        int32_t videoQuality;
        auto Tied() const
        {
            return std::tie(contentType, fps, fpsMax, normalShareMaxFps, display, screenCodecMode, catchMag, checkDup,
                            windowBase, noAnimation, excludeMenuBar, excludeCount, captureMode, av1Speed,
                            temporalLayers, detectionState, simulcast, sendingData, overVideoPipeline, externalCapturer,
                            autoDetect, videoQuality);
        }
        bool operator==(const Defaults& o) const { return Tied() == o.Tied(); }
    };
    Defaults ReadDefaults() const
    {
        Defaults d{};
        d.contentType = m_eZeqContentType.load();
        d.fps = m_nFPS.load();
        d.fpsMax = m_nFPSMax.load();
        d.normalShareMaxFps = m_nNormalShareCaptureMaxFps.load();
        d.display = m_uSharedDisplayId;
        d.screenCodecMode = m_iScreenCodecMode;
        d.catchMag = m_bCatchMagAPIException;
        d.checkDup = m_bCaptureCheckDup;
        d.windowBase = m_bCapturerWindowBaseContent;
        d.noAnimation = m_bDisableSystemAnimation;
        d.excludeMenuBar = m_bCapturerExcludeMenuBar;
        d.excludeCount = m_iMagCapturerMaxExcludeWindowCount;
        d.captureMode = m_eZeqScreenCaptureMode;
        d.av1Speed = m_nAV1EncoderSpeed;
        d.temporalLayers = m_nTemporalLayerNum;
        d.detectionState = m_shareAutoDetectionState.load();
        d.simulcast = m_bEnalbeSimulcastAVC;
        d.sendingData = m_bSendingData;
        d.overVideoPipeline = m_bShareOverVideoPipeline.load();
        d.externalCapturer = m_bExternalCapturer;
        d.autoDetect = m_bEnableAutoContentTypeDetect.load();
        d.videoQuality = m_eVideoQualityType;
        return d;
    }

    // What the read-backs and the statistics read.
    void SetDownSampleHeights(int32_t minHeight, int32_t maxHeight)
    {
        m_nSourceDownSampleMinHeight.store(minHeight);
        m_nSourceDownSampleMaxHeight.store(maxHeight);
    }
    void SetAV1Flags(bool disable, bool disableInNormalShare, bool rgb)
    {
        m_bDisableAV1Encode = disable;
        m_bDisableAV1EncodeInNormalShare = disableInNormalShare;
        m_bEnableAV1RGBEncoding = rgb;
    }
    void SetSendFlags(bool hardware, bool stabilization, bool cvo)
    {
        m_bEnableHardwareAccelerator = hardware;
        m_bVideoStabilization = stabilization;
        m_bEnableCVO = cvo;
    }
    void SetBandwidths(uint32_t maxBw, uint32_t minBw, uint32_t maxSubscribeBw)
    {
        m_dwMaxBw.store(maxBw);
        m_dwMinBw.store(minBw);
        m_dwMaxSubscribeBw.store(maxSubscribeBw);
    }
    void SetDpcActionCounts(uint32_t up, uint32_t down)
    {
        m_newShareDpcUpActionCnt.store(up);
        m_newShareDpcDownActionCnt.store(down);
    }
    void SetContentDetectInfo(uint64_t info) { m_uMqeContentDetectInfo.store(info); }
    // The performance control's inputs.
    void SetContentChangePoint(uint64_t ms) { m_contentChangePoint.store(ms); }
    void SetEnable1080P(bool enable) { m_bEnable1080P.store(enable); }
    void SetEnableAV1(bool enable) { m_bEnableAV1.store(enable); }
    [[nodiscard]] bool DisableAV1Set() const { return m_bDisableAV1Encode; }
    [[nodiscard]] bool SyncTextDpcToVideo() const { return m_syncTextDpcToVideo.load(); }
    [[nodiscard]] int32_t NewShareDpcTextFps() const { return m_newShareDpcTextFps.load(); }
    [[nodiscard]] int32_t NewShareDpcVideoFps() const { return m_nShareDpcMaxFps.load(); }
    [[nodiscard]] int32_t NewShareDpcVideoLevel() const { return m_newShareDpcVideoLevel.load(); }
    void SetNewShareDpcVideo(int32_t level, int32_t fps)
    {
        m_newShareDpcVideoLevel.store(level);
        m_nShareDpcMaxFps.store(fps);
    }
    [[nodiscard]] ZEQRESULT VideoContext(uint32_t rate, bool up, int32_t& level, int32_t& fps)
    {
        return _SetNewShareDpcContextForVideo(rate, up, level, fps);
    }
    [[nodiscard]] ZEQRESULT TextContext(uint32_t fps, bool up) { return _SetNewShareDpcContextForText(fps, up); }
    void SetScreenCodecMode(int32_t mode) { m_iScreenCodecMode = mode; }
    void SetCameraEstimate(uint32_t frames, uint32_t interval)
    {
        m_uCameraCapturedFrames = frames;
        m_uCameraFrameInterval = interval;
    }
    // The camera frame estimate: its start time, rate, update and count.
    void StartCameraEstimate(uint32_t sinceMs, uint32_t fps)
    {
        m_uCameraCapturedFrames = 0;
        m_uCameraCaptureFps = fps;
        m_uCameraFramesTime = sinceMs;
    }
    void UpdateCameraEstimate() { _updateCameraCapatureFrames(); }
    [[nodiscard]] uint32_t CameraEstimate() const { return m_uCameraCapturedFrames.load(); }
    zeqStore::ITrackvaultEntity* TrackvaultEntity() const { return m_pTrackvaultEntity; }

    // The content-type adaptation's inputs and what it keeps.
    void SetAutoContentMiddleState(bool middle) { m_bEnableAutoContentMiddleState.store(middle); }
    // The application's capture-event observers without Init.
    void AddCaptureEventObserverGroup()
    {
        (void)m_pObserverManager->addObserverGroup<zeq::IZeqScreenCaptureEngineEventObserver>();
    }
    [[nodiscard]] zeq::ZeqScreenCaptureMode CaptureModeKept() const { return m_eZeqScreenCaptureMode.load(); }
    [[nodiscard]] zeq::ZeqContentType LastDetectedContentType() const { return m_eLastDetectedContentType.load(); }
    [[nodiscard]] uint64_t ContentChangePoint() const { return m_contentChangePoint.load(); }
    void SwitchCapturerPolicy(zeq::ZeqContentType type) { _switchCapturerPolicy(type); }
    void UpdateShareOverVideoPipeline(bool overVideo) { _UpdateShareOverVideoPipeline(overVideo); }
    void PresenterOverlayChanged(const corekit::ConfigData& value)
    {
        zeqStore::ZeqConfigEvent event{0, "PresenterOverlayState", 0, value};
        OnPresenterOverlayStateConfig(event);
    }

    ~ShareTrackHarness() override
    {
        // A test's channel outlives the track but is not the track's to let go.
        if (m_bChannelBorrowed)
            m_pVideoSourceChannel = nullptr;
        m_pVideoCapEngine = nullptr;
    }

private:
    bool m_bChannelBorrowed = false;
};

} // namespace zeqtest
