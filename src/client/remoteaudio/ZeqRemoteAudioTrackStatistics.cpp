// The remote audio track's one-second statistics tick on "low-pri-stat",
// its metric records, its trackvault entity and the push of its identity.
#include <atomic>

#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqMutexGuard.h"
#include "ZeqRemoteAudioTrack.h"
#include "ZeqTrace.h"
#include "tavaudioengine/CTavAudioMetricsDataSinkInterface.h"
#include "trackvault/TrackvaultEntity.h"

namespace zeq {

namespace {

constexpr int32_t kStateMetricId = 15;
constexpr uint32_t kMetricBitRate = 2;
// A channel that had no packet for this long is given back.
constexpr uint64_t kIdleReleaseSeconds = 30;

// The record of metric 15.
struct StateMetricRecord {
    // Set by PushStateMetric from its kind argument; the tick passes kMetricBitRate here.
    uint32_t uKind;
    uint32_t uReserved4;
    uint32_t uReserved8;
    uint32_t uValue;
};
// PushStateMetric hands the sink a raw pointer and a byte count, so a changed or added field must
// not alter this layout unnoticed.
static_assert(sizeof(StateMetricRecord) == 16, "the state metric record is 16 bytes");

} // namespace

// Packs call id and session type into one 64-bit value, so a reader gets a matching pair from a
// single load. The call id fills the low 32 bits and the low four bits of the session type sit
// above it: type 3 with call id 0x1234 gives 0x300001234.
void CZeqRemoteAudioTrack::PublishIdentity()
{
    m_uIdentity.store((static_cast<uint64_t>(m_uSessionType & 0xFu) << 32) | ZEQIdentity::m_uCallId);
}

int32_t CZeqRemoteAudioTrack::EntityKind() const
{
    switch (m_uSessionType) {
    case 0:
        return zeqStore::kEntityMainAudio;
    case 3:
        return zeqStore::kEntityAudioSlide;
    default:
        return zeqStore::kEntityOther;
    }
}

// Best effort: without an engine or a metrics sink the value is dropped silently, and the sink's
// answer is ignored.
void CZeqRemoteAudioTrack::PushStateMetric(uint32_t kind, uint32_t value)
{
    const auto engine = m_pEngine.lock();
    if (!engine)
        return;
    const auto sink = CTavAudioMetricsDataSinkInterface::GetAudioMetricsDataSinkInterfaceV11(engine);
    if (!sink)
        return;
    const StateMetricRecord record{kind, 0, 0, value};
    uint32_t size = sizeof record;
    (void)sink->PushMetricsData(kStateMetricId, &record, &size);
}

ZEQRESULT CZeqRemoteAudioTrack::StartTimer()
{
    // A second start is answered with success and schedules nothing, so the track has one timer at
    // a time.
    if (m_bTimerStarted)
        return ZEQ_S_OK;
    const int scheduled = m_statTimer.Schedule(this, corekit::CRkTimeValue(1.0), 0);
    // The first tick measures its elapsed time from here.
    m_uLastTickMs.store(ClockMs());
    if (scheduled != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::StartTimer(): failed to schedule timer." << self(this));
        return scheduled;
    }
    // Set only after scheduling worked, so a failed start can be tried again.
    m_bTimerStarted = true;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteAudioTrack::StopTimer()
{
    if (!m_bTimerStarted)
        return ZEQ_S_OK;
    const int cancelled = m_statTimer.Cancel(false);
    m_uLastTickMs.store(0);
    if (cancelled != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::StopTimer(): failed to cancel timer." << self(this));
        return cancelled;
    }
    // A failed cancel returns before this line and leaves the flag set, so a later StopTimer tries
    // again.
    m_bTimerStarted = false;
    return ZEQ_S_OK;
}

// Under the channel guard: the engine's per-second figures of the channel
// and the sync group's statistics for the entity.
void CZeqRemoteAudioTrack::TickChannel(ITavAudioEngine& engine, int32_t channel)
{
    (void)engine.TickPlayChannel(channel);
    // Lock order is playback channel (held by the caller), then this mutex, then the entity mutex.
    // Code that takes more than one of them must keep that order or risk a deadlock.
    CRkMutexGuard syncGuard(m_mutexAudioTrack);
    if (!m_pSyncController)
        return;
    // Zeroed first because the answer of GetStatistics is ignored: if it fills nothing in, the
    // entity gets zeros and not stack contents.
    _tagSyncStatistics statistics{};
    (void)m_pSyncController->GetStatistics(statistics);
    std::lock_guard<std::mutex> entityGuard(m_mutexEntity);
    if (m_pTrackvaultEntity)
        (void)m_pTrackvaultEntity->UpdateSyncStatistics(channel, statistics);
}

void CZeqRemoteAudioTrack::OnTimer(corekit::CRkTimerWrapperID*)
{
    // Pairs with the release store in Restore.
    const ZeqTrackState state = m_eState.LoadAcquire();
    // While playback is pending the received bytes are thrown away, and neither the idle check nor
    // the bit rate runs.
    if (state == ZeqTrackState_PlaybackPending) {
        m_uRecvBytes.store(0);
        m_bStatFlag.store(false);
        m_uStatCount.store(0);
        return;
    }
    const uint32_t nowMs = ClockMs();
    const uint32_t lastTickMs = m_uLastTickMs.load();
    // The fallback of 1000 ms covers two equal readings, which would make the bit rate divide by
    // zero, and a 32-bit millisecond clock that wrapped: 4000 to 5000 gives 1000, and 4294967000
    // to 200 gives 1000 as well.
    const uint32_t elapsedMs = nowMs > lastTickMs ? nowMs - lastTickMs : 1000u;
    m_uLastTickMs.store(nowMs);

    const int64_t lastRecv = m_llLastRecvTime.load();
    // Zero means that no receive time is recorded, so there is nothing to measure idleness from.
    if (lastRecv != 0) {
        // Whole seconds, rounded down: 29.9 seconds count as 29 and keep the channel, 30.0 release
        // it.
        const uint64_t idleSeconds = (ClockUs() - static_cast<uint64_t>(lastRecv)) / 1000000u;
        if (idleSeconds >= kIdleReleaseSeconds) {
            ZEQ_TRACE_WARNING_LINE("CZeqRemoteAudioTrack::OnTimer No data more than "
                                   << idleSeconds << "seconds, try to release the playback channel id = "
                                   << m_iPlaybackChannelID.load() << self(this));
            (void)ReleasePlaybackChannel();
        }
    }
    const auto engine = m_pEngine.lock();
    if (!engine)
        return;
    int32_t channel = -1;
    {
        // The id is read and used under one guard, after the idle release above, so TickChannel
        // works on the channel the track has now.
        std::lock_guard<std::recursive_mutex> channelGuard(m_mutexPlaybackChannel);
        channel = m_iPlaybackChannelID.load();
        if (channel >= 0)
            TickChannel(*engine, channel);
    }
    // The bytes that arrive while the tick runs count for the next one.
    const uint32_t bitRate = m_uRecvBytes.exchange(0) * 8000u / elapsedMs;
    // Bytes times 8000 divided by milliseconds is bits per second: 4000 bytes in 1000 ms make
    // 32000.
    m_uBitRate.store(bitRate);
    if (channel >= 0) {
        std::lock_guard<std::mutex> entityGuard(m_mutexEntity);
        if (m_pTrackvaultEntity)
            (void)m_pTrackvaultEntity->UpdateRecvBitrate(channel, bitRate);
    }
    // Pushed without a channel too, unlike the entity update above, which needs a channel id.
    PushStateMetric(kMetricBitRate, bitRate);
    m_bStatFlag.store(false);
    m_uStatCount.store(0);
    ZEQ_TRACE_DETAIL_LINE("CZeqRemoteAudioTrack::OnTimer(), statistics BitRate=" << bitRate << self(this));
}

ZEQRESULT CZeqRemoteAudioTrack::CreateTrackvaultEntity()
{
    std::lock_guard<std::mutex> lock(m_mutexEntity);
    const uint32_t callId = IdentityCallId();
    if (m_pTrackvaultEntity) {
        // An entity belongs to one call id. The same id keeps it and answers ZEQ_S_FALSE; another
        // id releases it and creates a new one.
        if (m_pTrackvaultEntity->GetCallId() == callId) {
            ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::CreateTrackvaultEntity, same CallId to create. Do nothing"
                                << self(this));
            return ZEQ_S_FALSE;
        }
        (void)zeqStore::releaseTrackvaultEntity(EntityKind(), callId, m_pTrackvaultEntity);
        // Cleared before the creation below, so that a failure there leaves null and not a pointer
        // to the released entity.
        m_pTrackvaultEntity = nullptr;
    }
    zeqStore::ITrackvaultEntity* entity = nullptr;
    const int32_t result = zeqStore::createTrackvaultEntity(EntityKind(), callId, &entity);
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::CreateTrackvaultEntity, trackvault created with callId=" << callId
                                                                                                        << self(this));
    if (ZEQ_MASK_FAILED(result)) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteAudioTrack::InCreateTrackvaultEntity, create TrackvaultEntity failed!"
                             << self(this));
        return result;
    }
    m_pTrackvaultEntity = entity;
    return result;
}

ZEQRESULT CZeqRemoteAudioTrack::UpdateIdentityToInstances()
{
    ZEQ_TRACE_INFO_LINE("CZeqRemoteAudioTrack::UpdateIdentityToInstances()" << self(this));
    PublishIdentity();
    const ZEQRESULT created = CreateTrackvaultEntity();
    // ZEQ_S_FALSE stops here as well, so the channel's identity is set only when a new entity was
    // created.
    if (created != ZEQ_S_OK)
        return created;
    std::lock_guard<std::recursive_mutex> channelGuard(m_mutexPlaybackChannel);
    const int32_t channel = m_iPlaybackChannelID.load();
    if (channel >= 0) {
        if (const auto engine = m_pEngine.lock())
            (void)engine->SetPlayChannelIdentity(channel, IdentityValue());
    }
    return created;
}

} // namespace zeq
