/*
 * Records what an entity is told and hands it back. Each update overwrites the last value in
 * m_record and raises a counter beside it, so a reader can tell a repeated value from no update.
 * All of this happens under m_mutex, which is not recursive: a method holding it must not call
 * another that takes it.
 */
#include "TrackvaultEntityImpl.h"

#include <cstring>

#include "zeq/ZeqVideoStatistics.h"

namespace zeqStore {
namespace detail {

CTrackvaultEntity::CTrackvaultEntity(int32_t kind, uint32_t callId)
{
    m_record.kind = kind;
    m_record.callId = callId;
}

uint32_t CTrackvaultEntity::GetCallId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_record.callId;
}

int32_t CTrackvaultEntity::UpdateBitrate(uint32_t bitrate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.bitrate = bitrate;
    ++m_record.bitrateUpdates;
    return 0;
}

int32_t CTrackvaultEntity::SetCaptureErrorCount(uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.captureErrorCount = count;
    ++m_record.captureErrorUpdates;
    return 0;
}

int32_t CTrackvaultEntity::SetSharingStatistic(uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.sharingStatistic = value;
    ++m_record.sharingStatisticUpdates;
    return 0;
}

int32_t CTrackvaultEntity::UpdateRecvBitrate(int32_t channel, uint32_t bitrate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first report for a channel creates its entry; later ones replace it, so one channel's
    // rate never disturbs another's.
    m_record.recvBitrate[channel] = bitrate;
    ++m_record.recvBitrateUpdates;
    return 0;
}

int32_t CTrackvaultEntity::UpdateSyncStatistics(int32_t channel, const zeq::_tagSyncStatistics& statistics)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.syncStatistics[channel] = statistics;
    ++m_record.syncStatisticsUpdates;
    return 0;
}

// The store keeps no video figures yet: the record comes back zeroed.
int32_t CTrackvaultEntity::GetStatistics(zeq::_tagVideoStatistics& statistics, bool reset)
{
    // The record belongs to the caller, so it can be cleared before the lock is taken.
    std::memset(&statistics, 0, sizeof statistics);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag is only noted, in call order; no counter is cleared by it.
    m_record.statisticsResets.push_back(reset);
    return testing::StatisticsAnswer();
}

// Answers a copy taken under the lock, so the values belong together and later updates do not
// change it.
testing::EntityRecord CTrackvaultEntity::Read()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_record;
}

} // namespace detail
} // namespace zeqStore
