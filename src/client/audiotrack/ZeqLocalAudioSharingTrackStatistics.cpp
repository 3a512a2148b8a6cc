// The sharing track's statistics timer, statistics record and its part in
// synchronisation.
#include <cstring>

#include "ZeqLocalAudioSharingTrack.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "tavaudioengine/CTavAudioMetricsDataSinkInterface.h"
#include "tavaudioengine/TavAEChannelStatistics.h"
#include "trackvault/TrackvaultEntity.h"

namespace zeq {

namespace {

// The metric record of the sharing send bit rate.
constexpr int32_t kBitRateMetricKind = 16;
// Stands at the head of the record that OnTimer pushes.
constexpr uint32_t kBitRateMetricId = 104;
// The controller has no common timestamp yet, and how the track says so.
constexpr ZEQRESULT kNoCommonTimestamp = ZEQ_E_NOTINIT;
constexpr ZEQRESULT kSyncNotReady = static_cast<ZEQRESULT>(0x46004128);

// The statistics codec type of an engine codec id; false for an id that
// has none.
bool StatisticsCodecType(int32_t codecId, uint32_t& type)
{
    // The numbers follow no formula, so a new engine id needs a case of its own. A hit writes
    // type, as 101 gives 4 and 18 gives 7; an id such as 13 returns false and leaves type as it
    // was.
    switch (codecId) {
    case 0:
        type = 1;
        return true;
    case 8:
        type = 2;
        return true;
    case 9:
        type = 5;
        return true;
    case 18:
        type = 7;
        return true;
    case 101:
        type = 4;
        return true;
    case 102:
        type = 3;
        return true;
    case 103:
        type = 8;
        return true;
    case 104:
        type = 9;
        return true;
    case 105:
        type = 10;
        return true;
    case 106:
        type = 11;
        return true;
    case 107:
        type = 12;
        return true;
    default:
        return false;
    }
}

} // namespace

ZEQRESULT CZeqLocalAudioSharingTrack::StartTimer()
{
    return CZeqLocalAudioTrackSteps::StartStatTimer(
        *this, "CZeqLocalAudioSharingTrack::StartTimer(), Failed to schedule timer");
}

ZEQRESULT CZeqLocalAudioSharingTrack::StopTimer()
{
    return CZeqLocalAudioTrackSteps::StopStatTimer(
        *this, "CZeqLocalAudioSharingTrack::StopTimer(), Failed to cancel timer");
}

// Each tick turns the bytes sent since the last one into a bit rate and keeps it in m_uBitRate,
// where GetStatistics reads it. The entity is told first, and the engine's metrics sink only if
// the engine is still there and the track is not stopped.
void CZeqLocalAudioSharingTrack::OnTimer(corekit::CRkTimerWrapperID*)
{
    const uint32_t nowMs = ClockMs();
    // A clock that stood still, or whose 32-bit value wrapped round, counts as a tick of 1000 ms,
    // which also keeps the division below from dividing by zero. From 5000 to 7000 the result is
    // 2000.
    const uint32_t elapsedMs = nowMs > m_uLastTickMs ? nowMs - m_uLastTickMs : 1000u;
    m_uLastTickMs = nowMs;
    if (const auto transport = m_pRecordTransport.Load()) {
        const uint32_t bytes = transport->GetTotleByteSent();
        // Eight bits a byte times 1000 ms a second: 16000 bytes in 2000 ms are 128000000 / 2000 =
        // 64000 bits per second.
        m_uBitRate.store(bytes * 8000u / elapsedMs);
        // The counter starts again from zero, so that the next tick does not count these bytes
        // twice.
        transport->SetTotleByteSent(0);
        // Held over both uses of the entity, so that it cannot be released between the test and
        // the call by code that takes the same mutex, as ReleaseEntity of CZeqLocalAudioTrack
        // does. The lock ends with this block, before the engine is used.
        std::lock_guard<std::mutex> lock(m_mutexEntity);
        if (m_pTrackvaultEntity)
            (void)m_pTrackvaultEntity->UpdateBitrate(m_uBitRate.load());
        if (m_channelMgr) {
            const uint32_t statistic = m_channelMgr->GetSharingStatistic();
            if (m_pTrackvaultEntity)
                (void)m_pTrackvaultEntity->SetSharingStatistic(statistic);
        }
    }
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqLocalAudioSharingTrack::OnTimer m_pEngine expired!" << self(this));
        return;
    }
    // By now the entity has had its figures; a stopped track only keeps the metric from going out.
    if (m_bStoped) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::OnTimer, GetAudioStatus false while audio is not init or "
                             "start, pEngine = nullptr"
                             << ", m_bStoped = " << m_bStoped.load() << self(this));
    } else if (const auto sink = CTavAudioMetricsDataSinkInterface::GetAudioMetricsDataSinkInterfaceV11(engine)) {
        // The id lies at byte 0 and the bit rate at byte 8. Bytes 4 to 7 and 12 to 15 stay zero
        // from this initialiser.
        uint8_t record[16] = {};
        const uint32_t id = kBitRateMetricId;
        const uint32_t bitRate = m_uBitRate.load();
        std::memcpy(record, &id, sizeof id);
        std::memcpy(record + 8, &bitRate, sizeof bitRate);
        uint32_t size = sizeof record;
        (void)sink->PushMetricsData(kBitRateMetricKind, record, &size);
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalAudioSharingTrack::OnTimer(), statistics BitRate=" << m_uBitRate.load()
                                                                                       << self(this));
}

