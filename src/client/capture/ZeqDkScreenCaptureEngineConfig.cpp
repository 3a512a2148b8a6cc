// The screen-capture engine's share configuration (kept and replayed into
// every new capturer), its call binding with the content-filter
// subscription, the key-frame request, the capturer's share type and
// filter sequence, and the observer registration.
#include <cstring>
#include <new>

#include "ZeqAdoptedLock.h"
#include "ZeqDkModule.h"
#include "ZeqDkScreenCaptureEngine.h"
#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqMutexGuard.h"
#include "ZeqShareConfigOption.h"

namespace zeq {

namespace {

constexpr const char* kFilterSeqKey = "SetShareableContentFilterSeq";
constexpr size_t kMaxStoredConfigs = 1000;
constexpr size_t kConfigLineEvery = 100;
constexpr uint32_t kNotStoredBit = 0x40000000u;
constexpr int32_t kForceKeyFrameOption = 3;

} // namespace

ZEQRESULT CZeqDkScreenCaptureEngine::ShareEngineConfigOption(ZeqShareConfigOption eOption, void* pValue, uint32_t uSize)
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    if (!IsValidShareConfigOption(eOption, pValue, uSize))
        return ZEQ_E_INVALIDARG;
    // A value that could not be kept still reaches the capturer that exists;
    // without one it reaches nobody, and the caller learns why. A value of
    // the ids that are never kept reaches nobody either: "not initialised"
    // would promise it to the next capturer.
    const ZEQRESULT kept = _AddOneShareEngineConfig(eOption, pValue, uSize);
    if (!m_pIShareCaptureEngine) {
        if (kept != ZEQ_S_OK)
            return kept;
        return (static_cast<uint32_t>(eOption) & kNotStoredBit) != 0 ? ZEQ_E_FAIL : ZEQ_E_NOTINIT;
    }
    return m_pIShareCaptureEngine->ShareConfig(eOption, pValue, uSize) != 0 ? ZEQ_E_FAIL : ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::_AddOneShareEngineConfig(ZeqShareConfigOption eOption, void* pValue,
                                                              uint32_t uSize)
{
    if (!pValue || uSize == 0)
        return ZEQ_E_FAIL;
    if ((static_cast<uint32_t>(eOption) & kNotStoredBit) != 0)
        return ZEQ_S_OK;
    CRkMutexGuard guard(m_mutexShareEngineConfig);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    const size_t stored = m_vecShareEngineConfig.size();
    if (stored != 0 && stored % kConfigLineEvery == 0)
        ZEQ_SHARE_LINE(ZEQ_TRACE_WARNING,
                       "CZeqDkScreenCaptureEngine::_AddOneShareEngineConfig, add too much configs,times=" << stored);
    if (stored >= kMaxStoredConfigs)
        return ZEQ_E_FAIL;
    auto* copy = new (std::nothrow) uint8_t[static_cast<size_t>(uSize) + 1];
    if (!copy)
        return ZEQ_E_OUTOFMEMORY;
    std::memset(copy, 0, static_cast<size_t>(uSize) + 1);
    std::memcpy(copy, pValue, uSize);
    try {
        m_vecShareEngineConfig.push_back(ShareEngineConfigEntry{eOption, copy, uSize});
    } catch (...) {
        delete[] copy;
        return ZEQ_E_OUTOFMEMORY;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::GetShareCaptureEngineType(int& type)
{
    if (!PollCapturerLock())
        return ZEQ_S_FALSE;
    CZeqAdoptedLock held(m_mutexCapturer);
    if (!m_pIShareCaptureEngine || !m_bCapturerValid.load())
        return ZEQ_S_FALSE;
    type = static_cast<int>(m_pIShareCaptureEngine->GetShareType());
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::GetShareableContentFilterSeq(uint64_t& sequence)
{
    if (!PollCapturerLock())
        return ZEQ_E_FAIL;
    CZeqAdoptedLock held(m_mutexCapturer);
    if (!m_pIShareCaptureEngine || m_pIShareCaptureEngine->GetShareableContentFilterSeq(&sequence) != 0)
        return ZEQ_E_FAIL;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::ForceKeyFrame()
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    if (!m_pIShareCaptureEngine)
        return ZEQ_E_NOTINIT;
    bool whole = true;
    return m_pIShareCaptureEngine->SetOption(kForceKeyFrameOption, &whole, 1) != 0 ? ZEQ_E_FAIL : ZEQ_S_OK;
}

ZEQRESULT CZeqDkScreenCaptureEngine::InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction)
{
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "zeq::CZeqDkScreenCaptureEngine::InitZeqConfig"
                                       << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(sessionType))
                                       << kv("dir", static_cast<int32_t>(direction)));
    if (ZeqConfigHelper::InitZeqConfig(callId, static_cast<int32_t>(sessionType)) != 0)
        return ZEQ_E_FAIL;
    {
        // One subscription per engine: a repeated binding ends the earlier
        // one, so that each change is told once.
        std::lock_guard<std::mutex> lock(m_mutexSubscription);
        if (m_iFilterSeqSubscription > 0)
            Unsubscribe(m_iFilterSeqSubscription);
        m_iFilterSeqSubscription = 0;
    }
    const int32_t subscription = SubscribeConfig(
        kFilterSeqKey,
        [this](const zeqStore::ZeqConfigEvent& change) { OnShareableContentFilterSeqChanged(change.value.ToUint64()); },
        zeqStore::kAnyGroup, nullptr, true);
    {
        std::lock_guard<std::mutex> lock(m_mutexSubscription);
        m_iFilterSeqSubscription = subscription;
    }
    CRkMutexGuard guard(m_mutexCapturer);
    m_eDirection = direction;
    if (guard.IsLocked() && m_pIShareCaptureEngine)
        static_cast<void>(m_pIShareCaptureEngine->InitConfig(callId, sessionType, static_cast<int32_t>(direction)));
    return ZEQ_S_OK;
}

void CZeqDkScreenCaptureEngine::OnShareableContentFilterSeqChanged(uint64_t sequence)
{
    CRkMutexGuard guard(m_mutexCapturer);
    if (!guard.IsLocked() || m_pIShareCaptureEngine)
        return;
    const ZeqShareType eType = CZeqDkModule::GetContentSharingPickerFilterType(sequence);
    static_cast<void>(_CreateScreenCapturer(eType, nullptr));
}

ZEQRESULT CZeqDkScreenCaptureEngine::AddObserver(IZeqScreenCaptureEngineEventObserver* pObserver)
{
    return AddObserverOf<IZeqScreenCaptureEngineEventObserver>(pObserver);
}

ZEQRESULT CZeqDkScreenCaptureEngine::RemoveObserver(IZeqScreenCaptureEngineEventObserver* pObserver)
{
    return RemoveObserverOf<IZeqScreenCaptureEngineEventObserver>(pObserver);
}

} // namespace zeq
