#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/IVyrVideoSourceChannel.h"

namespace kodo {

// The video engine object of one track: it makes and owns its source
// channels. The caller of CreateVideoSourceChannel gets the channel without
// a reference of its own and hands it back with DeleteVideoSourceChannel.
class IVyrEngine : public IVyrUnknown {
public:
    virtual int32_t CreateVideoSourceChannel(uint32_t label, int32_t appType, int32_t sourceType, void* reserved,
                                             IVyrVideoSourceChannel** channel) = 0;
    virtual int32_t DeleteVideoSourceChannel(int32_t channelId) = 0;
    virtual int32_t InitZeqConfig(uint32_t callId, int32_t sessionType, int32_t direction) = 0;
    // Codec numbers 0 (H.264) and 1 (H.264-SVC, its base layer) are decoded;
    // any other answers VYR_E_NOTIMPL and makes no channel. A null allocator
    // gives the channel one of its own.
    virtual int32_t CreateVideoListenChannel(uint32_t label, int32_t threadMode, int32_t rawType, int32_t codec,
                                             int32_t appType, IVyrVideoSampleAllocator* allocator,
                                             IVyrVideoListenChannel** channel) = 0;
    // Once it returns, no callback of the channel runs or will run.
    virtual int32_t DeleteVideoListenChannel(int32_t handle) = 0;
};

} // namespace kodo
