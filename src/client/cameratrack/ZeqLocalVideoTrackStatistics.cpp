// The camera track's statistics and identity. The store's entity fills the
// record; the track adds the processor's and the portrait filter's records
// in pieces, two camera values and what its window renderers drew. A new
// call id means a new entity, and the source channel hears the identity.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "ZeqCameraAssistant.h"
#include "ZeqCaptureInstance.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoRendererStatistics.h"
#include "trackvault/TrackvaultEntity.h"
#include "zeq/ZeqVideoStatistics.h"

namespace zeq {

namespace {

constexpr int32_t kProcessingStatistics = 14;
constexpr int32_t kProcessingParam30 = 30;
constexpr int32_t kPortraitStatistics = 14;
constexpr auto kCaptureInfoOption = static_cast<kodo::VyrCapEngineOption>(27);
constexpr auto kCaptureRateOption = static_cast<kodo::VyrCapEngineOption>(28);
constexpr int32_t kSourceParamIdentity = 54;

using EffectRecord = uint8_t[kZeqVideoEffectStatisticsSize];

template <size_t N>
void CopyFrom(uint8_t (&to)[N], const EffectRecord& from, size_t offset)
{
    static_assert(N <= kZeqVideoEffectStatisticsSize, "a piece of the record");
    std::memcpy(to, from + offset, N);
}

void CopyFloat(float& to, const EffectRecord& from, size_t offset) { std::memcpy(&to, from + offset, sizeof to); }

} // namespace

ZEQRESULT CZeqLocalVideoTrack::GetStatistics(_tagVideoStatistics& statistics, bool bReset)
{
    ZEQRESULT result = ZEQ_E_FAIL;
    {
        std::lock_guard<std::mutex> lock(m_mutexEntity);
        if (!m_pTrackvaultEntity)
            return ZEQ_E_FAIL;
        result = m_pTrackvaultEntity->GetStatistics(statistics, bReset);
    }
    (void)static_cast<IZeqVideoTrack*>(this)->GetStatisticsOthers(statistics);
    return result;
}

ZEQRESULT CZeqLocalVideoTrack::GetStatisticsOthers(_tagVideoStatistics& statistics)
{
    EffectRecord processing = {};
    if (m_pVideoProcessor)
        (void)m_pVideoProcessor->GetOption(kProcessingStatistics, processing, sizeof processing);
    EffectRecord portrait = {};
    const CZeqObjectRef<kodo::IVyrPortraitFilter> filter = PortraitFilter();
    if (m_bPortraitEffectAdded && filter)
        (void)filter->GetParam(kPortraitStatistics, portrait, static_cast<int32_t>(sizeof portrait));
    CopyFrom(statistics.aProcessing104, processing, 104);
    CopyFrom(statistics.aProcessing116, processing, 116);
    CopyFrom(statistics.aProcessing124, processing, 124);
    if (CCaptureInstance* instance = QueryCaptureInstance()) {
        (void)instance->GetOption(kCaptureInfoOption, statistics.aCaptureInfo, sizeof statistics.aCaptureInfo);
        float rate = 0.0f;
        (void)instance->GetOption(kCaptureRateOption, &rate, sizeof rate);
        statistics.fCaptureFrameRate = rate;
        instance->Release();
    }
    CopyFrom(statistics.aProcessing0, processing, 0);
    CopyFrom(statistics.aProcessing8, processing, 8);
    CopyFrom(statistics.aProcessing12, processing, 12);
    CopyFrom(statistics.aProcessing72, processing, 72);
    CopyFrom(statistics.aProcessing96, processing, 96);
    CopyFrom(statistics.aPortrait0, portrait, 0);
    CopyFrom(statistics.aPortrait48, portrait, 48);
    statistics.uPortrait60 = portrait[60];
    statistics.uPortrait61 = portrait[61];
    CopyFrom(statistics.aPortrait52, portrait, 52);
    CopyFrom(statistics.aPortrait64, portrait, 64);
    CopyFloat(statistics.fPortrait68, portrait, 68);
    CopyFrom(statistics.aPortrait80, portrait, 80);
    CopyFloat(statistics.fPortrait88, portrait, 88);
    CopyFloat(statistics.fPortrait76, portrait, 76);
    int32_t param30 = 0;
    if (m_pVideoProcessor)
        (void)m_pVideoProcessor->GetOption(kProcessingParam30, &param30, sizeof param30);
    statistics.iProcessing30 = std::max(statistics.iProcessing30, param30);
    CRkMutexGuard guard(m_mutexWindowRenders);
    for (const auto& window : m_mapWindowRenders) {
        void* view = nullptr;
        if (!window.second || window.second->QueryInterface(kodo::VYRIID_IVyrVideoRendererStatistics, &view) != 0 ||
            !view)
            continue;
        auto* renderer = static_cast<kodo::IVyrVideoRendererStatistics*>(view);
        uint32_t drawn = 0;
        (void)renderer->GetStatistic(&drawn);
        renderer->Release();
        statistics.uRendererStatistic += drawn;
    }
    return ZEQ_S_OK;
}

// An entity of another call is given back under that call's id: after an
// identity change the track's own call id is already the new one.
ZEQRESULT CZeqLocalVideoTrack::CreateTrackvaultEntity()
{
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    const uint32_t callId = CallId();
    if (m_pTrackvaultEntity && m_pTrackvaultEntity->GetCallId() == callId) {
        ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::CreateTrackvaultEntity, same CallId to create. Do nothing"
                            << self(this));
        return ZEQ_S_FALSE;
    }
    if (zeqStore::ITrackvaultEntity* old = m_pTrackvaultEntity) {
        m_pTrackvaultEntity = nullptr;
        (void)zeqStore::releaseTrackvaultEntity(zeqStore::kEntityVideo, old->GetCallId(), old);
    }
    zeqStore::ITrackvaultEntity* entity = nullptr;
    const int32_t result = zeqStore::createTrackvaultEntity(zeqStore::kEntityVideo, callId, &entity);
    ZEQ_TRACE_INFO_LINE("CZeqLocalVideoTrack::CreateTrackvaultEntity, trackvault created with callId=" << callId
                                                                                                       << self(this));
    if (ZEQ_MASK_FAILED(result)) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalVideoTrack::InCreateTrackvaultEntity, create TrackvaultEntity failed!"
                             << self(this));
        return result;
    }
    m_pTrackvaultEntity = entity;
    return result;
}

ZEQRESULT CZeqLocalVideoTrack::UpdateIdentityToInstances()
{
    (void)static_cast<IZeqVideoTrack*>(this)->CreateTrackvaultEntity();
    const CZeqObjectRef<kodo::IVyrVideoSourceChannel> heldChannel = SourceChannel();
    kodo::IVyrVideoSourceChannel* const sourceChannel = heldChannel.Get();
    if (!sourceChannel)
        return ZEQ_E_FAIL;
    int64_t value = 0;
    uint64_t identity = IdentityWord();
    return sourceChannel->SetParams(kSourceParamIdentity, value, &identity, sizeof identity);
}

} // namespace zeq
