#pragma once
#include <cstdint>
#include <mutex>

#include "kodo/source_events_testing.h"
#include "source_encoder.h"

namespace kodo {

// What a source channel keeps of the event operations: the last call of
// each, the pending key-frame request (for the encoder's next picture) and
// the encoder's target bit rate after the uplink reports.
class SourceChannelEvents {
public:
    // `idrRequests` is the count of requests taken so far.
    int32_t ForceKeyFrame(bool bInstant, uint32_t uResolutionIndex, uint32_t uTimestamp, int32_t reason,
                          uint32_t& idrRequests);
    // `configured` is the sum of the configured layer bit rates.
    int32_t UpdateUpLinkStat(const VyrUpLinkStat* stat, int32_t reserved, uint64_t configured);
    int32_t UpdateStreamInfo(const tagStreamInfo* info);
    int32_t UpdateSendingFilterInfo(int32_t type, uint32_t totalLen, const uint8_t* infoData, uint32_t infoDataLen);
    int32_t UpdateSendingBufferStatus(uint32_t used, uint32_t frames, uint32_t total, uint32_t did);

    testing::SourceEventReport Report();
    // The armed answer of the channel binding, 0 when none; counts the call.
    [[nodiscard]] int32_t EnterSetRTPChannel();
    // The key frames asked for since the last call: the picture being
    // encoded takes them.
    // A new scene: the next picture of every layer is a key frame. Not a
    // request of the far end, so not counted among them.
    void AskKeyFramesForNewScene();
    [[nodiscard]] KeyFrameAsk TakeKeyFrames();
    // The target bit rate the uplink reports left, 0 when none lowered it.
    [[nodiscard]] uint64_t TargetBitrate();

private:
    // The armed answer of `event`, 0 when none; counts the call.
    int32_t Enter(testing::SourceEvent event);

    std::mutex m_mutex;
    testing::SourceEventReport m_report;
    KeyFrameAsk m_keyFrames;
};

} // namespace kodo
