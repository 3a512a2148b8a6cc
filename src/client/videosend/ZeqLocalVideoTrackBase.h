#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqMediaTrackImp.h"
#include "ZeqSourceChannelGiveBack.h"
#include "ZeqStopCount.h"
#include "ZeqTrace.h"
#include "ZeqVideoSendEvents.h"
#include "ZeqVideoSendOptions.h"
#include "ZeqVideoTrackImp.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/IZeqScreenCaptureEngineEventObserver.h"
#include "zeq/IZeqVideoRenderObserver.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqVideoDeviceTypes.h"
#include "zeq/ZeqVideoEncoderRecords.h"

// An informational line of the send layer: the text, then after a "," the
// track's kind tag and its source tag, then the object. While the layer's
// own constructor and destructor run the object answers with the layer's
// own kind and source, so those lines read "[Video]" and "[camera]".
#define ZEQ_SEND_LAYER_LINE(level, stream)                                                                             \
    ZEQ_TRACE(level, stream << "," << this->KindTag() << this->SourceTag() << ::zeq::self(this))

namespace zeq {

// The local video send layer of a send track: the video engine object and
// its source channel, which encode what the track above feeds in and send
// it into the RTP channel the session binds, and the encoder settings. The
// track above answers the three constants (source type, codec type, track
// kind) and runs the capture.
//
// Threads: the options, the queries, Start, Stop and UnInit run on the
// application's threads, any of them beside another; the events may come
// from other threads (the session's RTP stack) and the channel's reports
// come on the engine's notification thread. The engine object and the
// channel are put in by Init and taken out by UnInit under m_mutexChannel
// held exclusively; the events and SetRTPChannel hold it shared while they
// use the channel, every other reader holds it shared only to take a
// reference (SourceChannelRef, ReferUnder) and calls the engine after it is
// let go. The option flags are relaxed atomics; the records that several
// threads read and write are copied whole under m_mutexRecords.
template <class T>
class CZeqLocalVideoTrackBase : public CZeqVideoTrack<T>, public kodo::IVyrVideoSourceChannelNotifySink {
    using VideoLayer = CZeqVideoTrack<T>;

public:
    CZeqLocalVideoTrackBase()
    {
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_DETAIL, "CZeqLocalVideoTrackBase::CZeqLocalVideoTrackBase begin");
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, "CZeqLocalVideoTrackBase::CZeqLocalVideoTrackBase end");
    }

    // The track above has run its UnInit; this one finds what is left.
    ~CZeqLocalVideoTrackBase() override
    {
        ZEQ_SEND_LAYER_LINE(
            ZEQ_TRACE_DETAIL, "CZeqLocalVideoTrackBase::~CZeqLocalVideoTrackBase begin" << TrackCid{this->CallId()});
        if (m_pEngine || this->HeldCodec())
            (void)CZeqLocalVideoTrackBase::UnInit();
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, "CZeqLocalVideoTrackBase::~CZeqLocalVideoTrackBase end");
    }

    // IZeqMediaTrack. Events 0, 2, 3, 4 and 10 go to the source channel, the
    // rest to the video layer (ZeqLocalVideoTrackBaseEvents.cpp).
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* pValue, uint32_t uSize) override;
    // The encoding and sending options and the Cid
    // (ZeqLocalVideoTrackBaseSendOptions.cpp); the rest go to the video
    // layer.
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    // Reading back options 11, 17, 18, 20, 25, 28, 29, 89, 92 and 94
    // (ZeqLocalVideoTrackBaseOptionQueries.cpp); the rest go to the video
    // layer.
    ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    // Makes `pCodec` the track's codec and configures the source channel
    // for it (ZeqLocalVideoTrackBaseCodec.cpp).
    ZEQRESULT SetCodec(IZeqMediaCodec* pCodec) override;
    // Starts the capture of the track above and sending
    // (ZeqLocalVideoTrackBaseEngine.cpp); 0 at once when live.
    ZEQRESULT Start(bool) override;
    ZEQRESULT StartCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StartPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT DisposeAudioUnit4IOS() override { return NotImplementedSlot(); }
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool) override { return NotImplementedSlot(); }
    // Stops sending and the capture; 0 at once when stopped.
    ZEQRESULT Stop() override;
    // Binds the call's configuration on every layer, the engine object and
    // the channel.
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType, ZeqDirection eDirection) override;
    // The media layer keeps the channel; the source channel sends into it.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override;
    // The track's identity for the source channel.
    ZEQRESULT UpdateIdentityToInstances() override;
    // Deliverers of encoded video (kind 8) go behind the source channel.
    ZEQRESULT appendExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type) override;
    ZEQRESULT removeExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type) override;
    // Stops the track, lets the codec go and releases the channel and the
    // engine object. Safe any number of times.
    ZEQRESULT UnInit() override
    {
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_DETAIL, "CZeqLocalVideoTrackBase::Uninit begin");
        (void)this->Stop();
        this->PutCodec(nullptr);
        const ZEQRESULT result = UnInitEngineAndSourceChannel();
        this->m_eState = ZeqTrackState_Uninitialized;
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, "CZeqLocalVideoTrackBase::Uninit end");
        return result;
    }

    // IZeqVideoTrack; the track interface's own overloads stay visible.
    using VideoLayer::GetStatistics;
    using VideoLayer::GetStatisticsOthers;
    ZEQRESULT GetStatistics(_tagVideoStatistics&, bool) override { return NotImplementedSlot(); }
    ZEQRESULT AddEffect(IZeqVideoEffect*) override { return NotImplementedSlot(); }
    ZEQRESULT RemoveEffect(IZeqVideoEffect*) override { return NotImplementedSlot(); }
    // Adds what every window renderer has drawn to the record's renderer
    // count.
    ZEQRESULT GetStatisticsOthers(_tagVideoStatistics& statistics) override;
    ZEQRESULT CreateTrackvaultEntity() override { return LayerNotImplemented("CreateTrackvaultEntity"); }
    void OnEffectParamChange(ZeqVideoEffectType, void*, int) override {}

    // kodo::IVyrVideoSourceChannelNotifySink, on the engine's notification
    // thread. The encoded size, frame rate and layers and the source bit
    // rates are kept and told to the local-video observers
    // (ZeqLocalVideoTrackBaseFeedback.cpp).
    int32_t OnSourceChannelStateChanged(unsigned long, unsigned long) override { return NotImplementedSlot(); }
    int32_t OnSourceParameterChanged(unsigned long channel, unsigned long kind, unsigned long value) override;
    int32_t OnSourceCaptureInfo(unsigned long, unsigned long) override { return NotImplementedSlot(); }
    int32_t OnNotifySourceBitrateInfo(unsigned long dwMinBw, unsigned long dwMaxBw,
                                      unsigned long dwMaxSubscribeBw) override;
    int32_t OnCaptureParameterChanged(kodo::VyrCameraCapability) override { return NotImplementedSlot(); }
    int32_t OnMqeInfoUpdate(void*) override { return NotImplementedSlot(); }
    int32_t OnVideoContentTypeChanged(int32_t, uint64_t, int32_t) override { return NotImplementedSlot(); }
    int32_t OnVideoUseEarlyDenoise(bool) override { return NotImplementedSlot(); }
    int32_t OnNotifyAV1RGBEncoding(bool) override { return NotImplementedSlot(); }
    int32_t OnNewShareDpcStatus(int32_t) override { return NotImplementedSlot(); }
    int32_t OnNotifyVideoEncoderBitrateInfo(unsigned long, unsigned long) override { return NotImplementedSlot(); }
    int32_t OnNotifyIDRInfo(unsigned long, unsigned long, int) override { return NotImplementedSlot(); }
    int32_t OnVideoSourceChannelError(uint32_t, uint32_t) override { return NotImplementedSlot(); }
    int32_t OnNotifyStreamBandwidthChanged(unsigned int uNumStreams, kodo::tagStreamInfo* streams) override;
    int32_t OnNotifyResDownChangeInfo(unsigned int, unsigned int, int32_t) override { return NotImplementedSlot(); }

    // The layer's own operations.
    virtual ZEQRESULT Init(uint32_t /*callId*/) { return LayerNotImplemented("Init"); }
    // The codec the track starts with (ZeqLocalVideoTrackBaseCodec.cpp).
    virtual ZEQRESULT CreateDefaultVideoCodec();
    // The encoder layers a new source channel gets.
    virtual ZEQRESULT GetDefaultSourceConfig(kodo::st_VyrSourceConfigParams& config);
    // The source type the channel is made for: 1 a camera.
    virtual uint32_t GetSourceType() { return 1; }
    // The source channel's parameter 15.
    virtual uint32_t GetExternalCodecType() { return 101; }
    // The kind that picks the trace tags: 3 a screen share.
    virtual uint32_t GetVideoTrackType() { return 1; }
    virtual ZEQRESULT StartCapture() { return LayerNotImplemented("StartCapture"); }
    virtual ZEQRESULT StopCapture() { return LayerNotImplemented("StopCapture"); }
    ZEQRESULT AddObserver(IZeqLocalVideoTrackObserver* pObserver) override { return this->AddObserverOf(pObserver); }
    ZEQRESULT RemoveObserver(IZeqLocalVideoTrackObserver* pObserver) override
    {
        return this->RemoveObserverOf(pObserver);
    }
    ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) override { return this->AddObserverOf(pObserver); }
    ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) override { return this->RemoveObserverOf(pObserver); }
    ZEQRESULT AddObserver(IZeqScreenCaptureEngineEventObserver* pObserver) override
    {
        return this->AddObserverOf(pObserver);
    }
    ZEQRESULT RemoveObserver(IZeqScreenCaptureEngineEventObserver* pObserver) override
    {
        return this->RemoveObserverOf(pObserver);
    }
    virtual ZEQRESULT UnusedSendLayerSlot() { return NotImplementedSlot(); }

    const char* KindTag() { return GetVideoTrackType() == 3 ? "[ScreenShare]" : "[Video]"; }
    const char* SourceTag() { return GetSourceType() == 3 ? "[share]" : "[camera]"; }

