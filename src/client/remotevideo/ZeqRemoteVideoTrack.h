#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "ZeqMediaTrackImp.h"
#include "ZeqObjectRef.h"
#include "ZeqRelaxedAtomic.h"
#include "ZeqUnknown.h"
#include "ZeqVideoTrackImp.h"
#include "corekit/mutex.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoListenChannel.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSyncObject.h"
#include "zeq/IZeqRemoteVideoTrack.h"

namespace zeq {

class IZeqMediaSyncController;

// The names a remote video option's failure lines carry behind
// "SetOption(ZeqTrackOption_": most options use one name for all lines,
// two differ by line.
struct RemoteVideoOptionNames {
    const char* size;
    const char* pointer;
    const char* channel;
    const char* refusal;
};

// The track that receives one video stream. It asks the video engine for a
// listen channel and hands it the RTP channel the session binds; the
// channel receives, decodes and renders into the windows and external
// renderers the video layer keeps, which the six renderer hooks connect to
// it.
//
// Threads: the listen channel calls back on its decode thread (and delivers
// pictures to the renderers there), while the application calls in on its
// own. So no lock of the track is held while it calls into the listen
// channel: its removals wait for a delivery in progress and its deletion
// joins the decode thread, whose renderers and notifications may come back
// into the track (SetTrackLabel, SetRenderWindowInfo, options).
// m_pVideoListenChannel is read and replaced atomically, and every user
// holds a reference for the length of its call, so SetCodec or UnInit on
// one thread never frees the channel under a call on another: the channel
// they delete lives on, shut down, until its last user lets it go.
// m_ListenChannelMutex only keeps two creations of the channel apart; it
// is never held across a call that waits, nor together with m_SyncMutex.
class CZeqRemoteVideoTrack : public CZeqVideoTrack<IZeqRemoteVideoTrack>,
                             public kodo::IVyrVideoListenChannelNotifySink,
                             public IAVSyncListenController,
                             public IZeqMediaSyncObject {
    using VideoLayer = CZeqVideoTrack<IZeqRemoteVideoTrack>;

public:
    CZeqRemoteVideoTrack();
    ~CZeqRemoteVideoTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& eRole) override;
    ZEQRESULT SetTrackLabel(uint32_t uLabel) override;
    ZEQRESULT SetCodec(IZeqMediaCodec* pCodec) override;
    ZEQRESULT GetCodec(IZeqMediaCodec** ppCodec) override;
    ZEQRESULT SwitchCodec(IZeqMediaCodec* pCodec) override;
    // ZeqRemoteVideoTrackOptions.cpp and ZeqRemoteVideoTrackQueries.cpp;
    // every value the track does not handle goes to the video layer.
    ZEQRESULT SendEvent(ZeqTrackEvent eEvent, void* pValue, uint32_t uSize) override;
    ZEQRESULT SetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetOption(ZeqTrackOption eOption, void* pValue, uint32_t uSize) override;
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

    // IZeqVideoTrack (the statistics in ZeqRemoteVideoTrackStatistics.cpp)
    ZEQRESULT GetStatistics(_tagVideoStatistics& statistics, bool bReset) override;
    ZEQRESULT AddEffect(IZeqVideoEffect* pEffect) override;
    ZEQRESULT RemoveEffect(IZeqVideoEffect* pEffect) override;
    ZEQRESULT GetStatisticsOthers(_tagVideoStatistics& statistics) override;
    ZEQRESULT CreateTrackvaultEntity() override;
    void OnEffectParamChange(ZeqVideoEffectType eType, void* pParam, int iSize) override;

    // IZeqRemoteVideoTrack
    ZEQRESULT AddObserver(IZeqVideoRenderObserver* pObserver) override { return AddObserverOf(pObserver); }
    ZEQRESULT RemoveObserver(IZeqVideoRenderObserver* pObserver) override { return RemoveObserverOf(pObserver); }
    ZEQRESULT AddObserver(IZeqRemoteVideoTrackObserver* pObserver) override { return AddObserverOf(pObserver); }
    ZEQRESULT RemoveObserver(IZeqRemoteVideoTrackObserver* pObserver) override { return RemoveObserverOf(pObserver); }
    ZEQRESULT AddObserver(IZeqOcrOutputTrackObserver* pObserver) override { return AddObserverOf(pObserver); }
    ZEQRESULT RemoveObserver(IZeqOcrOutputTrackObserver* pObserver) override { return RemoveObserverOf(pObserver); }

