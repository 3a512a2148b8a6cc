// The camera track's call configuration: joining the call's configuration,
// the two keys it follows, and the encoded-frame hooks behind its source
// channel.
#include <mutex>
#include <shared_mutex>

#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoProvider.h"

namespace zeq {

namespace {

// The three numbers go to different receivers: 12 is an option of the video processor, 36 a
// parameter of the portrait filter, and 6 the group in which the overlay key is subscribed.
constexpr int32_t kProcessorParamMLFaceDetect = 12;
constexpr int32_t kPortraitParamPresenterOverlayOff = 36;
constexpr uint32_t kPresenterOverlayGroup = 6;

} // namespace

ZEQRESULT CZeqLocalVideoTrack::InitZeqConfig(uint32_t callId, ZeqSessionType eSessionType, ZeqDirection eDirection)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::InitZeqConfig"
                        << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(eSessionType))
                        << kv("dir", static_cast<int32_t>(eDirection)) << TrackCid{CallId()} << self(this));
    // The base layer goes first and is the one step that can fail the call: on a nonzero result
    // neither the engine, the channel nor the present subscriptions are touched. Results from the
    // engine and the channel are dropped, and either one is skipped when it is absent.
    if (VideoLayer::InitZeqConfig(callId, eSessionType, eDirection) != 0)
        return ZEQ_E_FAIL;
    const auto sessionType = static_cast<int32_t>(eSessionType);
    const auto direction = static_cast<int32_t>(eDirection);
    if (const CZeqObjectRef<kodo::IVyrEngine> engine = ReferUnder(m_mutexChannel, m_pEngine))
        (void)engine->InitZeqConfig(callId, sessionType, direction);
    {
        const CZeqObjectRef<kodo::IVyrVideoSourceChannel> heldChannel = SourceChannel();
        kodo::IVyrVideoSourceChannel* const sourceChannel = heldChannel.Get();
        if (sourceChannel)
            (void)sourceChannel->InitZeqConfig(callId, sessionType, direction);
    }
    // A later call replaces the subscriptions of an earlier one.
    EndConfigSubscriptions();
    const int32_t faceDetect = SubscribeConfig(
        "EnableMLFaceDetect", [this](const zeqStore::ZeqConfigEvent& event) { OnEnableMLFaceDetect(event); },
        zeqStore::kAnyGroup, nullptr, true);
    // Only a positive id is kept. A result such as -1 is stored as 0, which EndConfigSubscriptions
    // reads as nothing to end, and InitZeqConfig still returns ZEQ_S_OK.
    m_iMLFaceDetectSubscription = faceDetect > 0 ? faceDetect : 0;
    const int32_t overlay = SubscribeConfig(
        "PresenterOverlayState", [this](const zeqStore::ZeqConfigEvent& event) { OnPresenterOverlayState(event); },
        kPresenterOverlayGroup, nullptr, true);
    m_iPresenterOverlaySubscription = overlay > 0 ? overlay : 0;
    return ZEQ_S_OK;
}

// Can be called repeatedly, since each id is zeroed once handled. The callbacks capture the bare
// track pointer, so the subscriptions must not outlive the track.
void CZeqLocalVideoTrack::EndConfigSubscriptions()
{
    for (int32_t* subscription : {&m_iMLFaceDetectSubscription, &m_iPresenterOverlaySubscription}) {
        if (*subscription > 0)
            Unsubscribe(*subscription);
        *subscription = 0;
    }
}

// The processor stays until the video layer goes, after the subscriptions.
void CZeqLocalVideoTrack::OnEnableMLFaceDetect(const zeqStore::ZeqConfigEvent& event)
{
    const bool enable = event.value.ToBool();
    // Stored before the processor is looked at, so the setting is kept even when there is no
    // processor to pass it to.
    m_bEnableMLFaceDetect.store(enable, std::memory_order_relaxed);
    if (m_pVideoProcessor) {
        uint8_t flag = enable ? 1 : 0;
        (void)m_pVideoProcessor->SetOption(kProcessorParamMLFaceDetect, &flag, sizeof flag);
    }
}

void CZeqLocalVideoTrack::OnPresenterOverlayState(const zeqStore::ZeqConfigEvent& event)
{
    OnPresenterOverlayStatus(event.value.ToUint32());
}

void CZeqLocalVideoTrack::OnPresenterOverlayStatus(uint32_t poStatus)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::OnPresenterOverlayStatus, poStatus = " << poStatus << self(this));
    // Any nonzero status counts as on, so 1 and 2 have the same effect. OnBrbResult reads this
    // flag and withholds its results while it is set.
    m_bPresenterOverlayOn.store(poStatus != 0, std::memory_order_relaxed);
    if (poStatus != 0)
        return;
    // Only the change to off reaches the filter, as a parameter without data. The old state is not
    // compared, so a repeated 0 is sent again.
    if (const CZeqObjectRef<kodo::IVyrPortraitFilter> filter = PortraitFilter())
        (void)filter->SetParam(kPortraitParamPresenterOverlayOff, nullptr, 0);
}

// ---- encoded-frame hooks ----

void CZeqLocalVideoTrack::ChangeRTPDataHook(void* render, ZeqMediaExternalRenderTypeConfig type, bool add)
{
    // Other render types are ignored without an error, and the two public methods below still
    // answer ZEQ_S_OK.
    if (static_cast<int32_t>(type) != kZeqRenderTypeEncodedVideo)
        return;
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> heldChannel = SourceChannel();
    kodo::IVyrVideoSourceChannel* const sourceChannel = heldChannel.Get();
    void* view = nullptr;
    if (!sourceChannel || sourceChannel->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) != 0 ||
        !view)
        return;
    auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
    // The cast from void* adjusts nothing, so the caller must pass the address of the
    // IVyrVideoDeliverer interface itself, not of an object that merely contains it.
    auto* deliverer = static_cast<kodo::IVyrVideoDeliverer*>(render);
    (void)(add ? provider->AddRTPDataHook(deliverer) : provider->RemoveRTPDataHook(deliverer));
    // Gives back the reference QueryInterface handed out, once the provider is no longer used.
    provider->Release();
}

ZEQRESULT CZeqLocalVideoTrack::appendExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type)
{
    ChangeRTPDataHook(render, type, true);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalVideoTrack::removeExternalRender(void* render, ZeqMediaExternalRenderTypeConfig type)
{
    ChangeRTPDataHook(render, type, false);
    return ZEQ_S_OK;
}

} // namespace zeq
