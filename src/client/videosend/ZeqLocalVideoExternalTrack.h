#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "ZeqMediaTrackImp.h"
#include "ZeqVideoSendOptions.h"
#include "ZeqVideoSendSinks.h"
#include "ZeqVideoTrackImp.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoProcessingNotifySink.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"
#include "zeq/ZeqEncodedVideoFrameInfo.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeqStore {
class ITrackvaultEntity;
struct ZeqConfigEvent;
}

namespace zeq {

// The local video send track whose pictures the application pushes in. It
// owns a video engine object and the engine's source channel, which encodes
// the pictures and sends them into the RTP channel the session binds; with
// source type 5 a processing object crops the pictures on their way to the
// channel. The channel's reports come back through the two engine sinks and
// reach the application's local-video-track observers.
//
// Threads: life-cycle and option calls run on the application's threads,
// the sinks on the engine's threads, the "Enable3DCaptureMode" handler on the
// configuration store's. What the sinks store and the application reads is
// kept under m_mutexStats; UnInit ends the subscription and takes the sinks
// away (the engine waits for a running callback) before it releases
// anything. Option calls may come on several application threads at once
// and beside UnInit: the flags they keep are relaxed atomics, the identity
// is the media layer's (read whole), and the engine object, the channel
// and the codec are read under the lock that guards their replacement
// (m_mutexInput for the first two) with a reference of the reader's.
// Frame input runs on the application's pushing threads and reaches its
// transport and renderers on them; it holds the track and the channel by
// references and no lock across those calls.
class CZeqLocalVideoExternalTrack : public CZeqVideoTrack<IZeqLocalVideoExternalTrack>,
                                    public IZeqExternalInputter,
                                    public kodo::IVyrVideoSourceChannelNotifySink,
                                    public kodo::IVyrVideoProcessingNotifySink {
    using VideoLayer = CZeqVideoTrack<IZeqLocalVideoExternalTrack>;

public:
    CZeqLocalVideoExternalTrack();
    ~CZeqLocalVideoExternalTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // Called once by the engine's factory. 0, or the failure of the step that
    // failed (state 5).
    ZEQRESULT Init(ZeqSourceType eSourceType);

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& eRole) override;
    ZEQRESULT SetTrackLabel(uint32_t uLabel) override;
    ZEQRESULT SetCodec(IZeqMediaCodec* pCodec) override;
    ZEQRESULT SwitchCodec(IZeqMediaCodec* pCodec) override;
    // Events 0, 2, 3 and 4 go to the source channel, the rest to the video
    // layer. SetOption and GetOption take the track's own options and pass
    // the rest to it.
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize) override;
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
    // ZeqLocalVideoExternalTrackOptions.cpp and ...OptionRead.cpp.
    ZEQRESULT SetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize) override;

    // IZeqVideoTrack
    ZEQRESULT GetStatistics(_tagVideoStatistics& statistics, bool bReset) override;
    ZEQRESULT AddEffect(IZeqVideoEffect* pEffect) override;
    ZEQRESULT RemoveEffect(IZeqVideoEffect* pEffect) override;
    ZEQRESULT GetStatisticsOthers(_tagVideoStatistics& statistics) override;
    ZEQRESULT CreateTrackvaultEntity() override;
    void OnEffectParamChange(ZeqVideoEffectType eType, void* pParam, int iSize) override;

    // IZeqLocalVideoExternalTrack
    ZEQRESULT GetExternalInputter(IZeqExternalInputter** ppInputter) override;
    ZEQRESULT SetDefaultSVSConfig() override;
    ZEQRESULT SetResolutionInfo(_tagVideoSourceInfo* pInfo) override;
    ZEQRESULT AddObserver(IZeqLocalVideoTrackObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqLocalVideoTrackObserver* pObserver) override;
    ZEQRESULT AddObserver(IZeqMediaCaptureObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqMediaCaptureObserver* pObserver) override;
    ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) override;

    // The track layers.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* pRTPChannel) override;
    ZEQRESULT UpdateIdentityToInstances() override;
    ZEQRESULT appendVideoRender(void* render) override;
    ZEQRESULT removeVideoRender(void* render) override;
    ZEQRESULT OnExternalRenderSizeChanged(int x, int y, int width, int height, void* render) override;

    // IZeqExternalInputter (ZeqLocalVideoExternalTrackInput.cpp).
    ZEQRESULT InputMediaData(IZeqMediaPackage* pPackage) override;
    ZEQRESULT InputMediaData(int64_t timestamp, ZeqMediaFormatType eFormatType, void* pFormat, uint8_t* pData,
                             uint32_t uLength) override;
    ZEQRESULT InputMediaDataEx(int64_t timestamp, ZeqMediaFormatType eFormatType, void* pFormat, uint8_t* pData,
                               uint32_t uLength, const _tagInputMediaDataConfig* pConfig) override;

    // kodo::IVyrVideoSourceChannelNotifySink and
    // kodo::IVyrVideoProcessingNotifySink
    ZEQ_VIDEO_SEND_TRACK_SINKS()

    // What the engine's reports left, read as one report each.
    struct SourceBandwidth {
        uint32_t dwMaxBw;
        uint32_t dwMinBw;
        uint32_t dwMaxSubscribeBw;
    };
    struct SendStatistics {
        uint32_t uiInstantEncBitrate;
        uint32_t uiAverageEncBitrate;
        uint32_t uEncodedFrameRate;
        uint32_t uEncodedWidth;
        uint32_t uEncodedHeight;
        uint32_t dwIDRReqNum;
        uint32_t dwIDRSentNum;
    };
    struct ResolutionDown {
        uint32_t uScrMaxFS;
        uint32_t uActualMaxFS;
        ZeqVideoResDownType eDownType;
    };
    [[nodiscard]] SourceBandwidth ReadSourceBandwidth();
    [[nodiscard]] _tagVideoEncodeConfiguration ReadEncodedParameter();
    [[nodiscard]] SendStatistics ReadSendStatistics();
    [[nodiscard]] ResolutionDown ReadResolutionDown();