protected:
    // Makes the codec, the engine object and its source channel and gives
    // the channel its first settings (ZeqLocalVideoTrackBaseEngine.cpp).
    [[nodiscard]] ZEQRESULT InitEngineAndSourceChannel();
    // What the encoder reports, told to the IZeqLocalVideoTrackObserver
    // observers in the order they came (ZeqLocalVideoTrackBaseNotify.cpp).
    // ZEQ_E_FAIL without an observer group.
    ZEQRESULT OnEncodedFrameRateUpdate();
    ZEQRESULT OnEncodedResolutionUpdate();
    ZEQRESULT OnStreamBandwidthUpdate(unsigned int uNumStreams, const kodo::tagStreamInfo* streams);
    // False, after the report's line of the missing observer manager, when
    // there is none.
    [[nodiscard]] bool ObserverManagerPresent();

    // Deletes the channel through the engine object and releases the
    // engine object: 0, or the engine's refusal.
    ZEQRESULT UnInitEngineAndSourceChannel()
    {
        if (!HoldsEngine(m_mutexChannel, m_pEngine))
            return ZEQ_S_OK;
        const ZEQRESULT result = GiveBackSourceChannel(m_mutexChannel, m_pEngine, m_pVideoSourceChannel,
                                                       "CZeqLocalVideoTrackBase::UnInitEngineAndSourceChannel", this);
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, "CZeqLocalVideoTrackBase::UnInitEngineAndSourceChannel, release m_pEngine");
        return result;
    }

    // The source channel with a reference of the caller's, read under
    // m_mutexChannel held shared for the read only: the options, the
    // queries, the codec, Start and Stop may run beside UnInit on another
    // thread and use the channel through the reference after the hold is
    // let go.
    [[nodiscard]] CZeqObjectRef<kodo::IVyrVideoSourceChannel> SourceChannelRef()
    {
        return ReferSourceChannel({m_mutexChannel, m_pVideoSourceChannel});
    }

    ZEQRESULT LayerNotImplemented(const char* operation)
    {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrackBase::" << operation << ", not implemented" << self(this));
        return ZEQ_E_NOTIMPL;
    }

    // Stop's work undone by a Start that a Stop overtook; ZEQ_E_INVALIDSTATUS.
    [[nodiscard]] ZEQRESULT TakeBackOvertakenStart(kodo::IVyrVideoSourceChannel& channel);

    // Counts the Stops, so that one overtaking a running Start wins.
    CZeqStopCount m_stops;
    kodo::IVyrEngine* m_pEngine = nullptr;
    // Written only under m_mutexChannel held exclusively; read under it held
    // shared by the calls that may come from other threads.
    kodo::IVyrVideoSourceChannel* m_pVideoSourceChannel = nullptr;
    std::shared_mutex m_mutexChannel;
    // Written by the engine's notification thread, read by the events.
    std::atomic<uint32_t> m_dwMaxBw{0};
    std::atomic<uint32_t> m_dwMinBw{0};
    std::atomic<uint32_t> m_dwMaxSubscribeBw{0};
    CZeqRelaxedAtomic<bool> m_bSendingData{true};
    CZeqRelaxedAtomic<ZeqVideoQualityType> m_eVideoQualityType{static_cast<ZeqVideoQualityType>(4)};
    // The largest encoded layer: written by Init and by the channel's
    // reports on the engine's notification thread; read and written whole
    // under m_mutexRecords (EncodeConfiguration, StoreEncodeConfiguration).
    _tagVideoEncodeConfiguration m_stVideoEncodeConfiguration{};
    [[nodiscard]] _tagVideoEncodeConfiguration EncodeConfiguration() const
    {
        std::lock_guard<std::mutex> guard(m_mutexRecords);
        return m_stVideoEncodeConfiguration;
    }
    void StoreEncodeConfiguration(const _tagVideoEncodeConfiguration& configuration)
    {
        std::lock_guard<std::mutex> guard(m_mutexRecords);
        m_stVideoEncodeConfiguration = configuration;
    }
    // The encoder's statistics: written by the engine's notification thread.
    std::atomic<uint32_t> m_uiMaxEncFramerate_STAT{0};
    std::atomic<uint32_t> m_uiMaxEncWidth_STAT{0};
    std::atomic<uint32_t> m_uiMaxEncHeight_STAT{0};
    std::atomic<uint32_t> m_uiInstantBitrate_STAT{0};
    std::atomic<uint32_t> m_uiAverageBitrate_STAT{0};
    std::atomic<uint32_t> m_uiIDRReqNum_STAT{0};
    std::atomic<uint32_t> m_uiIDRSentNum_STAT{0};
    CZeqRelaxedAtomic<bool> m_bEnableHardwareAccelerator{false};
    std::atomic<bool> m_bEnableAV1{false};
    CZeqRelaxedAtomic<bool> m_bEnableAV1RGBEncoding{false};
    std::atomic<bool> m_bDisableAV1Encode{false};
    CZeqRelaxedAtomic<bool> m_bDisableAV1EncodeInNormalShare{false};
    CZeqRelaxedAtomic<bool> m_bEnalbeSimulcastAVC{true};
    // Read on the capture thread by the frame path.
    std::atomic<bool> m_bLandscapeForce{false};
    CZeqRelaxedAtomic<bool> m_bEnableCVO{false};
    // Read by the sharing performance control on the engine's thread.
    std::atomic<bool> m_bEnable1080P{false};
    // The encoder limit asked for last, stored whole under m_mutexRecords.
    _tagVideoEncoderCapability m_stEncodeMaxCapability{};
    mutable std::mutex m_mutexRecords;
    // Of the sending options: the encoder's instant bit rate, cleared when
    // sending stops, and the stabilisation flag, only stored.
    CZeqRelaxedAtomic<uint32_t> m_dwInstantBitrate{0};
    CZeqRelaxedAtomic<bool> m_bVideoStabilization{false};
    // The source channel's encoder capability into `capability` (zeroed
    // first); a missing channel and the engine's refusal are traced with
    // `where`.
    [[nodiscard]] ZEQRESULT ReadEncoderCapability(const std::string& where, _tagVideoEncoderCapability& capability);

