#pragma once
#include <cstdint>

#include "ZeqUnknown.h"
#include "zeq/IZeqNetworkIndicator.h"

namespace zeq {

// Grades the network quality of one direction from the RTP stack's
// process-wide indicator, read anew on every call. No state besides its
// reference count.
class CZeqNetworkIndicatorImp : public IZeqNetworkIndicator, public CZeqUnknown {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;
    int32_t GetNetworkIndex(_tagNetworkDirection direction) override;
};

} // namespace zeq