    // The track layers.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* pRTPChannel) override;
    ZEQRESULT UpdateIdentityToInstances() override;
    // Renderer hooks (ZeqRemoteVideoTrackRenderers.cpp).
    ZEQRESULT appendVideoRender(void* render) override;
    ZEQRESULT removeVideoRender(void* render) override;
    ZEQRESULT OnExternalRenderSizeChanged(int x, int y, int width, int height, void* render) override;
    ZEQRESULT ConfigVideoRenderMinInterval(void* render, uint32_t interval) override;
    ZEQRESULT appendExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type) override;
    ZEQRESULT removeExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type) override;

    // kodo::IVyrVideoListenChannelNotifySink (ZeqRemoteVideoTrackNotify.cpp;
    // SetRenderJitterTime in ZeqRemoteVideoTrackSync.cpp).
    int32_t OnKeyFrameLost(uint64_t dwTimestamp, uint32_t uiSSRC, bool bFir, bool& bMsync) override;
    int32_t OnRenderBlocked(uint64_t dwSrcID, bool bBlocked, uint32_t uiCSI) override;
    int32_t OnListenChannelReserved() override;
    int32_t OnRenderIndication(uint64_t dwSrcID) override;
    int32_t OnListenParameterChanged(uint64_t channel, uint64_t type, uint64_t value) override;
    int32_t OnKeyFrameLostTimeout() override;
    int32_t OnOcrOutput(uint32_t id, int32_t count, int32_t status, _tagOcrLine* lines) override;
    int32_t OnVideoListenChannelError(uint32_t error, uint32_t detail) override;
    int32_t OnVideoOverlapShareFramePos(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                                        int32_t& out) override;
    int32_t OnDetectFlickering(bool flag, ZeqSessionType type, uint64_t value, uint32_t count) override;
    int32_t SetRenderJitterTime(uint32_t uVideoNtpTimeStamp, uint32_t uRenderJitterTime) override;

    // IZeqMediaSyncObject
    ZEQRESULT GetSyncPriority(int32_t& priority) override;
    ZEQRESULT SetSyncSource(bool bSyncSource) override;
    ZEQRESULT SetSyncController(IZeqMediaSyncController* pController) override;

    // IAVSyncListenController
    int32_t GetSyncListenerRole(int32_t& role) override;
    int32_t SetSyncListenerLabel(uint32_t label) override;
    int32_t DecidePlay(AV_SYNC_MEDIA_TYPE mediaType, AV_SYNC_ID_TYPE idType, uint64_t id, uint64_t timestamp) override;
    int32_t SetNtpTimeRecoveredStatus(bool recovered) override;
    int32_t UpdateAvSyncVideoShrunk(bool shrunk) override;
    int32_t SetReceivingBufferFrameCount(uint32_t count) override;
    bool IsAudioWaitVideoSyncEnabled() override;

    // Called once by the engine's factory: 0, or the failure of the step
    // that failed (state 5).
    virtual ZEQRESULT Init(ZeqEngineType eType, uint32_t callId);