private:
    // A failure of the engine set-up: state 5 and the result.
    [[nodiscard]] ZEQRESULT FailEngineSetup(ZEQRESULT result);
    // The source channel's deliverer host, with one reference; null when
    // there is no channel or it has none.
    [[nodiscard]] kodo::IVyrVideoProvider* SourceChannelProvider();
    // Kind 8 goes behind (or away from) the source channel; other kinds
    // and a channel without a host change nothing.
    void ChangeEncodedDeliverer(void* render, ZeqMediaExternalRenderTypeConfig type, bool add);
    [[nodiscard]] ZEQRESULT SetEncodeMaxCapability(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetHardwareEncoder(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetLandscapeForce(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCVO(void* pValue, uint32_t uSize);
    // The size and pointer checks of an option, with its lines.
    [[nodiscard]] bool OptionValueValid(const char* where, const void* pValue, uint32_t uSize, uint32_t uRequired);
    // The encoding and sending options (ZeqLocalVideoTrackBaseSendOptions.cpp).
    [[nodiscard]] CZeqVideoSendOptions SendOptions();
    [[nodiscard]] ZEQRESULT SetVideoQuality(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetVideoStabilization(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetSimulcastAVC(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetLayerSwitch(ZeqTrackOption option, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetVideoStrategy(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetSendingData(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetDynamicPerf(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetTrackCid(void* pValue, uint32_t uSize);
    // SetParams on the channel (which exists); a refusal is traced with
    // `where` and `callText` unless `quiet`.
    [[nodiscard]] ZEQRESULT SendParam(const char* where, const char* callText, int32_t param, int64_t value, void* data,
                                      uint32_t size, bool quiet = false);
    [[nodiscard]] ZEQRESULT ChannelMissing(const char* where);
    // The read-backs of the engine's values.
    [[nodiscard]] ZEQRESULT GetMetricCommon(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetEncodeMaxCapability(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetMultiStreamSubscribe(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetDynamicPerf(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetBandwidth(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetFlag(const char* where, bool flag, void* pValue, uint32_t uSize);
};

} // namespace zeq