// Collects from three places: the channel manager for the send counters, the transport for the
// levels, and OnTimer's last result for the bit rate. Only a missing engine makes it fail.
ZEQRESULT CZeqLocalAudioSharingTrack::GetStatistics(_tagAudioStatistics& stats)
{
    const auto engine = m_pEngine.lock();
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqLocalAudioSharingTrack::GetStatistics, Audio engine [m_pEngine] is NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    // Value-initialised, because the fields are copied below even when no channel manager has
    // filled them.
    TavAEChannelStatistics channel{};
    if (m_channelMgr)
        (void)m_channelMgr->GetSharingSendStatistics(channel);
    stats.uChannelStatFlag = channel.bSending;
    stats.uChannelStatValue1 = channel.uPacketsSent;
    stats.uChannelStatValue2 = channel.uBytesSent;
    stats.fChannelStatValue3 = channel.dSecondsSent;
    stats.uChannelStatValue4 = channel.uBlocksCaptured;
    // These presets are what the caller reads when there is no transport to ask.
    stats.fNoiseLevelMax = stats.fNoiseLevelAvg = 0.0f;
    stats.fAerlMax = stats.fAerlAvg = 0.0f;
    stats.fSpeechLevelMax = stats.fSpeechLevelAvg = 0.0f;
    // Read once: UnInit may let go of the transport meanwhile.
    if (const auto transport = m_pRecordTransport.Load()) {
        transport->GetNoiseStatistics(stats.fNoiseLevelMax, stats.fNoiseLevelMin, stats.fNoiseLevelAvg);
        transport->GetAerlStatistics(stats.fAerlMax, stats.fAerlMin, stats.fAerlAvg);
        transport->GetSpeechLevelStatistics(stats.fSpeechLevelMax, stats.fSpeechLevelMin, stats.fSpeechLevelAvg);
    }
    stats.uBitRate = m_uBitRate.load();
    // A payload type without a statistics type leaves stats.eCodecType as the caller passed it.
    uint32_t codecType = 0;
    if (StatisticsCodecType(channel.iPayloadType, codecType))
        stats.eCodecType = codecType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioSharingTrack::GetSyncPriority(int32_t& priority)
{
    priority = m_nSyncPriority;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioSharingTrack::SetSyncSource(bool bSyncSource)
{
    m_bSyncSource.store(bSyncSource);
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::SetSyncSource, bSyncSource = " << bSyncSource << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqLocalAudioSharingTrack::SetSyncController(IZeqMediaSyncController* pController)
{
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::SetSyncController, begin, pController = "
                        << static_cast<const void*>(pController) << self(this));
    {
        CRkMutexGuard guard(m_mutexSync);
        // The new controller gets its reference before the old one loses its own. If the same
        // controller is set again, the other order could drop its last reference and then store a
        // dead pointer. Null just detaches the current one.
        if (pController)
            pController->AddRef();
        if (m_pSyncController)
            m_pSyncController->Release();
        m_pSyncController = pController;
    }
    ZEQ_TRACE_INFO_LINE("CZeqLocalAudioSharingTrack::SetSyncController, end" << self(this));
    return ZEQ_S_OK;
}

int32_t CZeqLocalAudioSharingTrack::DecideTimeDiff(uint32_t timestamp, int32_t& diff)
{
    ZEQRESULT answer = ZEQ_E_POINTER;
    {
        // Held across the call into the controller, so that SetSyncController cannot release it
        // while it is still at work.
        CRkMutexGuard guard(m_mutexSync);
        if (!m_pSyncController)
            return ZEQ_E_POINTER;
        answer = m_pSyncController->DecideTimeDiff(timestamp, diff);
    }
    // Only this one code is translated; every other answer of the controller passes unchanged.
    return answer == kNoCommonTimestamp ? kSyncNotReady : answer;
}

} // namespace zeq
