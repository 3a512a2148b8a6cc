#pragma once
#include <cstdint>

// The engine's question to the sender of the sharing channel: how far the
// packet time `timestamp` lies from the common time of its sync group.
// 0 with `diff` written; anything else leaves `diff` alone.
class AudioSyncInterface {
public:
    virtual ~AudioSyncInterface() = default;
    virtual int32_t DecideTimeDiff(uint32_t timestamp, int32_t& diff) = 0;
};
