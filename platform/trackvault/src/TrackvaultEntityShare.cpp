// The share statistics of an entity: the stream entries the engines
// reported, nothing else.
#include <algorithm>
#include <cstring>

#include "TrackvaultEntityImpl.h"
#include "zeq/ZeqScreenShareStatistics.h"

namespace zeqStore {
namespace detail {

int32_t CTrackvaultEntity::Kind()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_record.kind;
}

// Replaces the whole list, so an empty one takes back the earlier streams.
void CTrackvaultEntity::ReportShareStreams(const std::vector<std::vector<uint8_t>>& streams)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.shareStreams = streams;
}

int32_t CTrackvaultEntity::GetStatistics(zeq::_tagScreenShareStatistics& statistics, bool reset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A reference, not a copy: it may be used only while the lock is held, as ReportShareStreams
    // can replace the list.
    const std::vector<std::vector<uint8_t>>& streams = m_record.shareStreams;
    const size_t kept = std::min<size_t>(streams.size(), zeq::kScreenShareMaxStreams);
    for (size_t i = 0; i < kept; ++i) {
        uint8_t* entry = statistics.aStreams[i];
        const size_t bytes = std::min(streams[i].size(), zeq::kScreenShareStreamEntrySize);
        // Clearing the full entry first keeps old bytes from showing behind a short stream: one of
        // 100 bytes leaves bytes 100 to 239 zero.
        std::memset(entry, 0, zeq::kScreenShareStreamEntrySize);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (bytes)
            std::memcpy(entry, streams[i].data(), bytes);
    }
    statistics.uNumStreams = static_cast<uint32_t>(streams.size());
    m_record.statisticsResets.push_back(reset);
    return testing::StatisticsAnswer();
}

} // namespace detail
} // namespace zeqStore
