#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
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
};

} // namespace kodo