private:
    [[nodiscard]] ZEQRESULT FailInit(ZEQRESULT result);
    [[nodiscard]] ZEQRESULT CreateEngineObjects(ZeqSourceType eSourceType);
    [[nodiscard]] ZEQRESULT CreateVideoProcessor();
    void ConfigureSourceChannel();
    // The processing configuration: output 16x9 (32x9 with 3D capture).
    void GiveProcessingConfig(uint32_t uOutputRawType);
    void VIDEO_CONFIG_Enable3DCaptureMode(const zeqStore::ZeqConfigEvent& event);
    void EndSubscriptions();
    // The channel with a reference of the caller's, read in a short shared
    // hold of m_mutexInput; the caller uses it after the hold is let go.
    [[nodiscard]] CZeqObjectRef<kodo::IVyrVideoSourceChannel> SourceChannelRef();
    // Every Stop counts itself under m_mutexInput before it stops the
    // channel; Start goes live under the same hold only when no Stop came
    // since it began, and otherwise takes itself back: a Stop that
    // overtakes a running Start wins.
    [[nodiscard]] uint64_t StopCount();
    [[nodiscard]] CZeqObjectRef<kodo::IVyrVideoSourceChannel> CountStop();
    [[nodiscard]] bool GoLiveUnlessStopped(uint64_t stops);
    // The same; a missing channel writes `where`'s line.
    [[nodiscard]] CZeqObjectRef<kodo::IVyrVideoSourceChannel> HeldSourceChannel(const char* where);
    void ClearSendStatistics();
    [[nodiscard]] uint64_t IdentityBits() const;
    // Frame input; the raw form gives kFormatSizeUnknown as the size.
    [[nodiscard]] ZEQRESULT InputFrame(ZeqMediaFormatType eFormatType, void* pFormat, uint32_t uFormatSize,
                                       uint8_t* pData, uint32_t uLength);
    [[nodiscard]] ZEQRESULT FillSample(kodo::IVyrVideoSample* sample, const uint8_t* pData, uint32_t uLength);
    void TracePictureTooLarge(uint32_t uLength) const;
    [[nodiscard]] ZEQRESULT DecodeSample(kodo::IVyrImageDecoder* decoder, uint32_t uRawType,
                                         kodo::IVyrVideoSample* sample, const uint8_t* pData, uint32_t uLength);
    // What a frame needs of the track, read in one short hold of
    // m_mutexInput: whether the track is live, and its channel with a
    // reference of the frame's.
    struct FrameRoute {
        bool live;
        CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel;
    };
    [[nodiscard]] FrameRoute ReadFrameRoute();
    [[nodiscard]] std::vector<CZeqObjectRef<kodo::IVyrVideoRenderer>> HeldFrameRenderers();
    void DeliverSample(kodo::IVyrVideoSample* sample, kodo::IVyrVideoSourceChannel* channel);
    [[nodiscard]] ZEQRESULT InputEncodedFrame(const ZeqEncodedVideoFrameInfo& info, uint8_t* pData, uint32_t uLength);

    // Options (ZeqLocalVideoExternalTrackOptions.cpp). The checks write the
    // option's error line: the size must be the required one, the pointer
    // set (`nullResult` otherwise).
    [[nodiscard]] ZEQRESULT CheckOptionValue(const char* name, const void* pValue, uint32_t uSize, uint32_t uRequired,
                                             ZEQRESULT nullResult = ZEQ_E_INVALIDARG);
    [[nodiscard]] bool HasOptionChannel(const char* name);
    // The shared option bodies with the track's texts, channel and codec.
    [[nodiscard]] CZeqVideoSendOptions SendOptions();
    // The channel's answer; a failure writes `callText` and the code when
    // there is a text.
    [[nodiscard]] ZEQRESULT SetChannelParam(const char* name, const char* callText, int32_t param, int64_t value,
                                            void* data, uint32_t size);
    [[nodiscard]] ZEQRESULT SetVideoQuality(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetFaceDetect(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetHardwareEncoder(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetLandscapeForce(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetAdjustContrast(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetResizeMethod(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetChannelSwitch(const char* name, int32_t param, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetVideoStrategy(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetStoredFlag(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetSendingData(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCidOption(void* pValue, uint32_t uSize);
    // Encoder options (ZeqLocalVideoExternalTrackEncoderOptions.cpp).
    // Reading (ZeqLocalVideoExternalTrackOptionRead.cpp).
    [[nodiscard]] ZEQRESULT CheckReadValue(const char* name, const void* pValue, uint32_t uSize, uint32_t uRequired);
    [[nodiscard]] ZEQRESULT ReadFlag(const char* name, bool flag, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT ReadBandwidth(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT ReadMetrics(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT ReadDynamicPerf(void* pValue, uint32_t uSize);

    // Calls `fn` for every local-video-track observer; `where` names the
    // notification in the line of a null member.
    template <class F>
    ZEQRESULT NotifyLocalVideoObservers(const char* prefix, const char* where, F&& fn);

    // Cleared by UnInit while a pushing thread may ask for it.
    std::atomic<IZeqExternalInputter*> m_pExternalInputter{nullptr};
    kodo::IVyrEngine* m_pEngine = nullptr;
    kodo::IVyrVideoSourceChannel* m_pVideoSourceChannel = nullptr;
    uint32_t m_dwMaxBw = 0;
    uint32_t m_dwMinBw = 0;
    uint32_t m_dwMaxSubscribeBw = 0;
    // Frame input reads it on the threads that push frames.
    std::atomic<bool> m_bSendingData{true};
    CZeqRelaxedAtomic<bool> m_bCaptureStartAsync{false};
    CZeqRelaxedAtomic<int32_t> m_eVideoQuality{2};
    _tagVideoEncodeConfiguration m_stEncodedParameter{};
    uint32_t m_uiInstantEncBitrate_STAT = 0;
    uint32_t m_uiAverageEncBitrate_STAT = 0;
    uint32_t m_uEncodedFrameRate = 0;
    uint32_t m_uEncodedWidth = 0;
    uint32_t m_uEncodedHeight = 0;
    uint32_t m_dwIDRReqNum = 0;
    uint32_t m_dwIDRSentNum = 0;
    CZeqRelaxedAtomic<bool> m_bIsActiveLocalVideoExternalTrack{true};
    CZeqRelaxedAtomic<bool> m_bLandscapeForce{false};
    CZeqRelaxedAtomic<bool> m_bEnableCVO{false};
    uint32_t m_uScrMaxFS = 0;
    uint32_t m_uActualMaxFS = 0;
    ZeqVideoResDownType m_eDownType = ZeqVideoResDownType_None;
    CZeqRelaxedAtomic<bool> m_bEnableAdjustContrast{false};
    std::atomic<bool> m_bEnable3DCapture{false};
    // Also read by the "Enable3DCaptureMode" handler.
    std::atomic<bool> m_bEnableHardwareAccelerator{false};
    ZeqSourceType m_eSourceType = static_cast<ZeqSourceType>(0);
    CZeqRelaxedAtomic<bool> m_bEnableFaceDetect{false};
    std::atomic<int32_t> m_eVideoResizeMethod{1};
    zeqStore::ITrackvaultEntity* m_pTrackvaultEntity = nullptr;

    // Guards the values the engine's reports write (the bandwidth values,
    // m_stEncodedParameter, the send statistics, the resolution-down values).
    std::mutex m_mutexStats;
    // Guards m_pTrackvaultEntity.
    std::mutex m_mutexEntity;
    // Guards m_pEngine, m_pVideoSourceChannel and the state frame input
    // reads. Every reader holds it shared only to read the pointer (and the
    // state) and take a reference of its own; it uses the object after the
    // hold is let go, so no call out of the track (into the engine, the RTP
    // stack, the application's transport, renderers or observers) is made
    // under it, and no thread can come back into a hold it already has.
    // Start and Stop hold it exclusively while they change the state, UnInit
    // while it takes the objects out.
    std::shared_mutex m_mutexInput;
    uint64_t m_uStopCount = 0;
    // The "Enable3DCaptureMode" subscription; 0 when none.
    int32_t m_i3DCaptureSubscription = 0;
};

} // namespace zeq
