// The send layer's engine side: the engine object and its source channel,
// the call configuration, starting and stopping the capture and sending,
// the RTP channel, the identity, the renderer count and the deliverers of
// encoded video.
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "ZeqLocalVideoTrackBase.h"
#include "kodo/VyrShareSourceParams.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/ZeqVideoStatistics.h"

namespace zeq {

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::FailEngineSetup(ZEQRESULT result)
{
    this->m_eState = ZeqTrackState_Error;
    return result;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::InitEngineAndSourceChannel()
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::InitEngineAndSourceChannel";
    ZEQRESULT ret = CreateDefaultVideoCodec();
    if (ret != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", CreateDefaultVideoCodec return " << ret << self(this));
        return FailEngineSetup(ret);
    }
    {
        const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
        ret = hook ? static_cast<ZEQRESULT>(hook->KodoVyrCreateEngine(&m_pEngine)) : ZEQ_E_FAIL;
    }
    if (ret != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", KodoVyrCreateEngine return " << ret << self(this));
        return FailEngineSetup(ret);
    }
    if (!m_pEngine) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pEngine = NULL" << self(this));
        return FailEngineSetup(ZEQ_E_POINTER);
    }
    kodo::IVyrVideoSourceChannel* created = nullptr;
    ret = m_pEngine->CreateVideoSourceChannel(
        this->m_uLabel, kodo::VYR_REALTIME_APP, static_cast<int32_t>(GetSourceType()), nullptr, &created);
    PutSourceChannel(m_mutexChannel, m_pVideoSourceChannel, created);
    if (ret != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pEngine->CreateVideoSourceChannel return " << ret << self(this));
        return FailEngineSetup(ret);
    }
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return FailEngineSetup(ZEQ_E_POINTER);
    }
    ZEQ_SEND_LAYER_LINE(
        ZEQ_TRACE_INFO, kWhere << ", create m_pVideoSourceChannel = " << static_cast<const void*>(channel));
    (void)channel->SetNotifySink(static_cast<kodo::IVyrVideoSourceChannelNotifySink*>(this));
    (void)channel->SetCid(this->CallId());
    int64_t hardware = m_bEnableHardwareAccelerator ? 1 : 0;
    (void)channel->SetParams(kodo::VYR_HARDWARE_ACCELERATOR, hardware, nullptr, 0);
    int64_t codecType = GetExternalCodecType();
    (void)channel->SetParams(kodo::VYR_EXTERNAL_CODEC_TYPE, codecType, nullptr, 0);
    kodo::st_VyrSourceConfigParams config;
    std::memset(&config, 0, sizeof config);
    (void)GetDefaultSourceConfig(config);
    const uint64_t layers = config.uNumLayers;
    _tagVideoEncodeConfiguration largest = EncodeConfiguration();
    largest.iMaxSpacialLayer = static_cast<int32_t>(layers);
    if (layers > 0 && layers <= static_cast<uint64_t>(kodo::kVyrSourceConfigLayers)) {
        const kodo::st_VyrSourceLayerConfig& last = config.stLayers[layers - 1];
        largest.iMaxWidth = static_cast<int32_t>(last.uWidth);
        largest.iMaxHeight = static_cast<int32_t>(last.uHeight);
        largest.iMaxFrameRate = last.fMaxFrameRate;
    }
    StoreEncodeConfiguration(largest);
    (void)channel->SetConfigParams(&config);
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType,
                                                    ZeqDirection eDirection)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrackBase::InitZeqConfig"
                        << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(eSessionType))
                        << kv("dir", static_cast<int32_t>(eDirection)) << self(this));
    if (VideoLayer::InitZeqConfig(callId, eSessionType, eDirection) != ZEQ_S_OK)
        return ZEQ_E_FAIL;
    const auto sessionType = static_cast<int32_t>(eSessionType);
    const auto direction = static_cast<int32_t>(eDirection);
    if (const CZeqObjectRef<kodo::IVyrEngine> engine = ReferUnder(m_mutexChannel, m_pEngine))
        (void)engine->InitZeqConfig(callId, sessionType, direction);
    if (const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef())
        (void)channel->InitZeqConfig(callId, sessionType, direction);
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::Start(bool)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::Start";
    ZEQ_SEND_LAYER_LINE(
        ZEQ_TRACE_INFO, kWhere << " begin, m_eState=" << static_cast<int32_t>(this->m_eState)
                               << ",m_pVideoSourceChannel=" << static_cast<const void*>(m_pVideoSourceChannel)
                               << ",m_pVideoProcessor=" << static_cast<const void*>(this->m_pVideoProcessor)
                               << ",m_bEnableHardwareAccelerator=" << static_cast<int>(m_bEnableHardwareAccelerator)
                               << ",m_bEnalbeSimulcastAVC=" << static_cast<int>(m_bEnalbeSimulcastAVC));
    if (this->m_eState == ZeqTrackState_Live) {
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << ", already live");
        return ZEQ_S_OK;
    }
    const uint64_t stops = m_stops.Now();
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel) {
        this->m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    int64_t cvo = m_bEnableCVO ? 1 : 0;
    (void)channel->SetParams(kodo::VYR_ENABLE_CVO, cvo, nullptr, 0);
    const ZEQRESULT captured = StartCapture();
    if (captured != ZEQ_S_OK)
        return captured;
    if (m_stops.StoppedSince(stops))
        return TakeBackOvertakenStart(*channel);
    if (m_bSendingData) {
        const int32_t sent = channel->StartSend();
        if (sent != 0) {
            this->m_eState = ZeqTrackState_Error;
            ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoSourceChannel->StartSend() return " << sent << self(this));
            return sent;
        }
    }
    if (!m_stops.GoLiveUnlessStopped(stops, [this] { this->m_eState = ZeqTrackState_Live; }))
        return TakeBackOvertakenStart(*channel);
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << " end");
    return ZEQ_S_OK;
}

