/*
 * Keeps the running state, limits and owner of a capture engine whose frames come from the
 * application. Start opens the m_bStarted gate that InputMediaData checks, and Stop closes it
 * under the mutex that HoldOwner takes just before a frame is delivered. The limit setters store a
 * value and raise an event only when it has changed.
 */
#include "ZeqDkExternalScreenCaptureEngine.h"

#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqVideoSampleAllocator.h"

namespace zeq {

namespace {

constexpr int32_t kEventStarted = 100;
constexpr int32_t kEventStopped = 101;
constexpr int32_t kEventMaxFrameSizeChanged = 102;
constexpr int32_t kEventFrameRateChanged = 103;

} // namespace

IZeqScreenCaptureEngine* ZeqCreateScreenExternalCaptureEngine(IZeqDkScreenCaptureEngineDeliverer* pDeliverer)
{
    auto* engine = new CZeqDkExternalScreenCaptureEngine(pDeliverer);
    // This reference belongs to the caller, who must release it.
    engine->AddRef();
    return engine;
}

// The cast leaves m_pOwnerObject null for a null deliverer or one that is not a CZeqUnknown;
// frames are then delivered without holding the owner.
CZeqDkExternalScreenCaptureEngine::CZeqDkExternalScreenCaptureEngine(IZeqDkScreenCaptureEngineDeliverer* pDeliverer)
    : CZeqDkScreenCaptureEngineBase<IZeqScreenCaptureEngine>(pDeliverer),
      zeqStore::ZeqConfigHelper(zeqStore::kNoCallId),
      m_pOwnerObject(dynamic_cast<CZeqUnknown*>(pDeliverer))
{}

CZeqDkExternalScreenCaptureEngine::~CZeqDkExternalScreenCaptureEngine() = default;

ZEQRESULT CZeqDkExternalScreenCaptureEngine::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqScreenCaptureEngine, IZeqScreenCaptureEngine)
    ZEQ_QI_OWN(IID_IZeqExternalInputter, IZeqExternalInputter)
    return QueryUnknown(static_cast<IZeqScreenCaptureEngine*>(this), iid, ppInterface);
}

ZEQRESULT CZeqDkExternalScreenCaptureEngine::Start()
{
    ResetStatistics();
    if (!VideoSampleAllocator())
        return ZEQ_E_OUTOFMEMORY;
    // Set before the event, so an observer that reacts to it by pushing a frame is not refused as
    // not ready.
    m_bStarted.store(true);
    RaiseCaptureEvent(kEventStarted, 0);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkExternalScreenCaptureEngine::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutexOwner);
        m_bStarted.store(false);
    }
    // Raised after the lock is gone, so an observer can call back into code that takes
    // m_mutexOwner, which is not recursive.
    RaiseCaptureEvent(kEventStopped, 0);
    return ZEQ_S_OK;
}

CZeqDkExternalScreenCaptureEngine::OwnerHold CZeqDkExternalScreenCaptureEngine::HoldOwner(bool& started)
{
    std::lock_guard<std::mutex> lock(m_mutexOwner);
    started = m_bStarted.load();
    // An empty holder has three causes: stopped, no counted owner, or an owner being destroyed.
    // The caller separates them with `started` and m_pOwnerObject.
    if (!started || !m_pOwnerObject || !m_pOwnerObject->InternalAddRefUnlessDestroying())
        return OwnerHold();
    return OwnerHold(m_pOwnerObject);
}

ZEQRESULT CZeqDkExternalScreenCaptureEngine::SetCaptureFps(uint32_t fps)
{
    if (fps == 0)
        return ZEQ_E_FAIL;
    // The exchange stores and compares in one step, so when two threads set the same new rate only
    // one of them raises the event.
    if (m_nMaxCaptureFps.exchange(fps) == fps)
        return ZEQ_S_OK;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkExternalScreenCaptureEngine::SetCaptureFps, m_nMaxCaptureFps=" << fps);
    RaiseCaptureEvent(kEventFrameRateChanged, static_cast<int32_t>(fps));
    return ZEQ_S_OK;
}

// The size is not applied to pushed frames: the observers learn it and
// shape what the application pushes. A zero side changes nothing.
ZEQRESULT CZeqDkExternalScreenCaptureEngine::SetCaptureMaxFrameSize(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return ZEQ_S_OK;
    // One exchange of the pair: the capture-limit routine sets it from
    // several threads at once.
    const CZeqAtomicFrameSize::Size size{width, height};
    if (m_maxFrameSize.Exchange(size) == size)
        return ZEQ_S_OK;
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqDkExternalScreenCaptureEngine::SetCaptureMaxFrameSize, m_nMaxWidth="
                                       << width << ",m_nMaxHeight=" << height);
    // Width goes in the upper 16 bits and height in the lower: 1920 by 1080 gives 125830200. The
    // two stay apart only while the height is below 65536.
    RaiseCaptureEvent(kEventMaxFrameSizeChanged, static_cast<int32_t>((width << 16) | height));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkExternalScreenCaptureEngine::InitZeqConfig(uint32_t callId, ZeqSessionType sessionType,
                                                           ZeqDirection direction)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "zeq::CZeqDkExternalScreenCaptureEngine::InitZeqConfig"
                                       << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(sessionType))
                                       << kv("dir", static_cast<int32_t>(direction)));
    // The qualified name is needed because this three-argument method hides the helper's
    // two-argument one.
    return ZeqConfigHelper::InitZeqConfig(callId, static_cast<int32_t>(sessionType)) != 0 ? ZEQ_E_FAIL : ZEQ_S_OK;
}

} // namespace zeq
