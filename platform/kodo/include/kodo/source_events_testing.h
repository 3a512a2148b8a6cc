#pragma once
#include <cstdint>
#include <vector>

#include "kodo/IVyrVideoSourceEvents.h"

// Test controls of the source channel's event operations.
namespace kodo {
namespace testing {

enum class SourceEvent {
    ForceKeyFrame,
    UpLinkStat,
    StreamInfo,
    SendingFilterInfo,
    SendingBufferStatus,
    SetRTPChannel,
    Count
};

// The last call of each event operation of one live channel.
struct SourceEventReport {
    int calls[static_cast<int>(SourceEvent::Count)] = {};
    // ForceKeyFrame
    bool bInstant = false;
    uint32_t uResolutionIndex = 0;
    uint32_t uTimestamp = 0;
    int32_t reason = 0;
    bool keyFramePending = false; // the next encoded picture is to be an IDR
    uint32_t idrRequests = 0;
    // UpdateUpLinkStat
    VyrUpLinkStat upLink{};
    int32_t upLinkReserved = 0;
    uint64_t targetBitrate = 0; // 0 until a report lowers the configured sum
    // UpdateStreamInfo: the record with its VIDs copied out
    tagStreamInfo streamInfo{};
    std::vector<uint8_t> vids;
    // UpdateSendingFilterInfo
    int32_t filterType = 0;
    uint32_t filterTotalLen = 0;
    std::vector<uint8_t> filterData;
    uint32_t filterDataLen = 0;
    // UpdateSendingBufferStatus
    uint32_t uUsedBufferSize = 0;
    uint32_t uCurrentBufferFrames = 0;
    uint32_t uTotalBufferSize = 0;
    uint32_t uDid = 0;
};

// False when `channel` is not a live channel.
bool SourceEvents(const void* channel, SourceEventReport& report);
// The next call of `event` on any channel answers `code` and keeps nothing.
// 0 switches it off.
void AnswerNextSourceEvent(SourceEvent event, int32_t code);

} // namespace testing
} // namespace kodo
