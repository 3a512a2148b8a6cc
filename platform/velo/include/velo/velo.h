#pragma once
#include <cstdint>

#include "velo/IRTPSessionClient.h"

namespace velo {

class INetworkStatusObserver;

// What a media session tells the stack about itself when it asks for a
// session client.
struct VELOSessionParams {
    uint32_t uSessionType;
    uint8_t bRTCPEnabled;
    INetworkStatusObserver* pNetworkStatusObserver;
    uint32_t uCallId;
};

// Process-wide start and stop; calls nest. 0 on success.
int32_t VELOInit();
int32_t VELOUninit();

// One session client with one reference for the caller, or null when the
// stack is not started.
IRTPSessionClient* VELOCreateRTPSessionClient(VELOSessionParams& params, bool flag);

} // namespace velo