protected:
    // 0 when a listen channel exists afterwards.
    [[nodiscard]] ZEQRESULT CreateChannel(ZeqCodecType eCodecType, ZeqEngineType eEngineType);
    // The engine's new listen channel for the codec, not yet the track's:
    // 0, or a result of the library with the error line. The caller holds
    // m_ListenChannelMutex.
    [[nodiscard]] ZEQRESULT MakeListenChannel(ZeqCodecType eCodecType, ZeqEngineType eEngineType,
                                              kodo::IVyrVideoListenChannel*& channel);
    // The new channel of the track gets the identity, the sinks and the
    // bound RTP channel.
    void ConnectChannel(kodo::IVyrVideoListenChannel* channel);
    // Takes the channel from the track and deletes it through the engine,
    // holding no lock: the deletion joins the decode thread.
    [[nodiscard]] ZEQRESULT DeleteChannel();
    // The listen channel with a reference of the caller's; null without one.
    [[nodiscard]] std::shared_ptr<kodo::IVyrVideoListenChannel> ListenChannel() const
    {
        return std::atomic_load(&m_pVideoListenChannel);
    }
    [[nodiscard]] const char* Tag() const { return m_bScreenShare ? "[ScreenShare]" : "[Video]"; }
    [[nodiscard]] uint64_t IdentityValue() const;
    // Observer dispatch of the notifications (ZeqRemoteVideoTrackNotify.cpp).
    // True, with the level-0 line when `withLine`, without a manager.
    [[nodiscard]] bool NoObserverManager(const char* where, bool withLine);
    [[nodiscard]] uint32_t LabelForObserver();
    template <class F>
    ZEQRESULT NotifyRemoteVideoObservers(const char* where, F&& fn)
    {
        return NotifyObservers<IZeqRemoteVideoTrackObserver>(where, fn);
    }
    // Runs a notification with the track held: an observer may let the
    // track go from inside its call, and the notification still reads the
    // track after the observers returned (its end line, its label). A track
    // already on its way out (its last reference went while the channel was
    // about to call) tells nobody.
    template <class F>
    int32_t WhileHeld(F&& notification)
    {
        const CZeqObjectRef<CZeqRemoteVideoTrack> held = HoldUnlessDestroying(this);
        if (!held)
            return ZEQ_E_FAIL;
        return notification();
    }
    // The option entry (ZeqRemoteVideoTrackOptions.cpp).
    using OptionNames = RemoteVideoOptionNames;
    // The size and pointer tests; false, with the line, on a failure.
    [[nodiscard]] bool CheckOptionValue(const OptionNames& names, const void* pValue, uint32_t uSize,
                                        uint32_t required);
    // The listen-channel test and the call, on a held channel:
    // 0x46004006 without a channel, the call's refusal with its line.
    template <class Call>
    ZEQRESULT CallListenChannel(const OptionNames& names, const char* refusalText, Call&& call);
    [[nodiscard]] ZEQRESULT SetRenderShape(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetListenParam(ZeqTrackOption eOption, int32_t param, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetHardwareDecoderSupport(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetExternalRenderBufferTime(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT SetCid(void* pValue, uint32_t uSize);
    // The queries (ZeqRemoteVideoTrackQueries.cpp).
    [[nodiscard]] ZEQRESULT GetListenMetrics(ZeqTrackOption eOption, void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetRecordedFlag(ZeqTrackOption eOption, uint8_t flag, void* pValue, uint32_t uSize);
    // `fn(channel)`, holding a reference and no lock, when a channel
    // exists; false without one.
    template <class F>
    bool WithChannel(F&& fn)
    {
        const std::shared_ptr<kodo::IVyrVideoListenChannel> channel = ListenChannel();
        if (!channel)
            return false;
        fn(channel.get());
        return true;
    }

    kodo::IVyrEngine* m_pEngine = nullptr;
    // Read and replaced only through std::atomic_load and std::atomic_store;
    // the holder's reference is given back with the last copy.
    std::shared_ptr<kodo::IVyrVideoListenChannel> m_pVideoListenChannel;
    int32_t m_iSyncPriority = 1;
    bool m_bSyncSource = false;
    IZeqMediaSyncController* m_pSyncController = nullptr;
    bool m_bScreenShare = false;
    // The recorded flags keep the byte the application gave (2 stays 2).
    // They and the decoder settings are written by options on one thread
    // and read by queries and Start on others.
    CZeqRelaxedAtomic<uint8_t> m_bEnableDecoderMosaic{1};
    CZeqRelaxedAtomic<uint8_t> m_bEnableReceiverSideSuperResolution{0};
    kodo::IVyrVideoSampleAllocator* m_pIVyrVideoSampleAllocator = nullptr;
    corekit::CRkMutexThreadRecursive m_SyncMutex;
    ZeqEngineType m_eType = static_cast<ZeqEngineType>(0);
    corekit::CRkMutexThreadRecursive m_ListenChannelMutex;
    CZeqRelaxedAtomic<uint8_t> m_bEnableExternalDecoder{0};
    CZeqRelaxedAtomic<int32_t> m_iHardwareDecoderSupport{0};
    CZeqRelaxedAtomic<uint8_t> m_bEnableFlickerDetection{0};
    std::atomic<bool> m_bImproveAVSync{false};
    std::atomic<bool> m_bAudioWaitVideoSync{false};
};

} // namespace zeq
