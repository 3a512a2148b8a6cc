#pragma once
#include <cstdint>

#include "zeq/IZeqUnknown.h"

namespace zeq {

// The direction whose network quality is asked for.
enum _tagNetworkDirection : int32_t {
    NetworkDirection_Send = 0,
    NetworkDirection_Receive = 1,
    NetworkDirection_Both = 2,
};

// Grades the network of one direction as the RTP stack rates it.
class IZeqNetworkIndicator : public IZeqUnknown {
public:
    // 0 (no grade) and 1 (worst) to 7 (best).
    virtual int32_t GetNetworkIndex(_tagNetworkDirection direction) = 0;
};

} // namespace zeq
