#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "trackvault/TrackvaultEntity.h"
#include "trackvault/testing.h"

namespace zeqStore {
namespace detail {

// An entity of the store: keeps the last value of everything it is told,
// under its own lock (tracks tell it from their timer threads and their
// callers' threads).
class CTrackvaultEntity final : public ITrackvaultEntity {
public:
    CTrackvaultEntity(int32_t kind, uint32_t callId);
    ~CTrackvaultEntity() override = default;

    uint32_t GetCallId() override;
    int32_t UpdateBitrate(uint32_t bitrate) override;
    int32_t SetCaptureErrorCount(uint32_t count) override;
    int32_t SetSharingStatistic(uint32_t value) override;
    int32_t UpdateRecvBitrate(int32_t channel, uint32_t bitrate) override;
    int32_t UpdateSyncStatistics(int32_t channel, const zeq::_tagSyncStatistics& statistics) override;
    int32_t GetStatistics(zeq::_tagVideoStatistics& statistics, bool reset) override;
    int32_t GetStatistics(zeq::_tagScreenShareStatistics& statistics, bool reset) override;
    void ReportShareStreams(const std::vector<std::vector<uint8_t>>& streams);
    int32_t Kind();

    testing::EntityRecord Read();

private:
    std::mutex m_mutex;
    testing::EntityRecord m_record;
};

} // namespace detail
} // namespace zeqStore