// A Stop came in while the Start ran (from a callback of the capture it
// started, or from another thread) and found the track not live yet: the
// Stop wins, and the Start takes back what it started.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::TakeBackOvertakenStart(kodo::IVyrVideoSourceChannel& channel)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrackBase::Start, stopped meanwhile, start taken back" << self(this));
    (void)channel.StopSend();
    (void)StopCapture();
    this->m_eState = ZeqTrackState_Stopped;
    return ZEQ_E_INVALIDSTATUS;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::Stop()
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::Stop";
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << " begin, m_eState=" << static_cast<int32_t>(this->m_eState));
    // A Start under way (the state not live yet) sees the count and takes
    // itself back.
    m_stops.Count();
    if (this->m_eState == ZeqTrackState_Stopped) {
        ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_WARNING, kWhere << ", already stopped");
        return ZEQ_S_OK;
    }
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel) {
        this->m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const int32_t stopped = channel->StopSend();
    if (stopped != 0)
        ZEQ_TRACE_WARNING_LINE(kWhere << ", video source channel stop send return error - " << stopped << self(this));
    (void)StopCapture();
    for (std::atomic<uint32_t>* statistic :
         {&m_uiMaxEncWidth_STAT, &m_uiMaxEncHeight_STAT, &m_uiMaxEncFramerate_STAT, &m_uiInstantBitrate_STAT,
          &m_uiAverageBitrate_STAT, &m_uiIDRReqNum_STAT, &m_uiIDRSentNum_STAT})
        statistic->store(0, std::memory_order_relaxed);
    this->m_eState = ZeqTrackState_Stopped;
    ZEQ_SEND_LAYER_LINE(ZEQ_TRACE_INFO, kWhere << " end");
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::SetRTPChannel(velo::IRTPChannel* rtpChannel)
{
    constexpr const char* kWhere = "CZeqLocalVideoTrackBase::SetRTPChannel";
    (void)VideoLayer::SetRTPChannel(rtpChannel);
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channel = SourceChannelRef();
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", Invalid pointer, m_pVideoSourceChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const int32_t ret = channel->SetRTPChannel(rtpChannel);
    if (ret != 0) {
        ZEQ_TRACE_ERROR_LINE(kWhere << ", m_pVideoSourceChannel->SetRTPChannel return " << ret << self(this));
        return ret;
    }
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::UpdateIdentityToInstances()
{
    (void)this->CreateTrackvaultEntity();
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    if (!channel)
        return ZEQ_E_FAIL;
    uint64_t identity = this->IdentityWord();
    int64_t none = 0;
    return channel->SetParams(kodo::VYR_TRACK_IDENTITY, none, &identity, sizeof identity);
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::GetStatisticsOthers(_tagVideoStatistics& statistics)
{
    CRkMutexGuard guard(this->m_mutexWindowRenders);
    for (const auto& entry : this->m_mapWindowRenders) {
        uint32_t count = 0;
        if (entry.second && entry.second->GetRenderCount(&count) == 0)
            statistics.uRendererStatistic += count;
    }
    return ZEQ_S_OK;
}

template <class T>
kodo::IVyrVideoProvider* CZeqLocalVideoTrackBase<T>::SourceChannelProvider()
{
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> channelRef = SourceChannelRef();
    kodo::IVyrVideoSourceChannel* const channel = channelRef.Get();
    void* view = nullptr;
    if (!channel || channel->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) != 0 || !view)
        return nullptr;
    return static_cast<kodo::IVyrVideoProvider*>(view);
}

template <class T>
void CZeqLocalVideoTrackBase<T>::ChangeEncodedDeliverer(void* render, ZeqMediaExternalRenderTypeConfig type, bool add)
{
    if (static_cast<int32_t>(type) != kZeqRenderTypeEncodedVideo)
        return;
    kodo::IVyrVideoProvider* const provider = SourceChannelProvider();
    if (!provider)
        return;
    auto* deliverer = static_cast<kodo::IVyrVideoDeliverer*>(render);
    (void)(add ? provider->AppendDeliverer(deliverer) : provider->RemoveDeliverer(deliverer));
    provider->Release();
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::appendExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type)
{
    ChangeEncodedDeliverer(render, type, true);
    return ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::removeExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type)
{
    ChangeEncodedDeliverer(render, type, false);
    return ZEQ_S_OK;
}

// The layer's only instance.
using ShareLayer = CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>;
template ZEQRESULT ShareLayer::FailEngineSetup(ZEQRESULT);
template ZEQRESULT ShareLayer::InitEngineAndSourceChannel();
template ZEQRESULT ShareLayer::InitZeqConfig(uint32_t, ZeqSessionType, ZeqDirection);
template ZEQRESULT ShareLayer::Start(bool);
template ZEQRESULT ShareLayer::Stop();
template ZEQRESULT ShareLayer::TakeBackOvertakenStart(kodo::IVyrVideoSourceChannel&);
template ZEQRESULT ShareLayer::SetRTPChannel(velo::IRTPChannel*);
template ZEQRESULT ShareLayer::UpdateIdentityToInstances();
template ZEQRESULT ShareLayer::GetStatisticsOthers(_tagVideoStatistics&);
template kodo::IVyrVideoProvider* ShareLayer::SourceChannelProvider();
template void ShareLayer::ChangeEncodedDeliverer(void*, ZeqMediaExternalRenderTypeConfig, bool);
template ZEQRESULT ShareLayer::appendExternalRender(void*, ZeqMediaExternalRenderTypeConfig);
template ZEQRESULT ShareLayer::removeExternalRender(void*, ZeqMediaExternalRenderTypeConfig);

} // namespace zeq
