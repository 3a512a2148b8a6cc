#pragma once
#include <cstdint>
#include <cstring>

#include "kodo/VyrResult.h"
#include "source_layers.h"

// The encoder records a source channel answers: its own encoder capability
// until one is set (parameter 20), and the subscription as set with the
// channel's feedback for each stream asked for (parameter 22).
namespace kodo {

constexpr int32_t kParamSubscribeMultiStream = 22;
constexpr uint32_t kCapabilityRecordSize = 80;
constexpr uint32_t kSubscriptionRecordSize = 488;
constexpr uint32_t kSubscribedStreamsMax = 6;

// H.264 constrained baseline up to 1280x720 at 30 pictures a second.
inline int32_t DefaultEncoderCapability(int64_t& value, void* data, uint32_t size)
{
    if (!data || size < kCapabilityRecordSize)
        return VYR_E_INVALIDARG;
    uint8_t record[kCapabilityRecordSize] = {};
    const uint32_t words[] = {0x42e01f, 108000, 3600, 30, 2500000, 1200, 3600};
    std::memcpy(record, words, sizeof words); // ProfileLevelID to MaxDPB
    const uint32_t vids = 1;
    record[28] = 0; // one VID: 0
    std::memcpy(record + 36, &vids, 4);
    const uint32_t width = 1280;
    const uint32_t height = 720;
    std::memcpy(record + 44, &width, 4);
    std::memcpy(record + 48, &height, 4);
    std::memcpy(data, record, sizeof record);
    value = 0;
    return VYR_OK;
}

// Byte 41 of each of the first uNumbStreams entries (from byte 8, 80 bytes
// each) becomes 1: the channel takes the stream.
inline void WriteSubscriptionFeedback(uint8_t* record, size_t size)
{
    if (size < kSubscriptionRecordSize)
        return;
    uint32_t count = 0;
    std::memcpy(&count, record, sizeof count);
    for (uint32_t k = 0; k < count && k < kSubscribedStreamsMax; ++k)
        record[8 + k * kCapabilityRecordSize + 41] = 1;
}

} // namespace kodo
